// The scripting module: the script runtime bridge, MonoManager and TextAsset.
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingRuntimeHooks.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"

namespace
{
const char* const kDependencies[] = {"objects", "serialization", "scene"};

// Only the MonoBehaviour row asks for an extra step after class initialization.
const ModuleClassEntry kClasses[] = {
    EngineClassRow<TextAsset>(),
    EngineClassRow<MonoManager>(),
    EngineClassRow<MonoBehaviour>({.postInitialize = PostInitializeClass_MonoBehaviour}),
    EngineClassRow<MonoScript>(),
};

// Null until the manager exists, so callers of the hook must accept a missing image.
MonoImage* EngineImage()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetAssemblyImage(MonoManager::kEngineAssembly) : nullptr;
}

// Asks the manager at each call instead of keeping the method, so the hook follows whatever the
// manager holds at that moment; without a manager the method is empty.
ScriptingMethod ExtractExceptionInfoMethod()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().extractStringFromExceptionInternal : ScriptingMethod();
}

ScriptingMethod PostprocessStacktraceMethod()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().postprocessStacktrace : ScriptingMethod();
}

// The low-level helpers reach the managers only through these hooks.
void InitializeScripting()
{
    // Only function addresses are stored here. The local ones look up their manager when called,
    // so filling the slot does not need a manager to exist yet.
    ScriptingRuntimeHooksSlot().Fill({
        .engineImage = &EngineImage,
        .extractExceptionInfo = &ExtractExceptionInfoMethod,
        .postprocessStacktrace = &PostprocessStacktraceMethod,
        .findMethodInAssembly = &FindScriptingMethodInAssemblyAnyArity,
        .findEngineMethod = &FindEngineMethodByClassName,
    });
    ScriptExecutionOrderSlot().Fill(&GetScriptComponentExecutionOrder);
}

void CleanupScripting()
{
    // Pending releases and queued natives are drained before the slots are cleared, so whatever
    // they run still finds the hooks in place.
    Coroutine::ProcessPendingManagedReleases();
    ReleaseQueuedWrapperNatives();
    ScriptExecutionOrderSlot().Clear();
    ScriptingRuntimeHooksSlot().Clear();
}

// InitializeScripting fills only the last two of these slots; the first three are filled and
// cleared by InstallScriptingWrapperServices, so a change to either function must be matched here.
const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&ScriptClassServicesSlot>,   &FilledHook<&ScriptComponentServicesSlot>, &FilledHook<&ScriptHeapServicesSlot>,
    &FilledHook<&ScriptingRuntimeHooksSlot>, &FilledHook<&ScriptExecutionOrderSlot>,
};

// Designated initializers have to follow the member order of ModuleDescription.
const ModuleDescription kScriptingModule = {
    .name = "scripting",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = kTextAssetInternalCalls,
    .initialize = &InitializeScripting,
    .cleanup = &CleanupScripting,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaMono, kScriptingModule)
