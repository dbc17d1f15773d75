// What the shaders' grab passes ask of render textures, the pool and (through
// the cameras' slot) the current camera.
#include "Runtime/Graphics/RenderTexture/GrabPassServices.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureHooks.h"

namespace
{
// Looked up again at each call. The functions in the table may be unset, so the callers below test
// each pointer before using it.
const RenderTextureCameraHooks& Cameras() { return RenderTextureCameraHooksSlot().Table(); }

// False means either that the function is unset or that it reported no rectangle; an unset
// function leaves rect as it was.
bool CurrentCameraPixelRect(ScreenRect& rect)
{
    return Cameras().getCurrentCameraPixelRect != nullptr && Cameras().getCurrentCameraPixelRect(rect);
}

class RenderTextureGrabPassServices : public Tintscript::GrabPassServices
{
public:
    bool AreRenderTexturesEnabled() override { return RenderTexture::IsEnabled(); }
    bool HasCurrentCamera() override
    {
        // The rectangle itself is dropped; being able to get one is what counts as having a
        // camera.
        ScreenRect rect;
        return CurrentCameraPixelRect(rect);
    }
    bool GetActiveRenderTextureSize(int& width, int& height) override
    {
        const RenderTexture* active = RenderTexture::GetActive();
        // Without an active render texture the outputs are left untouched, so the caller must
        // check the result before reading them.
        if (active == nullptr)
            return false;
        width = active->GetWidth();
        height = active->GetHeight();
        return true;
    }
    void GetCameraPixelSize(float& width, float& height) override
    {
        ScreenRect rect;
        // The result is not checked: with the function unset, the size is that of a default
        // ScreenRect. HasCurrentCamera tells the two cases apart.
        CurrentCameraPixelRect(rect);
        width = rect.width;
        height = rect.height;
    }
    void GetCameraRenderRectangle(int& x, int& y, int& width, int& height) override
    {
        const ScreenRect rect =
            Cameras().getCurrentCameraRenderRect != nullptr ? Cameras().getCurrentCameraRenderRect() : ScreenRect();
        RoundScreenRect(rect, x, y, width, height);
    }
    bool IsCameraHDR() override { return Cameras().isCurrentCameraHDR != nullptr && Cameras().isCurrentCameraHDR(); }
    Matrix4x4f GetCameraProjectionMatrix() override
    {
        // Falls back to identity, so the caller gets a usable matrix even when the cameras' module
        // has not filled the slot.
        if (Cameras().getCurrentCameraProjectionMatrix != nullptr)
            return Cameras().getCurrentCameraProjectionMatrix();
        Matrix4x4f identity;
        identity.SetIdentity();
        return identity;
    }
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, int flags, int readWrite,
                                 int antiAliasing) override
    {
        // Can return null, for example when a size relative to the camera is asked for and there
        // is none. A texture obtained here goes back through ReleaseTempBuffer, or it stays marked
        // as taken.
        return GetRenderBufferManager().GetTempBuffer(width, height, depthFormat, colorFormat, uint32_t(flags), readWrite,
                                                      antiAliasing);
    }
    void ReleaseTempBuffer(RenderTexture* texture) override { GetRenderBufferManager().ReleaseTempBuffer(texture); }
    void GrabPixels(RenderTexture* texture, int x, int y, int width, int height) override
    {
        RenderTexture::GrabPixels(texture, x, y, width, height);
    }
    // Devices with OpenGL-style coordinates draw render textures the right way up.
    bool KeepsRenderTexturesUpright() override { return IsGfxDevice() && GetGfxDevice().UsesOpenGLTextureCoords(); }
    // The second argument has the opposite sense: flipped = true passes false.
    void SetFlipped(RenderTexture* texture, bool flipped) override { RenderTexture::SetTexelHeightSign(texture, !flipped); }
    void SetFilterMode(RenderTexture* texture, int mode) override { texture->SetFilterMode(mode); }
    Tintscript::TexEnv* SetGlobalProperty(RenderTexture* texture, int nameID) override
    {
        return texture->SetGlobalProperty(nameID);
    }
};

// Holds no data of its own, so one shared instance serves all callers.
RenderTextureGrabPassServices s_GrabPassServices;
}

Tintscript::GrabPassServices& GetRenderTextureGrabPassServices() { return s_GrabPassServices; }
