// BoxCollider (class 65): a box of full edge lengths m_Size around m_Center,
// scaled by the transform's lossy scale.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

class BoxCollider : public Collider
{
    DECLARE_ENGINE_CLASS(BoxCollider, Collider)

public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode);
    ~BoxCollider() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the renderer's mesh bounds.
    void ResetAndNotify() override;

    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);
    // Half extents for the kit: |scale x size / 2| per axis.
    Vector3f GetGlobalExtents();

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose) override;
    void ApplyWorldPose() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

private:
    Vector3f m_Center;
    Vector3f m_Size;
};
