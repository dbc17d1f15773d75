// Halos: soft discs around points of the scene. Halo components (class 122)
// and lights that draw a halo each own an entry of the level's HaloManager
// (class 127), which every camera draws at render queue 3000 in one strip
// through the hidden halo shader; HaloLayer (class 125) has no behaviour.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Serialization/TransferBase.h"

class Material;

class Halo : public Behaviour
{
    DECLARE_ENGINE_CLASS(Halo, Behaviour)

public:
    Halo(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class set-up: the transform-changed handler.
    static void InitializeClass();

    const ColorRGBA32& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBA32& color) { m_Color = color; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    int GetHandle() const { return m_Handle; }

private:
    // Position, colour, size and layer into the halo's entry.
    void Refresh();

    ColorRGBA32 m_Color;
    float m_Size = 5.0f;
    int m_Handle = 0;
};

class HaloLayer : public Behaviour
{
    DECLARE_ENGINE_CLASS(HaloLayer, Behaviour)

public:
    HaloLayer(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }
    DECLARE_OBJECT_SERIALIZE()
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class HaloManager : public LevelGameManager, public Renderable
{
    DECLARE_ENGINE_CLASS(HaloManager, LevelGameManager)

public:
    // At most this many halos are drawn a frame: 21 vertices each stay below 65,536.
    static constexpr int kMaxHalos = 3120;
    static constexpr int kVerticesPerHalo = 21;
    static constexpr int kRenderQueue = 3000;

    struct Entry
    {
        Vector3f position;
        ColorRGBA32 color;
        float size = 1.0f;
        int handle = 0;
        uint32_t layerBit = 1; // 1 << the owner's layer; 0 for a layer of 32 or more
    };

    HaloManager(MemLabelId label, ObjectCreationMode mode);
    ~HaloManager() override;

    DECLARE_OBJECT_SERIALIZE()
    // Takes its place among the renderables of every camera.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // 1 for the first entry, else the last entry's handle + 1.
    int AddHalo();
    // Nothing when no entry has the handle.
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerBit);
    // The first entry with the handle goes; the others keep their order.
    void DeleteHalo(int handle);
    const std::vector<Entry>& GetHalos() const { return m_Halos; }

    void RenderRenderable(const CullResults& cullResults) override;

private:
    std::vector<Entry> m_Halos;
    bool m_Registered = false;
};

// The level's halo manager (manager slot 19), or null.
HaloManager* GetHaloManagerPtr();
// The material of "Hidden/Internal-Halo", made once; null without the shader.
Material* GetHaloMaterial();
// 1 << layer, 0 for layers outside 0..31.
uint32_t LayerBit(int layer);
