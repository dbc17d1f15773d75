// A coloured mesh drawn through DrawMeshWithMatrix on the OpenGL ES 2.0 device
// (Mesa llvmpipe, headless) in the device's own vertex buffers, with a GLSL
// program and with the fixed-function pipeline, read back from the frame buffer.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include "tests/Support/HeadlessGLContext.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Runtime/Filters/Mesh/VertexColorProgram.h"

namespace
{
class DrawMeshGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartMeshTestEngine());
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context.reset(new HeadlessGLContext(2, 128, 64));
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

    std::vector<uint8_t> ReadPixels()
    {
        std::vector<uint8_t> pixels(128 * 64 * 4);
        device->ApplyRenderTargets();
        device->CaptureScreenshot(0, 0, 128, 64, pixels.data());
        return pixels;
    }

    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
};

const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y) { return &pixels[(size_t(y) * 128 + x) * 4]; }

void ExpectRGBA(const uint8_t* p, int r, int g, int b, int a)
{
    EXPECT_NEAR(p[0], r, 1);
    EXPECT_NEAR(p[1], g, 1);
    EXPECT_NEAR(p[2], b, 1);
    EXPECT_NEAR(p[3], a, 1);
}

// Two quads in the left half of clip space: red (sub-mesh 0) at the top, green (1) at the bottom.
Mesh* NewTwoQuadMesh()
{
    Mesh* mesh = NewMesh();
    BuildMesh(*mesh,
              {{-1.0f, 0.0f, 0},
               {-0.5f, 0.0f, 0},
               {-0.5f, 1.0f, 0},
               {-1.0f, 1.0f, 0},
               {-1.0f, -1.0f, 0},
               {-0.5f, -1.0f, 0},
               {-0.5f, 0.0f, 0},
               {-1.0f, 0.0f, 0}},
              {{0, 1, 2, 0, 2, 3}, {4, 5, 6, 4, 6, 7}}, 1u << kShaderChannelColor);
    StrideIterator<ColorRGBA32> colors = mesh->GetVertexData().MakeColorChannelIterator(kShaderChannelColor);
    for (int v = 0; v < 8; ++v)
        colors[v] = v < 4 ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 255, 0, 255);
    mesh->SetChannelsDirty(1u << kShaderChannelColor, false);
    return mesh;
}

// Draws sub-mesh 0, then every sub-mesh, moved right by a quarter of clip space
// (48 pixels), and checks what each draw left.
void DrawAndCheck(GfxDeviceGLES20& device, const ChannelAssigns& channels, Mesh& mesh,
                  const std::function<std::vector<uint8_t>()>& read)
{
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    Matrix4x4f identity;
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    GfxRasterState raster;
    raster.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(raster));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.25f, 0.0f, 0.0f));
    device.SetWorldMatrix(world);

    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(0.75f, 0.0f, 0.0f));
    DrawMeshWithMatrix(channels, mesh, shift, 0);
    std::vector<uint8_t> pixels = read();
    ExpectRGBA(Pixel(pixels, 60, 48), 255, 0, 0, 255);
    ExpectRGBA(Pixel(pixels, 10, 48), 0, 0, 0, 255); // where the quad was before the shift
    ExpectRGBA(Pixel(pixels, 60, 16), 0, 0, 0, 255); // sub-mesh 1 not drawn
    // The world matrix is restored.
    EXPECT_EQ(device.GetWorldMatrix()[12], 0.25f);

    // -1: every sub-mesh.
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    DrawMeshWithMatrix(channels, mesh, shift, -1);
    pixels = read();
    ExpectRGBA(Pixel(pixels, 60, 48), 255, 0, 0, 255);
    ExpectRGBA(Pixel(pixels, 60, 16), 0, 255, 0, 255);
    ExpectRGBA(Pixel(pixels, 100, 16), 0, 0, 0, 255);
}

TEST_F(DrawMeshGLESTest, ColouredMeshDrawnAtAMatrixWithAProgramReadsBack)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kVertexColorProgram, output));
    ASSERT_NE(program, nullptr);
    ASSERT_NE(output.channelBinding, nullptr);
    device->SetProgram(static_cast<GlslGpuProgramGLES*>(program.get()), output.parameters.get());
    Mesh* mesh = NewTwoQuadMesh();
    DrawAndCheck(*device, *output.channelBinding, *mesh, [this] { return ReadPixels(); });
    // The mesh lives in the device's own buffer.
    EXPECT_NE(dynamic_cast<GLES2VBO*>(mesh->GetSharedVBO(0)), nullptr);
    DestroyObject(mesh);
}

TEST_F(DrawMeshGLESTest, ColouredMeshDrawnAtAMatrixWithFixedFunctionReadsBack)
{
    // No stages: the vertex colour as it is.
    TextureCombiners* none = device->CreateTextureCombiners(0, nullptr, nullptr);
    device->SetTextureCombinersThreadable(none, nullptr, nullptr);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 1);
    channels.Bind(kShaderChannelColor, 2);
    Mesh* mesh = NewTwoQuadMesh();
    DrawAndCheck(*device, channels, *mesh, [this] { return ReadPixels(); });
    EXPECT_EQ(device->GetFixedFunctionCache().GetProgramCount(), 1);
    DestroyObject(mesh);
    device->DeleteTextureCombiners(none);
}
}
