// RaycastCollider (class 140): a ray of m_Length cast downward from m_Center,
// made of the kit's swept capsule. It never adds to a body's mass, has no CCD
// skeleton and stays on its body until it is created again.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

class RaycastCollider : public Collider
{
    DECLARE_ENGINE_CLASS(RaycastCollider, Collider)

public:
    RaycastCollider(MemLabelId label, ObjectCreationMode mode);
    ~RaycastCollider() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetAndNotify() override;

    const Vector3f& GetCenter() const { return m_Center; }
    float GetLength() const { return m_Length; }
    void SetCenter(const Vector3f& center);
    void SetLength(float length);
    // max(1e-5, |length x Y scale|).
    float GetGlobalLength();
    // The ray's start in world space, turned so that the kit capsule points down the transform's Y.
    NxMat34 GetWorldPose();

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose) override;
    // No parent check and no mass update.
    void TransformChanged(int mask) override;
    void ApplyWorldPose() override;

private:
    Vector3f m_Center;
    float m_Length;
};
