// Batching helpers: index streams with strip joins and vertex copies by channel.
#include "Runtime/GfxDevice/BatchingHelpers.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Math/VertexKernels.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
const int kDefaultChannelSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
}

uint16_t* ConvertQuadIndicesToTriangles(uint16_t* destination, size_t destinationBytes, const uint16_t* source, int quadCount)
{
    // One quad becomes six 16-bit indices, 12 bytes. A negative count is taken as 0, and only
    // whole quads are written: 30 bytes hold two quads and the last 6 bytes stay untouched.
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
    // The mask bit is the channel index: bits 0, 2 and 3 give 12 + 4 + 8 = 24 bytes.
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
        // Repeating the last index and the next first one makes only degenerate triangles between
        // the strips. Strips 0,1,2 and 3,4,5 become 0,1,2,2 then 2,3 then 3,4,5,5; the second
        // starts at position 6, an even one, so its winding is kept. The buffer needs room for up
        // to three indices beyond count.
        dst[dstCount] = dst[dstCount - 1];
        dst[dstCount + 1] = src[0];
        dstCount += 2;
    }
    std::memcpy(dst + dstCount, src, count * sizeof(uint16_t));
    dstCount += count;
    // An odd count is at least 1, so there is a written index to repeat.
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
    // The difference may be negative and is kept modulo 65536. With 10 vertices in the batch and
    // firstVertex 100 it is 65446, and source index 105 becomes 65551, which wraps to 15.
    const uint16_t offset = static_cast<uint16_t>(batchVertexCount - firstVertex);
    uint16_t* out = dst;
    if (count <= 0)
        return 0;
    // A non-zero batchVertexCount means that an earlier mesh has been written, so dst has to point
    // right behind its indices. That last index is already rebased and is repeated without the
    // offset.
    if (batchVertexCount > 0 && isStrip)
    {
        out[0] = dst[-1];
        out[1] = static_cast<uint16_t>(from[0] + offset);
        out += 2;
    }
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(from[i] + offset);
    out += count;
    // Padding to an even length lets the next strip start at an even position. A joined strip of 3
    // indices returns 2 + 3 + 1 = 6.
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
    // Batches always carry positions; without them nothing is written.
    if (vertexCount <= 0 || !(channelMask & 1u))
        return 0;
    // A channel the batch has but the mesh lacks is written as zeros.
    static const uint8_t kZeros[16] = {};
    VertexChannelSource channels[kShaderChannelCount];
    bool notInterleaved = false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        // Channels outside the mask keep their null pointer, which the transform takes as absent
        // and gives no room in the output.
        if (!(channelMask & (1u << c)))
            continue;
        const ChannelInfo& info = source.channels[c];
        if (!info.IsValid())
        {
            // Stride 0 makes every vertex read the same 16 zero bytes, enough for the largest
            // channel, the tangent. The flag then selects the reference loop, which steps each
            // channel by its own stride.
            channels[c] = {kZeros, 0};
            notInterleaved = true;
            continue;
        }
        const StreamInfo& stream = source.streams[info.stream];
        // Start of the stream, plus the skipped vertices, plus the channel's place in the vertex:
        // with stream offset 256, firstVertex 10, stride 32 and channel offset 12 the first
        // element is at byte 256 + 320 + 12 = 588.
        channels[c] = {source.data + stream.offset + size_t(firstVertex) * stream.stride + info.offset, stream.stride};
        notInterleaved = notInterleaved || info.stream != 0;
    }
    TransformVerticesForBatch(channels[kShaderChannelVertex], channels[kShaderChannelNormal], channels[kShaderChannelColor],
                              channels[kShaderChannelTexCoord0], channels[kShaderChannelTexCoord1],
                              channels[kShaderChannelTangent], dst, matrix, vertexCount, notInterleaved);
    return vertexCount;
}

void AppendSpriteBatchGeometry(uint8_t* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const void* spriteVertices,
                               const Matrix4x4f& matrix, int vertexCount, const uint16_t* indices, int indexCount,
                               ColorRGBA32 color, int indexOffset)
{
    if (vertexCount > 0)
    {
        const uint8_t* begin = static_cast<const uint8_t*>(spriteVertices);
        // A sprite vertex is 20 bytes: 12 of position and 8 of uv.
        const uint8_t* end = begin + size_t(vertexCount) * 20;
        // The tangent bit is tested first and alone selects the layout with both normal and
        // tangent, whether or not the normal bit is set.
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
    // The sum is cut to 16 bits, so the vertices of the batch have to stay within index 65535.
    for (int i = 0; i < indexCount; ++i)
        dstIndices[i] = static_cast<uint16_t>(indices[i] + indexOffset);
}
