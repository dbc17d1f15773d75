// RenderSettings (class 104): the per-level look: fog, ambient light, the scene's
// skybox material, halo and flare strengths, the halo texture and the default
// spot cookie. It pushes fog to the shader globals when it changes and gives the
// device the ambient colour when a render loop asks.
#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class Material;
class Texture2D;

class RenderSettings : public LevelGameManager
{
    DECLARE_ENGINE_CLASS(RenderSettings, LevelGameManager)

public:
    RenderSettings(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Fog mode (0 when off), fog distances and density, fog colour.
    void ApplyFog();
    // The device ambient: half the (linear when the project is) ambient colour.
    void SetupAmbient() const;
    // 1 - exp(-(z density)^2) with fog on, else 0.
    float CalcFogFactor(float distance) const;

    bool GetFog() const { return m_Fog; }
    void SetFog(bool fog);
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode);
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color);
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density);
    float GetLinearFogStart() const { return m_LinearFogStart; }
    void SetLinearFogStart(float start);
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFogEnd(float end);
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color);
    float GetHaloStrength() const { return m_HaloStrength; }
    // The strength setters let every light refresh its halo and flare.
    void SetHaloStrength(float strength);
    // The cookie of spot lights that have none of their own: the scene's, else
    // the builtin "Soft.psd" once the resource table is filled.
    Texture2D* GetSpotCookie() const;
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float strength);
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    void SetFlareFadeSpeed(float speed);
    // "_HaloFalloff": the halo texture, else the builtin falloff.
    void ApplyHaloTexture() const;
    // Every live light, in instance-ID order, sets its halo and flare up again.
    static void ApplyFlareAndHaloStrength();
    Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Material* material);

private:
    ColorRGBAf m_AmbientLight;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int m_FogMode = kFogExp2;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
};

RenderSettings* GetRenderSettingsPtr();
