// The terrain module's internal calls (Terrain, Tree, TerrainCollider).
#pragma once

#include <span>
#include <string>
#include "Runtime/Objects/ModuleRegistry.h"

typedef struct _MonoImage MonoImage;

std::span<const InternalCallEntry> GetTerrainInternalCalls();
// Checks the managed TreeInstance's layout whenever the engine assembly loads.
void InitializeTerrainBindings();
bool CheckTerrainRecordLayouts(MonoImage* image, std::string& error);
