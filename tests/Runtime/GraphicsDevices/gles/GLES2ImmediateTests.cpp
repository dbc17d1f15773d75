// Immediate mode of the OpenGL ES 2.0 device on Mesa: batches flush at primitive
// boundaries past 2,044 vertices and draw the same pixels as one raw GL draw of
// all the vertices, colours pack as bytes, and bad units are refused.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <vector>
#include "Runtime/GraphicsDevices/gles/ImmediateGLES20.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"

namespace
{
// Draws one list of points twice, through the device's immediate calls and through plain GL, and
// compares the 128 x 64 read-backs byte for byte. BandStrip and BandTriangles build the lists in
// clip space, and DrawImmediate and DrawRaw each clear, draw and return the pixels. DrawCounts
// takes the batch sizes from the recorded GL calls, so the tests clear that record just before the
// immediate draw. Batch sizes and pixels are checked separately because a batch cut in the wrong
// place may still look right.
struct Point
{
    float x, y;
    float r, g, b;
};

// A point at pixel (px, py) of the 128 x 64 back buffer, in clip space.
Point At(float px, float py, float r = 1.0f, float g = 1.0f, float b = 1.0f)
{
    // Pixel edges map to clip space with y upwards: (0, 0) gives (-1, -1), (64, 32) gives (0, 0)
    // and (128, 64) gives (1, 1).
    return Point{px / 64.0f - 1.0f, py / 32.0f - 1.0f, r, g, b};
}

// Bands two pixels high across the screen: a strip of quads one pixel wide,
// bands joined by two repeated vertices (empty triangles).
std::vector<Point> BandStrip(int count)
{
    std::vector<Point> points;
    // The first band takes 129 columns of two vertices, 258 in all, and a later one 260 with its
    // two joining vertices.
    for (int band = 0; int(points.size()) < count; ++band)
    {
        const float y0 = float(2 * band), y1 = y0 + 2.0f;
        if (!points.empty())
        {
            // The old band's last vertex and the new band's first are doubled, so the triangles
            // across the join have no area. Adding two keeps the count even, and with it the
            // winding of the next band.
            points.push_back(points.back());
            points.push_back(At(0.0f, y0));
        }
        for (int x = 0; x <= 128 && int(points.size()) < count; ++x)
        {
            points.push_back(At(float(x), y0));
            if (int(points.size()) < count)
                points.push_back(At(float(x), y1));
        }
    }
    // The joining pair is pushed without a check of the count, so the list can be one vertex too
    // long here.
    points.resize(size_t(count));
    return points;
}

// Triangles of two pixel quads each, coloured by their place, over the bands.
std::vector<Point> BandTriangles(int count)
{
    std::vector<Point> points;
    for (int i = 0; int(points.size()) < count; ++i)
    {
        // A row holds 64 triangles, two pixels apart: triangle 65 starts at pixel (2, 2).
        const float x = float(i % 64) * 2.0f, y = float(i / 64) * 2.0f;
        // Whole bytes, so both paths make the same colours.
        const float r = float(i % 7 * 40) / 255.0f, g = float(i % 5 * 60) / 255.0f, b = float(i % 3 * 120) / 255.0f;
        const Point corner[3] = {At(x, y, r, g, b), At(x + 2.0f, y, r, g, b), At(x, y + 2.0f, r, g, b)};
        for (const Point& p : corner)
            points.push_back(p);
    }
    // Counts that are no multiple of three end in an incomplete triangle: 2,050 is cut from 684
    // whole triangles, or 2,052 vertices.
    points.resize(size_t(count));
    return points;
}

class GLES2ImmediateTest : public GLES20Test
{
protected:
    void SetUp() override
    {
        GLES20Test::SetUp();
        // The base set-up can leave device null, and the call below needs one.
        if (device != nullptr)
            UseUntransformedVertexColors();
    }
    void ClearBlack()
    {
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
    }
    // Sends the points one by one between Begin and End; the colour is set before the vertex it
    // belongs to. Flushes happen inside the loop, whenever the device decides that its batch is
    // full.
    std::vector<uint8_t> DrawImmediate(int mode, const std::vector<Point>& points)
    {
        ClearBlack();
        device->ImmediateBegin(mode);
        for (const Point& p : points)
        {
            // Half a step up: packing truncates.
            device->ImmediateColor(p.r + 0.5f / 255.0f, p.g + 0.5f / 255.0f, p.b + 0.5f / 255.0f, 1.0f);
            device->ImmediateVertex(p.x, p.y, 0.0f);
        }
        device->ImmediateEnd();
        return ReadPixels(0, 0, 128, 64);
    }
    // The same vertices in one draw, straight to GL.
    std::vector<uint8_t> DrawRaw(GLenum mode, const std::vector<Point>& points)
    {
        ClearBlack();
        // Raw GL draws into whatever framebuffer is bound, so the device has to bind its targets
        // first.
        device->ApplyRenderTargets();
        const GLuint program = glCreateProgram();
        const GLuint vs = CompileShader(GL_VERTEX_SHADER,
                                        "attribute vec4 pos; attribute vec4 col; varying lowp vec4 c;\n"
                                        "void main() { gl_Position = pos; c = col; }\n");
        const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, "varying lowp vec4 c; void main() { gl_FragColor = c; }\n");
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Attribute locations take effect at the next link, so they are bound before
        // glLinkProgram.
        glBindAttribLocation(program, 0, "pos");
        glBindAttribLocation(program, 1, "col");
        glLinkProgram(program);
        glUseProgram(program);
        std::vector<uint8_t> colors;
        // Rounds to the byte that the immediate path reaches by truncation: 40/255 gives 40 here,
        // and there 40.5 cut to 40.
        for (const Point& p : points)
            for (float c : {p.r, p.g, p.b, 1.0f})
                colors.push_back(uint8_t(c * 255.0f + 0.5f));
        // With no array buffer bound, GL reads the pointers below as client addresses.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Two floats are given for a vec4; GL fills in z = 0 and w = 1, the same depth as the
        // immediate vertices.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Point), &points[0].x);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4, colors.data());
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glDrawArrays(mode, 0, GLsizei(points.size()));
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
        glUseProgram(0);
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        std::vector<uint8_t> pixels = ReadPixels(0, 0, 128, 64);
        // GL state changed behind the device.
        device->InvalidateState();
        // The colour set-up is repeated after the invalidation, so that a following DrawImmediate
        // starts from the state SetUp made.
        UseUntransformedVertexColors();
        return pixels;
    }
    // Lists the draw sizes in call order. The count is the third argument of glDrawArrays but the
    // second of glDrawElements, where it counts indices: one quad shows up as 6.
    std::vector<int64_t> DrawCounts()
    {
        std::vector<int64_t> counts;
        for (const GLESCallRecord& call : GetRecentGLESCalls())
        {
            const std::string name = call.name;
            if (name == "glDrawArrays")
                counts.push_back(call.arguments[2]);
            else if (name == "glDrawElements")
                counts.push_back(call.arguments[1]);
        }
        return counts;
    }
};

int CountLit(const std::vector<uint8_t>& pixels)
{
    int lit = 0;
    // Alpha is left out, because the black clear already sets it to 255.
    for (size_t i = 0; i < pixels.size(); i += 4)
        lit += pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0;
    return lit;
}
}

// 2,044 is no multiple of three, so the flush waits for 2,046 vertices, or 682 triangles. The last
// three vertices make the second batch.
TEST_F(GLES2ImmediateTest, TrianglesFlushAt2046VerticesAndDrawWhatOneBatchDraws)
{
    const std::vector<Point> points = BandTriangles(2049);
    const std::vector<uint8_t> reference = DrawRaw(GL_TRIANGLES, points);
    ClearRecentGLESCalls();
    const std::vector<uint8_t> immediate = DrawImmediate(0, points);
    EXPECT_EQ(DrawCounts(), (std::vector<int64_t>{2046, 3}));
    EXPECT_EQ(immediate, reference);
}

TEST_F(GLES2ImmediateTest, AStripCutAtTheFlushKeepsEveryTriangle)
{
    // The cut falls inside the eighth band: seven bands take 1,818 vertices and two more join
    // them, so 224 of its own are in. A triangle lost there would leave a visible hole.
    const std::vector<Point> points = BandStrip(3000);
    const std::vector<uint8_t> reference = DrawRaw(GL_TRIANGLE_STRIP, points);
    ClearRecentGLESCalls();
    const std::vector<uint8_t> immediate = DrawImmediate(1, points);
    // 2,044 vertices, then the last two of them again with the 956 that follow.
    EXPECT_EQ(DrawCounts(), (std::vector<int64_t>{2044, 958}));
    // Eleven whole bands and 69 columns of the twelfth, two rows each.
    EXPECT_EQ(CountLit(reference), 11 * 2 * 128 + 69 * 2);
    EXPECT_EQ(immediate, reference);
}

TEST_F(GLES2ImmediateTest, BatchesFlushAtPrimitiveBoundariesAndCountTheirPrimitives)
{
    // Quad draws are listed in indices: 2,044 vertices are 511 quads and 3,066 indices, and the
    // last four vertices give 6. The lone vertex after 2,046 is drawn but adds no triangle. Mode 3
    // counts pairs, 1,022 and 3, and a strip of 10 counts 8.
    const struct
    {
        int mode;
        int vertices;
        std::vector<int64_t> draws;
        int primitives;
    } cases[] = {
        {0, 2047, {2046, 1}, 682},
        {2, 2048, {3066, 6}, 1024},
        {3, 2050, {2044, 6}, 1025},
        {1, 10, {10}, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The counter runs on through the frame, so the test compares the difference.
        const int triangles = device->GetFrameStats().GetCounter(GfxDeviceStats::kTriangles);
        ClearRecentGLESCalls();
        DrawImmediate(c.mode, BandTriangles(c.vertices));
        EXPECT_EQ(DrawCounts(), c.draws);
        EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kTriangles) - triangles, c.primitives);
    }
}

TEST_F(GLES2ImmediateTest, QuadsDrawThroughTheSharedIndexBuffer)
{
    std::vector<Point> quad = {At(10, 10, 1, 0, 0), At(30, 10, 1, 0, 0), At(30, 30, 1, 0, 0), At(10, 30, 1, 0, 0)};
    const std::vector<uint8_t> pixels = DrawImmediate(2, quad);
    // Row 20, column 20 is inside the square; row 40 is ten rows above its top edge and keeps the
    // clear colour.
    ExpectPixel(&pixels[(size_t(20) * 128 + 20) * 4], 255, 0, 0, 255);
    ExpectPixel(&pixels[(size_t(40) * 128 + 20) * 4], 0, 0, 0, 255);
}

TEST_F(GLES2ImmediateTest, AnEmptyBatchMakesNoGLCall)
{
    device->ImmediateBegin(0);
    // Counted after ImmediateBegin, so that calls made by Begin itself do not matter.
    const uint64_t calls = GetGLESCallCount();
    device->ImmediateEnd();
    EXPECT_EQ(GetGLESCallCount(), calls);
}

TEST_F(GLES2ImmediateTest, TextureCoordinatesOfAnUnknownUnitAreRefused)
{
    // The capture has to exist before the call whose message it looks for.
    LogCapture log;
    device->ImmediateTexCoord(8, 1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(log.Contains("Invalid unit for texcoord"));
}

// Needs no device, since packing is plain arithmetic: 0.5 * 255 is 127.5 and is cut to 127, while
// 1.5 and -0.2 are clamped to 255 and 0.
TEST(GLES2Immediate, ColoursPackClampedAndTruncatedRedFirst)
{
    const uint32_t packed = PackImmediateColor(1.5f, -0.2f, 0.5f, 1.0f);
    EXPECT_EQ(packed & 0xFF, 255u);
    EXPECT_EQ((packed >> 8) & 0xFF, 0u);
    EXPECT_EQ((packed >> 16) & 0xFF, 127u);
    EXPECT_EQ(packed >> 24, 255u);
}
