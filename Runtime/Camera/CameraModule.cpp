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
    { kClassRenderer, { &Renderer::RegisterClassStatic, &Renderer::InitializeClass, nullptr, nullptr } },
    { kClassLODGroup, { &LODGroup::RegisterClassStatic, &LODGroup::InitializeClass, nullptr, nullptr } },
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
    "camera", kDependencies, kClasses, GetLODGroupInternalCalls(), &InitializeCamera, &CleanupCamera, {},
};
}

NORVA_REGISTER_MODULE(NorvaCamera, kCameraModule)
