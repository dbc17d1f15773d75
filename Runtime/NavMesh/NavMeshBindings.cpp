// Internal calls of the managed NavMesh, NavMeshPath, NavMeshAgent, OffMeshLink,
// OffMeshLinkData and NavMeshObstacle: each
// resolves its receiver first (a missing native object raises the null-reference
// exception), and vectors and hits cross by reference.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <vector>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Dereferences without a test because a missing native agent raises inside the call instead of
// coming back as null. The agent bindings below go through here, so their bodies can use the
// reference at once, and nothing after Self runs when it raises.
NavMeshAgent& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<NavMeshAgent>(self); }

// The scene's mesh, null when none is loaded.
NavMesh* SceneNavMesh()
{
    // Two things can be absent: the settings object itself, and the mesh its reference resolves
    // to. Both end as null, so callers need a single test. The mesh is looked up again on each
    // call and not cached, so a mesh replaced between two script calls is picked up by the second.
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetNavMesh().Resolve() : nullptr;
}

// Builds the filter for the mesh-wide queries. Only the walkable mask comes from the script; every
// other setting of the filter keeps its default.
QueryFilter MaskFilter(int mask)
{
    QueryFilter filter;
    // The cast keeps the bit pattern, so a script mask of -1 becomes 0xFFFFFFFF with all 32 bits
    // set, and a mask of 5 selects bits 0 and 2.
    filter.m_WalkableMask = uint32_t(mask);
    return filter;
}

// ---- NavMesh ----

bool NavMesh_INTERNAL_CALL_Raycast(const Vector3f* source, const Vector3f* target, NavMeshHit* hit, int mask)
{
    // Having no mesh is an ordinary state here, not an error: the query answers false and raises
    // nothing.
    NavMesh* navMesh = SceneNavMesh();
    if (navMesh == nullptr)
    {
        // The hit is the script's own memory, so it is reset before returning; otherwise the
        // caller would go on reading whatever it held before the call.
        ResetNavMeshHit(*hit);
        return false;
    }
    // The native call takes the hit first, while the script passes it after the two points. Keep
    // the order in mind when changing either signature.
    return navMesh->Raycast(*hit, *source, *target, MaskFilter(mask));
}

bool NavMesh_INTERNAL_CALL_CalculatePathInternal(const Vector3f* source, const Vector3f* target, int mask,
                                                 ScriptingObjectPtr path)
{
    // The path is resolved before the mesh is looked up, so a path with no native record raises
    // even when no mesh is loaded.
    NavMeshPath& record = GetWrapperNativeOrRaise<NavMeshPath>(path);
    NavMesh* navMesh = SceneNavMesh();
    // The native call returns a count and the script gets a bool: 3 gives true, 0 gives false.
    // With no mesh the && stops before the call, so the answer is false and the record is not
    // written here. The status kept in the record is not consulted; scripts read it through
    // get_status.
    return navMesh != nullptr && navMesh->CalculatePolygonPath(record, *source, *target, MaskFilter(mask)) > 0;
}

// Answers through the mesh's DistanceToEdge; the script name and the native name differ, as they
// also do in the agent's version further down.
bool NavMesh_INTERNAL_CALL_FindClosestEdge(const Vector3f* source, NavMeshHit* hit, int mask)
{
    NavMesh* navMesh = SceneNavMesh();
    if (navMesh == nullptr)
    {
        // Same rule as in the raycast: a false answer for a missing mesh comes with a reset hit,
        // never with leftovers.
        ResetNavMeshHit(*hit);
        return false;
    }
    return navMesh->DistanceToEdge(*hit, *source, MaskFilter(mask));
}

// Follows the same pattern as the raycast and the edge query, with a search distance added.
bool NavMesh_INTERNAL_CALL_SamplePosition(const Vector3f* source, NavMeshHit* hit, float maxDistance, int mask)
{
    NavMesh* navMesh = SceneNavMesh();
    if (navMesh == nullptr)
    {
        ResetNavMeshHit(*hit);
        return false;
    }
    // The filter comes before the distance here, the reverse of the script's order, where
    // maxDistance precedes the mask.
    return navMesh->SamplePosition(*hit, *source, MaskFilter(mask), maxDistance);
}

// Changes the cost in the shared layer table, unlike NavMeshAgent_SetLayerCost, which goes to one
// agent. Without a layer table the call does nothing.
void NavMesh_SetLayerCost(int layer, float cost)
{
    // No range check is made here. The cast turns a negative layer into a very large index, -1
    // into 4294967295, so the callee sees it as too high and not as below zero.
    if (NavMeshLayers* layers = GetNavMeshLayersPtr())
        layers->SetLayerCost(unsigned(layer), cost);
}

float NavMesh_GetLayerCost(int layer)
{
    // With no layer table the script gets a cost of 0 and no exception, so 0 alone does not prove
    // that the layer was set to it.
    NavMeshLayers* layers = GetNavMeshLayersPtr();
    return layers != nullptr ? layers->GetLayerCost(unsigned(layer)) : 0.0f;
}

int NavMesh_GetNavMeshLayerFromName(ICallString name)
{
    // Without a layer table the answer is -1, which cannot be a valid index. The name is converted
    // to UTF-8 within the call expression, so a temporary made for it lives until the lookup has
    // returned.
    NavMeshLayers* layers = GetNavMeshLayersPtr();
    return layers != nullptr ? layers->GetNavMeshLayerFromName(name.ToUTF8()) : -1;
}

// Copies a native vector into a new managed int array. An empty vector gives an array of length 0,
// not null, so scripts can read its length without a test.
ScriptingArrayPtr IntArray(const std::vector<int32_t>& values)
{
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_int32_class(), sizeof(int32_t), int(values.size()));
    // The element size given here has to agree with the one the array was created with, since it
    // sets the stride: with 4 bytes each, element 3 lies 12 bytes after element 0.
    for (size_t i = 0; i < values.size(); ++i)
        *static_cast<int32_t*>(GetScriptingArrayElementAddressSized(array, int(i), sizeof(int32_t))) = values[i];
    return array;
}

// The Vector3f counterpart of IntArray, with the managed vector class taken from the common
// classes.
ScriptingArrayPtr VectorArray(const std::vector<Vector3f>& values)
{
    // Elements are written as raw Vector3f values, so the native struct and the managed vector
    // must have the same size and field order. A change to either would scramble the copied
    // points.
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector3, sizeof(Vector3f), int(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        *static_cast<Vector3f*>(GetScriptingArrayElementAddressSized(array, int(i), sizeof(Vector3f))) = values[i];
    return array;
}

// Hands the whole triangulation to the script as three new arrays. All three output pointers are
// written without a test, so the caller must supply each of them.
void NavMesh_TriangulateInternal(ScriptingArrayPtr* vertices, ScriptingArrayPtr* indices, ScriptingArrayPtr* layers)
{
    // Starts out empty and is filled only if there is a mesh. Without one the empty vectors still
    // pass through the array helpers, so the script receives three arrays of length 0 and no
    // nulls.
    NavMeshTriangulation triangulation;
    if (NavMesh* navMesh = SceneNavMesh())
        navMesh->Triangulate(triangulation);
    *vertices = VectorArray(triangulation.vertices);
    *indices = IntArray(triangulation.indices);
    *layers = IntArray(triangulation.layers);
}

// The two-array form. It differs from TriangulateInternal in two ways: an output may be null, and
// the layers are computed but not handed over.
void NavMesh_Triangulate(ScriptingArrayPtr* vertices, ScriptingArrayPtr* indices)
{
    NavMesh* navMesh = SceneNavMesh();
    // Returning here leaves the caller's references exactly as they were, whereas
    // TriangulateInternal would replace them with empty arrays.
    if (navMesh == nullptr)
        return;
    NavMeshTriangulation triangulation;
    navMesh->Triangulate(triangulation);
    // Each output is tested on its own, so a caller that wants only the indices pays for no vertex
    // array, and the other way round.
    if (vertices != nullptr)
        *vertices = VectorArray(triangulation.vertices);
    if (indices != nullptr)
        *indices = IntArray(triangulation.indices);
}

// Kept for old scripts: links and the mesh need no help from them.
void NavMesh_AddOffMeshLinks() {}
// The empty bodies must stay in the table at the end: Mono fails a call to an extern method that
// has no registered internal call, so dropping an entry would break scripts that still use it.
void NavMesh_RestoreNavMesh() {}

// ---- NavMeshPath ----

void NavMeshPath_ctor(ScriptingObjectPtr self) { AttachNewWrapperNative<NavMeshPath>(self); }

// The finalizer's call; the address is cleared, so a second call does nothing.
void NavMeshPath_DestroyNavMeshPath(ScriptingObjectPtr self)
{
    // Uses the lookup that does not raise, because a missing record is normal here: it may be
    // released already, or the constructor may have failed before attaching one, and a finalizer
    // runs even then. An exception escaping a finalizer could bring down the whole process.
    if (GetWrapperNativePointer(self) != nullptr)
        ReleaseWrapperNative(self);
}

// Turns the stored polygon path into corner points. They are worked out anew on each call against
// the mesh loaded at that moment, not read from the record.
ScriptingArrayPtr NavMeshPath_CalculateCornersInternal(ScriptingObjectPtr self)
{
    const NavMeshPath& record = GetWrapperNativeOrRaise<NavMeshPath>(self);
    // Scratch space for the largest path: two corners per polygon plus two more. With a limit of
    // 100 polygons that would be 202 entries. The size is passed along as the capacity, so the
    // mesh knows how much it may write.
    std::vector<Vector3f> corners(size_t(2 * kNavMeshPathMaxPolygons + 2));
    NavMesh* navMesh = SceneNavMesh();
    // With no mesh the count is 0 and the script gets an empty array. The loop below trusts the
    // count, so it must not exceed the capacity passed in.
    const int count = navMesh != nullptr ? navMesh->CalculatePathCorners(corners.data(), int(corners.size()), record) : 0;
    // Sized by the count and not by the scratch vector, so the array's length tells the script how
    // many corners there are and no unused slots show up.
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector3, sizeof(Vector3f), count);
    for (int i = 0; i < count; ++i)
        *static_cast<Vector3f*>(GetScriptingArrayElementAddressSized(array, i, sizeof(Vector3f))) = corners[size_t(i)];
    return array;
}

// Empties a path in place: the wrapper keeps its native record, which can be filled again by a
// later calculation.
void NavMeshPath_ClearCornersInternal(ScriptingObjectPtr self)
{
    NavMeshPath& record = GetWrapperNativeOrRaise<NavMeshPath>(self);
    // Only the count and the status change. Any other data in the record stays, so readers must go
    // by the count.
    record.m_PolygonCount = 0;
    record.m_Status = kPathInvalid;
}

// The status crosses as a plain number, so the managed enum has to use the same values as the
// native one.
int NavMeshPath_get_status(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<NavMeshPath>(self).m_Status; }

// ---- NavMeshAgent ----

bool NavMeshAgent_INTERNAL_CALL_SetDestination(ScriptingObjectPtr self, const Vector3f* target)
{
    // The bool goes back to the script, so this call can report failure; the destination property
    // setter below uses the same native call but drops the result.
    return Self(self).SetDestination(*target);
}
bool NavMeshAgent_INTERNAL_CALL_Warp(ScriptingObjectPtr self, const Vector3f* position) { return Self(self).Warp(*position); }
void NavMeshAgent_INTERNAL_CALL_Move(ScriptingObjectPtr self, const Vector3f* offset) { Self(self).Move(*offset); }
// The result is written through the pointer only after the agent has resolved, so if that raises,
// the script's vector is left alone. The other vector getters work the same way.
void NavMeshAgent_INTERNAL_get_destination(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetDestination(); }
// A property setter has no return value, so the bool from SetDestination is lost here. Scripts
// that need it must call the method form.
void NavMeshAgent_INTERNAL_set_destination(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetDestination(*value); }
void NavMeshAgent_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetVelocity(); }
void NavMeshAgent_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetVelocity(*value); }
void NavMeshAgent_INTERNAL_get_nextPosition(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetNextPosition(); }
void NavMeshAgent_INTERNAL_set_nextPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetNextPosition(*value);
}
void NavMeshAgent_INTERNAL_get_steeringTarget(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetSteeringTarget();
}
void NavMeshAgent_INTERNAL_get_desiredVelocity(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetDesiredVelocity();
}
void NavMeshAgent_INTERNAL_get_pathEndPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetPathEndPosition();
}
// The scalar properties from here on are plain forwards: values pass through unchanged, with no
// clamping or checking at this level. Any limit has to be kept by NavMeshAgent itself.
float NavMeshAgent_get_stoppingDistance(ScriptingObjectPtr self) { return Self(self).GetStoppingDistance(); }
void NavMeshAgent_set_stoppingDistance(ScriptingObjectPtr self, float value) { Self(self).SetStoppingDistance(value); }
// Has no setter: the remaining distance is a result that scripts can read but not assign.
float NavMeshAgent_get_remainingDistance(ScriptingObjectPtr self) { return Self(self).GetRemainingDistance(); }
float NavMeshAgent_get_baseOffset(ScriptingObjectPtr self) { return Self(self).GetBaseOffset(); }
void NavMeshAgent_set_baseOffset(ScriptingObjectPtr self, float value) { Self(self).SetBaseOffset(value); }
float NavMeshAgent_get_speed(ScriptingObjectPtr self) { return Self(self).GetSpeed(); }
void NavMeshAgent_set_speed(ScriptingObjectPtr self, float value) { Self(self).SetSpeed(value); }
float NavMeshAgent_get_angularSpeed(ScriptingObjectPtr self) { return Self(self).GetAngularSpeed(); }
void NavMeshAgent_set_angularSpeed(ScriptingObjectPtr self, float value) { Self(self).SetAngularSpeed(value); }
float NavMeshAgent_get_acceleration(ScriptingObjectPtr self) { return Self(self).GetAcceleration(); }
void NavMeshAgent_set_acceleration(ScriptingObjectPtr self, float value) { Self(self).SetAcceleration(value); }
float NavMeshAgent_get_radius(ScriptingObjectPtr self) { return Self(self).GetRadius(); }
void NavMeshAgent_set_radius(ScriptingObjectPtr self, float value) { Self(self).SetRadius(value); }
float NavMeshAgent_get_height(ScriptingObjectPtr self) { return Self(self).GetHeight(); }
void NavMeshAgent_set_height(ScriptingObjectPtr self, float value) { Self(self).SetHeight(value); }
bool NavMeshAgent_get_autoTraverseOffMeshLink(ScriptingObjectPtr self) { return Self(self).GetAutoTraverseOffMeshLink(); }
void NavMeshAgent_set_autoTraverseOffMeshLink(ScriptingObjectPtr self, bool value)
{
    Self(self).SetAutoTraverseOffMeshLink(value);
}
bool NavMeshAgent_get_autoBraking(ScriptingObjectPtr self) { return Self(self).GetAutoBraking(); }
void NavMeshAgent_set_autoBraking(ScriptingObjectPtr self, bool value) { Self(self).SetAutoBraking(value); }
bool NavMeshAgent_get_autoRepath(ScriptingObjectPtr self) { return Self(self).GetAutoRepath(); }
void NavMeshAgent_set_autoRepath(ScriptingObjectPtr self, bool value) { Self(self).SetAutoRepath(value); }
// This and the next two report the agent's path state and are read-only for scripts.
bool NavMeshAgent_get_hasPath(ScriptingObjectPtr self) { return Self(self).HasPath(); }
bool NavMeshAgent_get_pathPending(ScriptingObjectPtr self) { return Self(self).IsPathPending(); }
bool NavMeshAgent_get_isPathStale(ScriptingObjectPtr self) { return Self(self).IsPathStale(); }
bool NavMeshAgent_get_updatePosition(ScriptingObjectPtr self) { return Self(self).GetUpdatePosition(); }
void NavMeshAgent_set_updatePosition(ScriptingObjectPtr self, bool value) { Self(self).SetUpdatePosition(value); }
bool NavMeshAgent_get_updateRotation(ScriptingObjectPtr self) { return Self(self).GetUpdateRotation(); }
void NavMeshAgent_set_updateRotation(ScriptingObjectPtr self, bool value) { Self(self).SetUpdateRotation(value); }
// The native mask is unsigned and the script's is signed, so a mask with all 32 bits set reads as
// -1. The casts here and in the setter keep the bits, so a value written and read back is the
// same.
int NavMeshAgent_get_walkableMask(ScriptingObjectPtr self) { return int(Self(self).GetWalkableMask()); }
void NavMeshAgent_set_walkableMask(ScriptingObjectPtr self, int value) { Self(self).SetWalkableMask(uint32_t(value)); }
int NavMeshAgent_get_avoidancePriority(ScriptingObjectPtr self) { return Self(self).GetAvoidancePriority(); }
void NavMeshAgent_set_avoidancePriority(ScriptingObjectPtr self, int value) { Self(self).SetAvoidancePriority(value); }
// Crosses as a number, under the same agreement with the managed enum as NavMeshPath_get_status.
int NavMeshAgent_get_pathStatus(ScriptingObjectPtr self) { return Self(self).GetPathStatus(); }
int NavMeshAgent_get_obstacleAvoidanceType(ScriptingObjectPtr self) { return Self(self).GetObstacleAvoidanceType(); }
// The number is handed on as the script gave it; a value outside the managed enum is not stopped
// here.
void NavMeshAgent_set_obstacleAvoidanceType(ScriptingObjectPtr self, int value) { Self(self).SetObstacleAvoidanceType(value); }
void NavMeshAgent_Stop(ScriptingObjectPtr self, bool stopUpdates) { Self(self).Stop(stopUpdates); }
void NavMeshAgent_Resume(ScriptingObjectPtr self) { Self(self).Resume(); }
void NavMeshAgent_ResetPath(ScriptingObjectPtr self) { Self(self).ResetPath(); }
// Goes to this agent and not to the shared layer table used by NavMesh_SetLayerCost. As there, a
// negative layer wraps to a huge unsigned index, and no range check is made on this side.
void NavMeshAgent_SetLayerCost(ScriptingObjectPtr self, int layer, float cost) { Self(self).SetLayerCost(unsigned(layer), cost); }
float NavMeshAgent_GetLayerCost(ScriptingObjectPtr self, int layer) { return Self(self).GetLayerCost(unsigned(layer)); }

bool NavMeshAgent_get_isOnOffMeshLink(ScriptingObjectPtr self) { return Self(self).IsOnOffMeshLink(); }
void NavMeshAgent_ActivateCurrentOffMeshLink(ScriptingObjectPtr self, bool activated)
{
    Self(self).ActivateCurrentOffMeshLink(activated);
}
// Returned by value, unlike vectors and hits, which cross by reference. The native and managed
// structs must therefore agree in layout, or the fields would arrive shifted.
OffMeshLinkData NavMeshAgent_GetCurrentOffMeshLinkDataInternal(ScriptingObjectPtr self)
{
    OffMeshLinkData data;
    // Nothing the agent might report is tested here: whatever the struct holds after the call is
    // what the script receives.
    Self(self).GetCurrentOffMeshLinkData(data);
    return data;
}
// The same hand-over as for the current link, this time asking the agent for the next one.
OffMeshLinkData NavMeshAgent_GetNextOffMeshLinkDataInternal(ScriptingObjectPtr self)
{
    OffMeshLinkData data;
    Self(self).GetNextOffMeshLinkData(data);
    return data;
}
void NavMeshAgent_CompleteOffMeshLink(ScriptingObjectPtr self) { Self(self).CompleteOffMeshLink(); }
bool NavMeshAgent_SetPath(ScriptingObjectPtr self, ScriptingObjectPtr path)
{
    // The agent is resolved in a statement of its own, so when both objects are missing the
    // exception is about the agent and the path is not looked at.
    NavMeshAgent& agent = Self(self);
    // Tells two failures apart: a null path reference is stopped here, while a path object that
    // exists but has no native record raises in the next line.
    CheckNotNullOrRaise(path);
    return agent.SetPath(GetWrapperNativeOrRaise<NavMeshPath>(path));
}
void NavMeshAgent_CopyPathTo(ScriptingObjectPtr self, ScriptingObjectPtr path)
{
    // Same order of checks as in SetPath: agent, path reference, native record. CopyPath is
    // reached only when all three are there.
    NavMeshAgent& agent = Self(self);
    CheckNotNullOrRaise(path);
    agent.CopyPath(GetWrapperNativeOrRaise<NavMeshPath>(path));
}
// Takes no mask and makes no mesh test, unlike the static query of the same name; both matters are
// left to the agent.
bool NavMeshAgent_FindClosestEdge(ScriptingObjectPtr self, NavMeshHit* hit) { return Self(self).DistanceToEdge(*hit); }
bool NavMeshAgent_INTERNAL_CALL_Raycast(ScriptingObjectPtr self, const Vector3f* target, NavMeshHit* hit)
{
    // Here the target precedes the hit, while NavMesh::Raycast takes the hit first.
    return Self(self).Raycast(*target, *hit);
}
bool NavMeshAgent_INTERNAL_CALL_CalculatePathInternal(ScriptingObjectPtr self, const Vector3f* target, ScriptingObjectPtr path)
{
    // Resolving the agent first fixes which exception the script sees when both the agent and the
    // path record are missing.
    NavMeshAgent& agent = Self(self);
    // Reduces a count to a bool in the same way as the static version, but takes no start point or
    // mask: the agent supplies its own.
    return agent.CalculatePolygonPath(*target, GetWrapperNativeOrRaise<NavMeshPath>(path)) > 0;
}
bool NavMeshAgent_SamplePathPosition(ScriptingObjectPtr self, int mask, float maxDistance, NavMeshHit* hit)
{
    // The mask goes over as raw bits and not wrapped in a QueryFilter, so MaskFilter plays no part
    // in this query.
    return Self(self).SamplePathPosition(uint32_t(mask), maxDistance, *hit);
}

// ---- OffMeshLinkData ----

ScriptingObjectPtr OffMeshLinkData_GetOffMeshLinkInternal(int instanceID)
{
    // The link is found by id at the moment of asking, so no native pointer has to be kept in
    // script data. dynamic_cast gives null both for a null object and for an id that belongs to
    // some other type, so a wrong id never yields a mistyped link.
    return ObjectToScriptingObject(dynamic_cast<OffMeshLink*>(FindObjectByInstanceID(instanceID)));
}

// ---- OffMeshLink ----

OffMeshLink& Link(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<OffMeshLink>(self); }
bool OffMeshLink_get_activated(ScriptingObjectPtr self) { return Link(self).GetActivated(); }
void OffMeshLink_set_activated(ScriptingObjectPtr self, bool value) { Link(self).SetActivated(value); }
// Read-only for scripts: there is no matching setter in the table.
bool OffMeshLink_get_occupied(ScriptingObjectPtr self) { return Link(self).GetOccupied(); }
float OffMeshLink_get_costOverride(ScriptingObjectPtr self) { return Link(self).GetCostOverride(); }
void OffMeshLink_set_costOverride(ScriptingObjectPtr self, float value) { Link(self).SetCostOverride(value); }
bool OffMeshLink_get_biDirectional(ScriptingObjectPtr self) { return Link(self).GetBiDirectional(); }
void OffMeshLink_set_biDirectional(ScriptingObjectPtr self, bool value) { Link(self).SetBiDirectional(value); }
void OffMeshLink_UpdatePositions(ScriptingObjectPtr self) { Link(self).UpdatePositions(); }
int OffMeshLink_get_navMeshLayer(ScriptingObjectPtr self) { return int(Link(self).GetNavMeshLayer()); }
// The cast wraps negative values, -1 becoming 4294967295; no range test is made before the link
// gets it.
void OffMeshLink_set_navMeshLayer(ScriptingObjectPtr self, int value) { Link(self).SetNavMeshLayer(uint32_t(value)); }
bool OffMeshLink_get_autoUpdatePositions(ScriptingObjectPtr self) { return Link(self).GetAutoUpdatePositions(); }
void OffMeshLink_set_autoUpdatePositions(ScriptingObjectPtr self, bool value) { Link(self).SetAutoUpdatePositions(value); }
ScriptingObjectPtr OffMeshLink_get_startTransform(ScriptingObjectPtr self)
{
    // The link stores a PPtr and not a raw pointer, so the transform is resolved on every read.
    return ObjectToScriptingObject(Link(self).GetStart().Resolve());
}
void OffMeshLink_set_startTransform(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    OffMeshLink& link = Link(self);
    // Uses the conversion that does not raise, in contrast to the receiver above: having no
    // transform is a legitimate value for a link's end, while having no link is an error.
    Transform* transform = ScriptingObjectToObject<Transform>(value);
    // Assigning the transform that is already set is skipped, so scripts may set the property
    // every frame without triggering whatever SetStart does on a change.
    if (transform != link.GetStart().Resolve())
        link.SetStart(PPtr<Transform>(transform));
}
// Mirrors the start transform; keep the two pairs alike when changing one.
ScriptingObjectPtr OffMeshLink_get_endTransform(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Link(self).GetEnd().Resolve());
}
void OffMeshLink_set_endTransform(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    OffMeshLink& link = Link(self);
    Transform* transform = ScriptingObjectToObject<Transform>(value);
    // Compared as resolved pointers, as for the start, so only a real change reaches SetEnd.
    if (transform != link.GetEnd().Resolve())
        link.SetEnd(PPtr<Transform>(transform));
}

// ---- NavMeshObstacle ----

NavMeshObstacle& Obstacle(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<NavMeshObstacle>(self); }
// Obstacle plays the part that Self plays for agents. The accessors below forward values unchanged
// and leave limits to NavMeshObstacle.
float NavMeshObstacle_get_height(ScriptingObjectPtr self) { return Obstacle(self).GetHeight(); }
void NavMeshObstacle_set_height(ScriptingObjectPtr self, float value) { Obstacle(self).SetHeight(value); }
float NavMeshObstacle_get_radius(ScriptingObjectPtr self) { return Obstacle(self).GetRadius(); }
void NavMeshObstacle_set_radius(ScriptingObjectPtr self, float value) { Obstacle(self).SetRadius(value); }
void NavMeshObstacle_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* value) { *value = Obstacle(self).GetVelocity(); }
// The vector is read through the pointer during the call, so the script's variable need only be
// valid until it returns.
void NavMeshObstacle_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector3f* value) { Obstacle(self).SetVelocity(*value); }
bool NavMeshObstacle_get_carving(ScriptingObjectPtr self) { return Obstacle(self).GetCarving(); }
void NavMeshObstacle_set_carving(ScriptingObjectPtr self, bool value) { Obstacle(self).SetCarving(value); }
// The script property carries a longer name than the native one: carvingMoveThreshold is the
// native MoveThreshold.
float NavMeshObstacle_get_carvingMoveThreshold(ScriptingObjectPtr self) { return Obstacle(self).GetMoveThreshold(); }
void NavMeshObstacle_set_carvingMoveThreshold(ScriptingObjectPtr self, float value) { Obstacle(self).SetMoveThreshold(value); }

// Ties each managed method, written as namespace, class and method, to its function. The strings
// carry no parameter lists, so overloads of one name cannot be told apart. A name that differs
// from the managed declaration shows only when a script makes the call, and a wrong signature
// corrupts arguments, so change the managed side, the function and its entry together.
const InternalCallEntry kNavMeshInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.NavMesh::INTERNAL_CALL_Raycast", NavMesh_INTERNAL_CALL_Raycast),
    NORVA_BINDING("NorvaEngine.NavMesh::INTERNAL_CALL_CalculatePathInternal", NavMesh_INTERNAL_CALL_CalculatePathInternal),
    NORVA_BINDING("NorvaEngine.NavMesh::INTERNAL_CALL_FindClosestEdge", NavMesh_INTERNAL_CALL_FindClosestEdge),
    NORVA_BINDING("NorvaEngine.NavMesh::INTERNAL_CALL_SamplePosition", NavMesh_INTERNAL_CALL_SamplePosition),
    NORVA_BINDING("NorvaEngine.NavMesh::SetLayerCost", NavMesh_SetLayerCost),
    NORVA_BINDING("NorvaEngine.NavMesh::GetLayerCost", NavMesh_GetLayerCost),
    NORVA_BINDING("NorvaEngine.NavMesh::GetNavMeshLayerFromName", NavMesh_GetNavMeshLayerFromName),
    NORVA_BINDING("NorvaEngine.NavMesh::TriangulateInternal", NavMesh_TriangulateInternal),
    NORVA_BINDING("NorvaEngine.NavMesh::Triangulate", NavMesh_Triangulate),
    NORVA_BINDING("NorvaEngine.NavMesh::AddOffMeshLinks", NavMesh_AddOffMeshLinks),
    NORVA_BINDING("NorvaEngine.NavMesh::RestoreNavMesh", NavMesh_RestoreNavMesh),
    NORVA_BINDING("NorvaEngine.NavMeshPath::.ctor", NavMeshPath_ctor),
    NORVA_BINDING("NorvaEngine.NavMeshPath::DestroyNavMeshPath", NavMeshPath_DestroyNavMeshPath),
    NORVA_BINDING("NorvaEngine.NavMeshPath::CalculateCornersInternal", NavMeshPath_CalculateCornersInternal),
    NORVA_BINDING("NorvaEngine.NavMeshPath::ClearCornersInternal", NavMeshPath_ClearCornersInternal),
    NORVA_BINDING("NorvaEngine.NavMeshPath::get_status", NavMeshPath_get_status),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_CALL_SetDestination", NavMeshAgent_INTERNAL_CALL_SetDestination),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_CALL_Warp", NavMeshAgent_INTERNAL_CALL_Warp),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_CALL_Move", NavMeshAgent_INTERNAL_CALL_Move),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_get_destination", NavMeshAgent_INTERNAL_get_destination),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_set_destination", NavMeshAgent_INTERNAL_set_destination),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_get_velocity", NavMeshAgent_INTERNAL_get_velocity),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_set_velocity", NavMeshAgent_INTERNAL_set_velocity),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_get_nextPosition", NavMeshAgent_INTERNAL_get_nextPosition),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_set_nextPosition", NavMeshAgent_INTERNAL_set_nextPosition),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_get_steeringTarget", NavMeshAgent_INTERNAL_get_steeringTarget),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_get_desiredVelocity", NavMeshAgent_INTERNAL_get_desiredVelocity),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_get_pathEndPosition", NavMeshAgent_INTERNAL_get_pathEndPosition),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_stoppingDistance", NavMeshAgent_get_stoppingDistance),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_stoppingDistance", NavMeshAgent_set_stoppingDistance),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_remainingDistance", NavMeshAgent_get_remainingDistance),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_baseOffset", NavMeshAgent_get_baseOffset),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_baseOffset", NavMeshAgent_set_baseOffset),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_speed", NavMeshAgent_get_speed),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_speed", NavMeshAgent_set_speed),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_angularSpeed", NavMeshAgent_get_angularSpeed),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_angularSpeed", NavMeshAgent_set_angularSpeed),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_acceleration", NavMeshAgent_get_acceleration),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_acceleration", NavMeshAgent_set_acceleration),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_radius", NavMeshAgent_get_radius),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_radius", NavMeshAgent_set_radius),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_height", NavMeshAgent_get_height),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_height", NavMeshAgent_set_height),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_autoTraverseOffMeshLink", NavMeshAgent_get_autoTraverseOffMeshLink),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_autoTraverseOffMeshLink", NavMeshAgent_set_autoTraverseOffMeshLink),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_autoBraking", NavMeshAgent_get_autoBraking),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_autoBraking", NavMeshAgent_set_autoBraking),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_autoRepath", NavMeshAgent_get_autoRepath),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_autoRepath", NavMeshAgent_set_autoRepath),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_hasPath", NavMeshAgent_get_hasPath),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_pathPending", NavMeshAgent_get_pathPending),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_isPathStale", NavMeshAgent_get_isPathStale),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_updatePosition", NavMeshAgent_get_updatePosition),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_updatePosition", NavMeshAgent_set_updatePosition),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_updateRotation", NavMeshAgent_get_updateRotation),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_updateRotation", NavMeshAgent_set_updateRotation),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_walkableMask", NavMeshAgent_get_walkableMask),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_walkableMask", NavMeshAgent_set_walkableMask),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_avoidancePriority", NavMeshAgent_get_avoidancePriority),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_avoidancePriority", NavMeshAgent_set_avoidancePriority),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_pathStatus", NavMeshAgent_get_pathStatus),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_obstacleAvoidanceType", NavMeshAgent_get_obstacleAvoidanceType),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::set_obstacleAvoidanceType", NavMeshAgent_set_obstacleAvoidanceType),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::Stop", NavMeshAgent_Stop),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::Resume", NavMeshAgent_Resume),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::ResetPath", NavMeshAgent_ResetPath),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::SetLayerCost", NavMeshAgent_SetLayerCost),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::GetLayerCost", NavMeshAgent_GetLayerCost),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::get_isOnOffMeshLink", NavMeshAgent_get_isOnOffMeshLink),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::ActivateCurrentOffMeshLink", NavMeshAgent_ActivateCurrentOffMeshLink),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::GetCurrentOffMeshLinkDataInternal", NavMeshAgent_GetCurrentOffMeshLinkDataInternal),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::GetNextOffMeshLinkDataInternal", NavMeshAgent_GetNextOffMeshLinkDataInternal),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::CompleteOffMeshLink", NavMeshAgent_CompleteOffMeshLink),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::SetPath", NavMeshAgent_SetPath),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::CopyPathTo", NavMeshAgent_CopyPathTo),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::FindClosestEdge", NavMeshAgent_FindClosestEdge),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_CALL_Raycast", NavMeshAgent_INTERNAL_CALL_Raycast),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::INTERNAL_CALL_CalculatePathInternal",
                  NavMeshAgent_INTERNAL_CALL_CalculatePathInternal),
    NORVA_BINDING("NorvaEngine.NavMeshAgent::SamplePathPosition", NavMeshAgent_SamplePathPosition),
    NORVA_BINDING("NorvaEngine.OffMeshLinkData::GetOffMeshLinkInternal", OffMeshLinkData_GetOffMeshLinkInternal),
    NORVA_BINDING("NorvaEngine.OffMeshLink::get_activated", OffMeshLink_get_activated),
    NORVA_BINDING("NorvaEngine.OffMeshLink::set_activated", OffMeshLink_set_activated),
    NORVA_BINDING("NorvaEngine.OffMeshLink::get_occupied", OffMeshLink_get_occupied),
    NORVA_BINDING("NorvaEngine.OffMeshLink::get_costOverride", OffMeshLink_get_costOverride),
    NORVA_BINDING("NorvaEngine.OffMeshLink::set_costOverride", OffMeshLink_set_costOverride),
    NORVA_BINDING("NorvaEngine.OffMeshLink::get_biDirectional", OffMeshLink_get_biDirectional),
    NORVA_BINDING("NorvaEngine.OffMeshLink::set_biDirectional", OffMeshLink_set_biDirectional),
    NORVA_BINDING("NorvaEngine.OffMeshLink::UpdatePositions", OffMeshLink_UpdatePositions),
    NORVA_BINDING("NorvaEngine.OffMeshLink::get_navMeshLayer", OffMeshLink_get_navMeshLayer),
    NORVA_BINDING("NorvaEngine.OffMeshLink::set_navMeshLayer", OffMeshLink_set_navMeshLayer),
    NORVA_BINDING("NorvaEngine.OffMeshLink::get_autoUpdatePositions", OffMeshLink_get_autoUpdatePositions),
    NORVA_BINDING("NorvaEngine.OffMeshLink::set_autoUpdatePositions", OffMeshLink_set_autoUpdatePositions),
    NORVA_BINDING("NorvaEngine.OffMeshLink::get_startTransform", OffMeshLink_get_startTransform),
    NORVA_BINDING("NorvaEngine.OffMeshLink::set_startTransform", OffMeshLink_set_startTransform),
    NORVA_BINDING("NorvaEngine.OffMeshLink::get_endTransform", OffMeshLink_get_endTransform),
    NORVA_BINDING("NorvaEngine.OffMeshLink::set_endTransform", OffMeshLink_set_endTransform),
    NORVA_BINDING("NorvaEngine.NavMeshObstacle::get_height", NavMeshObstacle_get_height),
    NORVA_BINDING("NorvaEngine.NavMeshObstacle::set_height", NavMeshObstacle_set_height),
    NORVA_BINDING("NorvaEngine.NavMeshObstacle::get_radius", NavMeshObstacle_get_radius),
    NORVA_BINDING("NorvaEngine.NavMeshObstacle::set_radius", NavMeshObstacle_set_radius),
    NORVA_BINDING("NorvaEngine.NavMeshObstacle::INTERNAL_get_velocity", NavMeshObstacle_INTERNAL_get_velocity),
    NORVA_BINDING("NorvaEngine.NavMeshObstacle::INTERNAL_set_velocity", NavMeshObstacle_INTERNAL_set_velocity),
    NORVA_BINDING("NorvaEngine.NavMeshObstacle::get_carving", NavMeshObstacle_get_carving),
    NORVA_BINDING("NorvaEngine.NavMeshObstacle::set_carving", NavMeshObstacle_set_carving),
    NORVA_BINDING("NorvaEngine.NavMeshObstacle::get_carvingMoveThreshold", NavMeshObstacle_get_carvingMoveThreshold),
    NORVA_BINDING("NorvaEngine.NavMeshObstacle::set_carvingMoveThreshold", NavMeshObstacle_set_carvingMoveThreshold),
};

// Names the modules this one relies on. The strings must match those modules' own names exactly.
const char* const kDependencies[] = {"navigation", "scripting"};

// Gathers the tables above for the registry. They sit at namespace scope and so last as long as
// the program, which lets the description refer to them. Designated initializers must follow the
// order in which the struct declares its fields.
const ModuleDescription kNavMeshBindingsModule = {
    .name = "navmeshbindings",
    .dependencies = kDependencies,
    .internalCalls = kNavMeshInternalCalls,
};
}

// Stands outside the unnamed namespace, whose members are still visible here. The functions above
// have internal linkage, so other source files cannot call them by name; they are reached through
// the table that this line registers.
NORVA_REGISTER_MODULE(NorvaNavMeshBindings, kNavMeshBindingsModule)
