// Batching helpers: index streams with strip joins and vertex copies by channel.
#include "Runtime/GfxDevice/BatchingHelpers.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Math/VertexKernels.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
const int kDefaultChannelSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};

// Channels after position and normal that one copy block can carry in order.
bool IsKernelLayout(const VertexStreamSource& source, uint32_t mask)
{
    if (!(mask & 1) || (mask & ~0x3Fu) != 0)
        return false;
    const ChannelInfo* ch = source.channels;
    int expected = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(mask & (1u << c)))
            continue;
        if (!ch[c].IsValid() || ch[c].stream != 0)
            return false;
        if (c == kShaderChannelTangent)
            continue;
        if (ch[c].offset != expected)
            return false;
        expected += kDefaultChannelSizes[c];
    }
    return true;
}
}

uint16_t* ConvertQuadIndicesToTriangles(uint16_t* destination, size_t destinationBytes, const uint16_t* source, int quadCount)
{
    const int fitting = int(std::min<size_t>(size_t(quadCount > 0 ? quadCount : 0), destinationBytes / 12));
    for (int q = 0; q < fitting; ++q)
    {
        const uint16_t* s = source + q * 4;
        uint16_t* d = destination + q * 6;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = s[0];
        d[4] = s[2];
        d[5] = s[3];
    }
    return destination + fitting * 6;
}

int GetDefaultChannelSize(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kDefaultChannelSizes[channel] : 0;
}

int GetDefaultChannelDimension(int channel)
{
    static const int kDimensions[kShaderChannelCount] = {3, 3, 1, 2, 2, 4};
    return channel >= 0 && channel < kShaderChannelCount ? kDimensions[channel] : 0;
}

int GetDefaultChannelFormat(int channel) { return channel == kShaderChannelColor ? 2 : 0; }

int GetBatchVertexStride(uint32_t channelMask)
{
    int stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channelMask & (1u << c))
            stride += kDefaultChannelSizes[c];
    return stride;
}

void AppendStaticBatchIndices(uint16_t* dst, unsigned& dstCount, const uint16_t* src, unsigned count, int topology)
{
    const bool strip = topology == kPrimitiveTriangleStrip;
    if (strip && dstCount != 0 && count != 0)
    {
        dst[dstCount] = dst[dstCount - 1];
        dst[dstCount + 1] = src[0];
        dstCount += 2;
    }
    std::memcpy(dst + dstCount, src, count * sizeof(uint16_t));
    dstCount += count;
    if (strip && (count & 1))
    {
        dst[dstCount] = dst[dstCount - 1];
        dstCount += 1;
    }
}

int AppendDynamicBatchIndices(uint16_t* dst, const uint16_t* src, unsigned srcByteOffset, int count, int firstVertex,
                              int batchVertexCount, bool isStrip)
{
    const uint16_t* from = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(src) + srcByteOffset);
    const uint16_t offset = static_cast<uint16_t>(batchVertexCount - firstVertex);
    uint16_t* out = dst;
    if (count <= 0)
        return 0;
    if (batchVertexCount > 0 && isStrip)
    {
        out[0] = dst[-1];
        out[1] = static_cast<uint16_t>(from[0] + offset);
        out += 2;
    }
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(from[i] + offset);
    out += count;
    if (isStrip && (count & 1))
    {
        out[0] = out[-1];
        out += 1;
    }
    return int(out - dst);
}

int AppendDynamicBatchVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexStreamSource& source, int firstVertex,
                               int vertexCount, uint32_t channelMask)
{
    if (vertexCount <= 0)
        return 0;
    const uint8_t* channelData[kShaderChannelCount] = {};
    int channelStride[kShaderChannelCount] = {};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = source.channels[c];
        if (!(channelMask & (1u << c)) || !info.IsValid())
            continue;
        const StreamInfo& stream = source.streams[info.stream];
        channelStride[c] = stream.stride;
        channelData[c] = source.data + stream.offset + size_t(firstVertex) * stream.stride + info.offset;
    }

    if (IsKernelLayout(source, channelMask))
    {
        // One stream with position, [normal] and the copied channels packed in order.
        const bool hasNormal = (channelMask & (1u << kShaderChannelNormal)) != 0;
        const bool hasTangent = (channelMask & (1u << kShaderChannelTangent)) != 0;
        int copySize = 0;
        for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord1; ++c)
            if (channelMask & (1u << c))
                copySize += kDefaultChannelSizes[c];
        const int family =
            hasTangent ? (hasNormal ? kTransformVerticesPNT : -1) : (hasNormal ? kTransformVerticesPN : kTransformVerticesP);
        if (family >= 0)
        {
            const int stride = channelStride[kShaderChannelVertex];
            const uint8_t* position = channelData[kShaderChannelVertex];
            const uint8_t* copy = position + (hasNormal ? 24 : 12);
            TransformVerticesKernelTable[family + copySize / 4](position, position + size_t(stride) * vertexCount, copy, matrix,
                                                                dst, stride, channelData[kShaderChannelTangent]);
            return vertexCount;
        }
    }

    uint8_t* out = dst;
    for (int v = 0; v < vertexCount; ++v)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(channelMask & (1u << c)))
                continue;
            const int size = kDefaultChannelSizes[c];
            const uint8_t* src = channelData[c];
            if (src == nullptr)
            {
                std::memset(out, 0, size);
            }
            else
            {
                src += size_t(v) * channelStride[c];
                float f[4];
                if (c == kShaderChannelVertex)
                {
                    std::memcpy(f, src, 12);
                    const Vector3f p = matrix.MultiplyPoint3(Vector3f(f[0], f[1], f[2]));
                    std::memcpy(out, &p, 12);
                }
                else if (c == kShaderChannelNormal || c == kShaderChannelTangent)
                {
                    std::memcpy(f, src, size);
                    const Vector3f d = matrix.MultiplyVector3(Vector3f(f[0], f[1], f[2]));
                    std::memcpy(out, &d, 12);
                    if (c == kShaderChannelTangent)
                        std::memcpy(out + 12, &f[3], 4);
                }
                else
                {
                    std::memcpy(out, src, size);
                }
            }
            out += size;
        }
    }
    return vertexCount;
}

void AppendSpriteBatchGeometry(uint8_t* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const void* spriteVertices,
                               const Matrix4x4f& matrix, int vertexCount, const uint16_t* indices, int indexCount,
                               ColorRGBA32 color, int indexOffset)
{
    if (vertexCount > 0)
    {
        const uint8_t* begin = static_cast<const uint8_t*>(spriteVertices);
        const uint8_t* end = begin + size_t(vertexCount) * 20;
        if (channelMask & (1u << kShaderChannelTangent))
            BuildSpriteVerticesPNT(begin, end, matrix, dstVertices, color);
        else if (channelMask & (1u << kShaderChannelNormal))
            BuildSpriteVerticesPN(begin, end, matrix, dstVertices, color);
        else
            BuildSpriteVerticesP(begin, end, matrix, dstVertices, color);
    }
    if (indexOffset == 0)
    {
        std::memcpy(dstIndices, indices, size_t(indexCount) * sizeof(uint16_t));
        return;
    }
    for (int i = 0; i < indexCount; ++i)
        dstIndices[i] = static_cast<uint16_t>(indices[i] + indexOffset);
}
