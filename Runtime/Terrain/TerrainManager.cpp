// The terrain manager: its lists, the three passes of a camera's culling over
// the enabled terrains, and what colliders and height queries ask of a
// heightmap.
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <cfloat>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Runs culling for the current camera over the registered terrains, in stages that depend on each
// other. Level of detail is chosen for the seen terrains first, then neighbours are linked, then
// detail is evened out across borders, and only then is anything drawn, because the later stages
// read patch states and links of adjoining terrains. The culled list filled by the first stage
// drives the others and later answers CollectTreeRenderers. The lists hold plain pointers and
// nothing here deletes a terrain, so a terrain has to be removed before it is destroyed.
TerrainManager* s_Manager = nullptr;

// A terrain without a game object counts as unseen, which is what lets the drawing loop use
// GetGameObject() unchecked. A layer mask of 0x100 against a culling mask of 0x0FF gives 0, so
// that terrain is skipped.
bool SeenBy(const TerrainInstance& terrain, uint32_t cullingMask)
{
    const GameObject* gameObject = terrain.GetGameObject();
    return gameObject != nullptr && (gameObject->GetLayerMask() & cullingMask) != 0;
}
}

void CreateTerrainManager()
{
    // A repeated call keeps the installed manager, with its lists, instead of leaking it.
    if (s_Manager != nullptr)
        return;
    s_Manager = new TerrainManager();
    ITerrainManagerSlot().Fill(s_Manager);
}

void DestroyTerrainManager()
{
    // The slot is emptied before the delete so that it does not hold a pointer to a dead manager.
    ITerrainManagerSlot().Clear();
    delete s_Manager;
    s_Manager = nullptr;
}

NxHeightField* TerrainManager::GetHeightField(Heightmap& heightmap) { return heightmap.GetNxHeightField(); }

int TerrainManager::GetMaterialIndex(Heightmap& heightmap) { return heightmap.GetMaterialIndex(); }

Vector3f TerrainManager::GetTerrainSize(Heightmap& heightmap) { return heightmap.GetSize(); }

bool TerrainManager::GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                                           float& height)
{
    // Callers may pass an object of another class; this check is what makes the static_cast below
    // valid. On every false return height is left untouched.
    if (object == nullptr || !IsDerivedFromClassID(object->GetClassID(), kClassTerrainData))
        return false;
    Heightmap& heightmap = const_cast<TerrainData*>(static_cast<const TerrainData*>(object))->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // The position becomes a fraction of the terrain's extent: with the terrain at x 100 and 500
    // wide, world x 350 gives 0.5. The y coordinate plays no part, and both edges, 0 and 1, count
    // as inside.
    const float u = (worldPosition.x - terrainPosition.x) / size.x;
    const float v = (worldPosition.z - terrainPosition.z) / size.z;
    if (u > 1.0f || u < 0.0f || v > 1.0f || v < 0.0f)
        return false;
    height = terrainPosition.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

void TerrainManager::CullAllTerrains(uint32_t cullingMask)
{
    // Cleared before the camera test, so a call without a camera leaves no terrains from an
    // earlier camera for CollectTreeRenderers.
    m_CulledTerrains.clear();
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    for (TerrainInstance* terrain : m_Terrains)
    {
        if (!SeenBy(*terrain, cullingMask))
            continue;
        // Listed even if it turns out to have no renderers, so each later loop tests for null
        // itself.
        m_CulledTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        // Renderers add the terrain position to their patch bounds when they are built, so a moved
        // terrain has to flush them. Storing the new position keeps the flush to once per move.
        if (position != terrain->GetLastPosition())
        {
            terrain->SetLastPosition(position);
            terrain->FlushRenderers();
        }
        terrain->AgeRenderers();
        terrain->ApplyPendingChanges();
        TerrainCameraRenderers* set = terrain->GetRenderers();
        if (set == nullptr)
            continue;
        terrain->GetTerrainData()->GetSplatDatabase().RecalculateBasemapIfDirty();
        const int flags = terrain->GetRenderFlags();
        // When the heightmap is the only thing drawn, the basemap distance becomes FLT_MAX. Its
        // square overflows to infinity in CalculateLod, so every drawn patch counts as near and
        // gets the splat materials.
        if ((flags & kTerrainDrawHeightmap) != 0)
            set->terrain->CalculateLod(*camera, terrain->GetHeightmapMaximumLOD(), terrain->GetHeightmapPixelError(),
                                       flags == kTerrainDrawHeightmap ? FLT_MAX : terrain->GetBasemapDistance());
    }
    // Every neighbour is linked before any consistency pass runs.
    for (TerrainInstance* terrain : m_CulledTerrains)
    {
        TerrainRenderer* renderer = terrain->GetTerrainRenderer();
        if (renderer == nullptr || (terrain->GetRenderFlags() & kTerrainDrawHeightmap) == 0)
            continue;
        auto neighbour = [&](int side) {
            TerrainInstance* other = terrain->GetNeighbor(side);
            return other != nullptr ? other->GetTerrainRenderer() : nullptr;
        };
        // SetNeighbors takes left, top, right, bottom, while the sides are numbered left, right,
        // top, bottom; hence the order 0, 2, 1, 3.
        renderer->SetNeighbors(neighbour(0), neighbour(2), neighbour(1), neighbour(3));
    }
    for (TerrainInstance* terrain : m_CulledTerrains)
    {
        TerrainRenderer* renderer = terrain->GetTerrainRenderer();
        if (renderer != nullptr && (terrain->GetRenderFlags() & kTerrainDrawHeightmap) != 0)
            renderer->EnforceNeighbourConsistency();
    }
    // Gathered once for all terrains and used only by the trees. Without a light manager the list
    // is empty and trees are still rendered.
    std::vector<Light*> lights;
    if (LightManager* lightManager = GetLightManagerPtr())
        for (Light* light = lightManager->GetAllLights().GetHead(); light != nullptr; light = LightManager::List::GetNext(*light))
            if (light->GetType() == kLightDirectional)
                lights.push_back(light);
    // Drawing waits for the whole consistency loop, because a terrain late in the list can still
    // split patches of one before it.
    for (TerrainInstance* terrain : m_CulledTerrains)
    {
        TerrainCameraRenderers* set = terrain->GetRenderers();
        if (set == nullptr)
            continue;
        const int layer = int(terrain->GetGameObject()->GetLayer());
        const int flags = terrain->GetRenderFlags();
        if ((flags & kTerrainDrawHeightmap) != 0)
            set->terrain->Render(*camera, layer, terrain->GetCastShadows(), terrain->GetMaterialTemplate());
        if ((flags & kTerrainDrawDetails) != 0 && terrain->GetDrawTreesAndFoliage() && set->details != nullptr)
            set->details->Render(*camera, terrain->GetDetailObjectDistance(), layer, terrain->GetDetailObjectDensity(),
                                 terrain->GetCollectDetailPatches());
        if ((flags & kTerrainDrawTrees) != 0 && terrain->GetDrawTreesAndFoliage() && set->trees != nullptr)
            set->trees->Render(*camera, lights, terrain->GetTreeBillboardDistance(), terrain->GetTreeDistance(),
                               terrain->GetTreeCrossFadeLength(), terrain->GetTreeMaximumFullLODCount(), layer);
    }
}

void TerrainManager::SetLightmapIndexOnAllTerrains(int lightmapIndex)
{
    for (TerrainInstance* terrain : m_Terrains)
        terrain->SetLightmapIndex(lightmapIndex);
}

void TerrainManager::AddTerrainAndSetActive(TerrainInstance* terrain)
{
    // A terrain added twice would be culled and drawn twice, so a repeated call only makes it the
    // active one.
    if (std::find(m_Terrains.begin(), m_Terrains.end(), terrain) == m_Terrains.end())
        m_Terrains.push_back(terrain);
    m_ActiveTerrain = terrain;
}

void TerrainManager::RemoveTerrain(TerrainInstance* terrain)
{
    m_Terrains.remove(terrain);
    // CollectTreeRenderers walks this list after culling has ended, so a removed terrain must
    // leave it too. If it was the active terrain, no other takes its place.
    m_CulledTerrains.remove(terrain);
    if (m_ActiveTerrain == terrain)
        m_ActiveTerrain = nullptr;
}

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    // This covers every renderer set of each terrain, whether or not the terrain was culled in
    // last time.
    for (TerrainInstance* terrain : m_Terrains)
        for (const TerrainCameraRenderers& set : terrain->GetRendererSets())
            set.terrain->ReleaseBuffers();
}

void TerrainManager::ReloadTerrainsToGfxDevice()
{
    for (TerrainInstance* terrain : m_Terrains)
        for (const TerrainCameraRenderers& set : terrain->GetRendererSets())
            set.terrain->RestoreBuffers();
}

void TerrainManager::CollectTreeRenderers(std::vector<SceneNode>& renderers, std::vector<AABB>& bounds)
{
    for (TerrainInstance* terrain : m_CulledTerrains)
    {
        // The same flag and switch that gate tree drawing in CullAllTerrains, so trees that are
        // not drawn are not collected either.
        if ((terrain->GetRenderFlags() & kTerrainDrawTrees) == 0 || !terrain->GetDrawTreesAndFoliage())
            continue;
        TerrainCameraRenderers* set = terrain->GetRenderers();
        if (set != nullptr && set->trees != nullptr)
            set->trees->CollectTreeRenderers(renderers, bounds);
    }
}
