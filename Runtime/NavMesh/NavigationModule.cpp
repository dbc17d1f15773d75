// The navigation module: its engine classes, the manager made with the class
// initialisation of NavMeshSettings, and the player loop's navigation slot.
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
// Describes the navigation module to the engine as constant tables of dependencies, classes and
// player loop hooks, gathered in one description that the macro at the end registers.
const char* const kDependencies[] = {"objects", "scene", "playerloop"};

// Rows without arguments need no set-up of their own. The NavMeshSettings row carries the creation
// and clean-up of the navigation manager, which ties the manager's lifetime to that class.
const ModuleClassEntry kClasses[] = {
    EngineClassRow<NavMeshLayers>(),
    EngineClassRow<NavMesh>(),
    EngineClassRow<NavMeshAgent>({.initialize = &NavMeshAgent::InitializeClass}),
    EngineClassRow<NavMeshSettings>({.initialize = &InitializeNavMeshManager, .cleanup = &CleanupNavMeshManager}),
    EngineClassRow<OffMeshLink>(),
    EngineClassRow<NavMeshObstacle>({.initialize = &NavMeshObstacle::InitializeClass}),
};

// Names the player loop slot that this module fills.
const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&NavigationLoopHooksSlot>,
};

const ModuleDescription kNavigationModule = {
    .name = "navigation",
    .dependencies = kDependencies,
    .classes = kClasses,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaNavMesh, kNavigationModule)
