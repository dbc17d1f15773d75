// The render-textures module: the RenderTexture class, the process's temporary
// render-texture pool and the device's render-texture reload step.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/RenderBufferManager.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "textures" };

const ModuleClassEntry kClasses[] = {
    EngineClassRow<RenderTexture>(),
};

void InitializeRenderTextures()
{
    InitRenderBufferManager();
    // A lost device context loses every surface.
    RenderTextureReloaderSlot().Fill(&RenderTexture::ReleaseAll);
}

void CleanupRenderTextures()
{
    RenderTextureReloaderSlot().Clear();
    CleanupRenderBufferManager();
}

const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&RenderTextureReloaderSlot>,
};

const ModuleDescription kRenderTexturesModule = {
    .name = "rendertextures",
    .dependencies = kDependencies,
    .classes = kClasses,
    .initialize = &InitializeRenderTextures,
    .cleanup = &CleanupRenderTextures,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaGraphicsRenderTextures, kRenderTexturesModule)
