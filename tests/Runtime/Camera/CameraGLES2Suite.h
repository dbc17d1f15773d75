// A camera test suite drawing on one GLES2 context and device of Size x Size,
// made once per suite as the player keeps one: the builtin textures are made
// once per process. Suite is the test class itself, so each suite has its own.
#pragma once
#include <cstdlib>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Support/HeadlessGLContext.h"

template<class Suite, int Size>
class CameraGLES2Suite : public CameraTest
{
protected:
    static void SetUpTestSuite()
    {
        CameraTest::SetUpTestSuite();
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context = new HeadlessGLContext(2, Size, Size);
        if (!context->IsValid())
            return;
        RegisterGfxDeviceGLES20();
        SetChosenRenderingInterface(2);
        if (!InitializeGfxDevice())
            return;
        InitializeBuiltinTextures();
        device = static_cast<GfxDeviceGLES20*>(&GetGfxDevice());
    }

    static void TearDownTestSuite()
    {
        if (IsGfxDevice())
            CleanupGfxDevice();
        delete context;
        context = nullptr;
        device = nullptr;
    }

    // Skips without a device; otherwise the window and viewport cover the frame.
    void SetUp() override
    {
        CameraTest::SetUp();
        if (device == nullptr)
            GTEST_SKIP() << "no EGL context or device";
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(Size), float(Size)));
        GetRenderManager().SetCurrentViewPort(RoundRectToInt(GetRenderManager().GetWindowRect()));
    }

    static inline HeadlessGLContext* context = nullptr;
    static inline GfxDeviceGLES20* device = nullptr;
};
