// The text layout cache's side of the player loop: entries unused for more than
// five frames are freed every frame; level loads and shut-down empty it.
#include "Runtime/IMGUI/TextMeshCache.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
const char* const kDependencies[] = {"textlayout", "playerloop"};

void FillTextLayoutLoopHooks()
{
    TextLayoutLoopHooksSlot().Fill({.ageCache = &AgeTextMeshCache, .clearCache = &ClearTextMeshCache});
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
