// CrowdSimulation: agent slots, move requests through the path queue, and the
// update's phases over slices of the active agents, as job groups.
#include "Runtime/NavMesh/CrowdSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/NavMesh/CrowdProfiler.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"

namespace
{
// Search node budgets given to the query objects that SetNavMesh creates. The main query serves
// calls made outside the jobs; the smaller ones serve one job slice each, for corridor moves, ray
// casts and wall lookups, while full path searches go through the path queue with its own larger
// budget.
const int kMainQueryNodes = 512;
const int kJobQueryNodes = 64;
const int kQueueMaxPath = 256;
const int kQueueSearchNodes = 4096;
const int kMaxMoveVisited = 16;
const float kInfinity = std::numeric_limits<float>::infinity();

float Length2D(const Vector3f& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
float Distance2D(const Vector3f& a, const Vector3f& b) { return Length2D(b - a); }
float Distance2DSqr(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// v moved toward target by at most maxDelta (target itself when nearer).
Vector3f Approach(const Vector3f& v, const Vector3f& target, float maxDelta)
{
    const Vector3f d = target - v;
    const float length = Magnitude(d);
    // The early return also covers v equal to target, so the division below never sees a zero
    // length. From 0 toward 4 on one axis with maxDelta 1, the factor is 1/4 and the result is 1.
    if (length <= maxDelta)
        return target;
    return v + d * (maxDelta / length);
}
}

// One job when there are no workers or fewer than 50 active agents. Otherwise each job gets at
// least 50 agents, capped by the workers and by 16. With 3 workers and 500 agents this is min(10,
// min(16, 16)) = 10; with 1 worker and 1000 agents it is min(20, 8) = 8.
int ComputeCrowdJobCount(int workerCount, int activeAgentCount)
{
    if (workerCount <= 0 || activeAgentCount < 50)
        return 1;
    return std::min(activeAgentCount / 50, std::min(4 * workerCount + 4, 16));
}

// Each slice takes an equal share of what is still left, so the counts add up to activeAgentCount
// and differ by one at most. Ten agents over four jobs give 10/4 = 2, 8/3 = 2, 6/2 = 3 and 3/1 =
// 3.
std::vector<int> SplitCrowdJobSlices(int jobCount, int activeAgentCount)
{
    std::vector<int> counts;
    int remaining = activeAgentCount;
    for (int k = 0; k < jobCount; ++k)
    {
        const int count = remaining / (jobCount - k);
        counts.push_back(count);
        remaining -= count;
    }
    return counts;
}

CrowdSimulation::~CrowdSimulation() { Purge(); }

// Starts from an empty crowd, so earlier agent and obstacle handles mean nothing afterwards.
// SetNavMesh has to follow before agents can be added, because Purge deletes the queries and
// AddAgent refuses to work without the main one.
bool CrowdSimulation::Init(int maxAgents, int maxPathIterations)
{
    Purge();
    m_MaxPathIterations = maxPathIterations;
    for (ObstacleAvoidanceParams& params : m_AvoidanceParams)
        params = ObstacleAvoidanceParams();
    if (maxAgents <= 0)
        return false;
    return GrowAgents(maxAgents) && GrowObstacles(maxAgents);
}

// Only grows; a count that is not above the present size changes nothing and still succeeds. New
// slots start unused, and the grid is set up again for four entries per agent and obstacle slot
// together.
bool CrowdSimulation::GrowObstacles(int count)
{
    if (count <= int(m_Obstacles.size()))
        return true;
    m_Obstacles.resize(size_t(count));
    m_ObstacleUsed.resize(size_t(count), 0);
    m_ActiveObstacles.reserve(size_t(count));
    m_Grid.Init((int(m_Agents.size()) + count) * 4);
    return true;
}

// Neighbour ids share one number range: ids below the active agent count index m_ActiveAgents, and
// the ids from there on index m_ActiveObstacles. With 10 active agents, id 12 is the third active
// obstacle. Such ids hold for one update only, since Update rebuilds both lists. Obstacles report
// 255, so agents with priorities up to 255 do not ignore them.
int CrowdSimulation::NeighbourPriority(int id) const
{
    const int agents = int(m_ActiveAgents.size());
    return id < agents ? m_Agents[size_t(m_ActiveAgents[size_t(id)])].priority : 255;
}

// Gives agents and obstacles the same shape, so the grid, neighbour and collision code need not
// tell them apart. For agents it reads live fields, so it may only run while no other job writes
// positions or velocities.
void CrowdSimulation::NeighbourState(int id, Vector3f* position, Vector3f* velocity, float* radius, float* height) const
{
    const int agents = int(m_ActiveAgents.size());
    if (id < agents)
    {
        const CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(id)])];
        *position = agent.position;
        *velocity = agent.velocity;
        *radius = agent.radius;
        *height = agent.height;
        return;
    }
    const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(id - agents)])];
    *position = obstacle.position;
    *velocity = obstacle.velocity;
    *radius = obstacle.radius;
    *height = obstacle.height;
}

namespace
{
// The rectangle a circle covers now and two seconds along its velocity.
void SweptRectangle(const Vector3f& p, const Vector3f& v, float r, float* minX, float* minZ, float* maxX, float* maxZ)
{
    *minX = std::min(p.x, p.x + 2.0f * v.x) - r;
    *minZ = std::min(p.z, p.z + 2.0f * v.z) - r;
    *maxX = std::max(p.x, p.x + 2.0f * v.x) + r;
    *maxZ = std::max(p.z, p.z + 2.0f * v.z) + r;
}
}

// Refills the grid from scratch with the rectangle each item covers over the next two seconds. The
// grid stores 16-bit ids, so agents are counted first up to 65535 and obstacles get whatever room
// is left.
void CrowdSimulation::UpdateProximityGrid()
{
    const int agents = std::min(int(m_ActiveAgents.size()), 65535);
    const int obstacles = std::min(int(m_ActiveObstacles.size()), 65535 - agents);
    float cellX = 0.0f, cellZ = 0.0f;
    for (int i = 0; i < agents + obstacles; ++i)
    {
        Vector3f position, velocity;
        float radius = 0.0f, height = 0.0f;
        // The loop counter runs over the capped counts, but an obstacle's id is offset by the full
        // active agent count, because that is the offset NeighbourState subtracts again.
        NeighbourState(i < agents ? i : int(m_ActiveAgents.size()) + (i - agents), &position, &velocity, &radius, &height);
        // Width of the swept rectangle on this axis: the diameter plus two seconds of travel.
        // Taking the largest makes a cell at least as big as any item. A radius of 0.5 and a
        // velocity of 3 along x need 1 + 6 = 7.
        cellX = std::max(cellX, 2.0f * radius + 2.0f * std::fabs(velocity.x));
        cellZ = std::max(cellZ, 2.0f * radius + 2.0f * std::fabs(velocity.z));
    }
    m_Grid.Clear(cellX, cellZ);
    for (int i = 0; i < agents + obstacles; ++i)
    {
        const int id = i < agents ? i : int(m_ActiveAgents.size()) + (i - agents);
        Vector3f position, velocity;
        float radius = 0.0f, height = 0.0f, minX, minZ, maxX, maxZ;
        NeighbourState(id, &position, &velocity, &radius, &height);
        SweptRectangle(position, velocity, radius, &minX, &minZ, &maxX, &maxZ);
        m_Grid.AddItem(uint16_t(id), minX, minZ, maxX, maxZ);
    }
}

// Fills each agent's neighbour list, nearest in time first. It writes only to agents of its own
// slice and reads other agents' positions and velocities, which nothing changes during this phase,
// so slices can run side by side.
void CrowdSimulation::FindNeighbours(int first, int count)
{
    uint16_t ids[64];
    CrowdNeighbour candidates[64];
    for (int k = first; k < first + count; ++k)
    {
        CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(k)])];
        agent.neighbourCount = 0;
        // The count is already zero here, so agents on a link or without update flag 1 keep an
        // empty list. Steering, avoidance and collision handling then find no neighbours for them.
        if (agent.state == kCrowdAgentOnOffMeshLink || (agent.updateFlags & 1) == 0)
            continue;
        float minX, minZ, maxX, maxZ;
        SweptRectangle(agent.position, agent.velocity, agent.radius, &minX, &minZ, &maxX, &maxZ);
        const unsigned flags = (agent.velocity.x < 0.0f ? 1u : 0u) | (agent.velocity.z < 0.0f ? 2u : 0u);
        const int found = m_Grid.QueryItems(minX, minZ, maxX, maxZ, ids, 64, flags);
        int kept = 0;
        for (int i = 0; i < found; ++i)
        {
            const int id = ids[i];
            // The agent's own rectangle is in the grid too, hence the test against k. Neighbours
            // with a lower priority number are dropped, which makes giving way one-sided: they see
            // this agent, but it does not see them.
            if (id == k || NeighbourPriority(id) < agent.priority)
                continue;
            Vector3f position, velocity;
            float radius = 0.0f, height = 0.0f;
            NeighbourState(id, &position, &velocity, &radius, &height);
            // Height ranges that do not overlap, as on two floors of a building, cannot collide
            // even when the circles do on the XZ plane.
            if (agent.position.y + agent.height < position.y || position.y + height < agent.position.y)
                continue;
            const float dx = position.x - agent.position.x, dz = position.z - agent.position.z;
            const float distance = std::sqrt(dx * dx + dz * dz);
            const float gap = distance - radius - agent.radius;
            float key = 0.0f;
            if (gap > 0.00001f)
            {
                // Time until the circles touch: the gap divided by the closing speed, which is the
                // relative velocity along the line between the centres. At distance 3 with radii
                // of 0.5 the gap is 2, and closing at 2 units a second gives 3 * 2 / (2 * 3) = 1
                // second.
                key = distance * gap / ((agent.velocity.x - velocity.x) * dx + (agent.velocity.z - velocity.z) * dz);
                // Pairs moving apart give a negative key, and pairs with no closing speed give an
                // infinite one; both fail the test. Two seconds matches the reach of the swept
                // rectangles. Writing the test in negated form also rejects a key that is not a
                // number.
                if (!(key >= 0.0f && key <= 2.0f))
                    continue;
            }
            candidates[kept++] = CrowdNeighbour{id, key};
        }
        // The eight smallest keys; earlier candidates win ties.
        int selected = 0;
        // The first candidates fill the list. After that a newcomer replaces the entry with the
        // largest key, and only if its own key is smaller. Overlapping neighbours have key 0 and
        // so are the last to be displaced.
        for (int i = 0; i < kept; ++i)
        {
            if (selected < kCrowdMaxNeighbours)
            {
                agent.neighbours[selected++] = candidates[i];
                continue;
            }
            int largest = 0;
            for (int j = 1; j < selected; ++j)
                if (agent.neighbours[j].key > agent.neighbours[largest].key)
                    largest = j;
            if (candidates[i].key < agent.neighbours[largest].key)
                agent.neighbours[largest] = candidates[i];
        }
        // Replacement leaves the list out of order. The stable sort puts the most urgent first and
        // keeps equal keys in the order they were stored, so the result does not depend on the
        // sort's internals.
        std::stable_sort(agent.neighbours, agent.neighbours + selected,
                         [](const CrowdNeighbour& a, const CrowdNeighbour& b) { return a.key < b.key; });
        agent.neighbourCount = selected;
    }
}

// Pushes overlapping agents apart in four passes. Each pass first works out every displacement
// from unchanged positions and only then applies them, so the outcome does not depend on agent
// order. The neighbour lists are those of this update's first phase, but distances are measured
// anew in each pass.
void CrowdSimulation::ResolveCollisions()
{
    const int agents = int(m_ActiveAgents.size());
    m_Displacements.assign(size_t(agents), Vector3f(0, 0, 0));
    for (int pass = 0; pass < 4; ++pass)
    {
        for (int k = 0; k < agents; ++k)
        {
            const CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(k)])];
            Vector3f displacement(0, 0, 0);
            float w = 0.0f;
            if (agent.state != kCrowdAgentOnOffMeshLink)
            {
                for (int n = 0; n < agent.neighbourCount; ++n)
                {
                    const int id = agent.neighbours[n].id;
                    Vector3f position, velocity;
                    float radius = 0.0f, height = 0.0f;
                    NeighbourState(id, &position, &velocity, &radius, &height);
                    Vector3f diff(agent.position.x - position.x, 0.0f, agent.position.z - position.z);
                    const float distSqr = diff.x * diff.x + diff.z * diff.z;
                    const float reach = agent.radius + radius;
                    if (distSqr > reach * reach)
                        continue;
                    const float dist = std::sqrt(distSqr);
                    float factor;
                    if (dist < 0.0001f)
                    {
                        // Centres this close give no usable direction, so the agent steps sideways
                        // to its desired velocity. Comparing active indices sends the two agents
                        // of a pair to opposite sides when they want to go the same way. Obstacle
                        // ids are clamped to the agent count, so they compare above every agent
                        // index.
                        const int other = std::min(id, agents);
                        const Vector3f& dv = agent.desiredVelocity;
                        diff = k > other ? Vector3f(-dv.z, 0.0f, dv.x) : Vector3f(dv.z, 0.0f, -dv.x);
                        factor = 0.01f;
                    }
                    else
                    {
                        // An equal priority shares the correction; otherwise this agent takes it
                        // whole, since the other one does not list it. With radii of 0.5 and a
                        // distance of 0.8, the overlap is 0.2 and the factor 0.2 * 0.5 * 0.7 / 0.8
                        // = 0.0875, which moves each agent 0.07. Correcting 70 percent leaves the
                        // rest to later passes.
                        const float weight = NeighbourPriority(id) == agent.priority ? 0.5f : 1.0f;
                        factor = (reach - dist) * weight * 0.7f / dist;
                    }
                    displacement += diff * factor;
                    w += 1.0f;
                }
            }
            // The average is applied rather than the sum, so an agent hemmed in by many neighbours
            // is not thrown further than a single overlap would move it.
            if (w > 0.0001f)
                displacement *= 1.0f / w;
            m_Displacements[size_t(k)] = displacement;
        }
        // Agents on a link are not moved, because UpdateOffMeshTraversals sets their position.
        // Others still measure against them.
        for (int k = 0; k < agents; ++k)
        {
            CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(k)])];
            if (agent.state != kCrowdAgentOnOffMeshLink)
                agent.position += m_Displacements[size_t(k)];
        }
    }
}

// The handle is the slot index. It is set to -1 first, so a failed call does not leave an old
// handle in place.
bool CrowdSimulation::AddObstacle(CrowdObstacleHandle* handle)
{
    *handle = -1;
    int slot = -1;
    // With every slot in use, the storage doubles and the first new slot is taken: 4 slots become
    // 8 and the handle is 4, while an empty store grows to 1. Otherwise the count guarantees that
    // the search below finds an unused slot.
    if (m_ObstacleCount >= int(m_Obstacles.size()))
    {
        slot = int(m_Obstacles.size());
        if (!GrowObstacles(std::max(1, 2 * slot)))
            return false;
    }
    else
    {
        slot = int(std::find(m_ObstacleUsed.begin(), m_ObstacleUsed.end(), uint8_t(0)) - m_ObstacleUsed.begin());
    }
    m_ObstacleUsed[size_t(slot)] = 1;
    m_Obstacles[size_t(slot)] = CrowdObstacle();
    ++m_ObstacleCount;
    *handle = slot;
    return true;
}

// Expects a handle that is in use: neither the slot nor the count is checked. The slot's data
// stays until AddObstacle resets it, and the next Update leaves it out of the active list.
void CrowdSimulation::RemoveObstacle(CrowdObstacleHandle* handle)
{
    m_ObstacleUsed[size_t(*handle)] = 0;
    --m_ObstacleCount;
    *handle = -1;
}

// Adds slots and chains them into the free list. Growing moves the agent storage, so references to
// agents, link states or filters taken earlier are no longer valid. It overwrites the list head,
// so it must only be called when no free slot is left, as Init and AddAgent do.
bool CrowdSimulation::GrowAgents(int count)
{
    const int old = int(m_Agents.size());
    if (count <= old)
        return false;
    m_Agents.resize(size_t(count));
    m_LinkStates.resize(size_t(count));
    m_Filters.resize(size_t(count));
    m_ActiveAgents.reserve(size_t(count));
    for (int i = old; i < count; ++i)
    {
        m_Agents[size_t(i)] = CrowdAgent();
        // While a slot is free, neighbourCount holds the index of the next free slot. Growing from
        // 4 to 8 links 4 to 5, 5 to 6, 6 to 7 and 7 to 8; an index equal to the slot count marks
        // the end of the list.
        m_Agents[size_t(i)].neighbourCount = i + 1;
        m_LinkStates[size_t(i)] = CrowdAgentLinkState();
        m_Filters[size_t(i)] = QueryFilter();
    }
    m_FreeAgentHead = old;
    m_Grid.Init((count + int(m_Obstacles.size())) * 4);
    return true;
}

// Prepares the path queue, the main query and one query per job slice for the mesh. The job
// queries are separate objects because slices run at the same time and each search keeps its
// working state in its query.
bool CrowdSimulation::SetNavMesh(DetourNavMesh* mesh, float searchRadius)
{
    m_Mesh = mesh;
    if (!m_PathQueue.Init(kQueueMaxPath, kQueueSearchNodes, mesh))
        return false;
    delete m_NavQuery;
    m_NavQuery = DetourNavMeshQuery::Create(mesh, kMainQueryNodes);
    for (DetourNavMeshQuery*& query : m_JobQueries)
    {
        delete query;
        query = DetourNavMeshQuery::Create(mesh, kJobQueryNodes);
    }
    // Half-size of the box that AddAgent and RelocateAgent search for the nearest polygon. It is
    // wider than it is high: a radius of 0.5 gives 1.0 sideways and 0.75 up and down.
    m_SearchExtents = Vector3f(2.0f * searchRadius, 1.5f * searchRadius, 2.0f * searchRadius);
    return m_NavQuery != nullptr;
}

// Hands the height query to the queries that exist now. SetNavMesh creates new ones without
// passing it on, so this has to be called again after the mesh is set.
void CrowdSimulation::SetHeightQuery(const NavMeshHeightQuery* heightQuery)
{
    if (m_NavQuery != nullptr)
        m_NavQuery->SetHeightQuery(heightQuery);
    for (DetourNavMeshQuery* query : m_JobQueries)
        if (query != nullptr)
            query->SetHeightQuery(heightQuery);
    if (m_PathQueue.GetQuery() != nullptr)
        m_PathQueue.GetQuery()->SetHeightQuery(heightQuery);
}

// Empties the crowd and frees the queries it owns. Corridors are released before the agents that
// hold them are cleared, and query pointers are nulled so that a second call, as from the
// destructor, deletes nothing twice.
void CrowdSimulation::Purge()
{
    for (CrowdAgent& agent : m_Agents)
        agent.corridor.Release();
    m_Agents.clear();
    m_LinkStates.clear();
    m_Filters.clear();
    m_MoveRequests.clear();
    m_ActiveAgents.clear();
    m_Obstacles.clear();
    m_ObstacleUsed.clear();
    m_ActiveObstacles.clear();
    m_ObstacleCount = 0;
    m_LinkOccupancy.clear();
    // Zero equals the slot count of the emptied array, which is the end mark of the free list, so
    // the next AddAgent grows the storage.
    m_FreeAgentHead = 0;
    m_PathQueue.Purge();
    delete m_NavQuery;
    m_NavQuery = nullptr;
    for (DetourNavMeshQuery*& query : m_JobQueries)
    {
        delete query;
        query = nullptr;
    }
}

// Puts an agent on the polygon nearest to the position. It fails with the handle at -1 when there
// is no mesh query, no walkable polygon within the search extents, or no corridor. Growing may
// move the agent storage even when the call then fails.
bool CrowdSimulation::AddAgent(CrowdAgentHandle* handle, const Vector3f& position, const CrowdAgentParams& params)
{
    *handle = -1;
    if (m_FreeAgentHead == int(m_Agents.size()) && !GrowAgents(std::max(1, 2 * int(m_Agents.size()))))
        return false;
    const int slot = m_FreeAgentHead;
    if (m_NavQuery == nullptr)
        return false;
    // A temporary filter is used because the slot's own one still has the settings of whoever held
    // it before; it is updated only after the slot is taken.
    QueryFilter search;
    search.m_WalkableMask = params.walkableMask;
    NavMeshPolyRef polygon = 0;
    Vector3f nearest;
    m_NavQuery->FindNearestPoly(position, m_SearchExtents, search, &polygon, &nearest);
    CrowdAgent& agent = m_Agents[size_t(slot)];
    if (polygon == 0 || !agent.corridor.Init(m_Mesh, kMaxCorridorPolygons))
        return false;
    // The slot leaves the free list only here, after everything that can fail, so a failed call
    // needs no undoing. The link must be read before neighbourCount is set back to zero below.
    m_FreeAgentHead = agent.neighbourCount;
    *handle = slot;
    agent.corridor.Reset(polygon, nearest);
    agent.boundary.Reset();
    UpdateAgentParameters(slot, params);
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    agent.desiredVelocity = agent.velocity = agent.newVelocity = agent.measuredVelocity = Vector3f(0, 0, 0);
    agent.position = nearest;
    // A negative value means not known yet; GetRemainingDistance then works the distance out on
    // demand.
    agent.remainingDistance = -1.0f;
    agent.topologyTimer = 0.0f;
    agent.desiredSpeed = 0.0f;
    agent.state = kCrowdAgentIdle;
    agent.active = 1;
    agent.stopping = 0;
    agent.braking = 0;
    agent.hasMoveRequest = 0;
    return true;
}

// Ending a link crossing first clears the slot's link reference, which would otherwise pass to the
// next agent in this slot. A pending move request is left alone; UpdateMoveRequests discards it
// when it finds the agent inactive.
void CrowdSimulation::RemoveAgent(CrowdAgentHandle* handle)
{
    const int slot = *handle;
    CompleteOffMeshLink(slot);
    CrowdAgent& agent = m_Agents[size_t(slot)];
    agent.active = 0;
    agent.corridor.Release();
    // The slot becomes the head of the free list, so the slot freed last is the first to be used
    // again.
    agent.neighbourCount = m_FreeAgentHead;
    m_FreeAgentHead = slot;
    *handle = -1;
}

// Copies the parameters into the agent. The walkable mask is also held by the agent's filter, and
// only a real change there marks the path as stale, so calling this repeatedly with equal values
// does not disturb it.
void CrowdSimulation::UpdateAgentParameters(CrowdAgentHandle handle, const CrowdAgentParams& params)
{
    CrowdAgent& agent = GetAgent(handle);
    agent.radius = params.radius;
    agent.height = params.height;
    agent.maxAcceleration = params.maxAcceleration;
    agent.maxSpeed = params.maxSpeed;
    agent.priority = params.priority;
    agent.updateFlags = params.updateFlags;
    agent.obstacleAvoidanceType = params.obstacleAvoidanceType;
    agent.walkableMask = params.walkableMask;
    QueryFilter& filter = GetAgentFilter(handle);
    if (filter.m_WalkableMask != params.walkableMask)
    {
        filter.m_WalkableMask = params.walkableMask;
        OnAgentFilterChanged(handle);
    }
}

// Marks whatever was computed with the old filter as stale: the corridor and a search still in the
// queue. A complete path inside one polygon with no corners ahead is left as it is.
void CrowdSimulation::OnAgentFilterChanged(int agentIndex)
{
    CrowdAgent& agent = m_Agents[size_t(agentIndex)];
    if (agent.cornerCount > 0 || agent.corridor.GetPathCount() > 1 || agent.corridor.IsPartial())
        agent.corridor.SetStale(true);
    if (!agent.hasMoveRequest)
        return;
    // An agent has one request at most, since FindOrAddMoveRequest reuses an existing one, so the
    // search can stop at the first match.
    for (const CrowdMoveRequest& request : m_MoveRequests)
    {
        if (request.agentIndex == agentIndex)
        {
            m_PathQueue.MarkRequestStale(request.queueHandle);
            break;
        }
    }
}

// Equal costs return early, which keeps an unchanged setting from marking the agent's path and
// pending search as stale.
void CrowdSimulation::SetAreaCost(int agentIndex, int area, float cost)
{
    QueryFilter& filter = m_Filters[size_t(agentIndex)];
    if (filter.m_AreaCost[area] == cost)
        return;
    filter.m_AreaCost[area] = cost;
    OnAgentFilterChanged(agentIndex);
}

// Areas from count upward keep their cost, and entries beyond the layer count are ignored so that
// the copy stays inside the filter's table.
void CrowdSimulation::SetAreaCosts(CrowdAgentHandle handle, const float* costs, int count)
{
    if (count < 1)
        return;
    std::memcpy(GetAgentFilter(handle).m_AreaCost, costs, size_t(std::min(count, kNavMeshLayerCount)) * sizeof(float));
}

// Covers free slots as well as active ones, so an agent that takes a slot later starts with this
// cost.
void CrowdSimulation::SetAreaCostForAllAgents(int area, float cost)
{
    for (int i = 0; i < int(m_Agents.size()); ++i)
        SetAreaCost(i, area, cost);
}

// Places an agent directly. Only an idle one has its corridor brought along at once; for an agent
// that is walking, the corridor follows in FinishAgents, which moves it to the agent's position.
void CrowdSimulation::MoveAgent(CrowdAgentHandle handle, const Vector3f& position)
{
    CrowdAgent& agent = GetAgent(handle);
    agent.position = position;
    agent.remainingDistance = -1.0f;
    if (agent.state != kCrowdAgentIdle)
        return;
    agent.corridor.MovePosition(position, *m_NavQuery, GetAgentFilter(handle));
    // Starts the corridor over from the polygon and point just reached, so an idle agent does not
    // keep path polygons behind it.
    agent.corridor.Reset(agent.corridor.GetFirstPolygon(), agent.corridor.GetPosition());
    agent.position = agent.corridor.GetPosition();
    agent.cornerCount = 0;
}

// Unlike MoveAgent, this moves through the corridor in any state and keeps the path. The agent
// ends up where the corridor allows, which may differ from the position asked for.
void CrowdSimulation::MoveAgentOnMesh(CrowdAgentHandle handle, const Vector3f& position)
{
    CrowdAgent& agent = GetAgent(handle);
    agent.corridor.MovePosition(position, *m_NavQuery, GetAgentFilter(handle));
    agent.position = agent.corridor.GetPosition();
    agent.remainingDistance = -1.0f;
}

// Finds a place on the mesh again for an agent whose polygon may no longer exist. The path is
// rebuilt only as a straight stretch toward the old next corner and marked stale and partial.
// False means no polygon was in reach; the agent is then idle with an invalid corridor.
bool CrowdSimulation::RelocateAgent(CrowdAgentHandle handle)
{
    CrowdAgent& agent = GetAgent(handle);
    const QueryFilter& filter = GetAgentFilter(handle);
    NavMeshPolyRef polygon = 0;
    Vector3f nearest;
    m_NavQuery->FindNearestPoly(agent.corridor.GetPosition(), m_SearchExtents, filter, &polygon, &nearest);
    if (polygon == 0)
    {
        ResetMoveTarget(handle);
        agent.corridor.SetValid(false);
        agent.cornerCount = 0;
        return false;
    }
    agent.position = nearest;
    agent.corridor.Reset(polygon, nearest);
    agent.corridor.SetStale(true);
    agent.corridor.SetPartial(true);
    if (agent.cornerCount == 0)
        return true;

    agent.cornerCount = 1;
    const Vector3f corner = agent.cornerVerts[0];
    NavMeshRaycastResult ray;
    NavMeshPolyRef visited[32];
    int visitedCount = 0;
    m_NavQuery->Raycast(polygon, nearest, corner, filter, ray, visited, &visitedCount, 32);
    if (visitedCount > 0)
    {
        // The ray fraction is capped at 1 so that the target cannot lie beyond the corner. From x
        // = 0 toward a corner at x = 10, a hit at 0.4 puts the target at x = 4.
        const Vector3f target = nearest + (corner - nearest) * std::min(ray.t, 1.0f);
        agent.corridor.SetPath(target, visited, visitedCount, true, *m_NavQuery);
        agent.cornerVerts[0] = target;
        agent.cornerPolys[0] = visited[visitedCount - 1];
    }
    else
    {
        agent.cornerVerts[0] = nearest;
        agent.cornerPolys[0] = polygon;
    }
    // The single corner left is marked as the path end. Without that, the remaining distance would
    // be infinite and braking would not see a goal.
    agent.cornerFlags[0] = kCornerEnd;
    return true;
}

// Keeps one request per agent. An existing request is returned unchanged, and newState applies
// only to a new one. The pointer is valid only until the list next grows or shrinks, so it must
// not be stored. Null means the list already has as many requests as there are agent slots.
CrowdMoveRequest* CrowdSimulation::FindOrAddMoveRequest(CrowdAgentHandle handle, uint8_t newState)
{
    for (CrowdMoveRequest& existing : m_MoveRequests)
        if (existing.agentIndex == handle)
            return &existing;
    if (int(m_MoveRequests.size()) >= int(m_Agents.size()))
        return nullptr;
    m_MoveRequests.emplace_back();
    m_MoveRequests.back().agentIndex = handle;
    m_MoveRequests.back().state = newState;
    return &m_MoveRequests.back();
}

// Replaces the target of any earlier request and starts it over. Nothing is searched here; the
// next Update places the request in the path queue. An agent on a link keeps that state so that
// the crossing can finish.
bool CrowdSimulation::RequestMoveTarget(CrowdAgentHandle handle, NavMeshPolyRef polygon, const Vector3f& position)
{
    CrowdMoveRequest* request = FindOrAddMoveRequest(handle, kMoveRequestFailed);
    if (request == nullptr)
        return false;
    request->targetRef = polygon;
    request->targetPos = position;
    request->queueHandle = 0;
    request->state = kMoveRequestRequesting;
    // The temporary path starts as the target polygon alone. Later adjustments extend it from
    // there, and it is joined to the search result once that arrives.
    request->tempPath[0] = polygon;
    request->tempCount = 1;
    CrowdAgent& agent = GetAgent(handle);
    if (agent.state != kCrowdAgentOnOffMeshLink)
        agent.state = kCrowdAgentWalking;
    agent.hasMoveRequest = 1;
    return true;
}

bool CrowdSimulation::AdjustMoveTarget(CrowdAgentHandle handle, NavMeshPolyRef polygon, const Vector3f& position)
{
    // A new request only adjusts; an existing one keeps its state.
    CrowdMoveRequest* request = FindOrAddMoveRequest(handle, kMoveRequestAdjust);
    if (request == nullptr)
        return false;
    request->adjustRef = polygon;
    request->adjustPos = position;
    CrowdAgent& agent = GetAgent(handle);
    if (agent.state != kCrowdAgentOnOffMeshLink)
        agent.state = kCrowdAgentWalking;
    agent.hasMoveRequest = 1;
    return true;
}

// Brings the agent to rest where it stands, or at the far end when it was crossing a link.
// CompleteOffMeshLink has to come first, because it sets the state to walking and changes the
// position used for the corridor below.
void CrowdSimulation::ResetMoveTarget(CrowdAgentHandle handle)
{
    CompleteOffMeshLink(handle);
    CrowdAgent& agent = GetAgent(handle);
    agent.cornerCount = 0;
    agent.hasMoveRequest = 0;
    agent.corridor.Reset(agent.corridor.GetFirstPolygon(), agent.position);
    agent.state = kCrowdAgentIdle;
    agent.remainingDistance = -1.0f;
    agent.desiredVelocity = Vector3f(0, 0, 0);
}

// Changes the reference of the link the agent holds in both places it is kept. If only one were
// changed, CompleteOffMeshLink would not find the occupied entry and could not release it.
void CrowdSimulation::SetAgentLinkRef(CrowdAgentHandle handle, NavMeshPolyRef link)
{
    CrowdAgentLinkState& state = GetAgentLinkState(handle);
    auto found = std::find(m_LinkOccupancy.begin(), m_LinkOccupancy.end(), state.linkRef);
    if (found != m_LinkOccupancy.end())
        *found = link;
    state.linkRef = link;
}

// Gives the agent a path computed elsewhere, provided it can be joined to the polygon the agent
// stands on. If not, the corridor is put back at the agent's place and marked invalid, and the
// agent becomes idle.
void CrowdSimulation::SetAgentPath(CrowdAgentHandle handle, const Vector3f& start, const Vector3f& end,
                                   const NavMeshPolyRef* polygons, int count, bool partial)
{
    CompleteOffMeshLink(handle);
    CrowdAgent& agent = GetAgent(handle);
    const QueryFilter& filter = GetAgentFilter(handle);
    agent.cornerCount = 0;
    const NavMeshPolyRef current = agent.corridor.GetFirstPolygon();
    const Vector3f saved = agent.position;
    bool accepted = false;
    if (count > 0)
    {
        // Skips the part of the path already behind the agent: for A, B, C, D and an agent on B,
        // the corridor gets B, C, D. With no current polygon the index stays 0 and the whole path
        // is used.
        int i = 0;
        if (current != 0)
        {
            while (i < count && polygons[i] != current)
                ++i;
        }
        if (i < count)
        {
            bool passes = true;
            // Each remaining polygon must share at least one flag with the agent's walkable mask;
            // a single one that does not rejects the path.
            for (int k = i; k < count && passes; ++k)
                passes = (m_Mesh->GetPolyFlags(polygons[k]) & filter.m_WalkableMask) != 0;
            if (passes)
            {
                agent.corridor.SetPath(end, polygons + i, count - i, partial, *m_NavQuery);
                accepted = true;
            }
        }
        else
        {
            // The agent's polygon is not in the path, so the corridor is laid from the given start
            // and then moved to where the agent really is. The path counts as joined only if that
            // move ends on the agent's own polygon.
            agent.corridor.SetPath(end, polygons, count, partial, *m_NavQuery);
            agent.corridor.SetPosition(start);
            agent.corridor.MovePosition(saved, *m_NavQuery, filter);
            accepted = agent.corridor.GetFirstPolygon() == current;
        }
    }
    if (accepted)
    {
        agent.corridor.FindCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount, 4, *m_NavQuery);
        agent.state = kCrowdAgentWalking;
        agent.remainingDistance = -1.0f;
        return;
    }
    // The attempt above may already have changed the corridor, so it is rebuilt from the polygon
    // and position saved at the start.
    agent.corridor.Reset(current, saved);
    agent.corridor.SetValid(false);
    agent.state = kCrowdAgentIdle;
    agent.remainingDistance = -1.0f;
}

// Ends a crossing by putting the agent at the far end and freeing the link. Without a crossing it
// does nothing, so callers need not check first. The end position stays in the link state, and
// UpdateOffMeshTraversals still reads it after this call.
void CrowdSimulation::CompleteOffMeshLink(int agentIndex)
{
    CrowdAgentLinkState& link = m_LinkStates[size_t(agentIndex)];
    if (link.linkRef == 0)
        return;
    auto found = std::find(m_LinkOccupancy.begin(), m_LinkOccupancy.end(), link.linkRef);
    if (found != m_LinkOccupancy.end())
    {
        *found = m_LinkOccupancy.back();
        m_LinkOccupancy.pop_back();
    }
    link.linkRef = 0;
    CrowdAgent& agent = m_Agents[size_t(agentIndex)];
    agent.state = kCrowdAgentWalking;
    agent.position = link.endPosition;
}

// The list is kept current while agents enter and leave links, so one that starts a crossing
// blocks the next agent within the same pass.
bool CrowdSimulation::IsLinkOccupied(NavMeshPolyRef link) const
{
    return std::find(m_LinkOccupancy.begin(), m_LinkOccupancy.end(), link) != m_LinkOccupancy.end();
}

// Adds up the straight legs from the agent through its corners. With corners at 3 and then 4 units
// further on, the result is 7.
float CrowdSimulation::ComputeRemainingDistance(const CrowdAgent& agent)
{
    if (agent.cornerCount > 0)
    {
        // Only a few corners are known at a time. If the last one is not the path end, the rest of
        // the way is unknown, and infinity says so.
        if ((agent.cornerFlags[agent.cornerCount - 1] & kCornerEnd) == 0)
            return kInfinity;
        float distance = Magnitude(agent.cornerVerts[0] - agent.position);
        for (int i = 1; i < agent.cornerCount; ++i)
            distance += Magnitude(agent.cornerVerts[i] - agent.cornerVerts[i - 1]);
        return distance;
    }
    if (agent.corridor.GetPathCount() == 1)
        return Magnitude(agent.corridor.GetTarget() - agent.position);
    return kInfinity;
}

// Returns the value FinishAgents stored, or works it out when a call since then set it to -1. The
// fresh value is not stored, and an agent on a link reports infinity.
float CrowdSimulation::GetRemainingDistance(CrowdAgentHandle handle)
{
    CrowdAgent& agent = GetAgent(handle);
    if (agent.remainingDistance >= 0.0f)
        return agent.remainingDistance;
    if (agent.state == kCrowdAgentOnOffMeshLink)
        return kInfinity;
    // Corners go into a scratch agent so that a question about distance does not change the
    // corners the live agent steers by. The scratch agent has no corridor set up, so the case
    // without corners is answered from the real one.
    CrowdAgent scratch;
    scratch.position = agent.position;
    uint8_t flags[4];
    NavMeshPolyRef polygons[4];
    agent.corridor.FindCorners(scratch.cornerVerts, flags, polygons, &scratch.cornerCount, 4, *m_NavQuery);
    std::memcpy(scratch.cornerFlags, flags, sizeof(flags));
    if (scratch.cornerCount == 0)
        return agent.corridor.GetPathCount() == 1 ? Magnitude(agent.corridor.GetTarget() - agent.position) : kInfinity;
    return ComputeRemainingDistance(scratch);
}

Vector3f CrowdSimulation::GetSteeringTarget(CrowdAgentHandle handle)
{
    const CrowdAgent& agent = GetAgent(handle);
    return agent.cornerCount > 0 ? agent.cornerVerts[0] : agent.corridor.GetTarget();
}

// Moves requests along in three steps: apply adjustments and queue new searches, let the path
// queue work for a limited number of iterations, then take finished results into the corridors. A
// search can span several updates. This runs before the job phases and uses the main query.
void CrowdSimulation::UpdateMoveRequests()
{
    for (CrowdMoveRequest& request : m_MoveRequests)
    {
        CrowdAgent& agent = m_Agents[size_t(request.agentIndex)];
        if (!agent.active || !agent.hasMoveRequest)
        {
            request.state = kMoveRequestFailed;
            continue;
        }
        const QueryFilter& filter = m_Filters[size_t(request.agentIndex)];
        // With no search involved, the corridor's end is moved directly, and the last loop removes
        // the request in this same update.
        if (request.adjustRef != 0 && request.state == kMoveRequestAdjust)
        {
            agent.corridor.MoveTarget(request.adjustPos, *m_NavQuery, filter);
            request.state = kMoveRequestValid;
        }
        else if (request.adjustRef != 0)
        {
            // The search still runs: the adjustment rides along in the temporary path.
            Vector3f reached;
            NavMeshPolyRef visited[kMaxMoveVisited];
            int visitedCount = 0;
            if (!NavMeshStatusFailed(m_NavQuery->MoveAlongSurface(request.tempPath[request.tempCount - 1], request.targetPos,
                                                                  request.adjustPos, filter, &reached, visited, &visitedCount,
                                                                  kMaxMoveVisited)))
            {
                request.tempCount = MergePathEndMoved(request.tempPath, request.tempCount, 32, visited, visitedCount);
                request.targetPos = reached;
            }
            // Clearing the adjustment makes it apply once; otherwise the next update would move
            // the target again from where it now is.
            request.adjustRef = 0;
            request.adjustPos = Vector3f(0, 0, 0);
        }
        if (request.state == kMoveRequestRequesting)
        {
            request.queueHandle = m_PathQueue.Request(agent.corridor.GetFirstPolygon(), request.targetRef,
                                                      agent.corridor.GetPosition(), request.targetPos, filter);
            // A zero handle means the queue did not take the request. Its state stays at
            // requesting, so the next update tries again and the agent keeps its present corridor
            // until then.
            if (request.queueHandle != 0)
            {
                // The corridor shrinks to the polygon the search starts from, with the agent's own
                // position as target. The agent has nowhere to walk while it waits, and the result
                // can be attached to the end of this corridor.
                const NavMeshPolyRef first = agent.corridor.GetFirstPolygon();
                agent.corridor.SetPath(agent.corridor.GetPosition(), &first, 1, false, *m_NavQuery);
                request.state = kMoveRequestWaitingForPath;
            }
        }
    }

    // The iteration limit from Init bounds the search work of one update; searches that do not
    // finish carry on in later ones.
    m_PathQueue.Update(m_MaxPathIterations);

    for (size_t i = 0; i < m_MoveRequests.size();)
    {
        CrowdMoveRequest& request = m_MoveRequests[i];
        CrowdAgent& agent = m_Agents[size_t(request.agentIndex)];
        if (request.state == kMoveRequestWaitingForPath)
        {
            const uint32_t status = m_PathQueue.GetRequestStatus(request.queueHandle);
            if (NavMeshStatusFailed(status))
            {
                request.queueHandle = 0;
                request.state = kMoveRequestFailed;
                agent.corridor.SetValid(false);
            }
            else if (NavMeshStatusSucceeded(status))
            {
                int count = 0;
                uint32_t stamp = 0;
                bool valid = NavMeshStatusSucceeded(m_PathQueue.GetPathResult(request.queueHandle, m_PathResult, &count, &stamp,
                                                                              kMaxCorridorPolygons)) &&
                             count > 0;
                agent.corridor.SetStamp(stamp);
                if (valid && request.tempCount > 1)
                    count = MergePathEndMoved(m_PathResult, count, kMaxCorridorPolygons, request.tempPath, request.tempCount);
                // The search started where the corridor ended when it was asked.
                valid = valid && m_PathResult[0] == agent.corridor.GetLastPolygon();
                // While waiting, the agent may have been pushed onto another polygon, leaving a
                // corridor of P, Q. A result of Q, R, S is then moved up by one and P is copied in
                // front, giving P, Q, R, S.
                const int prefix = agent.corridor.GetPathCount() - 1;
                if (valid && prefix > 0)
                {
                    // Trimming the result first keeps the joined path within the buffer. The shift
                    // uses memmove because source and destination overlap.
                    count = std::min(count, kMaxCorridorPolygons - prefix);
                    std::memmove(m_PathResult + prefix, m_PathResult, size_t(count) * sizeof(NavMeshPolyRef));
                    std::memcpy(m_PathResult, agent.corridor.GetPath(), size_t(prefix) * sizeof(NavMeshPolyRef));
                    count += prefix;
                }
                Vector3f target = request.targetPos;
                // When the path ends on a polygon other than the one requested, as a partial
                // result does, the target is moved to the closest point on that last polygon so
                // that the corridor's end lies inside its path.
                if (valid && m_PathResult[count - 1] != request.targetRef)
                {
                    Vector3f closest;
                    valid = m_NavQuery->ClosestPointOnPoly(m_PathResult[count - 1], request.targetPos, &closest) ==
                            kNavMeshStatusSuccess;
                    target = closest;
                }
                if (valid)
                {
                    agent.corridor.SetPath(target, m_PathResult, count, (status & kNavMeshStatusPartialResult) != 0, *m_NavQuery);
                    request.state = kMoveRequestValid;
                }
                else
                {
                    request.state = kMoveRequestFailed;
                }
            }
        }
        if (request.state == kMoveRequestFailed || request.state == kMoveRequestValid)
        {
            agent.hasMoveRequest = 0;
            // The next request slides into position i, so the index is not advanced. The request
            // reference must not be used after this line.
            m_MoveRequests.erase(m_MoveRequests.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
}

// Improves one corridor per update, that of the agent that has waited longest beyond half a
// second. With timers at 0.6 and 0.9 the second is chosen and the first goes on waiting. This
// spreads the search cost over many updates.
void CrowdSimulation::UpdateTopologyOptimization(float deltaTime)
{
    int best = -1;
    float bestTimer = 0.5f;
    for (int index : m_ActiveAgents)
    {
        CrowdAgent& agent = m_Agents[size_t(index)];
        // Paths of fewer than three polygons are passed over, and their timers stand still
        // meanwhile.
        if (agent.state != kCrowdAgentWalking || agent.corridor.GetPathCount() < 3)
            continue;
        agent.topologyTimer += deltaTime;
        if (agent.topologyTimer > bestTimer)
        {
            bestTimer = agent.topologyTimer;
            best = index;
        }
    }
    if (best < 0)
        return;
    m_Agents[size_t(best)].corridor.OptimizeTopology(*m_NavQuery, m_Filters[size_t(best)]);
    m_Agents[size_t(best)].topologyTimer = 0.0f;
}

// Finds the next corners of walking agents and shortens their corridors where a straight line
// allows. Each slice brings its own query and touches only its own agents.
void CrowdSimulation::UpdateCornersAndPaths(int first, int count, DetourNavMeshQuery& query)
{
    for (int n = first; n < first + count; ++n)
    {
        const int index = m_ActiveAgents[size_t(n)];
        CrowdAgent& agent = m_Agents[size_t(index)];
        if (agent.state != kCrowdAgentWalking)
            continue;
        const QueryFilter& filter = m_Filters[size_t(index)];
        const uint32_t status =
            agent.corridor.FindCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount, 3, query);
        if (agent.cornerCount == 1)
        {
            if ((status & kNavMeshStatusPartialResult) != 0)
                agent.corridor.SetValid(false);
            else if (Distance2DSqr(agent.corridor.GetPosition(), agent.cornerVerts[0]) >= 0.0001f)
                agent.corridor.OptimizeVisibility(agent.cornerVerts[0], query, filter);
        }
        else if (agent.cornerCount >= 2 && Distance2DSqr(agent.corridor.GetPosition(), agent.cornerVerts[1]) >= 0.0001f)
        {
            // A shortcut to the second corner only when it is strictly cheaper.
            NavMeshRaycastResult direct, a, b;
            query.Raycast(agent.corridor.GetFirstPolygon(), agent.corridor.GetPosition(), agent.cornerVerts[1], filter, direct);
            // A fraction of 1 or more means the ray reached the second corner without meeting a
            // wall.
            if (direct.t >= 1.0f)
            {
                query.Raycast(agent.corridor.GetFirstPolygon(), agent.corridor.GetPosition(), agent.cornerVerts[0], filter, a);
                query.Raycast(agent.cornerPolys[0], agent.cornerVerts[0], agent.cornerVerts[1], filter, b);
                // A clear line can still cross costlier areas. If it costs 12 and the two legs
                // cost 5 and 6, the way round the corner is kept.
                if (direct.cost < a.cost + b.cost)
                    agent.corridor.OptimizeVisibility(agent.cornerVerts[1], query, filter);
            }
        }
    }
    // A loop of its own, because the one above skips agents that are not walking, while every
    // agent's path is checked here.
    for (int n = first; n < first + count; ++n)
    {
        const int index = m_ActiveAgents[size_t(n)];
        CheckPathValidity(m_Agents[size_t(index)], m_Filters[size_t(index)]);
    }
}

// Checks the near part of the path, up to the polygon of the next corner, and the step that leads
// into it. A corridor already invalid is left alone, so this never turns one valid again.
void CrowdSimulation::CheckPathValidity(CrowdAgent& agent, const QueryFilter& filter) const
{
    PathCorridor& corridor = agent.corridor;
    if (!corridor.IsValid() || corridor.GetPathCount() == 0)
        return;
    NavMeshPolyRef until = agent.cornerCount > 0 ? agent.cornerPolys[0] : 0;
    // The corner may carry no polygon reference. The second path polygon then marks where to stop,
    // or the only one when the path has just one.
    if (until == 0)
        until = corridor.GetPathCount() > 1 ? corridor.GetPath()[1] : corridor.GetPath()[0];
    if (until == 0)
        return;
    bool valid = true;
    for (int i = 0; i < corridor.GetPathCount(); ++i)
    {
        const NavMeshPolyRef polygon = corridor.GetPath()[i];
        if (!m_Mesh->IsValidPolyRef(polygon, filter))
        {
            valid = false;
            break;
        }
        if (polygon == until)
        {
            if (i > 0)
                valid = m_Mesh->IsStillLinked(corridor.GetPath()[i - 1], polygon);
            break;
        }
    }
    corridor.SetValid(valid);
}

// Starts crossings for agents that have reached a link, one agent per link. It runs between the
// job phases because all agents share the occupancy list; earlier agents in the active list go
// first.
void CrowdSimulation::TriggerOffMeshLinks()
{
    for (int index : m_ActiveAgents)
    {
        CrowdAgent& agent = m_Agents[size_t(index)];
        if (agent.state == kCrowdAgentOnOffMeshLink)
            continue;
        // Only the last known corner can be the link entrance. The reach grows with the agent: a
        // radius of 0.5 starts the crossing within 1.125 units, measured on the XZ plane.
        const bool atLink = agent.cornerCount > 0 && (agent.cornerFlags[agent.cornerCount - 1] & kCornerOffMesh) != 0 &&
                            Distance2D(agent.position, agent.cornerVerts[agent.cornerCount - 1]) < 2.25f * agent.radius;
        if (!atLink)
        {
            // An agent that was waiting but has moved away or has a new path goes back to walking;
            // otherwise steering would hold it at zero speed.
            if (agent.state == kCrowdAgentWaitingForLink)
                agent.state = kCrowdAgentWalking;
            continue;
        }
        // Set before the occupancy test, so an agent that finds the link taken stands still and
        // tries again in the next update.
        agent.state = kCrowdAgentWaitingForLink;
        const NavMeshPolyRef link = agent.cornerPolys[agent.cornerCount - 1];
        if (IsLinkOccupied(link))
            continue;
        CrowdAgentLinkState& state = m_LinkStates[size_t(index)];
        if (!agent.corridor.MoveOverOffMeshLink(link, &state.startPosition, &state.endPosition, *m_NavQuery))
        {
            agent.corridor.SetValid(false);
            continue;
        }
        // The occupancy entry and linkRef must be set together, because CompleteOffMeshLink uses
        // linkRef to find the entry it frees.
        m_LinkOccupancy.push_back(link);
        state.initialPosition = agent.position;
        state.linkRef = link;
        state.progress = 0.0f;
        state.length = Distance2D(state.startPosition, state.endPosition);
        agent.state = kCrowdAgentOnOffMeshLink;
        // Corners and neighbours describe the near side of the link and must not steer the agent
        // during the crossing.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}

// Straight horizontal distance to the path end, capped at range. A result equal to range means the
// goal is not known to be closer, which is also the answer when the last known corner is not the
// end.
float CrowdSimulation::GetDistanceToGoal(const CrowdAgent& agent, float range) const
{
    if (agent.cornerCount > 0)
    {
        const int last = agent.cornerCount - 1;
        if ((agent.cornerFlags[last] & kCornerEnd) == 0)
            return range;
        return std::min(Distance2D(agent.position, agent.cornerVerts[last]), range);
    }
    return std::min(Distance2D(agent.position, agent.corridor.GetTarget()), range);
}

// Sets the wanted velocity from the next corner, braking near the goal and separation from
// neighbours. Braking can change this agent's position while other slices run, so neighbours'
// positions are taken from the snapshot.
void CrowdSimulation::CalculateSteering(int first, int count, float deltaTime)
{
    for (int n = first; n < first + count; ++n)
    {
        CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(n)])];
        agent.braking = 0;
        if (agent.state == kCrowdAgentIdle || agent.state == kCrowdAgentOnOffMeshLink)
        {
            agent.desiredSpeed = 0.0f;
            agent.desiredVelocity = Vector3f(0, 0, 0);
            continue;
        }
        Vector3f direction(0, 0, 0);
        // A waiting agent keeps a zero direction, so together with the zero speed below it stands
        // still before the link.
        if (agent.state == kCrowdAgentWalking && (agent.cornerCount > 0 || agent.corridor.GetPathCount() > 0))
        {
            const Vector3f target = agent.cornerCount > 0 ? agent.cornerVerts[0] : agent.corridor.GetTarget();
            direction = Vector3f(target.x - agent.position.x, 0.0f, target.z - agent.position.z);
            const float length = Length2D(direction);
            if (length > 0.0f)
                direction = direction * (1.0f / length);
        }
        agent.desiredSpeed = (agent.stopping || agent.state == kCrowdAgentWaitingForLink) ? 0.0f : agent.maxSpeed;
        if ((agent.updateFlags & 4) != 0)
        {
            const float range = 2.0f * agent.radius;
            const float distance = GetDistanceToGoal(agent, range);
            const float speed = Magnitude(agent.velocity);
            const float step = speed * deltaTime;
            // The agent would reach the goal in this step, so it is placed there and stopped. The
            // second test serves fast agents whose step is longer than range: with range 1, a step
            // of 1.5 and the goal 1.2 away, the capped distance is 1 and fails the first test,
            // while measuring up to 1.5 finds the goal.
            if ((distance < step + 0.0001f && distance < range) || (range < step && GetDistanceToGoal(agent, step) < step))
            {
                agent.desiredSpeed = 0.0f;
                agent.corridor.SnapToTarget();
                agent.position = agent.corridor.GetPosition();
                agent.velocity = Vector3f(0, 0, 0);
                agent.boundary.Reset();
                agent.braking = 1;
            }
            else if (distance < range && agent.maxSpeed * distance < range * speed)
            {
                // Steady deceleration of speed squared over twice the distance, which ends at zero
                // on the goal. At speed 4 with 0.5 left and a 0.02 second step, this is 4 - 0.02 *
                // 16 / 1 = 3.68. The branch above took the shortest distances, so the divisor is
                // above zero and more than half the speed remains.
                agent.desiredSpeed = speed - deltaTime * speed * speed / (2.0f * distance);
                agent.boundary.Reset();
                agent.braking = 1;
            }
        }
        agent.desiredVelocity = direction * agent.desiredSpeed;

        // Separation from neighbouring agents; more important ones push twice as hard.
        const float separation = 2.5f * agent.radius;
        Vector3f push(0, 0, 0);
        float pushes = 0.0f;
        for (int j = 0; j < agent.neighbourCount; ++j)
        {
            const int id = agent.neighbours[j].id;
            // Obstacles take no part in separation; PlanVelocities and ResolveCollisions deal with
            // them.
            if (id >= int(m_ActiveAgents.size()))
                continue;
            const CrowdAgent& other = m_Agents[size_t(m_ActiveAgents[size_t(id)])];
            const Vector3f& otherPosition = m_Snapshot[size_t(id)].position;
            const Vector3f diff(agent.position.x - otherPosition.x, 0.0f, agent.position.z - otherPosition.z);
            const float distSqr = SqrMagnitude(diff);
            if (distSqr < 0.00001f || distSqr > separation * separation)
                continue;
            const float dist = std::sqrt(distSqr);
            const float ratio = dist / separation;
            // The push fades from 0.7 at the centre to zero at the edge of the separation range.
            // With a radius of 0.5 the range is 1.25, so at 0.75 the ratio is 0.6 and the weight
            // 0.7 * 0.64 = 0.448, or 0.896 for a neighbour of another priority.
            const float weight = 0.7f * (1.0f - ratio * ratio) * (other.priority == agent.priority ? 1.0f : 2.0f);
            push += diff * (weight / dist);
            pushes += 1.0f;
        }
        // The pushes are averaged, so numbers alone do not make them stronger. The limit that
        // follows lets them turn or slow the agent but not lift it above its desired speed; an
        // agent that wants to stand still is not moved by them.
        if (pushes > 0.0001f)
        {
            agent.desiredVelocity += push * (1.0f / pushes);
            const float speedSqr = SqrMagnitude(agent.desiredVelocity);
            const float desiredSqr = agent.desiredSpeed * agent.desiredSpeed;
            if (speedSqr > desiredSqr)
                agent.desiredVelocity *= desiredSqr / speedSqr;
        }
    }
}

// Moves agents by their present velocity and then brings that velocity toward the planned one, so
// a plan made in this update first moves the agent in the next.
void CrowdSimulation::IntegrateAgents(int first, int count, float deltaTime)
{
    for (int n = first; n < first + count; ++n)
    {
        CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(n)])];
        // Holds the starting position for now; FinishAgents turns it into a velocity. It is set
        // before the link test because agents on links are measured as well.
        agent.measuredVelocity = agent.position;
        if (agent.state == kCrowdAgentOnOffMeshLink)
            continue;
        agent.position = agent.position + agent.velocity * deltaTime;
        const float maxDelta = agent.maxAcceleration * deltaTime;
        if (agent.braking)
        {
            // Slowing down while braking takes effect at once, without the acceleration limit, so
            // the agent does not run past its goal; speeding up still obeys it. The result
            // replaces the avoidance plan too.
            const Vector3f result = SqrMagnitude(agent.desiredVelocity) > SqrMagnitude(agent.velocity)
                                        ? Approach(agent.velocity, agent.desiredVelocity, maxDelta)
                                        : agent.desiredVelocity;
            agent.desiredVelocity = agent.velocity = agent.newVelocity = result;
        }
        else
        {
            agent.velocity = Approach(agent.velocity, agent.newVelocity, maxDelta);
        }
    }
}

// Carries agents across links in two stretches: from where they stood to the link start, then on
// to its end. Agents without update flag 2 stay on the link until another call completes it.
void CrowdSimulation::UpdateOffMeshTraversals(float deltaTime)
{
    for (int index : m_ActiveAgents)
    {
        CrowdAgent& agent = m_Agents[size_t(index)];
        CrowdAgentLinkState& link = m_LinkStates[size_t(index)];
        if (agent.stopping || link.linkRef == 0 || (agent.updateFlags & 2) == 0)
            continue;
        // Progress is a distance covered at twice the maximum speed, compared with the horizontal
        // length of the link.
        link.progress += deltaTime * 2.0f * agent.maxSpeed;
        // Part of the progress spent on reaching the link start. For a radius of 0.5 and a length
        // of 4 it is min(1.125, 0.6) = 0.6, and the remaining 3.4 cover the link itself: progress
        // 2.3 is 1.7 / 3.4, halfway across.
        const float approach = std::min(2.25f * agent.radius, 0.15f * link.length);
        Vector3f leg;
        if (link.progress > link.length)
        {
            CompleteOffMeshLink(index);
            leg = link.endPosition - link.startPosition;
        }
        else if (link.progress < approach)
        {
            agent.position = link.initialPosition + (link.startPosition - link.initialPosition) * (link.progress / approach);
            leg = link.startPosition - link.initialPosition;
        }
        else
        {
            agent.position = link.startPosition +
                             (link.endPosition - link.startPosition) * ((link.progress - approach) / (link.length - approach));
            leg = link.endPosition - link.startPosition;
        }
        Vector3f velocity(leg.x, 0.0f, leg.z);
        const float length = Length2D(velocity);
        if (length > 0.0f)
            velocity = velocity * (1.0f / length);
        // The velocity does not move the agent here. It gives others a heading to react to and
        // lets the agent leave the link at full speed.
        agent.velocity = velocity * agent.maxSpeed;
        agent.velocity.y = 0.0f;
    }
}

// Closes the update: measures how far each agent really moved, ties the position back to the
// corridor and refreshes the corners and remaining distance. Those corners are what the next
// update starts from.
void CrowdSimulation::FinishAgents(int first, int count, DetourNavMeshQuery& query, float deltaTime)
{
    for (int n = first; n < first + count; ++n)
    {
        CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(n)])];
        // Covers integration, collision pushes and link movement, but is taken before the corridor
        // corrects the position below. It divides by deltaTime, so the update needs a step above
        // zero.
        agent.measuredVelocity = (agent.position - agent.measuredVelocity) * (1.0f / deltaTime);
    }
    for (int n = first; n < first + count; ++n)
    {
        const int index = m_ActiveAgents[size_t(n)];
        CrowdAgent& agent = m_Agents[size_t(index)];
        if (agent.state == kCrowdAgentOnOffMeshLink)
        {
            agent.remainingDistance = kInfinity;
            continue;
        }
        agent.corridor.MovePosition(agent.position, query, m_Filters[size_t(index)]);
        // The corridor keeps the agent on the mesh: a push through a wall ends here at the point
        // the corridor could reach.
        agent.position = agent.corridor.GetPosition();
        agent.corridor.FindCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount, 4, query);
        agent.remainingDistance = ComputeRemainingDistance(agent);
    }
}

// First half of the opening phase. The neighbour lists come first, then the nearby walls that
// PlanVelocities avoids. The corners read here are still those from the end of the last update.
void CrowdSimulation::FindNeighboursAndBoundaries(int first, int count, DetourNavMeshQuery& query)
{
    FindNeighbours(first, count);
    for (int n = first; n < first + count; ++n)
    {
        const int index = m_ActiveAgents[size_t(n)];
        CrowdAgent& agent = m_Agents[size_t(index)];
        if (agent.state == kCrowdAgentOnOffMeshLink || (agent.updateFlags & 1) == 0)
            continue;
        // No walls are held while the next corner is the path end or a link.
        const PathCorridor& corridor = agent.corridor;
        if (corridor.GetPathCount() == 0 || corridor.GetFirstPolygon() == corridor.GetLastPolygon() ||
            (agent.cornerCount > 0 && (agent.cornerFlags[0] & (kCornerEnd | kCornerOffMesh)) != 0))
        {
            agent.boundary.Reset();
            continue;
        }
        const float range = agent.radius + 2.0f * Magnitude(agent.velocity);
        // Walls are gathered anew only after the agent has moved a quarter of the range. With a
        // radius of 0.5 and speed 3 the range is 6.5, so the stored walls serve for 1.625 units of
        // travel.
        const float refresh = 0.25f * range;
        if (Distance2DSqr(agent.boundary.GetCenter(), agent.position) >= refresh * refresh)
            agent.boundary.Update(corridor.GetFirstPolygon(), agent.position, range, query, m_Filters[size_t(index)]);
    }
}

// Copies what agents need to know of each other, by active index, so that a job can change its own
// agents while others read a fixed state. It must be taken again whenever a phase has changed
// these values.
void CrowdSimulation::TakeSnapshot()
{
    const int agents = int(m_ActiveAgents.size());
    m_Snapshot.resize(size_t(agents));
    for (int k = 0; k < agents; ++k)
    {
        const CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(k)])];
        m_Snapshot[size_t(k)] = AgentSnapshot{agent.position, agent.velocity, agent.desiredVelocity};
    }
}

// Chooses each agent's new velocity with neighbours and walls in view. Neighbour motion comes from
// the snapshot, because the same job goes on to integrate its slice while other slices may still
// be planning.
void CrowdSimulation::PlanVelocities(int first, int count, ObstacleAvoidanceQuery& query)
{
    const int agents = int(m_ActiveAgents.size());
    for (int n = first; n < first + count; ++n)
    {
        CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(n)])];
        if (agent.state == kCrowdAgentOnOffMeshLink)
            continue;
        if ((agent.updateFlags & 1) == 0)
        {
            // Without avoidance the wanted velocity becomes the plan as it is; IntegrateAgents
            // still limits the acceleration.
            agent.newVelocity = agent.desiredVelocity;
            continue;
        }
        // The query gathers circles and segments, so those of the previous agent have to be
        // cleared first.
        query.Reset();
        for (int j = 0; j < agent.neighbourCount; ++j)
        {
            const int id = agent.neighbours[j].id;
            if (id < agents)
            {
                // Equal priorities share the avoidance; a more important neighbour leaves it all to this agent.
                const CrowdAgent& other = m_Agents[size_t(m_ActiveAgents[size_t(id)])];
                const AgentSnapshot& seen = m_Snapshot[size_t(id)];
                query.AddCircle(seen.position, other.radius, other.priority == agent.priority ? 0.5f : 1.0f, seen.velocity,
                                seen.desiredVelocity);
            }
            else
            {
                const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(id - agents)])];
                query.AddCircle(obstacle.position, obstacle.radius, 1.0f, obstacle.velocity, obstacle.velocity);
            }
        }
        const Vector3f& p = agent.position;
        for (int j = 0; j < agent.boundary.GetSegmentCount(); ++j)
        {
            // Only walls the agent stands in front of.
            const LocalBoundarySegment& segment = agent.boundary.GetSegment(j);
            // The sign of this cross product tells the side of the wall. Seen from the origin, a
            // wall from x = -1 to x = 1 at z = 2 gives 1 * 2 + 1 * 2 = 4 and is kept; the same
            // wall run the other way gives -4 and is skipped.
            if ((segment.end.x - p.x) * (segment.start.z - p.z) - (segment.start.x - p.x) * (segment.end.z - p.z) < 0.0f)
                continue;
            query.AddSegment(segment.start, segment.end);
        }
        // Types past the last set (scripts may store any number) use the last one.
        const int type = std::min<int>(agent.obstacleAvoidanceType, kObstacleAvoidanceParamCount - 1);
        query.SampleVelocityAdaptive(agent.position, agent.radius, agent.desiredSpeed, agent.velocity, agent.desiredVelocity,
                                     &agent.newVelocity, m_AvoidanceParams[type]);
    }
}

namespace
{
// The running update: one at a time in the process.
struct CrowdJobState
{
    CrowdSimulation* crowd = nullptr;
    float deltaTime = 0.0f;
    int starts[CrowdSimulation::kMaxJobQueries] = {};
    int counts[CrowdSimulation::kMaxJobQueries] = {};
};
// The jobs receive only a slice number and read everything else from here. RunPhases fills it
// before the first phase and does not change it until the last has finished, so the jobs can read
// it without a lock.
CrowdJobState g_CrowdJobs;

// The slice number travels as the pointer value itself. There is no object behind it, so nothing
// has to outlive the job and the pointer must not be dereferenced.
int SliceOf(void* slice) { return int(reinterpret_cast<intptr_t>(slice)); }
}

// Both steps use the query of this slice number, which no other running job shares. Neighbours and
// walls come before the corners are replaced, as the wall test reads the earlier ones.
int CrowdSimulation::FindNeighboursAndCornersJob(void* slice)
{
    const int k = SliceOf(slice);
    CrowdSimulation& crowd = *g_CrowdJobs.crowd;
    crowd.FindNeighboursAndBoundaries(g_CrowdJobs.starts[k], g_CrowdJobs.counts[k], *crowd.m_JobQueries[k]);
    crowd.UpdateCornersAndPaths(g_CrowdJobs.starts[k], g_CrowdJobs.counts[k], *crowd.m_JobQueries[k]);
    return 0;
}

int CrowdSimulation::CalculateSteeringJob(void* slice)
{
    const int k = SliceOf(slice);
    g_CrowdJobs.crowd->CalculateSteering(g_CrowdJobs.starts[k], g_CrowdJobs.counts[k], g_CrowdJobs.deltaTime);
    return 0;
}

// The avoidance query is local to the job because it collects data per agent. Planning covers the
// whole slice before integration begins, so velocities of this slice do not change while it is
// planned.
int CrowdSimulation::PlanAndIntegrateJob(void* slice)
{
    const int k = SliceOf(slice);
    ObstacleAvoidanceQuery query;
    g_CrowdJobs.crowd->PlanVelocities(g_CrowdJobs.starts[k], g_CrowdJobs.counts[k], query);
    g_CrowdJobs.crowd->IntegrateAgents(g_CrowdJobs.starts[k], g_CrowdJobs.counts[k], g_CrowdJobs.deltaTime);
    return 0;
}

int CrowdSimulation::FinishAgentsJob(void* slice)
{
    const int k = SliceOf(slice);
    CrowdSimulation& crowd = *g_CrowdJobs.crowd;
    crowd.FinishAgents(g_CrowdJobs.starts[k], g_CrowdJobs.counts[k], *crowd.m_JobQueries[k], g_CrowdJobs.deltaTime);
    return 0;
}

// Runs one phase over all slices and returns only when every slice is done, since the next step
// reads what this one wrote. One slice, or no scheduler, runs on the calling thread.
void CrowdSimulation::RunPhase(int (*phase)(void*), int jobCount)
{
    JobScheduler* scheduler = m_Scheduler != nullptr ? m_Scheduler : GetJobScheduler();
    const JobGroupID group = jobCount > 1 && scheduler != nullptr ? scheduler->BeginGroup(jobCount) : -1;
    // A phase whose group cannot open runs here rather than leave its agents unsteered.
    if (group < 0)
    {
        for (int k = 0; k < jobCount; ++k)
            phase(reinterpret_cast<void*>(intptr_t(k)));
        return;
    }
    for (int k = 0; k < jobCount; ++k)
        if (!scheduler->SubmitJob(group, phase, reinterpret_cast<void*>(intptr_t(k)), nullptr))
            phase(reinterpret_cast<void*>(intptr_t(k)));
    scheduler->WaitForGroup(group);
}

// The order matters: neighbours and corners, link starts, steering, planning and movement,
// collisions, link movement, then the return to the corridors. Steps that touch shared lists or
// several agents at once run on this thread between the job phases.
void CrowdSimulation::RunPhases(float deltaTime)
{
    const JobScheduler* scheduler = m_Scheduler != nullptr ? m_Scheduler : GetJobScheduler();
    const int workers = scheduler != nullptr ? scheduler->GetWorkerCount() : 0;
    const int activeCount = int(m_ActiveAgents.size());
    m_LastJobCount = ComputeCrowdJobCount(workers, activeCount);
    const std::vector<int> slices = SplitCrowdJobSlices(m_LastJobCount, activeCount);
    g_CrowdJobs.crowd = this;
    g_CrowdJobs.deltaTime = deltaTime;
    // Slices are consecutive ranges of the active list: counts of 2, 2, 3 and 3 start at 0, 2, 4
    // and 7. No agent belongs to two slices, which is what lets the jobs write without locks.
    for (int k = 0, start = 0; k < m_LastJobCount; ++k)
    {
        g_CrowdJobs.starts[k] = start;
        g_CrowdJobs.counts[k] = slices[size_t(k)];
        start += slices[size_t(k)];
    }

    RunPhase(&FindNeighboursAndCornersJob, m_LastJobCount);
    TriggerOffMeshLinks();
    // Steering reads neighbour positions from this copy. It must be made before the phase, which
    // may place braking agents on their goal.
    TakeSnapshot();
    RunPhase(&CalculateSteeringJob, m_LastJobCount);
    // Taken again because steering has set new desired velocities and may have changed position
    // and velocity; planning would otherwise work with values from before.
    TakeSnapshot();
    RunPhase(&PlanAndIntegrateJob, m_LastJobCount);
    ResolveCollisions();
    UpdateOffMeshTraversals(deltaTime);
    RunPhase(&FinishAgentsJob, m_LastJobCount);
    g_CrowdJobs.crowd = nullptr;
}

// Advances the whole crowd by one step. The active lists are rebuilt each time, so agents and
// obstacles added or removed between updates count from here on. With no active agent or no mesh
// query nothing runs, and pending move requests wait.
void CrowdSimulation::Update(float deltaTime, CrowdProfiler* profiler)
{
    m_ActiveAgents.clear();
    for (int i = 0; i < int(m_Agents.size()); ++i)
        if (m_Agents[size_t(i)].active)
            m_ActiveAgents.push_back(i);
    if (m_ActiveAgents.empty() || m_NavQuery == nullptr)
        return;
    m_ActiveObstacles.clear();
    for (int i = 0; i < int(m_ObstacleUsed.size()); ++i)
        if (m_ObstacleUsed[size_t(i)] != 0)
            m_ActiveObstacles.push_back(i);
    // Rebuilt from the agents' own link states, which drops links whose agent was removed. A link
    // is entered once even if two agents refer to it.
    m_LinkOccupancy.clear();
    for (int index : m_ActiveAgents)
    {
        const NavMeshPolyRef link = m_LinkStates[size_t(index)].linkRef;
        if (link != 0 && !IsLinkOccupied(link))
            m_LinkOccupancy.push_back(link);
    }
    // Read once, so a start is always matched by its stop even if the setting changes during the
    // update.
    const bool timed = profiler != nullptr && profiler->m_TimersEnabled;
    if (timed)
        profiler->StartTimer(kCrowdTimerMoveRequests);
    UpdateMoveRequests();
    UpdateTopologyOptimization(deltaTime);
    if (timed)
    {
        profiler->StopTimer(kCrowdTimerMoveRequests);
        profiler->StartTimer(kCrowdTimerProximityGrid);
    }
    // The grid must be filled after the active lists are built, whose indices it stores, and
    // before the first job phase, which queries it.
    UpdateProximityGrid();
    if (timed)
        profiler->StopTimer(kCrowdTimerProximityGrid);
    RunPhases(deltaTime);
}
