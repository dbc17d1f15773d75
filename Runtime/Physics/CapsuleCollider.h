// CapsuleCollider (class 136): a capsule of m_Radius and total height m_Height
// along the axis m_Direction (0 X, 1 Y, 2 Z) around m_Center. Its radius scales
// with the X and Z scale and its height with the Y scale, whatever the axis.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

class CapsuleCollider : public Collider
{
    DECLARE_ENGINE_CLASS(CapsuleCollider, Collider)

public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);
    ~CapsuleCollider() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the renderer's mesh bounds; the direction stays.
    void ResetAndNotify() override;

    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    int GetDirection() const { return m_Direction; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetDirection(int direction);
    void SetCenter(const Vector3f& center);
    // Kit radius and kit height (the distance of the end-sphere centres).
    float GetGlobalRadius();
    float GetGlobalHeight();
    // The shape's world pose: the centre point and the world rotation turned onto the axis.
    NxMat34 GetWorldPose();

    AABB GetBounds() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose) override;
    void ApplyWorldPose() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

private:
    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};

// The turn that lays the kit's Y-axis capsule along the direction.
Quaternionf CapsuleDirectionTurn(int direction);
