// Internal calls of the managed QualitySettings: the quality levels, the
// settings of the current level, the device's queued-frame limit and the
// colour spaces.
#include <algorithm>
#include <vector>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
// Without a quality manager (a data folder that has none) the getters answer
// zero and the setters do nothing.
#define QUALITY_GET(name, type, field)                                          \
    type QualitySettings_get_##name()                                           \
    {                                                                           \
        const QualitySettings* quality = GetQualitySettingsPtr();               \
        return quality != nullptr ? type(quality->GetCurrent().field) : type(); \
    }
#define QUALITY_SET(name, type, setter)                         \
    void QualitySettings_set_##name(type value)                 \
    {                                                           \
        if (QualitySettings* quality = GetQualitySettingsPtr()) \
            quality->setter(value);                             \
    }

ScriptingArrayPtr QualitySettings_get_names()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const std::vector<std::string> names = quality != nullptr ? quality->GetQualitySettingsNames() : std::vector<std::string>();
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, sizeof(ScriptingStringPtr), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayElementObject(array, int(i),
                                       reinterpret_cast<ScriptingObjectPtr>(CreateScriptingStringFromStdString(names[i])));
    return array;
}

int CurrentIndex()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrentIndex() : 0;
}

void SelectLevel(int index, bool expensive)
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetCurrentIndex(index, expensive);
}

int QualitySettings_GetQualityLevel() { return CurrentIndex(); }
void QualitySettings_SetQualityLevel(int index, bool expensive) { SelectLevel(index, expensive); }
int QualitySettings_get_currentLevel() { return CurrentIndex(); }
void QualitySettings_set_currentLevel(int index) { SelectLevel(index, true); }
void QualitySettings_IncreaseLevel(bool expensive) { SelectLevel(CurrentIndex() + 1, expensive); }
void QualitySettings_DecreaseLevel(bool expensive) { SelectLevel(CurrentIndex() - 1, expensive); }

QUALITY_GET(pixelLightCount, int, pixelLightCount)
QUALITY_SET(pixelLightCount, int, SetPixelLightCount)
QUALITY_GET(shadowProjection, int, shadowProjection)
QUALITY_SET(shadowProjection, int, SetShadowProjection)
QUALITY_GET(shadowCascades, int, shadowCascades)
QUALITY_SET(shadowCascades, int, SetShadowCascades)
QUALITY_GET(shadowDistance, float, shadowDistance)
QUALITY_SET(shadowDistance, float, SetShadowDistance)
QUALITY_GET(masterTextureLimit, int, textureQuality)
QUALITY_SET(masterTextureLimit, int, SetMasterTextureLimit)
QUALITY_GET(anisotropicFiltering, int, anisotropicTextures)
QUALITY_SET(anisotropicFiltering, int, SetAnisotropicTextures)
QUALITY_GET(lodBias, float, lodBias)
QUALITY_SET(lodBias, float, SetLODBias)
QUALITY_GET(maximumLODLevel, int, maximumLODLevel)
QUALITY_SET(maximumLODLevel, int, SetMaximumLODLevel)
QUALITY_GET(particleRaycastBudget, int, particleRaycastBudget)
QUALITY_SET(particleRaycastBudget, int, SetParticleRaycastBudget)
QUALITY_GET(softVegetation, bool, softVegetation)
QUALITY_SET(softVegetation, bool, SetSoftVegetation)
QUALITY_GET(vSyncCount, int, vSyncCount)
QUALITY_SET(vSyncCount, int, SetVSyncCount)
QUALITY_GET(antiAliasing, int, antiAliasing)
QUALITY_SET(antiAliasing, int, SetAntiAliasing)
QUALITY_GET(blendWeights, int, blendWeights)
QUALITY_SET(blendWeights, int, SetBlendWeights)

int QualitySettings_get_maxQueuedFrames() { return GetGfxDevice().GetMaxBufferedFrames(); }
void QualitySettings_set_maxQueuedFrames(int frames) { GetGfxDevice().SetMaxBufferedFrames(std::clamp(frames, -1, 10)); }

int QualitySettings_get_desiredColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->m_ActiveColorSpace : 0;
}

int QualitySettings_get_activeColorSpace() { return GetActiveColorSpace(); }

#define QUALITY_CALL(name) NORVA_BINDING("NorvaEngine.QualitySettings::" #name, QualitySettings_##name)

const InternalCallEntry kQualitySettingsInternalCalls[] = {
    QUALITY_CALL(get_names),
    QUALITY_CALL(GetQualityLevel),
    QUALITY_CALL(SetQualityLevel),
    QUALITY_CALL(get_currentLevel),
    QUALITY_CALL(set_currentLevel),
    QUALITY_CALL(IncreaseLevel),
    QUALITY_CALL(DecreaseLevel),
    QUALITY_CALL(get_pixelLightCount),
    QUALITY_CALL(set_pixelLightCount),
    QUALITY_CALL(get_shadowProjection),
    QUALITY_CALL(set_shadowProjection),
    QUALITY_CALL(get_shadowCascades),
    QUALITY_CALL(set_shadowCascades),
    QUALITY_CALL(get_shadowDistance),
    QUALITY_CALL(set_shadowDistance),
    QUALITY_CALL(get_masterTextureLimit),
    QUALITY_CALL(set_masterTextureLimit),
    QUALITY_CALL(get_anisotropicFiltering),
    QUALITY_CALL(set_anisotropicFiltering),
    QUALITY_CALL(get_lodBias),
    QUALITY_CALL(set_lodBias),
    QUALITY_CALL(get_maximumLODLevel),
    QUALITY_CALL(set_maximumLODLevel),
    QUALITY_CALL(get_particleRaycastBudget),
    QUALITY_CALL(set_particleRaycastBudget),
    QUALITY_CALL(get_softVegetation),
    QUALITY_CALL(set_softVegetation),
    QUALITY_CALL(get_vSyncCount),
    QUALITY_CALL(set_vSyncCount),
    QUALITY_CALL(get_antiAliasing),
    QUALITY_CALL(set_antiAliasing),
    QUALITY_CALL(get_blendWeights),
    QUALITY_CALL(set_blendWeights),
    QUALITY_CALL(get_maxQueuedFrames),
    QUALITY_CALL(set_maxQueuedFrames),
    QUALITY_CALL(get_desiredColorSpace),
    QUALITY_CALL(get_activeColorSpace),
};

const ModuleDescription kQualitySettingsBindingsModule = {
    .name = "qualitysettingsbindings",
    .internalCalls = kQualitySettingsInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsQualitySettings, kQualitySettingsBindingsModule)
