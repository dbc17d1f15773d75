// The shadow module's script side: whether this device can draw shadows.
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
bool SystemInfo_get_supportsShadows()
{
    // All three conditions must hold: render textures enabled, the depth format marked as
    // supported in the caps, and the platform check passed. Evaluation stops at the first failure,
    // so the caps go unread when render textures are off.
    return RenderTexture::IsEnabled() && GetGraphicsCaps().renderTextureFormatSupported[kRTFormatDepth] &&
           CheckPlatformSupportsShadows();
}

const InternalCallEntry kShadowInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsShadows", SystemInfo_get_supportsShadows),
};

const ModuleDescription kShadowBindingsModule = {
    .name = "shadowbindings",
    .internalCalls = kShadowInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaShadowBindings, kShadowBindingsModule)
