// Light: settings and their corrections, the derived values, the stored form,
// the registry and the shader and fixed-function set-up of one light.
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/DeviceBuiltins.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/NorvaPropertySheet.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// A flare reference as stored: the flare asset class is resolved by ID only.
struct StoredFlareRef
{
    InstanceID id = 0;
};

struct StoredBitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
    }
};

const uint32_t kHideInDumpMetaFlag = 0x800;
const uint32_t kDontAnimateMetaFlag = 0x800000;
const float kDegToRad = 3.14159265358979f / 180.0f;

LightManager* s_LightManager = nullptr;

Transform* TransformOf(const Light& light)
{
    GameObject* gameObject = light.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
}

bool IsActiveAndEnabled(const Light& light)
{
    GameObject* gameObject = light.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && light.GetEnabled();
}

// ID 0 is answered without a lookup. An object of another class also gives null, so the cast is
// made only on textures and callers treat a wrong reference like a missing one.
Texture* ResolveTexture(InstanceID id)
{
    Object* object = id != 0 ? DereferencePPtr(id) : nullptr;
    return object != nullptr && IsDerivedFromClassID(object->GetClassID(), kClassTexture) ? static_cast<Texture*>(object)
                                                                                          : nullptr;
}
}

template<>
struct SerializeTraits<StoredFlareRef>
{
    static const char* GetTypeString() { return "PPtr<Flare>"; }
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(StoredFlareRef& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(data.id);
    }
};

template<class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", kHideInDumpMetaFlag);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_Softness, "m_Softness");
    transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
}

Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_WorldPosition(0.0f, 0.0f, 0.0f)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
    , m_FinalColor(1.0f, 1.0f, 1.0f, 1.0f)
{
    // The fields need defined values from the start, because SetupVertexLight leaves the position
    // and cone fields as they are for an area light.
    m_DeviceLight.position = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    m_DeviceLight.spotDirection = Vector3f(0.0f, 0.0f, 1.0f);
    m_DeviceLight.color = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    m_DeviceLight.range = 0.0f;
    m_DeviceLight.quadAtten = 0.0f;
    m_DeviceLight.spotAngle = 0.0f;
    m_DeviceLight.type = kLightTypeDirectional;
}

Light::~Light()
{
    // Uses the pointer directly, because GetLightManager would create a new manager for a light
    // that dies after the old one.
    if (s_LightManager != nullptr)
        s_LightManager->RemoveLight(*this);
}

void Light::Reset()
{
    Super::Reset();
    m_Type = kLightTypePoint;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_RenderMode = kLightRenderAuto;
    m_Lightmapping = kLightmappingAuto;
    m_DrawHalo = false;
    m_CullingMask = 0xFFFFFFFFu;
    m_Shadows = ShadowSettings();
    InvalidateDeviceLight();
    Precalc();
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type", kHideInDumpMetaFlag);
    transfer.Transfer(m_Color, "m_Color", kHideInDumpMetaFlag);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kHideInDumpMetaFlag);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kHideInDumpMetaFlag);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kHideInDumpMetaFlag);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", kDontAnimateMetaFlag);
    // Brings the stream back to its alignment after the two flags, before the wider fields that
    // follow.
    transfer.Align();
    StoredFlareRef flare{m_FlareID};
    transfer.Transfer(flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    StoredBitField mask{m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    if constexpr (TransferFunction::IsReading())
        m_CullingMask = mask.m_Bits;
    // Reading and reference remapping both write through the copy.
    m_FlareID = flare.id;
}

IMPLEMENT_OBJECT_SERIALIZE(Light)
IMPLEMENT_ENGINE_CLASS(Light)

void Light::InitializeClass()
{
    // The receiver is turned back into an Object before the downcast to Light. The integer
    // parameter is ignored: each transform change is handled the same way, whatever part of the
    // transform changed.
    RegisterMessageCallback(
        kClassLight, kOnTransformChanged,
        [](void* receiver, int, MessageArgs&) { static_cast<Light*>(static_cast<Object*>(receiver))->TransformChanged(); },
        kMessageParamInt);
}

// ---- Life cycle ----

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    // A point light's cookie is sampled by direction and must be a cubemap; for the other types a
    // cubemap is refused. A mismatch is dropped silently, a spot cookie that is not square with a
    // message. A reference that does not resolve to a texture skips the check and is kept.
    if (Texture* cookie = ResolveTexture(m_Cookie.GetInstanceID()))
    {
        const bool cube = cookie->GetClassID() == kClassCubemap;
        if (m_Type == kLightTypePoint ? !cube : cube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightTypeSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Range = std::max(0.0f, m_Range);
    // The limits keep the half angle between 0.5 and 89.5 degrees, where neither the sine nor the
    // cosine that Precalc divides by is 0.
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(0.0f, m_CookieSize);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) == 0 && IsActiveAndEnabled(*this))
    {
        CacheTransform();
        SetupHalo();
        SetupFlare();
    }
    InvalidateDeviceLight();
    Precalc();
}

void Light::AddToManager()
{
    // The transform is read again here because TransformChanged does not cache it while the light
    // is unregistered.
    CacheTransform();
    GetLightManager().AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (s_LightManager != nullptr)
        s_LightManager->RemoveLight(*this);
    // Halos and flares have different empty handles, 0 and -1. Both are cleared even when their
    // manager is already gone, so a later set-up asks for new ones instead of using stale handles.
    if (m_HaloHandle != 0)
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloHandle);
    if (m_FlareHandle != -1)
        if (FlareManager* flares = FlareManager::GetIfExists())
            flares->DeleteFlare(m_FlareHandle);
    m_HaloHandle = 0;
    m_FlareHandle = -1;
}

void Light::TransformChanged()
{
    if (IsAddedToManager())
    {
        CacheTransform();
        // Called for its last two steps, which move the halo and the flare along; colour and cone
        // values do not depend on the transform.
        Precalc();
    }
    // Done for unregistered lights too. AddToManager refreshes the cached transform but not the
    // device record, so a light moved while disabled would otherwise come back at its old
    // position.
    InvalidateDeviceLight();
}

void Light::CacheTransform()
{
    Transform* transform = TransformOf(*this);
    // Without a transform the last cached position and matrix stay in use.
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    m_WorldPosition = position;
    // Scale is left out, so the matrix holds only rotation and translation, and distances in light
    // space equal world distances. GetWorldForward relies on this.
    m_WorldToLocalMatrix.SetTRInverse(position, rotation);
}

Vector3f Light::GetWorldForward() const
{
    // The inverse of a rotation is its transpose: row 2 is the forward axis.
    const Matrix4x4f& m = m_WorldToLocalMatrix;
    return Vector3f(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
}

// ---- Setters ----

void Light::SetType(int type)
{
    m_Type = type;
    InvalidateDeviceLight();
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    InvalidateDeviceLight();
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = std::clamp(intensity, 0.0f, 8.0f);
    InvalidateDeviceLight();
    Precalc();
}

void Light::SetRange(float range)
{
    // Written so that a value that is not a number, which fails the comparison, also becomes 0.
    m_Range = range > 0.0f ? range : 0.0f;
    InvalidateDeviceLight();
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    // Does the clamping for this setter: 200 becomes 179 and 0 becomes 1. It must run before
    // Precalc derives the cone values.
    CheckConsistency();
    InvalidateDeviceLight();
    Precalc();
}

void Light::SetCookieSize(float size)
{
    m_CookieSize = size;
    CheckConsistency();
    InvalidateDeviceLight();
    Precalc();
}

Texture* Light::GetCookie() const { return ResolveTexture(m_Cookie.GetInstanceID()); }

void Light::SetCookie(Texture* cookie)
{
    const PPtr<Texture> value(cookie);
    if (value == m_Cookie)
        return;
    m_Cookie = value;
    // The check may empty the reference again, so Precalc has to come after it: a 2D texture given
    // to a point light is dropped and the attenuation texture is chosen. The device record holds
    // nothing of the cookie and stays valid.
    CheckConsistency();
    Precalc();
}

void Light::SetFlareID(InstanceID flare)
{
    if (flare == m_FlareID)
        return;
    m_FlareID = flare;
    // An inactive light only stores the ID, and AddToManager sets the flare up later. ID 0 makes
    // SetupFlare delete the current flare.
    if (IsActiveAndEnabled(*this))
        SetupFlare();
}

bool Light::SetRenderMode(int mode)
{
    // The unsigned cast rejects negative modes in the same test: -1 becomes 4294967295.
    if (uint32_t(mode) > 2u)
        return false;
    m_RenderMode = mode;
    InvalidateDeviceLight();
    return true;
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    if (lightmapped == m_ActuallyLightmapped)
        return;
    m_ActuallyLightmapped = lightmapped;
    InvalidateDeviceLight();
}

void Light::SetDrawHalo(bool draw)
{
    m_DrawHalo = draw;
    SetupHalo();
}

// ---- Derived values ----

Texture* Light::GetLightTexture() const
{
    if (Texture* texture = ResolveTexture(m_LightTexture.GetInstanceID()))
        return texture;
    // A spot set up before the default cookie could be found, or whose own cookie
    // is gone, takes the default one now.
    if (m_Type == kLightTypeSpot)
        if (RenderSettings* settings = GetRenderSettingsPtr())
            return settings->GetSpotCookie();
    return nullptr;
}

void Light::Precalc()
{
    Texture* cookie = GetCookie();
    switch (m_Type)
    {
    case kLightTypePoint:
        m_LightTexture = cookie != nullptr ? PPtr<Texture>(cookie) : PPtr<Texture>(GetAttenuationTexture());
        m_TextureMode = kLightTexturePoint;
        m_LightKeyword = cookie != nullptr ? kKeywordPointCookie : kKeywordPoint;
        break;
    case kLightTypeDirectional:
        // Without a cookie a directional light has no texture, as it does not weaken with
        // distance. Its texture mode then makes GetMatrix return the world-to-light matrix
        // unchanged.
        m_LightTexture = PPtr<Texture>(cookie);
        m_TextureMode = cookie != nullptr ? kLightTextureDirectionalCookie : kLightTextureNone;
        m_LightKeyword = cookie != nullptr ? kKeywordDirectionalCookie : kKeywordDirectional;
        break;
    case kLightTypeSpot:
    {
        Texture* spotCookie = cookie;
        if (spotCookie == nullptr)
            if (RenderSettings* settings = GetRenderSettingsPtr())
                spotCookie = settings->GetSpotCookie();
        m_LightTexture = PPtr<Texture>(spotCookie);
        m_TextureMode = kLightTextureSpot;
        m_LightKeyword = kKeywordSpot;
        break;
    }
    default:
        break;
    }

    // The conversion comes before the intensity; scaling first would put the intensity through a
    // colour space conversion that need not be linear.
    const ColorRGBAf color = ColorToActiveSpace(m_Color);
    m_FinalColor = ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity, color.a * m_Intensity);

    // At the reset angle of 30 degrees the half angle is 15, the cotangent about 3.732 and the
    // inverse cosine about 1.035.
    const float half = m_SpotAngle * 0.5f * kDegToRad;
    const float c = std::cos(half), s = std::sin(half);
    m_CotanHalfSpotAngle = c / s;
    m_InvCosHalfSpotAngle = 1.0f / c;

    // SetupFlare reads m_FinalColor, so these calls must stay behind its assignment.
    SetupHalo();
    SetupFlare();
}

// Brings the halo in line with the current settings: it is created or updated while drawing is on,
// the light is active and a halo manager exists, and released otherwise. Repeated calls reuse the
// same handle.
void Light::SetupHalo()
{
    HaloManager* halos = GetHaloManagerPtr();
    if (m_DrawHalo && IsActiveAndEnabled(*this) && halos != nullptr)
    {
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        // No halo was handed out. The handle stays 0, so the next call tries again.
        if (m_HaloHandle == 0)
            return;
        const RenderSettings* settings = GetRenderSettingsPtr();
        // Without render settings the strength is 0, which leaves the halo no colour and no size.
        // A strength of 0.5 with a range of 10 gives a size of 5.
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.0f;
        const float s = strength * m_Intensity * m_Color.a;
        const ColorRGBA32 color =
            ColorRGBA32::FromColorRGBAf(ColorRGBAf(m_Color.r * s, m_Color.g * s, m_Color.b * s, m_Color.a * s));
        Transform* transform = TransformOf(*this);
        const Vector3f position = transform != nullptr ? transform->GetPosition() : m_WorldPosition;
        halos->UpdateHalo(m_HaloHandle, position, color, strength * m_Range, LayerBit(int(GetGameObject().GetLayer())));
    }
    else if (m_HaloHandle != 0)
    {
        if (halos != nullptr)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::SetupFlare()
{
    Flare* flare = m_FlareID != 0 ? PPtr<Flare>(m_FlareID).Resolve() : nullptr;
    if (flare != nullptr && IsActiveAndEnabled(*this))
    {
        // A directional light's flare lies at infinity, where its forward axis comes from.
        const bool infinite = m_Type == kLightTypeDirectional;
        Transform* transform = TransformOf(*this);
        Vector3f position = m_WorldPosition;
        if (transform != nullptr)
            position = infinite ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
        const RenderSettings* settings = GetRenderSettingsPtr();
        FlareManager& flares = FlareManager::Get();
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        flares.UpdateFlare(
            m_FlareHandle, m_FlareID, position, infinite, settings != nullptr ? settings->GetFlareStrength() : 1.0f, m_FinalColor,
            settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f, LayerBit(int(GetGameObject().GetLayer())), 6u);
    }
    else if (m_FlareHandle != -1)
    {
        if (FlareManager* flares = FlareManager::GetIfExists())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// ---- Render loop operations ----

bool Light::IsValidToRender() const
{
    // GetMatrix, AttenuateApprox and SetupVertexLight divide by the range of spot and point
    // lights, so a range at or near 0 is refused here. The types in the default branch are
    // accepted whatever their range.
    switch (m_Type)
    {
    case kLightTypeSpot:
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    case kLightTypePoint:
        return m_Range >= 0.00000001f;
    default:
        return true;
    }
}

float Light::AttenuateApprox(float squaredDistance) const
{
    // Range 10 and distance 5, squared 25, give 1 / (1 + 6.25) = 0.138. At the range itself the
    // result is 1 / 26, about 0.038, and not 0. The factor 25 also appears in the quadAtten of
    // SetupVertexLight, so the two must change together.
    return 1.0f / (1.0f + squaredDistance * 25.0f / (m_Range * m_Range));
}

void Light::SetLightShaderProps(float multiplier) const
{
    static const int lightColor = BuiltinVectorIndex("_LightColor0");
    BuiltinVector(lightColor) = Vector4f(m_FinalColor.r * multiplier, m_FinalColor.g * multiplier, m_FinalColor.b * multiplier,
                                         m_FinalColor.a * multiplier);
    static const int lightTexture = GetFastPropertyNameID("_LightTexture0");
    Texture* texture = GetLightTexture();
    // A spot always samples its texture: without any cookie it gets white rather
    // than whatever the light before it left bound.
    if (texture == nullptr && m_Type == kLightTypeSpot)
        texture = GetWhiteTexture();
    if (texture != nullptr)
        Tintscript::GetGlobalPropertySheet().SetTexture(lightTexture, texture);
}

void Light::SetLightKeyword() const
{
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    // Relies on the light keywords being consecutive numbers from spot to point cookie. Clearing
    // must come first, or it would switch off the keyword that is enabled next.
    for (int i = kKeywordSpot; i <= kKeywordPointCookie; ++i)
        keywords.Disable(i);
    keywords.Enable(m_LightKeyword);
}

Matrix4x4f Light::GetMatrix(const Matrix4x4f& worldToLight) const
{
    Matrix4x4f texture;
    switch (m_TextureMode)
    {
    case kLightTextureSpot:
    {
        // w takes (2 / cotangent) z: the projection of the cone onto the cookie.
        Matrix4x4f projection;
        projection.SetZero();
        projection.Get(0, 0) = projection.Get(1, 1) = projection.Get(2, 2) = 1.0f;
        // Dividing by w gives x * cotangent / (2 z). A 90 degree cone has cotangent 1, so a point
        // on its edge, where x = z, lands at 0.5 and the opposite edge at -0.5. The range scale
        // cancels in this division but makes z run from 0 to 1 over the range.
        projection.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        Matrix4x4f scale;
        const float s = 1.0f / m_Range;
        scale.SetScale(Vector3f(s, s, s));
        MultiplyMatrices4x4(projection, scale, texture);
        break;
    }
    case kLightTexturePoint:
    {
        // Expresses the light-space position as a fraction of the range: with range 10, a point 5
        // units away gets a vector of length 0.5.
        const float s = 1.0f / m_Range;
        texture.SetScale(Vector3f(s, s, s));
        break;
    }
    case kLightTextureDirectionalCookie:
    {
        Matrix4x4f translate, scale;
        // Applied after the scale, so the light's axis falls on the middle of the cookie: with
        // size 10, x from -5 to 5 becomes 0 to 1. Depth is scaled to 0, as the cookie does not
        // change along the light.
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        const float s = 1.0f / m_CookieSize;
        scale.SetScale(Vector3f(s, s, 0.0f));
        MultiplyMatrices4x4(translate, scale, texture);
        break;
    }
    default:
        return worldToLight;
    }
    Matrix4x4f result;
    MultiplyMatrices4x4(texture, worldToLight, result);
    return result;
}

void Light::SetupVertexLight(int deviceIndex, float multiplier)
{
    // The record is rebuilt only after InvalidateDeviceLight, so code that changes one of its
    // inputs must call that, or the device keeps getting the old values.
    if (!m_DeviceLightValid)
    {
        GfxVertexLight& record = m_DeviceLight;
        bool known = true;
        switch (m_Type)
        {
        case kLightTypeSpot:
            record.position = Vector4f(m_WorldPosition, 1.0f);
            record.spotDirection = GetWorldForward();
            record.spotAngle = m_SpotAngle;
            record.quadAtten = 25.0f / (m_Range * m_Range);
            break;
        case kLightTypeDirectional:
            // A w of 0 marks a direction, where the other types store a point with w 1. The spot
            // angle of -1 is what the types without a cone store.
            record.position = Vector4f(GetWorldForward(), 0.0f);
            record.spotDirection = Vector3f(1.0f, 0.0f, 0.0f);
            record.spotAngle = -1.0f;
            record.quadAtten = 0.0f;
            break;
        case kLightTypePoint:
            record.position = Vector4f(m_WorldPosition, 1.0f);
            record.spotDirection = Vector3f(1.0f, 0.0f, 0.0f);
            record.spotAngle = -1.0f;
            record.quadAtten = 25.0f / (m_Range * m_Range);
            break;
        case kLightTypeArea:
            break;
        // The record keeps its earlier type but is still marked valid below, so the error is not
        // repeated until the next invalidation.
        default:
            ErrorStringObject("Unsupported light type", GetInstanceID());
            known = false;
            break;
        }
        if (known)
            record.type = m_Type;
        record.color = m_FinalColor;
        record.range = m_Range;
        m_DeviceLightValid = true;
    }
    // The multiplier goes on a copy; applied to the cached record, it would build up from call to
    // call. Alpha is not scaled.
    GfxVertexLight light = m_DeviceLight;
    light.color.r *= multiplier;
    light.color.g *= multiplier;
    light.color.b *= multiplier;
    GetGfxDevice().SetLight(deviceIndex, light);
}

// ---- Registry ----

std::vector<Light*> LightManager::GetLightsOfTypeAndLayer(int type, int layer) const
{
    std::vector<Light*> result;
    // The layer's low byte; layers of 32 and above match no light.
    const int low = layer & 0xFF;
    // Must precede the shift, which is undefined for 32 and above. Layer 259 has low byte 3 and
    // matches layer 3, while 40 and -1 (low byte 255) give an empty list.
    if (low >= 32)
        return result;
    const uint32_t bit = 1u << low;
    for (Light* light = m_Lights.GetHead(); light != nullptr; light = List::GetNext(*light))
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
            result.push_back(light);
    return result;
}

void CreateLightManager()
{
    if (s_LightManager == nullptr)
        s_LightManager = new LightManager();
}

void DestroyLightManager()
{
    delete s_LightManager;
    // Cleared so that lights outliving the manager skip their removal. A later GetLightManager
    // call would create a new, empty one.
    s_LightManager = nullptr;
}

LightManager& GetLightManager()
{
    CreateLightManager();
    return *s_LightManager;
}

LightManager* GetLightManagerPtr() { return s_LightManager; }

void SetupVertexLights(const std::vector<Light*>& lights)
{
    GfxDevice& device = GetGfxDevice();
    ColorRGBAf ambient(0.0f, 0.0f, 0.0f, 0.0f);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        ambient = ColorToActiveSpace(settings->GetAmbientLight());
    // Only the colour is halved, so 0.4 becomes 0.2; alpha passes unchanged. Without render
    // settings all four values are 0.
    const float values[4] = {ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a};
    device.SetAmbient(values);
    int count = 0;
    // The index advances only for lights that exist, so null entries leave no gap: a light, a null
    // and a light use indices 0 and 1, and DisableLights gets 2.
    for (Light* light : lights)
        if (light != nullptr)
            light->SetupVertexLight(count++, 1.0f);
    device.DisableLights(count);
}
