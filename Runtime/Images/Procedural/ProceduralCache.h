// Generated outputs kept on disk for materials that load with the cache
// (loading behaviours 4 and 5): read before a computation, written after it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include "Runtime/Images/Procedural/ProceduralMaterial.h"
#include "Runtime/Images/Procedural/ProceduralTexture.h"

// Main thread: every texture of the material has a whole cache file.
bool IsCachedDataAvailable(const ProceduralMaterial& material);
// Worker: the current request's outputs become the cached ones; true when
// every texture was read. Broken files are deleted and their textures computed.
bool LoadFromCache(ProceduralMaterial& material, std::set<uint32_t>& loaded);
void WriteCache(ProceduralMaterial& material, const std::map<ProceduralTexture*, SubstanceTextureOutput>& outputs,
                const std::set<uint32_t>& loaded);
