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
void Rigidbody_INTERNAL_CALL_SetDensity(ScriptingObjectPtr self, float density) { Self<Rigidbody>(self).SetDensity(density); }

template<void (Rigidbody::*Add)(const Vector3f&, int)>
void AddVector(ScriptingObjectPtr self, const Vector3f* value, int mode)
{
    (Self<Rigidbody>(self).*Add)(*value, mode);
}

void Rigidbody_INTERNAL_CALL_AddForceAtPosition(ScriptingObjectPtr self, const Vector3f* force, const Vector3f* position,
                                                int mode)
{
    Self<Rigidbody>(self).AddForceAtPosition(*force, *position, mode);
}

void Rigidbody_INTERNAL_CALL_AddExplosionForce(ScriptingObjectPtr self, float force, const Vector3f* position, float radius,
                                               float upwardsModifier, int mode)
{
    Self<Rigidbody>(self).AddExplosionForce(force, *position, radius, upwardsModifier, mode);
}

Vector3f Rigidbody_INTERNAL_CALL_ClosestPointOnBounds(ScriptingObjectPtr self, const Vector3f* position)
{
    const Rigidbody& body = Self<Rigidbody>(self);
    Vector3f closest(0.0f, 0.0f, 0.0f);
    float sqrDistance = 0.0f;
    body.ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

Vector3f Rigidbody_INTERNAL_CALL_GetRelativePointVelocity(ScriptingObjectPtr self, const Vector3f* point)
{
    return Self<Rigidbody>(self).GetRelativePointVelocity(*point);
}

Vector3f Rigidbody_INTERNAL_CALL_GetPointVelocity(ScriptingObjectPtr self, const Vector3f* point)
{
    return Self<Rigidbody>(self).GetPointVelocity(*point);
}

void Rigidbody_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, const Vector3f* position)
{
    Self<Rigidbody>(self).MovePosition(*position);
}

void Rigidbody_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, const Quaternionf* rotation)
{
    Self<Rigidbody>(self).MoveRotation(*rotation);
}

void Rigidbody_INTERNAL_CALL_Sleep(ScriptingObjectPtr self) { Self<Rigidbody>(self).Sleep(); }
uint8_t Rigidbody_INTERNAL_CALL_IsSleeping(ScriptingObjectPtr self) { return Self<Rigidbody>(self).IsSleeping(); }
void Rigidbody_INTERNAL_CALL_WakeUp(ScriptingObjectPtr self) { Self<Rigidbody>(self).WakeUp(); }

uint8_t Rigidbody_INTERNAL_CALL_SweepTest(ScriptingObjectPtr self, const Vector3f* direction, ScriptingRaycastHit* hit,
                                          float distance)
{
    Rigidbody& body = Self<Rigidbody>(self);
    hit->collider = nullptr;
    Vector3f normalized;
    if (!NormalizedQueryDirection(*direction, normalized))
        return 0;
    RaycastHit native;
    if (!body.SweepTest(normalized, distance, native))
        return 0;
    *hit = ToScriptingRaycastHit(native);
    return 1;
}

ScriptingArrayPtr Rigidbody_INTERNAL_CALL_SweepTestAll(ScriptingObjectPtr self, const Vector3f* direction, float distance)
{
    Rigidbody& body = Self<Rigidbody>(self);
    Vector3f normalized;
    if (!NormalizedQueryDirection(*direction, normalized))
        return CreateScriptingRaycastHitArray({});
    return CreateScriptingRaycastHitArray(body.SweepTestAll(normalized, distance));
}

#define BODY "NorvaEngine.Rigidbody::"
#define FORCE "NorvaEngine.ConstantForce::"

const InternalCallEntry kRigidbodyInternalCalls[] = {
    PHYSICS_POINTER_PAIR(BODY, "velocity", &Rigidbody::GetVelocity, &Rigidbody::SetVelocity),
    PHYSICS_POINTER_PAIR(BODY, "angularVelocity", &Rigidbody::GetAngularVelocity, &Rigidbody::SetAngularVelocity),
    PHYSICS_VALUE_PAIR(BODY, "drag", &Rigidbody::GetDrag, &Rigidbody::SetDrag),
    PHYSICS_VALUE_PAIR(BODY, "angularDrag", &Rigidbody::GetAngularDrag, &Rigidbody::SetAngularDrag),
    PHYSICS_VALUE_PAIR(BODY, "mass", &Rigidbody::GetMass, &Rigidbody::SetMass),
    PHYSICS_CALL(BODY "INTERNAL_CALL_SetDensity", Rigidbody_INTERNAL_CALL_SetDensity),
    PHYSICS_VALUE_PAIR(BODY, "useGravity", &Rigidbody::GetUseGravity, &Rigidbody::SetUseGravity),
    PHYSICS_VALUE_PAIR(BODY, "isKinematic", &Rigidbody::GetIsKinematic, &Rigidbody::SetIsKinematic),
    PHYSICS_VALUE_PAIR(BODY, "freezeRotation", &Rigidbody::GetFreezeRotation, &Rigidbody::SetFreezeRotation),
    PHYSICS_VALUE_PAIR(BODY, "constraints", &Rigidbody::GetConstraints, &Rigidbody::SetConstraints),
    PHYSICS_VALUE_PAIR(BODY, "collisionDetectionMode", &Rigidbody::GetCollisionDetectionMode,
                       &Rigidbody::SetCollisionDetectionMode),
    PHYSICS_CALL(BODY "INTERNAL_CALL_AddForce", AddVector<&Rigidbody::AddForce>),
    PHYSICS_CALL(BODY "INTERNAL_CALL_AddRelativeForce", AddVector<&Rigidbody::AddRelativeForce>),
    PHYSICS_CALL(BODY "INTERNAL_CALL_AddTorque", AddVector<&Rigidbody::AddTorque>),
    PHYSICS_CALL(BODY "INTERNAL_CALL_AddRelativeTorque", AddVector<&Rigidbody::AddRelativeTorque>),
    PHYSICS_CALL(BODY "INTERNAL_CALL_AddForceAtPosition", Rigidbody_INTERNAL_CALL_AddForceAtPosition),
    PHYSICS_CALL(BODY "INTERNAL_CALL_AddExplosionForce", Rigidbody_INTERNAL_CALL_AddExplosionForce),
    PHYSICS_CALL(BODY "INTERNAL_CALL_ClosestPointOnBounds", Rigidbody_INTERNAL_CALL_ClosestPointOnBounds),
    PHYSICS_CALL(BODY "INTERNAL_CALL_GetRelativePointVelocity", Rigidbody_INTERNAL_CALL_GetRelativePointVelocity),
    PHYSICS_CALL(BODY "INTERNAL_CALL_GetPointVelocity", Rigidbody_INTERNAL_CALL_GetPointVelocity),
    PHYSICS_POINTER_PAIR(BODY, "centerOfMass", &Rigidbody::GetCenterOfMass, &Rigidbody::SetCenterOfMass),
    PHYSICS_CALL(BODY "INTERNAL_get_worldCenterOfMass", GetByPointer<&Rigidbody::GetWorldCenterOfMass>),
    PHYSICS_POINTER_PAIR(BODY, "inertiaTensorRotation", &Rigidbody::GetInertiaTensorRotation,
                         &Rigidbody::SetInertiaTensorRotation),
    PHYSICS_POINTER_PAIR(BODY, "inertiaTensor", &Rigidbody::GetInertiaTensor, &Rigidbody::SetInertiaTensor),
    PHYSICS_VALUE_PAIR(BODY, "detectCollisions", &Rigidbody::GetDetectCollisions, &Rigidbody::SetDetectCollisions),
    PHYSICS_VALUE_PAIR(BODY, "useConeFriction", &Rigidbody::GetUseConeFriction, &Rigidbody::SetUseConeFriction),
    PHYSICS_POINTER_PAIR(BODY, "position", &Rigidbody::GetPosition, &Rigidbody::SetPosition),
    PHYSICS_POINTER_PAIR(BODY, "rotation", &Rigidbody::GetRotation, &Rigidbody::SetRotation),
    PHYSICS_CALL(BODY "INTERNAL_CALL_MovePosition", Rigidbody_INTERNAL_CALL_MovePosition),
    PHYSICS_CALL(BODY "INTERNAL_CALL_MoveRotation", Rigidbody_INTERNAL_CALL_MoveRotation),
    PHYSICS_VALUE_PAIR(BODY, "interpolation", &Rigidbody::GetInterpolation, &Rigidbody::SetInterpolation),
    PHYSICS_CALL(BODY "INTERNAL_CALL_Sleep", Rigidbody_INTERNAL_CALL_Sleep),
    PHYSICS_CALL(BODY "INTERNAL_CALL_IsSleeping", Rigidbody_INTERNAL_CALL_IsSleeping),
    PHYSICS_CALL(BODY "INTERNAL_CALL_WakeUp", Rigidbody_INTERNAL_CALL_WakeUp),
    PHYSICS_VALUE_PAIR(BODY, "solverIterationCount", &Rigidbody::GetSolverIterationCount, &Rigidbody::SetSolverIterationCount),
    PHYSICS_VALUE_PAIR(BODY, "sleepVelocity", &Rigidbody::GetSleepVelocity, &Rigidbody::SetSleepVelocity),
    PHYSICS_VALUE_PAIR(BODY, "sleepAngularVelocity", &Rigidbody::GetSleepAngularVelocity, &Rigidbody::SetSleepAngularVelocity),
    PHYSICS_VALUE_PAIR(BODY, "maxAngularVelocity", &Rigidbody::GetMaxAngularVelocity, &Rigidbody::SetMaxAngularVelocity),
    PHYSICS_CALL(BODY "INTERNAL_CALL_SweepTest", Rigidbody_INTERNAL_CALL_SweepTest),
    PHYSICS_CALL(BODY "INTERNAL_CALL_SweepTestAll", Rigidbody_INTERNAL_CALL_SweepTestAll),

    PHYSICS_POINTER_PAIR(FORCE, "force", &ConstantForce::GetForce, &ConstantForce::SetForce),
    PHYSICS_POINTER_PAIR(FORCE, "relativeForce", &ConstantForce::GetRelativeForce, &ConstantForce::SetRelativeForce),
    PHYSICS_POINTER_PAIR(FORCE, "torque", &ConstantForce::GetTorque, &ConstantForce::SetTorque),
    PHYSICS_POINTER_PAIR(FORCE, "relativeTorque", &ConstantForce::GetRelativeTorque, &ConstantForce::SetRelativeTorque),
};

const char* const kDependencies[] = {"physics", "scripting"};

const ModuleDescription kRigidbodyBindingsModule = {
    .name = "rigidbodybindings",
    .dependencies = kDependencies,
    .internalCalls = kRigidbodyInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaPhysicsRigidbodyBindings, kRigidbodyBindingsModule)
