// Index and vertex append helpers of static and dynamic batching: strip joins,
// index rebasing and vertex transformation into a shared buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"

struct VertexStreamSource;

// Default layout of each vertex channel: byte size (position 12, normal 12,
// colour 4, two texture coordinates 8 each, tangent 16), component count
// (3, 3, 1, 2, 2, 4) and format (2, a packed four-byte colour, for the colour;
// 0, 32-bit floats, for the rest). Sizes and counts are 0 outside the table.
int GetDefaultChannelSize(int channel);
int GetDefaultChannelDimension(int channel);
int GetDefaultChannelFormat(int channel);
// Sum of the default sizes of the channels whose bit is set.
int GetBatchVertexStride(uint32_t channelMask);

// Appends count indices at dst[dstCount] (dstCount updated); strips are joined
// with degenerate triangles and padded to an even length.
void AppendStaticBatchIndices(uint16_t* dst, unsigned& dstCount, const uint16_t* src, unsigned count, int topology);

// Writes the quads' triangles (a, b, c) and (a, c, d) for each quad (a, b, c, d)
// of source; at most destinationBytes bytes are written. Answers the position
// after the last index written.
uint16_t* ConvertQuadIndicesToTriangles(uint16_t* destination, size_t destinationBytes, const uint16_t* source, int quadCount);

// Copies count indices starting srcByteOffset bytes into src, each shifted by
// batchVertexCount - firstVertex; returns the number written (strip joins included).
int AppendDynamicBatchIndices(uint16_t* dst, const uint16_t* src, unsigned srcByteOffset, int count, int firstVertex,
                              int batchVertexCount, bool isStrip);

// Writes vertexCount vertices of the masked channels, in channel order with their
// default sizes, through TransformVerticesForBatch; masked channels the source
// lacks are written as zeros.
int AppendDynamicBatchVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexStreamSource& source, int firstVertex,
                               int vertexCount, uint32_t channelMask);

// Sprite vertices (position, uv) become position [normal], colour, uv [tangent];
// indices are copied with indexOffset added.
void AppendSpriteBatchGeometry(uint8_t* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const void* spriteVertices,
                               const Matrix4x4f& matrix, int vertexCount, const uint16_t* indices, int indexCount,
                               ColorRGBA32 color, int indexOffset);
