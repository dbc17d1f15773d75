// SphereCollider (class 135): a sphere of m_Radius around m_Center, scaled by
// the largest axis of the transform's lossy scale.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

class SphereCollider : public Collider
{
    DECLARE_ENGINE_CLASS(SphereCollider, Collider)

public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode);
    ~SphereCollider() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetAndNotify() override;

    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);
    // max(1e-5, |radius x largest |scale| axis|).
    float GetGlobalRadius();

    AABB GetBounds() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose) override;
    void ApplyWorldPose() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

private:
    float m_Radius;
    Vector3f m_Center;
};
