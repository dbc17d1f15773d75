// Screen-space shadow blur.
#include "Runtime/Camera/ShadowBlur.h"

#include <algorithm>
#include <string>
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Sample positions on the unit disc.
const float kBlurOffsets[8][2] = {
    {-0.957152f, -0.387798f},  {-0.799006f, 0.953368f}, {0.940856f, 0.726248f}, {0.59923f, -0.8810998f},
    {-0.288248f, -0.8555254f}, {0.038728f, 0.890072f},  {0.9541f, -0.130284f},  {-0.455428f, 0.317178f},
};

// Made on first use and kept for the process.
InstanceID s_BlurMaterial = 0;
InstanceID s_RotatedBlurMaterial = 0;
// Keeps the message to one per process, as the blur may be asked for each frame.
bool s_ReportedMissing = false;

struct BlurPropertyIDs
{
    int params = GetFastPropertyNameID("norva_ShadowBlurParams");
    int mainTex = GetFastPropertyNameID("_MainTex");
    int offsets[8];
    BlurPropertyIDs()
    {
        // Gives _BlurOffsets0 to _BlurOffsets7, one vector per disc sample; the names must match
        // those the two shaders declare.
        for (int i = 0; i < 8; ++i)
            offsets[i] = GetFastPropertyNameID(("_BlurOffsets" + std::to_string(i)).c_str());
    }
};

const BlurPropertyIDs& Ids()
{
    // Built on the first call instead of at static initialisation, so the property names are not
    // looked up before the engine is running.
    static const BlurPropertyIDs ids;
    return ids;
}
}

float GetShadowBlurScreenScale(int viewportWidth, int viewportHeight)
{
    // The product grows with the pixel count: 800 x 600 gives 1.25 x 1.25 = 1.5625, 1920 x 1080
    // gives 3 x 2.25 = 6.75 and is cut to 2, and 320 x 240 gives 0.25 and is raised to 1.
    const float scale = (float(viewportWidth) / 640.0f) * (float(viewportHeight) / 480.0f);
    return scale < 1.0f ? 1.0f : std::min(scale, 2.0f);
}

// The caller passes the source over and continues with the returned texture, which is the source
// itself when blurring is not possible. The new target is left as the active render texture; the
// earlier one is not restored.
RenderTexture* BlurScreenShadowMap(RenderTexture* source, float farPlane, float softness, float softnessFade)
{
    if (source == nullptr)
        return nullptr;
    Material* plain = GetHiddenMaterial(s_BlurMaterial, "Hidden/Shadow-ScreenBlur", "Shadow-ScreenBlur.shader");
    Material* rotated =
        GetHiddenMaterial(s_RotatedBlurMaterial, "Hidden/Shadow-ScreenBlurRotated", "Shadow-ScreenBlurRotated.shader");
    Material* material = plain;
    // The rotated shader is preferred when the device supports it, and takes a disc 0.8 times as
    // wide. The plain one is the fallback.
    if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported())
    {
        material = rotated;
        softness *= 0.8f;
    }
    if (material == nullptr)
    {
        // Shadows still fall, only with hard edges.
        if (!s_ReportedMissing)
            ErrorString("The screen-space shadow blur shaders are missing; soft shadows are drawn unblurred");
        s_ReportedMissing = true;
        return source;
    }
    const BlurPropertyIDs& ids = Ids();
    // Both values are divided by the far plane, so farPlane must not be zero. With far plane 100
    // and fade 1 the shader gets 0.002 and 0.04. They go to the global sheet, where whichever
    // shader was chosen can read them.
    Tintscript::GetGlobalPropertySheet().SetVectorComponents(ids.params, 0.2f / farPlane, 4.0f / farPlane * softnessFade, 0.0f,
                                                             0.0f);

    RenderTexture* target =
        GetRenderBufferManager().GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    // No render target or wireframe state has changed yet, so the source can simply be handed
    // back.
    if (target == nullptr)
        return source;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(target, 0, -1);
    // In wireframe mode the full-screen quad would be drawn as lines only, so the mode is switched
    // off and put back after the draw.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);

    const RectInt& viewport = GetRenderManager().GetCurrentViewPort();
    const float scale = GetShadowBlurScreenScale(viewport.width, viewport.height);
    {
        DeviceMatricesState matrices;
        const float clearColor[4] = {1.0f, 0.0f, 1.0f, 0.0f};
        device.Clear(kGfxClearColor, clearColor, 1.0f, 0);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);

        // Turns the unit disc into texture coordinates. Softness 4 at scale 2 gives k = 8, so the
        // first sample lies 8 x 0.957152, about 7.7 source texels, to the left whatever the
        // texture's size.
        const float k = softness * scale;
        Tintscript::PropertySheet* sheet = material->GetPropertySheet();
        for (int i = 0; i < 8; ++i)
            sheet->SetVector(ids.offsets[i], Vector4f(k * source->GetTexelSizeX() * kBlurOffsets[i][0],
                                                      k * source->GetTexelSizeY() * kBlurOffsets[i][1], 0.0f, 0.0f));
        material->SetTexture(ids.mainTex, source);
        if (material->SetPass(0) != nullptr)
        {
            device.ImmediateBegin(kPrimitiveQuads);
            // Corners double as texture coordinates, mapping the source one to one onto the
            // target; depth 0.1 lies within the range of the projection set above.
            const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
            for (const auto& corner : corners)
            {
                device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
                device.ImmediateVertex(corner[0], corner[1], 0.1f);
            }
            device.ImmediateEnd();
        }
        // The pool may destroy the source once it is back.
        material->SetTexture(ids.mainTex, nullptr);
    }
    // Released only after the quad has read it and the material has let go of it. The caller must
    // not use the source from here on.
    GetRenderBufferManager().ReleaseTempBuffer(source);
    device.SetWireframe(wireframe);
    return target;
}
