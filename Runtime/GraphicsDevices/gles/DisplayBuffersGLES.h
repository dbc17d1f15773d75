// The engine's side of the platform's OpenGL ES display surfaces: engine render
// surfaces wrapping the platform's GL names, the framebuffer each pair is drawn
// through, the back buffer and current target, and the full-target copy of a
// scaled frame. API number 2 or 3 picks the device's surface kind: the 2.0
// device's surfaces, or the 3.0 device's (which may be made before the device).
#pragma once

#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// Creates a colour surface for a GL texture or renderbuffer, or rebuilds old in
// place (same handle). A texture gets a texture ID of its own. A non-zero flag
// marks the surface as a back buffer (never destroyed by the device).
RenderSurfaceHandle CreateEngineColorBufferGLES(int api, RenderSurfaceHandle old, unsigned texture, unsigned renderbuffer,
                                                int width, int height, bool color32Bit, int samples, int flag);
RenderSurfaceHandle CreateEngineDepthBufferGLES(int api, RenderSurfaceHandle old, unsigned texture, unsigned renderbuffer,
                                                int width, int height, bool depth24Bit, int samples, int flag);
void DestroyEngineColorBufferGLES(int api, RenderSurfaceHandle handle);
void DestroyEngineDepthBufferGLES(int api, RenderSurfaceHandle handle);
// The pair is drawn through framebuffer (made and owned by the platform layer).
void RegisterEngineFramebufferGLES(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth, unsigned framebuffer);
// Makes the pair the device's current target.
void SetRenderTargetGLES(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth);
// Makes the pair the device's back buffer and its active target (on 2.0,
// cleared when first bound).
void SetMainDisplayBackBuffer(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth);
// Draws the texture (sourceWidth x sourceHeight) over the whole current target
// (destinationWidth x destinationHeight), filtered; device state is unchanged.
void BlitToScreenGLES(unsigned texture, int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);
// The platform's present step, called by the device after each presented frame;
// the application shell fills it.
struct GLESPresentHooks
{
    void (*present)() = nullptr;
};
HookSlot<GLESPresentHooks>& GLESPresentHooksSlot(); // "appshell"
// The GL names behind a 2.0 device's engine surface (0 when none): for tests and the capture path.
unsigned GetEngineSurfaceTextureGLES(RenderSurfaceHandle handle);
unsigned GetEngineSurfaceRenderbufferGLES(RenderSurfaceHandle handle);
