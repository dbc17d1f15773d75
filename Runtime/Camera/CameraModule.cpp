// The camera module: the renderer base, LOD groups and their manager, which the
// quality settings feed with the LOD bias and the maximum LOD level.
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupBindings.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Settings/QualitySettings.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization", "scene", "settings" };

const ModuleClassEntry kClasses[] = {
    EngineClassRow<Renderer>({ .initialize = &Renderer::InitializeClass }),
    EngineClassRow<LODGroup>({ .initialize = &LODGroup::InitializeClass }),
};

void InitializeCamera()
{
    CreateLODGroupManager();
    QualitySettingsTargets targets = GetQualitySettingsTargets();
    targets.setLODBias = [](float bias) { GetLODGroupManager().SetLODBias(bias); };
    targets.setMaximumLODLevel = [](int level) { GetLODGroupManager().SetMaximumLODLevel(level); };
    SetQualitySettingsTargets(targets);
}

void CleanupCamera()
{
    QualitySettingsTargets targets = GetQualitySettingsTargets();
    targets.setLODBias = nullptr;
    targets.setMaximumLODLevel = nullptr;
    SetQualitySettingsTargets(targets);
    DestroyLODGroupManager();
}

const ModuleDescription kCameraModule = {
    .name = "camera",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetLODGroupInternalCalls(),
    .initialize = &InitializeCamera,
    .cleanup = &CleanupCamera,
};
}

NORVA_REGISTER_MODULE(NorvaCamera, kCameraModule)
