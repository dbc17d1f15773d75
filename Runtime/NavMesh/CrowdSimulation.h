// The crowd: every navigation agent of the scene moved over the mesh as one set,
// with a path corridor and a wall boundary per agent, the shared sliced path
// queue, move requests kept in arrival order, neighbours, steering with auto
// braking, sampled velocity avoidance, integration, off-mesh link traversal with
// exclusive use of a link, and the phases that run as job groups over slices of
// the active agents.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/NavMesh/LocalBoundary.h"
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/NavMesh/ObstacleAvoidance.h"
#include "Runtime/NavMesh/PathCorridor.h"
#include "Runtime/NavMesh/PathRequestQueue.h"
#include "Runtime/NavMesh/ProximityGrid.h"

class CrowdProfiler;
class DetourNavMesh;
class DetourNavMeshQuery;
class JobScheduler;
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
    LocalBoundary boundary;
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
    // Sets 0 to 4, one per obstacle avoidance type; Init resets all five.
    void SetObstacleAvoidanceParams(int index, const ObstacleAvoidanceParams& params) { m_AvoidanceParams[index] = params; }
    const ObstacleAvoidanceParams& GetObstacleAvoidanceParams(int index) const { return m_AvoidanceParams[index]; }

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

    // With a profiler whose timers are on, the move requests and the grid are bracketed by its timer calls.
    void Update(float deltaTime, CrowdProfiler* profiler = nullptr);

    DetourNavMeshQuery* GetNavMeshQuery() const { return m_NavQuery; }
    const Vector3f& GetSearchExtents() const { return m_SearchExtents; }
    int GetAgentCapacity() const { return int(m_Agents.size()); }
    // Jobs the last update split its phases into.
    int GetLastJobCount() const { return m_LastJobCount; }
    // The scheduler the phases run on; null (the default) is the engine's own.
    void SetJobScheduler(JobScheduler* scheduler) { m_Scheduler = scheduler; }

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
    void FindNeighboursAndBoundaries(int first, int count, DetourNavMeshQuery& query);
    // What the phases B and C see of the agent at that active position: its values
    // from the start of the phase.
    void TakeSnapshot();
    void PlanVelocities(int first, int count, ObstacleAvoidanceQuery& query);
    void ResolveCollisions();
    void CalculateSteering(int first, int count, float deltaTime);
    void IntegrateAgents(int first, int count, float deltaTime);
    void UpdateOffMeshTraversals(float deltaTime);
    void FinishAgents(int first, int count, DetourNavMeshQuery& query, float deltaTime);
    float GetDistanceToGoal(const CrowdAgent& agent, float range) const;
    static float ComputeRemainingDistance(const CrowdAgent& agent);

    // Phase k of the update over slice k, as a job of the scheduler.
    static int FindNeighboursAndCornersJob(void* slice);
    static int CalculateSteeringJob(void* slice);
    static int PlanAndIntegrateJob(void* slice);
    static int FinishAgentsJob(void* slice);
    // One job group of jobCount jobs, or the jobs one after another on this thread
    // when there is one job, no scheduler, or the scheduler opens no group.
    void RunPhase(int (*phase)(void*), int jobCount);
    void RunPhases(float deltaTime);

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
    struct AgentSnapshot
    {
        Vector3f position;
        Vector3f velocity;
        Vector3f desiredVelocity;
    };
    std::vector<AgentSnapshot> m_Snapshot;
    ObstacleAvoidanceParams m_AvoidanceParams[kObstacleAvoidanceParamCount];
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
    JobScheduler* m_Scheduler = nullptr;
};
