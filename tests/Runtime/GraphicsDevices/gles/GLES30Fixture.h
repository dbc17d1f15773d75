// A GLES 3.0 device on a headless Mesa GLES 3 context, for the device's tests.
#pragma once

#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "tests/Support/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/DataBufferGLES30.h"
#include "Runtime/GraphicsDevices/gles/GLESCallCounter.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"
#include "tests/Support/LogCapture.h"

// Makes the engine's GLES device for a fresh headless context of the version
// (2 or 3) at width x height; the device's start-up report is kept.
class GLESDeviceHost
{
public:
    bool Start(int version, int width, int height)
    {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context.reset(new HeadlessGLContext(version, width, height));
        if (!context->IsValid())
            return false;
        RegisterGfxDeviceGLES20();
        RegisterGfxDeviceGLES30();
        LogCapture log;
        SetChosenRenderingInterface(version);
        if (!InitializeGfxDevice())
            return false;
        for (const std::string& p : log.Prints())
            report += p;
        return true;
    }
    void Stop()
    {
        if (IsGfxDevice())
            CleanupGfxDevice();
        context.reset();
    }

    std::unique_ptr<HeadlessGLContext> context;
    std::string report;
};

class GLES30Test : public ::testing::Test
{
protected:
    enum
    {
        kWidth = 128,
        kHeight = 64
    };

    void SetUp() override
    {
        // The process-wide capabilities go back to what they were without this device.
        saved = GetGLESCapabilities();
        if (!host.Start(3, kWidth, kHeight))
            GTEST_SKIP() << "no GLES 3 context: " << (host.context ? host.context->Error() : "");
        device = static_cast<GfxDeviceGLES30*>(&GetGfxDevice());
    }
    void TearDown() override
    {
        host.Stop();
        GetGLESCapabilities() = saved;
    }

    std::vector<uint8_t> ReadPixels(int x, int y, int w, int h)
    {
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
        device->CaptureScreenshot(x, y, w, h, pixels.data());
        return pixels;
    }

    void UseUntransformedVertexColors() { UseUntransformedVertexColorsOn(*device, kWidth, kHeight); }

    DataBufferPoolGLES30& Pool() { return DataBufferPoolGLES30::Get(); }

    GLESDeviceHost host;
    GfxDeviceGLES30* device = nullptr;
    GfxCapabilitiesGLES saved;
};

// The GL error flags, read and cleared.
inline GLenum TakeGLError()
{
    GLenum first = GL_NO_ERROR;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (first == GL_NO_ERROR)
            first = e;
    return first;
}
