// Vertex stream kernels: transforming positions, normals and tangents by one
// matrix while copying the attributes between them, and building sprite vertices.
// Every kernel handles the first vertex before testing for the end: pass at least one.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"

// Transforms every vertex whose position lies below positionEnd; all input pointers
// advance by stride. Output per vertex: position, [normal], copy block, [tangent].
// P and PN kernels ignore tangentPointer.
typedef void (*TransformVerticesFunc)(const void* positionBegin, const void* positionEnd, const void* copyPointer,
                                      const Matrix4x4f& matrix, void* out, int stride, const void* tangentPointer);

// Family offsets into the table; the entry within a family selects the copy block
// size: 0, 4, 8, 12, 16 or 20 bytes.
enum TransformVerticesFamily
{
    kTransformVerticesP = 0,    // position (12) + copy
    kTransformVerticesPN = 6,   // position (12) + normal (12) + copy
    kTransformVerticesPNT = 12, // position (12) + normal (12) + copy + tangent (16)
};
enum
{
    kTransformVerticesKernelCount = 18
};

extern const TransformVerticesFunc TransformVerticesKernelTable[kTransformVerticesKernelCount];

// Sprite input records: position (12) then texture coordinates (8).
// P writes position, colour, uv (24 bytes); PN adds the normal -(column 2) after the
// position (36 bytes); PNT appends the tangent (column 0, w = -1) (52 bytes).
void BuildSpriteVerticesP(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out, ColorRGBA32 color);
void BuildSpriteVerticesPN(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out, ColorRGBA32 color);
void BuildSpriteVerticesPNT(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out, ColorRGBA32 color);
