// The render textures' side of the player loop: the temporary pool releases,
// once per frame, what stayed unused for longer than the loop allows.
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
const char* const kDependencies[] = {"rendertextures", "playerloop"};

void CollectRenderBuffers(int maxUnusedFrames) { GetRenderBufferManager().GarbageCollect(maxUnusedFrames); }

void FillRenderTextureLoopHooks() { RenderTextureLoopHooksSlot().Fill({.renderBufferUpkeep = &CollectRenderBuffers}); }

void ClearRenderTextureLoopHooks() { RenderTextureLoopHooksSlot().Clear(); }

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&RenderTextureLoopHooksSlot>};

const ModuleDescription kRenderTextureLoopModule = {
    .name = "rendertextureloop",
    .dependencies = kDependencies,
    .initialize = &FillRenderTextureLoopHooks,
    .cleanup = &ClearRenderTextureLoopHooks,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaGraphicsRenderTextureLoop, kRenderTextureLoopModule)
