// Internal calls of the managed Rigidbody and ConstantForce.
#include <cmath>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/PhysicsScripting.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/internal/PhysicsBindingHelpers.h"

using namespace physicsbindings;

namespace
{
// The density goes through by value. The native method has the actor work out its mass from the
// volumes of its shapes, so the result depends on the colliders attached at the time of the call.
void Rigidbody_INTERNAL_CALL_SetDensity(ScriptingObjectPtr self, float density) { Self<Rigidbody>(self).SetDensity(density); }

// One body serves the four calls that take a vector and a mode: the native method is a template
// argument, so each instantiation is a plain function of its own that the table below can point
// at. AddVector<&Rigidbody::AddTorque> and AddVector<&Rigidbody::AddForce> share this signature
// and differ only in the member they call. A new method fits here only if it takes exactly (const
// Vector3f&, int).
template<void (Rigidbody::*Add)(const Vector3f&, int)>
void AddVector(ScriptingObjectPtr self, const Vector3f* value, int mode)
{
    (Self<Rigidbody>(self).*Add)(*value, mode);
}

// Needs its own function because it takes two vectors, which AddVector cannot carry. Both pointers
// are dereferenced at once, so the managed side must pass addresses of real values, never null.
void Rigidbody_INTERNAL_CALL_AddForceAtPosition(ScriptingObjectPtr self, const Vector3f* force, const Vector3f* position,
                                                int mode)
{
    // The mode stays a plain int up to the native method, which casts it to the kit's force mode;
    // its numbers therefore have to agree with the ForceMode enum.
    Self<Rigidbody>(self).AddForceAtPosition(*force, *position, mode);
}

// The parameter order is the contract with the managed declaration: force, centre, radius, upwards
// modifier, mode. Three of them are floats, so swapping two would still compile here and only show
// up as a wrong explosion.
void Rigidbody_INTERNAL_CALL_AddExplosionForce(ScriptingObjectPtr self, float force, const Vector3f* position, float radius,
                                               float upwardsModifier, int mode)
{
    // Falloff, lift and the test for kinematic bodies all happen in the native method; nothing is
    // filtered or clamped on the way.
    Self<Rigidbody>(self).AddExplosionForce(force, *position, radius, upwardsModifier, mode);
}

// Returns the point by value, while the native method answers through two output references.
Vector3f Rigidbody_INTERNAL_CALL_ClosestPointOnBounds(ScriptingObjectPtr self, const Vector3f* position)
{
    const Rigidbody& body = Self<Rigidbody>(self);
    // The outputs start at zero, but the native method writes both on every path, also without an
    // actor, so these values are never what the script sees.
    Vector3f closest(0.0f, 0.0f, 0.0f);
    float sqrDistance = 0.0f;
    // The squared distance is required by the native signature, where the explosion code uses it;
    // scripts get only the point.
    body.ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

// The point is in the body's local space here, unlike in GetPointVelocity below, which takes a
// world point. Mixing the two gives a plausible but wrong velocity as soon as the body is moved or
// turned.
Vector3f Rigidbody_INTERNAL_CALL_GetRelativePointVelocity(ScriptingObjectPtr self, const Vector3f* point)
{
    return Self<Rigidbody>(self).GetRelativePointVelocity(*point);
}

Vector3f Rigidbody_INTERNAL_CALL_GetPointVelocity(ScriptingObjectPtr self, const Vector3f* point)
{
    // Without an actor the native method answers a zero velocity, so a script cannot tell that
    // case from a point at rest.
    return Self<Rigidbody>(self).GetPointVelocity(*point);
}

// What the move does depends on the body: a kinematic one gets a target for the simulation to move
// to, any other is placed at the position at once.
void Rigidbody_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, const Vector3f* position)
{
    Self<Rigidbody>(self).MovePosition(*position);
}

void Rigidbody_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, const Quaternionf* rotation)
{
    // The quaternion is handed on as it comes, without being normalized here; the native method
    // turns it into a matrix for the kit.
    Self<Rigidbody>(self).MoveRotation(*rotation);
}

void Rigidbody_INTERNAL_CALL_Sleep(ScriptingObjectPtr self) { Self<Rigidbody>(self).Sleep(); }
// The native bool becomes a one-byte 0 or 1, the same return form SweepTest uses below. A body
// without an actor counts as awake.
uint8_t Rigidbody_INTERNAL_CALL_IsSleeping(ScriptingObjectPtr self) { return Self<Rigidbody>(self).IsSleeping(); }
void Rigidbody_INTERNAL_CALL_WakeUp(ScriptingObjectPtr self) { Self<Rigidbody>(self).WakeUp(); }

// Reports a single hit through the caller's struct and answers 1 for a hit, 0 for a miss. On a
// miss only the collider field has been written, so the caller must go by the result or the
// collider and not read the other fields.
uint8_t Rigidbody_INTERNAL_CALL_SweepTest(ScriptingObjectPtr self, const Vector3f* direction, ScriptingRaycastHit* hit,
                                          float distance)
{
    Rigidbody& body = Self<Rigidbody>(self);
    // Cleared before the first early return, so that both ways of missing leave a null collider
    // and not one from an earlier query in the same struct.
    hit->collider = nullptr;
    Vector3f normalized;
    // The native sweep multiplies direction by distance, so only a unit vector gives the asked
    // length: (0, 0, 2) with distance 5 would sweep 10 units, while (0, 0, 1) sweeps 5. A
    // direction that cannot be normalized counts as a miss.
    if (!NormalizedQueryDirection(*direction, normalized))
        return 0;
    // The hit is collected in the native layout first and converted only on success, because the
    // managed struct has its own form.
    RaycastHit native;
    if (!body.SweepTest(normalized, distance, native))
        return 0;
    *hit = ToScriptingRaycastHit(native);
    return 1;
}

// Gives the script a managed array with every hit of the sweep. The direction rule is the one of
// SweepTest.
ScriptingArrayPtr Rigidbody_INTERNAL_CALL_SweepTestAll(ScriptingObjectPtr self, const Vector3f* direction, float distance)
{
    Rigidbody& body = Self<Rigidbody>(self);
    Vector3f normalized;
    // A direction that cannot be normalized gives an empty array, not null, so scripts can loop
    // over the result without a test.
    if (!NormalizedQueryDirection(*direction, normalized))
        return CreateScriptingRaycastHitArray({});
    // The native call returns a reference to a vector kept in the body and refilled by the next
    // sweep, so it is turned into the managed array right here and not held.
    return CreateScriptingRaycastHitArray(body.SweepTestAll(normalized, distance));
}

// Ties each managed method name to its native function. The strings must match the managed
// declarations exactly, and the function must have the matching parameters. Entries named get_ and
// set_ pass scalars by value; those named INTERNAL_get_ and INTERNAL_set_ pass vectors and
// quaternions by pointer; INTERNAL_CALL_ entries are ordinary methods. A property needs an entry
// for each accessor, and worldCenterOfMass has only a getter because it is derived from the pose.
// ConstantForce shares the table, since its properties need nothing beyond the same templates.
const InternalCallEntry kRigidbodyInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_get_velocity", physicsbindings::GetByPointer<&Rigidbody::GetVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_set_velocity", physicsbindings::SetByPointer<&Rigidbody::SetVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_get_angularVelocity",
                  physicsbindings::GetByPointer<&Rigidbody::GetAngularVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_set_angularVelocity",
                  physicsbindings::SetByPointer<&Rigidbody::SetAngularVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_drag", physicsbindings::GetByValue<&Rigidbody::GetDrag>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_drag", physicsbindings::SetByValue<&Rigidbody::SetDrag>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_angularDrag", physicsbindings::GetByValue<&Rigidbody::GetAngularDrag>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_angularDrag", physicsbindings::SetByValue<&Rigidbody::SetAngularDrag>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_mass", physicsbindings::GetByValue<&Rigidbody::GetMass>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_mass", physicsbindings::SetByValue<&Rigidbody::SetMass>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_SetDensity", Rigidbody_INTERNAL_CALL_SetDensity),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_useGravity", physicsbindings::GetByValue<&Rigidbody::GetUseGravity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_useGravity", physicsbindings::SetByValue<&Rigidbody::SetUseGravity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_isKinematic", physicsbindings::GetByValue<&Rigidbody::GetIsKinematic>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_isKinematic", physicsbindings::SetByValue<&Rigidbody::SetIsKinematic>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_freezeRotation", physicsbindings::GetByValue<&Rigidbody::GetFreezeRotation>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_freezeRotation", physicsbindings::SetByValue<&Rigidbody::SetFreezeRotation>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_constraints", physicsbindings::GetByValue<&Rigidbody::GetConstraints>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_constraints", physicsbindings::SetByValue<&Rigidbody::SetConstraints>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_collisionDetectionMode",
                  physicsbindings::GetByValue<&Rigidbody::GetCollisionDetectionMode>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_collisionDetectionMode",
                  physicsbindings::SetByValue<&Rigidbody::SetCollisionDetectionMode>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_AddForce", AddVector<&Rigidbody::AddForce>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce", AddVector<&Rigidbody::AddRelativeForce>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_AddTorque", AddVector<&Rigidbody::AddTorque>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque", AddVector<&Rigidbody::AddRelativeTorque>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition", Rigidbody_INTERNAL_CALL_AddForceAtPosition),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce", Rigidbody_INTERNAL_CALL_AddExplosionForce),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_ClosestPointOnBounds", Rigidbody_INTERNAL_CALL_ClosestPointOnBounds),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_GetRelativePointVelocity",
                  Rigidbody_INTERNAL_CALL_GetRelativePointVelocity),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_GetPointVelocity", Rigidbody_INTERNAL_CALL_GetPointVelocity),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_get_centerOfMass", physicsbindings::GetByPointer<&Rigidbody::GetCenterOfMass>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_set_centerOfMass", physicsbindings::SetByPointer<&Rigidbody::SetCenterOfMass>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_get_worldCenterOfMass", GetByPointer<&Rigidbody::GetWorldCenterOfMass>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_get_inertiaTensorRotation",
                  physicsbindings::GetByPointer<&Rigidbody::GetInertiaTensorRotation>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_set_inertiaTensorRotation",
                  physicsbindings::SetByPointer<&Rigidbody::SetInertiaTensorRotation>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_get_inertiaTensor",
                  physicsbindings::GetByPointer<&Rigidbody::GetInertiaTensor>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_set_inertiaTensor",
                  physicsbindings::SetByPointer<&Rigidbody::SetInertiaTensor>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_detectCollisions", physicsbindings::GetByValue<&Rigidbody::GetDetectCollisions>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_detectCollisions", physicsbindings::SetByValue<&Rigidbody::SetDetectCollisions>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_useConeFriction", physicsbindings::GetByValue<&Rigidbody::GetUseConeFriction>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_useConeFriction", physicsbindings::SetByValue<&Rigidbody::SetUseConeFriction>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_get_position", physicsbindings::GetByPointer<&Rigidbody::GetPosition>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_set_position", physicsbindings::SetByPointer<&Rigidbody::SetPosition>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_get_rotation", physicsbindings::GetByPointer<&Rigidbody::GetRotation>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_set_rotation", physicsbindings::SetByPointer<&Rigidbody::SetRotation>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_MovePosition", Rigidbody_INTERNAL_CALL_MovePosition),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_MoveRotation", Rigidbody_INTERNAL_CALL_MoveRotation),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_interpolation", physicsbindings::GetByValue<&Rigidbody::GetInterpolation>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_interpolation", physicsbindings::SetByValue<&Rigidbody::SetInterpolation>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_Sleep", Rigidbody_INTERNAL_CALL_Sleep),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_IsSleeping", Rigidbody_INTERNAL_CALL_IsSleeping),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_WakeUp", Rigidbody_INTERNAL_CALL_WakeUp),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_solverIterationCount",
                  physicsbindings::GetByValue<&Rigidbody::GetSolverIterationCount>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_solverIterationCount",
                  physicsbindings::SetByValue<&Rigidbody::SetSolverIterationCount>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_sleepVelocity", physicsbindings::GetByValue<&Rigidbody::GetSleepVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_sleepVelocity", physicsbindings::SetByValue<&Rigidbody::SetSleepVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_sleepAngularVelocity",
                  physicsbindings::GetByValue<&Rigidbody::GetSleepAngularVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_sleepAngularVelocity",
                  physicsbindings::SetByValue<&Rigidbody::SetSleepAngularVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::get_maxAngularVelocity",
                  physicsbindings::GetByValue<&Rigidbody::GetMaxAngularVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::set_maxAngularVelocity",
                  physicsbindings::SetByValue<&Rigidbody::SetMaxAngularVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_SweepTest", Rigidbody_INTERNAL_CALL_SweepTest),
    NORVA_BINDING("NorvaEngine.Rigidbody::INTERNAL_CALL_SweepTestAll", Rigidbody_INTERNAL_CALL_SweepTestAll),

    NORVA_BINDING("NorvaEngine.ConstantForce::INTERNAL_get_force", physicsbindings::GetByPointer<&ConstantForce::GetForce>),
    NORVA_BINDING("NorvaEngine.ConstantForce::INTERNAL_set_force", physicsbindings::SetByPointer<&ConstantForce::SetForce>),
    NORVA_BINDING("NorvaEngine.ConstantForce::INTERNAL_get_relativeForce",
                  physicsbindings::GetByPointer<&ConstantForce::GetRelativeForce>),
    NORVA_BINDING("NorvaEngine.ConstantForce::INTERNAL_set_relativeForce",
                  physicsbindings::SetByPointer<&ConstantForce::SetRelativeForce>),
    NORVA_BINDING("NorvaEngine.ConstantForce::INTERNAL_get_torque", physicsbindings::GetByPointer<&ConstantForce::GetTorque>),
    NORVA_BINDING("NorvaEngine.ConstantForce::INTERNAL_set_torque", physicsbindings::SetByPointer<&ConstantForce::SetTorque>),
    NORVA_BINDING("NorvaEngine.ConstantForce::INTERNAL_get_relativeTorque",
                  physicsbindings::GetByPointer<&ConstantForce::GetRelativeTorque>),
    NORVA_BINDING("NorvaEngine.ConstantForce::INTERNAL_set_relativeTorque",
                  physicsbindings::SetByPointer<&ConstantForce::SetRelativeTorque>),
};

// Names the modules this one builds on: the physics classes it calls and the scripting layer that
// takes the table.
const char* const kDependencies[] = {"physics", "scripting"};

// Points at the two arrays above without copying them; they have static storage, so the pointers
// hold for the life of the program.
const ModuleDescription kRigidbodyBindingsModule = {
    .name = "rigidbodybindings",
    .dependencies = kDependencies,
    .internalCalls = kRigidbodyInternalCalls,
};
}

// Stands outside the unnamed namespace, unlike the description it refers to, which is visible in
// this source only.
NORVA_REGISTER_MODULE(NorvaPhysicsRigidbodyBindings, kRigidbodyBindingsModule)
