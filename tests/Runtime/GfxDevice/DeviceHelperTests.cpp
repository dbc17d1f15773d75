// Small device helpers shared by the shader and graphics code: the deferred
// lighting test of the capability record, quad index conversion, the default
// vertex channel tables and buffered streams by usage.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BatchingHelpers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/GfxDevice/VBO.h"
#include "tests/Support/RecordingGfxDevice.h"

// Each test builds its own small input and compares the result with numbers worked out by hand, so
// the tests share no state and can run in any order. The capability record starts at its defaults
// and changes a field at a time, index conversion and the channel tables are plain function calls,
// and the stream test loads a recording vertex buffer and then copies one stream out of the same
// source data.
TEST(GraphicsCaps, DeferredLightingNeedsLevelFlagsAndMemory)
{
    GraphicsCaps caps;
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_TRUE(caps.hasFixedFunction);
    EXPECT_FALSE(caps.hasDeferredLighting);
    EXPECT_STREQ(caps.CheckGPUSupported(), "");
    caps.shaderLevel = 30;
    caps.hasDepthTextures = caps.hasPackedDepthStencil = caps.hasPackedDepthStencilTextures = caps.hasLightPrepassTargets = true;
    struct Case
    {
        int memoryMB;
        bool deferred;
    };
    // The limit lies between 449 and 450. A memory size of 0 passes although it is below the
    // limit, so 0 has to stay a special case.
    for (const Case c : {Case{449, false}, Case{450, true}, Case{0, true}, Case{4096, true}})
    {
        caps.UpdateDeferredLightingSupport(c.memoryMB);
        EXPECT_EQ(caps.hasDeferredLighting, c.deferred) << c.memoryMB;
    }
    caps.hasPackedDepthStencilTextures = false;
    caps.UpdateDeferredLightingSupport(0);
    EXPECT_FALSE(caps.hasDeferredLighting);
    caps.hasPackedDepthStencilTextures = true;
    caps.shaderLevel = 20;
    caps.UpdateDeferredLightingSupport(0);
    EXPECT_FALSE(caps.hasDeferredLighting);
}

TEST(DeviceHelpers, QuadsBecomeTrianglesAsFarAsTheOutputReaches)
{
    const uint16_t quads[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    uint16_t out[18] = {};
    // The second argument counts bytes: 24 bytes hold 12 two-byte indices, which is two quads of
    // six, so the third quad is left out and the returned end is out + 12.
    uint16_t* end = ConvertQuadIndicesToTriangles(out, 2 * 12, quads, 3);
    EXPECT_EQ(end, out + 12);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 12), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(out[12], 0);
    // One quad needs 6 * 2 = 12 bytes; with 11 the returned end is the start.
    EXPECT_EQ(ConvertQuadIndicesToTriangles(out, 11, quads, 3), out);
}

TEST(DeviceHelpers, DefaultChannelTables)
{
    const int bytes[] = {12, 12, 4, 8, 8, 16};
    const int dimensions[] = {3, 3, 1, 2, 2, 4};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        EXPECT_EQ(GetDefaultChannelSize(c), bytes[c]);
        EXPECT_EQ(GetDefaultChannelDimension(c), dimensions[c]);
        EXPECT_EQ(GetDefaultChannelFormat(c), c == kShaderChannelColor ? 2 : 0);
    }
    EXPECT_EQ(GetDefaultChannelSize(6), 0);
    EXPECT_EQ(GetDefaultChannelFormat(9), 0);
}

TEST(DeviceHelpers, StreamsByUsageAndStreamCopies)
{
    RecordingGfxDevice device;
    RecordingVBO vbo(device);
    uint8_t bytes[48];
    for (int i = 0; i < 48; ++i)
        bytes[i] = uint8_t(i);
    VertexBufferData data;
    data.data = bytes;
    data.dataSize = sizeof(bytes);
    data.vertexCount = 2;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    data.channels[kShaderChannelColor] = ChannelInfo{1, 0, 2, 1};
    data.streams[1].channelMask = 1u << kShaderChannelColor;
    data.streams[1].offset = 24;
    data.streams[1].stride = 4;
    // Only stream 1 gets a usage; stream 0 is found as static below, which makes static the
    // default.
    vbo.SetStreamUsage(1, kStreamUsageStreaming);
    vbo.UpdateVertexData(data);
    EXPECT_TRUE(vbo.HasStreamWithMode(kStreamUsageStreaming));
    EXPECT_TRUE(vbo.HasStreamWithMode(kStreamUsageStatic));
    EXPECT_FALSE(vbo.HasStreamWithMode(kStreamUsageDynamic));

    uint8_t out[8] = {};
    // Stream 1 starts at byte 24 and spans 2 vertices * stride 4 = 8 bytes; each source byte
    // equals its own offset, so the copy reads 24 to 31.
    CopyVertexStreamData(data, out, 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{24, 25, 26, 27, 28, 29, 30, 31}));
    VertexStreamSource empty;
    CopyVertexStreamData(empty, out, 0);
}
