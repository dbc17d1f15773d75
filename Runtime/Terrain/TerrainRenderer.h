// The heightmap drawing of one terrain for one camera: the fixed quad tree of
// patches, the level-of-detail selection from the camera, the consistency pass
// that keeps bordering patches (also across linked neighbour terrains) within
// one level, and the drawing pass that hands every drawn patch to node
// renderers with the splat or base-map materials.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainNeighbours.h"

class Camera;
class Material;
class QuadTreeNodeRenderer;
class SplatMaterials;
class TerrainData;
class VBO;

enum TerrainPatchState
{
    kPatchNotDrawn = 0,
    kPatchSplit = 1,
    kPatchDrawn = 2,
};

// Patch flag bits.
enum TerrainPatchFlags : uint8_t
{
    kPatchNear = 1, // drawn with the splat passes, not the base map
    kPatchRebuildVertices = 2,
    kPatchRebuildIndices = 4,
};

struct TerrainPatch
{
    VBO* vbo = nullptr;
    TerrainPatchDraw draw;
    AABB localBounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    // Bit (1 << side): that side needs no stitching.
    int edgeMask = -1;
    float maximumError = 1.0f;
    int state = kPatchNotDrawn;
    int previousState = kPatchNotDrawn;
    int x = 0, y = 0, level = 0;
    AABB worldBounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    uint8_t flags = 0;
};

class TerrainRenderer
{
public:
    TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // Sides as TerrainPatchSide; any may be none.
    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    const TerrainRenderer* GetNeighbor(int side) const { return neighbourLinks.Get(side); }

    // Which patches to draw at which level for the camera.
    void CalculateLod(const Camera& camera, int maxLevel, float pixelError, float basemapDistance);
    // Splits coarse patches until bordering drawn patches differ by one level at most.
    void EnforceNeighbourConsistency();
    // Node renderers for every drawn patch into the camera's intermediate renderers.
    void Render(Camera& camera, int layer, bool castShadows, Material* materialTemplate);

    void ReloadAll();
    void ReloadPrecomputedError();
    void ReloadBounds();
    void ReleaseBuffers();
    void RestoreBuffers() {}

    VBO* AcquireVertexBuffer();
    void ReleasePatchBuffer(TerrainPatch& patch);

    // The patch (x, y, level) here or, one step across a border, in a neighbour; null when none.
    TerrainPatch* FindPatch(int x, int y, int level) { return FindPatch(x, y, level, nullptr); }
    TerrainPatch* FindPatch(int x, int y, int level, TerrainRenderer** owner);
    TerrainPatch& GetPatch(int x, int y, int level) { return m_Patches[size_t(PatchIndex(x, y, level))]; }
    const std::vector<TerrainPatch>& GetPatches() const { return m_Patches; }
    int GetLevels() const { return m_Levels; }
    int GetMaximumLevel() const { return m_MaximumLevel; }

    TerrainData* GetTerrainData() const;
    PPtr<TerrainData> GetTerrainDataReference() const { return m_TerrainData; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    SplatMaterials& GetSplatMaterials() { return *m_SplatMaterials; }

    // The node renderers of this frame that draw its patches.
    void AddNodeRenderer(QuadTreeNodeRenderer& node);
    void ForgetNodeRenderer(QuadTreeNodeRenderer& node);
    size_t GetNodeRendererCount() const { return m_NodeRenderers.size(); }

    NeighbourLinks<TerrainRenderer> neighbourLinks;

private:
    void Build();
    // The selection's hot data of a patch, apart from the draw records so the
    // walk over the tree stays in cache.
    struct PatchSelection
    {
        Vector3f center, extent;
        float error;
    };
    int PatchIndex(int x, int y, int level) const
    {
        if (level >= 0 && size_t(level) < m_LevelOffsets.size())
            return m_LevelOffsets[size_t(level)] + x + y * (1 << (m_Levels - level));
        return SlowPatchIndex(x, y, level);
    }
    int SlowPatchIndex(int x, int y, int level) const;
    void CopySelectionData();
    float SquaredDistanceTo(const PatchSelection& patch) const;
    float SquaredDistanceTo(const TerrainPatch& patch) const;
    void SelectVisit(int x, int y, int level);
    void ClearDescendants(const TerrainPatch& patch);
    void ConsistencyVisit(TerrainPatch& patch);
    void MakeDrawn(TerrainPatch& patch);
    int EdgeMask(const TerrainPatch& patch);
    void RenderVisit(TerrainPatch& patch);
    void ReleaseChildren(const TerrainPatch& patch);
    void DrawPatch(TerrainPatch& patch);
    // The children of a patch (none at level 0), in child order.
    int ChildIndex(const TerrainPatch& patch, int child) const
    {
        return PatchIndex(patch.x * 2 + (child & 1), patch.y * 2 + (child >> 1), patch.level - 1);
    }
    // Live node renderers draw nothing from here on (the patches move or go).
    void DetachNodeRenderers();

    std::vector<TerrainPatch> m_Patches;
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    int m_Levels = 0;
    std::vector<int> m_LevelOffsets;
    std::vector<PatchSelection> m_Selection;
    std::unique_ptr<SplatMaterials> m_SplatMaterials;
    Vector3f m_Position;
    bool m_CastShadows = true;
    Vector3f m_CameraPosition;
    int m_MaximumLevel = 0;
    float m_DistanceFactor = 1.0f;
    float m_BasemapDistanceSquared = 0.0f;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    Material* m_BasemapMaterial = nullptr;
    Material* const* m_PassMaterials = nullptr;
    int m_PassCount = 0;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex = -1;
    std::vector<VBO*> m_FreeBuffers;
    std::vector<QuadTreeNodeRenderer*> m_NodeRenderers;
};
