// Test support: the engine's GLES device for a headless context, made directly
// or behind the client device (with its render worker thread, or without a
// worker thread), so that one scene can be drawn the three ways. Behind a
// client the device's context moves between the threads through its context
// handlers.
#pragma once

#include <cstdlib>
#include <string>
#include "Platform/GLES/GLESContext.h"
#include "Runtime/GraphicsDevices/gles/ContextHandlersGLES.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"

enum class GLESDeviceWay
{
    Direct,
    ThreadedClient,
    NonThreadedClient,
};

inline const char* GLESDeviceWayName(GLESDeviceWay way)
{
    switch (way)
    {
    case GLESDeviceWay::Direct:
        return "Direct";
    case GLESDeviceWay::ThreadedClient:
        return "ThreadedClient";
    default:
        return "NonThreadedClient";
    }
}

class GLESClientHost
{
public:
    bool Start(int version, int width, int height, GLESDeviceWay way)
    {
        if (way == GLESDeviceWay::Direct)
            return host.Start(version, width, height);
        setenv("EGL_PLATFORM", "surfaceless", 0);
        host.context.reset(new HeadlessGLContext(version, width, height));
        if (!host.context->IsValid())
            return false;
        RegisterGfxDevicesGLESOnContext(host.context->GetContext());
        LogCapture log;
        const uint32_t flags = way == GLESDeviceWay::ThreadedClient ? uint32_t(kGfxClientThreaded) : 0u;
        GfxDevice* client =
            CreateClientGfxDevice(version == 2 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES30, flags, 0, nullptr);
        for (const std::string& p : log.Prints())
            host.report += p;
        if (client == nullptr)
            return false;
        SetGfxDevice(client);
        return true;
    }
    // The client first (it stops the worker and destroys the real device on this thread).
    void Stop() { host.Stop(); }

    GLESDeviceHost host;
};
