// The script components' side of the player loop: what the loop asks of the
// script runtime beyond the behaviour managers.
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
const char* const kDependencies[] = {"scripting", "playerloop"};

// The managed dispatcher turns the pointer into mouse messages on the objects under it.
void SendMouseEvents(int mouseUsed, int skipRenderTextureCameras)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->GetCommonClasses().doSendMouseEvents.IsNull())
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().doSendMouseEvents);
    invocation.arguments.AddInt(mouseUsed);
    invocation.arguments.AddInt(skipRenderTextureCameras);
    invocation.Invoke();
}

void FillScriptLoopHooks()
{
    ScriptLoopHooks hooks = {};
    hooks.sendMouseEvents = &SendMouseEvents;
    hooks.collectGarbage = &CollectScriptHeap;
    hooks.cleanupScriptRuntime = &CleanupScriptRuntime;
    hooks.releaseQueuedNatives = &ReleaseQueuedWrapperNatives;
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
