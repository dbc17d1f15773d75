// ClothRenderer (class 161): draws the InteractiveCloth of its game object from
// the cloth's simulated vertices, which are in world space, through a dynamic
// vertex buffer of its own, and pauses the cloth while it is not visible.
#pragma once

#include <vector>
#include "Runtime/Camera/Renderer.h"

class InteractiveCloth;
class VBO;

class ClothRenderer : public Renderer
{
    DECLARE_ENGINE_CLASS(ClothRenderer, Renderer)

public:
    // Vertex channels the renderer offers (the shader channel bits).
    enum
    {
        kChannelPositions = 1,
        kChannelNormals = 2,
        kChannelColors = 4,
        kChannelUV0 = 8,
        kChannelUV1 = 0x10,
        kChannelTangents = 0x20,
    };

    ClothRenderer(MemLabelId label, ObjectCreationMode mode);
    // Gives the vertex buffer back; a pause it holds on the cloth ends.
    ~ClothRenderer() override;

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;

    // BaseRenderer
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    // The vertices are in world space: identity matrix, bounds of the vertices.
    void UpdateTransformInfo() override;

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    // Turned off while it holds the cloth paused: the cloth runs again.
    void SetPauseWhenNotVisible(bool pause);
    bool GetPausedByVisibility() const { return m_PausedByVisibility; }
    // The channels a draw asking for `wanted` uploads (those the cloth has).
    uint32_t GetAvailableChannels(uint32_t wanted) const;
    const AABB& GetClothBounds() const { return m_Bounds; }

private:
    InteractiveCloth* GetCloth() const;
    void RecomputeBounds(const InteractiveCloth* cloth);
    void Upload(InteractiveCloth& cloth, uint32_t channels);
    void EndPause();

    VBO* m_VBO = nullptr;
    uint32_t m_UploadedChannels = 0;
    AABB m_Bounds;
    bool m_PauseWhenNotVisible = true;
    bool m_PausedByVisibility = false;
    bool m_ClothBoundsDirty = true;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_UploadedIndices;
};
