// The camera module: cameras and the render manager, the renderer base and the
// renderer scene with the level's occlusion data, render settings and skyboxes,
// LOD groups and their manager, which the quality settings feed with the LOD bias
// and the maximum LOD level, lights with their halos and flares, projectors and
// light probes.
#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Scene/Primitives.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Core/Modules/CallbackLists.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/GraphicsSettings.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = {"objects", "serialization", "scene", "settings"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<Renderer>({.initialize = &Renderer::InitializeClass}),
    EngineClassRow<LODGroup>({.initialize = &LODGroup::InitializeClass}),
    EngineClassRow<Camera>({.initialize = &Camera::InitializeClass}),
    EngineClassRow<RenderSettings>(),
    EngineClassRow<Skybox>(),
    EngineClassRow<Light>({.initialize = &Light::InitializeClass}),
    EngineClassRow<Halo>({.initialize = &Halo::InitializeClass}),
    EngineClassRow<HaloLayer>(),
    EngineClassRow<HaloManager>(),
    EngineClassRow<Flare>(),
    EngineClassRow<LensFlare>({.initialize = &LensFlare::InitializeClass}),
    EngineClassRow<FlareLayer>(),
    EngineClassRow<Projector>({.initialize = &Projector::InitializeClass}),
    EngineClassRow<LightProbes>(),
    EngineClassRow<SceneSettings>({.initialize = &SceneSettings::InitializeClass, .cleanup = &SceneSettings::CleanupClass}),
    EngineClassRow<OcclusionArea>(),
    EngineClassRow<OcclusionPortal>(),
};

// A primitive's renderer draws with the default material.
void SetPrimitiveMaterial(Component* renderer, Object* material, int index)
{
    Renderer& target = *static_cast<Renderer*>(renderer);
    target.SetMaterialCount(std::max(target.GetMaterialCount(), index + 1));
    target.SetMaterial(index, static_cast<Material*>(material));
}

// Immediate mesh draws at a world matrix see the scene through the camera being rendered.
bool GetRenderingCameraWorldToCamera(Matrix4x4f& worldToCamera)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return false;
    worldToCamera = camera->GetWorldToCameraMatrix();
    return true;
}

void InitializeCamera()
{
    PrimitiveMaterialHooksSlot().Fill({
        .getDefaultDiffuseMaterial = []() -> Object* { return Material::GetDefaultMaterial(); },
        .setMaterial = &SetPrimitiveMaterial,
    });
    CurrentCameraHooksSlot().Fill({.getWorldToCamera = &GetRenderingCameraWorldToCamera});
    CreateLODGroupManager();
    CreateLightManager();
    // The generated light textures (attenuation curve, spot falloff, white and
    // the other defaults) are made once graphics exist.
    RegisterCallback(AfterGraphicsInitializedCallbacksSlot(), &InitializeBuiltinTextures);
    QualityLODTargetsSlot().Fill({
        .setLODBias = [](float bias) { GetLODGroupManager().SetLODBias(bias); },
        .setMaximumLODLevel = [](int level) { GetLODGroupManager().SetMaximumLODLevel(level); },
    });
}

void CleanupCamera()
{
    PrimitiveMaterialHooksSlot().Clear();
    CurrentCameraHooksSlot().Clear();
    QualityLODTargetsSlot().Clear();
    UnregisterCallback(AfterGraphicsInitializedCallbacksSlot(), &InitializeBuiltinTextures);
    DestroyLODGroupManager();
    DestroyLightManager();
    FlareManager::Destroy();
}

// The graphics settings' class initialisation, which makes the render manager,
// runs before the modules start: the slot is filled as the program loads.
[[maybe_unused]] const bool s_GraphicsSettingsHooksFilled = [] {
    GraphicsSettingsClassHooksSlot().Fill(
        {.initializeRenderManager = &InitializeRenderManager, .cleanupRenderManager = &CleanupRenderManager});
    return true;
}();

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&QualityLODTargetsSlot>, &FilledHook<&GraphicsSettingsClassHooksSlot>,
                                         &FilledHook<&AfterGraphicsInitializedCallbacksSlot>,
                                         &FilledHook<&PrimitiveMaterialHooksSlot>, &FilledHook<&CurrentCameraHooksSlot>};

const ModuleDescription kCameraModule = {
    .name = "camera",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetCameraInternalCalls(),
    .initialize = &InitializeCamera,
    .cleanup = &CleanupCamera,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaCamera, kCameraModule)
