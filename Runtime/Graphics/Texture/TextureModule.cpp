// The textures module: the texture classes, their process-wide sampler state
// (fed by the quality settings), the device's texture reload step and the screen
// manager's blit texture.
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/LowerResBlitTexture.h"
#include "Runtime/Graphics/Texture/SparseTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Graphics/Texture/TextureBindings.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/ShaderProperties/PropertySheet.h"

namespace
{
const char* const kDependencies[] = {"objects", "serialization", "settings", "graphics"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<Texture>(),   EngineClassRow<Texture2D>(),     EngineClassRow<Cubemap>(),
    EngineClassRow<Texture3D>(), EngineClassRow<SparseTexture>(),
};

// Hands the texture back twice: as its own type through the return value and as its Object base
// through object. The conversion to the base happens here, where the full class is visible. object
// is written unconditionally, so it must not be null.
LowerResBlitTexture* MakeLowerResBlitTexture(MemLabelId label, Object** object)
{
    LowerResBlitTexture* texture = CreateLowerResBlitTexture(label);
    *object = texture;
    return texture;
}

void InitializeTextures()
{
    // The reset comes before the slots are filled. Run afterwards, it could wipe filtering or
    // limit values that the quality settings had already passed in through these setters.
    Texture::ResetProcessWideState();
    QualityTextureTargetsSlot().Fill({
        .setAnisotropicFiltering = &Texture::SetAnisotropicFiltering,
        .setMasterTextureLimit = &Texture::SetMasterTextureLimit,
    });
    // A lost device context re-uploads every texture.
    TextureReloaderSlot().Fill([] { Texture::ReloadAllTextures(true, true, false); });
    ScreenTextureHooksSlot().Fill({.createLowerResBlitTexture = &MakeLowerResBlitTexture});
    // A texture property with nothing bound draws the default texture of its dimension.
    Tintscript::DefaultTextureHandleSlot().Fill(&GetDefaultTextureID);
}

void CleanupTextures()
{
    // Empties the four slots in the reverse order of InitializeTextures, so none keeps a pointer
    // into this module after cleanup.
    Tintscript::DefaultTextureHandleSlot().Clear();
    ScreenTextureHooksSlot().Clear();
    TextureReloaderSlot().Clear();
    QualityTextureTargetsSlot().Clear();
}

// Names the same slots that InitializeTextures fills and CleanupTextures clears. A slot added to
// one of the three places belongs in the other two as well.
const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&ScreenTextureHooksSlot>,
    &FilledHook<&QualityTextureTargetsSlot>,
    &FilledHook<&TextureReloaderSlot>,
    &FilledHook<&Tintscript::DefaultTextureHandleSlot>,
};

// GetTextureInternalCalls is an ordinary function, so it runs while this constant is initialized
// at program start. The table it returns must already be usable then and must outlive the span
// kept here.
const ModuleDescription kTexturesModule = {
    .name = "textures",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetTextureInternalCalls(),
    .initialize = &InitializeTextures,
    .cleanup = &CleanupTextures,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaGraphicsTexture, kTexturesModule)
