// The sprites module: the Sprite class and its creation from scripts, the
// "_MainTex" property the sprite drawing code binds, and the sprites' UVs
// derived again when texture sizes may have changed.
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Graphics/Sprite/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite/SpriteBindings.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
const char* const kDependencies[] = {"objects", "textures", "camera"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<Sprite>(),
    EngineClassRow<SpriteRenderer>({.initialize = &SpriteRenderer::InitializeClass, .cleanup = &SpriteRenderer::CleanupClass}),
};

void InitializeSprites()
{
    Sprite::SetMainTexPropertyID(GetFastPropertyNameID("_MainTex"));
    TextureSizeHooksSlot().Fill({.texturesResized = &Sprite::InvalidateAllSpriteUVs});
}

void CleanupSprites() { TextureSizeHooksSlot().Clear(); }

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&TextureSizeHooksSlot>};

const ModuleDescription kSpritesModule = {
    .name = "sprites",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetSpriteInternalCalls(),
    .initialize = &InitializeSprites,
    .cleanup = &CleanupSprites,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaGraphicsSprite, kSpritesModule)
