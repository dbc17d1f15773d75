// A GLES 2.0 device on a headless Mesa context, for the device's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "Platform/GLES/GLContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "tests/Support/LogCapture.h"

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

    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
    std::string report;
};

inline void ExpectPixel(const uint8_t* p, int r, int g, int b, int a)
{
    EXPECT_NEAR(p[0], r, 1);
    EXPECT_NEAR(p[1], g, 1);
    EXPECT_NEAR(p[2], b, 1);
    EXPECT_NEAR(p[3], a, 1);
}
