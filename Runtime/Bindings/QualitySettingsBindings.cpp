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
// The value goes to the setter as it came, so any range check has to be in the setter. The
// function name is pasted together from the property name, and the table at the end must spell it
// the same way: a new property needs its macro line and its table entry.
#define QUALITY_SET(name, type, setter)                         \
    void QualitySettings_set_##name(type value)                 \
    {                                                           \
        if (QualitySettings* quality = GetQualitySettingsPtr()) \
            quality->setter(value);                             \
    }

// Builds a new managed array on each call, so a script that changes the result does not change the
// levels.
ScriptingArrayPtr QualitySettings_get_names()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without a manager the list is empty, and the script gets an array of length zero rather than
    // null.
    const std::vector<std::string> names = quality != nullptr ? quality->GetQualitySettingsNames() : std::vector<std::string>();
    // The elements are references to strings, hence the pointer size as element size, not the size
    // of any text.
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, sizeof(ScriptingStringPtr), int(names.size()));
    // Each string goes into the array as soon as it is created, so the array already refers to it
    // when the next string is allocated. The cast is needed because the element setter takes a
    // plain object pointer. The order of the names is kept: element i is the name at index i, the
    // order a script would match against level indices.
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayElementObject(array, int(i),
                                       reinterpret_cast<ScriptingObjectPtr>(CreateScriptingStringFromStdString(names[i])));
    return array;
}

// Shared by both managed spellings of the current level and by the two step calls. The 0 given
// without a manager is also the index of the first level, so a caller cannot tell the two cases
// apart.
int CurrentIndex()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrentIndex() : 0;
}

// The one route by which this code changes the level. The index is passed on unchecked, so its
// limits are up to SetCurrentIndex; the expensive flag is likewise only forwarded.
void SelectLevel(int index, bool expensive)
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetCurrentIndex(index, expensive);
}

int QualitySettings_GetQualityLevel() { return CurrentIndex(); }
void QualitySettings_SetQualityLevel(int index, bool expensive) { SelectLevel(index, expensive); }
// Same answer as GetQualityLevel, under the property's name.
int QualitySettings_get_currentLevel() { return CurrentIndex(); }
// A property setter has no room for a second argument, so expensive is fixed to true here. A
// script that wants to pass false has to use SetQualityLevel.
void QualitySettings_set_currentLevel(int index) { SelectLevel(index, true); }
// Reads the current index and asks for the next one: from level 2 it requests 3. On the last level
// the request equals the number of levels, and it reaches SetCurrentIndex in that form.
void QualitySettings_IncreaseLevel(bool expensive) { SelectLevel(CurrentIndex() + 1, expensive); }
// The mirror of IncreaseLevel: from level 2 it requests 1, and from level 0 it requests -1, again
// with no clamp on this side.
void QualitySettings_DecreaseLevel(bool expensive) { SelectLevel(CurrentIndex() - 1, expensive); }

// In each pair the getter names a field of the current level's settings, while the setter names a
// method of the manager, so writes go through the manager's own code and never straight into the
// field. The two sides need not share a name with the property: masterTextureLimit reads
// textureQuality, and anisotropicFiltering reads anisotropicTextures. The type is applied to the
// field as a conversion, so a field of another arithmetic or enum type still reaches the script as
// the int, float or bool listed here.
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
// Both ends of the range are allowed: 3 stays 3, 25 becomes 10 and -7 becomes -1. The limit
// belongs to the graphics device and not to a quality level, so this call does not consult the
// quality manager.
void QualitySettings_set_maxQueuedFrames(int frames) { GetGfxDevice().SetMaxBufferedFrames(std::clamp(frames, -1, 10)); }

// Reads the value stored in the player settings, or 0 when there are none, despite the field's
// name.
int QualitySettings_get_desiredColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->m_ActiveColorSpace : 0;
}

// Asks GetActiveColorSpace instead of reading the player settings here, so the two colour space
// properties come by different routes and should not be merged into one.
int QualitySettings_get_activeColorSpace() { return GetActiveColorSpace(); }

// The property functions named here are produced by QUALITY_GET and QUALITY_SET, so a text search
// for one such as QualitySettings_get_lodBias finds only its entry in this table; the body is in
// the macro. A misspelt function name fails to compile, but a misspelt managed name is just a
// string to the compiler.
const InternalCallEntry kQualitySettingsInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.QualitySettings::get_names", QualitySettings_get_names),
    NORVA_BINDING("NorvaEngine.QualitySettings::GetQualityLevel", QualitySettings_GetQualityLevel),
    NORVA_BINDING("NorvaEngine.QualitySettings::SetQualityLevel", QualitySettings_SetQualityLevel),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_currentLevel", QualitySettings_get_currentLevel),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_currentLevel", QualitySettings_set_currentLevel),
    NORVA_BINDING("NorvaEngine.QualitySettings::IncreaseLevel", QualitySettings_IncreaseLevel),
    NORVA_BINDING("NorvaEngine.QualitySettings::DecreaseLevel", QualitySettings_DecreaseLevel),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_pixelLightCount", QualitySettings_get_pixelLightCount),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_pixelLightCount", QualitySettings_set_pixelLightCount),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_shadowProjection", QualitySettings_get_shadowProjection),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_shadowProjection", QualitySettings_set_shadowProjection),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_shadowCascades", QualitySettings_get_shadowCascades),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_shadowCascades", QualitySettings_set_shadowCascades),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_shadowDistance", QualitySettings_get_shadowDistance),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_shadowDistance", QualitySettings_set_shadowDistance),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_masterTextureLimit", QualitySettings_get_masterTextureLimit),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_masterTextureLimit", QualitySettings_set_masterTextureLimit),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_anisotropicFiltering", QualitySettings_get_anisotropicFiltering),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_anisotropicFiltering", QualitySettings_set_anisotropicFiltering),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_lodBias", QualitySettings_get_lodBias),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_lodBias", QualitySettings_set_lodBias),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_maximumLODLevel", QualitySettings_get_maximumLODLevel),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_maximumLODLevel", QualitySettings_set_maximumLODLevel),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_particleRaycastBudget", QualitySettings_get_particleRaycastBudget),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_particleRaycastBudget", QualitySettings_set_particleRaycastBudget),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_softVegetation", QualitySettings_get_softVegetation),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_softVegetation", QualitySettings_set_softVegetation),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_vSyncCount", QualitySettings_get_vSyncCount),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_vSyncCount", QualitySettings_set_vSyncCount),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_antiAliasing", QualitySettings_get_antiAliasing),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_antiAliasing", QualitySettings_set_antiAliasing),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_blendWeights", QualitySettings_get_blendWeights),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_blendWeights", QualitySettings_set_blendWeights),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_maxQueuedFrames", QualitySettings_get_maxQueuedFrames),
    NORVA_BINDING("NorvaEngine.QualitySettings::set_maxQueuedFrames", QualitySettings_set_maxQueuedFrames),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_desiredColorSpace", QualitySettings_get_desiredColorSpace),
    NORVA_BINDING("NorvaEngine.QualitySettings::get_activeColorSpace", QualitySettings_get_activeColorSpace),
};

// Has no initialize hook: the functions look up the manager, settings or device on every call, so
// there is nothing to prepare.
const ModuleDescription kQualitySettingsBindingsModule = {
    .name = "qualitysettingsbindings",
    .internalCalls = kQualitySettingsInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsQualitySettings, kQualitySettingsBindingsModule)
