// The loading module: the preload manager, level operations, preload data and the
// resource manager, and the player loop's loading hooks.
#include "Runtime/Core/Player/PlayerLoopHooks.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization", "scene", "settings", "playerloop" };

const ModuleClassEntry kClasses[] = {
    { kClassResourceManager, { &ResourceManager::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassPreloadData, { &PreloadData::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

void FillLoadingHooks()
{
    LoadingLoopHooks hooks = {};
    hooks.updatePreloading = []() { GetPreloadManager().UpdatePreloading(); };
    hooks.stopPreloading = &StopPreloadManager;
    hooks.destroyPreloadManager = &ReleasePreloadManager;
    hooks.loadFirstLevel = &LoadFirstLevelAndWait;
    hooks.isLoadingLevel = []() { return GetPreloadManager().IsLoadingOrQueued(); };
    hooks.unloadLevelObjects = &UnloadPreviousLevel;
    hooks.loadLevelObjects = [](const char* levelPath, LoadAwakeQueue* queue) {
        LoadAwakeQueue own(kMemTempAlloc);
        CompleteSingleLevel(levelPath, queue != nullptr ? *queue : own);
    };
    LoadingLoopHooksSlot().Fill(hooks);
}

void CleanupLoading()
{
    ReleasePreloadManager();
    LoadingLoopHooksSlot().Clear();
}

HookSlotBase& LoadingSlot() { return LoadingLoopHooksSlot(); }
const HookSlotAccessor kFilledHooks[] = { &LoadingSlot };

const ModuleDescription kLoadingModule = {
    "loading", kDependencies, kClasses, {}, &FillLoadingHooks, &CleanupLoading, kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaLoading, kLoadingModule)
