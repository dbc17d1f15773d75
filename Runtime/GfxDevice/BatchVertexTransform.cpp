// Batch vertex transform: the per-channel reference loop and the kernel dispatch.
#include "Runtime/GfxDevice/BatchVertexTransform.h"

#include <cmath>
#include <cstring>
#include "Runtime/Core/Math/VertexKernels.h"

namespace
{
// The first column alone stands for the scale of the whole matrix: with a uniform scale of 2 its
// length is 2 and the result 0.5. The threshold keeps a collapsed column from causing a division
// by zero.
float NormalScale(const Matrix4x4f& matrix)
{
    const float* m = matrix.m_Data;
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    return length > 0.000001f ? 1.0f / length : 1.0f;
}

// An absent channel has to stay null while the loop steps on, because the loop tests these
// pointers again for each vertex to decide what it writes.
const uint8_t* Advance(const uint8_t* pointer, int stride) { return pointer ? pointer + stride : nullptr; }

// The kernels read the normal right behind the position and the copied block
// as one run of bytes, all at the position's stride.
bool KernelsCanRead(VertexChannelSource position, VertexChannelSource normal, VertexChannelSource tangent,
                    const VertexChannelSource* trailer, int trailerCount)
{
    const uint8_t* base = static_cast<const uint8_t*>(position.pointer);
    const int stride = position.stride;
    // The 12 is the size of the position, three floats, so the normal has to start at the very
    // next byte.
    if (normal.pointer && (normal.pointer != base + 12 || normal.stride != stride))
        return false;
    // The tangent may lie anywhere, since the kernels get its pointer separately; it only has to
    // advance by the same stride.
    if (tangent.pointer && tangent.stride != stride)
        return false;
    // Stays null until the first present channel is met, so the copied block may start at any
    // address and only the channels after it are tied to a place.
    const uint8_t* next = nullptr;
    for (int i = 0; i < trailerCount; ++i)
    {
        const VertexChannelSource& channel = trailer[i];
        if (!channel.pointer)
            continue;
        if (channel.stride != stride || (next && channel.pointer != next))
            return false;
        // Colour, at index 0, takes 4 bytes and a texture coordinate 8. With colour at byte 24 of
        // the vertex, uv0 has to be at 28 and uv1 at 36.
        next = static_cast<const uint8_t*>(channel.pointer) + (i == 0 ? 4 : 8);
    }
    return true;
}
}

void TransformVerticesGeneric(VertexChannelSource position, VertexChannelSource normal, VertexChannelSource color,
                              VertexChannelSource texCoord0, VertexChannelSource texCoord1, VertexChannelSource tangent,
                              void* output, const Matrix4x4f& matrix, int vertexCount)
{
    const float* m = matrix.m_Data;
    const float s = NormalScale(matrix);
    // Column-major 3x3 copy of matrix elements 0-2, 4-6 and 8-10, scaled once here rather than for
    // each vertex.
    float n[9];
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            n[column * 3 + row] = m[column * 4 + row] * s;

    const uint8_t* p = static_cast<const uint8_t*>(position.pointer);
    const uint8_t* nr = static_cast<const uint8_t*>(normal.pointer);
    const uint8_t* c = static_cast<const uint8_t*>(color.pointer);
    const uint8_t* t0 = static_cast<const uint8_t*>(texCoord0.pointer);
    const uint8_t* t1 = static_cast<const uint8_t*>(texCoord1.pointer);
    const uint8_t* tg = static_cast<const uint8_t*>(tangent.pointer);
    uint8_t* out = static_cast<uint8_t*>(output);
    for (int v = 0; v < vertexCount; ++v)
    {
        float in[4];
        float result[3];
        // Copying through a local array lets the source and output have any alignment, as packed
        // vertices need not start on a float boundary of their own.
        std::memcpy(in, p, 12);
        // Elements 12 to 14 are the translation. They are added to positions only; normals and
        // tangents are directions and go through n without it.
        result[0] = m[0] * in[0] + m[4] * in[1] + m[8] * in[2] + m[12];
        result[1] = m[1] * in[0] + m[5] * in[1] + m[9] * in[2] + m[13];
        result[2] = m[2] * in[0] + m[6] * in[1] + m[10] * in[2] + m[14];
        std::memcpy(out, result, 12);
        out += 12;
        if (nr)
        {
            std::memcpy(in, nr, 12);
            for (int row = 0; row < 3; ++row)
                result[row] = n[row] * in[0] + n[3 + row] * in[1] + n[6 + row] * in[2];
            std::memcpy(out, result, 12);
            out += 12;
        }
        if (c)
        {
            std::memcpy(out, c, 4);
            out += 4;
        }
        if (t0)
        {
            std::memcpy(out, t0, 8);
            out += 8;
        }
        if (t1)
        {
            std::memcpy(out, t1, 8);
            out += 8;
        }
        if (tg)
        {
            std::memcpy(in, tg, 16);
            for (int row = 0; row < 3; ++row)
                result[row] = n[row] * in[0] + n[3 + row] * in[1] + n[6 + row] * in[2];
            std::memcpy(out, result, 12);
            // The fourth tangent component is not part of the direction, so it is passed on
            // unchanged.
            std::memcpy(out + 12, &in[3], 4);
            out += 16;
        }
        p += position.stride;
        nr = Advance(nr, normal.stride);
        c = Advance(c, color.stride);
        t0 = Advance(t0, texCoord0.stride);
        t1 = Advance(t1, texCoord1.stride);
        tg = Advance(tg, tangent.stride);
    }
}

void TransformVerticesForBatch(VertexChannelSource position, VertexChannelSource normal, VertexChannelSource color,
                               VertexChannelSource texCoord0, VertexChannelSource texCoord1, VertexChannelSource tangent,
                               void* output, const Matrix4x4f& matrix, int vertexCount, bool notInterleaved)
{
    if (vertexCount <= 0 || !position.pointer)
        return;
    const bool hasNormal = normal.pointer != nullptr;
    const bool hasTangent = tangent.pointer != nullptr;
    const VertexChannelSource trailer[3] = {color, texCoord0, texCoord1};
    // Colour with uv1 but without uv0 takes the reference loop even if the two lie next to each
    // other. The other combinations are left to the stride and adjacency tests.
    const bool trailerContiguous = !(color.pointer && texCoord1.pointer && !texCoord0.pointer);
    // A tangent without a normal has no kernel family: the choice below picks the PNT family for
    // any tangent, and that one includes a normal.
    if (notInterleaved || !trailerContiguous || (hasTangent && !hasNormal) ||
        !KernelsCanRead(position, normal, tangent, trailer, 3))
    {
        TransformVerticesGeneric(position, normal, color, texCoord0, texCoord1, tangent, output, matrix, vertexCount);
        return;
    }

    // Size of the copied block in 4-byte units, from 0 (none) to 5 (colour and both coordinates).
    // It is added to the family's base index, so the kernel table has to keep each family's
    // entries in this order.
    const int words = (color.pointer ? 1 : 0) + (texCoord0.pointer ? 2 : 0) + (texCoord1.pointer ? 2 : 0);
    const void* trailerStart = color.pointer ? color.pointer : texCoord0.pointer ? texCoord0.pointer : texCoord1.pointer;
    const int family = hasTangent ? kTransformVerticesPNT : hasNormal ? kTransformVerticesPN : kTransformVerticesP;
    const uint8_t* begin = static_cast<const uint8_t*>(position.pointer);
    TransformVerticesKernelTable[family + words](begin, begin + size_t(position.stride) * size_t(vertexCount), trailerStart,
                                                 matrix, output, position.stride, tangent.pointer);

    // The kernels turn directions by the plain 3x3 part; bring them to the
    // normal matrix of the reference loop.
    const float s = NormalScale(matrix);
    // Tangents need no test of their own here, since a tangent without a normal has already gone
    // to the reference loop. A scale of exactly 1 would change nothing, so the second pass over
    // the output is skipped.
    if (!hasNormal || s == 1.0f)
        return;
    // Position and normal take 24 bytes. With colour, uv0 and a tangent, words is 3 and the stride
    // 24 + 12 + 16 = 52, which puts the tangent at 52 - 16 = 36, the last channel of the vertex.
    const int outStride = 24 + words * 4 + (hasTangent ? 16 : 0);
    uint8_t* out = static_cast<uint8_t*>(output);
    for (int v = 0; v < vertexCount; ++v, out += outStride)
    {
        float d[3];
        std::memcpy(d, out + 12, 12);
        d[0] *= s;
        d[1] *= s;
        d[2] *= s;
        std::memcpy(out + 12, d, 12);
        if (hasTangent)
        {
            float* t = d;
            // Only the three direction floats are read and written back, so the fourth component
            // stays as the kernel left it.
            std::memcpy(t, out + outStride - 16, 12);
            t[0] *= s;
            t[1] *= s;
            t[2] *= s;
            std::memcpy(out + outStride - 16, t, 12);
        }
    }
}

void TransformStridedVertices(void* output, const Matrix4x4f& matrix, size_t byteLength, const void* source, int stride,
                              bool hasNormals, bool hasTangents)
{
    // The stride is tested first because the remainder below would divide by zero, and a negative
    // stride would become a huge value as size_t. Less than one whole vertex writes nothing.
    if (stride <= 0 || byteLength < size_t(stride))
        return;
    // A partial vertex at the end is not read.
    byteLength -= byteLength % size_t(stride);
    const uint8_t* begin = static_cast<const uint8_t*>(source);
    // hasTangents counts only together with hasNormals; without normals just the positions are
    // written. The bare family index is the entry for zero copied words, which is why the block
    // pointer is null.
    const int family = !hasNormals ? kTransformVerticesP : hasTangents ? kTransformVerticesPNT : kTransformVerticesPN;
    TransformVerticesKernelTable[family](begin, begin + byteLength, nullptr, matrix, output, stride,
                                         family == kTransformVerticesPNT ? begin + 24 : nullptr);
}
