// NavMeshManager: the agent list, the crowd's life with the loaded mesh and the frame step.
#include "Runtime/NavMesh/NavMeshManager.h"

#include <DetourNavMesh.h>
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
// Set between InitializeNavMeshManager and CleanupNavMeshManager and null outside that span, so
// callers of GetNavMeshManagerPtr have to test it.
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
    // Unloading calls back into the registered objects and frees the crowd but not the carving,
    // which outlives a mesh change and is freed here afterwards.
    UnloadNavMesh();
    delete m_Carving;
}

// Both lists swap-remove: the last entry takes the freed slot and its index.
template<class T>
static void RegisterInList(std::vector<T*>& list, T& item)
{
    // The index is the position the item is about to take. Nothing checks for an item that is
    // already listed, so register it once.
    item.ManagerIndex() = int(list.size());
    list.push_back(&item);
}

template<class T>
static void UnregisterFromList(std::vector<T*>& list, T& item)
{
    const int index = item.ManagerIndex();
    // The slot must really hold this item, so an item that was never registered, or is already
    // out, changes nothing.
    if (index < 0 || index >= int(list.size()) || list[size_t(index)] != &item)
        return;
    list[size_t(index)] = list.back();
    // Removing A from A, B, C leaves C, B with C at index 0. If the item is itself the last one,
    // this writes its own index, which is why the -1 has to come at the end.
    list[size_t(index)]->ManagerIndex() = index;
    list.pop_back();
    item.ManagerIndex() = -1;
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle) { RegisterInList(m_Obstacles, obstacle); }
void NavMeshManager::UnregisterObstacle(NavMeshObstacle& obstacle) { UnregisterFromList(m_Obstacles, obstacle); }
void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link) { RegisterInList(m_Links, link); }
void NavMeshManager::UnregisterOffMeshLink(OffMeshLink& link) { UnregisterFromList(m_Links, link); }

void NavMeshManager::RegisterAgent(NavMeshAgent& agent) { RegisterInList(m_Agents, agent); }
void NavMeshManager::UnregisterAgent(NavMeshAgent& agent) { UnregisterFromList(m_Agents, agent); }

void NavMeshManager::LoadNavMesh(DetourNavMesh* mesh, HeightMeshQuery* heightQuery)
{
    // Slot 0 has to hold a tile, because its agent radius sets the size passed to the crowd below:
    // a radius of 0.5 gives 5. Without it the call acts as an unload.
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
    // The crowd holds the new mesh before agents, obstacles and links are told, since
    // GetNavMeshQuery and GetInternalNavMesh reach the mesh through the crowd.
    m_Crowd->SetHeightQuery(heightQuery);
    SetupAvoidanceQualities();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->OnNavMeshLoaded();
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->OnNavMeshChanged();
}

void NavMeshManager::SetupAvoidanceQualities()
{
    struct Quality
    {
        uint8_t divisions, rings, depth;
    };
    // Row set - 1 belongs to parameter set 1 and up, so set 3 gets 7, 2, 3. Set 0 is the template
    // that supplies the remaining values. Four rows allow for five sets at most.
    static const Quality kQualities[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int set = 1; set < kObstacleAvoidanceParamCount; ++set)
    {
        ObstacleAvoidanceParams params = m_Crowd->GetObstacleAvoidanceParams(0);
        params.divisions = kQualities[set - 1].divisions;
        params.rings = kQualities[set - 1].rings;
        params.depth = kQualities[set - 1].depth;
        m_Crowd->SetObstacleAvoidanceParams(set, params);
    }
}

// Tells the objects while the crowd still exists, then deletes it. They stay registered, so the
// next LoadNavMesh reaches them again.
void NavMeshManager::UnloadNavMesh()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->OnNavMeshUnloaded();
    for (OffMeshLink* link : m_Links)
        link->OnNavMeshUnloaded();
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
    // Without a crowd the cost is dropped here; NavMeshLayers still keeps its own copy.
    if (m_Crowd != nullptr)
        m_Crowd->SetAreaCostForAllAgents(int(layer), cost);
}

void NavMeshManager::Update()
{
    TimeManager* time = GetTimeManagerPtr();
    // With no time manager the step is zero: carving and links still run, but the crowd does not
    // move.
    Update(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

// The order matters: agent links are recorded before carving and link updates can change the
// connections, and restored before the crowd steps. A zero step, as in a paused game, leaves after
// that, so obstacles and links still follow their objects.
void NavMeshManager::Update(float deltaTime)
{
    if (m_Crowd == nullptr || m_Crowd->GetNavMeshQuery() == nullptr)
        return;
    RecordAgentLinks();
    UpdateCarving();
    // Links may unregister themselves while they update.
    const std::vector<OffMeshLink*> links = m_Links;
    for (OffMeshLink* link : links)
    {
        if (IsWorldPlaying())
            link->AutoUpdate();
        else
            link->UpdatePositions();
    }
    RestoreAgentLinks();
    if (deltaTime == 0.0f)
        return;
    m_Crowd->Update(deltaTime, &m_Profiler);
    // Two passes, so the state of each agent is refreshed before the first transform is moved.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateState();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateTransform(deltaTime);
}

void NavMeshManager::UpdateCarving()
{
    if (m_Carving == nullptr || !m_Carving->Update())
        return;
    ResetDynamicOffMeshLinks();
    // Changed tiles invalidate every polygon reference the agents hold.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
}

void NavMeshManager::ResetDynamicOffMeshLinks()
{
    // Clear first and tell the links afterwards, so that a connection a link adds in response is
    // not wiped.
    if (DetourNavMesh* mesh = GetInternalNavMesh())
        mesh->ClearDynamicConnections();
    for (OffMeshLink* link : m_Links)
        link->OnNavMeshChanged();
}

// Turns the connection reference of each agent on a link into something that survives a rebuild:
// slot and index for a baked connection, the owner's instance ID for a dynamic one. A dynamic
// connection without an owner is not recorded. The agent is stored as a list position, so m_Agents
// must not change until RestoreAgentLinks has run.
void NavMeshManager::RecordAgentLinks()
{
    m_AgentLinks.clear();
    DetourNavMesh* mesh = GetInternalNavMesh();
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        NavMeshAgent& agent = *m_Agents[i];
        const NavMeshPolyRef link = agent.IsInCrowd() ? m_Crowd->GetAgentLinkState(agent.GetCrowdHandle()).linkRef : 0;
        int slot = 0, index = 0;
        if (link == 0 || !mesh->LocateConnection(link, &slot, &index))
            continue;
        int32_t owner = 0;
        bool activated = false;
        mesh->GetOffMeshLinkInfo(link, &owner, &activated);
        Vector3f start, end;
        float radius = 0.0f;
        if (!mesh->GetDynamicConnection(link, &start, &end, &radius))
            m_AgentLinks.push_back({int(i), slot, index, 0});
        else if (owner != 0)
            m_AgentLinks.push_back({int(i), slot, -1, owner});
    }
}

void NavMeshManager::RestoreAgentLinks()
{
    DetourNavMesh* mesh = GetInternalNavMesh();
    for (const AgentLinkRecord& record : m_AgentLinks)
    {
        NavMeshPolyRef link = 0;
        // Owner 0 means a baked connection. If the owning link is gone, the lookup gives null and
        // the baked index is -1, so the reference stays 0 and the agent is skipped.
        OffMeshLink* owner = record.owner != 0 ? dynamic_cast<OffMeshLink*>(FindObjectByInstanceID(record.owner)) : nullptr;
        if (owner != nullptr)
            link = owner->GetConnectionRef();
        else if (record.bakedIndex >= 0)
            link = mesh->ConnectionRefAt(record.slot, record.bakedIndex);
        NavMeshAgent& agent = *m_Agents[size_t(record.agent)];
        // Tested again because the agent may have left the crowd since it was recorded.
        if (link != 0 && agent.IsInCrowd())
            m_Crowd->SetAgentLinkRef(agent.GetCrowdHandle(), link);
    }
    m_AgentLinks.clear();
}

NavMeshManager* GetNavMeshManagerPtr() { return g_NavMeshManager; }

void InitializeNavMeshManager()
{
    // The manager exists before the hook is filled, and a repeated call keeps the one already
    // there.
    if (g_NavMeshManager == nullptr)
        g_NavMeshManager = new NavMeshManager();
    NavigationLoopHooksSlot().Fill({.update = &NavMeshUpdateHook});
}

void CleanupNavMeshManager()
{
    // Take the hook out first, so that the loop cannot call into a manager being deleted. The
    // pointer is reset after the delete, so it still leads to the manager while the destructor
    // notifies its objects.
    NavigationLoopHooksSlot().Clear();
    delete g_NavMeshManager;
    g_NavMeshManager = nullptr;
}
