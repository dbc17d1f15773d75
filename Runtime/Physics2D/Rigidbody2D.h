// Rigidbody2D (class 50): puts a game object under 2D physics. It owns one Box2D
// body while its game object is active, keeps the body's settings in step with
// its fields, applies its own mass rule (the mass is always m_Mass, the colliders
// only shape the inertia), moves the body over one step for MovePosition and
// MoveRotation, and teleports it whenever the transform moves outside the step.
// Angles are degrees here; Box2D gets radians.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Physics2D/Rigidbody2DList.h"

class b2Body;
class GameObject;
class Transform;

enum RigidbodyInterpolation2D : uint8_t
{
    kRigidbodyInterpolationNone = 0,
    kRigidbodyInterpolationInterpolate = 1,
    kRigidbodyInterpolationExtrapolate = 2,
};

enum RigidbodySleepMode2D : uint8_t
{
    kRigidbodyNeverSleep = 0,
    kRigidbodyStartAwake = 1,
    kRigidbodyStartAsleep = 2,
};

enum CollisionDetectionMode2D : uint8_t
{
    kCollisionDetectionDiscrete = 0,
    kCollisionDetectionContinuous = 1,
};

// 0: a force over the step; any other value: an impulse at once.
enum ForceMode2D : int
{
    kForceMode2DForce = 0,
    kForceMode2DImpulse = 1,
};

// A world pose as the manager writes and blends it.
struct Pose2D
{
    Vector3f position;
    Quaternionf rotation;
};

struct RootMotionData;

class Rigidbody2D : public Component
{
    DECLARE_ENGINE_CLASS(Rigidbody2D, Component)

public:
    Rigidbody2D(MemLabelId label, ObjectCreationMode mode);
    // Leaves the manager's lists and forgets its contacts; the body is gone by then.
    ~Rigidbody2D() override;

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Kind 0 deactivation, 2 this component destroyed, 3 its game object destroyed.
    void Deactivate(int kind) override;

    // The body, made from the fields when there is none and the game object is active.
    void CreateBody();
    b2Body* GetBody() const { return m_Body; }
    // The Box2D world forgets its bodies at shut-down: the pointer goes, nothing is freed.
    void ForgetBody();

    // ---- Settings ----
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    float GetDrag() const { return m_LinearDrag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetFixedAngle(bool fixedAngle);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int mode);
    int GetSleepMode() const { return m_SleepingMode; }
    void SetSleepMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);
    void SetSimulated(bool simulated);
    bool IsSimulated() const;
    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    void SetSleeping(bool sleep);

    // ---- Kinematics ----
    Vector2f GetPosition() const;
    void SetPosition(const Vector2f& position);
    float GetRotation() const;
    void SetRotation(float degrees);
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    void MovePosition(const Vector2f& target);
    void MoveRotation(float degrees);
    void EndMovePosition();
    void EndMoveRotation();

    // ---- Forces ----
    void AddForce(const Vector2f& force, int mode);
    void AddRelativeForce(const Vector2f& force, int mode);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode);
    void AddTorque(float torque, int mode);

    // ---- Mass properties ----
    Vector2f GetCenterOfMass() const;
    Vector2f GetWorldCenterOfMass() const;
    void SetCenterOfMass(const Vector2f& center);
    float GetInertia() const;
    void SetInertia(float inertia);
    // The mass rule: the body's mass data from m_Mass, the non-trigger colliders'
    // shapes and the explicit inertia and centre. Run after everything that makes
    // Box2D compute the mass data itself.
    void ResetMassData();

    // ---- Conversions ----
    Vector2f GetPoint(const Vector2f& worldPoint) const;
    Vector2f GetRelativePoint(const Vector2f& localPoint) const;
    Vector2f GetVector(const Vector2f& worldVector) const;
    Vector2f GetRelativeVector(const Vector2f& localVector) const;
    Vector2f GetPointVelocity(const Vector2f& worldPoint) const;
    Vector2f GetRelativePointVelocity(const Vector2f& localPoint) const;

    // ---- For the joints and colliders ----
    // Re-creates every joint attached to the body.
    void RefreshJoints();
    // Rebuilds the enabled colliders of the game object and of its active descendants.
    void RecreateColliders();

    // ---- The manager's bookkeeping ----
    Rigidbody2DListNode& GetDepthNode() { return m_DepthNode; }
    Rigidbody2DListNode& GetInterpolationNode() { return m_InterpolationNode; }
    const Pose2D& GetPreviousPose() const { return m_PreviousPose; }
    const Pose2D& GetCurrentPose() const { return m_CurrentPose; }
    const Pose2D& GetLastWrittenPose() const { return m_LastWrittenPose; }
    void SetCurrentPose(const Pose2D& pose) { m_CurrentPose = pose; }
    void SetLastWrittenPose(const Pose2D& pose) { m_LastWrittenPose = pose; }
    bool IsWritingPose() const { return m_WritingPose; }
    void SetWritingPose(bool writing) { m_WritingPose = writing; }
    bool IsPreviousPoseValid() const { return m_PreviousPoseValid; }
    bool IsMovePositionPending() const { return m_MovePositionPending; }
    bool IsMoveRotationPending() const { return m_MoveRotationPending; }
    void SavePreviousPose();
    void InvalidatePreviousPose() { m_PreviousPoseValid = false; }
    // After a step that left the body's pose infinite or NaN: origin, angle 0, at rest.
    void ResetPose();

    // "OnTransformChanged": teleports the body (unless the manager is writing poses).
    void TransformChanged(int mask);
    // "OnAnimatorMoveBuiltin": the animator's root motion moves the body.
    void ApplyRootMotion(RootMotionData& motion);
    Transform* GetTransformPtr() const;

    // Class initialisation: the transform-changed handler.
    static void InitializeClass();

private:
    bool IsGameObjectActive() const;
    // Takes the colliders and joints off the body and destroys it. With
    // reattach, colliders of a still active game object move to the next body.
    void DestroyBody(int kind, bool reattach);

    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_FixedAngle;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;

    bool m_HasExplicitCenterOfMass = false;
    bool m_HasExplicitInertia = false;
    Vector2f m_ExplicitCenterOfMass;
    float m_ExplicitInertia = 1.0f;
    b2Body* m_Body = nullptr;
    Rigidbody2DListNode m_DepthNode;
    Rigidbody2DListNode m_InterpolationNode;
    Pose2D m_PreviousPose;
    Pose2D m_LastWrittenPose;
    Pose2D m_CurrentPose;
    Vector2f m_SavedVelocity;
    float m_SavedAngularVelocity = 0.0f;
    bool m_WritingPose = false;
    bool m_PreviousPoseValid = false;
    bool m_MovePositionPending = false;
    bool m_MoveRotationPending = false;
};

// The nearest Rigidbody2D on the game object or its ancestors (exact class, not
// the excluded one, on an active game object), whether or not it has a body.
Rigidbody2D* FindRigidbody2DInHierarchy(GameObject& gameObject, const Rigidbody2D* excluded);
