// Internal calls of the managed Physics class: the scene's settings, layer and
// pair filtering, and the scene queries. Query directions are normalised here;
// one too short to have a direction runs no query.
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsScripting.h"
#include "Runtime/Physics/internal/PhysicsBindingHelpers.h"

using namespace physicsbindings;

namespace
{
// Adapts script calls to the native physics functions and lists them in a table that the module
// registration publishes. Arguments arrive as raw pointers, ints and bytes; the functions convert
// them, forward to the PhysicsManager or a query, and convert the answer back. Casts first pass
// their direction through NormalizedQueryDirection and stop with a miss or an empty array if it
// fails. The functions keep no state of their own, so settings live in the manager.
bool MakeRay(const Vector3f& origin, const Vector3f& direction, Ray& ray)
{
    ray.m_Origin = origin;
    // The direction may be used only when this returns true. The origin is filled in either case,
    // so callers must go by the result and not by the ray's contents.
    return NormalizedQueryDirection(direction, ray.m_Direction);
}

// Vectors cross the script boundary through pointers, so the getter writes into the caller's
// storage instead of returning a value.
void Physics_INTERNAL_get_gravity(Vector3f* value) { *value = GetPhysicsManager().GetGravity(); }
void Physics_INTERNAL_set_gravity(const Vector3f* value) { GetPhysicsManager().SetGravity(*value); }

// The member function is a template argument, so each instantiation is an ordinary function with
// its own address, which the table below needs. A runtime parameter would not fit, because the
// script side passes none.
template<float (PhysicsManager::*Getter)() const>
float GetSetting()
{
    return (GetPhysicsManager().*Getter)();
}

// The counterpart of GetSetting. Both accept only float members with exactly these signatures; a
// getter must also be const.
template<void (PhysicsManager::*Setter)(float)>
void SetSetting(float value)
{
    (GetPhysicsManager().*Setter)(value);
}

// This setting has no storage behind it: it reads as zero whatever was assigned.
float Physics_get_penetrationPenaltyForce() { return 0.0f; }
// Accepts the value and drops it, so scripts that assign it still run.
void Physics_set_penetrationPenaltyForce(float) {}

// A null or destroyed collider reads (0, 0) rather than raising.
void RaycastHit_INTERNAL_CALL_CalculateRaycastTexCoord(ScriptingObjectPtr collider, const Vector2f* uv, const Vector3f* point,
                                                       int face, int channel, Vector2f* value)
{
    // The reference is tested before it is converted, and a null is passed on to the calculation.
    // Self, used for the colliders in Physics_IgnoreCollision, is avoided here for that reason.
    Collider* native = collider != nullptr ? ScriptingObjectToObject<Collider>(collider) : nullptr;
    *value = CalculateRaycastTexCoord(native, *uv, *point, uint32_t(face), channel);
}

// Written out by hand because the count is an int and the setting templates take only float
// members.
int Physics_get_solverIterationCount() { return GetPhysicsManager().GetSolverIterationCount(); }
void Physics_set_solverIterationCount(int count) { GetPhysicsManager().SetSolverIterationCount(count); }

// Script booleans arrive as bytes, so the value is compared with zero and any nonzero byte means
// ignore. Passing false lifts the exclusion through the same manager call.
void Physics_IgnoreCollision(ScriptingObjectPtr a, ScriptingObjectPtr b, uint8_t ignore)
{
    // Both references are resolved before the manager is called, so it receives two native
    // colliders or is not reached.
    Collider& first = Self<Collider>(a);
    Collider& second = Self<Collider>(b);
    GetPhysicsManager().IgnoreCollision(first, second, ignore != 0);
}

void Physics_IgnoreLayerCollision(int layerA, int layerB, uint8_t ignore)
{
    GetPhysicsManager().IgnoreLayerCollision(layerA, layerB, ignore != 0);
}

// The manager's answer narrows to one byte, the form in which the script side reads a boolean.
uint8_t Physics_GetIgnoreLayerCollision(int layerA, int layerB)
{
    return GetPhysicsManager().GetIgnoreLayerCollision(layerA, layerB);
}

uint8_t Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, ScriptingRaycastHit* hit,
                                               float distance, int layerMask)
{
    // Cleared before anything can fail, so a miss never leaves a collider from an earlier query in
    // the caller's struct. The other fields are left untouched on a miss and mean something only
    // when 1 is returned.
    hit->collider = nullptr;
    Ray ray;
    RaycastHit native;
    // The order matters: MakeRay fills the ray that Raycast reads, and the short circuit skips the
    // query when there is no direction. The cast keeps the mask's bits, so a script mask of -1
    // becomes 0xFFFFFFFF with all 32 bits set.
    if (!MakeRay(*origin, *direction, ray) || !Raycast(ray, distance, native, uint32_t(layerMask)))
        return 0;
    *hit = ToScriptingRaycastHit(native);
    return 1;
}

// For callers that need only a yes or no: no hit is converted and there is no output to clear. A
// direction that is too short answers no.
uint8_t Physics_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float distance,
                                                   int layerMask)
{
    Ray ray;
    return MakeRay(*origin, *direction, ray) && RaycastTest(ray, distance, uint32_t(layerMask));
}

uint8_t Physics_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f* point1, const Vector3f* point2, float radius,
                                                   const Vector3f* direction, ScriptingRaycastHit* hit, float distance,
                                                   int layerMask)
{
    // Same contract as the raycast: the collider is null on a miss, and the full hit is written
    // only together with a result of 1.
    hit->collider = nullptr;
    Vector3f unit;
    RaycastHit native;
    // The normalised direction is written by the first test and read by the second, so the two
    // cannot be swapped.
    if (!NormalizedQueryDirection(*direction, unit) ||
        !CapsuleCast(*point1, *point2, radius, unit, native, distance, uint32_t(layerMask)))
        return 0;
    *hit = ToScriptingRaycastHit(native);
    return 1;
}

ScriptingArrayPtr Physics_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance,
                                                   int layerMask)
{
    Ray ray;
    // A failed direction gives an array with no elements, not a null, so scripts can loop over the
    // result without a test.
    if (!MakeRay(*origin, *direction, ray))
        return CreateScriptingRaycastHitArray({});
    return CreateScriptingRaycastHitArray(RaycastAll(ray, distance, uint32_t(layerMask)));
}

ScriptingArrayPtr Physics_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2, float radius,
                                                       const Vector3f* direction, float distance, int layerMask)
{
    Vector3f unit;
    // Only the direction is checked; the end points and the radius go to the query as given.
    if (!NormalizedQueryDirection(*direction, unit))
        return CreateScriptingRaycastHitArray({});
    return CreateScriptingRaycastHitArray(CapsuleCastAll(*point1, *point2, radius, unit, distance, uint32_t(layerMask)));
}

// An overlap has no direction, so nothing is normalised and the query runs in every case. The
// result holds colliders instead of hits, as there is no impact point to report.
ScriptingArrayPtr Physics_INTERNAL_CALL_OverlapSphere(const Vector3f* position, float radius, int layerMask)
{
    return CreateScriptingColliderArray(OverlapSphere(*position, radius, uint32_t(layerMask)));
}

uint8_t Physics_INTERNAL_CALL_CheckSphere(const Vector3f* position, float radius, int layerMask)
{
    return CheckSphere(*position, radius, uint32_t(layerMask));
}

// The end points need not differ for this call to go ahead; they are handed on unchanged, like the
// radius.
uint8_t Physics_INTERNAL_CALL_CheckCapsule(const Vector3f* start, const Vector3f* end, float radius, int layerMask)
{
    return CheckCapsule(*start, *end, radius, uint32_t(layerMask));
}

// Pairs each script method name with its native function. The name is a plain string that the C++
// compiler cannot check against the script side, so a rename there must be repeated here. A
// further float setting needs only two rows that instantiate GetSetting and SetSetting.
const InternalCallEntry kPhysicsInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Physics::INTERNAL_get_gravity", Physics_INTERNAL_get_gravity),
    NORVA_BINDING("NorvaEngine.Physics::INTERNAL_set_gravity", Physics_INTERNAL_set_gravity),
    NORVA_BINDING("NorvaEngine.Physics::get_minPenetrationForPenalty", GetSetting<&PhysicsManager::GetMinPenetrationForPenalty>),
    NORVA_BINDING("NorvaEngine.Physics::set_minPenetrationForPenalty", SetSetting<&PhysicsManager::SetMinPenetrationForPenalty>),
    NORVA_BINDING("NorvaEngine.Physics::get_bounceThreshold", GetSetting<&PhysicsManager::GetBounceThreshold>),
    NORVA_BINDING("NorvaEngine.Physics::set_bounceThreshold", SetSetting<&PhysicsManager::SetBounceThreshold>),
    NORVA_BINDING("NorvaEngine.Physics::get_sleepVelocity", GetSetting<&PhysicsManager::GetSleepVelocity>),
    NORVA_BINDING("NorvaEngine.Physics::set_sleepVelocity", SetSetting<&PhysicsManager::SetSleepVelocity>),
    NORVA_BINDING("NorvaEngine.Physics::get_sleepAngularVelocity", GetSetting<&PhysicsManager::GetSleepAngularVelocity>),
    NORVA_BINDING("NorvaEngine.Physics::set_sleepAngularVelocity", SetSetting<&PhysicsManager::SetSleepAngularVelocity>),
    NORVA_BINDING("NorvaEngine.Physics::get_maxAngularVelocity", GetSetting<&PhysicsManager::GetMaxAngularVelocity>),
    NORVA_BINDING("NorvaEngine.Physics::set_maxAngularVelocity", SetSetting<&PhysicsManager::SetMaxAngularVelocity>),
    NORVA_BINDING("NorvaEngine.Physics::get_solverIterationCount", Physics_get_solverIterationCount),
    NORVA_BINDING("NorvaEngine.Physics::set_solverIterationCount", Physics_set_solverIterationCount),
    NORVA_BINDING("NorvaEngine.Physics::get_penetrationPenaltyForce", Physics_get_penetrationPenaltyForce),
    NORVA_BINDING("NorvaEngine.Physics::set_penetrationPenaltyForce", Physics_set_penetrationPenaltyForce),
    NORVA_BINDING("NorvaEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord",
                  RaycastHit_INTERNAL_CALL_CalculateRaycastTexCoord),
    NORVA_BINDING("NorvaEngine.Physics::IgnoreCollision", Physics_IgnoreCollision),
    NORVA_BINDING("NorvaEngine.Physics::IgnoreLayerCollision", Physics_IgnoreLayerCollision),
    NORVA_BINDING("NorvaEngine.Physics::GetIgnoreLayerCollision", Physics_GetIgnoreLayerCollision),
    NORVA_BINDING("NorvaEngine.Physics::INTERNAL_CALL_Internal_Raycast", Physics_INTERNAL_CALL_Internal_Raycast),
    NORVA_BINDING("NorvaEngine.Physics::INTERNAL_CALL_Internal_RaycastTest", Physics_INTERNAL_CALL_Internal_RaycastTest),
    NORVA_BINDING("NorvaEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast", Physics_INTERNAL_CALL_Internal_CapsuleCast),
    NORVA_BINDING("NorvaEngine.Physics::INTERNAL_CALL_RaycastAll", Physics_INTERNAL_CALL_RaycastAll),
    NORVA_BINDING("NorvaEngine.Physics::INTERNAL_CALL_CapsuleCastAll", Physics_INTERNAL_CALL_CapsuleCastAll),
    NORVA_BINDING("NorvaEngine.Physics::INTERNAL_CALL_OverlapSphere", Physics_INTERNAL_CALL_OverlapSphere),
    NORVA_BINDING("NorvaEngine.Physics::INTERNAL_CALL_CheckSphere", Physics_INTERNAL_CALL_CheckSphere),
    NORVA_BINDING("NorvaEngine.Physics::INTERNAL_CALL_CheckCapsule", Physics_INTERNAL_CALL_CheckCapsule),
};

// The functions above use both the physics manager and script objects, so both modules are named.
const char* const kDependencies[] = {"physics", "scripting"};

// Designated initialisers must follow the order in which ModuleDescription declares its members,
// so keep that order when adding one.
const ModuleDescription kPhysicsBindingsModule = {
    .name = "physicsbindings",
    .dependencies = kDependencies,
    .internalCalls = kPhysicsInternalCalls,
};
}

// All of the above sits in an unnamed namespace and cannot be named from other sources; this
// registration is what makes the table reachable.
NORVA_REGISTER_MODULE(NorvaPhysicsBindings, kPhysicsBindingsModule)
