// The transient renderer of one drawn terrain patch with one material for one
// camera's frame: it brings the patch's vertex buffer up to date from the
// heightmap when the patch asks for it, then draws the patch's index strip.
// Its blocks come from one pool that lives as long as the process.
#pragma once

#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"

class TerrainRenderer;
struct TerrainPatch;

class QuadTreeNodeRenderer : public MeshIntermediateRenderer
{
public:
    // A renderer from the pool, added to the camera's intermediate renderers
    // (the frame's list without a camera).
    static QuadTreeNodeRenderer* Create(const Matrix4x4f& matrix, const AABB& bounds, Material* material, int layer,
                                        bool castShadows, bool receiveShadows, Camera* camera);
    // Links the renderer to the patch it draws; the terrain renderer unlinks
    // it again when it goes or rebuilds its patches first (it then draws nothing).
    void Setup(TerrainRenderer* terrain, TerrainPatch* patch);
    void Detach()
    {
        m_Terrain = nullptr;
        m_Patch = nullptr;
    }
    void Release() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // Its place in the terrain renderer's list of live node renderers.
    size_t nodeSlot = 0;

private:
    TerrainRenderer* m_Terrain = nullptr;
    TerrainPatch* m_Patch = nullptr;
};
