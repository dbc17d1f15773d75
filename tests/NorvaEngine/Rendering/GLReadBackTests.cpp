// A script sets a pass and draws a quad with Graphics.DrawMeshNow and one in
// immediate mode through GL on the OpenGL ES 2.0 device (Mesa llvmpipe,
// headless); the read-back shows each at the pixels its coordinates give.
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/HeadlessGLContext.h"

namespace
{
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(
    new ObjectModelHostEnvironment(NORVA_RENDER_BINDINGS_MANAGED_DIR, "RenderBindingsScenarios"));

constexpr int kSize = 64;

class GLReadBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context = std::make_unique<HeadlessGLContext>(2, kSize, kSize);
        if (!context->IsValid())
            GTEST_SKIP() << "no EGL context: " << context->Error();
        RegisterGfxDeviceGLES20();
        SetChosenRenderingInterface(2);
        ASSERT_TRUE(InitializeGfxDevice());
        device = static_cast<GfxDeviceGLES20*>(&GetGfxDevice());
    }
    void TearDown() override
    {
        if (IsGfxDevice())
            CleanupGfxDevice();
        context.reset();
    }

    // Rows bottom first.
    std::vector<uint8_t> ReadPixels()
    {
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        device->ApplyRenderTargets();
        device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
        return pixels;
    }

    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
};

void ExpectRGB(const std::vector<uint8_t>& pixels, int x, int y, int r, int g, int b)
{
    const uint8_t* p = &pixels[(size_t(y) * kSize + size_t(x)) * 4];
    EXPECT_NEAR(p[0], r, 1) << x << "," << y;
    EXPECT_NEAR(p[1], g, 1) << x << "," << y;
    EXPECT_NEAR(p[2], b, 1) << x << "," << y;
}

TEST_F(GLReadBack, MeshAndImmediateQuadsLandAtTheirPixels)
{
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario("GLScenarios", "DrawQuadsForReadBack"); });
    ASSERT_EQ(result, "");
    const std::vector<uint8_t> pixels = ReadPixels();
    // The mesh: clip x -1..0 is pixel columns 0..31, every row.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {16, 32}, {31, 63}})
        ExpectRGB(pixels, x, y, 255, 0, 0);
    // The immediate quad: ortho 0.5..1 on both axes is the top right quarter,
    // columns and rows 32..63.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{32, 32}, {48, 48}, {63, 63}, {40, 60}})
        ExpectRGB(pixels, x, y, 0, 255, 0);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{32, 31}, {48, 16}, {63, 0}})
        ExpectRGB(pixels, x, y, 0, 0, 0);
}
}
