// The OpenGL ES 2.0 device with the platform's display buffers as its back
// buffer, and its program slots: per-fog-mode parameters, programs handed over
// with their values, parameter destruction.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/GraphicsDevices/gles/DisplayBuffersGLES.h"
#include "Runtime/GraphicsDevices/gles/GLESCallCounter.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"

namespace
{
// Both stages share one source, split by the VERTEX and FRAGMENT sections. _Tint is the value the
// second test sets and reads back from GL.
const char kTintProgram[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _Tint;\n"
    "void main() { gl_FragColor = _Tint; }\n"
    "#endif\n";

// A display frame buffer as the platform layer makes it: colour and depth renderbuffers.
struct DisplayBuffers
{
    // The GL names are owned by this struct and freed with it, so it has to outlive the surfaces
    // the test wraps around them. Making and destroying it needs a current context.
    GLuint framebuffer = 0, color = 0, depth = 0;
    DisplayBuffers(GLenum colorFormat, int width, int height)
    {
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, colorFormat, width, height);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        GLint previous = 0;
        // The binding is put back at the end, so the device's own record of what is bound stays
        // true while this goes around it.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // Old contents the device must not show.
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    ~DisplayBuffers()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
    }
};

GLint BoundFramebuffer()
{
    // Starts at -1, which is no frame buffer name, so a failed query cannot pass for a match.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}
}

TEST_F(GLES20Test, DisplayBuffersBecomeTheActiveBackBufferClearedWhenFirstBound)
{
    const struct
    {
        bool color32Bit;
        GLenum format;
        int rtFormat;
    } cases[] = {
        {true, GL_RGBA8_OES, 0},
        {false, GL_RGB565, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.color32Bit ? "32-bit" : "16-bit");
        DisplayBuffers buffers(c.format, 32, 16);
        // These surfaces wrap renderbuffers that already exist. Registering the pair then ties it
        // to the finished frame buffer, which is the one that must be bound later.
        RenderSurfaceHandle color = CreateEngineColorBufferGLES(2, nullptr, 0, buffers.color, 32, 16, c.color32Bit, 1, 1);
        RenderSurfaceHandle depth = CreateEngineDepthBufferGLES(2, nullptr, 0, buffers.depth, 32, 16, false, 1, 1);
        RegisterEngineFramebufferGLES(2, color, depth, buffers.framebuffer);
        // Somewhere else is being drawn when the display's buffers arrive.
        RenderSurfaceHandle other = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 1, 2, 0, 0);
        ASSERT_NE(other, nullptr);
        device->SetRenderTargets(1, &other, nullptr, 0, 0);
        // Applied at once, so the other target is really bound in GL when the display buffers take
        // over.
        device->ApplyRenderTargets();

        SetMainDisplayBackBuffer(2, color, depth);
        EXPECT_EQ(device->GetBackBufferColorSurface(), color);
        EXPECT_EQ(device->GetBackBufferDepthSurface(), depth);
        EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
        EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);
        // The switch changes the device's records at once, including the width below, but GL
        // follows only when the targets are next applied.
        EXPECT_FALSE(device->AreRenderTargetsApplied());
        EXPECT_EQ(device->GetCurrentTargetWidth(), 32);
        EXPECT_EQ(device->GetBackBufferColorFormat(), c.rtFormat);

        // First bind: the platform's frame buffer, cleared to black.
        std::vector<uint8_t> pixels = ReadPixels(0, 0, 32, 16);
        // Reading the pixels applied the targets, so the binding is checked after it. The colour
        // must be the black of the first bind and not the green left in the renderbuffer.
        EXPECT_EQ(BoundFramebuffer(), GLint(buffers.framebuffer));
        ExpectPixel(&pixels[0], 0, 0, 0, 255);
        ExpectPixel(&pixels[pixels.size() - 4], 0, 0, 0, 255);

        const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        device->Clear(kGfxClearAll, magenta, 1.0f, 0);
        pixels = ReadPixels(0, 0, 32, 16);
        ExpectPixel(&pixels[0], 255, 0, 255, 255);
        // Pixel (20, 8) in rows of 32, inside the image, shows that the clear reached more than
        // the corner.
        ExpectPixel(&pixels[(size_t(8) * 32 + 20) * 4], 255, 0, 255, 255);

        // The display goes away: the device's own back buffer takes its place.
        DestroyEngineColorBufferGLES(2, color);
        DestroyEngineDepthBufferGLES(2, depth);
        // With both display surfaces gone the back buffer must not be empty, and the active target
        // has to follow it instead of pointing at a destroyed surface.
        ASSERT_NE(device->GetBackBufferColorSurface(), nullptr);
        EXPECT_TRUE(device->GetBackBufferColorSurface()->backBuffer);
        EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
        device->BeginFrame();
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->Clear(kGfxClearAll, blue, 1.0f, 0);
        pixels = ReadPixels(0, 0, 4, 4);
        // The display's frame buffer still exists at this point, so only the binding shows that
        // drawing moved to the device's own.
        EXPECT_EQ(BoundFramebuffer(), GLint(device->GetDefaultFramebuffer()));
        ExpectPixel(&pixels[0], 0, 0, 255, 255);
        device->EndFrame();
        device->DestroyRenderSurface(other);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES20Test, ShaderParametersPerFogModeAndProgramsHandedOverWithValues)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kTintProgram, output));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(*program);
    GpuProgramParameters fogParams[4];
    ProgramKindEntry entry;
    entry.program = program.get();
    for (int i = 0; i < 4; ++i)
        entry.parameters[i] = &fogParams[i];
    // Borrowed from output, which has to stay alive for as long as entry is used.
    entry.channels = output.channelBinding.get();

    EXPECT_EQ(device->CreateShaderParameters(entry, 2), 2);
    EXPECT_NE(glsl.GetGLProgram(2), 0u);
    // The second request for mode 2 must find the variant already built: same answer, no further
    // GL call.
    const uint64_t calls = GetGLESCallCount();
    EXPECT_EQ(device->CreateShaderParameters(entry, 2), 2);
    EXPECT_EQ(GetGLESCallCount(), calls);
    // A negative (unknown) mode takes mode 0's parameters and builds nothing.
    EXPECT_EQ(device->CreateShaderParameters(entry, -1), 0);
    // Each copy lacks one thing that building a variant needs. The answer falls back to mode 0,
    // and mode 3 must have no GL program afterwards.
    ProgramKindEntry incomplete = entry;
    incomplete.channels = nullptr;
    EXPECT_EQ(device->CreateShaderParameters(incomplete, 3), 0);
    incomplete = entry;
    incomplete.parameters[3] = nullptr;
    EXPECT_EQ(device->CreateShaderParameters(incomplete, 3), 0);
    EXPECT_EQ(glsl.GetGLProgram(3), 0u);
    incomplete.program = nullptr;
    EXPECT_EQ(device->CreateShaderParameters(incomplete, 1), 0);

    // The values are the caller's only for the call: the device keeps a copy.
    GpuProgramParameters* params = output.parameters.release();
    // Released from output because DestroyShaderParameters ends their life below. The size must
    // hold at least one vec4, 16 bytes, for _Tint.
    ASSERT_GE(params->GetValuesSize(), 16);
    GpuProgram* programs[kShaderTypeCount] = {};
    GpuProgramParameters* parameters[kShaderTypeCount] = {};
    const uint8_t* values[kShaderTypeCount] = {};
    programs[kShaderVertex] = program.get();
    parameters[kShaderVertex] = params;
    {
        // Every float is 0.5, so _Tint gets that value wherever it lies in the block. The vector
        // dies before BeforeDrawCall, which shows that the device does not read the caller's
        // memory later.
        std::vector<float> tint(size_t(params->GetValuesSize()) / sizeof(float), 0.5f);
        values[kShaderVertex] = reinterpret_cast<const uint8_t*>(tint.data());
        device->SetShadersThreadable(programs, parameters, values);
    }
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));
    // Setting the shaders only records them; this call makes the program current and sends the
    // values, so the GL state is checked after it.
    device->BeforeDrawCall();
    const unsigned gl = glsl.GetGLProgram(0);
    EXPECT_EQ(GetCurrentGLProgram(), gl);
    float tint[4] = {};
    glGetUniformfv(gl, glGetUniformLocation(gl, "_Tint"), tint);
    EXPECT_FLOAT_EQ(tint[0], 0.5f);
    EXPECT_FLOAT_EQ(tint[3], 0.5f);

    // Destroying the bound parameters leaves fixed function; null is ignored.
    device->DestroyShaderParameters(nullptr);
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));
    // These parameters are bound, so the device has to let go of the vertex program along with
    // them.
    device->DestroyShaderParameters(params);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));

    // A program only in another stage's slot is not a GLES vertex program.
    programs[kShaderVertex] = nullptr;
    // The program covers both stages but is looked for in the vertex slot, so placing it under
    // fragment alone leaves no vertex shader active.
    programs[kShaderFragment] = program.get();
    parameters[kShaderFragment] = &fogParams[0];
    device->SetShadersThreadable(programs, parameters, values);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    EXPECT_TRUE(device->IsCombinerSupported(0xFFFFFFFFu));
    EXPECT_TRUE(device->IsReadyToRender());
}
