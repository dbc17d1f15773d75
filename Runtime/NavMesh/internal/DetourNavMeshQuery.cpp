// The searches of DetourNavMeshQuery, walking Detour's tiles, polygons and links
// directly so that the 32-bit layer mask and the 32 layer costs apply.
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include "Runtime/NavMesh/internal/DetourNavMesh.h"

// Answers path and surface questions on the navigation mesh. The searches written out here follow
// Detour's links and ask PassFilter which polygons count, while plain geometry and the remaining
// queries go to Detour. A path search starts with InitSlicedFindPath, advances through
// UpdateSlicedFindPath and ends in one of the two finalizers, which clear m_Search. Its nodes live
// in m_SearchPool; FindDistanceToWall and MoveAlongSurface share m_WallPool instead, so they can
// run between two slices without disturbing the path. Results are Detour statuses whose detail
// bits report full buffers and used-up nodes.
static_assert(sizeof(Vector3f) == 3 * sizeof(float), "Vector3f crosses into Detour as three floats");

namespace
{
// Detour's heuristic scale: slightly optimistic so that the search stays admissible.
const float kHeuristicScale = 0.999f;
// A new node has a slot in its pool but no position or total yet. An open one waits in the heap,
// and a closed one has been expanded or, in MoveAlongSurface, queued.
const uint8_t kNodeNew = 0;
const uint8_t kNodeOpen = 1;
const uint8_t kNodeClosed = 2;

// Relies on x, y and z lying one after another in Vector3f, which the size assertion above backs
// by ruling out padding. For an array of vectors the pointer to the first also reaches the
// following ones, as FindStraightPath needs for its corners.
const float* AsFloats(const Vector3f& v) { return &v.x; }
float* AsFloats(Vector3f& v) { return &v.x; }

// Detour's own query is asked for candidates with every polygon let through;
// ours decides which count.
dtQueryFilter MakePassAllFilter()
{
    dtQueryFilter filter;
    // Detour accepts a polygon that shares a bit with the include flags and none with the exclude
    // flags, so with these masks any nonzero flags pass.
    filter.setIncludeFlags(0xFFFF);
    filter.setExcludeFlags(0);
    return filter;
}

// Receives the candidates of Detour's box query in batches and keeps the nearest one that passes
// our filter. It holds references and a bare pointer to the centre, so it must not outlive the
// call that made it.
class NearestPolyCollector : public dtPolyQuery
{
public:
    NearestPolyCollector(const DetourNavMeshQuery& query, const dtNavMeshQuery& detour, const QueryFilter& filter,
                         const float* center)
        : m_Query(query)
        , m_Detour(detour)
        , m_Filter(filter)
        , m_Center(center)
    {
    }
    // Can be called several times for one query; the best result is carried in the members from
    // batch to batch.
    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // The filter comes first because the closest-point computation is the costly part.
            if (!m_Query.PassFilter(*polys[i], m_Filter))
                continue;
            float closest[3];
            bool overPoly = false;
            if (dtStatusFailed(m_Detour.closestPointOnPoly(refs[i], m_Center, closest, &overPoly)))
                continue;
            float diff[3];
            dtVsub(diff, m_Center, closest);
            float distanceSqr;
            if (overPoly)
            {
                // Over the polygon, heights within the climb count as on it.
                const float d = dtAbs(diff[1]) - tile->header->walkableClimb;
                // With a climb of 0.4, a polygon 0.3 below the centre scores 0, and one 1.4 below
                // scores 1.0. Polygons beside the centre are scored by the full 3D distance
                // instead, so ground underfoot wins over a nearby ledge.
                distanceSqr = d > 0.0f ? d * d : 0.0f;
            }
            else
            {
                distanceSqr = dtVlenSqr(diff);
            }
            // The strict comparison keeps the first of several equally near polygons, so ties
            // depend on the order in which Detour delivers them.
            if (distanceSqr < m_NearestDistanceSqr)
            {
                dtVcopy(m_Nearest, closest);
                m_NearestDistanceSqr = distanceSqr;
                m_NearestRef = refs[i];
            }
        }
    }

    // Stays 0 when no candidate passed, which FindNearestPoly hands on as "nothing found".
    // m_Nearest means something only when this is not 0.
    dtPolyRef m_NearestRef = 0;
    float m_Nearest[3] = {};
    float m_NearestDistanceSqr = FLT_MAX;

private:
    const DetourNavMeshQuery& m_Query;
    const dtNavMeshQuery& m_Detour;
    const QueryFilter& m_Filter;
    const float* m_Center;
};

// Walks the polygon's link list, which ends at DT_NULL_LINK, and returns the first link leading to
// the given reference, or null when the two are not joined in that direction.
const dtLink* FindLink(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef to)
{
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
    {
        if (tile->links[i].ref == to)
            return &tile->links[i];
    }
    return nullptr;
}
}

// Returns null for a missing mesh, a node limit below 1 or a failed allocation. The mesh is only
// pointed to, never freed here, so it must outlive the query.
DetourNavMeshQuery* DetourNavMeshQuery::Create(DetourNavMesh* mesh, int maxNodes)
{
    if (mesh == nullptr || maxNodes <= 0)
        return nullptr;
    DetourNavMeshQuery* query = new (std::nothrow) DetourNavMeshQuery();
    if (query == nullptr)
        return nullptr;
    query->m_Mesh = mesh;
    // Both pools get the limit now, but their hash tables are allocated by the first Get.
    query->m_SearchPool.maxNodes = maxNodes;
    query->m_WallPool.maxNodes = maxNodes;
    query->m_Query = dtAllocNavMeshQuery();
    if (query->m_Query == nullptr || dtStatusFailed(query->m_Query->init(mesh->GetDetourMesh(), maxNodes)))
    {
        // The destructor also frees the Detour query, whether its allocation or its init failed.
        delete query;
        return nullptr;
    }
    // Path searches fill this pool up to its limit, so the room is taken once here rather than by
    // growing in the middle of a search.
    query->m_SearchPool.nodes.reserve(size_t(maxNodes));
    return query;
}

// Frees only Detour's query object; the mesh belongs to someone else.
DetourNavMeshQuery::~DetourNavMeshQuery() { dtFreeNavMeshQuery(m_Query); }

// The one test for whether a polygon may be entered, shared by the searches here so that they
// agree on layers and switched-off connections. Zero flags matter for connections only; a ground
// polygon is judged by its layer alone.
bool DetourNavMeshQuery::PassFilter(const dtPoly& poly, const QueryFilter& filter) const
{
    // A switched-off connection keeps its links but no agent may enter it.
    if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION && poly.flags == 0)
        return false;
    return filter.PassesLayer(poly.getArea());
}

namespace
{
// Detour visits every tile cell a query box covers, whether a tile lies there
// or not: a box far wider than the tiles would take practically forever.
const double kMaxQueryCells = double(1 << 20);

// Counts the grid cells under the box on x and z, measured from the mesh origin. With an origin of
// 0 and tiles 10 wide, x from -5 to 25 covers cells -1 to 2, so 4 cells. Doubles are used because
// the product for a huge box would not fit an int.
double CellsCovered(const dtNavMeshParams& params, const float* bmin, const float* bmax)
{
    const auto span = [&](int axis, float size) {
        return std::floor((double(bmax[axis]) - params.orig[axis]) / size) -
               std::floor((double(bmin[axis]) - params.orig[axis]) / size) + 1.0;
    };
    return span(0, params.tileWidth) * span(2, params.tileHeight);
}

// Narrows the box on x and z to where tiles lie (their cells and their bounds,
// with a cell to spare), which leaves what it finds unchanged; false when no
// tile is inside.
bool ClampToTiles(const DetourNavMesh& mesh, float* bmin, float* bmax)
{
    const dtNavMeshParams& params = *mesh.GetDetourMesh()->getParams();
    // The bounds start inverted, so a mesh without tiles leaves the box inside out and the final
    // comparison returns false.
    float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    for (int i = 0; i < mesh.GetTileCapacity(); ++i)
    {
        // Slots without a header hold no tile and must not widen the range.
        const dtMeshTile* tile = mesh.GetTile(i);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        const dtMeshHeader& header = *tile->header;
        // A tile's grid y runs along world z. Both the cell and the tile's own bounds are merged,
        // since geometry can reach past its cell.
        const float cellX = params.orig[0] + float(header.x) * params.tileWidth;
        const float cellZ = params.orig[2] + float(header.y) * params.tileHeight;
        lo[0] = std::min({lo[0], header.bmin[0], cellX});
        hi[0] = std::max({hi[0], header.bmax[0], cellX + params.tileWidth});
        lo[1] = std::min({lo[1], header.bmin[2], cellZ});
        hi[1] = std::max({hi[1], header.bmax[2], cellZ + params.tileHeight});
    }
    // The box only ever shrinks: each side moves inward to the tiles' range plus one spare cell,
    // or stays where it was. Height is left alone because tiles are gridded on x and z only.
    bmin[0] = std::max(bmin[0], lo[0] - params.tileWidth);
    bmax[0] = std::min(bmax[0], hi[0] + params.tileWidth);
    bmin[2] = std::max(bmin[2], lo[1] - params.tileHeight);
    bmax[2] = std::min(bmax[2], hi[1] + params.tileHeight);
    return bmin[0] <= bmax[0] && bmin[2] <= bmax[2];
}
}

// Sets ref to 0 before anything else, so a failure never leaves an old reference behind. Finding
// nothing is a success with ref 0, and nearest is then left untouched. The extents are half sizes,
// added on both sides of the centre.
uint32_t DetourNavMeshQuery::FindNearestPoly(const Vector3f& center, const Vector3f& extents, const QueryFilter& filter,
                                             NavMeshPolyRef* ref, Vector3f* nearest) const
{
    *ref = 0;
    if (!IsWithinNavMeshBounds(center) || !IsWithinNavMeshBounds(extents))
        return DT_FAILURE | DT_INVALID_PARAM;
    float bmin[3], bmax[3];
    dtVsub(bmin, AsFloats(center), AsFloats(extents));
    dtVadd(bmax, AsFloats(center), AsFloats(extents));
    const dtNavMeshParams& params = *m_Mesh->GetDetourMesh()->getParams();
    float boxCenter[3] = {center.x, center.y, center.z}, boxExtents[3] = {extents.x, extents.y, extents.z};
    // Ordinary boxes skip the pass over all tile slots that the clamping needs.
    if (CellsCovered(params, bmin, bmax) > kMaxQueryCells)
    {
        if (!ClampToTiles(*m_Mesh, bmin, bmax))
            return DT_SUCCESS;
        // A mesh whose own tiles span that many cells is refused the query.
        if (CellsCovered(params, bmin, bmax) > kMaxQueryCells)
            return DT_FAILURE | DT_INVALID_PARAM;
        // Detour wants a centre and half extents, so the clamped sides are turned back into these:
        // x from 2 to 10 becomes centre 6 and extent 4. Height keeps the caller's values.
        for (int axis : {0, 2})
        {
            boxCenter[axis] = 0.5f * (bmin[axis] + bmax[axis]);
            boxExtents[axis] = 0.5f * (bmax[axis] - bmin[axis]);
        }
    }
    const dtQueryFilter passAll = MakePassAllFilter();
    // Distances are measured from the caller's centre, not from boxCenter. After clamping the two
    // can differ, and using the box's would favour the wrong polygon.
    NearestPolyCollector collector(*this, *m_Query, filter, AsFloats(center));
    const dtStatus status = m_Query->queryPolygons(boxCenter, boxExtents, &passAll, &collector);
    if (dtStatusFailed(status))
        return status;
    *ref = collector.m_NearestRef;
    if (collector.m_NearestRef != 0 && nearest != nullptr)
        *nearest = Vector3f(collector.m_Nearest[0], collector.m_Nearest[1], collector.m_Nearest[2]);
    return DT_SUCCESS;
}

// Passes straight to Detour after the range check. The last argument is null because callers are
// not told whether the position lies over the polygon.
uint32_t DetourNavMeshQuery::ClosestPointOnPoly(NavMeshPolyRef ref, const Vector3f& position, Vector3f* closest) const
{
    if (!IsWithinNavMeshBounds(position))
        return DT_FAILURE | DT_INVALID_PARAM;
    return m_Query->closestPointOnPoly(ref, AsFloats(position), AsFloats(*closest), nullptr);
}

// Height of the surface at the position's x and z. The reference is looked up with the checked
// call, so one whose tile has gone fails here instead of being read.
uint32_t DetourNavMeshQuery::GetPolyHeight(NavMeshPolyRef ref, const Vector3f& position, float* height) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_Mesh->GetDetourMesh()->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    if (!IsWithinNavMeshBounds(position))
        return DT_FAILURE | DT_INVALID_PARAM;
    // The separate height source is optional and is used for ground polygons only. A connection
    // has no surface, and Detour interpolates its height between the two ends.
    if (m_HeightQuery != nullptr && poly->getType() == DT_POLYTYPE_GROUND)
        return m_HeightQuery->GetHeight(tile, poly, AsFloats(position), height);
    return m_Query->getPolyHeight(ref, AsFloats(position), height);
}

namespace
{
// Mixes the reference so that its high bits influence the low ones. The pool keeps only the low
// bits as a table index, and references from different tiles can differ just in their upper part.
uint32_t HashPolyRef(NavMeshPolyRef ref)
{
    uint32_t h = ref;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h;
}
}

// Clears only the table slots that nodes occupy, so the cost follows the size of the last search
// and not that of the table. The nodes must still be there at this point, because their slot
// numbers drive the clearing.
void DetourNavMeshQuery::NodePool::Reset()
{
    for (const Node& node : nodes)
        table[size_t(node.slot)] = -1;
    nodes.clear();
    open.clear();
}

// Looks a reference up without adding it; -1 when it was never met. Probing moves to the next slot
// until it meets the reference or a free slot, and the wrap-around relies on a table size that is
// a power of two.
int DetourNavMeshQuery::NodePool::Find(NavMeshPolyRef ref) const
{
    if (table.empty())
        return -1;
    const uint32_t mask = uint32_t(table.size() - 1);
    for (uint32_t i = HashPolyRef(ref) & mask;; i = (i + 1) & mask)
    {
        const int node = table[i];
        if (node < 0 || nodes[size_t(node)].ref == ref)
            return node;
    }
}

// Returns the node of a reference, adding a new one when needed. It gives -1 once maxNodes nodes
// exist, though references already known are still found. Adding may move the nodes, so references
// taken earlier must not be used afterwards.
int DetourNavMeshQuery::NodePool::Get(NavMeshPolyRef ref)
{
    // The table is sized only while the pool is empty, since a new size would change every stored
    // slot. It becomes a power of two of at least twice maxNodes: a limit of 100 gives 256. At
    // most half of it fills, so a probe always meets a free slot.
    if (nodes.empty() && table.size() < size_t(2 * maxNodes))
    {
        size_t size = 16;
        while (size < size_t(2 * maxNodes))
            size *= 2;
        table.assign(size, -1);
    }
    // Happens for a pool whose node limit was never set.
    if (table.empty())
        return -1;
    const uint32_t mask = uint32_t(table.size() - 1);
    uint32_t i = HashPolyRef(ref) & mask;
    for (; table[i] >= 0; i = (i + 1) & mask)
    {
        if (nodes[size_t(table[i])].ref == ref)
            return table[i];
    }
    if (int(nodes.size()) >= maxNodes)
        return -1;
    // The free slot where the probe stopped is stored in the node for Reset. The parent -1 marks
    // the start of a chain until a search sets another.
    nodes.push_back({ref, -1, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, kNodeNew, int(i)});
    table[i] = int(nodes.size()) - 1;
    return table[i];
}

// Entries whose total no longer matches their node are stale and skipped on pop.
void DetourNavMeshQuery::NodePool::Push(int node)
{
    // A node whose total improved is pushed again instead of being moved inside the heap, so one
    // node can have several entries. The heap's front is the greatest entry by OpenEntry's own
    // operator<, which therefore decides what is expanded next.
    open.push_back({nodes[size_t(node)].total, node});
    std::push_heap(open.begin(), open.end());
}

// Drops stale entries from the front until a live one stands there, so it changes the heap
// although it only answers a question. Pop relies on this.
bool DetourNavMeshQuery::NodePool::HasOpen()
{
    while (!open.empty())
    {
        const OpenEntry& top = open.front();
        const Node& node = nodes[size_t(top.node)];
        // An entry is live only while its node is open and still has the total it was pushed with.
        // A node pushed at 12 and again at 9 leaves the 12 entry behind, which is discarded here
        // when it surfaces.
        if (node.state == kNodeOpen && node.total == top.total)
            return true;
        std::pop_heap(open.begin(), open.end());
        open.pop_back();
    }
    return false;
}

// Takes the front entry after HasOpen has made sure that it is live; -1 when nothing is left. The
// node keeps its open state, so the caller must close it.
int DetourNavMeshQuery::NodePool::Pop()
{
    if (!HasOpen())
        return -1;
    std::pop_heap(open.begin(), open.end());
    const int node = open.back().node;
    open.pop_back();
    return node;
}

// Gives the two ends of the passage between neighbouring polygons. It returns false when no link
// joins them in this direction, so the answer can differ when from and to are swapped.
bool DetourNavMeshQuery::GetPortalPoints(NavMeshPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile,
                                         NavMeshPolyRef to, const dtPoly* toPoly, const dtMeshTile* toTile, float* left,
                                         float* right) const
{
    const dtLink* link = FindLink(fromTile, fromPoly, to);
    if (link == nullptr)
        return false;
    // An off-mesh connection's portal is the end point where it meets the ground.
    if (fromPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // On a connection's own links, edge is the number of its end point and not of a side.
        const float* v = &fromTile->verts[fromPoly->verts[link->edge] * 3];
        dtVcopy(left, v);
        dtVcopy(right, v);
        return true;
    }
    if (toPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // Detour marks the ground polygon's link to a connection with no usable edge number, so
        // the end point has to be read from the link going the other way.
        const dtLink* back = FindLink(toTile, toPoly, from);
        if (back == nullptr)
            return false;
        const float* v = &toTile->verts[toPoly->verts[back->edge] * 3];
        dtVcopy(left, v);
        dtVcopy(right, v);
        return true;
    }
    // A link's edge runs from the vertex of that number to the next one, and the remainder closes
    // the loop: edge 3 of a quad joins vertices 3 and 0.
    const float* v0 = &fromTile->verts[fromPoly->verts[link->edge] * 3];
    const float* v1 = &fromTile->verts[fromPoly->verts[(link->edge + 1) % fromPoly->vertCount] * 3];
    dtVcopy(left, v0);
    dtVcopy(right, v1);
    // A link across a tile border may cover only part of the edge.
    if (link->side != 0xff && (link->bmin != 0 || link->bmax != 255))
    {
        // The covered part is stored in 255ths of the edge. On an edge 10 long, 51 to 204 gives a
        // portal from 2 to 8.
        const float s = 1.0f / 255.0f;
        dtVlerp(left, v0, v1, link->bmin * s);
        dtVlerp(right, v0, v1, link->bmax * s);
    }
    return true;
}

// The middle of the portal serves as a node's position in the path and wall searches. For a
// connection both portal ends coincide, so the middle is the connection's end point itself.
bool DetourNavMeshQuery::GetEdgeMidPoint(NavMeshPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile,
                                         NavMeshPolyRef to, const dtPoly* toPoly, const dtMeshTile* toTile, float* mid) const
{
    float left[3], right[3];
    if (!GetPortalPoints(from, fromPoly, fromTile, to, toPoly, toTile, left, right))
        return false;
    mid[0] = (left[0] + right[0]) * 0.5f;
    mid[1] = (left[1] + right[1]) * 0.5f;
    mid[2] = (left[2] + right[2]) * 0.5f;
    return true;
}

// Begins a new path search and discards any earlier one. The filter and both points are copied, so
// the caller need not keep them alive between slices.
uint32_t DetourNavMeshQuery::InitSlicedFindPath(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& start,
                                                const Vector3f& end, const QueryFilter& filter)
{
    m_Search = SlicedSearch();
    // Failure is set first, so a rejected call leaves a search that the update and both finalizers
    // turn away.
    m_Search.status = DT_FAILURE;
    m_Search.startRef = startRef;
    m_Search.endRef = endRef;
    dtVcopy(m_Search.start, AsFloats(start));
    dtVcopy(m_Search.end, AsFloats(end));
    m_Search.filter = filter;
    const dtNavMesh* mesh = m_Mesh->GetDetourMesh();
    if (startRef == 0 || endRef == 0 || !mesh->isValidPolyRef(startRef) || !mesh->isValidPolyRef(endRef))
        return m_Search.status = DT_FAILURE | DT_INVALID_PARAM;
    // Done at once and without touching the pool; the finalizers recognise equal references before
    // they look at any node.
    if (startRef == endRef)
        return m_Search.status = DT_SUCCESS;

    m_SearchPool.Reset();
    // Cannot fail, because the pool was just emptied and Create refuses a limit below 1.
    const int startNode = m_SearchPool.Get(startRef);
    Node& node = m_SearchPool.nodes[size_t(startNode)];
    dtVcopy(node.position, m_Search.start);
    node.cost = 0.0f;
    // The estimate is the scaled straight distance: 10 units give 9.99.
    node.total = dtVdist(m_Search.start, m_Search.end) * kHeuristicScale;
    node.state = kNodeOpen;
    m_SearchPool.Push(startNode);
    // The start counts as the best node so far, so a search that gets nowhere still yields a path
    // of one polygon.
    m_Search.lastBestNode = startNode;
    m_Search.lastBestCost = node.total;
    return m_Search.status = DT_IN_PROGRESS;
}

// Expands up to maxIterations nodes and returns the search status, which stays in progress while
// open nodes remain. Calling it on a finished or failed search changes nothing and reports 0
// iterations.
uint32_t DetourNavMeshQuery::UpdateSlicedFindPath(int maxIterations, int* doneIterations)
{
    int iterations = 0;
    if (!dtStatusInProgress(m_Search.status))
    {
        if (doneIterations != nullptr)
            *doneIterations = 0;
        return m_Search.status;
    }
    // The mesh can change between slices, so both ends are checked again at the start of each one.
    const dtNavMesh* mesh = m_Mesh->GetDetourMesh();
    // A tile may have gone since the last slice.
    if (!mesh->isValidPolyRef(m_Search.startRef) || !mesh->isValidPolyRef(m_Search.endRef))
        return m_Search.status = DT_FAILURE;

    bool exhausted = false;
    while (iterations < maxIterations)
    {
        const int bestIndex = m_SearchPool.Pop();
        if (bestIndex < 0)
        {
            exhausted = true;
            break;
        }
        ++iterations;
        m_SearchPool.nodes[size_t(bestIndex)].state = kNodeClosed;
        const NavMeshPolyRef bestRef = m_SearchPool.nodes[size_t(bestIndex)].ref;
        if (bestRef == m_Search.endRef)
        {
            m_Search.lastBestNode = bestIndex;
            // The detail bits survive the change of status, so a caller still learns that nodes
            // ran out on the way.
            m_Search.status = DT_SUCCESS | (m_Search.status & DT_STATUS_DETAIL_MASK);
            if (doneIterations != nullptr)
                *doneIterations = iterations;
            return m_Search.status;
        }
        const dtMeshTile* bestTile = nullptr;
        const dtPoly* bestPoly = nullptr;
        // The popped node may date from an earlier slice and its tile may be gone, hence the
        // checked lookup. Neighbours are read from links of a tile just found, so they use the
        // unchecked one.
        if (dtStatusFailed(mesh->getTileAndPolyByRef(bestRef, &bestTile, &bestPoly)))
        {
            m_Search.status = DT_FAILURE;
            if (doneIterations != nullptr)
                *doneIterations = iterations;
            return m_Search.status;
        }
        const int parentIndex = m_SearchPool.nodes[size_t(bestIndex)].parent;
        const NavMeshPolyRef parentRef = parentIndex >= 0 ? m_SearchPool.nodes[size_t(parentIndex)].ref : 0;

        for (unsigned int i = bestPoly->firstLink; i != DT_NULL_LINK; i = bestTile->links[i].next)
        {
            const NavMeshPolyRef neighbourRef = bestTile->links[i].ref;
            // Going straight back to the parent cannot shorten a path, and skipping it saves a
            // lookup and a filter test.
            if (neighbourRef == 0 || neighbourRef == parentRef)
                continue;
            const dtMeshTile* neighbourTile = nullptr;
            const dtPoly* neighbourPoly = nullptr;
            mesh->getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
            if (!PassFilter(*neighbourPoly, m_Search.filter))
                continue;
            const int neighbourIndex = m_SearchPool.Get(neighbourRef);
            if (neighbourIndex < 0)
            {
                // The search goes on with the nodes it has and only flags the shortage; the path
                // found may then be partial or not the cheapest.
                m_Search.status |= DT_OUT_OF_NODES;
                continue;
            }
            // References into the pool are taken after Get, which may grow it.
            Node& best = m_SearchPool.nodes[size_t(bestIndex)];
            Node& neighbour = m_SearchPool.nodes[size_t(neighbourIndex)];
            // The position is fixed by the portal through which the polygon was first reached and
            // stays even when a cheaper parent is found later. A neighbour without a portal
            // remains new.
            if (neighbour.state == kNodeNew &&
                !GetEdgeMidPoint(bestRef, bestPoly, bestTile, neighbourRef, neighbourPoly, neighbourTile, neighbour.position))
                continue;

            float cost, heuristic;
            // A step is charged at the price of the polygon being left, because the stretch
            // between the two portals lies inside it. With a step of 4, a layer cost of 2 gives 8;
            // a connection with its own cost of 3 gives 12.
            float areaCost = m_Search.filter.m_AreaCost[bestPoly->getArea()];
            if (bestPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            {
                const float own = m_Mesh->GetOffMeshPolyCost(bestRef);
                areaCost = own >= 0.0f ? own : areaCost;
            }
            const float stepCost = dtVdist(best.position, neighbour.position) * areaCost;
            // The last stretch, from the portal to the end point, is added here at the end
            // polygon's price. With 5 so far, a step of 3 and a final 2 at cost 1, the total is 10
            // and no estimate is left.
            if (neighbourRef == m_Search.endRef)
            {
                const float endCost =
                    dtVdist(neighbour.position, m_Search.end) * m_Search.filter.m_AreaCost[neighbourPoly->getArea()];
                cost = best.cost + stepCost + endCost;
                heuristic = 0.0f;
            }
            else
            {
                cost = best.cost + stepCost;
                heuristic = dtVdist(neighbour.position, m_Search.end) * kHeuristicScale;
            }
            const float total = cost + heuristic;
            // Closed nodes are not exempt: a cheaper way in opens them again, since one position
            // per polygon makes costs inexact.
            if (neighbour.state != kNodeNew && total >= neighbour.total)
                continue;
            neighbour.parent = bestIndex;
            neighbour.cost = cost;
            neighbour.total = total;
            neighbour.state = kNodeOpen;
            m_SearchPool.Push(neighbourIndex);
            // Remembers the reached node nearest to the end by straight distance, whatever its
            // cost. If the end proves unreachable, the path leads there. The end itself has an
            // estimate of 0.
            if (heuristic < m_Search.lastBestCost)
            {
                m_Search.lastBestCost = heuristic;
                m_Search.lastBestNode = neighbourIndex;
            }
        }
    }
    // Nothing left to open: the search ends with the closest node it reached.
    if (exhausted || !m_SearchPool.HasOpen())
        m_Search.status = DT_SUCCESS | (m_Search.status & DT_STATUS_DETAIL_MASK);
    if (doneIterations != nullptr)
        *doneIterations = iterations;
    return m_Search.status;
}

// Writes the path from start to end and closes the search. It may be called while the search is
// still in progress and then gives the way to the best node so far, marked partial. The pool keeps
// its nodes until the next InitSlicedFindPath.
uint32_t DetourNavMeshQuery::FinalizeSlicedFindPath(NavMeshPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (dtStatusFailed(m_Search.status) || maxPath <= 0)
    {
        m_Search = SlicedSearch();
        return DT_FAILURE;
    }
    if (m_Search.startRef == m_Search.endRef)
    {
        path[0] = m_Search.startRef;
        *pathCount = 1;
        m_Search = SlicedSearch();
        return DT_SUCCESS;
    }
    uint32_t details = m_Search.status & DT_STATUS_DETAIL_MASK;
    if (m_Search.lastBestNode < 0)
    {
        m_Search = SlicedSearch();
        return DT_FAILURE;
    }
    // The chain does not end at the goal, so the caller is told that the path stops short.
    if (m_SearchPool.nodes[size_t(m_Search.lastBestNode)].ref != m_Search.endRef)
        details |= DT_PARTIAL_RESULT;

    int length = 0;
    for (int node = m_Search.lastBestNode; node >= 0; node = m_SearchPool.nodes[size_t(node)].parent)
        ++length;
    // The chain runs from the end back to the start; a path longer than the
    // buffer keeps its first polygons.
    int skip = length > maxPath ? length - maxPath : 0;
    if (skip > 0)
        details |= DT_BUFFER_TOO_SMALL;
    // With 5 polygons and room for 3, the 2 nearest the end are skipped and the others go to
    // places 2, 1 and 0.
    int written = length - skip;
    int position = written - 1;
    for (int node = m_Search.lastBestNode; node >= 0; node = m_SearchPool.nodes[size_t(node)].parent)
    {
        if (skip > 0)
        {
            --skip;
            continue;
        }
        path[position--] = m_SearchPool.nodes[size_t(node)].ref;
    }
    *pathCount = written;
    m_Search = SlicedSearch();
    return DT_SUCCESS | details;
}

// Turns a corridor of polygons into corner points with Detour's own routine. No filter is
// involved: the path is taken as given. The three arrays need room for maxCorners entries each.
uint32_t DetourNavMeshQuery::FindStraightPath(const Vector3f& start, const Vector3f& end, const NavMeshPolyRef* path,
                                              int pathCount, Vector3f* corners, uint8_t* cornerFlags, NavMeshPolyRef* cornerRefs,
                                              int* cornerCount, int maxCorners) const
{
    *cornerCount = 0;
    if (!IsWithinNavMeshBounds(start) || !IsWithinNavMeshBounds(end))
        return DT_FAILURE | DT_INVALID_PARAM;
    return m_Query->findStraightPath(AsFloats(start), AsFloats(end), path, pathCount, AsFloats(*corners), cornerFlags, cornerRefs,
                                     cornerCount, maxCorners, 0);
}

// Follows the straight line from polygon to polygon in the ground plane until it reaches the end
// or an edge with no passable polygon behind it. Connections are never entered. The start polygon
// itself is not tested against the filter.
uint32_t DetourNavMeshQuery::Raycast(NavMeshPolyRef startRef, const Vector3f& start, const Vector3f& end,
                                     const QueryFilter& filter, NavMeshRaycastResult& result, NavMeshPolyRef* visited,
                                     int* visitedCount, int maxVisited) const
{
    result = NavMeshRaycastResult();
    if (visitedCount != nullptr)
        *visitedCount = 0;
    const dtNavMesh* mesh = m_Mesh->GetDetourMesh();
    if (startRef == 0 || !mesh->isValidPolyRef(startRef) || !IsWithinNavMeshBounds(start) || !IsWithinNavMeshBounds(end))
        return DT_FAILURE | DT_INVALID_PARAM;

    const float* startPos = AsFloats(start);
    const float* endPos = AsFloats(end);
    float dir[3], curPos[3], lastPos[3];
    dtVsub(dir, endPos, startPos);
    dtVcopy(curPos, startPos);
    uint32_t status = DT_SUCCESS;
    int count = 0;
    NavMeshPolyRef curRef = startRef;
    float verts[DT_VERTS_PER_POLYGON * 3];
    float reached = 0.0f;

    while (curRef != 0)
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh->getTileAndPolyByRefUnsafe(curRef, &tile, &poly);
        const int vertexCount = poly->vertCount;
        for (int i = 0; i < vertexCount; ++i)
            dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);

        float tmin, tmax;
        int segMin, segMax;
        // The whole segment is cut against each polygon, not just the rest of it, so tmin and tmax
        // are fractions of the full ray throughout.
        if (!dtIntersectSegmentPoly2D(startPos, endPos, verts, vertexCount, tmin, tmax, segMin, segMax))
            break; // the segment misses the polygon: it stops where it entered
        result.lastRef = curRef;
        result.lastFlags = DetourNavMesh::LayerFlags(*poly);
        // The fraction only grows, so rounding at a shared corner cannot move the ray backwards.
        if (tmax > result.t)
            result.t = tmax;
        // A full list does not stop the ray; the first maxVisited polygons are kept and the status
        // says so.
        if (visited != nullptr)
        {
            if (count < maxVisited)
                visited[count++] = curRef;
            else
                status |= DT_BUFFER_TOO_SMALL;
        }
        const float areaCost = filter.m_AreaCost[poly->getArea()];
        if (segMax == -1)
        {
            // The end lies inside this polygon.
            result.t = FLT_MAX;
            result.cost += dtVdist(curPos, endPos) * areaCost;
            reached = 1.0f;
            break;
        }

        NavMeshPolyRef nextRef = 0;
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
        {
            const dtLink& link = tile->links[i];
            if (link.edge != segMax)
                continue;
            const dtMeshTile* nextTile = nullptr;
            const dtPoly* nextPoly = nullptr;
            mesh->getTileAndPolyByRefUnsafe(link.ref, &nextTile, &nextPoly);
            if (nextPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || !PassFilter(*nextPoly, filter))
                continue;
            // A side of 0xff is a link inside the tile. Those, and border links covering the whole
            // edge, need no test of where the ray crosses.
            if (link.side == 0xff || (link.bmin == 0 && link.bmax == 255))
            {
                nextRef = link.ref;
                break;
            }
            // A partial link across a tile border: the crossing must lie on its part of the edge.
            const int v0 = poly->verts[link.edge];
            const int v1 = poly->verts[(link.edge + 1) % vertexCount];
            const float* left = &tile->verts[v0 * 3];
            const float* right = &tile->verts[v1 * 3];
            const float s = 1.0f / 255.0f;
            // Sides 0 and 4 are borders across x, so positions along them are measured on z; for 2
            // and 6 it is the other way round.
            const int axis = (link.side == 0 || link.side == 4) ? 2 : (link.side == 2 || link.side == 6) ? 0 : -1;
            if (axis < 0)
                continue;
            // On an edge from z 0 to z 10, a part of 51 to 102 spans 2 to 4, so a ray crossing at
            // 3 takes this link and one at 6 tries the next. The ends are swapped afterwards when
            // the edge runs downward on the axis.
            float lmin = left[axis] + (right[axis] - left[axis]) * (link.bmin * s);
            float lmax = left[axis] + (right[axis] - left[axis]) * (link.bmax * s);
            if (lmin > lmax)
                std::swap(lmin, lmax);
            const float crossing = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (crossing >= lmin && crossing <= lmax)
            {
                nextRef = link.ref;
                break;
            }
        }

        // The cost up to where the ray leaves this polygon, on the edge's own height.
        dtVcopy(lastPos, curPos);
        dtVmad(curPos, startPos, dir, result.t);
        const float* e1 = &verts[segMax * 3];
        const float* e2 = &verts[((segMax + 1) % vertexCount) * 3];
        float edgeDir[3], diff[3];
        dtVsub(edgeDir, e2, e1);
        dtVsub(diff, curPos, e1);
        // The longer axis of the edge is used, so the division avoids the short or zero one. From
        // (0,1,0) to (10,3,0), a crossing at x 4 gives 0.4 and a height of 1.8.
        const float along = dtSqr(edgeDir[0]) > dtSqr(edgeDir[2]) ? diff[0] / edgeDir[0] : diff[2] / edgeDir[2];
        curPos[1] = e1[1] + edgeDir[1] * along;
        result.cost += dtVdist(lastPos, curPos) * areaCost;

        if (nextRef == 0)
        {
            // A wall: its normal in the ground plane.
            const float dx = e2[0] - e1[0];
            const float dz = e2[2] - e1[2];
            // Perpendicular to the edge on x and z: an edge running by (0, 2) gives (2, 0), which
            // becomes (1, 0) after normalizing.
            float normal[3] = {dz, 0.0f, -dx};
            dtVnormalize(normal);
            result.normal = Vector3f(normal[0], normal[1], normal[2]);
            break;
        }
        curRef = nextRef;
    }
    if (visitedCount != nullptr)
        *visitedCount = count;

    // The ground height where the ray stopped, on the last polygon it reached.
    const float fraction = reached > 0.0f ? 1.0f : std::min(result.t, 1.0f);
    Vector3f stop(startPos[0] + dir[0] * fraction, startPos[1] + dir[1] * fraction, startPos[2] + dir[2] * fraction);
    result.height = stop.y;
    float height;
    Vector3f onPoly;
    if (result.lastRef != 0)
    {
        if (dtStatusSucceed(GetPolyHeight(result.lastRef, stop, &height)))
            result.height = height;
        else if (dtStatusSucceed(ClosestPointOnPoly(result.lastRef, stop, &onPoly)))
            result.height = onPoly.y; // on the polygon's rim Detour's height test may miss
    }
    return status;
}

// Finds the nearest edge that cannot be crossed by spreading out from the start polygon, shortest
// way first. There is no radius limit: the distance to the best wall so far is what stops the
// spread. The three outputs are written only when a wall was found.
uint32_t DetourNavMeshQuery::FindDistanceToWall(NavMeshPolyRef startRef, const Vector3f& center, const QueryFilter& filter,
                                                uint32_t* mask, Vector3f* normal, Vector3f* position)
{
    const dtNavMesh* mesh = m_Mesh->GetDetourMesh();
    if (startRef == 0 || !mesh->isValidPolyRef(startRef) || !IsWithinNavMeshBounds(center))
        return DT_FAILURE | DT_INVALID_PARAM;
    const float* centerPos = AsFloats(center);
    m_WallPool.Reset();
    const int startNode = m_WallPool.Get(startRef);
    dtVcopy(m_WallPool.nodes[size_t(startNode)].position, centerPos);
    // The total stays 0 from Get, so the search starts with the polygon under the centre.
    m_WallPool.nodes[size_t(startNode)].state = kNodeOpen;
    m_WallPool.Push(startNode);

    uint32_t status = DT_SUCCESS;
    float radiusSqr = FLT_MAX;
    float hitPos[3] = {};
    uint32_t hitMask = 0;
    bool found = false;
    for (int bestIndex = m_WallPool.Pop(); bestIndex >= 0; bestIndex = m_WallPool.Pop())
    {
        m_WallPool.nodes[size_t(bestIndex)].state = kNodeClosed;
        const NavMeshPolyRef bestRef = m_WallPool.nodes[size_t(bestIndex)].ref;
        const dtMeshTile* bestTile = nullptr;
        const dtPoly* bestPoly = nullptr;
        mesh->getTileAndPolyByRefUnsafe(bestRef, &bestTile, &bestPoly);
        const int parentIndex = m_WallPool.nodes[size_t(bestIndex)].parent;
        const NavMeshPolyRef parentRef = parentIndex >= 0 ? m_WallPool.nodes[size_t(parentIndex)].ref : 0;

        // Walls of this polygon: edges with no passable polygon behind them.
        for (int i = 0, j = bestPoly->vertCount - 1; i < bestPoly->vertCount; j = i++)
        {
            // A border edge carries DT_EXT_LINK and its neighbours are found through links.
            // Otherwise the entry is 0 for no neighbour, or the neighbour's index plus one, so 5
            // means polygon 4 of the same tile.
            if (bestPoly->neis[j] & DT_EXT_LINK)
            {
                bool solid = true;
                for (unsigned int k = bestPoly->firstLink; k != DT_NULL_LINK; k = bestTile->links[k].next)
                {
                    const dtLink& link = bestTile->links[k];
                    if (link.edge != j || link.ref == 0)
                        continue;
                    const dtMeshTile* neighbourTile = nullptr;
                    const dtPoly* neighbourPoly = nullptr;
                    mesh->getTileAndPolyByRefUnsafe(link.ref, &neighbourTile, &neighbourPoly);
                    if (PassFilter(*neighbourPoly, filter))
                        solid = false;
                    break;
                }
                if (!solid)
                    continue;
            }
            else if (bestPoly->neis[j] != 0)
            {
                if (PassFilter(bestTile->polys[bestPoly->neis[j] - 1], filter))
                    continue;
            }
            const float* vj = &bestTile->verts[bestPoly->verts[j] * 3];
            const float* vi = &bestTile->verts[bestPoly->verts[i] * 3];
            float along;
            const float distanceSqr = dtDistancePtSegSqr2D(centerPos, vj, vi, along);
            if (distanceSqr > radiusSqr)
                continue;
            // Each nearer wall tightens the limit for the walls and passages tested after it.
            radiusSqr = distanceSqr;
            hitPos[0] = vj[0] + (vi[0] - vj[0]) * along;
            hitPos[1] = vj[1] + (vi[1] - vj[1]) * along;
            hitPos[2] = vj[2] + (vi[2] - vj[2]) * along;
            // The mask describes the polygon on the near side of the wall, not what lies behind
            // it.
            hitMask = DetourNavMesh::LayerFlags(*bestPoly);
            found = true;
        }

        for (unsigned int i = bestPoly->firstLink; i != DT_NULL_LINK; i = bestTile->links[i].next)
        {
            const dtLink& link = bestTile->links[i];
            const NavMeshPolyRef neighbourRef = link.ref;
            if (neighbourRef == 0 || neighbourRef == parentRef)
                continue;
            const dtMeshTile* neighbourTile = nullptr;
            const dtPoly* neighbourPoly = nullptr;
            mesh->getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
            // Connections must be skipped before link.edge is used below: on a link to one it is
            // not the number of a side and would index past the vertices.
            if (neighbourPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            // Edges farther than the nearest wall so far cannot lead to a nearer one.
            const float* va = &bestTile->verts[bestPoly->verts[link.edge] * 3];
            const float* vb = &bestTile->verts[bestPoly->verts[(link.edge + 1) % bestPoly->vertCount] * 3];
            float along;
            // With a wall already found 3 away, radiusSqr is 9; a passage 4 away scores 16 and is
            // not followed.
            if (dtDistancePtSegSqr2D(centerPos, va, vb, along) > radiusSqr)
                continue;
            if (!PassFilter(*neighbourPoly, filter))
                continue;
            const int neighbourIndex = m_WallPool.Get(neighbourRef);
            if (neighbourIndex < 0)
            {
                status |= DT_OUT_OF_NODES;
                continue;
            }
            Node& best = m_WallPool.nodes[size_t(bestIndex)];
            Node& neighbour = m_WallPool.nodes[size_t(neighbourIndex)];
            // Unlike in the path search, a closed polygon is never opened again: its walls have
            // been measured, and a shorter way to it would not change them.
            if (neighbour.state == kNodeClosed)
                continue;
            if (neighbour.state == kNodeNew &&
                !GetEdgeMidPoint(bestRef, bestPoly, bestTile, neighbourRef, neighbourPoly, neighbourTile, neighbour.position))
                continue;
            // The total is only the way walked through portal middles and sets the order of the
            // visits. Wall distances are measured straight from the centre.
            const float total = best.total + dtVdist(best.position, neighbour.position);
            if (neighbour.state == kNodeOpen && total >= neighbour.total)
                continue;
            neighbour.parent = bestIndex;
            neighbour.total = total;
            neighbour.state = kNodeOpen;
            m_WallPool.Push(neighbourIndex);
        }
    }
    m_WallPool.Reset();
    if (!found)
        return DT_FAILURE;
    float away[3];
    // The normal points from the wall towards the centre.
    dtVsub(away, centerPos, hitPos);
    dtVnormalize(away);
    *normal = Vector3f(away[0], away[1], away[2]);
    *position = Vector3f(hitPos[0], hitPos[1], hitPos[2]);
    *mask = hitMask;
    return status;
}

// Ends a search by favouring a path that is already in use: the result leads to the farthest
// polygon of the existing path that the search has met. Like the other finalizer it clears the
// search, also on failure.
uint32_t DetourNavMeshQuery::FinalizeSlicedFindPathPartial(const NavMeshPolyRef* existing, int existingCount,
                                                           NavMeshPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (existingCount <= 0 || maxPath <= 0 || dtStatusFailed(m_Search.status))
    {
        m_Search = SlicedSearch();
        return DT_FAILURE;
    }
    if (m_Search.startRef == m_Search.endRef)
    {
        path[0] = m_Search.startRef;
        *pathCount = 1;
        m_Search = SlicedSearch();
        return DT_SUCCESS;
    }
    uint32_t details = m_Search.status & DT_STATUS_DETAIL_MASK;
    int best = -1;
    // Runs from the end of the existing path to its start. If the path is A, B, C and the search
    // met only A and B, the new path ends at B.
    for (int i = existingCount - 1; i >= 0 && best < 0; --i)
    {
        best = m_SearchPool.Find(existing[i]);
    }
    if (best < 0)
    {
        // None of the old polygons was met, so the best node of the search is used and the path is
        // marked partial.
        details |= DT_PARTIAL_RESULT;
        best = m_Search.lastBestNode;
    }
    if (best < 0)
    {
        m_Search = SlicedSearch();
        return DT_FAILURE;
    }
    m_Search.lastBestNode = best;
    // The chain from that node back to the start, written as a complete search's:
    // the node stands in for the end so that only the details above apply.
    m_Search.endRef = m_SearchPool.nodes[size_t(best)].ref;
    const uint32_t status = FinalizeSlicedFindPath(path, pathCount, maxPath);
    // The details were saved before the other finalizer clears the search, and are added only when
    // it succeeded.
    return dtStatusFailed(status) ? status : (status | details);
}

// Moves from start towards end across passable polygons and stops at the reachable point nearest
// the end when walls are in the way. The visited polygons are written from the start to the one
// holding the result.
uint32_t DetourNavMeshQuery::MoveAlongSurface(NavMeshPolyRef startRef, const Vector3f& start, const Vector3f& end,
                                              const QueryFilter& filter, Vector3f* result, NavMeshPolyRef* visited,
                                              int* visitedCount, int maxVisited)
{
    *visitedCount = 0;
    const dtNavMesh* mesh = m_Mesh->GetDetourMesh();
    if (startRef == 0 || !mesh->isValidPolyRef(startRef) || !IsWithinNavMeshBounds(start) || !IsWithinNavMeshBounds(end))
        return DT_FAILURE | DT_INVALID_PARAM;
    // A small pool: a surface move only ever looks at the polygons near the segment.
    const int kMaxNodes = 64;
    const int kMaxStack = 48;
    // Borrows the wall pool, which is empty between calls. The reset comes before the smaller
    // limit and again before the old one returns, so each use sees an empty pool with its own
    // limit.
    NodePool& pool = m_WallPool;
    pool.Reset();
    const int savedMax = pool.maxNodes;
    pool.maxNodes = kMaxNodes;

    const float* startPos = AsFloats(start);
    const float* endPos = AsFloats(end);
    int stack[kMaxStack];
    int stackCount = 0;
    const int startNode = pool.Get(startRef);
    pool.nodes[size_t(startNode)].state = kNodeClosed;
    stack[stackCount++] = startNode;

    float bestPos[3];
    dtVcopy(bestPos, startPos);
    float bestDistance = FLT_MAX;
    int bestNode = -1;
    float searchPos[3];
    dtVlerp(searchPos, startPos, endPos, 0.5f);
    // The search stays inside a circle around the middle of the move. For a move of 4 units the
    // radius is 2.001; the small extra keeps edges touching an end point from being lost to
    // rounding.
    const float searchRadiusSqr = dtSqr(dtVdist(startPos, endPos) / 2.0f + 0.001f);
    float verts[DT_VERTS_PER_POLYGON * 3];
    uint32_t status = DT_SUCCESS;

    while (stackCount > 0)
    {
        // Taken from the front and added at the back, so polygons are visited in the order they
        // were found, spreading outward from the start.
        const int current = stack[0];
        for (int i = 0; i < stackCount - 1; ++i)
            stack[i] = stack[i + 1];
        --stackCount;
        const NavMeshPolyRef currentRef = pool.nodes[size_t(current)].ref;
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh->getTileAndPolyByRefUnsafe(currentRef, &tile, &poly);
        const int vertexCount = poly->vertCount;
        for (int i = 0; i < vertexCount; ++i)
            dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
        // Tested on x and z only, and the end is then copied with its own height, so the result is
        // not lowered or raised onto the surface here.
        if (dtPointInPolygon(endPos, verts, vertexCount))
        {
            bestNode = current;
            dtVcopy(bestPos, endPos);
            break;
        }
        for (int i = 0, j = vertexCount - 1; i < vertexCount; j = i++)
        {
            // A border edge can touch several polygons of the next tile. Up to 8 passable ones are
            // collected, and an edge counts as a wall only when there are none.
            const int kMaxNeighbours = 8;
            NavMeshPolyRef neighbours[kMaxNeighbours];
            int neighbourCount = 0;
            if (poly->neis[j] & DT_EXT_LINK)
            {
                for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
                {
                    const dtLink& link = tile->links[k];
                    if (link.edge != j || link.ref == 0)
                        continue;
                    const dtMeshTile* neighbourTile = nullptr;
                    const dtPoly* neighbourPoly = nullptr;
                    mesh->getTileAndPolyByRefUnsafe(link.ref, &neighbourTile, &neighbourPoly);
                    if (PassFilter(*neighbourPoly, filter) && neighbourCount < kMaxNeighbours)
                        neighbours[neighbourCount++] = link.ref;
                }
            }
            else if (poly->neis[j] != 0)
            {
                const unsigned index = unsigned(poly->neis[j] - 1);
                // A neighbour in the same tile is stored as an index, so its reference is made
                // from the tile's base and that index.
                if (PassFilter(tile->polys[index], filter))
                    neighbours[neighbourCount++] = mesh->getPolyRefBase(tile) | index;
            }
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float along;
            if (neighbourCount == 0)
            {
                // A wall: the nearest point on it to the end is a candidate.
                const float distanceSqr = dtDistancePtSegSqr2D(endPos, vj, vi, along);
                if (distanceSqr < bestDistance)
                {
                    // Walls of every polygon visited compete, so the result slides along them to
                    // the point nearest the end.
                    dtVlerp(bestPos, vj, vi, along);
                    bestDistance = distanceSqr;
                    bestNode = current;
                }
                continue;
            }
            for (int k = 0; k < neighbourCount; ++k)
            {
                const int neighbour = pool.Get(neighbours[k]);
                if (neighbour < 0)
                {
                    status |= DT_OUT_OF_NODES;
                    continue;
                }
                if (pool.nodes[size_t(neighbour)].state == kNodeClosed)
                    continue;
                // Only edges near the segment can lead toward its end.
                if (dtDistancePtSegSqr2D(searchPos, vj, vi, along) > searchRadiusSqr)
                    continue;
                // The node is closed and given its parent only when it enters the queue. This
                // keeps a polygon from being queued twice and the parent chain free of loops.
                if (stackCount < kMaxStack)
                {
                    pool.nodes[size_t(neighbour)].parent = current;
                    pool.nodes[size_t(neighbour)].state = kNodeClosed;
                    stack[stackCount++] = neighbour;
                }
            }
        }
    }

    int count = 0;
    if (bestNode >= 0)
    {
        // The chain runs back from the best node: written start first.
        int length = 0;
        for (int node = bestNode; node >= 0; node = pool.nodes[size_t(node)].parent)
            ++length;
        if (length > maxVisited)
            status |= DT_BUFFER_TOO_SMALL;
        // With 5 polygons and room for 3, the 2 nearest the result are left out and the 3 nearest
        // the start are kept.
        int skip = std::max(0, length - maxVisited);
        count = length - skip;
        int position = count - 1;
        for (int node = bestNode; node >= 0; node = pool.nodes[size_t(node)].parent)
        {
            if (skip > 0)
            {
                --skip;
                continue;
            }
            visited[position--] = pool.nodes[size_t(node)].ref;
        }
    }
    pool.Reset();
    pool.maxNodes = savedMax;
    *result = Vector3f(bestPos[0], bestPos[1], bestPos[2]);
    *visitedCount = count;
    return status;
}

// Collects the polygons around the centre that hang together and do not lie over one another, so
// that a caller can treat them as one flat area. The start polygon always comes first and is not
// tested against the filter.
uint32_t DetourNavMeshQuery::FindLocalNeighbourhood(NavMeshPolyRef startRef, const Vector3f& center, float radius,
                                                    const QueryFilter& filter, NavMeshPolyRef* result, int* resultCount,
                                                    int maxResult) const
{
    *resultCount = 0;
    const dtNavMesh* mesh = m_Mesh->GetDetourMesh();
    if (startRef == 0 || !mesh->isValidPolyRef(startRef) || !IsWithinNavMeshBounds(center) || maxResult <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    // Small fixed sets of visited polygons and of those still to walk from: the
    // neighbourhood of one agent.
    const int kMaxVisited = 64;
    NavMeshPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    visited[visitedCount++] = startRef;
    NavMeshPolyRef queue[kMaxVisited];
    int queueCount = 0;
    queue[queueCount++] = startRef;
    int count = 0;
    result[count++] = startRef;

    uint32_t status = DT_SUCCESS;
    const float* centerPos = AsFloats(center);
    const float radiusSqr = radius * radius;
    float pa[DT_VERTS_PER_POLYGON * 3];
    float pb[DT_VERTS_PER_POLYGON * 3];
    // The queue grows while it is being walked and is never shortened, so next simply moves along
    // it.
    for (int next = 0; next < queueCount; ++next)
    {
        const NavMeshPolyRef currentRef = queue[next];
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh->getTileAndPolyByRefUnsafe(currentRef, &tile, &poly);
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
        {
            const NavMeshPolyRef neighbourRef = tile->links[i].ref;
            if (neighbourRef == 0)
                continue;
            const dtMeshTile* neighbourTile = nullptr;
            const dtPoly* neighbourPoly = nullptr;
            mesh->getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
            if (neighbourPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || !PassFilter(*neighbourPoly, filter))
                continue;
            bool seen = false;
            for (int k = 0; k < visitedCount && !seen; ++k)
                seen = visited[k] == neighbourRef;
            if (seen)
                continue;
            float left[3], right[3];
            if (!GetPortalPoints(currentRef, poly, tile, neighbourRef, neighbourPoly, neighbourTile, left, right))
                continue;
            float along;
            // The passage itself must come within the radius; a polygon reachable only through a
            // farther opening is left out. An opening 3 away scores 9 and fails a radius of 2,
            // whose square is 4.
            if (dtDistancePtSegSqr2D(centerPos, left, right, along) > radiusSqr)
                continue;
            // Marked before the overlap test, so that a refused polygon is not tried again.
            if (visitedCount >= kMaxVisited)
                continue;
            visited[visitedCount++] = neighbourRef;
            const int na = neighbourPoly->vertCount;
            for (int k = 0; k < na; ++k)
                dtVcopy(&pa[k * 3], &neighbourTile->verts[neighbourPoly->verts[k] * 3]);
            bool overlap = false;
            // Compared on x and z with those already accepted. This refuses, for example, a ramp's
            // upper turn that lies above a floor in the result.
            for (int j = 0; j < count && !overlap; ++j)
            {
                const NavMeshPolyRef pastRef = result[j];
                // Polygons joined to the current one do not overlap it.
                bool connected = false;
                for (unsigned int k = poly->firstLink; k != DT_NULL_LINK && !connected; k = tile->links[k].next)
                    connected = tile->links[k].ref == pastRef;
                if (connected)
                    continue;
                const dtMeshTile* pastTile = nullptr;
                const dtPoly* pastPoly = nullptr;
                mesh->getTileAndPolyByRefUnsafe(pastRef, &pastTile, &pastPoly);
                const int nb = pastPoly->vertCount;
                for (int k = 0; k < nb; ++k)
                    dtVcopy(&pb[k * 3], &pastTile->verts[pastPoly->verts[k] * 3]);
                overlap = dtOverlapPolyPoly2D(pa, na, pb, nb);
            }
            if (overlap)
                continue;
            // A polygon that no longer fits is flagged but still queued below, so the walk
            // continues past it.
            if (count < maxResult)
                result[count++] = neighbourRef;
            else
                status |= DT_BUFFER_TOO_SMALL;
            // Cannot overflow: each entry was first added to visited, which has the same size and
            // is checked above.
            queue[queueCount++] = neighbourRef;
        }
    }
    *resultCount = count;
    return status;
}

namespace
{
// A part of an edge, in 1/255ths of its length, leading to ref.
struct EdgeInterval
{
    // A reference of 0 marks an end marker and not a passage.
    NavMeshPolyRef ref;
    // Signed 16 bits because the end markers reach from -1 to 256, which a link's own byte could
    // not hold.
    int16_t tmin, tmax;
};

// Kept in order of tmin; dropped when the array is full.
void InsertInterval(EdgeInterval* intervals, int& count, int maxCount, int16_t tmin, int16_t tmax, NavMeshPolyRef ref)
{
    if (count + 1 > maxCount)
        return;
    // The new part goes before the first one that begins at or after its end, so parts that do not
    // overlap stay sorted from left to right.
    int index = 0;
    while (index < count && tmax > intervals[index].tmin)
        ++index;
    for (int i = count; i > index; --i)
        intervals[i] = intervals[i - 1];
    intervals[index] = {ref, tmin, tmax};
    ++count;
}
}

// Lists the polygon's edges as segments: a reference of 0 marks a wall, any other the passable
// neighbour behind it. An edge on a tile border can give several. segmentVerts needs room for two
// points per segment.
uint32_t DetourNavMeshQuery::GetPolyWallSegments(NavMeshPolyRef ref, const QueryFilter& filter, Vector3f* segmentVerts,
                                                 NavMeshPolyRef* segmentRefs, int* segmentCount, int maxSegments) const
{
    *segmentCount = 0;
    const dtNavMesh* mesh = m_Mesh->GetDetourMesh();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (ref == 0 || dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    const int kMaxIntervals = 16;
    EdgeInterval intervals[kMaxIntervals];
    uint32_t status = DT_SUCCESS;
    int count = 0;
    auto store = [&](const float* a, const float* b, float tmin, float tmax, NavMeshPolyRef neighbour) {
        // Further segments are dropped but the loop goes on, so the caller gets the first
        // maxSegments and a status saying there were more.
        if (count >= maxSegments)
        {
            status |= DT_BUFFER_TOO_SMALL;
            return;
        }
        dtVlerp(AsFloats(segmentVerts[count * 2 + 0]), a, b, tmin);
        dtVlerp(AsFloats(segmentVerts[count * 2 + 1]), a, b, tmax);
        segmentRefs[count] = neighbour;
        ++count;
    };
    for (int i = 0, j = poly->vertCount - 1; i < poly->vertCount; j = i++)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[i] * 3];
        if ((poly->neis[j] & DT_EXT_LINK) == 0)
        {
            // Stays 0 when the edge has no neighbour or the filter refuses it, so both come out as
            // a wall over the whole edge.
            NavMeshPolyRef neighbour = 0;
            if (poly->neis[j] != 0)
            {
                const unsigned index = unsigned(poly->neis[j] - 1);
                if (PassFilter(tile->polys[index], filter))
                    neighbour = mesh->getPolyRefBase(tile) | index;
            }
            store(vj, vi, 0.0f, 1.0f, neighbour);
            continue;
        }
        // A tile border: the linked parts of the edge, and the walls between them.
        int intervalCount = 0;
        for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
        {
            const dtLink& link = tile->links[k];
            if (link.edge != j || link.ref == 0)
                continue;
            const dtMeshTile* neighbourTile = nullptr;
            const dtPoly* neighbourPoly = nullptr;
            mesh->getTileAndPolyByRefUnsafe(link.ref, &neighbourTile, &neighbourPoly);
            if (PassFilter(*neighbourPoly, filter))
                InsertInterval(intervals, intervalCount, kMaxIntervals, link.bmin, link.bmax, link.ref);
        }
        // The two markers stand just outside the edge, so the gaps before the first part and after
        // the last are found by the same comparison as those in between.
        InsertInterval(intervals, intervalCount, kMaxIntervals, -1, 0, 0);
        InsertInterval(intervals, intervalCount, kMaxIntervals, 255, 256, 0);
        // A link over 51 to 204 gives a passage from 0.2 to 0.8 and walls from 0 to 0.2 and 0.8 to
        // 1. Without links, only the markers are compared and the whole edge becomes one wall.
        for (int k = 1; k < intervalCount; ++k)
        {
            if (intervals[k].ref != 0)
                store(vj, vi, intervals[k].tmin / 255.0f, intervals[k].tmax / 255.0f, intervals[k].ref);
            const int wallMin = intervals[k - 1].tmax;
            const int wallMax = intervals[k].tmin;
            // Equal values mean that the two parts touch, so no wall of zero length is stored.
            if (wallMin != wallMax)
                store(vj, vi, wallMin / 255.0f, wallMax / 255.0f, 0);
        }
    }
    *segmentCount = count;
    return status;
}
