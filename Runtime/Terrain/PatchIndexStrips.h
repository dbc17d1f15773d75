// The index strips of a terrain patch's 17 x 17 vertices, one per edge mask:
// a side whose bit (1 << side) is missing from the mask meets a patch drawn one
// level coarser and is stitched with fans over its even border vertices.
// Built on first use and kept until the engine ends.
#pragma once

#include <cstdint>
#include <vector>

// Sides: 0 is -x (vertex column a = 0), 1 is +x (a = 16), 2 is +z (b = 16),
// 3 is -z (b = 0); vertex (a, b) has index 17 a + b.
enum TerrainPatchSide
{
    kPatchSideLeft = 0,
    kPatchSideRight = 1,
    kPatchSideTop = 2,
    kPatchSideBottom = 3,
};

// The triangle list of a mask (mask AND 15), three indices per triangle.
void BuildPatchTriangles(int mask, std::vector<uint16_t>& triangles);
// The mask's cached triangle strip (mask AND 15) and its length.
const uint16_t* GetPatchIndexStrip(int mask, int* count);
