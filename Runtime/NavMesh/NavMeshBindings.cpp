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
NavMeshAgent& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<NavMeshAgent>(self); }

// The scene's mesh, null when none is loaded.
NavMesh* SceneNavMesh()
{
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetNavMesh().Resolve() : nullptr;
}

QueryFilter MaskFilter(int mask)
{
    QueryFilter filter;
    filter.m_WalkableMask = uint32_t(mask);
    return filter;
}

// ---- NavMesh ----

bool NavMesh_INTERNAL_CALL_Raycast(const Vector3f* source, const Vector3f* target, NavMeshHit* hit, int mask)
{
    NavMesh* navMesh = SceneNavMesh();
    if (navMesh == nullptr)
    {
        ResetNavMeshHit(*hit);
        return false;
    }
    return navMesh->Raycast(*hit, *source, *target, MaskFilter(mask));
}

bool NavMesh_INTERNAL_CALL_CalculatePathInternal(const Vector3f* source, const Vector3f* target, int mask,
                                                 ScriptingObjectPtr path)
{
    NavMeshPath& record = GetWrapperNativeOrRaise<NavMeshPath>(path);
    NavMesh* navMesh = SceneNavMesh();
    return navMesh != nullptr && navMesh->CalculatePolygonPath(record, *source, *target, MaskFilter(mask)) > 0;
}

bool NavMesh_INTERNAL_CALL_FindClosestEdge(const Vector3f* source, NavMeshHit* hit, int mask)
{
    NavMesh* navMesh = SceneNavMesh();
    if (navMesh == nullptr)
    {
        ResetNavMeshHit(*hit);
        return false;
    }
    return navMesh->DistanceToEdge(*hit, *source, MaskFilter(mask));
}

bool NavMesh_INTERNAL_CALL_SamplePosition(const Vector3f* source, NavMeshHit* hit, float maxDistance, int mask)
{
    NavMesh* navMesh = SceneNavMesh();
    if (navMesh == nullptr)
    {
        ResetNavMeshHit(*hit);
        return false;
    }
    return navMesh->SamplePosition(*hit, *source, MaskFilter(mask), maxDistance);
}

void NavMesh_SetLayerCost(int layer, float cost)
{
    if (NavMeshLayers* layers = GetNavMeshLayersPtr())
        layers->SetLayerCost(unsigned(layer), cost);
}

float NavMesh_GetLayerCost(int layer)
{
    NavMeshLayers* layers = GetNavMeshLayersPtr();
    return layers != nullptr ? layers->GetLayerCost(unsigned(layer)) : 0.0f;
}

int NavMesh_GetNavMeshLayerFromName(ICallString name)
{
    NavMeshLayers* layers = GetNavMeshLayersPtr();
    return layers != nullptr ? layers->GetNavMeshLayerFromName(name.ToUTF8()) : -1;
}

ScriptingArrayPtr IntArray(const std::vector<int32_t>& values)
{
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_int32_class(), sizeof(int32_t), int(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        *static_cast<int32_t*>(GetScriptingArrayElementAddressSized(array, int(i), sizeof(int32_t))) = values[i];
    return array;
}

ScriptingArrayPtr VectorArray(const std::vector<Vector3f>& values)
{
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector3, sizeof(Vector3f), int(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        *static_cast<Vector3f*>(GetScriptingArrayElementAddressSized(array, int(i), sizeof(Vector3f))) = values[i];
    return array;
}

void NavMesh_TriangulateInternal(ScriptingArrayPtr* vertices, ScriptingArrayPtr* indices, ScriptingArrayPtr* layers)
{
    NavMeshTriangulation triangulation;
    if (NavMesh* navMesh = SceneNavMesh())
        navMesh->Triangulate(triangulation);
    *vertices = VectorArray(triangulation.vertices);
    *indices = IntArray(triangulation.indices);
    *layers = IntArray(triangulation.layers);
}

void NavMesh_Triangulate(ScriptingArrayPtr* vertices, ScriptingArrayPtr* indices)
{
    NavMesh* navMesh = SceneNavMesh();
    if (navMesh == nullptr)
        return;
    NavMeshTriangulation triangulation;
    navMesh->Triangulate(triangulation);
    if (vertices != nullptr)
        *vertices = VectorArray(triangulation.vertices);
    if (indices != nullptr)
        *indices = IntArray(triangulation.indices);
}

// Kept for old scripts: links and the mesh need no help from them.
void NavMesh_AddOffMeshLinks() {}
void NavMesh_RestoreNavMesh() {}

// ---- NavMeshPath ----

void NavMeshPath_ctor(ScriptingObjectPtr self) { AttachNewWrapperNative<NavMeshPath>(self); }

// The finalizer's call; the address is cleared, so a second call does nothing.
void NavMeshPath_DestroyNavMeshPath(ScriptingObjectPtr self)
{
    if (GetWrapperNativePointer(self) != nullptr)
        ReleaseWrapperNative(self);
}

ScriptingArrayPtr NavMeshPath_CalculateCornersInternal(ScriptingObjectPtr self)
{
    const NavMeshPath& record = GetWrapperNativeOrRaise<NavMeshPath>(self);
    std::vector<Vector3f> corners(size_t(2 * kNavMeshPathMaxPolygons + 2));
    NavMesh* navMesh = SceneNavMesh();
    const int count = navMesh != nullptr ? navMesh->CalculatePathCorners(corners.data(), int(corners.size()), record) : 0;
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector3, sizeof(Vector3f), count);
    for (int i = 0; i < count; ++i)
        *static_cast<Vector3f*>(GetScriptingArrayElementAddressSized(array, i, sizeof(Vector3f))) = corners[size_t(i)];
    return array;
}

void NavMeshPath_ClearCornersInternal(ScriptingObjectPtr self)
{
    NavMeshPath& record = GetWrapperNativeOrRaise<NavMeshPath>(self);
    record.m_PolygonCount = 0;
    record.m_Status = kPathInvalid;
}

int NavMeshPath_get_status(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<NavMeshPath>(self).m_Status; }

// ---- NavMeshAgent ----

bool NavMeshAgent_INTERNAL_CALL_SetDestination(ScriptingObjectPtr self, const Vector3f* target)
{
    return Self(self).SetDestination(*target);
}
bool NavMeshAgent_INTERNAL_CALL_Warp(ScriptingObjectPtr self, const Vector3f* position) { return Self(self).Warp(*position); }
void NavMeshAgent_INTERNAL_CALL_Move(ScriptingObjectPtr self, const Vector3f* offset) { Self(self).Move(*offset); }
void NavMeshAgent_INTERNAL_get_destination(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetDestination(); }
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
float NavMeshAgent_get_stoppingDistance(ScriptingObjectPtr self) { return Self(self).GetStoppingDistance(); }
void NavMeshAgent_set_stoppingDistance(ScriptingObjectPtr self, float value) { Self(self).SetStoppingDistance(value); }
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
bool NavMeshAgent_get_hasPath(ScriptingObjectPtr self) { return Self(self).HasPath(); }
bool NavMeshAgent_get_pathPending(ScriptingObjectPtr self) { return Self(self).IsPathPending(); }
bool NavMeshAgent_get_isPathStale(ScriptingObjectPtr self) { return Self(self).IsPathStale(); }
bool NavMeshAgent_get_updatePosition(ScriptingObjectPtr self) { return Self(self).GetUpdatePosition(); }
void NavMeshAgent_set_updatePosition(ScriptingObjectPtr self, bool value) { Self(self).SetUpdatePosition(value); }
bool NavMeshAgent_get_updateRotation(ScriptingObjectPtr self) { return Self(self).GetUpdateRotation(); }
void NavMeshAgent_set_updateRotation(ScriptingObjectPtr self, bool value) { Self(self).SetUpdateRotation(value); }
int NavMeshAgent_get_walkableMask(ScriptingObjectPtr self) { return int(Self(self).GetWalkableMask()); }
void NavMeshAgent_set_walkableMask(ScriptingObjectPtr self, int value) { Self(self).SetWalkableMask(uint32_t(value)); }
int NavMeshAgent_get_avoidancePriority(ScriptingObjectPtr self) { return Self(self).GetAvoidancePriority(); }
void NavMeshAgent_set_avoidancePriority(ScriptingObjectPtr self, int value) { Self(self).SetAvoidancePriority(value); }
int NavMeshAgent_get_pathStatus(ScriptingObjectPtr self) { return Self(self).GetPathStatus(); }
int NavMeshAgent_get_obstacleAvoidanceType(ScriptingObjectPtr self) { return Self(self).GetObstacleAvoidanceType(); }
void NavMeshAgent_set_obstacleAvoidanceType(ScriptingObjectPtr self, int value) { Self(self).SetObstacleAvoidanceType(value); }
void NavMeshAgent_Stop(ScriptingObjectPtr self, bool stopUpdates) { Self(self).Stop(stopUpdates); }
void NavMeshAgent_Resume(ScriptingObjectPtr self) { Self(self).Resume(); }
void NavMeshAgent_ResetPath(ScriptingObjectPtr self) { Self(self).ResetPath(); }
void NavMeshAgent_SetLayerCost(ScriptingObjectPtr self, int layer, float cost) { Self(self).SetLayerCost(unsigned(layer), cost); }
float NavMeshAgent_GetLayerCost(ScriptingObjectPtr self, int layer) { return Self(self).GetLayerCost(unsigned(layer)); }

bool NavMeshAgent_get_isOnOffMeshLink(ScriptingObjectPtr self) { return Self(self).IsOnOffMeshLink(); }
void NavMeshAgent_ActivateCurrentOffMeshLink(ScriptingObjectPtr self, bool activated)
{
    Self(self).ActivateCurrentOffMeshLink(activated);
}
OffMeshLinkData NavMeshAgent_GetCurrentOffMeshLinkDataInternal(ScriptingObjectPtr self)
{
    OffMeshLinkData data;
    Self(self).GetCurrentOffMeshLinkData(data);
    return data;
}
OffMeshLinkData NavMeshAgent_GetNextOffMeshLinkDataInternal(ScriptingObjectPtr self)
{
    OffMeshLinkData data;
    Self(self).GetNextOffMeshLinkData(data);
    return data;
}
void NavMeshAgent_CompleteOffMeshLink(ScriptingObjectPtr self) { Self(self).CompleteOffMeshLink(); }
bool NavMeshAgent_SetPath(ScriptingObjectPtr self, ScriptingObjectPtr path)
{
    NavMeshAgent& agent = Self(self);
    CheckNotNullOrRaise(path);
    return agent.SetPath(GetWrapperNativeOrRaise<NavMeshPath>(path));
}
void NavMeshAgent_CopyPathTo(ScriptingObjectPtr self, ScriptingObjectPtr path)
{
    NavMeshAgent& agent = Self(self);
    CheckNotNullOrRaise(path);
    agent.CopyPath(GetWrapperNativeOrRaise<NavMeshPath>(path));
}
bool NavMeshAgent_FindClosestEdge(ScriptingObjectPtr self, NavMeshHit* hit) { return Self(self).DistanceToEdge(*hit); }
bool NavMeshAgent_INTERNAL_CALL_Raycast(ScriptingObjectPtr self, const Vector3f* target, NavMeshHit* hit)
{
    return Self(self).Raycast(*target, *hit);
}
bool NavMeshAgent_INTERNAL_CALL_CalculatePathInternal(ScriptingObjectPtr self, const Vector3f* target, ScriptingObjectPtr path)
{
    NavMeshAgent& agent = Self(self);
    return agent.CalculatePolygonPath(*target, GetWrapperNativeOrRaise<NavMeshPath>(path)) > 0;
}
bool NavMeshAgent_SamplePathPosition(ScriptingObjectPtr self, int mask, float maxDistance, NavMeshHit* hit)
{
    return Self(self).SamplePathPosition(uint32_t(mask), maxDistance, *hit);
}

// ---- OffMeshLinkData ----

ScriptingObjectPtr OffMeshLinkData_GetOffMeshLinkInternal(int instanceID)
{
    return ObjectToScriptingObject(dynamic_cast<OffMeshLink*>(FindObjectByInstanceID(instanceID)));
}

// ---- OffMeshLink ----

OffMeshLink& Link(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<OffMeshLink>(self); }
bool OffMeshLink_get_activated(ScriptingObjectPtr self) { return Link(self).GetActivated(); }
void OffMeshLink_set_activated(ScriptingObjectPtr self, bool value) { Link(self).SetActivated(value); }
bool OffMeshLink_get_occupied(ScriptingObjectPtr self) { return Link(self).GetOccupied(); }
float OffMeshLink_get_costOverride(ScriptingObjectPtr self) { return Link(self).GetCostOverride(); }
void OffMeshLink_set_costOverride(ScriptingObjectPtr self, float value) { Link(self).SetCostOverride(value); }
bool OffMeshLink_get_biDirectional(ScriptingObjectPtr self) { return Link(self).GetBiDirectional(); }
void OffMeshLink_set_biDirectional(ScriptingObjectPtr self, bool value) { Link(self).SetBiDirectional(value); }
void OffMeshLink_UpdatePositions(ScriptingObjectPtr self) { Link(self).UpdatePositions(); }
int OffMeshLink_get_navMeshLayer(ScriptingObjectPtr self) { return int(Link(self).GetNavMeshLayer()); }
void OffMeshLink_set_navMeshLayer(ScriptingObjectPtr self, int value) { Link(self).SetNavMeshLayer(uint32_t(value)); }
bool OffMeshLink_get_autoUpdatePositions(ScriptingObjectPtr self) { return Link(self).GetAutoUpdatePositions(); }
void OffMeshLink_set_autoUpdatePositions(ScriptingObjectPtr self, bool value) { Link(self).SetAutoUpdatePositions(value); }
ScriptingObjectPtr OffMeshLink_get_startTransform(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Link(self).GetStart().Resolve());
}
void OffMeshLink_set_startTransform(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    OffMeshLink& link = Link(self);
    Transform* transform = ScriptingObjectToObject<Transform>(value);
    if (transform != link.GetStart().Resolve())
        link.SetStart(PPtr<Transform>(transform));
}
ScriptingObjectPtr OffMeshLink_get_endTransform(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Link(self).GetEnd().Resolve());
}
void OffMeshLink_set_endTransform(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    OffMeshLink& link = Link(self);
    Transform* transform = ScriptingObjectToObject<Transform>(value);
    if (transform != link.GetEnd().Resolve())
        link.SetEnd(PPtr<Transform>(transform));
}

// ---- NavMeshObstacle ----

NavMeshObstacle& Obstacle(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<NavMeshObstacle>(self); }
float NavMeshObstacle_get_height(ScriptingObjectPtr self) { return Obstacle(self).GetHeight(); }
void NavMeshObstacle_set_height(ScriptingObjectPtr self, float value) { Obstacle(self).SetHeight(value); }
float NavMeshObstacle_get_radius(ScriptingObjectPtr self) { return Obstacle(self).GetRadius(); }
void NavMeshObstacle_set_radius(ScriptingObjectPtr self, float value) { Obstacle(self).SetRadius(value); }
void NavMeshObstacle_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* value) { *value = Obstacle(self).GetVelocity(); }
void NavMeshObstacle_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector3f* value) { Obstacle(self).SetVelocity(*value); }
bool NavMeshObstacle_get_carving(ScriptingObjectPtr self) { return Obstacle(self).GetCarving(); }
void NavMeshObstacle_set_carving(ScriptingObjectPtr self, bool value) { Obstacle(self).SetCarving(value); }
float NavMeshObstacle_get_carvingMoveThreshold(ScriptingObjectPtr self) { return Obstacle(self).GetMoveThreshold(); }
void NavMeshObstacle_set_carvingMoveThreshold(ScriptingObjectPtr self, float value) { Obstacle(self).SetMoveThreshold(value); }

#define NAVMESH_CALL(name) NORVA_BINDING("NorvaEngine.NavMesh::" #name, NavMesh_##name)
#define PATH_CALL(name) NORVA_BINDING("NorvaEngine.NavMeshPath::" #name, NavMeshPath_##name)
#define AGENT_CALL(name) NORVA_BINDING("NorvaEngine.NavMeshAgent::" #name, NavMeshAgent_##name)
#define LINK_CALL(name) NORVA_BINDING("NorvaEngine.OffMeshLink::" #name, OffMeshLink_##name)
#define OBSTACLE_CALL(name) NORVA_BINDING("NorvaEngine.NavMeshObstacle::" #name, NavMeshObstacle_##name)

const InternalCallEntry kNavMeshInternalCalls[] = {
    NAVMESH_CALL(INTERNAL_CALL_Raycast),
    NAVMESH_CALL(INTERNAL_CALL_CalculatePathInternal),
    NAVMESH_CALL(INTERNAL_CALL_FindClosestEdge),
    NAVMESH_CALL(INTERNAL_CALL_SamplePosition),
    NAVMESH_CALL(SetLayerCost),
    NAVMESH_CALL(GetLayerCost),
    NAVMESH_CALL(GetNavMeshLayerFromName),
    NAVMESH_CALL(TriangulateInternal),
    NAVMESH_CALL(Triangulate),
    NAVMESH_CALL(AddOffMeshLinks),
    NAVMESH_CALL(RestoreNavMesh),
    NORVA_BINDING("NorvaEngine.NavMeshPath::.ctor", NavMeshPath_ctor),
    PATH_CALL(DestroyNavMeshPath),
    PATH_CALL(CalculateCornersInternal),
    PATH_CALL(ClearCornersInternal),
    PATH_CALL(get_status),
    AGENT_CALL(INTERNAL_CALL_SetDestination),
    AGENT_CALL(INTERNAL_CALL_Warp),
    AGENT_CALL(INTERNAL_CALL_Move),
    AGENT_CALL(INTERNAL_get_destination),
    AGENT_CALL(INTERNAL_set_destination),
    AGENT_CALL(INTERNAL_get_velocity),
    AGENT_CALL(INTERNAL_set_velocity),
    AGENT_CALL(INTERNAL_get_nextPosition),
    AGENT_CALL(INTERNAL_set_nextPosition),
    AGENT_CALL(INTERNAL_get_steeringTarget),
    AGENT_CALL(INTERNAL_get_desiredVelocity),
    AGENT_CALL(INTERNAL_get_pathEndPosition),
    AGENT_CALL(get_stoppingDistance),
    AGENT_CALL(set_stoppingDistance),
    AGENT_CALL(get_remainingDistance),
    AGENT_CALL(get_baseOffset),
    AGENT_CALL(set_baseOffset),
    AGENT_CALL(get_speed),
    AGENT_CALL(set_speed),
    AGENT_CALL(get_angularSpeed),
    AGENT_CALL(set_angularSpeed),
    AGENT_CALL(get_acceleration),
    AGENT_CALL(set_acceleration),
    AGENT_CALL(get_radius),
    AGENT_CALL(set_radius),
    AGENT_CALL(get_height),
    AGENT_CALL(set_height),
    AGENT_CALL(get_autoTraverseOffMeshLink),
    AGENT_CALL(set_autoTraverseOffMeshLink),
    AGENT_CALL(get_autoBraking),
    AGENT_CALL(set_autoBraking),
    AGENT_CALL(get_autoRepath),
    AGENT_CALL(set_autoRepath),
    AGENT_CALL(get_hasPath),
    AGENT_CALL(get_pathPending),
    AGENT_CALL(get_isPathStale),
    AGENT_CALL(get_updatePosition),
    AGENT_CALL(set_updatePosition),
    AGENT_CALL(get_updateRotation),
    AGENT_CALL(set_updateRotation),
    AGENT_CALL(get_walkableMask),
    AGENT_CALL(set_walkableMask),
    AGENT_CALL(get_avoidancePriority),
    AGENT_CALL(set_avoidancePriority),
    AGENT_CALL(get_pathStatus),
    AGENT_CALL(get_obstacleAvoidanceType),
    AGENT_CALL(set_obstacleAvoidanceType),
    AGENT_CALL(Stop),
    AGENT_CALL(Resume),
    AGENT_CALL(ResetPath),
    AGENT_CALL(SetLayerCost),
    AGENT_CALL(GetLayerCost),
    AGENT_CALL(get_isOnOffMeshLink),
    AGENT_CALL(ActivateCurrentOffMeshLink),
    AGENT_CALL(GetCurrentOffMeshLinkDataInternal),
    AGENT_CALL(GetNextOffMeshLinkDataInternal),
    AGENT_CALL(CompleteOffMeshLink),
    AGENT_CALL(SetPath),
    AGENT_CALL(CopyPathTo),
    AGENT_CALL(FindClosestEdge),
    AGENT_CALL(INTERNAL_CALL_Raycast),
    AGENT_CALL(INTERNAL_CALL_CalculatePathInternal),
    AGENT_CALL(SamplePathPosition),
    NORVA_BINDING("NorvaEngine.OffMeshLinkData::GetOffMeshLinkInternal", OffMeshLinkData_GetOffMeshLinkInternal),
    LINK_CALL(get_activated),
    LINK_CALL(set_activated),
    LINK_CALL(get_occupied),
    LINK_CALL(get_costOverride),
    LINK_CALL(set_costOverride),
    LINK_CALL(get_biDirectional),
    LINK_CALL(set_biDirectional),
    LINK_CALL(UpdatePositions),
    LINK_CALL(get_navMeshLayer),
    LINK_CALL(set_navMeshLayer),
    LINK_CALL(get_autoUpdatePositions),
    LINK_CALL(set_autoUpdatePositions),
    LINK_CALL(get_startTransform),
    LINK_CALL(set_startTransform),
    LINK_CALL(get_endTransform),
    LINK_CALL(set_endTransform),
    OBSTACLE_CALL(get_height),
    OBSTACLE_CALL(set_height),
    OBSTACLE_CALL(get_radius),
    OBSTACLE_CALL(set_radius),
    OBSTACLE_CALL(INTERNAL_get_velocity),
    OBSTACLE_CALL(INTERNAL_set_velocity),
    OBSTACLE_CALL(get_carving),
    OBSTACLE_CALL(set_carving),
    OBSTACLE_CALL(get_carvingMoveThreshold),
    OBSTACLE_CALL(set_carvingMoveThreshold),
};

#undef OBSTACLE_CALL
#undef LINK_CALL
#undef AGENT_CALL
#undef PATH_CALL
#undef NAVMESH_CALL

const char* const kDependencies[] = {"navigation", "scripting"};

const ModuleDescription kNavMeshBindingsModule = {
    .name = "navmeshbindings",
    .dependencies = kDependencies,
    .internalCalls = kNavMeshInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaNavMeshBindings, kNavMeshBindingsModule)
