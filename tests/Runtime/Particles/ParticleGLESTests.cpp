// The particle renderer drawing on the OpenGL ES 2.0 and 3.0 devices (Mesa
// llvmpipe, headless) with the vertex-colour program: billboards, stretched and
// mesh particles cover the rectangles their positions and sizes give, in their
// colours; the second chunk of a large system and a run of renderers in one
// draw land where their particles are.
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Runtime/Filters/Mesh/VertexColorProgram.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"
#include "tests/Runtime/Particles/ParticleTestSupport.h"

namespace
{
// The side in pixels of the square surface, shared by the context, the window rectangle and the
// read-back. At turns clip coordinates into pixels with it, so these uses must agree. One pixel is
// 2 / 128 = 0.015625 clip units.
const int kSide = 128;
// One pixel in clip-space units.
const float kPixel = 2.0f / kSide;

// The vertex-colour program in GLSL ES 3.00 for the OpenGL ES 3 device.
const char kVertexColorProgram3[] =
    "!!GLES3\n"
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "in vec4 _glesColor;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "out lowp vec4 color;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 color;\n"
    "out lowp vec4 fragment;\n"
    "void main() { fragment = color; }\n"
    "#endif\n";

// A rectangle in clip space (the camera's view with the identity projection).
struct ClipRect
{
    // (x0, y0) is the lower left corner and (x1, y1) the upper right. ExpectRect steps inwards by
    // adding to the first pair and subtracting from the second, so swapped corners would probe the
    // wrong side of each edge.
    float x0, y0, x1, y1;
};

// The test parameter is the major OpenGL ES version, 2 or 3. It selects the context, the program
// source and the way pixels are read back.
class ParticleGLESTest : public ParticleTest, public ::testing::WithParamInterface<int>
{
protected:
    // A skip or a failed assertion in here keeps the test body from running, but gtest still calls
    // TearDown, which must therefore cope with a host that did not start and a null program.
    void SetUp() override
    {
        ParticleTest::SetUp();
        // The capabilities are process-wide state, so they are copied before the host starts and
        // written back once it has stopped.
        saved = GetGLESCapabilities();
        if (!host.Start(GetParam(), kSide, kSide))
            GTEST_SKIP() << "no GLES " << GetParam() << " context";
        GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetGfxDevice());
        program.reset(device.CreateGpuProgram(GetParam() == 2 ? kVertexColorProgram : kVertexColorProgram3, output));
        // CreateGpuProgram also fills output, whose channel binding every test hands to the
        // renderer, so going on without a program would be pointless.
        ASSERT_NE(program, nullptr);
        device.SetProgram(static_cast<GlslGpuProgramGLES*>(program.get()), output.parameters.get());
        const float black[4] = {0, 0, 0, 1};
        // Opaque black is what ExpectRect's outside probes compare with, as a channel sum of
        // exactly 0.
        device.Clear(kGfxClearAll, black, 1.0f, 0);
        GfxRasterState raster;
        raster.cullMode = 0;
        device.SetRasterState(device.CreateRasterState(raster));

        GetRenderManager().SetWindowRect(Rectf(0, 0, kSide, kSide));
        GameObject& cameraObject = MakeGameObject("Camera", {"Transform", "Camera"});
        Camera& camera = *static_cast<Camera*>(cameraObject.QueryComponentImplementation(kClassCamera));
        GetRenderManager().SetCurrentCamera(&camera);
        // Camera space is clip space: expected pixels follow from the view alone.
        view = camera.GetWorldToCameraMatrix();
        device.SetViewMatrix(view);
        // A default matrix is the identity, so view x and y are clip x and y, and sizes in world
        // units are sizes in clip space. The tests put particles at world z 0.5, which is view z
        // -0.5 and so inside the clip range of -1 to 1.
        device.SetProjectionMatrix(Matrix4x4f());
    }
    void TearDown() override
    {
        // Order matters: the current camera is dropped before the fixture takes its object down,
        // the program is released while the device still exists, and the capabilities are restored
        // last, after the host can no longer use them.
        GetRenderManager().SetCurrentCamera(nullptr);
        ParticleTest::TearDown();
        program.reset();
        host.Stop();
        GetGLESCapabilities() = saved;
    }

    // A playing system without emission whose renderer never limits the size.
    ParticleSystem& Quiet(const char* name)
    {
        ParticleSystem& system = MakeSystem(name);
        // Only particles added through Emit may be in the picture; one from the emission module
        // could cover a pixel that is expected to be black.
        system.m_EmissionModule.enabled = false;
        system.GetRenderer()->SetMaxParticleSize(100.0f);
        PlayFromSeed(system);
        return system;
    }
    static void Emit(ParticleSystem& system, const Vector3f& position, float size, const ColorRGBA32& color,
                     const Vector3f& velocity = Vector3f(0, 0, 0))
    {
        // The start lifetime is 5 seconds, but the tests draw without stepping the system, so a
        // particle stays where it was emitted. Its velocity then matters only to the stretched
        // mode.
        ParticleScriptRecord record = MakeRecord(position, 5.0f, size, velocity);
        record.color = color;
        system.EmitParticle(record);
    }
    // A billboard's square of the size around the particle's view position.
    ClipRect SquareAround(const Vector3f& world, float size) const
    {
        // For a view position of (-0.4, 0.3) and size 0.4 this gives x from -0.6 to -0.2 and y
        // from 0.1 to 0.5.
        const Vector3f p = view.MultiplyPoint3(world);
        return ClipRect{p.x - 0.5f * size, p.y - 0.5f * size, p.x + 0.5f * size, p.y + 0.5f * size};
    }

    std::vector<uint8_t> ReadPixels()
    {
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
        // The cast to the ES 2.0 device holds only for parameter 2, hence the test before it.
        if (GetParam() == 2)
            static_cast<GfxDeviceGLES20&>(GetGfxDevice()).ApplyRenderTargets();
        GetGfxDevice().CaptureScreenshot(0, 0, kSide, kSide, pixels.data());
        return pixels;
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, float x, float y)
    {
        // Maps -1..1 to 0..128 and truncates: x = 0.25 gives 1.25 * 0.5 * 128 = column 80. Row 0
        // is the bottom. Coordinates must stay below 1, since 1 itself gives column 128, which is
        // past the row. The returned pointer is good only as long as the pixel vector.
        const int px = int((x + 1.0f) * 0.5f * kSide);
        const int py = int((y + 1.0f) * 0.5f * kSide);
        return &pixels[(size_t(py) * kSide + px) * 4];
    }
    // The rectangle's centre in the colour, a pixel inside each edge still in it
    // and a pixel outside each edge the black background.
    static void ExpectRect(const std::vector<uint8_t>& pixels, const ClipRect& r, const ColorRGBA32& color)
    {
        const float cx = 0.5f * (r.x0 + r.x1), cy = 0.5f * (r.y0 + r.y1);
        // Two steps of tolerance per channel leave room for rounding on the way through the shader
        // and the target. Alpha is not compared.
        auto expectColor = [&](float x, float y, const char* where) {
            const uint8_t* p = At(pixels, x, y);
            EXPECT_NEAR(p[0], color.r, 2) << where;
            EXPECT_NEAR(p[1], color.g, 2) << where;
            EXPECT_NEAR(p[2], color.b, 2) << where;
        };
        auto expectBlack = [&](float x, float y, const char* where) {
            const uint8_t* p = At(pixels, x, y);
            EXPECT_EQ(p[0] + p[1] + p[2], 0) << where;
        };
        expectColor(cx, cy, "centre");
        // Stepping a whole pixel avoids the one the edge runs through. An edge at -0.6 falls at
        // 25.6 pixels, so the probes read column 26 inside and 24 outside, and column 25 is left
        // untested because its coverage hangs on rounding.
        expectColor(r.x0 + kPixel, cy, "inside left");
        expectColor(r.x1 - kPixel, cy, "inside right");
        expectColor(cx, r.y0 + kPixel, "inside bottom");
        expectColor(cx, r.y1 - kPixel, "inside top");
        expectBlack(r.x0 - kPixel, cy, "outside left");
        expectBlack(r.x1 + kPixel, cy, "outside right");
        expectBlack(cx, r.y0 - kPixel, "outside bottom");
        expectBlack(cx, r.y1 + kPixel, "outside top");
    }

    GLESDeviceHost host;
    GfxCapabilitiesGLES saved;
    // SetProgram receives a raw pointer to the parameters held here, so this must live as long as
    // the program is in use.
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program;
    Matrix4x4f view;
};

// gtest appends this to the test name and needs it to be unique and made of letters, digits and
// underscores: GLES2 and GLES3.
std::string VersionName(const testing::TestParamInfo<int>& info) { return "GLES" + std::to_string(info.param); }
}

INSTANTIATE_TEST_SUITE_P(Devices, ParticleGLESTest, ::testing::Values(2, 3), VersionName);

TEST_P(ParticleGLESTest, BillboardsCoverTheirSquaresInTheirColours)
{
    ParticleSystem& system = Quiet("Billboards");
    // The squares span x -0.6..-0.2, y 0.1..0.5 and x 0.2..0.5, y -0.4..-0.1. They do not touch,
    // and the origin lies in neither.
    const Vector3f a(-0.4f, 0.3f, 0.5f), b(0.35f, -0.25f, 0.5f);
    const ColorRGBA32 red(200, 40, 10, 255), teal(20, 180, 160, 255);
    Emit(system, a, 0.4f, red);
    Emit(system, b, 0.3f, teal);
    system.GetRenderer()->Render(0, *output.channelBinding);
    const std::vector<uint8_t> pixels = ReadPixels();
    ExpectRect(pixels, SquareAround(a, 0.4f), red);
    ExpectRect(pixels, SquareAround(b, 0.3f), teal);
    // The gap between the squares must stay empty. Red alone is enough, because both colours have
    // some of it.
    EXPECT_EQ(At(pixels, 0.0f, 0.0f)[0], 0);
}

TEST_P(ParticleGLESTest, AStretchedParticleRunsBackAlongItsVelocity)
{
    ParticleSystem& system = Quiet("Stretched");
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    renderer.SetRenderMode(kParticleRenderStretched);
    renderer.SetVelocityScale(0.0f);
    renderer.SetLengthScale(2.0f);
    // Moving along +x: 2 * size long behind the particle, size wide.
    const Vector3f at(0.3f, -0.2f, 0.5f);
    const ColorRGBA32 green(30, 220, 60, 255);
    Emit(system, at, 0.2f, green, Vector3f(1, 0, 0));
    renderer.Render(0, *output.channelBinding);
    const Vector3f p = view.MultiplyPoint3(at);
    // The particle's position is the middle of the leading edge: with size 0.2 the quad reaches 2
    // * 0.2 = 0.4 back from it and 0.1 to either side.
    ExpectRect(ReadPixels(), ClipRect{p.x - 0.4f, p.y - 0.1f, p.x, p.y + 0.1f}, green);
}

TEST_P(ParticleGLESTest, MeshParticlesDrawTheirMeshScaledBySize)
{
    Mesh* mesh = NewMesh();
    m_Made.push_back(mesh->GetInstanceID());
    // A unit square centred on the origin, so that a particle of size s covers the same square as
    // a billboard of that size and SquareAround serves for both.
    BuildMesh(*mesh, {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, {{0, 1, 2, 0, 2, 3}});
    ParticleSystem& system = Quiet("Meshes");
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    renderer.SetRenderMode(kParticleRenderMesh);
    renderer.SetMesh(0, PPtr<Mesh>(mesh));
    renderer.UpdateCachedMesh();
    const Vector3f a(-0.4f, 0.4f, 0.5f), b(0.5f, 0.5f, 0.5f);
    const ColorRGBA32 orange(250, 140, 20, 255), blue(40, 60, 230, 255);
    Emit(system, a, 0.4f, orange);
    Emit(system, b, 0.2f, blue);
    renderer.Render(0, *output.channelBinding);
    const std::vector<uint8_t> pixels = ReadPixels();
    ExpectRect(pixels, SquareAround(a, 0.4f), orange);
    ExpectRect(pixels, SquareAround(b, 0.2f), blue);
}

TEST_P(ParticleGLESTest, TheSecondChunkOfALargeSystemLandsWhereItsParticlesAre)
{
    // 5,333 particles fill the first draw; the 5,334th opens the second.
    ParticleSystem& system = Quiet("Large");
    // Exactly as many as are emitted below, so that none is turned away.
    system.m_InitialModule.maxNumParticles = 5334;
    const ColorRGBA32 white(255, 255, 255, 255), yellow(230, 230, 30, 255);
    // The fillers cover only 0.025 around the origin, well clear of both tested squares. After
    // 5,332 of them, the next particle is the last of the first draw and the one after it the
    // first of the second.
    for (int i = 0; i < 5332; ++i)
        Emit(system, Vector3f(0.0f, 0.0f, 0.5f), 0.05f, white);
    const Vector3f last(-0.5f, -0.5f, 0.5f), next(0.5f, 0.5f, 0.5f);
    Emit(system, last, 0.3f, white);
    Emit(system, next, 0.3f, yellow);
    // If a particle were missing, the boundary between the draws would no longer fall between the
    // two tested ones, and the pixels would prove nothing.
    ASSERT_EQ(system.GetParticleCount(), 5334u);
    system.GetRenderer()->Render(0, *output.channelBinding);
    const std::vector<uint8_t> pixels = ReadPixels();
    ExpectRect(pixels, SquareAround(last, 0.3f), white);
    ExpectRect(pixels, SquareAround(next, 0.3f), yellow);
}

TEST_P(ParticleGLESTest, ARunOfRenderersInOneDrawPutsEachSystemInPlace)
{
    ParticleSystem& left = Quiet("Left");
    ParticleSystem& right = Quiet("Right");
    TransformOf(right).SetPosition(Vector3f(0.6f, 0.0f, 0.0f));
    const ColorRGBA32 red(220, 30, 30, 255), blue(30, 30, 220, 255);
    Emit(left, Vector3f(-0.3f, 0.2f, 0.5f), 0.3f, red);
    Emit(right, Vector3f(-0.1f, -0.2f, 0.5f), 0.3f, blue);
    BatchInstanceData instances[2] = {};
    instances[0].renderer = left.GetRenderer();
    instances[1].renderer = right.GetRenderer();
    // Two separate draws would give the same pixels, so the batch counter is what shows that the
    // run was merged. It is compared with its earlier value because setup may have counted too.
    const int before = GetGfxDevice().GetFrameStats().GetCounter(GfxDeviceStats::kBatches);
    ParticleSystemRenderer::RenderMultiple(instances, 2, *output.channelBinding);
    EXPECT_EQ(GetGfxDevice().GetFrameStats().GetCounter(GfxDeviceStats::kBatches), before + 1);
    const std::vector<uint8_t> pixels = ReadPixels();
    ExpectRect(pixels, SquareAround(Vector3f(-0.3f, 0.2f, 0.5f), 0.3f), red);
    // Local simulation space: the right system's particle moves with its transform.
    ExpectRect(pixels, SquareAround(Vector3f(0.5f, -0.2f, 0.5f), 0.3f), blue);
}
