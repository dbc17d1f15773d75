// A camera test suite drawing on one GLES context and device of Size x Size,
// made once per suite as the player keeps one: the builtin textures are made
// once per process, so a process holds suites of one version only. Suite is
// the test class itself, so each suite has its own; Base is CameraTest or a
// fixture built on it. The OpenGL ES 3 device knows the back buffer only from
// the surfaces the display registers (until then it is 0 x 0, and every clear
// looks partial), so that suite registers a framebuffer of its own
// (GLES3BackBuffer) as the player's display does.
#pragma once
#include <GLES3/gl3.h>
#include <cstdlib>
#include <type_traits>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/FramebuffersGLES30.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Support/HeadlessGLContext.h"

// Colour and depth-stencil renderbuffers of size x size in a framebuffer
// registered with the OpenGL ES 3 device as its back buffer, and bound: what the
// player's display registers. Made after the device, destroyed before it.
struct GLES3BackBuffer
{
    void Make(int size)
    {
        glGenRenderbuffers(2, renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size, size);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
        color = CreateExternalColorSurfaceGLES30(nullptr, 0, renderbuffers[0], size, size, true, 1, true);
        depth = CreateExternalDepthSurfaceGLES30(nullptr, 0, renderbuffers[1], size, size, true, 1, true);
        RegisterExternalFramebufferGLES30(color, depth, framebuffer);
        SetBackBufferSurfacesAndBindGLES30(color, depth);
    }

    void Destroy()
    {
        if (framebuffer == 0)
            return;
        DestroyExternalColorSurfaceGLES30(color);
        DestroyExternalDepthSurfaceGLES30(depth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(2, renderbuffers);
        *this = {};
    }

    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};
    RenderSurfaceHandle color = nullptr, depth = nullptr;
};

template<class Suite, int Size, int Version = 2, class Base = CameraTest>
class CameraGLESSuite : public Base
{
    static_assert(Version == 2 || Version == 3, "OpenGL ES 2 or 3");

protected:
    using Device = std::conditional_t<Version == 3, GfxDeviceGLES30, GfxDeviceGLES20>;

    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context = new HeadlessGLContext(Version, Size, Size);
        if (!context->IsValid())
            return;
        if constexpr (Version == 3)
            RegisterGfxDeviceGLES30();
        else
            RegisterGfxDeviceGLES20();
        SetChosenRenderingInterface(Version);
        if (!InitializeGfxDevice())
            return;
        if constexpr (Version == 3)
            backBuffer.Make(Size);
        InitializeBuiltinTextures();
        device = static_cast<Device*>(&GetGfxDevice());
    }

    static void TearDownTestSuite()
    {
        if constexpr (Version == 3)
            backBuffer.Destroy();
        if (IsGfxDevice())
            CleanupGfxDevice();
        delete context;
        context = nullptr;
        device = nullptr;
    }

    // Skips without a device; otherwise the window and viewport cover the frame.
    void SetUp() override
    {
        Base::SetUp();
        if (device == nullptr)
            GTEST_SKIP() << "no EGL context or device";
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(Size), float(Size)));
        GetRenderManager().SetCurrentViewPort(RoundRectToInt(GetRenderManager().GetWindowRect()));
    }

    static inline GLES3BackBuffer backBuffer;
    static inline HeadlessGLContext* context = nullptr;
    static inline Device* device = nullptr;
};

template<class Suite, int Size>
using CameraGLES2Suite = CameraGLESSuite<Suite, Size, 2>;
