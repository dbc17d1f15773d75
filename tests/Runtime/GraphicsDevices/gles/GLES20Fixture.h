// A GLES 2.0 device on a headless Mesa context, for the device's tests.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "tests/Support/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GLESCallCounter.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "tests/Support/LogCapture.h"

inline GLuint CompileShader(GLenum kind, const char* text)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok) << text;
    return shader;
}

// Fixed function without texture stages, identity transforms, no depth test
// and no culling over a width x height viewport: clip-space vertices in their
// vertex colours.
inline void UseUntransformedVertexColorsOn(GfxThreadableDevice& device, int width, int height)
{
    Matrix4x4f identity;
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    GfxDepthState depth;
    depth.depthWrite = depth.depthFunc = 0;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(raster));
    device.SetViewport(0, 0, width, height);
    TextureCombiners* none = device.CreateTextureCombiners(0, nullptr, nullptr);
    device.SetTextureCombinersThreadable(none, nullptr, nullptr);
    device.DeleteTextureCombiners(none);
}

class GLES20Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context.reset(new HeadlessGLContext(2, 128, 64));
        if (!context->IsValid())
            GTEST_SKIP() << "no EGL context: " << context->Error();
        RegisterGfxDeviceGLES20();
        {
            LogCapture log;
            SetChosenRenderingInterface(2);
            ASSERT_TRUE(InitializeGfxDevice());
            for (const std::string& p : log.Prints())
                report += p;
        }
        device = static_cast<GfxDeviceGLES20*>(&GetGfxDevice());
    }
    void TearDown() override
    {
        if (IsGfxDevice())
            CleanupGfxDevice();
        context.reset();
    }

    std::vector<uint8_t> ReadPixels(int x, int y, int w, int h)
    {
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        // The active target, as a draw would bind it.
        device->ApplyRenderTargets();
        device->CaptureScreenshot(x, y, w, h, pixels.data());
        return pixels;
    }

    // Raw GL: draws a quad (four vertices of `components` floats as a triangle
    // strip) into a viewport of the given size with a program of the two texts
    // (attribute "pos", sampler "tex" on unit 0), after the device has bound its
    // pending targets as a draw would. setUniforms runs with the program in use.
    void DrawQuad(const char* vertex, const char* fragment, const float* quad, int components, int viewportWidth,
                  int viewportHeight, const std::function<void(GLuint)>& setUniforms = {})
    {
        device->ApplyRenderTargets();
        const GLuint program = glCreateProgram();
        const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex);
        const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, 0, "pos");
        glLinkProgram(program);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "tex"), 0);
        if (setUniforms)
            setUniforms(program);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE, 0, quad);
        glEnableVertexAttribArray(0);
        glViewport(0, 0, viewportWidth, viewportHeight);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        glUseProgram(0);
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
    }

    // The quad over the whole 128 by 64 back buffer.
    void DrawFullScreenQuad(const char* vertex, const char* fragment, const std::function<void(GLuint)>& setUniforms = {})
    {
        static const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        DrawQuad(vertex, fragment, quad, 2, 128, 64, setUniforms);
    }

    void UseUntransformedVertexColors() { UseUntransformedVertexColorsOn(*device, 128, 64); }

    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
    std::string report;
};

// The recorded calls of one GL function since the layer was last cleared.
inline std::vector<GLESCallRecord> RecordedCalls(const char* name)
{
    std::vector<GLESCallRecord> calls;
    for (const GLESCallRecord& call : GetRecentGLESCalls())
        if (std::string(call.name) == name)
            calls.push_back(call);
    return calls;
}

// Sets a capability field for a scope (paths the platform does not take by
// default: flags, or limits such as the uniform components).
template<typename T>
class ScopedCapability
{
public:
    ScopedCapability(T GfxCapabilitiesGLES::*field, T value)
        : m_Field(field)
        , m_Old(GetGLESCapabilities().*field)
    {
        GetGLESCapabilities().*field = value;
    }
    ~ScopedCapability() { GetGLESCapabilities().*m_Field = m_Old; }
    ScopedCapability(const ScopedCapability&) = delete;
    ScopedCapability& operator=(const ScopedCapability&) = delete;

private:
    T GfxCapabilitiesGLES::*m_Field;
    T m_Old;
};

inline void ExpectPixel(const uint8_t* p, int r, int g, int b, int a)
{
    EXPECT_NEAR(p[0], r, 1);
    EXPECT_NEAR(p[1], g, 1);
    EXPECT_NEAR(p[2], b, 1);
    EXPECT_NEAR(p[3], a, 1);
}
