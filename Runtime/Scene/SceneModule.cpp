// The scene module: transforms, behaviours and their update managers, delayed
// calls, and the object rules (component rules, destruction, instantiation).
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "Runtime/Scene/ComponentRequirements.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// Describes the scene module to the module registry: what it depends on, its classes, and how it
// starts and stops. InitializeScene gives the object model its add, conflict and destroy calls
// through a hook slot, and CleanupScene takes them back. The transform services slot is filled
// elsewhere, by the Transform class's own initialize function.
const char* const kDependencies[] = {"objects", "serialization"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<Transform>({.initialize = InitializeClass_Transform, .cleanup = CleanupClass_Transform}),
    EngineClassRow<Behaviour>({.initialize = CreateBehaviourManagers, .cleanup = DestroyBehaviourManagers}),
    EngineClassRow<DelayedCallManager>(),
};

// Turns the script asset into its scripting class for AddComponent. That class is null without a
// script or without the service.
Component* AddComponentWithScript(GameObject& gameObject, int classID, Object* script, std::string* error)
{
    ScriptComponentServices& components = GetScriptComponentServices();
    ScriptingClassPtr scriptClass =
        script != nullptr && components.getScriptAssetClass != nullptr ? components.getScriptAssetClass(script) : nullptr;
    return AddComponent(gameObject, classID, scriptClass, error);
}

// Adapts a reference to the pointer the slot expects. The list is not the caller's to free.
const std::vector<int>* ConflictingClasses(int classID) { return &GetConflictingClasses(classID); }

void InitializeScene()
{
    // The tables come first, because the conflict call can be used as soon as the slot is filled.
    CreateComponentRequirementTables();
    ComponentServicesSlot().Fill({
        .addComponent = &AddComponentWithScript,
        .getConflictingClasses = &ConflictingClasses,
        .destroyObjectHighLevel = &DestroyObjectHighLevel,
    });
}

void CleanupScene()
{
    // Reverse order of InitializeScene: the calls go before the tables behind them.
    ComponentServicesSlot().Clear();
    DestroyComponentRequirementTables();
}

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&TransformServicesSlot>, &FilledHook<&ComponentServicesSlot>};

const ModuleDescription kSceneModule = {
    .name = "scene",
    .dependencies = kDependencies,
    .classes = kClasses,
    .initialize = &InitializeScene,
    .cleanup = &CleanupScene,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaScene, kSceneModule)
