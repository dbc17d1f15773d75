#pragma once

#include <cstdlib>
#include <memory>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "tests/Support/HeadlessGLContext.h"

// A surfaceless EGL context of the given size with the GLES2 device started on
// it, as the player's display makes them; null when either cannot start. The
// context must outlive the device.
inline GfxDeviceGLES20* StartHeadlessGLES2(std::unique_ptr<HeadlessGLContext>& context, int width, int height)
{
    setenv("EGL_PLATFORM", "surfaceless", 0);
    context.reset(new HeadlessGLContext(2, width, height));
    if (!context->IsValid())
        return nullptr;
    RegisterGfxDeviceGLES20();
    SetChosenRenderingInterface(2);
    if (!InitializeGfxDevice())
        return nullptr;
    return static_cast<GfxDeviceGLES20*>(&GetGfxDevice());
}
