// A terrain statement's raw heights go into the TerrainData through the terrain
// module's own code, which the writer library does not link (every program
// with the writer would then carry the terrain, physics and camera modules):
// the writer's terrain module fills this slot, and the norva-datawriter tool
// links it.
#pragma once

#include <string>
#include "Runtime/Core/Modules/HookSlot.h"

class Object;

struct TerrainHeightsImportHooks
{
    // Sets the heightmap from a file of little-endian int16 samples; false with
    // why when the file is no heightmap the terrain takes as it is.
    bool (*importHeights)(Object& terrainData, const std::string& fileBytes, std::string& why) = nullptr;
};

HookSlot<TerrainHeightsImportHooks>& TerrainHeightsImportSlot(); // "datawriterterrain"
