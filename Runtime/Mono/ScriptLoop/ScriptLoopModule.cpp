// The script components' side of the player loop: what the loop asks of the
// script runtime beyond the behaviour managers.
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = {"scripting", "playerloop"};

void FillScriptLoopHooks()
{
    ScriptLoopHooks hooks = {};
    hooks.collectGarbage = &CollectScriptHeap;
    hooks.cleanupScriptRuntime = &CleanupScriptRuntime;
    ScriptLoopHooksSlot().Fill(hooks);
}

void ClearScriptLoopHooks() { ScriptLoopHooksSlot().Clear(); }

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&ScriptLoopHooksSlot>};

const ModuleDescription kScriptLoopModule = {
    .name = "scriptcomponents",
    .dependencies = kDependencies,
    .initialize = &FillScriptLoopHooks,
    .cleanup = &ClearScriptLoopHooks,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaMonoScriptLoop, kScriptLoopModule)
