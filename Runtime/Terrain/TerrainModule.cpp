// The terrain module: TerrainData (whose class start makes the terrain
// manager and installs it as ITerrainManager), TerrainCollider and Tree, and
// the internal calls of the scripts' Terrain, Tree and TerrainCollider.
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Terrain/TerrainBindings.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tree.h"

namespace
{
const char* const kDependencies[] = {"objects",  "serialization", "scene", "scripting", "playerloop", "shaders",
                                     "textures", "camera",        "mesh",  "physics",   "windzones"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<TerrainData>({.initialize = &CreateTerrainManager, .cleanup = &DestroyTerrainManager}),
    EngineClassRow<TerrainCollider>({.initialize = &TerrainCollider::InitializeClass}),
    EngineClassRow<Tree>({.initialize = &Tree::InitializeClass}),
};

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&ITerrainManagerSlot>};

const ModuleDescription kTerrainModule = {
    .name = "terrain",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetTerrainInternalCalls(),
    .initialize = &InitializeTerrainBindings,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaTerrain, kTerrainModule)
