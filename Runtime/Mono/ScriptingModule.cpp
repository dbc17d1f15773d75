// The scripting module: the script runtime bridge, MonoManager and TextAsset.
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingRuntimeHooks.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization" };

const ModuleClassEntry kClasses[] = {
    { kClassTextAsset, { &TextAsset::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassMonoManager, { &MonoManager::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

MonoImage* EngineImage()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetAssemblyImage(MonoManager::kEngineAssembly) : nullptr;
}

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
    ScriptingRuntimeHooks& hooks = GetScriptingRuntimeHooks();
    hooks.engineImage = &EngineImage;
    hooks.extractExceptionInfo = &ExtractExceptionInfoMethod;
    hooks.postprocessStacktrace = &PostprocessStacktraceMethod;
    hooks.findMethodInAssembly = &FindScriptingMethodInAssemblyAnyArity;
    hooks.findEngineMethod = &FindEngineMethodByClassName;
}

void CleanupScripting() { GetScriptingRuntimeHooks() = ScriptingRuntimeHooks(); }

HookSlotBase& ScriptingSlot() { return ScriptingServicesSlot(); }
const HookSlotAccessor kFilledHooks[] = { &ScriptingSlot };

const ModuleDescription kScriptingModule = {
    "scripting", kDependencies, kClasses, kTextAssetInternalCalls, &InitializeScripting, &CleanupScripting, kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaMono, kScriptingModule)
