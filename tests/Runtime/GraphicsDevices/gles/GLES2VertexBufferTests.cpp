// Vertex buffers of the OpenGL ES 2.0 device on Mesa: when mesh data lives in
// client memory or in GL buffers, quad conversion, lost contexts, mapped
// streams, and the streaming buffer's chunks and rings. Both the client-array
// path (the platform's) and the buffer-object path are driven.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/GraphicsDevices/gles/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/GLES2VBO.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"

namespace
{
// Uploads small coloured triangles and quads through mesh buffers and streaming chunks, then
// checks where the data went and what was drawn. Evidence comes from recorded GL calls, registered
// allocation sizes, frame counters and single pixels. MeshData describes the vertices in one or
// two streams, and the fixture supplies the channels and device-owned buffers. Capability
// overrides have to be in place before the buffer they affect is made, and the call record is
// cleared just before the step being checked.
struct ColorVertex
{
    // 12 bytes of position and 4 of colour make 16 without padding. MeshData relies on this when
    // it copies whole vertices and states a stride of 16.
    float position[3];
    uint8_t color[4];
};

// One interleaved stream (position, colour) or two streams (positions, then colours).
struct MeshData
{
    // Owns the memory that data.data points into, so a MeshData must outlive any reader of its
    // data. In a copy, data would still point at the bytes of the source.
    std::vector<uint8_t> bytes;
    VertexBufferData data;

    MeshData(const std::vector<ColorVertex>& vertices, bool twoStreams)
    {
        const int n = int(vertices.size());
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
        if (twoStreams)
        {
            data.channels[kShaderChannelColor] = ChannelInfo{1, 0, 2, 1};
            // The second stream starts behind all positions and has a stride of 4. With 96
            // vertices, the colours begin at byte 1,152 and that of vertex 1 is at 1,156.
            data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, 12};
            data.streams[1] = StreamInfo{1u << kShaderChannelColor, uint32_t(12 * n), 4};
            bytes.resize(size_t(16 * n));
            for (int v = 0; v < n; ++v)
            {
                std::memcpy(&bytes[size_t(12 * v)], vertices[size_t(v)].position, 12);
                std::memcpy(&bytes[size_t(12 * n + 4 * v)], vertices[size_t(v)].color, 4);
            }
        }
        else
        {
            // Colour shares stream 0 and sits 12 bytes into the vertex, behind the position.
            data.channels[kShaderChannelColor] = ChannelInfo{0, 12, 2, 1};
            data.streams[0] = StreamInfo{(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 16};
            bytes.resize(size_t(16 * n));
            std::memcpy(bytes.data(), vertices.data(), bytes.size());
        }
        data.data = bytes.data();
        data.vertexCount = n;
        // Both layouts come to 16 bytes a vertex, so a test can choose the upload size by the
        // vertex count alone.
        data.dataSize = bytes.size();
    }
};

// A triangle over the left (or right) half of the screen, then padding vertices.
std::vector<ColorVertex> Triangle(bool right, const uint8_t color[4], int vertexCount)
{
    const float x0 = right ? 0.0f : -1.0f, x1 = right ? 1.0f : 0.0f;
    // The padding sits at the origin and exists to reach a given size. At least three vertices are
    // needed, as the first three are overwritten below.
    std::vector<ColorVertex> v(size_t(vertexCount), ColorVertex{{0, 0, 0}, {0, 0, 0, 255}});
    v[0] = ColorVertex{{x0, -1, 0}, {}};
    v[1] = ColorVertex{{x1, -1, 0}, {}};
    v[2] = ColorVertex{{x0, 1, 0}, {}};
    for (int i = 0; i < 3; ++i)
        std::memcpy(v[size_t(i)].color, color, 4);
    return v;
}

const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kGreen[4] = {0, 255, 0, 255};
// Indices() stores just the pointer, so index arrays have to live as long as they may be read;
// this one lives for the whole program.
const uint16_t kTriangleIndices[3] = {0, 1, 2};

IndexBufferData Indices(const uint16_t* indices, int count, int topology = kPrimitiveTriangles)
{
    IndexBufferData data;
    data.indices = indices;
    data.count = count;
    // The topology goes in as a bit, one for each primitive type, not as its plain number.
    data.topologyMask = 1u << topology;
    return data;
}

// Holds what the buffer tests share: bound channels, a black screen and untransformed vertex
// colours, so positions are clip coordinates and a pixel shows the vertex colour.
class GLES2BufferTest : public GLES20Test
{
protected:
    void SetUp() override
    {
        GLES20Test::SetUp();
        // Without a device there is nothing to set up, and the calls below would go through a null
        // pointer.
        if (device == nullptr)
            return;
        channels.Bind(kShaderChannelVertex, 1);
        channels.Bind(kShaderChannelColor, 2);
        UseUntransformedVertexColors();
        Clear();
    }
    void Clear()
    {
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
    }
    // The deleter gives the buffer back to the device that made it. It captures the fixture, so
    // the pointer must go before the device does; a local in the test body does.
    std::unique_ptr<GLES2VBO, std::function<void(GLES2VBO*)>> NewVBO()
    {
        return {static_cast<GLES2VBO*>(device->CreateVBO()), [this](GLES2VBO* vbo) { device->DeleteVBO(vbo); }};
    }

    // Filled once in SetUp and handed to the draws; it names the same two channels that MeshData
    // describes.
    ChannelAssigns channels;
};
}

TEST_F(GLES2BufferTest, SmallDynamicMeshDrawsFromClientMemoryAndALargerOneGetsThreeBuffers)
{
    // 64 vertices of 16 bytes are 1,024 bytes; one more is the smallest size above.
    for (int vertexCount : {64, 65})
    {
        SCOPED_TRACE(vertexCount);
        auto vbo = NewVBO();
        // Usage is set before the upload, because the upload is where the kind of storage is
        // chosen.
        vbo->SetStreamUsage(0, kStreamUsageStreaming);
        const MeshData mesh(Triangle(false, kRed, vertexCount), false);
        ClearRecentGLESCalls();
        vbo->UpdateVertexData(mesh.data);
        vbo->UpdateIndexData(Indices(kTriangleIndices, 3));
        const bool buffers = vertexCount > 64;
        EXPECT_EQ(vbo->UsesVertexBuffers(), buffers);
        EXPECT_EQ(vbo->IsUsingSourceVertices(), !buffers);
        std::vector<GLESCallRecord> uploads;
        // Index data may go through glBufferData too, so the uploads are filtered by target.
        for (const GLESCallRecord& call : RecordedCalls("glBufferData"))
            if (call.arguments[0] == GL_ARRAY_BUFFER)
                uploads.push_back(call);
        if (buffers)
        {
            ASSERT_EQ(uploads.size(), 3u);
            for (const GLESCallRecord& call : uploads)
            {
                EXPECT_EQ(call.arguments[1], 16 * vertexCount);
                // The three uploads read from the same source address, so the buffers start out
                // with equal contents.
                EXPECT_EQ(call.arguments[2], uploads[0].arguments[2]);
                EXPECT_EQ(call.arguments[3], GL_STREAM_DRAW);
            }
            EXPECT_NE(vbo->GetVertexBuffer(1), vbo->GetVertexBuffer(2));
            // Sizes are registered under the buffer name with its two top bits set; 65 vertices
            // make 1,040 bytes.
            EXPECT_EQ(GetExternalAllocationSize(vbo->GetVertexBuffer(2) | 0xC0000000u), size_t(16 * vertexCount));
        }
        else
        {
            EXPECT_TRUE(uploads.empty());
            EXPECT_EQ(vbo->GetVertexBuffer(0), 0u);
        }

        ClearRecentGLESCalls();
        vbo->Draw(channels, 0, 3, kPrimitiveTriangles, 0, 3);
        const std::vector<GLESCallRecord> pointers = RecordedCalls("glVertexAttribPointer");
        ASSERT_FALSE(pointers.empty());
        // Starts at -1, so that a query that wrote nothing cannot pass for binding 0. The value
        // comes from GL itself, not from what the device remembers.
        GLint bound = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), vbo->GetVertexBuffer(0));
        // A buffer offset (0) or a client address.
        EXPECT_EQ(pointers[0].arguments[5] == 0, buffers);
        ExpectPixel(ReadPixels(20, 20, 1, 1).data(), 255, 0, 0, 255);
        // Wipes the red triangle, or the next round could pass on the pixels of this one.
        Clear();
    }
}

TEST_F(GLES2BufferTest, DynamicIndicesStayInClientMemoryUpTo512)
{
    const MeshData mesh(Triangle(false, kRed, 3), false);
    // The values do not matter, as nothing is drawn; the size alone decides where the indices go.
    std::vector<uint16_t> indices(513, 0);
    const struct
    {
        bool dynamic;
        int count;
        bool buffer;
    } cases[] = {{true, 512, false}, {true, 513, true}, {false, 3, true}};
    // The limit holds for dynamic indices: 512 stay with the caller and 513 get a buffer, while
    // static indices get one even when there are just 3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        auto vbo = NewVBO();
        vbo->SetIndicesDynamic(c.dynamic);
        vbo->UpdateVertexData(mesh.data);
        vbo->UpdateIndexData(Indices(indices.data(), c.count));
        EXPECT_EQ(vbo->GetIndexBuffer() != 0, c.buffer);
        EXPECT_EQ(vbo->IsUsingSourceIndices(), !c.buffer);
    }
}

TEST_F(GLES2BufferTest, QuadsDrawAsTrianglesFromClientMemoryOrTheSharedRing)
{
    const std::vector<ColorVertex> vertices = {{{-1, -1, 0}, {255, 0, 0, 255}},
                                               {{1, -1, 0}, {255, 0, 0, 255}},
                                               {{1, 1, 0}, {255, 0, 0, 255}},
                                               {{-1, 1, 0}, {255, 0, 0, 255}}};
    const MeshData mesh(vertices, false);
    // Two quads over the same square, the second in reverse order. Each becomes two triangles, so
    // 8 indices turn into 12 and the counter rises by 4.
    const uint16_t quads[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    for (bool clientArrays : {true, false})
    {
        SCOPED_TRACE(clientArrays);
        // Overrides the capability before the buffer is made and restores it at the end of the
        // round.
        ScopedCapability client(&GfxCapabilitiesGLES::useClientVertexArrays, clientArrays);
        auto vbo = NewVBO();
        vbo->UpdateVertexData(mesh.data);
        vbo->UpdateIndexData(Indices(quads, 8, kPrimitiveQuads));
        // The owner must keep quad indices: each draw converts them.
        EXPECT_NE(vbo->GetIndexBuffer(), 0u);
        EXPECT_TRUE(vbo->IsUsingSourceIndices());
        const int triangles = device->GetFrameStats().GetCounter(GfxDeviceStats::kTriangles);
        ClearRecentGLESCalls();
        vbo->Draw(channels, 0, 8, kPrimitiveQuads, 0, 4);
        const std::vector<GLESCallRecord> draws = RecordedCalls("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].arguments[0], GL_TRIANGLES);
        EXPECT_EQ(draws[0].arguments[1], 12);
        // A client address is never 0, whereas indices from the ring are given as a byte offset,
        // here 0.
        EXPECT_EQ(draws[0].arguments[3] != 0, clientArrays);
        EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kTriangles), triangles + 4);
        // This pixel near the top left lies outside both triangle 0, 1, 2 and triangle 3, 2, 1.
        // Drawing just the first three corners of each quad would leave it black.
        ExpectPixel(ReadPixels(5, 60, 1, 1).data(), 255, 0, 0, 255);
        Clear();
    }
}

TEST_F(GLES2BufferTest, UploadsReuseBuffersAndAStaticMeshDropsItsExtraBuffers)
{
    auto vbo = NewVBO();
    vbo->SetStreamUsage(0, kStreamUsageStreaming);
    // 80 vertices are 1,280 bytes, above the limit for client memory, so three buffers exist from
    // here on.
    vbo->UpdateVertexData(MeshData(Triangle(false, kRed, 80), false).data);
    const unsigned second = vbo->GetVertexBuffer(1);
    ASSERT_NE(second, 0u);

    // Smaller data goes into the same storage; larger data is given new storage.
    ClearRecentGLESCalls();
    // 70 vertices need 1,120 bytes and fit, so each of the three buffers is rewritten in place and
    // its registered size stays at 1,280.
    vbo->UpdateVertexData(MeshData(Triangle(false, kRed, 70), false).data);
    EXPECT_EQ(RecordedCalls("glBufferSubData").size(), 3u);
    EXPECT_EQ(GetExternalAllocationSize(second | 0xC0000000u), size_t(16 * 80));
    ClearRecentGLESCalls();
    // 90 vertices need 1,440 bytes. The buffer keeps its name, which is why the new size is found
    // under the same key.
    vbo->UpdateVertexData(MeshData(Triangle(false, kRed, 90), false).data);
    EXPECT_EQ(RecordedCalls("glBufferSubData").size(), 0u);
    EXPECT_EQ(GetExternalAllocationSize(second | 0xC0000000u), size_t(16 * 90));

    // No longer dynamic: one buffer is enough.
    vbo->SetStreamUsage(0, kStreamUsageStatic);
    // The new usage shows its effect at the next upload, which also removes the two spare buffers.
    vbo->UpdateVertexData(MeshData(Triangle(false, kRed, 90), false).data);
    EXPECT_NE(vbo->GetVertexBuffer(0), 0u);
    EXPECT_EQ(vbo->GetVertexBuffer(1), 0u);
    EXPECT_EQ(vbo->GetVertexBuffer(2), 0u);
    // The name must be gone in GL and in the allocation record, not just forgotten by the vertex
    // buffer.
    EXPECT_FALSE(glIsBuffer(second));
    EXPECT_EQ(GetExternalAllocationSize(second | 0xC0000000u), 0u);
    EXPECT_EQ(vbo->GetVertexUsage(), unsigned(GL_STATIC_DRAW));
}

TEST_F(GLES2BufferTest, StreamsMappedForOneDrawWriteOneBuffer)
{
    // Two dynamic streams of 96 vertices: 1,536 bytes, triple-buffered.
    auto vbo = NewVBO();
    vbo->SetStreamUsage(0, kStreamUsageStreaming);
    vbo->SetStreamUsage(1, kStreamUsageStreaming);
    vbo->UpdateVertexData(MeshData(Triangle(false, kRed, 96), true).data);
    vbo->UpdateIndexData(Indices(kTriangleIndices, 3));
    ASSERT_TRUE(vbo->UsesVertexBuffers());
    vbo->Draw(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    ExpectPixel(ReadPixels(20, 20, 1, 1).data(), 255, 0, 0, 255);

    // The next frame moves the triangle right and turns it green.
    const std::vector<ColorVertex> moved = Triangle(true, kGreen, 96);
    // One stream after the other: a GL buffer is mapped once at a time.
    VertexStreamData positions, colors;
    // Mapping stream 0 settles which buffer this frame writes, so the number is kept for
    // comparison with the second map.
    ASSERT_TRUE(vbo->MapVertexStream(positions, 0));
    const int buffer = vbo->GetCurrentVertexBuffer();
    EXPECT_NE(buffer, 0);
    EXPECT_EQ(positions.stride, 12);
    for (int v = 0; v < 96; ++v)
        std::memcpy(positions.buffer + 12 * v, moved[size_t(v)].position, 12);
    vbo->UnmapVertexStream(0);
    ASSERT_TRUE(vbo->MapVertexStream(colors, 1));
    // Both streams have to land in the same buffer; otherwise a draw would pair new positions with
    // old colours.
    EXPECT_EQ(vbo->GetCurrentVertexBuffer(), buffer);
    EXPECT_EQ(colors.channelMask, 1u << kShaderChannelColor);
    for (int v = 0; v < 96; ++v)
        std::memcpy(colors.buffer + 4 * v, moved[size_t(v)].color, 4);
    vbo->UnmapVertexStream(1);
    Clear();
    vbo->Draw(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    ExpectPixel(ReadPixels(84, 20, 1, 1).data(), 0, 255, 0, 255);
    // The old triangle covered this pixel, so black proves that the moved positions were used.
    ExpectPixel(ReadPixels(20, 20, 1, 1).data(), 0, 0, 0, 255);
}

TEST_F(GLES2BufferTest, AStaticStreamOfAClientMemoryBufferCannotBeMapped)
{
    auto vbo = NewVBO();
    vbo->SetStreamUsage(0, kStreamUsageStreaming);
    // 8 vertices are 128 bytes and stay in client memory. Stream 1 was never given a streaming
    // usage, which makes it the static one.
    vbo->UpdateVertexData(MeshData(Triangle(false, kRed, 8), true).data);
    ASSERT_FALSE(vbo->UsesVertexBuffers());
    VertexStreamData out;
    // The refusal comes first and must leave the buffer usable: stream 0 is mapped straight
    // afterwards with the same output.
    EXPECT_FALSE(vbo->MapVertexStream(out, 1));
    EXPECT_TRUE(vbo->MapVertexStream(out, 0));
    EXPECT_TRUE(vbo->IsStreamMapped(0));
    vbo->UnmapVertexStream(0);
    EXPECT_FALSE(vbo->IsStreamMapped(0));
}

TEST_F(GLES2BufferTest, ALostBufferAsksForItsDataAndDrawsNothingUntilItHasIt)
{
    const MeshData mesh(Triangle(false, kRed, 3), false);
    auto vbo = NewVBO();
    vbo->UpdateVertexData(mesh.data);
    vbo->UpdateIndexData(Indices(kTriangleIndices, 3));
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    // Reset loses vertices and indices alike, so both have to be uploaded again before a draw
    // shows anything.
    vbo->Reset();
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    EXPECT_TRUE(vbo->IsIndexBufferLost());
    ClearRecentGLESCalls();
    vbo->Draw(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_TRUE(RecordedCalls("glDrawElements").empty());
    vbo->UpdateVertexData(mesh.data);
    vbo->UpdateIndexData(Indices(kTriangleIndices, 3));
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    vbo->Draw(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    ExpectPixel(ReadPixels(20, 20, 1, 1).data(), 255, 0, 0, 255);
}

TEST_F(GLES2BufferTest, ChunksReserveWholeKilobytes)
{
    // Position and colour: 16 bytes a vertex.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    // Fetched before the overrides, so this buffer works from client arrays, while the one made
    // below them gets rings. The order of these lines sets up the two cases.
    DynamicGLES2VBO& client = static_cast<DynamicGLES2VBO&>(device->GetDynamicVBO());
    ScopedCapability noClientArrays(&GfxCapabilitiesGLES::useClientVertexArrays, false);
    ScopedCapability noClientIndices(&GfxCapabilitiesGLES::useClientIndexArrays, false);
    DynamicGLES2VBO rings;
    ASSERT_TRUE(rings.HasRings());
    for (DynamicGLES2VBO* dynamic : {&client, &rings})
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        // 100 vertices of 16 bytes are 1,600 bytes, rounded up to 2,048.
        ASSERT_TRUE(dynamic->GetChunk(mask, 100, 0, kDrawTriangleStripNoIndices, &vertices, &indices));
        EXPECT_EQ(dynamic->GetChunkVertexBytes(), 2048);
        // A chunk has to be released before the next is requested, even if nothing was written to
        // it.
        dynamic->ReleaseChunk(0, 0);
        // No vertices at all still reserve one kilobyte, and so do 10 indices, which need just 20
        // bytes.
        ASSERT_TRUE(dynamic->GetChunk(mask, 0, 10, kDrawTriangles, &vertices, &indices));
        EXPECT_EQ(dynamic->GetChunkVertexBytes(), 1024);
        EXPECT_EQ(dynamic->GetChunkIndexBytes(), 1024);
        if (dynamic == &rings)
        {
            // The ring locks the rounded size, not the size asked for.
            EXPECT_EQ(rings.GetLastVertexRing()->GetLockedBytes(), 1024);
        }
        dynamic->ReleaseChunk(0, 0);
    }
}

TEST_F(GLES2BufferTest, TheRingWrapsAfter32Buffers)
{
    ScopedCapability noClientArrays(&GfxCapabilitiesGLES::useClientVertexArrays, false);
    ScopedCapability noClientIndices(&GfxCapabilitiesGLES::useClientIndexArrays, false);
    DynamicGLES2VBO dynamic;
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    std::vector<unsigned> written;
    // 33 rounds are one more than the ring holds, so the last one comes back to index 0.
    for (int i = 0; i < 33; ++i)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, kDrawTriangleStripNoIndices, &vertices, &indices));
        // Four vertices of 16 bytes, the whole part that is released as used.
        std::memset(vertices, 0, 64);
        dynamic.ReleaseChunk(4, 0);
        written.push_back(dynamic.GetLastVertexRing()->GetLastBuffer());
        EXPECT_EQ(dynamic.GetLastVertexRing()->GetLastIndex(), i % 32);
    }
    EXPECT_EQ(written[32], written[0]);
    // Shows that the match above comes from wrapping and not from one buffer being used
    // throughout.
    EXPECT_NE(written[31], written[0]);
}

TEST_F(GLES2BufferTest, ChunksDrawByModeAndCountTheirPrimitives)
{
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    for (bool clientArrays : {true, false})
    {
        SCOPED_TRACE(clientArrays);
        ScopedCapability client(&GfxCapabilitiesGLES::useClientVertexArrays, clientArrays);
        ScopedCapability clientIndices(&GfxCapabilitiesGLES::useClientIndexArrays, clientArrays);
        DynamicGLES2VBO dynamic;
        struct Case
        {
            int mode, vertices, indices;
            GLenum glMode;
            int count, primitives;
        };
        // 8 vertices are two quads, so 12 indices and 4 triangles; a strip of 6 has 4 triangles,
        // and 4 line indices make 2 lines. Mode 7 stands for an unknown mode, and its glMode of 0
        // tells the checks below to expect no GL draw.
        const Case cases[] = {
            {kDrawQuadsNoIndices, 8, 0, GL_TRIANGLES, 12, 4},
            {kDrawTriangleStripNoIndices, 6, 0, GL_TRIANGLE_STRIP, 6, 4},
            {kDrawTriangles, 4, 6, GL_TRIANGLES, 6, 2},
            // Two vertices past the last whole quad are not drawn.
            {kDrawQuadsNoIndices, 6, 0, GL_TRIANGLES, 6, 2},
            {kDrawLines, 4, 4, GL_LINES, 4, 2},
            {7, 4, 4, 0, 0, 0},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.mode);
            void* vertices = nullptr;
            void* indices = nullptr;
            ASSERT_TRUE(dynamic.GetChunk(mask, c.vertices, c.indices, c.mode, &vertices, &indices));
            // Zeroed vertices all meet in one point, so nothing shows on screen; this test reads
            // calls and counters, not pixels.
            std::memset(vertices, 0, size_t(16 * c.vertices));
            // Modes without indices can leave this pointer null.
            if (indices != nullptr)
                std::memset(indices, 0, size_t(2 * c.indices));
            // Nothing is drawn while the chunk is still being written.
            ClearRecentGLESCalls();
            dynamic.DrawChunk(channels);
            EXPECT_TRUE(GetRecentGLESCalls().empty());
            dynamic.ReleaseChunk(c.vertices, c.indices);
            // A reference to the live counters, so the values before the draw are copied out for
            // comparison.
            const GfxDeviceStats& stats = device->GetFrameStats();
            const int draws = stats.GetCounter(GfxDeviceStats::kDrawCalls);
            const int triangles = stats.GetCounter(GfxDeviceStats::kTriangles);
            dynamic.DrawChunk(channels);
            const std::vector<GLESCallRecord> elements = RecordedCalls("glDrawElements");
            const std::vector<GLESCallRecord> arrays = RecordedCalls("glDrawArrays");
            if (c.glMode == 0)
            {
                EXPECT_TRUE(elements.empty() && arrays.empty());
            }
            else
            {
                // The mode decides which of the two GL calls is made. If neither was, at() throws
                // and fails the test instead of reading past the end.
                const GLESCallRecord& draw = elements.empty() ? arrays.at(0) : elements.at(0);
                EXPECT_EQ(draw.arguments[0], int64_t(c.glMode));
                EXPECT_EQ(elements.empty() ? draw.arguments[2] : draw.arguments[1], c.count);
            }
            // Also holds for the unknown mode: it adds one draw call and no primitives, although
            // GL draws nothing.
            EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kDrawCalls), draws + 1);
            EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kTriangles), triangles + c.primitives);
        }
        // Released empty: nothing is drawn and nothing counted.
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, kDrawTriangles, &vertices, &indices));
        // Four vertices are kept but no indices, and an indexed mode has nothing to draw without
        // them.
        dynamic.ReleaseChunk(4, 0);
        const int draws = device->GetFrameStats().GetCounter(GfxDeviceStats::kDrawCalls);
        dynamic.DrawChunk(channels);
        EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kDrawCalls), draws);
    }
}

TEST_F(GLES2BufferTest, TheStreamingBufferIsMadeOnceAndItsRingsAreMadeAgainAfterALostContext)
{
    // Asks the device twice and expects the same object. The rest of the test uses a local buffer,
    // made under the overrides so that it has rings.
    DynamicVBO& first = device->GetDynamicVBO();
    EXPECT_EQ(&device->GetDynamicVBO(), &first);
    ScopedCapability noClientArrays(&GfxCapabilitiesGLES::useClientVertexArrays, false);
    ScopedCapability noClientIndices(&GfxCapabilitiesGLES::useClientIndexArrays, false);
    DynamicGLES2VBO dynamic;
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, kDrawQuadsNoIndices, &vertices, &indices));
    dynamic.ReleaseChunk(4, 0);
    // Quads without indices need the shared quad index buffer, so it exists after this draw.
    dynamic.DrawChunk(channels);
    const unsigned quadBuffer = dynamic.GetQuadIndexBuffer();
    ASSERT_NE(quadBuffer, 0u);
    // 196,560 bytes hold 98,280 indices of 16 bits, or 16,380 quads of six. Their 65,520 vertices
    // stay within what 16 bits can number.
    EXPECT_EQ(GetExternalAllocationSize(quadBuffer | 0xC0000000u), 196560u);
    // Noted before Recreate, to tell the new ring's buffers from the old.
    const unsigned oldRingBuffer = dynamic.GetLastVertexRing()->GetLastBuffer();
    dynamic.Recreate();
    EXPECT_EQ(dynamic.GetQuadIndexBuffer(), 0u);
    // A chunk can be had right after Recreate, with no other set-up in between.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, kDrawQuadsNoIndices, &vertices, &indices));
    dynamic.ReleaseChunk(4, 0);
    EXPECT_NE(dynamic.GetLastVertexRing()->GetLastBuffer(), oldRingBuffer);
}
