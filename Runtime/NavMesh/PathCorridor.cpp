// PathCorridor and the path merges.
#include "Runtime/NavMesh/PathCorridor.h"

#include <DetourNavMesh.h>
#include <algorithm>
#include <cstring>
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"

namespace
{
// Capacity of the visited list for one move of the position or target.
const int kMaxVisitedOnMove = 16;
const int kMaxVisitedOnShortcut = 32;
// Search iterations and result polygons of one OptimizeTopology call, kept small to bound its
// cost.
const int kTopologyIterations = 8;
const int kTopologyPolygons = 8;
// The flag Detour puts on a corner where an off-mesh connection starts.
const uint8_t kStraightPathOffMesh = 4;

// The last polygon of path also in visited: its index in path and the first
// index in visited that holds it; false when they share none.
bool FindFurthestCommon(const NavMeshPolyRef* path, int count, const NavMeshPolyRef* visited, int visitedCount, int* pathIndex,
                        int* visitedIndex)
{
    // From the back, so that the shared polygon nearest the target wins and as much of the walked
    // path as possible is dropped.
    for (int i = count - 1; i >= 0; --i)
    {
        for (int j = 0; j < visitedCount; ++j)
        {
            if (path[i] == visited[j])
            {
                *pathIndex = i;
                *visitedIndex = j;
                return true;
            }
        }
    }
    return false;
}

// Squared distance on the ground plane; height is ignored.
float Distance2DSqr(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}
}

// Puts the polygons of a move in front of the path in reverse, so that path[0] is where the move
// ended. Path A B C D with visited A B C E: C is common at 2 and 2, required is 2, original 3 and
// size 1, giving E C D. With visited A B the result is B C D.
int MergePathStartMoved(NavMeshPolyRef* path, int count, int maxPath, const NavMeshPolyRef* visited, int visitedCount)
{
    int furthestPath = -1, furthestVisited = -1;
    if (!FindFurthestCommon(path, count, visited, visitedCount, &furthestPath, &furthestVisited))
        return count;
    const int required = visitedCount - furthestVisited;
    const int original = std::min(furthestPath + 1, count);
    int size = std::max(0, count - original);
    // When the result does not fit, polygons at the target end are dropped; the front has to stay
    // joined to the agent.
    if (required + size > maxPath)
        size = maxPath - required;
    // The kept tail moves first, before the walked polygons overwrite its place, and by memmove
    // because the ranges may overlap.
    if (size > 0)
        std::memmove(path + required, path + original, size_t(size) * sizeof(NavMeshPolyRef));
    // The walked polygons, from the last one visited back to the common one.
    for (int k = 0; k < required; ++k)
        path[k] = visited[visitedCount - 1 - k];
    return required + size;
}

// The counterpart for the target: looks from the front for the first path polygon in visited, cuts
// the path behind it and appends the rest of visited in order. Path A B C D with visited D C E: C
// is common at 2 and 1, one polygon is copied, giving A B C E. With visited D C nothing is copied
// and A B C remains.
int MergePathEndMoved(NavMeshPolyRef* path, int count, int maxPath, const NavMeshPolyRef* visited, int visitedCount)
{
    int furthestPath = -1, furthestVisited = -1;
    for (int i = 0; i < count && furthestPath < 0; ++i)
    {
        for (int j = 0; j < visitedCount; ++j)
        {
            if (path[i] == visited[j])
            {
                furthestPath = i;
                furthestVisited = j;
                break;
            }
        }
    }
    if (furthestPath < 0)
        return count;
    // Limited by the room behind the common polygon, so the end of a long move is cut off.
    const int copied = std::min(visitedCount - (furthestVisited + 1), maxPath - (furthestPath + 1));
    if (copied > 0)
        std::memcpy(path + furthestPath + 1, visited + furthestVisited + 1, size_t(copied) * sizeof(NavMeshPolyRef));
    return furthestPath + 1 + std::max(0, copied);
}

// Replaces the path before the common polygon by the visited ones, in walking order. Path A B C D
// E with visited A F D: D is common at 3 and 2, so A F goes in front of D E and the count falls
// from 5 to 4.
int MergePathStartShortcut(NavMeshPolyRef* path, int count, int maxPath, const NavMeshPolyRef* visited, int visitedCount)
{
    int furthestPath = -1, furthestVisited = -1;
    // At index 0 no visited polygon lies before the common one, so there is nothing to insert.
    if (!FindFurthestCommon(path, count, visited, visitedCount, &furthestPath, &furthestVisited) || furthestVisited <= 0)
        return count;
    const int required = furthestVisited;
    const int original = furthestPath;
    int size = std::max(0, count - original);
    if (required + size > maxPath)
        size = maxPath - required;
    if (size > 0)
        std::memmove(path + required, path + original, size_t(size) * sizeof(NavMeshPolyRef));
    for (int k = 0; k < required; ++k)
        path[k] = visited[k];
    return required + size;
}

// Fixes the capacity that the merges and SetPath keep to, and takes the mesh whose change counter
// the stamps are compared with. The path is empty until Reset or SetPath.
bool PathCorridor::Init(DetourNavMesh* mesh, int capacity)
{
    m_Mesh = mesh;
    m_Path.assign(size_t(std::max(capacity, 0)), 0);
    m_PathCount = 0;
    m_MaxPath = capacity;
    m_Flags = kValid;
    m_Stamp = uint32_t(mesh != nullptr ? mesh->GetChangeCounter() : 0);
    return capacity > 0;
}

void PathCorridor::Release()
{
    m_Path.clear();
    m_Path.shrink_to_fit();
    m_PathCount = 0;
    m_MaxPath = 0;
}

void PathCorridor::Reset(NavMeshPolyRef polygon, const Vector3f& point)
{
    m_Position = point;
    m_Target = point;
    if (m_MaxPath > 0)
    {
        m_Path[0] = polygon;
        m_PathCount = 1;
    }
    m_Flags = kValid;
    // A one-polygon path depends on no earlier search, so it counts as made on the present mesh.
    m_Stamp = uint32_t(m_Mesh->GetChangeCounter());
}

// Position and stamp are left alone: the position should lie in the first polygon given, and the
// version the search started on goes in through SetStamp.
void PathCorridor::SetPath(const Vector3f& target, const NavMeshPolyRef* polygons, int count, bool partial,
                           const DetourNavMeshQuery& query)
{
    m_Target = target;
    count = std::min(count, m_MaxPath);
    std::memcpy(m_Path.data(), polygons, size_t(count) * sizeof(NavMeshPolyRef));
    m_PathCount = count;
    m_Flags = uint8_t(kValid | (partial ? kPartial : 0));
    // The target keeps its own height if the last polygon gives none.
    float height = m_Target.y;
    if (count > 0 && NavMeshStatusSucceeded(query.GetPolyHeight(m_Path[size_t(count - 1)], m_Target, &height)))
        m_Target.y = height;
}

void PathCorridor::SnapToTarget()
{
    m_Position = m_Target;
    if (m_PathCount > 0)
    {
        // The last polygon holds the target, so it becomes the whole path and path[0] again holds
        // the position.
        m_Path[0] = m_Path[size_t(m_PathCount - 1)];
        m_PathCount = 1;
    }
}

void PathCorridor::SetValid(bool valid) { m_Flags = uint8_t(valid ? (m_Flags | kValid) : (m_Flags & ~kValid)); }

void PathCorridor::SetPartial(bool partial) { m_Flags = uint8_t(partial ? (m_Flags | kPartial) : (m_Flags & ~kPartial)); }

void PathCorridor::SetStale(bool stale) { m_Stamp = stale ? 0u : uint32_t(m_Mesh->GetChangeCounter()); }

// Equality is the test, not order, so a counter that wraps past 32 bits does no harm. 0 is
// reserved for stale.
bool PathCorridor::IsStale() const { return m_Stamp == 0 || m_Stamp != uint32_t(m_Mesh->GetChangeCounter()); }

// Walks from path[0], which must hold the current position, towards the point. The position
// becomes the place actually reached, and the polygons crossed are merged into the front of the
// path.
void PathCorridor::MovePosition(const Vector3f& point, DetourNavMeshQuery& query, const QueryFilter& filter)
{
    // A change of height alone counts as no move.
    if (Distance2DSqr(m_Position, point) == 0.0f || m_PathCount == 0)
        return;
    Vector3f reached;
    NavMeshPolyRef visited[kMaxVisitedOnMove];
    int visitedCount = 0;
    if (NavMeshStatusFailed(
            query.MoveAlongSurface(m_Path[0], m_Position, point, filter, &reached, visited, &visitedCount, kMaxVisitedOnMove)))
    {
        // Position and path stay as they were; the cleared flag tells the caller that the path can
        // no longer be followed.
        SetValid(false);
        return;
    }
    m_PathCount = MergePathStartMoved(m_Path.data(), m_PathCount, m_MaxPath, visited, visitedCount);
    float height = m_Position.y;
    // Has to follow the merge, which makes path[0] the polygon the move ended in. On failure the
    // old height stays.
    query.GetPolyHeight(m_Path[0], reached, &height);
    m_Position = Vector3f(reached.x, height, reached.z);
}

void PathCorridor::MoveTarget(const Vector3f& point, DetourNavMeshQuery& query, const QueryFilter& filter)
{
    if (m_PathCount == 0)
        return;
    Vector3f reached;
    NavMeshPolyRef visited[kMaxVisitedOnMove];
    int visitedCount = 0;
    if (NavMeshStatusFailed(query.MoveAlongSurface(m_Path[size_t(m_PathCount - 1)], m_Target, point, filter, &reached, visited,
                                                   &visitedCount, kMaxVisitedOnMove)))
    {
        SetValid(false);
        return;
    }
    m_PathCount = MergePathEndMoved(m_Path.data(), m_PathCount, m_MaxPath, visited, visitedCount);
    float height = m_Target.y;
    // After the merge the last polygon is the one the target ended in, so the height is asked
    // there.
    query.GetPolyHeight(m_Path[size_t(m_PathCount - 1)], reached, &height);
    m_Target = Vector3f(reached.x, height, reached.z);
}

// Pulls the polygon path straight into turning points, then trims the list in place from both
// ends. The three arrays need room for maxCorners entries each.
uint32_t PathCorridor::FindCorners(Vector3f* corners, uint8_t* cornerFlags, NavMeshPolyRef* cornerPolygons, int* count,
                                   int maxCorners, const DetourNavMeshQuery& query) const
{
    int found = 0;
    const uint32_t status = query.FindStraightPath(m_Position, m_Target, m_Path.data(), m_PathCount, corners, cornerFlags,
                                                   cornerPolygons, &found, maxCorners);
    *count = 0;
    if (found == 0)
        return kNavMeshStatusSuccess;
    // Corners at the position itself are no longer ahead.
    int first = 0;
    // The limit is 0.01 squared. A link corner is never skipped, however near, since an agent
    // standing at a link still has to be told of it.
    while (first < found && (cornerFlags[first] & kStraightPathOffMesh) == 0 &&
           Distance2DSqr(corners[first], m_Position) <= 0.0001f)
        ++first;
    int remaining = found - first;
    for (int i = 0; i < remaining; ++i)
    {
        // Copying forwards is sound because the source index is never below the destination.
        corners[i] = corners[first + i];
        cornerFlags[i] = cornerFlags[first + i];
        cornerPolygons[i] = cornerPolygons[first + i];
    }
    // Nothing beyond the first link: the crowd takes links one at a time.
    for (int i = 0; i < remaining; ++i)
    {
        if ((cornerFlags[i] & kStraightPathOffMesh) != 0)
        {
            // The link corner itself stays, as the last one.
            remaining = i + 1;
            break;
        }
    }
    *count = remaining;
    // Of the search status only the partial bit is passed on; an empty result shows in the count.
    return kNavMeshStatusSuccess | (status & kNavMeshStatusPartialResult);
}

// Casts a ray along the mesh to the point and, if it gets there, replaces the front of the path by
// the polygons it crossed. Position and target do not change.
void PathCorridor::OptimizeVisibility(const Vector3f& point, const DetourNavMeshQuery& query, const QueryFilter& filter)
{
    if (m_PathCount == 0)
        return;
    NavMeshRaycastResult ray;
    NavMeshPolyRef visited[kMaxVisitedOnShortcut];
    int visitedCount = 0;
    query.Raycast(m_Path[0], m_Position, point, filter, ray, visited, &visitedCount, kMaxVisitedOnShortcut);
    // A single visited polygon offers no shortcut, and a ray stopped by a wall before 99% of the
    // way is not used.
    if (visitedCount > 1 && ray.t > 0.99f)
        m_PathCount = MergePathStartShortcut(m_Path.data(), m_PathCount, m_MaxPath, visited, visitedCount);
}

// Runs a short search from position to target and splices its result into the front of the path.
// It takes over the query's sliced search, so the query must not have another under way. True
// means a result was merged, even if the path came out the same.
bool PathCorridor::OptimizeTopology(DetourNavMeshQuery& query, const QueryFilter& filter)
{
    if (m_PathCount <= 2)
        return false;
    NavMeshPolyRef result[kTopologyPolygons];
    int resultCount = 0;
    uint32_t status = query.InitSlicedFindPath(m_Path[0], m_Path[size_t(m_PathCount - 1)], m_Position, m_Target, filter);
    if (!NavMeshStatusFailed(status))
        status = query.UpdateSlicedFindPath(kTopologyIterations, nullptr);
    if (NavMeshStatusSucceeded(status))
        status = query.FinalizeSlicedFindPathPartial(m_Path.data(), m_PathCount, result, &resultCount, kTopologyPolygons);
    if (!NavMeshStatusSucceeded(status) || resultCount <= 0)
        return false;
    m_PathCount = MergePathStartShortcut(m_Path.data(), m_PathCount, m_MaxPath, result, resultCount);
    return true;
}

bool PathCorridor::MoveOverOffMeshLink(NavMeshPolyRef link, Vector3f* start, Vector3f* end, const DetourNavMeshQuery& query)
{
    int k = -1;
    for (int i = 0; i < m_PathCount; ++i)
    {
        if (m_Path[size_t(i)] == link)
        {
            k = i;
            break;
        }
    }
    // A link at the end of a longer path has no polygon behind it to land in.
    if (k < 0 || (k == m_PathCount - 1 && m_PathCount >= 2))
        return false;
    NavMeshPolyRef previous = 0;
    if (k > 0)
    {
        // Saved before the path is cut: the polygon the agent came from decides which end of the
        // link is the start.
        previous = m_Path[size_t(k - 1)];
        const int removed = k + 1;
        // Drops everything up to and including the link: with A B L C, k is 2, three polygons go
        // and C is left.
        std::memmove(m_Path.data(), m_Path.data() + removed, size_t(m_PathCount - removed) * sizeof(NavMeshPolyRef));
        m_PathCount -= removed;
    }
    if (NavMeshStatusFailed(m_Mesh->GetDetourMesh()->getOffMeshConnectionPolyEndPoints(previous, link, &start->x, &end->x)))
        return false;
    // The far end of the link is where the remaining path begins.
    m_Position = *end;
    return true;
}
