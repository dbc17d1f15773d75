// Vertex stream and sprite kernels: the matrix stays in four column registers for
// the whole call; loads are scalar broadcasts and stores are exactly the record size.
#include "Runtime/Core/Math/VertexKernels.h"

#include <cstring>
#include "Runtime/Core/Math/internal/Float4.h"

using namespace math_simd;

namespace
{
// Rewrites packed vertex streams through one matrix. The channel enums and the copy size are
// template arguments, so each kernel is compiled for one record layout and the tests on them are
// constant. Callers of the stream kernels pick an instance from TransformVerticesKernelTable,
// while the sprite kernels are reached through three named wrappers. Both loops load the matrix
// once, then read a record, write its output tightly packed and step on, with no state kept
// between calls.
enum Channels
{
    kChannelsP,
    kChannelsPN,
    kChannelsPNT,
};

// Output records are packed whatever the input stride: kChannelsPNT with copySize 8 writes 12 + 12
// + 8 + 16 = 48 bytes per vertex.
template<Channels channels, int copySize>
void TransformVertices(const void* positionBegin, const void* positionEnd, const void* copyPointer, const Matrix4x4f& matrix,
                       void* out, int stride, const void* tangentPointer)
{
    const Columns m = LoadColumns(matrix.m_Data);
    const char* position = static_cast<const char*>(positionBegin);
    const char* end = static_cast<const char*>(positionEnd);
    const char* copy = static_cast<const char*>(copyPointer);
    const char* tangent = static_cast<const char*>(tangentPointer);
    char* dst = static_cast<char*>(out);

    do
    {
        // Only a hint, so running past the end of the stream near its last vertices does not
        // fault.
        Prefetch(position + 512);
        float p[6];
        // Position-only streams may end right after the 12 position bytes, so the normal is read
        // only when there is one.
        std::memcpy(p, position, channels == kChannelsP ? 12 : 24);
        Store3(reinterpret_cast<float*>(dst), TransformPoint(m, p[0], p[1], p[2]));
        dst += 12;
        if (channels != kChannelsP)
        {
            // The normal goes through the same three columns and is not renormalised: a matrix
            // that scales by 2 gives normals of length 2.
            Store3(reinterpret_cast<float*>(dst), TransformDirection(m, p[3], p[4], p[5]));
            dst += 12;
        }
        if (copySize > 0)
        {
            std::memcpy(dst, copy, copySize);
            dst += copySize;
        }
        if (channels == kChannelsPNT)
        {
            float t[4];
            std::memcpy(t, tangent, sizeof(t));
            Store3(reinterpret_cast<float*>(dst), TransformDirection(m, t[0], t[1], t[2]));
            // The fourth tangent component is copied bit for bit, untouched by the matrix.
            std::memcpy(dst + 12, &t[3], 4);
            dst += 16;
            tangent += stride;
        }
        copy += stride;
        // The end test compares addresses, so a partial last stride still counts: with stride 24
        // and an end 40 bytes in, two vertices are written.
        position += stride;
    } while (position < end);
}

enum SpriteChannels
{
    kSpriteP,
    kSpritePN,
    kSpritePNT,
};

template<SpriteChannels channels>
void BuildSpriteVertices(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out, ColorRGBA32 color)
{
    const Columns m = LoadColumns(matrix.m_Data);
    // Normal and tangent depend on the matrix alone, so they are built once and copied into every
    // vertex.
    const float normal[3] = {-matrix.m_Data[8], -matrix.m_Data[9], -matrix.m_Data[10]};
    const float tangent[4] = {matrix.m_Data[0], matrix.m_Data[1], matrix.m_Data[2], -1.0f};
    const uint32_t packedColor = color.GetPacked();
    const char* in = static_cast<const char*>(inBegin);
    const char* end = static_cast<const char*>(inEnd);
    char* dst = static_cast<char*>(out);

    do
    {
        float p[3];
        std::memcpy(p, in, sizeof(p));
        Store3(reinterpret_cast<float*>(dst), TransformPoint(m, p[0], p[1], p[2]));
        dst += 12;
        if (channels != kSpriteP)
        {
            std::memcpy(dst, normal, sizeof(normal));
            dst += 12;
        }
        std::memcpy(dst, &packedColor, 4);
        dst += 4;
        // The texture coordinates follow the 12 position bytes in the 20-byte input record.
        std::memcpy(dst, in + 12, 8);
        dst += 8;
        if (channels == kSpritePNT)
        {
            std::memcpy(dst, tangent, sizeof(tangent));
            dst += 16;
        }
        in += 20;
    } while (in < end);
}
}

// The index is the family offset plus copy size / 4, so the order of rows matters:
// kTransformVerticesPN with 12 bytes is 6 + 3 = 9.
const TransformVerticesFunc TransformVerticesKernelTable[kTransformVerticesKernelCount] = {
    TransformVertices<kChannelsP, 0>,    TransformVertices<kChannelsP, 4>,    TransformVertices<kChannelsP, 8>,
    TransformVertices<kChannelsP, 12>,   TransformVertices<kChannelsP, 16>,   TransformVertices<kChannelsP, 20>,
    TransformVertices<kChannelsPN, 0>,   TransformVertices<kChannelsPN, 4>,   TransformVertices<kChannelsPN, 8>,
    TransformVertices<kChannelsPN, 12>,  TransformVertices<kChannelsPN, 16>,  TransformVertices<kChannelsPN, 20>,
    TransformVertices<kChannelsPNT, 0>,  TransformVertices<kChannelsPNT, 4>,  TransformVertices<kChannelsPNT, 8>,
    TransformVertices<kChannelsPNT, 12>, TransformVertices<kChannelsPNT, 16>, TransformVertices<kChannelsPNT, 20>,
};

void BuildSpriteVerticesP(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out, ColorRGBA32 color)
{
    BuildSpriteVertices<kSpriteP>(inBegin, inEnd, matrix, out, color);
}

void BuildSpriteVerticesPN(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out, ColorRGBA32 color)
{
    BuildSpriteVertices<kSpritePN>(inBegin, inEnd, matrix, out, color);
}

void BuildSpriteVerticesPNT(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out, ColorRGBA32 color)
{
    BuildSpriteVertices<kSpritePNT>(inBegin, inEnd, matrix, out, color);
}
