// The procedural materials module: the archive, procedural material and
// texture classes (the archive's class initialisation makes the generating
// system), and the material copy's way to clone a procedural material.
#include "Runtime/Images/Procedural/ProceduralBindings.h"
#include "Runtime/Images/Procedural/ProceduralMaterial.h"
#include "Runtime/Images/Procedural/ProceduralTexture.h"
#include "Runtime/Images/Procedural/SubstanceArchive.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Describes the procedural materials module to the engine through constant tables and a pair of
// callbacks. Initialising puts CloneProceduralMaterial in the cloner slot and cleanup empties it
// again, so a material copy reaches Clone through that slot only between the two calls.
const char* const kDependencies[] = {"objects", "serialization", "textures", "shaders", "playerloop", "scripting"};

// The cast is unchecked, so whoever calls through the slot must already know that the material is
// a ProceduralMaterial.
Material* CloneProceduralMaterial(Material& shared) { return static_cast<ProceduralMaterial&>(shared).Clone(); }

void InitializeProceduralModule() { ProceduralMaterialClonerSlot().Fill(&CloneProceduralMaterial); }
void CleanupProceduralModule() { ProceduralMaterialClonerSlot().Clear(); }

const ModuleClassEntry kClasses[] = {
    EngineClassRow<SubstanceArchive>(
        {.initialize = &SubstanceArchive::InitializeClass, .cleanup = &SubstanceArchive::CleanupClass}),
    EngineClassRow<ProceduralMaterial>(),
    EngineClassRow<ProceduralTexture>(),
};

// Names the slot that InitializeProceduralModule fills; the two must change together.
const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&ProceduralMaterialClonerSlot>,
};

const ModuleDescription kProceduralModule = {
    .name = "proceduralmaterials",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetProceduralInternalCalls(),
    .initialize = &InitializeProceduralModule,
    .cleanup = &CleanupProceduralModule,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaProcedural, kProceduralModule)
