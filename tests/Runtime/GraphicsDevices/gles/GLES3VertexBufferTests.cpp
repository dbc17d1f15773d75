// Vertex buffers and immediate mode of the OpenGL ES 3.0 device on Mesa: mapped
// streams rotating through buffers the GPU is not reading, index uploads,
// quads and caller index lists, the dynamic buffer's chunks, rebuilding after a
// lost context, and immediate batches from client memory or pooled buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>
#include "Runtime/GraphicsDevices/gles/GLES3VBO.h"
#include "Runtime/GraphicsDevices/gles/ImmediateGLES30.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"

namespace
{
// One interleaved vertex. MakeQuadBuffer describes this layout to the device with literal offsets
// 0 and 12 and a stride of 16, so a change here must be made there as well.
struct ColorVertex
{
    float position[3];
    uint8_t color[4];
};
// Padding or a new member would make the hand-written stride and the memcpy sizes disagree with
// the buffers.
static_assert(sizeof(ColorVertex) == 16, "position then colour");

// A quad of clip space [x0, x1] x [y0, y1] in one colour, as two triangles.
std::vector<ColorVertex> Quad(float x0, float y0, float x1, float y1, const uint8_t (&rgba)[4])
{
    std::vector<ColorVertex> v(4);
    // The corners run around the rectangle, so the same four vertices serve as one quad or,
    // through kQuadTriangles, as two triangles sharing the diagonal from 0 to 2.
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i)
    {
        v[size_t(i)] = ColorVertex{{corners[i][0], corners[i][1], 0.0f}, {}};
        std::memcpy(v[size_t(i)].color, rgba, 4);
    }
    return v;
}

const uint16_t kQuadTriangles[6] = {0, 1, 2, 0, 2, 3};
const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kBlue[4] = {0, 0, 255, 255};

class GLES3VertexBufferTest : public GLES30Test
{
protected:
    void SetUp() override
    {
        GLES30Test::SetUp();
        // Returning early in the base SetUp leaves only that function, so this one has to look for
        // the device itself before using it.
        if (device == nullptr)
            return;
        // Matches the two channels MakeQuadBuffer supplies; every buffer draw in these tests
        // passes this binding.
        channels.Bind(kShaderChannelVertex, 1);
        channels.Bind(kShaderChannelColor, 2);
        // A clock far from 0, where a buffer never drawn counts as idle.
        Pool().SetFrame(100);
        UseUntransformedVertexColors();
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearColor, black, 1.0f, 0);
    }

    // Makes a buffer from the given vertices and the six indices of one quad, which use vertices 0
    // to 3 only. The caller deletes it with DeleteVBO. Usage is set before the data arrives, so
    // the first upload already falls under it.
    GLES3VBO* MakeQuadBuffer(const std::vector<ColorVertex>& vertices, int usage)
    {
        GLES3VBO* vbo = static_cast<GLES3VBO*>(device->CreateVBO());
        vbo->SetStreamUsage(0, usage);
        VertexBufferData data;
        // Both channels come from stream 0: the position at byte 0 and the colour at byte 12,
        // right after three floats.
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
        data.channels[kShaderChannelColor] = ChannelInfo{0, 12, 2, 1};
        data.streams[0] = StreamInfo{(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 16};
        data.data = reinterpret_cast<const uint8_t*>(vertices.data());
        data.vertexCount = int(vertices.size());
        data.dataSize = vertices.size() * sizeof(ColorVertex);
        vbo->UpdateVertexData(data);
        IndexBufferData indices;
        indices.indices = kQuadTriangles;
        indices.count = 6;
        vbo->UpdateIndexData(indices);
        return vbo;
    }

    // Rewrites stream 0 through a mapping.
    static DataBufferGLES30* Rewrite(GLES3VBO& vbo, const std::vector<ColorVertex>& vertices)
    {
        // The vertices must be as many as the stream holds, since the copy takes its size from the
        // argument. The returned buffer lets tests follow which one each mapping chose.
        VertexStreamData stream;
        EXPECT_TRUE(vbo.MapVertexStream(stream, 0));
        // Asked for after mapping, because mapping may move the stream on to another buffer. The
        // idle check has to come before the draw that puts this buffer in use.
        DataBufferGLES30* written = vbo.GetStreamBuffer(0);
        EXPECT_FALSE(written->IsInUse()) << "a buffer in flight was mapped";
        std::memcpy(stream.buffer, vertices.data(), vertices.size() * sizeof(ColorVertex));
        vbo.UnmapVertexStream(0);
        return written;
    }

    // Enough to tell a red quad from the black clear colour and from a blue quad.
    uint8_t PixelRed(int x, int y) { return ReadPixels(x, y, 1, 1)[0]; }

    // Counters keep adding up during a frame, so the tests compare values taken before and after a
    // draw.
    int Counter(GfxDeviceStats::Counter c) const { return device->GetFrameStats().GetCounter(c); }

    ChannelAssigns channels;
};
}

TEST_F(GLES3VertexBufferTest, AMappedStreamRotatesThroughThreeBuffersFrameByFrame)
{
    GLES3VBO* vbo = MakeQuadBuffer(Quad(-1, -1, 1, 1, kRed), kStreamUsageStreaming);
    std::vector<DataBufferGLES30*> written;
    // Each draw puts the buffer just written in use, which pushes the next mapping on to another.
    // By the fourth frame the first buffer must be idle again and is taken up once more.
    for (int frame = 0; frame < 4; ++frame)
    {
        written.push_back(Rewrite(*vbo, Quad(-1, -1, 1, 1, kRed)));
        vbo->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        device->EndFrame();
    }
    EXPECT_EQ(std::set<DataBufferGLES30*>(written.begin(), written.begin() + 3).size(), 3u);
    EXPECT_EQ(written[3], written[0]);
    EXPECT_EQ(written[0]->GetBinding(), DataBufferBinding::VertexDynamic);
    device->DeleteVBO(vbo);
}

TEST_F(GLES3VertexBufferTest, FourMapsInOneFrameNeverWriteABufferInFlight)
{
    // Each rectangle is a quarter of the screen. The first, from -1 to 0 both ways, covers pixels
    // 0 to 63 across and 0 to 31 up, and its centre is (32, 16), the first of the points read
    // below.
    const float quadrants[4][4] = {{-1, -1, 0, 0}, {0, -1, 1, 0}, {-1, 0, 0, 1}, {0, 0, 1, 1}};
    const uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    GLES3VBO* vbo = MakeQuadBuffer(Quad(-1, -1, 1, 1, kRed), kStreamUsageStreaming);
    std::set<DataBufferGLES30*> written;
    for (int i = 0; i < 4; ++i)
    {
        const float* q = quadrants[i];
        written.insert(Rewrite(*vbo, Quad(q[0], q[1], q[2], q[3], colors[i])));
        vbo->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    // No frame ends between the maps, so the fourth finds three buffers still in flight and needs
    // one more instead of waiting or overwriting.
    EXPECT_EQ(written.size(), 4u);
    // Every queued draw kept the vertices it was given.
    const int points[4][2] = {{32, 16}, {96, 16}, {32, 48}, {96, 48}};
    // Reading starts only after all four draws are issued; a later write into a shared buffer
    // would show up as a wrong colour in an earlier quadrant.
    for (int i = 0; i < 4; ++i)
        ExpectPixel(ReadPixels(points[i][0], points[i][1], 1, 1).data(), colors[i][0], colors[i][1], colors[i][2], 255);
    device->DeleteVBO(vbo);
}

TEST_F(GLES3VertexBufferTest, IndicesUploadedWhileDrawnGoToAFreshBuffer)
{
    GLES3VBO* vbo = MakeQuadBuffer(Quad(-1, -1, 1, 1, kRed), kStreamUsageStatic);
    DataBufferGLES30* first = vbo->GetIndexBuffer();
    IndexBufferData again;
    again.indices = kQuadTriangles;
    again.count = 6;
    vbo->UpdateIndexData(again);
    EXPECT_EQ(vbo->GetIndexBuffer(), first) << "not drawn yet: rewritten in place";
    vbo->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    // The draw above may still be reading the first buffer, so this upload must not touch it. The
    // old buffer waits in the pool as pending until it can be reused.
    vbo->UpdateIndexData(again);
    EXPECT_NE(vbo->GetIndexBuffer(), first);
    EXPECT_TRUE(Pool().IsPending(first));
    device->DeleteVBO(vbo);
}

TEST_F(GLES3VertexBufferTest, QuadsAndCallerIndexListsDrawFromTemporaryBuffers)
{
    // Vertices 0 to 3 are the red left half and 4 to 7 the blue right half, so the two pixels read
    // below show that both quads were drawn.
    std::vector<ColorVertex> vertices = Quad(-1, -1, 0, 1, kRed);
    const std::vector<ColorVertex> right = Quad(0, -1, 1, 1, kBlue);
    vertices.insert(vertices.end(), right.begin(), right.end());
    GLES3VBO* vbo = MakeQuadBuffer(vertices, kStreamUsageStatic);
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    IndexBufferData indices;
    indices.indices = quads;
    indices.count = 8;
    // Replaces the six triangle indices from MakeQuadBuffer and declares the new ones as quads.
    indices.topologyMask = 1u << kPrimitiveQuads;
    vbo->UpdateIndexData(indices);
    const int triangles = Counter(GfxDeviceStats::kTriangles);
    ClearRecentGLESCalls();
    vbo->Draw(channels, 0, 8, kPrimitiveQuads, 0, 8);
    const std::vector<GLESCallRecord> draws = RecordedCalls("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].arguments[0], GL_TRIANGLES);
    // ES has no quad primitive, so each group of four indices becomes two triangles: 8 indices are
    // 2 quads, 12 indices and 4 triangles.
    EXPECT_EQ(draws[0].arguments[1], 12);
    EXPECT_EQ(Counter(GfxDeviceStats::kTriangles), triangles + 4);
    EXPECT_EQ(PixelRed(32, 32), 255);
    EXPECT_EQ(ReadPixels(96, 32, 1, 1)[2], 255);

    const int vertexCount = Counter(GfxDeviceStats::kVertices);
    // The vertex counter follows the range passed in, 40 - 10 = 30, and not the six indices drawn.
    vbo->DrawCustomIndexed(channels, kQuadTriangles, 6, kPrimitiveTriangles, 10, 40, 4);
    EXPECT_EQ(Counter(GfxDeviceStats::kVertices), vertexCount + 30);
    // Indices past what the buffer holds are refused.
    LogCapture log;
    // The eight indices from start 8 run past the eight that are held, and one log message is
    // expected.
    vbo->Draw(channels, 8, 8, kPrimitiveQuads, 0, 8);
    EXPECT_EQ(log.Count(), 1);
    device->DeleteVBO(vbo);
}

TEST_F(GLES3VertexBufferTest, ChunksMapBufferObjectsFromAKilobyteOn)
{
    DynamicGLES3VBO& dynamic = static_cast<DynamicGLES3VBO&>(device->GetDynamicVBO());
    const uint32_t positionColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    // The cases lie around 1024 bytes. With 16-byte vertices, 100 make 1600 and use a buffer while
    // 60 make 960 and stay in client memory. Exactly 1024, from 64 vertices, counts as large; 85
    // positions of 12 bytes make 1020 and do not.
    const struct
    {
        bool mapping;
        uint32_t mask;
        int vertices;
        bool buffer;
    } cases[] = {
        {true, positionColor, 100, true},
        {true, positionColor, 60, false},
        {false, positionColor, 64, true},
        {false, 1u << kShaderChannelVertex, 85, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, mapping " << c.mapping);
        // Holds for this iteration only; the capability returns to its former value when the scope
        // ends.
        ScopedCapability mapping(&GfxCapabilitiesGLES::bufferUpdatesByMapping, c.mapping);
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(c.mask, c.vertices, 0, kDrawTriangleStripNoIndices, &vertices, &indices));
        ASSERT_NE(vertices, nullptr);
        // The vertex size follows the mask: 16 bytes with colour, 12 for the position alone.
        std::memset(vertices, 0, size_t(c.vertices) * (c.mask == positionColor ? 16 : 12));
        dynamic.ReleaseChunk(c.vertices, 0);
        // Checked between release and draw, while the chunk still has its storage.
        EXPECT_EQ(dynamic.GetChunkVertexBuffer() != nullptr, c.buffer);
        dynamic.DrawChunk(channels);
    }
    EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES3VertexBufferTest, ChunkModesDrawAndCountTheirPrimitives)
{
    DynamicGLES3VBO& dynamic = static_cast<DynamicGLES3VBO&>(device->GetDynamicVBO());
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const struct
    {
        // Primitives are what the triangle counter gains, drawnIndices what reaches GL. Six
        // vertices as quads hold one whole quad, so two are left over and 2 triangles with 6
        // indices remain. A strip of one index makes 0 primitives, not 1 - 2 = -1, yet is still
        // drawn.
        int mode, vertices, indices, primitives, drawnIndices;
    } cases[] = {
        {kDrawQuadsNoIndices, 8, 0, 4, 12}, {kDrawQuadsNoIndices, 6, 0, 2, 6}, {kDrawLines, 10, 10, 5, 10},
        {kDrawPoints, 10, 10, 10, 10},      {kDrawTriangleStrip, 3, 1, 0, 1},  {kDrawTriangles, 3, 3, 1, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, c.vertices, c.indices, c.mode, &vertices, &indices));
        std::memset(vertices, 0, size_t(c.vertices) * 16);
        // The modulo keeps indices within the vertices when there are more of them. Modes without
        // indices skip the loop, so their index pointer is not touched.
        for (int i = 0; i < c.indices; ++i)
            static_cast<uint16_t*>(indices)[i] = uint16_t(i % c.vertices);
        dynamic.ReleaseChunk(c.vertices, c.indices);
        const int triangles = Counter(GfxDeviceStats::kTriangles);
        ClearRecentGLESCalls();
        dynamic.DrawChunk(channels);
        // Lines and points are counted here too: ten line indices add 5, ten points add 10.
        EXPECT_EQ(Counter(GfxDeviceStats::kTriangles), triangles + c.primitives);
        const std::vector<GLESCallRecord> draws = RecordedCalls("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].arguments[1], c.drawnIndices);
    }
    EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES3VertexBufferTest, ALostContextRebuildsFromTheLastUploadNotTheMappedWrites)
{
    GLES3VBO* vbo = MakeQuadBuffer(Quad(-1, -1, 1, 1, kRed), kStreamUsageStreaming);
    // Blue goes in through a mapping only, so the last full upload is still the red one.
    Rewrite(*vbo, Quad(-1, -1, 1, 1, kBlue));
    vbo->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(ReadPixels(64, 32, 1, 1)[2], 255);

    // The vector behind the red upload was a temporary and is long gone, so red can return only
    // from data the buffer kept for itself. The mapped blue is expected to be lost.
    device->ReloadResources();
    // The program and state set in SetUp belonged to the old GL objects and have to be set up
    // again before drawing.
    UseUntransformedVertexColors();
    vbo->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectPixel(ReadPixels(64, 32, 1, 1).data(), 255, 0, 0, 255);
    EXPECT_EQ(vbo->GetCurrentBufferIndex(0), 0);
    device->DeleteVBO(vbo);
}

TEST_F(GLES3VertexBufferTest, ImmediateBatchesUseClientMemoryOrAPooledBuffer)
{
    ClearRecentGLESCalls();
    uint64_t calls = GetGLESCallCount();
    // A batch without vertices must cost no GL call at all.
    device->ImmediateBegin(kPrimitiveQuads);
    device->ImmediateEnd();
    EXPECT_EQ(GetGLESCallCount(), calls);

    // One quad is small enough to be drawn from client memory; two go through a pooled vertex
    // buffer. Both cover the whole screen in red, so the pixel check is the same.
    for (int quads : {1, 2})
    {
        SCOPED_TRACE(quads);
        const int pending = Pool().GetPendingCount();
        ClearRecentGLESCalls();
        device->ImmediateColor(1, 0, 0, 1);
        device->ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int q = 0; q < quads; ++q)
            for (const auto& c : corners)
                device->ImmediateVertex(c[0], c[1], 0.0f);
        device->ImmediateEnd();
        // Only vertex uploads count, as index data passes through glBufferData too.
        int arrayUploads = 0;
        for (const GLESCallRecord& call : RecordedCalls("glBufferData"))
            arrayUploads += call.arguments[0] == GL_ARRAY_BUFFER ? 1 : 0;
        EXPECT_EQ(arrayUploads, quads == 1 ? 0 : 1);
        EXPECT_EQ(Pool().GetPendingCount(), pending + (quads == 1 ? 0 : 1)) << "the batch buffer goes back to the pool";
        EXPECT_EQ(PixelRed(64, 32), 255);
    }
    EXPECT_NE(device->GetImmediateData().quadIndexBuffer, nullptr);
    // The quad indices are shared between batches; dropping the state must also drop the pointer,
    // so that a later batch does not use an old buffer.
    device->InvalidateState();
    EXPECT_EQ(device->GetImmediateData().quadIndexBuffer, nullptr);
}

TEST_F(GLES3VertexBufferTest, ImmediateBatchesFlushOnPrimitiveBoundariesAndStripsCarryOn)
{
    device->ImmediateBegin(kPrimitiveTriangles);
    // 2046 vertices are 682 whole triangles. They stay queued until one more arrives, which sends
    // them off and is itself the single vertex left waiting.
    for (int i = 0; i < 2046; ++i)
        device->ImmediateVertex(0, 0, 0);
    ClearRecentGLESCalls();
    device->ImmediateVertex(0, 0, 0);
    std::vector<GLESCallRecord> draws = RecordedCalls("glDrawArrays");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].arguments[2], 2046);
    EXPECT_EQ(device->GetImmediateData().vertices.size(), 1u);
    // Beginning again discards that waiting vertex; otherwise the first strip batch below would
    // not count exactly 2044.
    device->ImmediateBegin(kPrimitiveTriangles);

    // A strip of 2044 vertices squeezed to the left edge, then one across to the
    // right: the triangles across the cut exist only if the cut carries on.
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    device->ImmediateColor(1, 0, 0, 1);
    device->ImmediateBegin(kPrimitiveTriangleStrip);
    // Vertices alternate between bottom and top while x moves by 0.0001 per pair, from -1 to about
    // -0.898. The strip therefore covers only some six pixels at the left edge.
    for (int i = 0; i < 2044; ++i)
        device->ImmediateVertex(-1.0f + 0.0001f * float(i / 2), (i & 1) ? 1.0f : -1.0f, 0.0f);
    ClearRecentGLESCalls();
    // This vertex flushes the full batch. A strip needs its last two vertices to go on, so they
    // are carried over and make the second draw 2 + 2 = 4 vertices.
    device->ImmediateVertex(1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, 1.0f, 0.0f);
    device->ImmediateEnd();
    draws = RecordedCalls("glDrawArrays");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].arguments[2], 2044);
    EXPECT_EQ(draws[1].arguments[2], 4);
    // The screen centre is reached only by the triangles between the carried pair and the two new
    // vertices.
    EXPECT_EQ(PixelRed(64, 32), 255);
}

TEST_F(GLES3VertexBufferTest, ImmediateTextureCoordinatesFollowTheUnitCount)
{
    // Eight units make 0 to 7 valid, and unit 8 is the first that must stay untouched.
    ScopedCapability units(&GfxCapabilitiesGLES::maxTextureImageUnits, 8);
    device->ImmediateTexCoordAll(0.5f, 0.25f, 1.0f);
    // A reference, so the checks after the refused call see the live values and not an earlier
    // copy.
    const ImmediateVertexGLES30& current = device->GetImmediateData().current;
    EXPECT_EQ(current.texCoords[7][1], 0.25f);
    EXPECT_EQ(current.texCoords[8][1], 0.0f);
    LogCapture log;
    device->ImmediateTexCoord(8, 1, 1, 1);
    EXPECT_TRUE(log.Contains("Invalid unit for texcoord"));
    EXPECT_EQ(current.texCoords[8][0], 0.0f);
}

TEST_F(GLES3VertexBufferTest, ArraysAreNotPointedAgainUntilTheirBufferGoes)
{
    GLES3VBO* vbo = MakeQuadBuffer(Quad(-1, -1, 1, 1, kRed), kStreamUsageStatic);
    vbo->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    const unsigned name = vbo->GetStreamBuffer(0)->GetName();
    ClearRecentGLESCalls();
    vbo->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    // The arrays were set by the first draw, and with the same buffer and layout the second must
    // not set them again.
    EXPECT_TRUE(RecordedCalls("glVertexAttribPointer").empty());
    device->DeleteVBO(vbo);
    // The pool deletes the buffer; a new one may get the same name.
    Pool().DeleteAll();
    // The remembered arrays must not be taken as valid just because the new buffer's name equals
    // the old one.
    GLES3VBO* other = MakeQuadBuffer(Quad(-1, -1, 1, 1, kBlue), kStreamUsageStatic);
    ClearRecentGLESCalls();
    other->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    // One call each for position and colour. Skipping them would leave the arrays tied to the
    // deleted buffer.
    EXPECT_EQ(RecordedCalls("glVertexAttribPointer").size(), 2u)
        << "name " << name << " again: " << (other->GetStreamBuffer(0)->GetName() == name);
    ExpectPixel(ReadPixels(64, 32, 1, 1).data(), 0, 0, 255, 255);
    device->DeleteVBO(other);
}
