// The navigation module's singleton: the enabled agents, the crowd made for the
// scene's Detour mesh, and the navigation step once per frame.
#pragma once

#include <vector>
#include "Runtime/NavMesh/CrowdProfiler.h"
#include "Runtime/NavMesh/NavMeshTypes.h"

class CrowdSimulation;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;
class DetourNavMesh;
class DetourNavMeshQuery;
class HeightMeshQuery;

class NavMeshManager
{
public:
    NavMeshManager() = default;
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Appended; the index goes into the agent. Removal moves the last agent into the slot.
    void RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(NavMeshAgent& agent);
    const std::vector<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    void RegisterObstacle(NavMeshObstacle& obstacle);
    void UnregisterObstacle(NavMeshObstacle& obstacle);
    const std::vector<NavMeshObstacle*>& GetObstacles() const { return m_Obstacles; }
    void RegisterOffMeshLink(OffMeshLink& link);
    void UnregisterOffMeshLink(OffMeshLink& link);
    const std::vector<OffMeshLink*>& GetOffMeshLinks() const { return m_Links; }

    // A null mesh, one without tiles or one whose first tile has no header unloads.
    // Otherwise the crowd is bound to it, gets the four avoidance qualities, and
    // every agent is told.
    void LoadNavMesh(DetourNavMesh* mesh, HeightMeshQuery* heightQuery);
    void UnloadNavMesh();
    // Unloads when that mesh is the loaded one.
    void OnNavMeshDestroyed(DetourNavMesh* mesh);

    // The crowd's query, null while no mesh is loaded.
    DetourNavMeshQuery* GetNavMeshQuery() const;
    DetourNavMesh* GetInternalNavMesh() const;
    CrowdSimulation* GetCrowd() const { return m_Crowd; }
    // Made with the first mesh load, kept until the manager goes.
    NavMeshCarving* GetCarving() const { return m_Carving; }
    // Handed to every crowd update.
    CrowdProfiler& GetProfiler() { return m_Profiler; }

    void SetLayerCost(unsigned layer, float cost);
    // The frame step (player loop): carving and link upkeep first; with a non-zero
    // delta time the crowd moves, then every agent updates its state, then its transform.
    void Update();
    void Update(float deltaTime);

private:
    // An agent crossing a connection that is about to be made again.
    struct AgentLinkRecord
    {
        int agent;
        int slot;
        int bakedIndex; // -1 for a dynamic connection
        int32_t owner;
    };
    void RecordAgentLinks();
    void UpdateCarving();
    void ResetDynamicOffMeshLinks();
    void RestoreAgentLinks();
    // Sets 1 to 4 of the crowd: set 0 with fewer or more samples.
    void SetupAvoidanceQualities();

    std::vector<NavMeshAgent*> m_Agents;
    std::vector<NavMeshObstacle*> m_Obstacles;
    std::vector<OffMeshLink*> m_Links;
    std::vector<AgentLinkRecord> m_AgentLinks;
    CrowdSimulation* m_Crowd = nullptr;
    NavMeshCarving* m_Carving = nullptr;
    CrowdProfiler m_Profiler;
};

// The singleton, between the class initialisation of NavMeshSettings and its clean-up.
NavMeshManager* GetNavMeshManagerPtr();
void InitializeNavMeshManager();
void CleanupNavMeshManager();
