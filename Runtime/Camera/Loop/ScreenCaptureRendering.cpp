// The screen capture's renderer: the window rectangle, the device's read-back
// and the super-size renders with jittered camera projections and sharpened
// textures.
#include "Runtime/Camera/Loop/ScreenCaptureRendering.h"

#include <cmath>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/ScreenCapture.h"

namespace
{
// Gives the screen capture its window rectangle and device read-back, and runs super-size captures
// in three steps. BeginSuperSize comes first: it remembers the on-screen cameras and the textures'
// mip biases, then sharpens mipmapped textures and raises the anisotropic limits. RenderJittered
// can then run repeatedly, shifting the remembered cameras' projections by the offset it is given.
// EndSuperSize puts everything back from the same lists and empties them. Objects are kept by
// instance ID and resolved at each use, so one destroyed between two steps is skipped.
class RenderingScreenCapture : public ScreenCaptureRenderer
{
public:
    void GetWindowRect(float& x, float& y, float& width, float& height) override
    {
        const Rectf& rect = GetRenderManager().GetWindowRect();
        x = rect.x;
        y = rect.y;
        width = rect.width;
        height = rect.height;
    }

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override
    {
        // Without a device the test stops here and the answer is false, before GetGfxDevice is
        // called.
        return IsGfxDevice() && GetGfxDevice().CaptureScreenshot(left, bottom, width, height, rgba32);
    }

    void BeginSuperSize(int superSize) override
    {
        m_Cameras.clear();
        for (InstanceID id : GetRenderManager().GetOnscreenCameras())
            if (Camera* camera = PPtr<Camera>(id).Resolve())
                m_Cameras.push_back({id, camera->GetNormalizedViewportRect()});
        m_Textures.clear();
        std::vector<Object*> textures;
        FindAllDerivedObjects(kClassTexture, &textures, false);
        // A factor of 1 gives -1 and a factor of 4 gives -3. The factor must be above zero for the
        // logarithm to be finite.
        const float sharpen = -1.0f - std::log2(float(superSize));
        for (Object* object : textures)
        {
            Texture& texture = *static_cast<Texture*>(object);
            // The bias is stored before it is changed, so the list holds the original value to
            // restore.
            m_Textures.push_back({texture.GetInstanceID(), texture.GetMipMapBias()});
            if (texture.HasMipMap())
                texture.SetMipMapBias(texture.GetMipMapBias() + sharpen);
            texture.ApplySettings();
        }
        // The old limits must be read before the next call overwrites them, or EndSuperSize could
        // not restore them.
        Texture::GetGlobalAnisotropicFilteringLimits(m_AnisoMinimum, m_AnisoMaximum);
        Texture::SetGlobalAnisotropicFilteringLimits(16, 16);
    }

    void RenderJittered(float offsetX, float offsetY) override
    {
        for (const RememberedCamera& remembered : m_Cameras)
        {
            Camera* camera = PPtr<Camera>(remembered.id).Resolve();
            if (camera == nullptr)
                continue;
            // Drops the jitter of the previous call; without this the offsets would add up from
            // one render to the next.
            camera->ResetProjectionMatrix();
            const Rectf pixels = camera->GetPixelRect();
            Matrix4x4f projection = camera->GetProjectionMatrix();
            ApplyCaptureProjectionJitter(projection, camera->GetOrthographic(), offsetX, offsetY, pixels.width, pixels.height);
            camera->SetProjectionMatrix(projection);
        }
        GetRenderManager().RenderCameras();
        // The GUI and then the overlay are drawn after the cameras, so they land on top. An empty
        // hook is skipped.
        if (void (*repaint)() = GuiLoopHooksSlot().Table().repaint)
            repaint();
        if (PlayerLoopHook overlay = CanvasLoopHooksSlot().Table().renderOverlay)
            overlay();
    }

    void EndSuperSize() override
    {
        Texture::SetGlobalAnisotropicFilteringLimits(m_AnisoMinimum, m_AnisoMaximum);
        for (const RememberedTexture& remembered : m_Textures)
        {
            if (Texture* texture = PPtr<Texture>(remembered.id).Resolve())
            {
                // Sets the remembered value instead of subtracting the sharpening, so no rounding
                // error is left behind.
                texture->SetMipMapBias(remembered.bias);
                texture->ApplySettings();
            }
        }
        for (const RememberedCamera& remembered : m_Cameras)
        {
            if (Camera* camera = PPtr<Camera>(remembered.id).Resolve())
            {
                camera->SetNormalizedViewportRect(remembered.viewport);
                // Removes the jitter of the last RenderJittered call.
                camera->ResetProjectionMatrix();
            }
        }
        m_Cameras.clear();
        m_Textures.clear();
    }

private:
    struct RememberedCamera
    {
        InstanceID id;
        Rectf viewport;
    };
    struct RememberedTexture
    {
        InstanceID id;
        float bias;
    };
    std::vector<RememberedCamera> m_Cameras;
    std::vector<RememberedTexture> m_Textures;
    int m_AnisoMinimum = -1;
    int m_AnisoMaximum = -1;
};
}

ScreenCaptureRenderer& GetRenderingScreenCapture()
{
    // Built on the first call and shared by every caller, so only one super-size capture can be in
    // progress at a time.
    static RenderingScreenCapture s_Capture;
    return s_Capture;
}
