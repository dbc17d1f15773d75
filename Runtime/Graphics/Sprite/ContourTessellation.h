// Triangles over closed 2D contours through the GLU tessellator: the sprite
// outlines' mesh (non-zero winding) and the 2D polygon colliders' convex pieces
// (odd winding) both come from here.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"

enum ContourWinding
{
    kContourWindingNonZero, // inside when the contours around a point do not cancel
    kContourWindingOdd,     // inside an odd number of contours: a nested contour cuts a hole
};

// Every contour is closed (its last point joins its first); empty contours are
// skipped. vertices receives each point the triangles use, once (the input
// points, then points made where contours cross); triangles three indices into
// it per triangle, counter-clockwise. False, with both emptied, when the
// tessellator fails.
bool TessellateContours(const std::vector<std::vector<Vector2f>>& contours, ContourWinding winding,
                        std::vector<Vector2f>& vertices, std::vector<uint32_t>& triangles);
