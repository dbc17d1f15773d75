// CharacterController (class 143): moves a character as an upright capsule
// that slides along walls, climbs steps and refuses steep slopes, through the
// kit's character controllers. Its shape is its kit controller's; it never
// sits on a Rigidbody and is never a trigger. Each move sends
// "OnControllerColliderHit" for every shape it touched.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

class NxController;
struct RootMotionData;

// Collision flags of a move.
enum CollisionFlags : int
{
    kCollisionFlagsSides = 1,
    kCollisionFlagsAbove = 2,
    kCollisionFlagsBelow = 4,
};

class CharacterController : public Collider
{
    DECLARE_ENGINE_CLASS(CharacterController, Collider)

public:
    CharacterController(MemLabelId label, ObjectCreationMode mode);
    ~CharacterController() override;

    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass();
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetAndNotify() override;

    // Answers the collision flags; 0 without a kit controller.
    int Move(const Vector3f& displacement);
    // A speed with gravity added; answers whether grounded afterwards.
    bool SimpleMove(const Vector3f& speed);
    bool IsGrounded() const { return (m_CollisionFlags & kCollisionFlagsBelow) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetCollisionFlags() const { return m_CollisionFlags; }
    void AnimatorMoveBuiltin(RootMotionData& motion);

    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetStepOffset() const { return m_StepOffset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    const Vector3f& GetCenter() const { return m_Center; }
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetSlopeLimit(float degrees);
    void SetStepOffset(float offset);
    void SetCenter(const Vector3f& center);
    void SetDetectCollisions(bool detect);
    // Kit radius and kit height (the distance of the end-sphere centres).
    float GetGlobalRadius();
    float GetGlobalHeight();
    NxController* GetKitController() const { return m_Controller; }

    // Refuses: "A Character Controller cannot be a trigger."
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    // Always a fresh kit controller; the body argument is not used.
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    // Scale and position only: the capsule stays upright.
    void TransformChanged(int mask) override;

private:
    Vector3f CentreInWorld();

    NxController* m_Controller = nullptr;
    float m_MinMoveDistance = 0.0f;
    float m_SkinWidth = 0.0f;
    float m_SlopeLimit = 0.0f;
    float m_StepOffset = 0.0f;
    float m_Height = 0.0f;
    float m_Radius = 0.0f;
    Vector3f m_Center;
    bool m_DetectCollisions = true;
    float m_VerticalSpeed = 0.0f;
    Vector3f m_Velocity;
    Vector2f m_GroundedHorizontalSpeed;
    int m_CollisionFlags = 0;
};

// Made at module start and gone at its end: the kit's hit report of every controller.
void CreateControllerHitReport();
void DestroyControllerHitReport();
