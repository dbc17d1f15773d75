// A camera test drawing on the OpenGL ES 2.0 device (Mesa llvmpipe, headless):
// the vertex-colour program bound, the frame cleared to black, culling off.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Runtime/Filters/Mesh/VertexColorProgram.h"
#include "tests/Support/HeadlessGLContext.h"

// Brings up a headless context and the ES 2.0 device on it, then creates and binds the
// vertex-colour program, so that a derived test has only to set its matrices and draw. The derived
// class passes the size of the context. TearDown releases things from the top down: scene objects,
// program, device, context.
class VertexColorGLESTest : public CameraTest
{
protected:
    VertexColorGLESTest(int width, int height)
        : width(width)
        , height(height)
    {
    }

    void SetUp() override
    {
        // The last argument, 0, keeps a platform already chosen in the environment. It has to be
        // set before the context is created.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context.reset(new HeadlessGLContext(2, width, height));
        if (!context->IsValid())
            GTEST_SKIP() << "no EGL context: " << context->Error();
        RegisterGfxDeviceGLES20();
        SetChosenRenderingInterface(2);
        ASSERT_TRUE(InitializeGfxDevice());
        device = static_cast<GfxDeviceGLES20*>(&GetGfxDevice());
        // The call also fills output: SetProgram takes its parameters below, and a test can draw
        // with its channelBinding.
        program.reset(device->CreateGpuProgram(kVertexColorProgram, output));
        ASSERT_NE(program, nullptr);
        device->SetProgram(static_cast<GlslGpuProgramGLES*>(program.get()), output.parameters.get());
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        GfxRasterState raster;
        raster.cullMode = 0;
        device->SetRasterState(device->CreateRasterState(raster));
    }
    void TearDown() override
    {
        // The render manager lets go of the camera before the base class takes the scene down.
        GetRenderManager().SetCurrentCamera(nullptr);
        CameraTest::TearDown();
        // The program goes while its device and context still exist.
        program.reset();
        if (IsGfxDevice())
            CleanupGfxDevice();
        context.reset();
    }
    // SetUp's early ends (no EGL, a failed assertion) leave nothing to draw with.
    bool Ready() const { return device != nullptr && program != nullptr; }

    const int width;
    const int height;
    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program;
};
