// TerrainData: construction and destruction of the four databases, the stored
// form, the two load stages with the repair of an asset whose stored sizes
// disagree, and the users and their change message.
#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Members are built in declaration order, so the tree database exists before the detail database
// takes its address. m_Users is declared last and does not exist yet while the databases are
// built: their constructors must not notify or add users through the owner.
TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_SplatDatabase(this)
    , m_TreeDatabase(this)
    , m_DetailDatabase(this, &m_TreeDatabase)
    , m_Heightmap(this)
{
}

TerrainData::~TerrainData()
{
    // Members are destroyed after this body, so the databases and the heightmap are still whole
    // while receivers such as TerrainCollider let go of them.
    NotifyUsers(kTerrainDataDestroyed);
    m_Users.clear();
}

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", 1);
    // The tree database has no entry of its own in this list; the detail database holds the
    // address it was given at construction.
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", 1);
    transfer.Transfer(m_Heightmap, "m_Heightmap", 1);
}

IMPLEMENT_OBJECT_SERIALIZE(TerrainData)
IMPLEMENT_ENGINE_CLASS(TerrainData)

void TerrainData::RepairLoadedSizes()
{
    m_Heightmap.RepairSizes();
    if (!m_SplatDatabase.HasConsistentSizes())
    {
        ErrorStringObject(FormatString("The splat maps of terrain data '%s' do not match its layers; missing alphamaps are made "
                                       "anew.",
                                       GetName()),
                          GetInstanceID());
        m_SplatDatabase.MakeSizesConsistent();
    }
    if (!m_DetailDatabase.HasConsistentSizes())
    {
        ErrorStringObject(FormatString("The detail patches of terrain data '%s' do not match their resolution; they are "
                                       "cleared.",
                                       GetName()),
                          GetInstanceID());
        m_DetailDatabase.ClearPatches();
    }
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Comes before the steps that use the sizes. After a threaded load the repair has already run
    // once, and this pass covers loads that skipped that stage.
    RepairLoadedSizes();
    m_SplatDatabase.AwakeFromLoad(mode);
    m_DetailDatabase.SetDetailPrototypesDirty();
    m_TreeDatabase.RefreshPrototypes();
    // Receivers run in the middle of the wake: sizes and prototypes are ready, but the heightmap's
    // own AwakeFromLoad and the base map are still to come.
    NotifyUsers(kTerrainFullRefresh);
    m_Heightmap.AwakeFromLoad();
    // A threaded load computed the base map on the loading thread; it only goes to the device here.
    if ((mode & 2) != 0)
        m_SplatDatabase.UploadBasemap();
    else
        m_SplatDatabase.RecalculateBasemapIfDirty();
}

void TerrainData::AwakeFromLoadOffMainThread()
{
    RepairLoadedSizes();
    // With false the map is computed but not uploaded; AwakeFromLoad uploads it later on seeing
    // bit 2 of the mode.
    m_SplatDatabase.RecalculateBasemap(false);
    m_DetailDatabase.SetDetailPrototypesDirty();
    m_DetailDatabase.SetupPreloadedAtlas();
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_TreeDatabase.ValidateTrees();
}

// A set, so adding the same object twice leaves one entry and a single RemoveUser takes it out. A
// null user is kept under ID 0.
void TerrainData::AddUser(GameObject* user) { m_Users.insert(user != nullptr ? user->GetInstanceID() : 0); }

// Returns 1 when the user was in the set and 0 when it was not.
int TerrainData::RemoveUser(GameObject* user) { return int(m_Users.erase(user != nullptr ? user->GetInstanceID() : 0)); }

bool TerrainData::HasUser(GameObject* user) const { return m_Users.count(user != nullptr ? user->GetInstanceID() : 0) != 0; }

void TerrainData::NotifyUsers(int flags)
{
    // A receiver may add or remove users: the walk goes over a copy.
    const std::vector<InstanceID> users(m_Users.begin(), m_Users.end());
    for (InstanceID id : users)
    {
        GameObject* gameObject = PPtr<GameObject>(id).Resolve();
        // An object that is gone is passed over, but its ID stays in the set.
        if (gameObject == nullptr)
            continue;
        MessageArgs args = MessageArgs::Int(flags);
        gameObject->SendMessageAny(kOnTerrainChanged, args);
    }
}
