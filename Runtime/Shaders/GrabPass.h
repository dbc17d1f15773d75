// What grab passes need of the current camera and of render textures. The
// render-texture module provides it; without it render textures are off and grab
// passes are unsupported.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/HookSlot.h"

class RenderTexture;

namespace Tintscript
{
class TexEnv;

class GrabPassServices
{
public:
    virtual ~GrabPassServices() = default;

    // Render textures can be made on this device.
    virtual bool AreRenderTexturesEnabled() = 0;
    // A camera is rendering; false outside camera rendering.
    virtual bool HasCurrentCamera() = 0;
    // The size of the active render texture; false when drawing to the screen.
    virtual bool GetActiveRenderTextureSize(int& width, int& height) = 0;
    // The current camera's pixel rectangle size, and its render rectangle rounded to pixels.
    virtual void GetCameraPixelSize(float& width, float& height) = 0;
    virtual void GetCameraRenderRectangle(int& x, int& y, int& width, int& height) = 0;
    virtual bool IsCameraHDR() = 0;
    virtual Matrix4x4f GetCameraProjectionMatrix() = 0;
    // A pooled temporary render texture, or null.
    virtual RenderTexture* GetTempBuffer(int width, int height, int depthBits, int colorFormat, int flags, int readWrite,
                                         int antiAliasing) = 0;
    virtual void ReleaseTempBuffer(RenderTexture* texture) = 0;
    // Copies a rectangle of the current target into the texture.
    virtual void GrabPixels(RenderTexture* texture, int x, int y, int width, int height) = 0;
    // The device draws render textures upright (no flip needed after a grab).
    virtual bool KeepsRenderTexturesUpright() = 0;
    virtual void SetFlipped(RenderTexture* texture, bool flipped) = 0;
    virtual void SetFilterMode(RenderTexture* texture, int mode) = 0;
    // Binds the texture as a global texture property; answers its environment.
    virtual TexEnv* SetGlobalProperty(RenderTexture* texture, int nameID) = 0;
};

HookSlot<GrabPassServices*>& GrabPassServicesSlot();
}
