// NavMeshManager: the loaded mesh's query and the frame step.
#include "Runtime/NavMesh/NavMeshManager.h"

#include <DetourNavMesh.h>
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
NavMeshManager* g_NavMeshManager = nullptr;

void NavMeshUpdateHook()
{
    if (g_NavMeshManager != nullptr)
        g_NavMeshManager->Update();
}
}

NavMeshManager::~NavMeshManager() { UnloadNavMesh(); }

void NavMeshManager::LoadNavMesh(DetourNavMesh* mesh, HeightMeshQuery* heightQuery)
{
    const dtMeshTile* first = mesh != nullptr ? mesh->GetTile(0) : nullptr;
    if (first == nullptr || first->header == nullptr)
    {
        UnloadNavMesh();
        return;
    }
    if (m_Query == nullptr || m_Query->GetMesh() != mesh)
    {
        UnloadNavMesh();
        m_Query = DetourNavMeshQuery::Create(mesh, kQueryNodes);
        if (m_Query == nullptr)
            return;
    }
    m_Query->SetHeightQuery(heightQuery);
}

void NavMeshManager::UnloadNavMesh()
{
    delete m_Query;
    m_Query = nullptr;
}

void NavMeshManager::OnNavMeshDestroyed(DetourNavMesh* mesh)
{
    if (m_Query != nullptr && m_Query->GetMesh() == mesh)
        UnloadNavMesh();
}

DetourNavMesh* NavMeshManager::GetInternalNavMesh() const { return m_Query != nullptr ? m_Query->GetMesh() : nullptr; }

void NavMeshManager::SetLayerCost(unsigned layer, float cost)
{
    (void)layer;
    (void)cost;
}

void NavMeshManager::Update() {}

NavMeshManager* GetNavMeshManagerPtr() { return g_NavMeshManager; }

void InitializeNavMeshManager()
{
    if (g_NavMeshManager == nullptr)
        g_NavMeshManager = new NavMeshManager();
    NavigationLoopHooksSlot().Fill({.update = &NavMeshUpdateHook});
}

void CleanupNavMeshManager()
{
    NavigationLoopHooksSlot().Clear();
    delete g_NavMeshManager;
    g_NavMeshManager = nullptr;
}
