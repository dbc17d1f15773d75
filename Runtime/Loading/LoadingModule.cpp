// The loading module: the preload manager, level operations, preload data and the
// resource manager.
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization", "scene" };

const ModuleClassEntry kClasses[] = {
    { kClassResourceManager, { &ResourceManager::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassPreloadData, { &PreloadData::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

const ModuleDescription kLoadingModule = {
    "loading", kDependencies, kClasses, {}, nullptr, &ReleasePreloadManager, {},
};
}

NORVA_REGISTER_MODULE(NorvaLoading, kLoadingModule)
