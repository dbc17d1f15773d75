// NavMeshManager: the agent list, the crowd's life with the loaded mesh and the frame step.
#include "Runtime/NavMesh/NavMeshManager.h"

#include <DetourNavMesh.h>
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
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

NavMeshManager::~NavMeshManager()
{
    UnloadNavMesh();
    delete m_Carving;
}

// Both lists swap-remove: the last entry takes the freed slot and its index.
template<class T>
static void RegisterInList(std::vector<T*>& list, T& item)
{
    item.ManagerIndex() = int(list.size());
    list.push_back(&item);
}

template<class T>
static void UnregisterFromList(std::vector<T*>& list, T& item)
{
    const int index = item.ManagerIndex();
    if (index < 0 || index >= int(list.size()) || list[size_t(index)] != &item)
        return;
    list[size_t(index)] = list.back();
    list[size_t(index)]->ManagerIndex() = index;
    list.pop_back();
    item.ManagerIndex() = -1;
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle) { RegisterInList(m_Obstacles, obstacle); }
void NavMeshManager::UnregisterObstacle(NavMeshObstacle& obstacle) { UnregisterFromList(m_Obstacles, obstacle); }

void NavMeshManager::RegisterAgent(NavMeshAgent& agent) { RegisterInList(m_Agents, agent); }
void NavMeshManager::UnregisterAgent(NavMeshAgent& agent) { UnregisterFromList(m_Agents, agent); }

void NavMeshManager::LoadNavMesh(DetourNavMesh* mesh, HeightMeshQuery* heightQuery)
{
    const dtMeshTile* first = mesh != nullptr ? mesh->GetTile(0) : nullptr;
    if (first == nullptr || first->header == nullptr)
    {
        UnloadNavMesh();
        return;
    }
    if (m_Carving == nullptr)
        m_Carving = new NavMeshCarving();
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
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->OnNavMeshLoaded();
}

void NavMeshManager::UnloadNavMesh()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->OnNavMeshUnloaded();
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
    if (m_Crowd == nullptr || m_Crowd->GetNavMeshQuery() == nullptr)
        return;
    UpdateCarving();
    if (deltaTime == 0.0f)
        return;
    m_Crowd->Update(deltaTime);
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateState();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateTransform(deltaTime);
}

void NavMeshManager::UpdateCarving()
{
    if (m_Carving == nullptr || !m_Carving->Update())
        return;
    // Changed tiles invalidate every polygon reference the agents hold.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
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
