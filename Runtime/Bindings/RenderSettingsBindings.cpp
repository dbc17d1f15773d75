// Internal calls of the managed RenderSettings (fog, ambient light, halo and
// flare strength, skybox of the loaded scene), LightmapSettings (the scene's
// lightmaps, their mode and its light probes) and LightProbes.
#include <cstring>
#include <string>
#include <vector>
#include <mono/metadata/class.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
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
// The setter argument is a bare method name, while SETTINGS_GET takes a whole call with its
// parentheses. The manager is looked up on every call and not kept, so a change of manager between
// calls is picked up.
#define SETTINGS_SET(name, type, setter)                       \
    void RenderSettings_set_##name(type value)                 \
    {                                                          \
        if (RenderSettings* settings = GetRenderSettingsPtr()) \
            settings->setter(value);                           \
    }

// The managed names fogStartDistance and fogEndDistance map to the linear fog start and end of the
// settings; the other names match on both sides. Values are forwarded without a check here,
// including a fogMode outside the known modes.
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
    // Colours travel through a pointer instead of a return value, which is why they are written
    // out by hand and not made by the macros. The out value is written in both cases; without
    // settings it is zero in all four channels, alpha included.
    const RenderSettings* settings = GetRenderSettingsPtr();
    *out = settings != nullptr ? settings->GetFogColor() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}
void RenderSettings_INTERNAL_set_fogColor(const ColorRGBAf* value)
{
    // The pointer is read only when there are settings to change.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogColor(*value);
}
void RenderSettings_INTERNAL_get_ambientLight(ColorRGBAf* out)
{
    // Follows the same pattern as the fog colour, with the same all-zero answer.
    const RenderSettings* settings = GetRenderSettingsPtr();
    *out = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}
void RenderSettings_INTERNAL_set_ambientLight(const ColorRGBAf* value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientLight(*value);
}

// A null answer can mean that there are no settings or that no material is set.
ScriptingObjectPtr RenderSettings_get_skybox()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? ObjectToScriptingObject(settings->GetSkyboxMaterial()) : nullptr;
}
void RenderSettings_set_skybox(ScriptingObjectPtr material)
{
    // The script's object is turned into the native Material first, and whatever that gives, null
    // included, is what the settings receive.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetSkyboxMaterial(ScriptingObjectToObject<Material>(material));
}

// The managed record: its first two reference fields hold the lightmap and the
// indirect lightmap.
struct LightmapDataFields
{
    // Null when the class lookup failed; both fields are then null as well.
    MonoClass* klass = nullptr;
    // Found by position among the instance fields, not by name.
    MonoClassField* first = nullptr;
    MonoClassField* second = nullptr;
};

// Repeats the class lookup and the field walk on each call, and nothing is cached. Both the getter
// and the setter of the lightmaps use it, so they agree on which field is which.
LightmapDataFields ManagedLightmapData()
{
    LightmapDataFields fields;
    fields.klass = GetScriptingClassInAssembly("NorvaEngine.dll", "NorvaEngine", "LightmapData");
    if (fields.klass == nullptr)
        return fields;
    // Mono keeps its place in this pointer. It has to start as null, and the walk ends when the
    // call returns null.
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(fields.klass, &iterator))
    {
        // A static field has no slot inside a record, so counting one would shift the pair. For a
        // class with a static field followed by instance fields a and b, first becomes a and
        // second becomes b.
        if ((mono_field_get_flags(field) & 0x10) != 0) // static
            continue;
        // Order alone decides, and later instance fields are ignored. Swapping the first two
        // fields in the managed class would therefore swap the lightmap with the indirect one,
        // without any error.
        if (fields.first == nullptr)
            fields.first = field;
        else if (fields.second == nullptr)
            fields.second = field;
    }
    return fields;
}

// Returns new records in a new array. Changing a record has no effect on the scene until the array
// is passed back to set_lightmaps.
ScriptingArrayPtr LightmapSettings_get_lightmaps()
{
    const LightmapDataFields fields = ManagedLightmapData();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // The zero count also guards the loop below, which uses settings without testing it again.
    const int count = settings != nullptr ? int(settings->GetLightmaps().size()) : 0;
    ScriptingArrayPtr array = CreateScriptingArray(fields.klass, sizeof(ScriptingObjectPtr), count);
    for (int i = 0; i < count; ++i)
    {
        const LightmapData& data = settings->GetLightmaps()[size_t(i)];
        ScriptingObjectPtr record = ScriptingInstantiateObject(fields.klass);
        // The native data stores instance IDs, and the managed record needs object references, so
        // each ID is turned into its wrapper here. The setter does the reverse.
        MonoObject* lightmap = ScriptingWrapperForInstanceID(data.m_Lightmap.instanceID);
        MonoObject* indirect = ScriptingWrapperForInstanceID(data.m_IndirectLightmap.instanceID);
        // For a field of reference type Mono takes the object pointer itself as the value, not its
        // address. The read in the setter differs: it needs the address of a pointer to fill.
        mono_field_set_value(record, fields.first, lightmap);
        mono_field_set_value(record, fields.second, indirect);
        SetScriptingArrayElementObject(array, i, record);
    }
    return array;
}

// Turns a managed texture into the ID that the native list stores. When the conversion gives no
// Texture2D the ID is 0, so a record may lack either of its textures without raising an error.
InstanceID Texture2DInstanceID(MonoObject* managed)
{
    Texture2D* texture = ScriptingObjectToObject<Texture2D>(managed);
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

// Every element is checked before the list changes: a null one leaves the
// scene's lightmaps as they were.
void LightmapSettings_set_lightmaps(ScriptingArrayPtr lightmaps)
{
    // With a count of zero both loops are skipped and an empty list is installed, which clears the
    // scene's lightmaps.
    const int count = GetScriptingArrayLengthOrZero(lightmaps);
    for (int i = 0; i < count; ++i)
        if (GetScriptingArrayElementObject(lightmaps, i) == nullptr)
            RaiseNullException("Element %d is null", i);
    const LightmapDataFields fields = ManagedLightmapData();
    // The new list is built to one side and handed over in a single call, so the scene never holds
    // a half-converted one.
    std::vector<LightmapData> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = GetScriptingArrayElementObject(lightmaps, i);
        MonoObject* lightmap = nullptr;
        MonoObject* indirect = nullptr;
        // The fields are read straight from the element, which the first loop has shown to be
        // non-null; merging the two loops would lose the check of later elements before work
        // begins.
        mono_field_get_value(element, fields.first, &lightmap);
        mono_field_get_value(element, fields.second, &indirect);
        records[size_t(i)].m_Lightmap.instanceID = Texture2DInstanceID(lightmap);
        records[size_t(i)].m_IndirectLightmap.instanceID = Texture2DInstanceID(indirect);
    }
    // The manager is looked up last, so a null element raises its error whether or not there is a
    // manager.
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmaps(records);
}

// The 0 given without a manager is also a value the setter accepts.
int LightmapSettings_get_lightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}

void LightmapSettings_set_lightmapsMode(int mode)
{
    // One comparison covers both ends: 0 to 3 pass, 4 fails, and -1 fails because it becomes
    // 4294967295 as unsigned. It comes before the manager lookup, so a bad mode raises even when
    // there is nothing to set.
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

// Null stands both for a missing manager and for a scene without probes.
ScriptingObjectPtr LightmapSettings_get_lightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? ObjectToScriptingObject(settings->GetLightProbes()) : nullptr;
}

// Another class, or a dead set, clears the scene's probes.
void LightmapSettings_set_lightProbes(ScriptingObjectPtr probes)
{
    LightProbes* native = ScriptingObjectToObject<LightProbes>(probes);
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightProbes(native);
}

// Every LightProbes call below resolves its object here. The raising form of the conversion is
// what allows the plain dereference, so it must not be swapped for the form that can return null.
LightProbes& ProbesOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<LightProbes>(self); }

void LightProbes_INTERNAL_CALL_GetInterpolatedLightProbe(ScriptingObjectPtr self, const Vector3f* position,
                                                         ScriptingObjectPtr renderer, ScriptingArrayPtr coefficients)
{
    // Resolved before the array is checked, so a bad object is reported ahead of a bad array
    // length.
    const LightProbes& probes = ProbesOf(self);
    // The length must match exactly, since the native call is given only a bare pointer and no
    // length. A longer array is refused too.
    if (GetScriptingArrayLengthOrZero(coefficients) != 27)
        RaiseArgumentException("Coefficients array must have 9*3 elements");
    // Points into the script's own array, so the results appear there with no copy back.
    float* out = static_cast<float*>(GetScriptingArrayElementAddressSized(coefficients, 0, sizeof(float)));
    // The native call needs places for these values, but the script is given only the
    // coefficients. Cell starts at -1 on each call, so nothing carries over from one lookup to the
    // next.
    int cell = -1;
    float weights[4];
    float t = 0.0f;
    // The renderer uses the conversion that does not raise, so the lookup can be handed a null
    // renderer.
    probes.GetInterpolatedLightProbe(*position, ScriptingObjectToObject<Renderer>(renderer), out, cell, weights, t);
}

// Gives the script a copy. The block copy relies on Vector3f and the managed vector having the
// same layout.
ScriptingArrayPtr LightProbes_get_positions(ScriptingObjectPtr self)
{
    const std::vector<Vector3f>& positions = ProbesOf(self).GetPositions();
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector3, sizeof(Vector3f), int(positions.size()));
    // With no positions there is no element 0 whose address could be taken, so the copy is skipped
    // and the empty array is returned.
    if (!positions.empty())
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, sizeof(Vector3f)), positions.data(),
                    positions.size() * sizeof(Vector3f));
    return array;
}

// Flattens the sets into one float array, 27 per probe: coefficient k of probe p is at p * 27 + k.
// Two probes give 54 floats, and element 30 is coefficient 3 of probe 1.
ScriptingArrayPtr LightProbes_get_coefficients(ScriptingObjectPtr self)
{
    const std::vector<LightProbeCoefficients>& sets = ProbesOf(self).GetCoefficients();
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_single_class(), sizeof(float), int(sets.size()) * 27);
    // The byte count comes from the native struct while the array was sized as 27 floats a set, so
    // the two agree only while LightProbeCoefficients is exactly 27 floats, 108 bytes.
    if (!sets.empty())
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, sizeof(float)), sets.data(),
                    sets.size() * sizeof(LightProbeCoefficients));
    return array;
}

// Replaces all sets at once, in the layout get_coefficients returns, so a script can read the
// array, change it and write it back. With 4 probes the length must be 108; an array for 3 probes,
// 81 floats, raises and leaves the probes unchanged.
void LightProbes_set_coefficients(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    LightProbes& probes = ProbesOf(self);
    const int count = GetScriptingArrayLengthOrZero(values);
    if (count != probes.GetProbeCount() * 27)
        RaiseArgumentException("Coefficients array must have probeCount*9*3 elements");
    // A set without probes accepts an empty array. No element address is taken then, and the
    // native call gets null with a count of 0.
    const float* data =
        count > 0 ? static_cast<const float*>(GetScriptingArrayElementAddressSized(values, 0, sizeof(float))) : nullptr;
    probes.SetCoefficients(data, count);
}

int LightProbes_get_count(ScriptingObjectPtr self) { return ProbesOf(self).GetProbeCount(); }
int LightProbes_get_cellCount(ScriptingObjectPtr self) { return ProbesOf(self).GetCellCount(); }

// One table serves three managed classes, so the class part of each name matters: it is what
// separates LightmapSettings::get_lightProbes from the calls on a LightProbes object. The
// RenderSettings functions without INTERNAL in their names come from the macros, except the skybox
// pair.
const InternalCallEntry kRenderSettingsInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.RenderSettings::get_fog", RenderSettings_get_fog),
    NORVA_BINDING("NorvaEngine.RenderSettings::set_fog", RenderSettings_set_fog),
    NORVA_BINDING("NorvaEngine.RenderSettings::get_fogMode", RenderSettings_get_fogMode),
    NORVA_BINDING("NorvaEngine.RenderSettings::set_fogMode", RenderSettings_set_fogMode),
    NORVA_BINDING("NorvaEngine.RenderSettings::INTERNAL_get_fogColor", RenderSettings_INTERNAL_get_fogColor),
    NORVA_BINDING("NorvaEngine.RenderSettings::INTERNAL_set_fogColor", RenderSettings_INTERNAL_set_fogColor),
    NORVA_BINDING("NorvaEngine.RenderSettings::get_fogDensity", RenderSettings_get_fogDensity),
    NORVA_BINDING("NorvaEngine.RenderSettings::set_fogDensity", RenderSettings_set_fogDensity),
    NORVA_BINDING("NorvaEngine.RenderSettings::get_fogStartDistance", RenderSettings_get_fogStartDistance),
    NORVA_BINDING("NorvaEngine.RenderSettings::set_fogStartDistance", RenderSettings_set_fogStartDistance),
    NORVA_BINDING("NorvaEngine.RenderSettings::get_fogEndDistance", RenderSettings_get_fogEndDistance),
    NORVA_BINDING("NorvaEngine.RenderSettings::set_fogEndDistance", RenderSettings_set_fogEndDistance),
    NORVA_BINDING("NorvaEngine.RenderSettings::INTERNAL_get_ambientLight", RenderSettings_INTERNAL_get_ambientLight),
    NORVA_BINDING("NorvaEngine.RenderSettings::INTERNAL_set_ambientLight", RenderSettings_INTERNAL_set_ambientLight),
    NORVA_BINDING("NorvaEngine.RenderSettings::get_haloStrength", RenderSettings_get_haloStrength),
    NORVA_BINDING("NorvaEngine.RenderSettings::set_haloStrength", RenderSettings_set_haloStrength),
    NORVA_BINDING("NorvaEngine.RenderSettings::get_flareStrength", RenderSettings_get_flareStrength),
    NORVA_BINDING("NorvaEngine.RenderSettings::set_flareStrength", RenderSettings_set_flareStrength),
    NORVA_BINDING("NorvaEngine.RenderSettings::get_flareFadeSpeed", RenderSettings_get_flareFadeSpeed),
    NORVA_BINDING("NorvaEngine.RenderSettings::set_flareFadeSpeed", RenderSettings_set_flareFadeSpeed),
    NORVA_BINDING("NorvaEngine.RenderSettings::get_skybox", RenderSettings_get_skybox),
    NORVA_BINDING("NorvaEngine.RenderSettings::set_skybox", RenderSettings_set_skybox),
    NORVA_BINDING("NorvaEngine.LightmapSettings::get_lightmaps", LightmapSettings_get_lightmaps),
    NORVA_BINDING("NorvaEngine.LightmapSettings::set_lightmaps", LightmapSettings_set_lightmaps),
    NORVA_BINDING("NorvaEngine.LightmapSettings::get_lightmapsMode", LightmapSettings_get_lightmapsMode),
    NORVA_BINDING("NorvaEngine.LightmapSettings::set_lightmapsMode", LightmapSettings_set_lightmapsMode),
    NORVA_BINDING("NorvaEngine.LightmapSettings::get_bakedColorSpace", LightmapSettings_get_bakedColorSpace),
    NORVA_BINDING("NorvaEngine.LightmapSettings::set_bakedColorSpace", LightmapSettings_set_bakedColorSpace),
    NORVA_BINDING("NorvaEngine.LightmapSettings::get_lightProbes", LightmapSettings_get_lightProbes),
    NORVA_BINDING("NorvaEngine.LightmapSettings::set_lightProbes", LightmapSettings_set_lightProbes),
    NORVA_BINDING("NorvaEngine.LightProbes::INTERNAL_CALL_GetInterpolatedLightProbe",
                  LightProbes_INTERNAL_CALL_GetInterpolatedLightProbe),
    NORVA_BINDING("NorvaEngine.LightProbes::get_positions", LightProbes_get_positions),
    NORVA_BINDING("NorvaEngine.LightProbes::get_coefficients", LightProbes_get_coefficients),
    NORVA_BINDING("NorvaEngine.LightProbes::set_coefficients", LightProbes_set_coefficients),
    NORVA_BINDING("NorvaEngine.LightProbes::get_count", LightProbes_get_count),
    NORVA_BINDING("NorvaEngine.LightProbes::get_cellCount", LightProbes_get_cellCount),
};

// Registers all three classes as a single module, so they are available together or not at all.
const ModuleDescription kRenderSettingsBindingsModule = {
    .name = "rendersettingsbindings",
    .internalCalls = kRenderSettingsInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsRenderSettings, kRenderSettingsBindingsModule)
