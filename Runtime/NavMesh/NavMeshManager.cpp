// NavMeshManager: the agent list, the crowd's life with the loaded mesh and the frame step.
#include "Runtime/NavMesh/NavMeshManager.h"

#include <DetourNavMesh.h>
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
NavMeshManager* g_NavMeshManager = nullptr;

// Initial agent slots of a new crowd and the search iterations of each update.
const int kInitialCrowdAgents = 4;
const int kPathIterationsPerUpdate = 100;

void NavMeshUpdateHook()
{
    if (g_NavMeshManager != nullptr)
        g_NavMeshManager->Update();
}
}

NavMeshManager::~NavMeshManager() { UnloadNavMesh(); }

void NavMeshManager::RegisterAgent(NavMeshAgent& agent)
{
    agent.ManagerIndex() = int(m_Agents.size());
    m_Agents.push_back(&agent);
}

void NavMeshManager::UnregisterAgent(NavMeshAgent& agent)
{
    const int index = agent.ManagerIndex();
    if (index < 0 || index >= int(m_Agents.size()) || m_Agents[size_t(index)] != &agent)
        return;
    m_Agents[size_t(index)] = m_Agents.back();
    m_Agents[size_t(index)]->ManagerIndex() = index;
    m_Agents.pop_back();
    agent.ManagerIndex() = -1;
}

void NavMeshManager::LoadNavMesh(DetourNavMesh* mesh, HeightMeshQuery* heightQuery)
{
    const dtMeshTile* first = mesh != nullptr ? mesh->GetTile(0) : nullptr;
    if (first == nullptr || first->header == nullptr)
    {
        UnloadNavMesh();
        return;
    }
    if (m_Crowd == nullptr)
    {
        m_Crowd = new CrowdSimulation();
        m_Crowd->Init(kInitialCrowdAgents, kPathIterationsPerUpdate);
    }
    if (!m_Crowd->SetNavMesh(mesh, 10.0f * first->header->walkableRadius))
    {
        UnloadNavMesh();
        return;
    }
    m_Crowd->SetHeightQuery(heightQuery);
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
}

void NavMeshManager::UnloadNavMesh()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    delete m_Crowd;
    m_Crowd = nullptr;
}

void NavMeshManager::OnNavMeshDestroyed(DetourNavMesh* mesh)
{
    if (GetInternalNavMesh() == mesh)
        UnloadNavMesh();
}

DetourNavMeshQuery* NavMeshManager::GetNavMeshQuery() const { return m_Crowd != nullptr ? m_Crowd->GetNavMeshQuery() : nullptr; }

DetourNavMesh* NavMeshManager::GetInternalNavMesh() const
{
    DetourNavMeshQuery* query = GetNavMeshQuery();
    return query != nullptr ? query->GetMesh() : nullptr;
}

void NavMeshManager::SetLayerCost(unsigned layer, float cost)
{
    if (m_Crowd != nullptr)
        m_Crowd->SetAreaCostForAllAgents(int(layer), cost);
}

void NavMeshManager::Update()
{
    TimeManager* time = GetTimeManagerPtr();
    Update(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void NavMeshManager::Update(float deltaTime)
{
    if (m_Crowd == nullptr || m_Crowd->GetNavMeshQuery() == nullptr || deltaTime == 0.0f)
        return;
    m_Crowd->Update(deltaTime);
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateState();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateTransform(deltaTime);
}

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
