// The terrain module's ITerrainManager: the enabled terrains and the active
// one, each camera's pass over them (selection for every terrain, then the
// neighbour links and consistency, then drawing), the heightmap services the
// colliders use and the height query.
#pragma once

#include <list>
#include "Runtime/Objects/ModuleInterfaces.h"

class TerrainManager : public ITerrainManager
{
public:
    TerrainManager() = default;
    ~TerrainManager() override = default;

    NxHeightField* GetHeightField(Heightmap& heightmap) override;
    int GetMaterialIndex(Heightmap& heightmap) override;
    Vector3f GetTerrainSize(Heightmap& heightmap) override;
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                               float& height) override;
    void CullAllTerrains(uint32_t cullingMask) override;
    void SetLightmapIndexOnAllTerrains(int lightmapIndex) override;
    void AddTerrainAndSetActive(TerrainInstance* terrain) override;
    void RemoveTerrain(TerrainInstance* terrain) override;
    TerrainInstance* GetActiveTerrain() override { return m_ActiveTerrain; }
    const std::list<TerrainInstance*>& GetActiveTerrains() override { return m_Terrains; }
    void UnloadTerrainsFromGfxDevice() override;
    void ReloadTerrainsToGfxDevice() override;
    void CollectTreeRenderers(std::vector<SceneNode>& renderers, std::vector<AABB>& bounds) override;

    // The terrains the last culling pass handled, in list order.
    const std::list<TerrainInstance*>& GetCulledTerrains() const { return m_CulledTerrains; }

private:
    std::list<TerrainInstance*> m_CulledTerrains;
    std::list<TerrainInstance*> m_Terrains;
    TerrainInstance* m_ActiveTerrain = nullptr;
};

// The installed manager (made when the TerrainData class initialises).
void CreateTerrainManager();
void DestroyTerrainManager();
