// Internal calls of the managed Physics2D (settings, collision control and the
// queries in their single, All and NonAlloc shapes) and PhysicsMaterial2D.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DBindingSupport.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Scene/AddComponent.h"

namespace
{
// Returned by reference and used without a check, unlike the manager below, so the settings calls
// work whether or not a manager exists.
Physics2DSettings& Settings() { return GetPhysics2DSettings(); }

// The queries run on the module's manager; without it they find nothing.
Physics2DManager* Manager() { return GetPhysics2DManager(); }

// ---- Settings ----

int Physics2D_get_velocityIterations() { return Settings().GetVelocityIterations(); }
void Physics2D_set_velocityIterations(int value) { Settings().SetVelocityIterations(value); }
int Physics2D_get_positionIterations() { return Settings().GetPositionIterations(); }
void Physics2D_set_positionIterations(int value) { Settings().SetPositionIterations(value); }
// Vectors cross the managed boundary by pointer: the getter fills the caller's storage and the
// setter reads from it. Neither checks the pointer.
void Physics2D_INTERNAL_get_gravity(Vector2f* value) { *value = Settings().GetGravity(); }
void Physics2D_INTERNAL_set_gravity(const Vector2f* value) { Settings().SetGravity(*value); }
bool Physics2D_get_raycastsHitTriggers() { return Settings().GetRaycastsHitTriggers(); }
void Physics2D_set_raycastsHitTriggers(bool value) { Settings().SetRaycastsHitTriggers(value); }
bool Physics2D_get_raycastsStartInColliders() { return Settings().GetRaycastsStartInColliders(); }
void Physics2D_set_raycastsStartInColliders(bool value) { Settings().SetRaycastsStartInColliders(value); }
// The delete pair is the older name of the change pair: one flag.
bool Physics2D_get_changeStopsCallbacks() { return Settings().GetChangeStopsCallbacks(); }
// Registered under two managed names, so a write through deleteStopsCallbacks is also read back
// through changeStopsCallbacks.
void Physics2D_set_changeStopsCallbacks(bool value) { Settings().SetChangeStopsCallbacks(value); }

// The setting is a template argument and not a parameter, because an internal call needs a
// function of its own with the managed signature. Each instance named in the table below is such a
// function, so a new solver value needs only its enumerator and two table entries.
template<Physics2DSettings::SolverValue which>
float GetSolver()
{
    return Settings().GetSolverValue(which);
}

// The value goes on as the script gave it; any range check has to be in SetSolverValue.
template<Physics2DSettings::SolverValue which>
void SetSolver(float value)
{
    Settings().SetSolverValue(which, value);
}

// ---- Collision control ----

Collider2D* ColliderOrNull(ScriptingObjectPtr wrapper) { return ScriptingObjectToObject<Collider2D>(wrapper); }

// Does nothing without a manager. The two colliders are handed on unchecked, so the manager has to
// cope with whatever ColliderOrNull gives for a wrapper that has no native collider.
void Physics2D_IgnoreCollision(ScriptingObjectPtr a, ScriptingObjectPtr b, bool ignore)
{
    if (Physics2DManager* manager = Manager())
        manager->IgnoreCollision(ColliderOrNull(a), ColliderOrNull(b), ignore);
}

// Without a manager the answer is false, meaning that no pair is ignored.
bool Physics2D_GetIgnoreCollision(ScriptingObjectPtr a, ScriptingObjectPtr b)
{
    Physics2DManager* manager = Manager();
    return manager != nullptr && manager->GetIgnoreCollision(ColliderOrNull(a), ColliderOrNull(b));
}

// Layer pairs are kept in the settings and not in the manager, so unlike IgnoreCollision this
// takes effect without a manager. The layer numbers aren't range checked here.
void Physics2D_IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    Settings().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics2D_GetIgnoreLayerCollision(int layer1, int layer2) { return Settings().GetIgnoreLayerCollision(layer1, layer2); }

// ---- The three shapes of a hit query ----

// Single: at most one hit written into the caller's record, which stays as it
// was on a miss.
template<class Query>
void SingleHit(ManagedRaycastHit2D* out, Query query)
{
    Physics2DManager* manager = Manager();
    if (manager == nullptr)
        return;
    // The query writes to a local record and not to the caller's, partly because the native hit
    // holds a native collider pointer that must not reach managed memory.
    RaycastHit2D hit;
    // With a capacity of 1 the query can report 0 or 1 hits, and only 1 leads to a write. The
    // managed side therefore has to clear its record beforehand if it wants a miss to look empty.
    if (query(*manager, &hit, 1) == 1)
        *out = ToManagedHit(hit);
}

// The query appends to a vector of any length, so no hit is cut off. Without a manager the vector
// stays empty and the script gets an array of length 0, so it can loop over the result without a
// null test.
template<class Query>
ScriptingArrayPtr AllHits(Query query)
{
    std::vector<RaycastHit2D> hits;
    if (Physics2DManager* manager = Manager())
        query(*manager, hits);
    return HitsToScriptingArray(hits);
}

// NonAlloc: the caller's array is the buffer; its records then get their managed colliders.
template<class Query>
int NonAllocHits(ScriptingArrayPtr results, Query query)
{
    Physics2DManager* manager = Manager();
    const int capacity = GetScriptingArrayLengthOrZero(results);
    // An array without room ends the call before the query runs, so the query never sees a zero
    // capacity or the data pointer of an empty vector.
    if (manager == nullptr || capacity == 0)
        return 0;
    // The query fills this native buffer of the same length, not the managed array itself, since
    // the records still hold native collider pointers at that point. Each call therefore allocates
    // on the native side, though nothing is allocated for the script's array.
    std::vector<RaycastHit2D> hits(static_cast<size_t>(capacity));
    // The loop below trusts this count for both the buffer and the managed array, so a query must
    // never return more than the capacity it was given.
    const int count = query(*manager, hits.data(), capacity);
    for (int i = 0; i < count; ++i)
    {
        // Only the first count elements are overwritten. With a capacity of 8 and 3 hits, elements
        // 3 to 7 keep what an earlier call left there, and the script must go by the returned
        // count.
        const ManagedRaycastHit2D managed = ToManagedHit(hits[i]);
        *static_cast<ManagedRaycastHit2D*>(GetScriptingArrayElementAddressSized(results, i, int(sizeof(ManagedRaycastHit2D)))) =
            managed;
    }
    // When this equals the array's length there may have been more hits than fitted; the count
    // alone doesn't tell.
    return count;
}

// The void return is deliberate in shape: the result comes back through the hit pointer, and
// SingleHit decides whether it is written at all.
void Physics2D_INTERNAL_CALL_Internal_Linecast(const Vector2f* start, const Vector2f* end, int mask, float minDepth,
                                               float maxDepth, ManagedRaycastHit2D* hit)
{
    // The lambda captures by reference, which is sound because SingleHit calls it before returning
    // and keeps no copy. It uses the same manager method as the NonAlloc form, with SingleHit
    // supplying a capacity of 1.
    SingleHit(hit, [&](Physics2DManager& m, RaycastHit2D* buffer, int capacity) {
        return m.LinecastNonAlloc(*start, *end, mask, minDepth, maxDepth, buffer, capacity);
    });
}

// The hits go straight into the vector that AllHits owns, so their order in the script's array is
// the order in which the manager adds them.
ScriptingArrayPtr Physics2D_INTERNAL_CALL_LinecastAll(const Vector2f* start, const Vector2f* end, int mask, float minDepth,
                                                      float maxDepth)
{
    return AllHits([&](Physics2DManager& m, std::vector<RaycastHit2D>& hits) {
        m.LinecastAll(*start, *end, mask, minDepth, maxDepth, hits);
    });
}

// The results array stands before the mask here but the buffer comes last in the manager's method.
// The parameter order has to follow the managed declaration, so the lambda does the reordering.
int Physics2D_INTERNAL_CALL_LinecastNonAlloc(const Vector2f* start, const Vector2f* end, ScriptingArrayPtr results, int mask,
                                             float minDepth, float maxDepth)
{
    return NonAllocHits(results, [&](Physics2DManager& m, RaycastHit2D* buffer, int capacity) {
        return m.LinecastNonAlloc(*start, *end, mask, minDepth, maxDepth, buffer, capacity);
    });
}

// The direction is passed on as it came, without normalizing it here; how its length bears on the
// distance is up to the manager.
void Physics2D_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance, int mask,
                                              float minDepth, float maxDepth, ManagedRaycastHit2D* hit)
{
    SingleHit(hit, [&](Physics2DManager& m, RaycastHit2D* buffer, int capacity) {
        return m.RaycastNonAlloc(*origin, *direction, distance, mask, minDepth, maxDepth, buffer, capacity);
    });
}

// Takes the same arguments as the single form, less the output record, so both forms describe the
// same ray to the manager.
ScriptingArrayPtr Physics2D_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction, float distance, int mask,
                                                     float minDepth, float maxDepth)
{
    return AllHits([&](Physics2DManager& m, std::vector<RaycastHit2D>& hits) {
        m.RaycastAll(*origin, *direction, distance, mask, minDepth, maxDepth, hits);
    });
}

// The results array sits between the direction and the distance, unlike in the line query, where
// it follows the end point. Moving it would shift the arguments after it.
int Physics2D_INTERNAL_CALL_RaycastNonAlloc(const Vector2f* origin, const Vector2f* direction, ScriptingArrayPtr results,
                                            float distance, int mask, float minDepth, float maxDepth)
{
    return NonAllocHits(results, [&](Physics2DManager& m, RaycastHit2D* buffer, int capacity) {
        return m.RaycastNonAlloc(*origin, *direction, distance, mask, minDepth, maxDepth, buffer, capacity);
    });
}

// The radius comes between the origin and the direction, both here and in the manager's method.
// Radius and distance are both floats, so the compiler wouldn't notice if they were swapped.
void Physics2D_INTERNAL_CALL_Internal_CircleCast(const Vector2f* origin, float radius, const Vector2f* direction, float distance,
                                                 int mask, float minDepth, float maxDepth, ManagedRaycastHit2D* hit)
{
    SingleHit(hit, [&](Physics2DManager& m, RaycastHit2D* buffer, int capacity) {
        return m.CircleCastNonAlloc(*origin, radius, *direction, distance, mask, minDepth, maxDepth, buffer, capacity);
    });
}

// The radius isn't checked on this side, so zero or negative values arrive at the manager
// unchanged.
ScriptingArrayPtr Physics2D_INTERNAL_CALL_CircleCastAll(const Vector2f* origin, float radius, const Vector2f* direction,
                                                        float distance, int mask, float minDepth, float maxDepth)
{
    return AllHits([&](Physics2DManager& m, std::vector<RaycastHit2D>& hits) {
        m.CircleCastAll(*origin, radius, *direction, distance, mask, minDepth, maxDepth, hits);
    });
}

// The two floats, radius and distance, lie on either side of the results array here, but the
// manager takes the distance directly after the direction.
int Physics2D_INTERNAL_CALL_CircleCastNonAlloc(const Vector2f* origin, float radius, const Vector2f* direction,
                                               ScriptingArrayPtr results, float distance, int mask, float minDepth,
                                               float maxDepth)
{
    return NonAllocHits(results, [&](Physics2DManager& m, RaycastHit2D* buffer, int capacity) {
        return m.CircleCastNonAlloc(*origin, radius, *direction, distance, mask, minDepth, maxDepth, buffer, capacity);
    });
}

// The origin, size and direction are all Vector2f pointers, so mixing them up would compile. The
// angle goes through without a unit conversion, and the manager must read it in the unit scripts
// use.
void Physics2D_INTERNAL_CALL_Internal_BoxCast(const Vector2f* origin, const Vector2f* size, float angle,
                                              const Vector2f* direction, float distance, int mask, float minDepth, float maxDepth,
                                              ManagedRaycastHit2D* hit)
{
    SingleHit(hit, [&](Physics2DManager& m, RaycastHit2D* buffer, int capacity) {
        return m.BoxCastNonAlloc(*origin, *size, angle, *direction, distance, mask, minDepth, maxDepth, buffer, capacity);
    });
}

// Size and angle travel together in front of the direction, in the same order as in the manager's
// call.
ScriptingArrayPtr Physics2D_INTERNAL_CALL_BoxCastAll(const Vector2f* origin, const Vector2f* size, float angle,
                                                     const Vector2f* direction, float distance, int mask, float minDepth,
                                                     float maxDepth)
{
    return AllHits([&](Physics2DManager& m, std::vector<RaycastHit2D>& hits) {
        m.BoxCastAll(*origin, *size, angle, *direction, distance, mask, minDepth, maxDepth, hits);
    });
}

// The longest of the argument lists: the results array follows the direction and has to be taken
// out of the middle before the call reaches the manager.
int Physics2D_INTERNAL_CALL_BoxCastNonAlloc(const Vector2f* origin, const Vector2f* size, float angle, const Vector2f* direction,
                                            ScriptingArrayPtr results, float distance, int mask, float minDepth, float maxDepth)
{
    return NonAllocHits(results, [&](Physics2DManager& m, RaycastHit2D* buffer, int capacity) {
        return m.BoxCastNonAlloc(*origin, *size, angle, *direction, distance, mask, minDepth, maxDepth, buffer, capacity);
    });
}

// Takes a Ray in place of an origin and a direction, and has no depth range, so the manager gets
// only the distance and the mask to narrow the search.
void Physics2D_INTERNAL_CALL_Internal_GetRayIntersection(const Ray* ray, float distance, int mask, ManagedRaycastHit2D* hit)
{
    SingleHit(hit, [&](Physics2DManager& m, RaycastHit2D* buffer, int capacity) {
        return m.GetRayIntersectionNonAlloc(*ray, distance, mask, buffer, capacity);
    });
}

// Has no depth limits to pass on either; otherwise it follows the path of the other All forms and
// gives an empty array when nothing is hit.
ScriptingArrayPtr Physics2D_INTERNAL_CALL_GetRayIntersectionAll(const Ray* ray, float distance, int mask)
{
    return AllHits(
        [&](Physics2DManager& m, std::vector<RaycastHit2D>& hits) { m.GetRayIntersectionAll(*ray, distance, mask, hits); });
}

// As in the other NonAlloc forms, the number of hits is bounded by the length of the results
// array, and a zero length returns 0 without a query.
int Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Ray* ray, ScriptingArrayPtr results, float distance, int mask)
{
    return NonAllocHits(results, [&](Physics2DManager& m, RaycastHit2D* buffer, int capacity) {
        return m.GetRayIntersectionNonAlloc(*ray, distance, mask, buffer, capacity);
    });
}

// ---- Overlaps: the whole query runs, the NonAlloc form keeps what fits ----

template<class Query>
std::vector<Collider2D*> Overlap(Query query)
{
    // Starts empty and stays so without a manager. The three result forms then need no case of
    // their own for that: they give null, an empty array or 0.
    std::vector<Collider2D*> colliders;
    if (Physics2DManager* manager = Manager())
        query(*manager, colliders);
    return colliders;
}

// Takes the first collider in the order the manager listed them, and null if there are none. No
// choice by depth or distance is made here, so which of several colliders a script gets depends on
// the manager's order alone.
ScriptingObjectPtr FirstCollider(const std::vector<Collider2D*>& colliders)
{
    return colliders.empty() ? nullptr : ObjectToScriptingObject(colliders.front());
}

// The shared query step behind the three point calls below. They differ only in how they hand the
// vector on, so a change to the query belongs here and not in them.
std::vector<Collider2D*> PointOverlap(const Vector2f* point, int mask, float minDepth, float maxDepth)
{
    return Overlap(
        [&](Physics2DManager& m, std::vector<Collider2D*>& out) { m.OverlapPointAll(*point, mask, minDepth, maxDepth, out); });
}

// Plays the same part for the circle calls; keeping one query for the three forms means they can't
// disagree about what overlaps.
std::vector<Collider2D*> CircleOverlap(const Vector2f* point, float radius, int mask, float minDepth, float maxDepth)
{
    return Overlap([&](Physics2DManager& m, std::vector<Collider2D*>& out) {
        m.OverlapCircleAll(*point, radius, mask, minDepth, maxDepth, out);
    });
}

// The two corners are passed in the order given and aren't sorted into a minimum and a maximum
// here, so the manager has to accept either order.
std::vector<Collider2D*> AreaOverlap(const Vector2f* a, const Vector2f* b, int mask, float minDepth, float maxDepth)
{
    return Overlap(
        [&](Physics2DManager& m, std::vector<Collider2D*>& out) { m.OverlapAreaAll(*a, *b, mask, minDepth, maxDepth, out); });
}

// Collects each overlapping collider even though only one is returned, so this form saves no query
// work over the All form.
ScriptingObjectPtr Physics2D_INTERNAL_CALL_OverlapPoint(const Vector2f* point, int mask, float minDepth, float maxDepth)
{
    return FirstCollider(PointOverlap(point, mask, minDepth, maxDepth));
}

// The array is as long as the vector, so its length is the number of overlaps; without any it is
// empty, not null.
ScriptingArrayPtr Physics2D_INTERNAL_CALL_OverlapPointAll(const Vector2f* point, int mask, float minDepth, float maxDepth)
{
    return CollidersToScriptingArray(PointOverlap(point, mask, minDepth, maxDepth));
}

// The query isn't told the array's length. With 5 overlaps and room for 3, all 5 are gathered
// natively, the first 3 are stored and 3 is returned.
int Physics2D_INTERNAL_CALL_OverlapPointNonAlloc(const Vector2f* point, ScriptingArrayPtr results, int mask, float minDepth,
                                                 float maxDepth)
{
    return FillColliderArray(results, PointOverlap(point, mask, minDepth, maxDepth));
}

// Null is the answer both when nothing overlaps and when there is no manager; the script can't
// tell the two apart.
ScriptingObjectPtr Physics2D_INTERNAL_CALL_OverlapCircle(const Vector2f* point, float radius, int mask, float minDepth,
                                                         float maxDepth)
{
    return FirstCollider(CircleOverlap(point, radius, mask, minDepth, maxDepth));
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_OverlapCircleAll(const Vector2f* point, float radius, int mask, float minDepth,
                                                           float maxDepth)
{
    return CollidersToScriptingArray(CircleOverlap(point, radius, mask, minDepth, maxDepth));
}

// Slots after the returned count keep their old references, so a script reusing the array must not
// read past that count.
int Physics2D_INTERNAL_CALL_OverlapCircleNonAlloc(const Vector2f* point, float radius, ScriptingArrayPtr results, int mask,
                                                  float minDepth, float maxDepth)
{
    return FillColliderArray(results, CircleOverlap(point, radius, mask, minDepth, maxDepth));
}

// The two corner pointers share a type with no other argument, but the depth limits are two plain
// floats whose order the compiler can't check.
ScriptingObjectPtr Physics2D_INTERNAL_CALL_OverlapArea(const Vector2f* a, const Vector2f* b, int mask, float minDepth,
                                                       float maxDepth)
{
    return FirstCollider(AreaOverlap(a, b, mask, minDepth, maxDepth));
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_OverlapAreaAll(const Vector2f* a, const Vector2f* b, int mask, float minDepth,
                                                         float maxDepth)
{
    return CollidersToScriptingArray(AreaOverlap(a, b, mask, minDepth, maxDepth));
}

// An array of length 0 still runs the full query here, unlike NonAllocHits, which returns before
// it; the result is 0 in both cases.
int Physics2D_INTERNAL_CALL_OverlapAreaNonAlloc(const Vector2f* a, const Vector2f* b, ScriptingArrayPtr results, int mask,
                                                float minDepth, float maxDepth)
{
    return FillColliderArray(results, AreaOverlap(a, b, mask, minDepth, maxDepth));
}

// ---- PhysicsMaterial2D ----

PhysicsMaterial2D& Material(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<PhysicsMaterial2D>(self); }

// Builds the native half of a material for a managed object that already exists. The steps run in
// a fixed order: create, give an instance ID, reset and awake, name, and last connect the wrapper.
void PhysicsMaterial2D_Internal_Create(ScriptingObjectPtr self, ICallString name)
{
    PhysicsMaterial2D* material =
        static_cast<PhysicsMaterial2D*>(NewObjectForFactory<PhysicsMaterial2D>(kMemBaseObject, kCreateObjectDefault));
    // The ID is assigned before the awake step, so the object already has its identity when that
    // code runs.
    AllocateAndAssignInstanceID(material);
    ResetAndAwakeNewObject(*material);
    // Set after the reset, so a name from the script isn't overwritten by it. A null string skips
    // the call and leaves whatever name the object has by then, while an empty string is set like
    // any other.
    if (name.str != nullptr)
        material->SetName(name.ToUTF8().c_str());
    // Comes last, so the script's object is tied to the native one only after that is reset and
    // named. From here on Material(self) can find it, which the four accessors below rely on.
    ConnectScriptingWrapperToObject(self, material);
}

// Material dereferences its result at once, so these accessors depend on
// ScriptingObjectToObjectOrRaise not returning when the wrapper has no native material.
float PhysicsMaterial2D_get_friction(ScriptingObjectPtr self) { return Material(self).GetFriction(); }
void PhysicsMaterial2D_set_friction(ScriptingObjectPtr self, float value) { Material(self).SetFriction(value); }
float PhysicsMaterial2D_get_bounciness(ScriptingObjectPtr self) { return Material(self).GetBounciness(); }
// Stored through the material without a range check here; any limit on bounciness has to be in
// SetBounciness.
void PhysicsMaterial2D_set_bounciness(ScriptingObjectPtr self, float value) { Material(self).SetBounciness(value); }

// Ties each managed method, written as Namespace.Class::Method, to its native function. The text
// must match the managed declaration exactly and the parameters must agree in type and order.
// Several entries may share a function, as the deleteStopsCallbacks and changeStopsCallbacks pairs
// do, and the solver properties name template instances. A function added above can't be reached
// from scripts until it has an entry here.
const InternalCallEntry kPhysics2DInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Physics2D::get_velocityIterations", Physics2D_get_velocityIterations),
    NORVA_BINDING("NorvaEngine.Physics2D::set_velocityIterations", Physics2D_set_velocityIterations),
    NORVA_BINDING("NorvaEngine.Physics2D::get_positionIterations", Physics2D_get_positionIterations),
    NORVA_BINDING("NorvaEngine.Physics2D::set_positionIterations", Physics2D_set_positionIterations),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_get_gravity", Physics2D_INTERNAL_get_gravity),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_set_gravity", Physics2D_INTERNAL_set_gravity),
    NORVA_BINDING("NorvaEngine.Physics2D::get_raycastsHitTriggers", Physics2D_get_raycastsHitTriggers),
    NORVA_BINDING("NorvaEngine.Physics2D::set_raycastsHitTriggers", Physics2D_set_raycastsHitTriggers),
    NORVA_BINDING("NorvaEngine.Physics2D::get_raycastsStartInColliders", Physics2D_get_raycastsStartInColliders),
    NORVA_BINDING("NorvaEngine.Physics2D::set_raycastsStartInColliders", Physics2D_set_raycastsStartInColliders),
    NORVA_BINDING("NorvaEngine.Physics2D::get_deleteStopsCallbacks", Physics2D_get_changeStopsCallbacks),
    NORVA_BINDING("NorvaEngine.Physics2D::set_deleteStopsCallbacks", Physics2D_set_changeStopsCallbacks),
    NORVA_BINDING("NorvaEngine.Physics2D::get_changeStopsCallbacks", Physics2D_get_changeStopsCallbacks),
    NORVA_BINDING("NorvaEngine.Physics2D::set_changeStopsCallbacks", Physics2D_set_changeStopsCallbacks),
    NORVA_BINDING("NorvaEngine.Physics2D::get_velocityThreshold", GetSolver<Physics2DSettings::kVelocityThreshold>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_velocityThreshold", SetSolver<Physics2DSettings::kVelocityThreshold>),
    NORVA_BINDING("NorvaEngine.Physics2D::get_maxLinearCorrection", GetSolver<Physics2DSettings::kMaxLinearCorrection>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_maxLinearCorrection", SetSolver<Physics2DSettings::kMaxLinearCorrection>),
    NORVA_BINDING("NorvaEngine.Physics2D::get_maxAngularCorrection", GetSolver<Physics2DSettings::kMaxAngularCorrection>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_maxAngularCorrection", SetSolver<Physics2DSettings::kMaxAngularCorrection>),
    NORVA_BINDING("NorvaEngine.Physics2D::get_maxTranslationSpeed", GetSolver<Physics2DSettings::kMaxTranslationSpeed>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_maxTranslationSpeed", SetSolver<Physics2DSettings::kMaxTranslationSpeed>),
    NORVA_BINDING("NorvaEngine.Physics2D::get_maxRotationSpeed", GetSolver<Physics2DSettings::kMaxRotationSpeed>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_maxRotationSpeed", SetSolver<Physics2DSettings::kMaxRotationSpeed>),
    NORVA_BINDING("NorvaEngine.Physics2D::get_minPenetrationForPenalty", GetSolver<Physics2DSettings::kMinPenetrationForPenalty>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_minPenetrationForPenalty", SetSolver<Physics2DSettings::kMinPenetrationForPenalty>),
    NORVA_BINDING("NorvaEngine.Physics2D::get_baumgarteScale", GetSolver<Physics2DSettings::kBaumgarteScale>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_baumgarteScale", SetSolver<Physics2DSettings::kBaumgarteScale>),
    NORVA_BINDING("NorvaEngine.Physics2D::get_baumgarteTOIScale", GetSolver<Physics2DSettings::kBaumgarteTimeOfImpactScale>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_baumgarteTOIScale", SetSolver<Physics2DSettings::kBaumgarteTimeOfImpactScale>),
    NORVA_BINDING("NorvaEngine.Physics2D::get_timeToSleep", GetSolver<Physics2DSettings::kTimeToSleep>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_timeToSleep", SetSolver<Physics2DSettings::kTimeToSleep>),
    NORVA_BINDING("NorvaEngine.Physics2D::get_linearSleepTolerance", GetSolver<Physics2DSettings::kLinearSleepTolerance>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_linearSleepTolerance", SetSolver<Physics2DSettings::kLinearSleepTolerance>),
    NORVA_BINDING("NorvaEngine.Physics2D::get_angularSleepTolerance", GetSolver<Physics2DSettings::kAngularSleepTolerance>),
    NORVA_BINDING("NorvaEngine.Physics2D::set_angularSleepTolerance", SetSolver<Physics2DSettings::kAngularSleepTolerance>),
    NORVA_BINDING("NorvaEngine.Physics2D::IgnoreCollision", Physics2D_IgnoreCollision),
    NORVA_BINDING("NorvaEngine.Physics2D::GetIgnoreCollision", Physics2D_GetIgnoreCollision),
    NORVA_BINDING("NorvaEngine.Physics2D::IgnoreLayerCollision", Physics2D_IgnoreLayerCollision),
    NORVA_BINDING("NorvaEngine.Physics2D::GetIgnoreLayerCollision", Physics2D_GetIgnoreLayerCollision),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_Internal_Linecast", Physics2D_INTERNAL_CALL_Internal_Linecast),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_LinecastAll", Physics2D_INTERNAL_CALL_LinecastAll),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_LinecastNonAlloc", Physics2D_INTERNAL_CALL_LinecastNonAlloc),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", Physics2D_INTERNAL_CALL_Internal_Raycast),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_RaycastAll", Physics2D_INTERNAL_CALL_RaycastAll),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_RaycastNonAlloc", Physics2D_INTERNAL_CALL_RaycastNonAlloc),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast", Physics2D_INTERNAL_CALL_Internal_CircleCast),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_CircleCastAll", Physics2D_INTERNAL_CALL_CircleCastAll),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_CircleCastNonAlloc", Physics2D_INTERNAL_CALL_CircleCastNonAlloc),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_Internal_BoxCast", Physics2D_INTERNAL_CALL_Internal_BoxCast),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_BoxCastAll", Physics2D_INTERNAL_CALL_BoxCastAll),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_BoxCastNonAlloc", Physics2D_INTERNAL_CALL_BoxCastNonAlloc),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_Internal_GetRayIntersection",
                  Physics2D_INTERNAL_CALL_Internal_GetRayIntersection),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll", Physics2D_INTERNAL_CALL_GetRayIntersectionAll),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc",
                  Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_OverlapPoint", Physics2D_INTERNAL_CALL_OverlapPoint),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_OverlapPointAll", Physics2D_INTERNAL_CALL_OverlapPointAll),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_OverlapPointNonAlloc", Physics2D_INTERNAL_CALL_OverlapPointNonAlloc),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_OverlapCircle", Physics2D_INTERNAL_CALL_OverlapCircle),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_OverlapCircleAll", Physics2D_INTERNAL_CALL_OverlapCircleAll),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_OverlapCircleNonAlloc", Physics2D_INTERNAL_CALL_OverlapCircleNonAlloc),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_OverlapArea", Physics2D_INTERNAL_CALL_OverlapArea),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_OverlapAreaAll", Physics2D_INTERNAL_CALL_OverlapAreaAll),
    NORVA_BINDING("NorvaEngine.Physics2D::INTERNAL_CALL_OverlapAreaNonAlloc", Physics2D_INTERNAL_CALL_OverlapAreaNonAlloc),
    NORVA_BINDING("NorvaEngine.PhysicsMaterial2D::Internal_Create", PhysicsMaterial2D_Internal_Create),
    NORVA_BINDING("NorvaEngine.PhysicsMaterial2D::get_friction", PhysicsMaterial2D_get_friction),
    NORVA_BINDING("NorvaEngine.PhysicsMaterial2D::set_friction", PhysicsMaterial2D_set_friction),
    NORVA_BINDING("NorvaEngine.PhysicsMaterial2D::get_bounciness", PhysicsMaterial2D_get_bounciness),
    NORVA_BINDING("NorvaEngine.PhysicsMaterial2D::set_bounciness", PhysicsMaterial2D_set_bounciness),
};

// Names the physics module, whose manager and settings the calls above use.
const char* const kDependencies[] = {"physics2d"};

// Designated initializers must follow the order in which ModuleDescription declares its members.
// Both arrays it refers to have static storage, so they last as long as the description does.
const ModuleDescription kPhysics2DBindingsModule = {
    .name = "physics2dbindings",
    .dependencies = kDependencies,
    .internalCalls = kPhysics2DInternalCalls,
};
}

// Stands outside the unnamed namespace, while the description it registers is visible in this
// source file only.
NORVA_REGISTER_MODULE(NorvaPhysics2DBindings, kPhysics2DBindingsModule)
