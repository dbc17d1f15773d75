// The terrain module's internal calls (Terrain, Tree, TerrainCollider, TerrainData).
#pragma once

#include <span>
#include <string>
#include "Runtime/Objects/ModuleRegistry.h"

typedef struct _MonoImage MonoImage;

// Every internal call of the module: those below and the TerrainData ones.
std::span<const InternalCallEntry> GetTerrainInternalCalls();
std::span<const InternalCallEntry> GetTerrainDataInternalCalls();
// Checks the managed TreeInstance's layout whenever the engine assembly loads.
void InitializeTerrainBindings();
bool CheckTerrainRecordLayouts(MonoImage* image, std::string& error);
