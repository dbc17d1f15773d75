// The text components module: TextMesh, rebuilt whenever a dynamic font's
// texture was rebuilt.
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Text/Components/TextMesh.h"
#include "Runtime/Text/Components/TextMeshBindings.h"
#include "Runtime/Text/Font.h"

namespace
{
// Describes the text components to the module registry, with their class, script calls and
// dependencies, and lends the font code a pointer to TextMesh::RebuildAll through a hook slot, so
// that fonts can trigger rebuilds without calling TextMesh by name.
const char* const kDependencies[] = {"objects", "fonts", "textlayout", "mesh"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<TextMesh>({.initialize = &TextMesh::InitializeClass}),
};

void InitializeTextComponents() { FontTextMeshHooksSlot().Fill({.rebuildAllTextMeshes = &TextMesh::RebuildAll}); }
// Undoes the fill above, so the slot holds no callback once this module is cleaned up.
void CleanupTextComponents() { FontTextMeshHooksSlot().Clear(); }

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&FontTextMeshHooksSlot>};

const ModuleDescription kTextComponentsModule = {
    .name = "textcomponents",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetTextMeshInternalCalls(),
    .initialize = &InitializeTextComponents,
    .cleanup = &CleanupTextComponents,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaTextComponents, kTextComponentsModule)
