// NavMeshSettings: the scene's reference and the load into the manager.
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Connects the scene's NavMesh reference to the navigation manager: waking resolves the reference,
// builds the mesh and loads it, and destruction unloads it. The manager can be absent at either
// point, so both test for null.
NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
{
}

NavMeshSettings::~NavMeshSettings()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UnloadNavMesh();
}

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)
IMPLEMENT_ENGINE_CLASS(NavMeshSettings)

void NavMeshSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (NavMesh* navMesh = m_NavMesh.Resolve())
    {
        // Must come before the two getters below, which fetch the mesh and height query for the
        // manager.
        navMesh->Create();
        if (manager != nullptr)
            manager->LoadNavMesh(navMesh->GetDetourNavMesh(), navMesh->GetHeightQuery());
        return;
    }
    if (manager != nullptr)
    {
        manager->UnloadNavMesh();
        manager->LoadNavMesh(nullptr, nullptr);
    }
}

DetourNavMesh* NavMeshSettings::GetDetourNavMesh() const
{
    // Resolved on each call, so the result follows SetNavMesh at once, although the manager gets
    // the new mesh only through AwakeFromLoad.
    NavMesh* navMesh = m_NavMesh.Resolve();
    return navMesh != nullptr ? navMesh->GetDetourNavMesh() : nullptr;
}

NavMeshSettings* GetNavMeshSettingsPtr() { return static_cast<NavMeshSettings*>(GetManagerFromContext(kNavMeshSettings)); }
