// TerrainData (class 156): the terrain asset: splat, tree and detail databases
// and the heightmap, with the set of game objects that use it, which hear of
// every change as "OnTerrainChanged" with a TerrainChangedFlags word.
#pragma once

#include <set>
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

class GameObject;

// The word sent with "OnTerrainChanged".
enum TerrainChangedFlags
{
    kTerrainHeightsChanged = 1,
    kTerrainTreesChanged = 2,
    kTerrainHeightsChangedLodDeferred = 4,
    kTerrainFullRefresh = 8,
    kTerrainDetailPatchesDiscard = 16,
    kTerrainDataDestroyed = 256,
};

class TerrainData : public NamedObject
{
    DECLARE_ENGINE_CLASS(TerrainData, NamedObject)

public:
    TerrainData(MemLabelId label, ObjectCreationMode mode);
    // Tells the users with kTerrainDataDestroyed before anything goes.
    ~TerrainData() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The loading thread's preparation: the base map computed, not uploaded.
    void AwakeFromLoadOffMainThread() override;
    void CheckConsistency() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }

    // Users are game objects (by instance ID, 0 for none).
    void AddUser(GameObject* user);
    int RemoveUser(GameObject* user);
    bool HasUser(GameObject* user) const;
    // "OnTerrainChanged" with the flags to every user that still exists, in ID order.
    void NotifyUsers(int flags);

private:
    // A loaded asset whose stored sizes disagree gets the default map (and
    // valid layer and detail lists), with its name in the error.
    void RepairLoadedSizes();

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<InstanceID> m_Users;
};
