// The per-vertex step of dynamic batching: positions, normals and tangents
// brought to world space, colours and texture coordinates copied, written as
// tightly packed vertices (position, [normal], [colour], [uv0], [uv1], [tangent]).
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

// One source channel: its first element and the byte step between vertices; a
// null pointer marks an absent channel.
struct VertexChannelSource
{
    const void* pointer = nullptr;
    int stride = 0;
};

// Normals and tangents use the matrix's 3x3 part divided by the length of its
// first column (left alone below 0.000001), so uniform scale keeps unit normals.
void TransformVerticesGeneric(VertexChannelSource position, VertexChannelSource normal, VertexChannelSource color,
                              VertexChannelSource texCoord0, VertexChannelSource texCoord1, VertexChannelSource tangent,
                              void* output, const Matrix4x4f& matrix, int vertexCount);

// The same result; interleaved layouts in stream 0 go to the vector kernels.
// notInterleaved: some used channel lies outside stream 0. The output holds
// vertexCount times 12 + 12 normal + 4 colour + 8 uv0 + 8 uv1 + 16 tangent bytes.
void TransformVerticesForBatch(VertexChannelSource position, VertexChannelSource normal, VertexChannelSource color,
                               VertexChannelSource texCoord0, VertexChannelSource texCoord1, VertexChannelSource tangent,
                               void* output, const Matrix4x4f& matrix, int vertexCount, bool notInterleaved);

// Vertices that start with position [, normal [, tangent]] at the given stride,
// over [source, source + byteLength); writes those channels packed, with the
// matrix's own 3x3 part for the directions.
void TransformStridedVertices(void* output, const Matrix4x4f& matrix, size_t byteLength, const void* source, int stride,
                              bool hasNormals, bool hasTangents);
