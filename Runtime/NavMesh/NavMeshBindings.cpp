// Internal calls of the managed NavMesh, NavMeshPath and NavMeshAgent: each
// resolves its receiver first (a missing native object raises the null-reference
// exception), and vectors and hits cross by reference.
#include <vector>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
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

#define NAVMESH_CALL(name) NORVA_BINDING("NorvaEngine.NavMesh::" #name, NavMesh_##name)
#define PATH_CALL(name) NORVA_BINDING("NorvaEngine.NavMeshPath::" #name, NavMeshPath_##name)
#define AGENT_CALL(name) NORVA_BINDING("NorvaEngine.NavMeshAgent::" #name, NavMeshAgent_##name)

const InternalCallEntry kNavMeshInternalCalls[] = {
    NAVMESH_CALL(INTERNAL_CALL_Raycast),
    NAVMESH_CALL(INTERNAL_CALL_CalculatePathInternal),
    NAVMESH_CALL(INTERNAL_CALL_FindClosestEdge),
    NAVMESH_CALL(INTERNAL_CALL_SamplePosition),
    NAVMESH_CALL(SetLayerCost),
    NAVMESH_CALL(GetLayerCost),
    NAVMESH_CALL(GetNavMeshLayerFromName),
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
};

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
