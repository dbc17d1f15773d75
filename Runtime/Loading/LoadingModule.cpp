// The loading module: the preload manager, level operations, preload data and the
// resource manager, and the player loop's loading hooks.
#include "Platform/Web/WebConnection.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/CachingManager.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Loading/WebStream.h"
#include "Runtime/Mono/CoroutineWaits.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Connects the loading code to the rest of the engine through two hook tables. The module
// description at the end goes to the registry; its initialize entry fills one table through which
// coroutines wait on async operations and one through which the player loop drives preloading, web
// streams and level changes. The entries hold no state of their own and forward to the preload
// manager, the streams and the level functions. Cleanup shuts those services down first and
// empties both tables last.
const char* const kDependencies[] = {"objects", "serialization", "scene", "settings", "playerloop"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<ResourceManager>(),
    EngineClassRow<PreloadData>(),
    EngineClassRow<AssetBundle>(),
};

// The cast is valid only for a void* made from an AsyncOperation*; one made straight from a
// derived pointer might hold another address.
AsyncOperation* AsOperation(void* operation) { return static_cast<AsyncOperation*>(operation); }

// Coroutines that yield an operation resume through its completion callback.
void FillAsyncOperationServices()
{
    AsyncOperationServices services = {};
    services.isDone = [](void* operation) { return AsOperation(operation)->IsDone(); };
    services.hasCoroutineCallback = [](void* operation) { return AsOperation(operation)->HasCoroutineCallback(); };
    services.setCoroutineCallback = [](void* operation, CoroutineContinueCallback* callback, Object* owner, void* userData,
                                       CoroutineCleanupCallback* cleanup) {
        AsOperation(operation)->SetCoroutineCallback(callback, owner, userData, cleanup);
    };
    services.retain = [](void* operation) { AsOperation(operation)->Retain(); };
    services.release = [](void* operation) { AsOperation(operation)->Release(); };
    AsyncOperationServicesSlot().Fill(services);
}

void FillLoadingHooks()
{
    FillAsyncOperationServices();
    LoadingLoopHooks hooks = {};
    // Connection callbacks arrive between frames, before the streams publish.
    hooks.updateWebStreams = []() {
        PumpWebConnections();
        UpdateAllWebStreams();
    };
    hooks.updatePreloading = []() { GetPreloadManager().UpdatePreloading(); };
    hooks.stopPreloading = &StopPreloadManager;
    hooks.destroyPreloadManager = &ReleasePreloadManager;
    hooks.loadFirstLevel = &LoadFirstLevelAndWait;
    hooks.isLoadingLevel = []() { return GetPreloadManager().IsLoadingOrQueued(); };
    hooks.unloadLevelObjects = &UnloadPreviousLevel;
    hooks.loadLevelObjects = [](const char* levelPath, LoadAwakeQueue* queue) {
        // A caller may pass no queue; CompleteSingleLevel then works on this temporary one, which
        // is gone when the call returns.
        LoadAwakeQueue own(kMemTempAlloc);
        CompleteSingleLevel(levelPath, queue != nullptr ? *queue : own);
    };
    LoadingLoopHooksSlot().Fill(hooks);
}

void CleanupLoading()
{
    // The tables stay filled until the services have stopped, so a hook reached during shut-down
    // still finds its entry.
    ReleasePreloadManager();
    StopAllWebStreams();
    ReleaseCachingManager();
    LoadingLoopHooksSlot().Clear();
    AsyncOperationServicesSlot().Clear();
}

// Must name the same slots that FillLoadingHooks fills and CleanupLoading clears; a new table
// needs a line in all three places.
const HookSlotAccessor kFilledHooks[] = {&FilledHook<&LoadingLoopHooksSlot>, &FilledHook<&AsyncOperationServicesSlot>};

const ModuleDescription kLoadingModule = {
    .name = "loading",
    .dependencies = kDependencies,
    .classes = kClasses,
    .initialize = &FillLoadingHooks,
    .cleanup = &CleanupLoading,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaLoading, kLoadingModule)
