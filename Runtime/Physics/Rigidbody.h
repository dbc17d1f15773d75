// Rigidbody (class 54): puts a game object under the simulation. It owns one
// dynamic kit actor (in the main scene while its game object is active, in the
// holding scene otherwise); the colliders of its game object and of children
// without a body of their own put their shapes on it; joints connect it.
// Values the kit alone keeps (velocities, sleep and solver tuning) are read
// back from the actor and not serialized. Operations that need the actor do
// nothing and answer a neutral value when the scene refused to make it.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/RootMotionData.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/RaycastHit.h"

class NxActor;
class Transform;

// The frozen axes; the same bits as the kit's frozen body flags.
enum RigidbodyConstraints : int
{
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezeRotation = 0x70,
    kConstraintsMask = 0x7E,
};

enum CollisionDetectionMode : int
{
    kCollisionDetectionDiscrete = 0,
    kCollisionDetectionContinuous = 1,        // shapes get a continuous-collision skeleton
    kCollisionDetectionContinuousDynamic = 2, // also against other moving bodies
};

enum RigidbodyInterpolation : uint8_t
{
    kRigidbodyInterpolateNone = 0,
    kRigidbodyInterpolate = 1,
    kRigidbodyExtrapolate = 2,
};

// The force modes scripts pass (the kit's values).
enum ForceMode : int
{
    kForceModeForce = 0,
    kForceModeImpulse = 1,
    kForceModeVelocityChange = 2,
    kForceModeAcceleration = 5,
};

class Rigidbody : public Component
{
    DECLARE_ENGINE_CLASS(Rigidbody, Component)

public:
    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    // Releases the actor without moving its colliders elsewhere.
    ~Rigidbody() override;

    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass();
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    // Moves the actor, with its state, into the holding scene (kind 3 keeps it).
    void Deactivate(int operation) override;

    // ---- Actor life cycle ----
    // Makes sure the actor exists in the main scene (true) or the holding scene (false).
    void Create(bool active);
    // Releases the actor; with reattach its colliders make their shapes again elsewhere.
    void ReleaseActor(bool reattach);
    NxActor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_InMainScene; }
    void UpdateInterpolationRegistration();
    void UpdateDepthRegistration();
    void SyncPoseFromTransform();
    // Centre of mass and inertia from the solid shapes with the total mass m_Mass, or the fallback.
    void UpdateMassDistribution();
    void TransformChanged(int mask);

    // ---- Properties ----
    void SetMass(float mass);
    float GetMass() const;
    void SetDrag(float drag);
    float GetDrag() const;
    void SetAngularDrag(float drag);
    float GetAngularDrag() const;
    void SetUseGravity(bool use);
    bool GetUseGravity() const;
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const;
    void SetConstraints(int constraints);
    int GetConstraints() const;
    void SetFreezeRotation(bool freeze);
    bool GetFreezeRotation() const;
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    // The mode the attached shapes were built with.
    int GetAppliedCollisionDetectionMode() const { return m_AppliedCollisionDetection; }
    void SetInterpolation(int interpolation);
    int GetInterpolation() const { return m_Interpolate; }

    // ---- Dynamics ----
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    void SetDensity(float density);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensor(const Vector3f& tensor);
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& localPoint) const;
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    int GetSolverIterationCount() const;
    void SetSolverIterationCount(int count);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    bool GetDetectCollisions() const;
    void SetDetectCollisions(bool detect);
    bool GetUseConeFriction() const;
    void SetUseConeFriction(bool use);
    // The closest point of the shapes' world bounds (or the centre of mass without shapes).
    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance) const;
    bool SweepTest(const Vector3f& direction, float distance, RaycastHit& hit);
    // Every hit of the sweep, nearest first; the array is reused by the next call.
    const std::vector<RaycastHit>& SweepTestAll(const Vector3f& direction, float distance);
    void AnimatorMoveBuiltin(RootMotionData& motion);

    // ---- Read by the fixed step ----
    bool GetKinematicPoseFromTransform() const { return m_KinematicPoseFromTransform; }
    void SetKinematicPoseFromTransform(bool value) { m_KinematicPoseFromTransform = value; }
    RigidbodyInterpolationRecord* GetInterpolationRecord() const { return m_InterpolationRecord; }
    PhysicsListNode<Rigidbody>& GetDepthNode() { return m_DepthNode; }
    bool IsAutomaticMassDistribution() const { return m_AutomaticMassDistribution; }

private:
    void Suspend();
    void DropInterpolationRecord();
    void ApplyForce(const Vector3f& vector, int mode, bool torque, bool relative);
    Transform* GetTransformPtr() const;

    // What the fixed step reads of every body first, side by side.
    PhysicsListNode<Rigidbody> m_DepthNode;
    NxActor* m_Actor = nullptr;
    uint8_t m_Interpolate = 0;
    bool m_KinematicPoseFromTransform = false;
    // Listed while the body interpolates (then m_InterpolationRecord points here).
    RigidbodyInterpolationRecord m_InterpolationStorage;
    RigidbodyInterpolationRecord* m_InterpolationRecord = nullptr;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InMainScene = false;
    bool m_AutomaticMassDistribution = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int m_Constraints = 0;
    int m_CollisionDetection = 0;
    int m_AppliedCollisionDetection = 0;
    std::vector<RaycastHit> m_SweepHits;
};

// The body that owns a kit actor (its user data), or null for a static actor.
Rigidbody* RigidbodyOfActor(const NxActor* actor);
