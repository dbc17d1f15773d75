// RenderSettings: serialized values, fog globals, the device ambient and the fog
// factor flares use.
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Camera/DeviceBuiltins.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/NorvaPropertySheet.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/ShaderProperties/PropertySheet.h"

namespace
{
// Keeps a level's fog, ambient, halo, flare, skybox and cookie values and hands them to the
// shaders, the device and the lights. A loaded object passes through Transfer and then
// AwakeFromLoad, which clamps the values before it pushes textures and fog. Later, a fog setter
// stores its value and calls ApplyFog, while a halo or flare setter stores its value and has the
// lights set up again. The ambient colour waits in its field until SetupAmbient is called. The
// global property sheet is shared state, and device calls are made only once a device exists.
const uint32_t kHideInDumpMetaFlag = 0x800;
}

RenderSettings* GetRenderSettingsPtr() { return static_cast<RenderSettings*>(GetManagerFromContext(kRenderSettings)); }

RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
    , m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f)
    , m_FogColor(0.5f, 0.5f, 0.5f, 1.0f)
{
}

// Restores the same defaults the constructor and the member initialisers give. The skybox, halo
// texture and cookie references keep their values, and nothing is pushed to the shaders here.
void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // AwakeFromLoad runs this before ApplyFog, so a loaded density of 3 reaches the shader globals
    // as 1.
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

// The order of these calls is the order of the fields in the serialized data, so moving one
// changes the layout for data already written.
template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", kHideInDumpMetaFlag);
    // The bool before this takes less than a full aligned unit; the padding puts the colour back
    // on an aligned position. Reading and writing share this call, so both skip the same bytes.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kHideInDumpMetaFlag);
    transfer.Transfer(m_FogMode, "m_FogMode", kHideInDumpMetaFlag);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kHideInDumpMetaFlag);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kHideInDumpMetaFlag);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kHideInDumpMetaFlag);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kHideInDumpMetaFlag);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kHideInDumpMetaFlag);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)
IMPLEMENT_ENGINE_CLASS(RenderSettings)

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CheckConsistency();
    // Spot lights read their falloff from the builtin attenuation curve.
    static const int falloff = GetFastPropertyNameID("_LightTextureB0");
    // Set in the global sheet on every awake, while the static above keeps the name lookup to the
    // first one.
    Tintscript::GetGlobalPropertySheet().SetTexture(falloff, GetAttenuationTexture());
    ApplyFog();
    ApplyHaloTexture();
    // Settings can awake before a graphics device exists, and then there are no device lights to
    // turn off.
    if (IsGfxDevice())
        GetGfxDevice().DisableLights(0);
    // Settings that came from disk skip the light refresh; any other awake mode has the live
    // lights pick up the values at once.
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyFlareAndHaloStrength();
}

void RenderSettings::ApplyHaloTexture() const
{
    Texture2D* texture = m_HaloTexture.Resolve();
    // A reference that is unset or no longer resolves falls back to the builtin texture, so the
    // halo shaders are not left with the texture set by the previous settings.
    if (texture == nullptr)
        texture = GetFalloffTexture();
    static const int haloFalloff = GetFastPropertyNameID("_HaloFalloff");
    Tintscript::GetGlobalPropertySheet().SetTexture(haloFalloff, texture);
}

// Takes no values itself: a setter has to store its new strength or speed before calling this.
void RenderSettings::ApplyFlareAndHaloStrength()
{
    std::vector<Object*> lights;
    FindAllDerivedObjects(kClassLight, &lights, true);
    for (Object* light : lights)
    {
        static_cast<Light*>(light)->SetupHalo();
        static_cast<Light*>(light)->SetupFlare();
    }
}

void RenderSettings::SetHaloStrength(float strength)
{
    m_HaloStrength = strength;
    ApplyFlareAndHaloStrength();
}

void RenderSettings::SetFlareStrength(float strength)
{
    m_FlareStrength = strength;
    ApplyFlareAndHaloStrength();
}

void RenderSettings::SetFlareFadeSpeed(float speed)
{
    m_FlareFadeSpeed = speed;
    ApplyFlareAndHaloStrength();
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    if (Texture2D* cookie = m_SpotCookie.Resolve())
        return cookie;
    // The builtin soft cookie, looked up once.
    static InstanceID builtin = 0;
    // The ID is kept rather than a pointer, so a cookie that has been destroyed fails to resolve
    // and is fetched again below.
    if (Texture2D* cookie = PPtr<Texture2D>(builtin).Resolve())
        return cookie;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    // The static ID stays 0 on this path, so a later call tries again once the resource file is
    // there.
    if (!resources.HasResourceFile())
        return nullptr;
    Object* object = resources.GetResource(kClassTexture2D, "Soft.psd");
    // A failed lookup also stores 0, which leaves the next call free to repeat it.
    builtin = object != nullptr ? object->GetInstanceID() : 0;
    return static_cast<Texture2D*>(object);
}

// Works out one set of effective values and writes it to both the global sheet and the device
// builtins, so the two agree. It has to run after any change to a fog field.
void RenderSettings::ApplyFog()
{
    const int mode = m_Fog ? m_FogMode : kFogDisabled;
    Tintscript::SetGlobalFogMode(mode);
    Tintscript::PropertySheet& globals = Tintscript::GetGlobalPropertySheet();
    const bool on = mode != kFogDisabled;
    // With fog off the stored settings stay untouched and neutral values go out instead: a linear
    // range from 10000 to 20000 and a density of 0, which makes an exponential fog term vanish.
    const float start = on ? m_LinearFogStart : 10000.0f;
    const float end = on ? m_LinearFogEnd : 20000.0f;
    const float density = on ? m_FogDensity : 0.0f;
    globals.SetVectorComponents(GetFastPropertyNameID("norva_FogStart"), start, start, start, start);
    globals.SetVectorComponents(GetFastPropertyNameID("norva_FogEnd"), end, end, end, end);
    globals.SetVectorComponents(GetFastPropertyNameID("norva_FogDensity"), density, density, density, density);
    // The field keeps the colour as it was set; only the pushed copy is converted to the active
    // colour space.
    const ColorRGBAf color = ColorToActiveSpace(m_FogColor);
    globals.SetVectorComponents(GetFastPropertyNameID("norva_FogColor"), color.r, color.g, color.b, color.a);
    // The four are builtin names: passes and programs read them from the device's
    // builtin values, never from the global sheet (without these, linear fog had
    // no range, the exponential modes no density and the colour was black).
    if (IsGfxDevice())
    {
        // Builtin indices are looked up on the first call that finds a device and reused
        // afterwards.
        static const int kStart = BuiltinVectorIndex("norva_FogStart"), kEnd = BuiltinVectorIndex("norva_FogEnd"),
                         kDensity = BuiltinVectorIndex("norva_FogDensity"), kColor = BuiltinVectorIndex("norva_FogColor");
        BuiltinVector(kStart) = Vector4f(start, start, start, start);
        BuiltinVector(kEnd) = Vector4f(end, end, end, end);
        BuiltinVector(kDensity) = Vector4f(density, density, density, density);
        BuiltinVector(kColor) = Vector4f(color.r, color.g, color.b, color.a);
    }
}

void RenderSettings::SetupAmbient() const
{
    if (!IsGfxDevice())
        return;
    const ColorRGBAf color = ColorToActiveSpace(m_AmbientLight);
    // All four components are halved, alpha included: where no colour conversion applies, the
    // default (0.2, 0.2, 0.2, 1) is sent as (0.1, 0.1, 0.1, 0.5).
    const float ambient[4] = {color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f};
    GetGfxDevice().SetAmbient(ambient);
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // The squared exponential form is used whatever m_FogMode says. With density 0.01 and distance
    // 100 the exponent is -1, which gives about 0.63; distance 0 gives 0.
    return 1.0f - std::exp(-(distance * distance * m_FogDensity * m_FogDensity));
}

void RenderSettings::SetFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFog();
}

void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = start;
    ApplyFog();
}

void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = end;
    ApplyFog();
}

void RenderSettings::SetAmbientLight(const ColorRGBAf& color)
{
    // The device gets the new colour at the next SetupAmbient call.
    m_AmbientLight = color;
    ApplyFog();
}

// The reference is resolved on each call, so the result is null when no material is set or it
// cannot be resolved.
Material* RenderSettings::GetSkyboxMaterial() const { return m_SkyboxMaterial.Resolve(); }

void RenderSettings::SetSkyboxMaterial(Material* material) { m_SkyboxMaterial = material; }
