// The text layout module: the layout cache that GUI text, text meshes and the
// immediate-mode GUI share, emptied when a dynamic font's texture was rebuilt,
// and the scripts' text generator over the same layout.
#include "Runtime/IMGUI/TextLayout/TextGeneratorBindings.h"
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Text/Font.h"

namespace
{
const char* const kDependencies[] = {"objects", "fonts", "mesh"};

void InitializeTextLayout()
{
    FontTextLayoutHooksSlot().Fill({.clearTextLayoutCache = &ClearTextMeshCache});
    InitializeTextGeneratorBindings();
}

void CleanupTextLayout()
{
    ClearTextMeshCache();
    FontTextLayoutHooksSlot().Clear();
}

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&FontTextLayoutHooksSlot>};

const ModuleDescription kTextLayoutModule = {
    .name = "textlayout",
    .dependencies = kDependencies,
    .internalCalls = GetTextGeneratorInternalCalls(),
    .initialize = &InitializeTextLayout,
    .cleanup = &CleanupTextLayout,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaTextLayout, kTextLayoutModule)
