// The native side of the scripts' Terrain component: its drawing settings, its
// terrain data and, for every camera that draws it, a set of renderers that a
// camera left unused for more than 100 rendered frames loses. The asset's
// change messages become reloads of those renderers at the next draw.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Terrain/TerrainNeighbours.h"

class Camera;
class GameObject;
class Material;
class TerrainData;
class TerrainRenderer;
class TreeRenderer;
class DetailRenderer;
struct TreeInstance;

// One camera's renderers of one terrain. The tree and detail renderers join
// the heightmap's here.
struct TerrainCameraRenderers
{
    InstanceID camera = 0;
    std::unique_ptr<TerrainRenderer> terrain;
    std::unique_ptr<TreeRenderer> trees;
    std::unique_ptr<DetailRenderer> details;
    int lastUsedFrame = 0;

    TerrainCameraRenderers();
    TerrainCameraRenderers(TerrainCameraRenderers&&) noexcept;
    TerrainCameraRenderers& operator=(TerrainCameraRenderers&&) noexcept;
    ~TerrainCameraRenderers();
};

// Render flag bits.
enum TerrainRenderFlags
{
    kTerrainDrawHeightmap = 1,
    kTerrainDrawTrees = 2,
    kTerrainDrawDetails = 4,
    kTerrainDrawAll = 7,
};

class TerrainInstance
{
public:
    // Unused renderer sets last this many rendered frames.
    static constexpr unsigned kRendererSetLifetime = 100;

    explicit TerrainInstance(GameObject* gameObject);
    // Unlinks its neighbours both ways and leaves the manager's lists.
    ~TerrainInstance();
    TerrainInstance(const TerrainInstance&) = delete;
    TerrainInstance& operator=(const TerrainInstance&) = delete;

    GameObject* GetGameObject() const { return m_GameObject; }
    Vector3f GetPosition() const;

    TerrainData* GetTerrainData() const;
    PPtr<TerrainData> GetTerrainDataReference() const { return m_TerrainData; }
    // A different asset moves the user registration of an enabled terrain
    // and drops the renderers made for the old one.
    void SetTerrainData(PPtr<TerrainData> data);

    float GetHeightmapPixelError() const { return m_HeightmapPixelError; }
    void SetHeightmapPixelError(float value) { m_HeightmapPixelError = value; }
    int GetHeightmapMaximumLOD() const { return m_HeightmapMaximumLOD; }
    void SetHeightmapMaximumLOD(int value) { m_HeightmapMaximumLOD = value; }
    float GetBasemapDistance() const { return m_BasemapDistance; }
    void SetBasemapDistance(float value) { m_BasemapDistance = value; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index);
    int GetLightmapSize() const { return m_LightmapSize; }
    // Stores nothing: the size is the scripts' setting.
    void SetLightmapSize(int) {}
    float GetTreeDistance() const { return m_TreeDistance; }
    void SetTreeDistance(float value) { m_TreeDistance = value; }
    float GetTreeBillboardDistance() const { return m_TreeBillboardDistance; }
    void SetTreeBillboardDistance(float value) { m_TreeBillboardDistance = value; }
    float GetTreeCrossFadeLength() const { return m_TreeCrossFadeLength; }
    void SetTreeCrossFadeLength(float value) { m_TreeCrossFadeLength = value; }
    int GetTreeMaximumFullLODCount() const { return m_TreeMaximumFullLODCount; }
    void SetTreeMaximumFullLODCount(int value) { m_TreeMaximumFullLODCount = value; }
    float GetDetailObjectDistance() const { return m_DetailObjectDistance; }
    void SetDetailObjectDistance(float value) { m_DetailObjectDistance = value; }
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }
    // Clamped to 0..1.
    void SetDetailObjectDensity(float density);
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool value) { m_CastShadows = value; }
    bool GetDrawTreesAndFoliage() const { return m_DrawTreesAndFoliage; }
    void SetDrawTreesAndFoliage(bool value) { m_DrawTreesAndFoliage = value; }
    bool GetCollectDetailPatches() const { return m_CollectDetailPatches; }
    void SetCollectDetailPatches(bool value) { m_CollectDetailPatches = value; }
    Material* GetMaterialTemplate() const;
    InstanceID GetMaterialTemplateID() const { return m_MaterialTemplate; }
    void SetMaterialTemplate(InstanceID material) { m_MaterialTemplate = material; }
    int GetRenderFlags() const { return m_RenderFlags; }
    void SetRenderFlags(int flags) { m_RenderFlags = flags; }

    void SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom);
    // Sides as TerrainPatchSide.
    TerrainInstance* GetNeighbor(int side) const { return neighbourLinks.Get(side); }

    void OnEnable();
    void OnDisable();
    void OnTerrainChanged(int flags);
    void ApplyDelayedHeightmapModification();
    void AddTreeInstance(const TreeInstance& instance);
    void RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    // The height under the world point above the terrain's own origin.
    float SampleHeight(const Vector3f& point) const;

    // ---- For the terrain manager ----
    void FlushRenderers();
    void AgeRenderers();
    void ApplyPendingChanges();
    // The current camera's set, made when missing (none outside its culling
    // mask or without terrain data).
    TerrainCameraRenderers* GetRenderers();
    // The current camera's terrain renderer, without making one.
    TerrainRenderer* GetTerrainRenderer();
    const std::vector<TerrainCameraRenderers>& GetRendererSets() const { return m_RendererSets; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    void SetLastPosition(const Vector3f& position) { m_LastPosition = position; }
    int GetPendingChanges() const { return m_PendingChanges; }

    NeighbourLinks<TerrainInstance> neighbourLinks;

private:
    Camera* CurrentCameraSeeingTerrain() const;

    PPtr<TerrainData> m_TerrainData;
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    GameObject* m_GameObject;
    float m_HeightmapPixelError = 5.0f;
    int m_HeightmapMaximumLOD = 0;
    float m_BasemapDistance = 1000.0f;
    int m_LightmapIndex = -1;
    int m_LightmapSize = 1024;
    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    float m_DetailObjectDensity = 1.0f;
    bool m_CastShadows = true;
    bool m_DrawTreesAndFoliage = true;
    bool m_CollectDetailPatches = true;
    // Between OnEnable and OnDisable: registered as a user of the data.
    bool m_Enabled = false;
    InstanceID m_MaterialTemplate = 0;
    int m_RenderFlags = kTerrainDrawAll;
    int m_PendingChanges = 0;
    std::vector<TerrainCameraRenderers> m_RendererSets;
};
