// The scripting module: the script runtime bridge, MonoManager and TextAsset.
#include "Runtime/Mono/MonoManager/MonoManager.h"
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

HookSlotBase& ScriptingSlot() { return ScriptingServicesSlot(); }
const HookSlotAccessor kFilledHooks[] = { &ScriptingSlot };

const ModuleDescription kScriptingModule = {
    "scripting", kDependencies, kClasses, kTextAssetInternalCalls, nullptr, nullptr, kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaMono, kScriptingModule)
