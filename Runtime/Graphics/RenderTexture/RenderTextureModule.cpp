// The render-textures module: the RenderTexture class, the process's temporary
// render-texture pool, the device's render-texture reload step and what the
// shaders' grab passes need.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture/GrabPassServices.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureBindings.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = {"textures", "shaders"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<RenderTexture>(),
};

void InitializeRenderTextures()
{
    InitRenderBufferManager();
    // A lost device context loses every surface.
    RenderTextureReloaderSlot().Fill(&RenderTexture::ReleaseAll);
    Tintscript::GrabPassServicesSlot().Fill(&GetRenderTextureGrabPassServices());
}

void CleanupRenderTextures()
{
    Tintscript::GrabPassServicesSlot().Clear();
    RenderTextureReloaderSlot().Clear();
    CleanupRenderBufferManager();
}

const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&RenderTextureReloaderSlot>,
    &FilledHook<&Tintscript::GrabPassServicesSlot>,
};

const ModuleDescription kRenderTexturesModule = {
    .name = "rendertextures",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetRenderTextureInternalCalls(),
    .initialize = &InitializeRenderTextures,
    .cleanup = &CleanupRenderTextures,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaGraphicsRenderTextures, kRenderTexturesModule)
