/*
 * Makes GLES devices that share one context: registration stores the context and installs two
 * factories, and each factory attaches the same handlers to its new device. The handlers take no
 * arguments and read the stored pointer when called, so registering another context also redirects
 * devices made earlier.
 */
#include "Runtime/GraphicsDevices/gles/ContextHandlersGLES.h"

#include "Platform/GLES/GLESContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"

namespace
{
GLESContext* s_Context = nullptr;

void MakeCurrent() { GLESContext::SetCurrent(s_Context); }
void Release() { GLESContext::SetCurrent(nullptr); }

GfxDevice* WithHandlers(GfxDeviceGLES* device)
{
    device->SetContextHandlers(&MakeCurrent, &Release, nullptr);
    return device;
}

GfxDevice* CreateGLES20() { return WithHandlers(new GfxDeviceGLES20()); }

GfxDevice* CreateGLES30()
{
    // Capabilities are detected before the device is constructed, so its constructor can already
    // read them.
    DetectCapsGLES30(GetGLESCapabilities());
    return WithHandlers(new GfxDeviceGLES30());
}
}

void RegisterGfxDevicesGLESOnContext(GLESContext* context)
{
    s_Context = context;
    RegisterGfxDeviceGLES20();
    RegisterGfxDeviceGLES30();
    RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES20, &CreateGLES20);
    RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES30, &CreateGLES30);
}
