// Light (class 108): a real-time light. It keeps its authored settings and the
// values the render loops read every frame (final colour, spot factors, the
// texture that shapes the light, its keyword and a cached fixed-function
// record); every enabled light on an active game object sits in the light
// registry, in order of activation, for light culling to walk.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Camera/IntrusiveList.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Serialization/TransferBase.h"

class Texture;

// m_Type values (the device's own light types share the first three).
enum : int
{
    kLightTypeSpot = 0,
    kLightTypeDirectional = 1,
    kLightTypePoint = 2,
    kLightTypeArea = 3,
};

enum LightRenderMode : int
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

enum LightmappingMode : int
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2,
};

enum LightTextureMode : int
{
    kLightTextureSpot = 0,
    kLightTexturePoint = 1,
    kLightTextureDirectionalCookie = 2,
    kLightTextureNone = 3,
};

enum ShadowType : int
{
    kShadowNone = 0,
    kShadowHard = 1,
    kShadowSoft = 2,
};

struct ShadowSettings
{
    int m_Type = kShadowNone;
    int m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class Light : public Behaviour
{
    DECLARE_ENGINE_CLASS(Light, Behaviour)

public:
    Light(MemLabelId label, ObjectCreationMode mode);
    ~Light() override;

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class set-up: the transform-changed handler.
    static void InitializeClass();

    // ---- Settings (the scripting setters' rules) ----
    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Kept in 0..8.
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    // Negative ranges store 0.
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    // The flare asset's instance ID, 0 for none.
    InstanceID GetFlareID() const { return m_FlareID; }
    void SetFlareID(InstanceID flare);
    int GetRenderMode() const { return m_RenderMode; }
    // False (nothing stored) for a mode above 2.
    bool SetRenderMode(int mode);
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped);
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw);
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    ShadowSettings& GetShadowSettingsForEdit() { return m_Shadows; }
    int GetShadows() const { return m_Shadows.m_Type; }
    void SetShadows(int type) { m_Shadows.m_Type = type; }

    // ---- Derived values ----
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetSpotCotangent() const { return m_CotanHalfSpotAngle; }
    float GetSpotInvCosine() const { return m_InvCosHalfSpotAngle; }
    Texture* GetLightTexture() const;
    int GetTextureMode() const { return m_TextureMode; }
    int GetLightKeyword() const { return m_LightKeyword; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocalMatrix; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The transform's forward axis (0, 0, 1) in world space.
    Vector3f GetWorldForward() const;
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }

    // ---- Render loop operations ----
    bool IsValidToRender() const;
    float AttenuateApprox(float squaredDistance) const;
    // "_LightColor0" = final colour x multiplier; "_LightTexture0" = the light texture.
    void SetLightShaderProps(float multiplier) const;
    // Only this light's type keyword among the five on.
    void SetLightKeyword() const;
    // The light texture's matrix times the world-to-light matrix.
    Matrix4x4f GetMatrix(const Matrix4x4f& worldToLight) const;
    void SetupVertexLight(int deviceIndex, float multiplier);
    const GfxVertexLight& GetDeviceLight() const { return m_DeviceLight; }
    bool IsDeviceLightValid() const { return m_DeviceLightValid; }

    void Precalc();
    void SetupHalo();
    void SetupFlare();

private:
    void CacheTransform();
    void InvalidateDeviceLight() { m_DeviceLightValid = false; }
    void TransformChanged();

    friend class LightManager;
    IntrusiveListLink<Light> m_RegistryLink;

    Matrix4x4f m_WorldToLocalMatrix;
    Vector3f m_WorldPosition;
    ShadowSettings m_Shadows;
    ColorRGBAf m_Color;
    ColorRGBAf m_FinalColor;
    InstanceID m_FlareID = 0;
    PPtr<Texture> m_Cookie;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_CotanHalfSpotAngle = 0.0f;
    float m_InvCosHalfSpotAngle = 0.0f;
    int m_RenderMode = kLightRenderAuto;
    int m_Lightmapping = kLightmappingAuto;
    int m_Type = kLightTypePoint;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    PPtr<Texture> m_LightTexture;
    int m_TextureMode = kLightTextureNone;
    int m_LightKeyword = 1;
    int m_HaloHandle = 0;
    int m_FlareHandle = -1;
    GfxVertexLight m_DeviceLight;
    bool m_DeviceLightValid = false;
};

// The light registry: every enabled light on an active game object, in order of activation.
class LightManager
{
public:
    typedef IntrusiveList<Light, &Light::m_RegistryLink> List;

    ~LightManager() { m_Lights.Clear(); }
    void AddLight(Light& light) { m_Lights.PushBack(light); }
    void RemoveLight(Light& light) { m_Lights.Remove(light); }
    const List& GetAllLights() const { return m_Lights; }
    // Lights of the type whose culling mask has the layer's bit, in registry order.
    std::vector<Light*> GetLightsOfTypeAndLayer(int type, int layer) const;

private:
    List m_Lights;
};

void CreateLightManager();
void DestroyLightManager();
LightManager& GetLightManager();
LightManager* GetLightManagerPtr();

// The device ambient from the render settings (half, linear when the project is),
// then the lights as fixed-function lights 0, 1, ...; the rest disabled.
void SetupVertexLights(const std::vector<Light*>& lights);
