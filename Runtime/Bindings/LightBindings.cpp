// Internal calls of the managed Light (its settings, the quality level's pixel
// light count and the registered lights of a type and layer) and of the
// managed LightProbeGroup, which keeps no probe positions in the player.
#include <vector>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
// The conversion raises when the managed object has no native light behind it, which is what
// allows the result to be dereferenced at once. Functions that go through Self need no null test
// of their own.
Light& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Light>(self); }

// The name is pasted into both function names: for type this makes Light_get_type and
// Light_set_type, which the table below refers to. The Type(...) cast turns whatever the getter
// returns, such as an enum, into the type the managed side expects.
#define LIGHT_PROPERTY(Type, name, Getter, Setter)                                       \
    Type Light_get_##name(ScriptingObjectPtr self) { return Type(Self(self).Getter()); } \
    void Light_set_##name(ScriptingObjectPtr self, Type value) { Self(self).Setter(value); }

// Values are handed to the setters without a range check here, unlike renderMode below. Note that
// alreadyLightmapped is backed by the ActuallyLightmapped accessors.
LIGHT_PROPERTY(int, type, GetType, SetType)
LIGHT_PROPERTY(float, intensity, GetIntensity, SetIntensity)
LIGHT_PROPERTY(int, shadows, GetShadows, SetShadows)
LIGHT_PROPERTY(float, range, GetRange, SetRange)
LIGHT_PROPERTY(float, spotAngle, GetSpotAngle, SetSpotAngle)
LIGHT_PROPERTY(float, cookieSize, GetCookieSize, SetCookieSize)
LIGHT_PROPERTY(bool, alreadyLightmapped, GetActuallyLightmapped, SetActuallyLightmapped)

// The shadow floats are stored as given; the consistency check clamps them later.
#define LIGHT_SHADOW_PROPERTY(name, field)                                                           \
    float Light_get_##name(ScriptingObjectPtr self) { return Self(self).GetShadowSettings().field; } \
    void Light_set_##name(ScriptingObjectPtr self, float value) { Self(self).GetShadowSettingsForEdit().field = value; }

LIGHT_SHADOW_PROPERTY(shadowStrength, m_Strength)
LIGHT_SHADOW_PROPERTY(shadowBias, m_Bias)
LIGHT_SHADOW_PROPERTY(shadowSoftness, m_Softness)
LIGHT_SHADOW_PROPERTY(shadowSoftnessFade, m_SoftnessFade)

int Light_get_cullingMask(ScriptingObjectPtr self) { return int(Self(self).GetCullingMask()); }
// The mask is a set of bits, so the sign has no meaning: -1 becomes 0xFFFFFFFF, which has all 32
// layer bits set, and the getter turns it back into -1.
void Light_set_cullingMask(ScriptingObjectPtr self, int mask) { Self(self).SetCullingMask(uint32_t(mask)); }

void Light_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* out) { *out = Self(self).GetColor(); }
// The colour travels by pointer in both directions, and its components are passed on with no
// clamping here.
void Light_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value) { Self(self).SetColor(*value); }

ScriptingObjectPtr Light_get_cookie(ScriptingObjectPtr self) { return ObjectToScriptingObject(Self(self).GetCookie()); }

// Another class, or a dead texture, is no cookie.
void Light_set_cookie(ScriptingObjectPtr self, ScriptingObjectPtr cookie)
{
    // The light is resolved before the cookie, so a bad light raises before the new value is
    // looked at.
    Light& light = Self(self);
    light.SetCookie(ScriptingObjectToObject<Texture>(cookie));
}

ScriptingObjectPtr Light_get_flare(ScriptingObjectPtr self)
{
    // The light holds its flare as an instance ID and not as a pointer, so the object is looked up
    // on each read. ID 0 means no flare and skips the lookup.
    const InstanceID flare = Self(self).GetFlareID();
    return flare != 0 ? ObjectToScriptingObject(PPtr<Flare>(flare).Resolve()) : nullptr;
}

void Light_set_flare(ScriptingObjectPtr self, ScriptingObjectPtr flare)
{
    Light& light = Self(self);
    const Flare* native = ScriptingObjectToObject<Flare>(flare);
    // A null reference, or one that yields no native Flare, is stored as 0, which Light_get_flare
    // reads back as null.
    light.SetFlareID(native != nullptr ? native->GetInstanceID() : 0);
}

int Light_get_renderMode(ScriptingObjectPtr self) { return Self(self).GetRenderMode(); }

// The value is checked before the light.
void Light_set_renderMode(ScriptingObjectPtr self, int mode)
{
    // The cast folds both bounds into one comparison: -1 becomes 4294967295 and fails just as 3
    // does, leaving 0, 1 and 2 as valid modes.
    if (uint32_t(mode) > 2u)
        RaiseArgumentException("Invalid value for renderMode");
    Self(self).SetRenderMode(mode);
}

int Light_get_pixelLightCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The count belongs to the quality level in force, not to a light, so it can differ after a
    // level change. Without quality settings it reads 0.
    return quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
}

void Light_set_pixelLightCount(int count)
{
    // Without quality settings the value is dropped silently, and the getter continues to answer
    // 0.
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetPixelLightCount(count);
}

ScriptingArrayPtr Light_GetLights(int type, int layer)
{
    // A missing light manager is treated like a search without matches: the list is empty and the
    // code below still builds an array of length 0 instead of returning null.
    const std::vector<Light*> lights =
        GetLightManagerPtr() != nullptr ? GetLightManager().GetLightsOfTypeAndLayer(type, layer) : std::vector<Light*>();
    ScriptingClassPtr klass = FindRequiredClass("NorvaEngine.dll", "NorvaEngine", "Light");
    ScriptingArrayPtr array = CreateScriptingArray(klass, sizeof(ScriptingObjectPtr), int(lights.size()));
    // Each native light is turned into its managed object at the same index, so the array keeps
    // the order the light manager gave.
    for (size_t i = 0; i < lights.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), ObjectToScriptingObject(lights[i]));
    return array;
}

// The player keeps no probe positions.
ScriptingArrayPtr LightProbeGroup_get_probePositions(ScriptingObjectPtr)
{
    // An empty Vector3 array is returned instead of null, so managed code can read its length. The
    // element size is three floats, 12 bytes.
    return CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector3, sizeof(float) * 3, 0);
}

// The assigned array is ignored, so a later read still gives an empty array.
void LightProbeGroup_set_probePositions(ScriptingObjectPtr, ScriptingArrayPtr) {}

// The functions made by the two property macros appear here only under their pasted names, so a
// property added with a macro also needs its get and set entries in this table to be bound.
const InternalCallEntry kLightInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Light::get_type", Light_get_type),
    NORVA_BINDING("NorvaEngine.Light::set_type", Light_set_type),
    NORVA_BINDING("NorvaEngine.Light::INTERNAL_get_color", Light_INTERNAL_get_color),
    NORVA_BINDING("NorvaEngine.Light::INTERNAL_set_color", Light_INTERNAL_set_color),
    NORVA_BINDING("NorvaEngine.Light::get_intensity", Light_get_intensity),
    NORVA_BINDING("NorvaEngine.Light::set_intensity", Light_set_intensity),
    NORVA_BINDING("NorvaEngine.Light::get_shadows", Light_get_shadows),
    NORVA_BINDING("NorvaEngine.Light::set_shadows", Light_set_shadows),
    NORVA_BINDING("NorvaEngine.Light::get_shadowStrength", Light_get_shadowStrength),
    NORVA_BINDING("NorvaEngine.Light::set_shadowStrength", Light_set_shadowStrength),
    NORVA_BINDING("NorvaEngine.Light::get_shadowBias", Light_get_shadowBias),
    NORVA_BINDING("NorvaEngine.Light::set_shadowBias", Light_set_shadowBias),
    NORVA_BINDING("NorvaEngine.Light::get_shadowSoftness", Light_get_shadowSoftness),
    NORVA_BINDING("NorvaEngine.Light::set_shadowSoftness", Light_set_shadowSoftness),
    NORVA_BINDING("NorvaEngine.Light::get_shadowSoftnessFade", Light_get_shadowSoftnessFade),
    NORVA_BINDING("NorvaEngine.Light::set_shadowSoftnessFade", Light_set_shadowSoftnessFade),
    NORVA_BINDING("NorvaEngine.Light::get_range", Light_get_range),
    NORVA_BINDING("NorvaEngine.Light::set_range", Light_set_range),
    NORVA_BINDING("NorvaEngine.Light::get_spotAngle", Light_get_spotAngle),
    NORVA_BINDING("NorvaEngine.Light::set_spotAngle", Light_set_spotAngle),
    NORVA_BINDING("NorvaEngine.Light::get_cookieSize", Light_get_cookieSize),
    NORVA_BINDING("NorvaEngine.Light::set_cookieSize", Light_set_cookieSize),
    NORVA_BINDING("NorvaEngine.Light::get_cookie", Light_get_cookie),
    NORVA_BINDING("NorvaEngine.Light::set_cookie", Light_set_cookie),
    NORVA_BINDING("NorvaEngine.Light::get_flare", Light_get_flare),
    NORVA_BINDING("NorvaEngine.Light::set_flare", Light_set_flare),
    NORVA_BINDING("NorvaEngine.Light::get_renderMode", Light_get_renderMode),
    NORVA_BINDING("NorvaEngine.Light::set_renderMode", Light_set_renderMode),
    NORVA_BINDING("NorvaEngine.Light::get_alreadyLightmapped", Light_get_alreadyLightmapped),
    NORVA_BINDING("NorvaEngine.Light::set_alreadyLightmapped", Light_set_alreadyLightmapped),
    NORVA_BINDING("NorvaEngine.Light::get_cullingMask", Light_get_cullingMask),
    NORVA_BINDING("NorvaEngine.Light::set_cullingMask", Light_set_cullingMask),
    NORVA_BINDING("NorvaEngine.Light::get_pixelLightCount", Light_get_pixelLightCount),
    NORVA_BINDING("NorvaEngine.Light::set_pixelLightCount", Light_set_pixelLightCount),
    NORVA_BINDING("NorvaEngine.Light::GetLights", Light_GetLights),
    NORVA_BINDING("NorvaEngine.LightProbeGroup::get_probePositions", LightProbeGroup_get_probePositions),
    NORVA_BINDING("NorvaEngine.LightProbeGroup::set_probePositions", LightProbeGroup_set_probePositions),
};

const ModuleDescription kLightBindingsModule = {
    .name = "lightbindings",
    .internalCalls = kLightInternalCalls,
};
}

// Registration exposes the whole table as one module, which covers both the Light and the
// LightProbeGroup calls.
NORVA_REGISTER_MODULE(NorvaBindingsLight, kLightBindingsModule)
