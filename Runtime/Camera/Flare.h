// Lens flares: the Flare asset (class 121, textured elements spread along the
// line from the source to the screen centre), the LensFlare component (123)
// that places one at its transform, the FlareLayer (124) that makes its
// camera draw flares, and the process-wide flare manager with its entries and
// each camera's fade values.
#pragma once

#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Serialization/TransferBase.h"

class Camera;
class Material;
class Texture;

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f; // 0 at the source, 1 at the screen centre
    float m_Size = 0.5f;     // relative to the view depth
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 0.0f};
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class Flare : public NamedObject
{
    DECLARE_ENGINE_CLASS(Flare, NamedObject)

public:
    Flare(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Draws the elements for a source at the camera-space position, through the
    // pass already set; the colour is the source's.
    void Render(const Vector3f& viewPosition, float brightness, const ColorRGBAf& color, const ChannelAssigns& channels);

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    std::vector<FlareElement>& GetElements() { return m_Elements; }
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool fog) { m_UseFog = fog; }

    // The cell of an image in the texture: u0, u1 across, t0, t1 from the top.
    void GetTextureCell(uint32_t imageIndex, float& u0, float& u1, float& t0, float& t1) const;

private:
    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout = 0;
    bool m_UseFog = true;
    // Half a texel of the texture; -1 until the first render.
    float m_HalfTexelX = -1.0f;
    float m_HalfTexelY = -1.0f;
};

class LensFlare : public Behaviour
{
    DECLARE_ENGINE_CLASS(LensFlare, Behaviour)

public:
    LensFlare(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class set-up: the transform-changed handler.
    static void InitializeClass();

    // Each setter refreshes the registered entry.
    Flare* GetFlare() const { return m_Flare.Resolve(); }
    void SetFlare(Flare* flare);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float brightness);
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetFadeSpeed(float speed);
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetIgnoreLayers(uint32_t layers);
    bool GetDirectional() const { return m_Directional; }
    void SetDirectional(bool directional);
    int GetHandle() const { return m_Handle; }

private:
    void Refresh();

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color;
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    uint32_t m_IgnoreLayers = 6;
    bool m_Directional = false;
    int m_Handle = -1;
};

class FlareLayer : public Behaviour
{
    DECLARE_ENGINE_CLASS(FlareLayer, Behaviour)

public:
    FlareLayer(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }
    DECLARE_OBJECT_SERIALIZE()
    // The camera of the game object gets fade values, or loses them.
    void AddToManager() override;
    void RemoveFromManager() override;
};

class FlareManager
{
public:
    struct Entry
    {
        ColorRGBAf color;
        Vector3f position;       // world position, or a directional source's forward axis
        InstanceID flare = 0;    // the Flare asset
        uint32_t layerBit = ~0u; // 1 << the source's layer
        uint32_t ignoreMask = ~0u;
        float brightness = 0.0f;
        float fadeSpeed = 3.0f;
        bool directional = false;
        bool used = true;
    };

    // The manager, made on first use; the flare material is looked for on every call until found.
    static FlareManager& Get();
    static FlareManager* GetIfExists();
    static void Destroy();

    // The first unused entry again (invisible in every camera), else a new one.
    int AddFlare();
    void UpdateFlare(int handle, InstanceID flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, uint32_t layerBit, uint32_t ignoreMask);
    void DeleteFlare(int handle);

    // Fade values per camera, keyed by the camera's instance ID: a camera made
    // later never takes over a destroyed one's values.
    void AddCamera(Camera& camera);
    void RemoveCamera(InstanceID camera);

    // Visibility and fading of every entry for the camera; deltaTime is the
    // frame's while the world plays (1 otherwise).
    void Update(Camera& camera, float deltaTime);
    // Update, then the flares of the render manager's current camera over its image.
    void RenderFlares();

    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    // Null when the camera has none.
    const std::vector<float>* GetFades(InstanceID camera) const;
    Material* GetMaterial() const;

private:
    FlareManager() = default;
    void FindMaterial();

    std::vector<Entry> m_Entries;
    std::map<InstanceID, std::vector<float>> m_CameraFades;
    InstanceID m_Material = 0;
};
