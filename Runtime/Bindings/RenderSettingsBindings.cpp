// Internal calls of the managed RenderSettings (fog, ambient light, halo and
// flare strength, skybox of the loaded scene) and LightmapSettings (the
// scene's lightmaps and their mode).
#include <string>
#include <vector>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Without the scene's manager (a data folder that has none) the getters answer
// zero and the setters do nothing.
#define SETTINGS_GET(name, type, expression)                              \
    type RenderSettings_get_##name()                                      \
    {                                                                     \
        const RenderSettings* settings = GetRenderSettingsPtr();          \
        return settings != nullptr ? type(settings->expression) : type(); \
    }
#define SETTINGS_SET(name, type, setter)                       \
    void RenderSettings_set_##name(type value)                 \
    {                                                          \
        if (RenderSettings* settings = GetRenderSettingsPtr()) \
            settings->setter(value);                           \
    }

SETTINGS_GET(fog, bool, GetFog())
SETTINGS_SET(fog, bool, SetFog)
SETTINGS_GET(fogMode, int, GetFogMode())
SETTINGS_SET(fogMode, int, SetFogMode)
SETTINGS_GET(fogDensity, float, GetFogDensity())
SETTINGS_SET(fogDensity, float, SetFogDensity)
SETTINGS_GET(fogStartDistance, float, GetLinearFogStart())
SETTINGS_SET(fogStartDistance, float, SetLinearFogStart)
SETTINGS_GET(fogEndDistance, float, GetLinearFogEnd())
SETTINGS_SET(fogEndDistance, float, SetLinearFogEnd)
SETTINGS_GET(haloStrength, float, GetHaloStrength())
SETTINGS_SET(haloStrength, float, SetHaloStrength)
SETTINGS_GET(flareStrength, float, GetFlareStrength())
SETTINGS_SET(flareStrength, float, SetFlareStrength)
SETTINGS_GET(flareFadeSpeed, float, GetFlareFadeSpeed())
SETTINGS_SET(flareFadeSpeed, float, SetFlareFadeSpeed)

void RenderSettings_INTERNAL_get_fogColor(ColorRGBAf* out)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    *out = settings != nullptr ? settings->GetFogColor() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}
void RenderSettings_INTERNAL_set_fogColor(const ColorRGBAf* value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogColor(*value);
}
void RenderSettings_INTERNAL_get_ambientLight(ColorRGBAf* out)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    *out = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}
void RenderSettings_INTERNAL_set_ambientLight(const ColorRGBAf* value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientLight(*value);
}

ScriptingObjectPtr RenderSettings_get_skybox()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? ObjectToScriptingObject(settings->GetSkyboxMaterial()) : nullptr;
}
void RenderSettings_set_skybox(ScriptingObjectPtr material)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetSkyboxMaterial(ScriptingObjectToObject<Material>(material));
}

// The managed record: its first two reference fields hold the lightmap and the
// indirect lightmap.
struct LightmapDataFields
{
    MonoClass* klass = nullptr;
    MonoClassField* first = nullptr;
    MonoClassField* second = nullptr;
};

LightmapDataFields ManagedLightmapData()
{
    LightmapDataFields fields;
    fields.klass = GetScriptingClassInAssembly("NorvaEngine.dll", "NorvaEngine", "LightmapData");
    if (fields.klass == nullptr)
        return fields;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(fields.klass, &iterator))
    {
        if ((mono_field_get_flags(field) & 0x10) != 0) // static
            continue;
        if (fields.first == nullptr)
            fields.first = field;
        else if (fields.second == nullptr)
            fields.second = field;
    }
    return fields;
}

ScriptingArrayPtr LightmapSettings_get_lightmaps()
{
    const LightmapDataFields fields = ManagedLightmapData();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const int count = settings != nullptr ? int(settings->GetLightmaps().size()) : 0;
    ScriptingArrayPtr array = CreateScriptingArray(fields.klass, sizeof(ScriptingObjectPtr), count);
    for (int i = 0; i < count; ++i)
    {
        const LightmapData& data = settings->GetLightmaps()[size_t(i)];
        ScriptingObjectPtr record = ScriptingInstantiateObject(fields.klass);
        MonoObject* lightmap = ScriptingWrapperForInstanceID(data.m_Lightmap.instanceID);
        MonoObject* indirect = ScriptingWrapperForInstanceID(data.m_IndirectLightmap.instanceID);
        mono_field_set_value(record, fields.first, lightmap);
        mono_field_set_value(record, fields.second, indirect);
        SetScriptingArrayElementObject(array, i, record);
    }
    return array;
}

InstanceID Texture2DInstanceID(MonoObject* managed)
{
    Texture2D* texture = ScriptingObjectToObject<Texture2D>(managed);
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

// Every element is checked before the list changes: a null one leaves the
// scene's lightmaps as they were.
void LightmapSettings_set_lightmaps(ScriptingArrayPtr lightmaps)
{
    const int count = GetScriptingArrayLengthOrZero(lightmaps);
    for (int i = 0; i < count; ++i)
        if (GetScriptingArrayElementObject(lightmaps, i) == nullptr)
            RaiseNullException("Element %d is null", i);
    const LightmapDataFields fields = ManagedLightmapData();
    std::vector<LightmapData> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = GetScriptingArrayElementObject(lightmaps, i);
        MonoObject* lightmap = nullptr;
        MonoObject* indirect = nullptr;
        mono_field_get_value(element, fields.first, &lightmap);
        mono_field_get_value(element, fields.second, &indirect);
        records[size_t(i)].m_Lightmap.instanceID = Texture2DInstanceID(lightmap);
        records[size_t(i)].m_IndirectLightmap.instanceID = Texture2DInstanceID(indirect);
    }
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmaps(records);
}

int LightmapSettings_get_lightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}

void LightmapSettings_set_lightmapsMode(int mode)
{
    if (uint32_t(mode) > 3u)
        RaiseArgumentException("Invalid value for lightmapsmode");
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmapsMode(mode);
}

int LightmapSettings_get_bakedColorSpace()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetBakedColorSpace() : 0;
}

// The baked colour space belongs to the bake; scripts cannot change it.
void LightmapSettings_set_bakedColorSpace(int) {}

#define RENDER_SETTINGS_CALL(name) NORVA_BINDING("NorvaEngine.RenderSettings::" #name, RenderSettings_##name)
#define LIGHTMAP_SETTINGS_CALL(name) NORVA_BINDING("NorvaEngine.LightmapSettings::" #name, LightmapSettings_##name)

const InternalCallEntry kRenderSettingsInternalCalls[] = {
    RENDER_SETTINGS_CALL(get_fog),
    RENDER_SETTINGS_CALL(set_fog),
    RENDER_SETTINGS_CALL(get_fogMode),
    RENDER_SETTINGS_CALL(set_fogMode),
    RENDER_SETTINGS_CALL(INTERNAL_get_fogColor),
    RENDER_SETTINGS_CALL(INTERNAL_set_fogColor),
    RENDER_SETTINGS_CALL(get_fogDensity),
    RENDER_SETTINGS_CALL(set_fogDensity),
    RENDER_SETTINGS_CALL(get_fogStartDistance),
    RENDER_SETTINGS_CALL(set_fogStartDistance),
    RENDER_SETTINGS_CALL(get_fogEndDistance),
    RENDER_SETTINGS_CALL(set_fogEndDistance),
    RENDER_SETTINGS_CALL(INTERNAL_get_ambientLight),
    RENDER_SETTINGS_CALL(INTERNAL_set_ambientLight),
    RENDER_SETTINGS_CALL(get_haloStrength),
    RENDER_SETTINGS_CALL(set_haloStrength),
    RENDER_SETTINGS_CALL(get_flareStrength),
    RENDER_SETTINGS_CALL(set_flareStrength),
    RENDER_SETTINGS_CALL(get_flareFadeSpeed),
    RENDER_SETTINGS_CALL(set_flareFadeSpeed),
    RENDER_SETTINGS_CALL(get_skybox),
    RENDER_SETTINGS_CALL(set_skybox),
    LIGHTMAP_SETTINGS_CALL(get_lightmaps),
    LIGHTMAP_SETTINGS_CALL(set_lightmaps),
    LIGHTMAP_SETTINGS_CALL(get_lightmapsMode),
    LIGHTMAP_SETTINGS_CALL(set_lightmapsMode),
    LIGHTMAP_SETTINGS_CALL(get_bakedColorSpace),
    LIGHTMAP_SETTINGS_CALL(set_bakedColorSpace),
};

const ModuleDescription kRenderSettingsBindingsModule = {
    .name = "rendersettingsbindings",
    .internalCalls = kRenderSettingsInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsRenderSettings, kRenderSettingsBindingsModule)
