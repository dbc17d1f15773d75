// The text layout cache's side of the player loop: entries unused for more than
// five frames are freed every frame, as are the glyphs fonts kept for rebuilds
// within an earlier frame; level loads and shut-down empty the cache.
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Text/Font.h"

namespace
{
const char* const kDependencies[] = {"textlayout", "playerloop"};

void AgeTextCaches()
{
    AgeTextMeshCache();
    Font::ReleaseFrameGlyphsOfEarlierFrames();
}

void FillTextLayoutLoopHooks()
{
    TextLayoutLoopHooksSlot().Fill({.ageCache = &AgeTextCaches, .clearCache = &ClearTextMeshCache});
}

void ClearTextLayoutLoopHooks() { TextLayoutLoopHooksSlot().Clear(); }

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&TextLayoutLoopHooksSlot>};

const ModuleDescription kTextLayoutLoopModule = {
    .name = "textlayoutloop",
    .dependencies = kDependencies,
    .initialize = &FillTextLayoutLoopHooks,
    .cleanup = &ClearTextLayoutLoopHooks,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaTextLayoutLoop, kTextLayoutLoopModule)
