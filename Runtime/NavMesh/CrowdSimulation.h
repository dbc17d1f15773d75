// The crowd: every navigation agent of the scene moved over the mesh as one set,
// with a path corridor per agent, the shared sliced path queue, move requests
// kept in arrival order, steering with auto braking, integration, off-mesh link
// traversal with exclusive use of a link, and the job slices of its phases.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/NavMesh/PathCorridor.h"
#include "Runtime/NavMesh/PathRequestQueue.h"
#include "Runtime/NavMesh/ProximityGrid.h"

class DetourNavMesh;
class DetourNavMeshQuery;
class NavMeshHeightQuery;

typedef int CrowdAgentHandle;
typedef int CrowdObstacleHandle;

// A cylinder the agents avoid; its owner writes it, the crowd only reads it.
struct CrowdObstacle
{
    Vector3f position;
    Vector3f velocity;
    float radius = 0.0f;
    float height = 0.0f;
};

enum CrowdAgentState : uint8_t
{
    kCrowdAgentIdle = 0,
    kCrowdAgentWalking = 1,
    kCrowdAgentOnOffMeshLink = 2,
    kCrowdAgentWaitingForLink = 3,
};

// Straight-path corner flags.
const uint8_t kCornerStart = 1;
const uint8_t kCornerEnd = 2;
const uint8_t kCornerOffMesh = 4;

// id: a position in the active agents, or the active agent count plus a position
// in the active obstacles; key: the estimated time to contact (0 when touching).
struct CrowdNeighbour
{
    int id;
    float key;
};
const int kCrowdMaxNeighbours = 8;

struct CrowdAgentParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    int32_t priority = 49;
    uint8_t updateFlags = 0; // bit 0 avoidance, bit 1 auto traverse links, bit 2 auto braking
    uint8_t obstacleAvoidanceType = 4;
    uint32_t walkableMask = kAllNavMeshLayers;
};

struct CrowdAgent
{
    PathCorridor corridor;
    float radius = 0.0f;
    float height = 0.0f;
    float maxAcceleration = 0.0f;
    float maxSpeed = 0.0f;
    int32_t priority = 0;
    uint8_t updateFlags = 0;
    uint8_t obstacleAvoidanceType = 0;
    uint32_t walkableMask = kAllNavMeshLayers;
    int neighbourCount = 0; // while the slot is free: the next free slot
    CrowdNeighbour neighbours[kCrowdMaxNeighbours] = {};
    NavMeshPolyRef cornerPolys[4] = {};
    Vector3f cornerVerts[4];
    uint8_t cornerFlags[4] = {};
    int cornerCount = 0;
    Vector3f position;
    Vector3f desiredVelocity;
    Vector3f velocity;
    Vector3f newVelocity;
    Vector3f measuredVelocity;
    float remainingDistance = -1.0f;
    float topologyTimer = 0.0f;
    float desiredSpeed = 0.0f;
    uint8_t state = kCrowdAgentIdle;
    uint8_t active = 0;
    uint8_t stopping = 0;
    uint8_t braking = 0;
    uint8_t hasMoveRequest = 0;

    bool IsPathStale() const { return corridor.IsStale(); }
};

struct CrowdAgentLinkState
{
    Vector3f initialPosition;
    Vector3f startPosition;
    Vector3f endPosition;
    NavMeshPolyRef linkRef = 0;
    float progress = 0.0f;
    float length = 0.0f;
};

enum MoveRequestState : uint8_t
{
    kMoveRequestFailed = 0,
    kMoveRequestValid = 1,
    kMoveRequestRequesting = 2,
    kMoveRequestWaitingForPath = 3,
    kMoveRequestAdjust = 4,
};

struct CrowdMoveRequest
{
    uint8_t state = kMoveRequestFailed;
    int agentIndex = -1;
    NavMeshPolyRef targetRef = 0;
    Vector3f targetPos;
    PathRequestHandle queueHandle = 0;
    NavMeshPolyRef adjustRef = 0;
    Vector3f adjustPos;
    NavMeshPolyRef tempPath[32] = {};
    int tempCount = 0;
};

// Jobs for a phase over count active agents with that many workers.
int ComputeCrowdJobCount(int workerCount, int activeAgentCount);
// Entries of each of jobCount slices, in order.
std::vector<int> SplitCrowdJobSlices(int jobCount, int activeAgentCount);

class CrowdSimulation
{
public:
    static const int kMaxCorridorPolygons = 256;
    static const int kMaxJobQueries = 16;

    CrowdSimulation() = default;
    ~CrowdSimulation();
    CrowdSimulation(const CrowdSimulation&) = delete;
    CrowdSimulation& operator=(const CrowdSimulation&) = delete;

    bool Init(int maxAgents, int maxPathIterations);
    // The queue and the queries of the mesh; search extents (2R, 1.5R, 2R).
    bool SetNavMesh(DetourNavMesh* mesh, float searchRadius);
    void SetHeightQuery(const NavMeshHeightQuery* heightQuery);
    void Purge();

    bool AddAgent(CrowdAgentHandle* handle, const Vector3f& position, const CrowdAgentParams& params);
    void RemoveAgent(CrowdAgentHandle* handle);
    CrowdAgent& GetAgent(CrowdAgentHandle handle) { return m_Agents[size_t(handle)]; }
    CrowdAgentLinkState& GetAgentLinkState(CrowdAgentHandle handle) { return m_LinkStates[size_t(handle)]; }
    QueryFilter& GetAgentFilter(CrowdAgentHandle handle) { return m_Filters[size_t(handle)]; }
    void UpdateAgentParameters(CrowdAgentHandle handle, const CrowdAgentParams& params);
    void OnAgentFilterChanged(int agentIndex);
    void SetAreaCost(int agentIndex, int area, float cost);
    void SetAreaCosts(CrowdAgentHandle handle, const float* costs, int count);
    void SetAreaCostForAllAgents(int area, float cost);
    void SetAgentVelocity(CrowdAgentHandle handle, const Vector3f& velocity) { GetAgent(handle).velocity = velocity; }
    void SetAgentStopping(CrowdAgentHandle handle, bool stopping) { GetAgent(handle).stopping = stopping ? 1 : 0; }
    void MoveAgent(CrowdAgentHandle handle, const Vector3f& position);
    void MoveAgentOnMesh(CrowdAgentHandle handle, const Vector3f& position);
    // After the mesh changed: the agent back on its nearest polygon with a stale,
    // partial path toward its first corner; false when no polygon is near.
    bool RelocateAgent(CrowdAgentHandle handle);
    bool RequestMoveTarget(CrowdAgentHandle handle, NavMeshPolyRef polygon, const Vector3f& position);
    bool AdjustMoveTarget(CrowdAgentHandle handle, NavMeshPolyRef polygon, const Vector3f& position);
    void ResetMoveTarget(CrowdAgentHandle handle);
    // A path searched elsewhere; the agent walks it from where it stands or the
    // corridor is left invalid at the agent's polygon.
    void SetAgentPath(CrowdAgentHandle handle, const Vector3f& start, const Vector3f& end, const NavMeshPolyRef* polygons,
                      int count, bool partial);
    void CompleteOffMeshLink(int agentIndex);
    float GetRemainingDistance(CrowdAgentHandle handle);
    Vector3f GetSteeringTarget(CrowdAgentHandle handle);
    bool IsLinkOccupied(NavMeshPolyRef link) const;
    // The link an agent is crossing was made again under a new reference.
    void SetAgentLinkRef(CrowdAgentHandle handle, NavMeshPolyRef link);

    // The lowest free slot, or a new one when all are in use (storage doubles).
    bool AddObstacle(CrowdObstacleHandle* handle);
    void RemoveObstacle(CrowdObstacleHandle* handle);
    void SetObstaclePosition(CrowdObstacleHandle handle, const Vector3f& position)
    {
        m_Obstacles[size_t(handle)].position = position;
    }
    void SetObstacleVelocity(CrowdObstacleHandle handle, const Vector3f& velocity)
    {
        m_Obstacles[size_t(handle)].velocity = velocity;
    }
    void SetObstacleSize(CrowdObstacleHandle handle, float radius, float height)
    {
        m_Obstacles[size_t(handle)].radius = radius;
        m_Obstacles[size_t(handle)].height = height;
    }
    const CrowdObstacle& GetObstacle(CrowdObstacleHandle handle) const { return m_Obstacles[size_t(handle)]; }
    int GetObstacleCount() const { return m_ObstacleCount; }

    void Update(float deltaTime);

    DetourNavMeshQuery* GetNavMeshQuery() const { return m_NavQuery; }
    const Vector3f& GetSearchExtents() const { return m_SearchExtents; }
    int GetAgentCapacity() const { return int(m_Agents.size()); }
    // Jobs the last update split its phases into.
    int GetLastJobCount() const { return m_LastJobCount; }
    // Worker count the job split assumes; phases run on the calling thread.
    void SetWorkerCountForTests(int workers) { m_WorkerCountOverride = workers; }

private:
    bool GrowAgents(int count);
    bool GrowObstacles(int count);
    // The agent's request, or a new one in that state; null when the table is full.
    CrowdMoveRequest* FindOrAddMoveRequest(CrowdAgentHandle handle, uint8_t newState);
    void UpdateMoveRequests();
    void UpdateTopologyOptimization(float deltaTime);
    void UpdateCornersAndPaths(int first, int count, DetourNavMeshQuery& query);
    void TriggerOffMeshLinks();
    // The corridor up to the next corner still exists and may be walked.
    void CheckPathValidity(CrowdAgent& agent, const QueryFilter& filter) const;
    void UpdateProximityGrid();
    // Crowd obstacles count as more important than any agent.
    int NeighbourPriority(int id) const;
    void NeighbourState(int id, Vector3f* position, Vector3f* velocity, float* radius, float* height) const;
    void FindNeighbours(int first, int count);
    void ResolveCollisions();
    void CalculateSteering(int first, int count, float deltaTime);
    void IntegrateAgents(int first, int count, float deltaTime);
    void UpdateOffMeshTraversals(float deltaTime);
    void FinishAgents(int first, int count, DetourNavMeshQuery& query, float deltaTime);
    float GetDistanceToGoal(const CrowdAgent& agent, float range) const;
    static float ComputeRemainingDistance(const CrowdAgent& agent);

    std::vector<CrowdAgent> m_Agents;
    std::vector<CrowdAgentLinkState> m_LinkStates;
    std::vector<QueryFilter> m_Filters;
    std::vector<CrowdMoveRequest> m_MoveRequests;
    std::vector<int> m_ActiveAgents;
    std::vector<CrowdObstacle> m_Obstacles;
    std::vector<uint8_t> m_ObstacleUsed;
    std::vector<int> m_ActiveObstacles;
    ProximityGrid m_Grid;
    std::vector<Vector3f> m_Displacements;
    int m_ObstacleCount = 0;
    std::vector<NavMeshPolyRef> m_LinkOccupancy;
    int m_FreeAgentHead = 0;
    int m_MaxPathIterations = 0;
    PathRequestQueue m_PathQueue;
    NavMeshPolyRef m_PathResult[kMaxCorridorPolygons] = {};
    Vector3f m_SearchExtents;
    DetourNavMesh* m_Mesh = nullptr;
    DetourNavMeshQuery* m_NavQuery = nullptr;
    DetourNavMeshQuery* m_JobQueries[kMaxJobQueries] = {};
    int m_LastJobCount = 0;
    int m_WorkerCountOverride = -1;
};
