// Merges vertices with identical positions (collision-mesh preparation).
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"

// Merges equal positions (compared as floats, bucketed by their bit patterns),
// rewrites the indices and gives each input vertex's place in the welded list.
// False, with positions and indices unchanged, when nothing merged. The caller
// keeps the vertex count at most 65536.
bool WeldVertices(std::vector<Vector3f>& positions, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap);
