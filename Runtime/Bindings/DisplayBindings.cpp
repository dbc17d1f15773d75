// Internal calls of the managed Display. This player drives one screen, so every
// display handle answers for the screen manager's rendering surface and the
// device's back buffer.
#include <cstdint>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"

namespace
{
// The managed RenderBuffer: a 32-bit word, then the buffer's native pointer.
struct ScriptingRenderBuffer
{
    int32_t renderTextureInstanceID;
    void* bufferPointer;
};

void SurfaceSize(int* width, int* height)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    *width = screen != nullptr ? screen->GetWidth() : 0;
    *height = screen != nullptr ? screen->GetHeight() : 0;
}

void Display_GetSystemExtImpl(void*, int* width, int* height) { SurfaceSize(width, height); }
void Display_GetRenderingExtImpl(void*, int* width, int* height) { SurfaceSize(width, height); }

// The surface's colour and depth buffers are the device's back buffer; null
// before a device exists.
void Display_GetRenderingBuffersImpl(void*, ScriptingRenderBuffer* color, ScriptingRenderBuffer* depth)
{
    color->renderTextureInstanceID = 0;
    depth->renderTextureInstanceID = 0;
    color->bufferPointer = IsGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface() : nullptr;
    depth->bufferPointer = IsGfxDevice() ? GetGfxDevice().GetBackBufferDepthSurface() : nullptr;
}

void Display_SetRenderingResolutionImpl(void*, int width, int height)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, screen->GetIsFullscreen(), 0);
}

void Display_ActivateDisplayImpl(void*) {}

const InternalCallEntry kDisplayInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Display::GetSystemExtImpl", Display_GetSystemExtImpl),
    NORVA_BINDING("NorvaEngine.Display::GetRenderingExtImpl", Display_GetRenderingExtImpl),
    NORVA_BINDING("NorvaEngine.Display::GetRenderingBuffersImpl", Display_GetRenderingBuffersImpl),
    NORVA_BINDING("NorvaEngine.Display::SetRenderingResolutionImpl", Display_SetRenderingResolutionImpl),
    NORVA_BINDING("NorvaEngine.Display::ActivateDisplayImpl", Display_ActivateDisplayImpl),
};

const ModuleDescription kDisplayBindingsModule = {
    .name = "displaybindings",
    .internalCalls = kDisplayInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsDisplay, kDisplayBindingsModule)
