// Internal calls of three small render components: the managed LensFlare
// (whose setters refresh its flare entry), Projector and Skybox (plain stores).
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// These three resolve the managed this or raise, so the calls below can use the reference without
// a null test.
LensFlare& LensFlareOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<LensFlare>(self); }
Projector& ProjectorOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Projector>(self); }
Skybox& SkyboxOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Skybox>(self); }

// The flare can be unset; the result of GetFlare is passed on without a test of its own.
ScriptingObjectPtr LensFlare_get_flare(ScriptingObjectPtr self) { return ObjectToScriptingObject(LensFlareOf(self).GetFlare()); }
// Another class, or a dead flare, is none.
void LensFlare_set_flare(ScriptingObjectPtr self, ScriptingObjectPtr flare)
{
    // The component is resolved in its own statement, so a dead LensFlare raises before the
    // argument is looked at.
    LensFlare& lens = LensFlareOf(self);
    lens.SetFlare(ScriptingObjectToObject<Flare>(flare));
}
float LensFlare_get_brightness(ScriptingObjectPtr self) { return LensFlareOf(self).GetBrightness(); }
// The value goes through the component's setter, not straight into a field, because the setter
// also refreshes the flare entry. Writing the member directly would leave the flare drawn with the
// old value. The fade speed and colour setters follow the same rule.
void LensFlare_set_brightness(ScriptingObjectPtr self, float value) { LensFlareOf(self).SetBrightness(value); }
float LensFlare_get_fadeSpeed(ScriptingObjectPtr self) { return LensFlareOf(self).GetFadeSpeed(); }
void LensFlare_set_fadeSpeed(ScriptingObjectPtr self, float value) { LensFlareOf(self).SetFadeSpeed(value); }
// Colours cross by pointer: the managed side provides the storage, which is filled or read during
// the call.
void LensFlare_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* out) { *out = LensFlareOf(self).GetColor(); }
void LensFlare_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value) { LensFlareOf(self).SetColor(*value); }

// Generates a getter and setter pair by pasting the property name onto Projector_get_ and
// Projector_set_, so PROJECTOR_FIELD(float, nearClipPlane, ...) defines
// Projector_get_nearClipPlane and Projector_set_nearClipPlane. The full names appear only in the
// table below, so a text search does not lead here. The getter converts the field to the managed
// type; the setter stores the value as given, with no range check.
#define PROJECTOR_FIELD(Type, name, field)                                                       \
    Type Projector_get_##name(ScriptingObjectPtr self) { return Type(ProjectorOf(self).field); } \
    void Projector_set_##name(ScriptingObjectPtr self, Type value) { ProjectorOf(self).field = value; }

// The managed names and types are fixed by the first two arguments, so a field can be renamed or
// change its type without touching the table.
PROJECTOR_FIELD(float, nearClipPlane, m_NearClipPlane)
PROJECTOR_FIELD(float, farClipPlane, m_FarClipPlane)
PROJECTOR_FIELD(float, fieldOfView, m_FieldOfView)
PROJECTOR_FIELD(float, aspectRatio, m_AspectRatio)
PROJECTOR_FIELD(bool, orthographic, m_Orthographic)
PROJECTOR_FIELD(float, orthographicSize, m_OrthographicSize)

int Projector_get_ignoreLayers(ScriptingObjectPtr self) { return int(ProjectorOf(self).m_IgnoreLayers); }
// The layer mask has one bit per layer and is unsigned natively but a signed int in scripts. The
// casts keep the bits: -1, meaning all layers, is stored as 0xFFFFFFFF and reads back as -1.
void Projector_set_ignoreLayers(ScriptingObjectPtr self, int layers) { ProjectorOf(self).m_IgnoreLayers = uint32_t(layers); }

// The projector stores an ID and the material is looked up at each read, so a material destroyed
// after it was set is not reached through a stale pointer.
ScriptingObjectPtr Projector_get_material(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(ProjectorOf(self).m_Material.Resolve());
}
// The instance ID as given, without a class test.
void Projector_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Projector& projector = ProjectorOf(self);
    // ID 0 stands for no material, so passing null clears the reference. The null test comes
    // first, so the ID is read only from an existing wrapper.
    projector.m_Material = PPtr<Material>(material != nullptr ? GetInstanceIDFromScriptingWrapper(material) : 0);
}

// Goes through the component's own accessor, where the projector resolves its member directly.
ScriptingObjectPtr Skybox_get_material(ScriptingObjectPtr self) { return ObjectToScriptingObject(SkyboxOf(self).GetMaterial()); }
// Another class, or a dead material, is none.
void Skybox_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    // Resolved first, so a dead skybox raises before the material is converted.
    Skybox& skybox = SkyboxOf(self);
    skybox.SetMaterial(ScriptingObjectToObject<Material>(material));
}

// Names must match the managed declarations exactly. The Projector entries from nearClipPlane to
// orthographicSize refer to functions generated by PROJECTOR_FIELD, so adding such a property
// takes one macro line and two entries here.
const InternalCallEntry kSceneEffectsInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.LensFlare::get_flare", LensFlare_get_flare),
    NORVA_BINDING("NorvaEngine.LensFlare::set_flare", LensFlare_set_flare),
    NORVA_BINDING("NorvaEngine.LensFlare::get_brightness", LensFlare_get_brightness),
    NORVA_BINDING("NorvaEngine.LensFlare::set_brightness", LensFlare_set_brightness),
    NORVA_BINDING("NorvaEngine.LensFlare::get_fadeSpeed", LensFlare_get_fadeSpeed),
    NORVA_BINDING("NorvaEngine.LensFlare::set_fadeSpeed", LensFlare_set_fadeSpeed),
    NORVA_BINDING("NorvaEngine.LensFlare::INTERNAL_get_color", LensFlare_INTERNAL_get_color),
    NORVA_BINDING("NorvaEngine.LensFlare::INTERNAL_set_color", LensFlare_INTERNAL_set_color),
    NORVA_BINDING("NorvaEngine.Projector::get_nearClipPlane", Projector_get_nearClipPlane),
    NORVA_BINDING("NorvaEngine.Projector::set_nearClipPlane", Projector_set_nearClipPlane),
    NORVA_BINDING("NorvaEngine.Projector::get_farClipPlane", Projector_get_farClipPlane),
    NORVA_BINDING("NorvaEngine.Projector::set_farClipPlane", Projector_set_farClipPlane),
    NORVA_BINDING("NorvaEngine.Projector::get_fieldOfView", Projector_get_fieldOfView),
    NORVA_BINDING("NorvaEngine.Projector::set_fieldOfView", Projector_set_fieldOfView),
    NORVA_BINDING("NorvaEngine.Projector::get_aspectRatio", Projector_get_aspectRatio),
    NORVA_BINDING("NorvaEngine.Projector::set_aspectRatio", Projector_set_aspectRatio),
    NORVA_BINDING("NorvaEngine.Projector::get_orthographic", Projector_get_orthographic),
    NORVA_BINDING("NorvaEngine.Projector::set_orthographic", Projector_set_orthographic),
    NORVA_BINDING("NorvaEngine.Projector::get_orthographicSize", Projector_get_orthographicSize),
    NORVA_BINDING("NorvaEngine.Projector::set_orthographicSize", Projector_set_orthographicSize),
    NORVA_BINDING("NorvaEngine.Projector::get_ignoreLayers", Projector_get_ignoreLayers),
    NORVA_BINDING("NorvaEngine.Projector::set_ignoreLayers", Projector_set_ignoreLayers),
    NORVA_BINDING("NorvaEngine.Projector::get_material", Projector_get_material),
    NORVA_BINDING("NorvaEngine.Projector::set_material", Projector_set_material),
    NORVA_BINDING("NorvaEngine.Skybox::get_material", Skybox_get_material),
    NORVA_BINDING("NorvaEngine.Skybox::set_material", Skybox_set_material),
};

// Serves all three components: they share one table and are registered as a single module.
const ModuleDescription kSceneEffectsBindingsModule = {
    .name = "sceneeffectsbindings",
    .internalCalls = kSceneEffectsInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsSceneEffects, kSceneEffectsBindingsModule)
