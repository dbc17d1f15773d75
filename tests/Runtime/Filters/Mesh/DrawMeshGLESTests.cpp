// A coloured mesh drawn through DrawMeshWithMatrix on the OpenGL ES 2.0 device
// (Mesa llvmpipe, headless), read back from the frame buffer. The device's own
// vertex buffers come later; a small GL buffer stands in for them here.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <cstdlib>
#include <memory>
#include <vector>
#include "Platform/GLES/GLContext.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

namespace
{
// Attribute location of each shader input the program text binds (vertex, colour, normal, uv0, uv1).
int AttributeLocation(int target)
{
    switch (target)
    {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return -1;
    }
}

// Static vertex and index data in GL buffers; draws after the device's draw set-up.
class TestGLVBO : public BufferedVBO
{
public:
    ~TestGLVBO() override
    {
        glDeleteBuffers(1, &m_VertexBuffer);
        glDeleteBuffers(1, &m_IndexBuffer);
    }
    void UpdateVertexData(const VertexBufferData& data) override
    {
        BufferAllVertexData(data);
        if (m_VertexBuffer == 0)
            glGenBuffers(1, &m_VertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_DataSize), m_Data, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        if (m_IndexBuffer == 0)
            glGenBuffers(1, &m_IndexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.count) * 2, data.indices, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology, uint32_t, uint32_t) override
    {
        GetGfxDevice().BeforeDrawCall();
        glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
        size_t offsets[kShaderChannelCount];
        int strides[kShaderChannelCount];
        GetChannelOffsets(offsets, strides);
        std::vector<int> enabled;
        for (int target = 0; target < kVertexCompCount; ++target)
        {
            const int location = AttributeLocation(target);
            const int source = channels.GetSourceForTarget(target);
            if (location < 0 || (channels.GetTargetMap() & (1u << target)) == 0 || source >= kShaderChannelCount ||
                !GetChannel(source).IsValid())
                continue;
            const ChannelInfo& info = GetChannel(source);
            const bool color = info.format == kChannelFormatColor;
            glEnableVertexAttribArray(GLuint(location));
            glVertexAttribPointer(GLuint(location), color ? 4 : info.dimension, color ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                  color ? GL_TRUE : GL_FALSE, strides[source],
                                  reinterpret_cast<const void*>(offsets[source]));
            enabled.push_back(location);
        }
        glDrawElements(topology == kPrimitiveLines ? GL_LINES : GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(uintptr_t(firstIndexByte)));
        for (int location : enabled)
            glDisableVertexAttribArray(GLuint(location));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    bool IsVertexBufferLost() const override { return false; }
    void DrawCustomIndexed(const ChannelAssigns&, const void*, int, int, int, int, int) override {}

private:
    GLuint m_VertexBuffer = 0;
    GLuint m_IndexBuffer = 0;
};

class TestGLESDevice : public GfxDeviceGLES20
{
public:
    VBO* CreateVBO() override
    {
        VBO* vbo = new TestGLVBO();
        RegisterVertexBuffer(*vbo);
        return vbo;
    }
};

GfxDevice* CreateTestGLESDevice() { return new TestGLESDevice(); }

const char kVertexColorProgram[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesColor;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "varying lowp vec4 color;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "varying lowp vec4 color;\n"
    "void main() { gl_FragColor = color; }\n"
    "#endif\n";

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
        RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES20, &CreateTestGLESDevice);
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

const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y)
{
    return &pixels[(size_t(y) * 128 + x) * 4];
}

void ExpectRGBA(const uint8_t* p, int r, int g, int b, int a)
{
    EXPECT_NEAR(p[0], r, 1);
    EXPECT_NEAR(p[1], g, 1);
    EXPECT_NEAR(p[2], b, 1);
    EXPECT_NEAR(p[3], a, 1);
}

TEST_F(DrawMeshGLESTest, ColouredMeshDrawnAtAMatrixReadsBack)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kVertexColorProgram, output));
    ASSERT_NE(program, nullptr);
    ASSERT_NE(output.channelBinding, nullptr);
    device->SetProgram(static_cast<GlslGpuProgramGLES*>(program.get()), output.parameters.get());

    // Two quads in the left half of clip space: red (sub-mesh 0) at the top, green (1) at the bottom.
    Mesh* mesh = NewMesh();
    BuildMesh(*mesh,
              {{-1.0f, 0.0f, 0}, {-0.5f, 0.0f, 0}, {-0.5f, 1.0f, 0}, {-1.0f, 1.0f, 0},
               {-1.0f, -1.0f, 0}, {-0.5f, -1.0f, 0}, {-0.5f, 0.0f, 0}, {-1.0f, 0.0f, 0}},
              {{0, 1, 2, 0, 2, 3}, {4, 5, 6, 4, 6, 7}}, 1u << kShaderChannelColor);
    StrideIterator<ColorRGBA32> colors = mesh->GetVertexData().MakeColorChannelIterator(kShaderChannelColor);
    for (int v = 0; v < 8; ++v)
        colors[v] = v < 4 ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 255, 0, 255);
    mesh->SetChannelsDirty(1u << kShaderChannelColor, false);

    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    Matrix4x4f identity;
    device->SetProjectionMatrix(identity);
    device->SetViewMatrix(identity);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.25f, 0.0f, 0.0f));
    device->SetWorldMatrix(world);

    // Sub-mesh 0 moved right by a quarter of clip space (48 pixels): x from 48 to 80.
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(0.75f, 0.0f, 0.0f));
    DrawMeshWithMatrix(*output.channelBinding, *mesh, shift, 0);
    std::vector<uint8_t> pixels = ReadPixels();
    ExpectRGBA(Pixel(pixels, 60, 48), 255, 0, 0, 255);
    ExpectRGBA(Pixel(pixels, 10, 48), 0, 0, 0, 255);    // where the quad was before the shift
    ExpectRGBA(Pixel(pixels, 60, 16), 0, 0, 0, 255);    // sub-mesh 1 not drawn
    // The world matrix is restored.
    EXPECT_EQ(device->GetWorldMatrix()[12], 0.25f);

    // -1: every sub-mesh.
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    DrawMeshWithMatrix(*output.channelBinding, *mesh, shift, -1);
    pixels = ReadPixels();
    ExpectRGBA(Pixel(pixels, 60, 48), 255, 0, 0, 255);
    ExpectRGBA(Pixel(pixels, 60, 16), 0, 255, 0, 255);
    ExpectRGBA(Pixel(pixels, 100, 16), 0, 0, 0, 255);
    DestroyObject(mesh);
}
}
