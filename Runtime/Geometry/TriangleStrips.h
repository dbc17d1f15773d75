// Triangle lists to one triangle strip and back. Stripify joins its strips with
// degenerate triangles (and a parity vertex where needed) so that every triangle
// keeps its winding; the strip-to-list forms skip the degenerate positions.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Memory/LabelAllocator.h"

// Index arrays handed in and out: temporary memory, 16-byte aligned.
typedef std::vector<uint32_t, LabelAllocator<uint32_t, kMemTempAlloc>> TriangleIndices32;
typedef std::vector<uint16_t, LabelAllocator<uint16_t, kMemTempAlloc>> TriangleIndices16;

// One strip for indexCount / 3 triangles (a remainder is ignored), sized exactly.
// False with the strip emptied when there is no triangle or an edge is shared by
// more than two triangles.
bool Stripify(const uint32_t* indices, int indexCount, TriangleIndices32& strip);

// Triangles of the strip positions i = 0..count-3 with three distinct indices:
// (s[i], s[i+1], s[i+2]) for even i, (s[i+1], s[i], s[i+2]) for odd i.
int CountStripTriangles(const uint16_t* strip, int count);
int CountStripTriangles(const uint32_t* strip, int count);
// Appended to triangles (grown by three indices per strip triangle first).
void StripToTriangles(const uint16_t* strip, int count, TriangleIndices32& triangles);
void StripToTriangles(const uint32_t* strip, int count, TriangleIndices32& triangles);
// Written to a caller's buffer with room for 3 * CountStripTriangles indices.
void StripToTriangles16(const uint16_t* strip, int count, uint16_t* triangles);
