// Our queries over Detour's tile data. The installed Detour's query filter is not
// virtual and knows 16 flag bits only, so every search that must honour the 32-bit
// layer mask and the 32 layer costs is ours: nearest polygon, the sliced path
// search, the ray cast with cost, hit height and visited polygons, and the
// distance to the nearest wall. Straight paths, closest points and polygon heights
// need no filter and stay Detour's.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/NavMesh/NavMeshTypes.h"

class dtNavMeshQuery;
class DetourNavMesh;
class NavMeshHeightQuery;
struct dtMeshTile;
struct dtPoly;

// The height hook: exact ground heights for ground polygons.
class NavMeshHeightQuery
{
public:
    virtual ~NavMeshHeightQuery() = default;
    // A Detour status; on failure *height is the incoming y.
    virtual uint32_t GetHeight(const dtMeshTile* tile, const dtPoly* poly, const float* position, float* height) const = 0;
};

struct NavMeshRaycastResult
{
    float t = 0.0f;         // fraction of the segment travelled; +inf when the end was reached
    Vector3f normal;        // of the wall hit
    uint32_t lastFlags = 0; // flags of the last polygon reached
    float cost = 0.0f;      // area-weighted length travelled
    float height = 0.0f;    // ground height where the ray stopped
    NavMeshPolyRef lastRef = 0;
};

class DetourNavMeshQuery
{
public:
    // Null when Detour's query cannot be made for the mesh.
    static DetourNavMeshQuery* Create(DetourNavMesh* mesh, int maxNodes);
    ~DetourNavMeshQuery();
    DetourNavMeshQuery(const DetourNavMeshQuery&) = delete;
    DetourNavMeshQuery& operator=(const DetourNavMeshQuery&) = delete;

    DetourNavMesh* GetMesh() const { return m_Mesh; }
    void SetHeightQuery(const NavMeshHeightQuery* heightQuery) { m_HeightQuery = heightQuery; }
    const NavMeshHeightQuery* GetHeightQuery() const { return m_HeightQuery; }

    bool PassFilter(const dtPoly& poly, const QueryFilter& filter) const;

    // Nearest passable polygon within the box around center.
    uint32_t FindNearestPoly(const Vector3f& center, const Vector3f& extents, const QueryFilter& filter, NavMeshPolyRef* ref,
                             Vector3f* nearest) const;
    uint32_t ClosestPointOnPoly(NavMeshPolyRef ref, const Vector3f& position, Vector3f* closest) const;
    // Through the height hook for ground polygons when one is set.
    uint32_t GetPolyHeight(NavMeshPolyRef ref, const Vector3f& position, float* height) const;

    // The sliced A* search: init, update until not in progress, finalize.
    uint32_t InitSlicedFindPath(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& start, const Vector3f& end,
                                const QueryFilter& filter);
    uint32_t UpdateSlicedFindPath(int maxIterations, int* doneIterations);
    uint32_t FinalizeSlicedFindPath(NavMeshPolyRef* path, int* pathCount, int maxPath);
    // The path to the furthest polygon of existing that the search reached (the
    // best node so far, partial, when it reached none).
    uint32_t FinalizeSlicedFindPathPartial(const NavMeshPolyRef* existing, int existingCount, NavMeshPolyRef* path,
                                           int* pathCount, int maxPath);

    // Slides from start toward end over passable polygons, stopping at walls; the
    // polygons walked, from the start polygon on.
    uint32_t MoveAlongSurface(NavMeshPolyRef startRef, const Vector3f& start, const Vector3f& end, const QueryFilter& filter,
                              Vector3f* result, NavMeshPolyRef* visited, int* visitedCount, int maxVisited);

    // Detour's string pulling (no filter involved).
    uint32_t FindStraightPath(const Vector3f& start, const Vector3f& end, const NavMeshPolyRef* path, int pathCount,
                              Vector3f* corners, uint8_t* cornerFlags, NavMeshPolyRef* cornerRefs, int* cornerCount,
                              int maxCorners) const;

    // Walks the segment over passable polygons; t >= 1 when the end was reached.
    uint32_t Raycast(NavMeshPolyRef startRef, const Vector3f& start, const Vector3f& end, const QueryFilter& filter,
                     NavMeshRaycastResult& result, NavMeshPolyRef* visited = nullptr, int* visitedCount = nullptr,
                     int maxVisited = 0) const;

    // Polygons reached from the start over passable edges that touch the circle,
    // leaving out any that overlaps one found before (another storey); the start
    // comes first. At most 64 polygons are looked at.
    uint32_t FindLocalNeighbourhood(NavMeshPolyRef startRef, const Vector3f& center, float radius, const QueryFilter& filter,
                                    NavMeshPolyRef* result, int* resultCount, int maxResult) const;
    // The polygon's edges as segments (two points each): walls with reference 0,
    // the parts of edges leading to a passable polygon with that polygon's reference.
    uint32_t GetPolyWallSegments(NavMeshPolyRef ref, const QueryFilter& filter, Vector3f* segmentVerts,
                                 NavMeshPolyRef* segmentRefs, int* segmentCount, int maxSegments) const;

    // The nearest wall edge (an edge without a passable neighbour) around center.
    uint32_t FindDistanceToWall(NavMeshPolyRef startRef, const Vector3f& center, const QueryFilter& filter, uint32_t* mask,
                                Vector3f* normal, Vector3f* position);

private:
    struct Node
    {
        NavMeshPolyRef ref;
        int parent;
        float position[3];
        float cost;
        float total;
        uint8_t state; // 0 new, 1 open, 2 closed
        int slot;      // in the pool's table
    };
    struct OpenEntry
    {
        float total;
        int node;
        bool operator<(const OpenEntry& other) const { return total > other.total; }
    };

    // Nodes of one search: the sliced path search and the wall search keep their
    // own, so a wall query between two slices leaves the path search intact. The
    // polygon-to-node table is open addressing in storage kept between searches:
    // searches on the crowd's worker threads allocate nothing once warm.
    struct NodePool
    {
        std::vector<Node> nodes;
        std::vector<int> table; // node index, -1 empty; twice maxNodes or more, a power of two
        std::vector<OpenEntry> open;
        int maxNodes = 0;
        void Reset();
        int Get(NavMeshPolyRef ref);        // -1 when the pool is full
        int Find(NavMeshPolyRef ref) const; // -1 when the polygon has no node
        void Push(int node);
        int Pop(); // -1 when nothing is open
        bool HasOpen();
    };

    DetourNavMeshQuery() = default;
    bool GetPortalPoints(NavMeshPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, NavMeshPolyRef to,
                         const dtPoly* toPoly, const dtMeshTile* toTile, float* left, float* right) const;
    bool GetEdgeMidPoint(NavMeshPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, NavMeshPolyRef to,
                         const dtPoly* toPoly, const dtMeshTile* toTile, float* mid) const;

    DetourNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    const NavMeshHeightQuery* m_HeightQuery = nullptr;
    NodePool m_SearchPool;
    NodePool m_WallPool; // the wall search and the surface moves

    struct SlicedSearch
    {
        uint32_t status = 0;
        NavMeshPolyRef startRef = 0;
        NavMeshPolyRef endRef = 0;
        float start[3] = {};
        float end[3] = {};
        QueryFilter filter;
        int lastBestNode = -1;
        float lastBestCost = 0.0f;
    } m_Search;
};
