// NavMeshCarving: the obstacle records, which tiles a frame rebuilds, the hull of
// each obstacle and the Detour tile written back from the carved polygons.
#include "Runtime/NavMesh/NavMeshCarving.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"

namespace
{
// Axes closer than 10 degrees to a world axis need no bevel planes for it.
const float kBevelCosine = 0.9848077f;
// Compared with a squared axis length, so it stands for an axis scale of 1e-4: an axis shorter
// than that counts as flat and gives no usable direction.
const float kMinAxisLength = 1e-8f;
// Both ends of an edge must be this near a tile side to lie on it; the corners carry some rounding
// from being moved to the tile centre and back.
const float kPortalTolerance = 0.01f;
// Six face planes plus at most two bevel planes for each of the three world axes, so the reserved
// hull does not grow while it is filled.
const int kMaxHullPlanes = 12;

Vector3f ToVector(const float* v) { return Vector3f(v[0], v[1], v[2]); }

Vector3f Center(const MinMaxAABB& box) { return (box.m_Min + box.m_Max) * 0.5f; }
Vector3f HalfSize(const MinMaxAABB& box) { return (box.m_Max - box.m_Min) * 0.5f; }

// Boxes that only touch do not overlap.
bool Overlaps(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // On each axis the distance between the centres must stay below the sum of the half sizes. For
    // x ranges 0 to 4 and 4 to 6 the centres are 3 apart and the reach is 2 + 1 = 3, so 3 < 3
    // fails and the boxes count as apart.
    const Vector3f distance = Abs(Center(a) - Center(b));
    const Vector3f reach = HalfSize(a) + HalfSize(b);
    return distance.x < reach.x && distance.y < reach.y && distance.z < reach.z;
}

// Zero counts as positive. That choice has no effect on a hull, because a zero component of the
// normal cancels its term in PlaneThrough's dot product.
float Sign(float value) { return value < 0.0f ? -1.0f : 1.0f; }

// How far an agent standing against a face with this outward normal reaches past it.
Vector3f AgentSupport(const Vector3f& normal, float radius, float height)
{
    // The agent is treated as a box with its origin at the feet. A face with normal (0, -1, 0)
    // moves down by the height, since the head meets it first, while a face pointing up does not
    // move. For normal (1, 0, 0) and radius 0.5 the dot product with the result is 0.5, the
    // distance that face moves out.
    return Vector3f(radius * Sign(normal.x), normal.y < 0.0f ? -height : 0.0f, radius * Sign(normal.z));
}

// The second member is the plane offset: dot(normal, x) plus the offset is zero on the plane and
// positive on the side the normal points to. Normal (1, 0, 0) through x = 11.5 gives -11.5, so x =
// 12 comes out as 0.5, outside.
CarvePlane PlaneThrough(const Vector3f& normal, const Vector3f& point) { return CarvePlane{normal, -Dot(normal, point)}; }

MinMaxAABB TileBounds(const dtMeshHeader& header) { return MinMaxAABB(ToVector(header.bmin), ToVector(header.bmax)); }

void ReportTooManyPolygons(int count, int maximum)
{
    char message[160];
    std::snprintf(message, sizeof(message), "NavMesh carving failed. Too many polygons created (%i where maximum is %i)", count,
                  maximum);
    ErrorString(message);
}

// The edge's tile side when both ends lie on it: Detour's portal marker, else 0 (a wall).
uint16_t PortalSide(const float* a, const float* b, const dtMeshHeader& header)
{
    auto on = [](float p, float q, float side) {
        return std::fabs(p - side) < kPortalTolerance && std::fabs(q - side) < kPortalTolerance;
    };
    // Detour numbers eight directions around a tile, and its straight sides are 0 for +x, 2 for
    // +z, 4 for -x and 6 for -z. It links the edge to the neighbouring tile by this number, so a
    // wrong one would leave the two tiles unconnected.
    if (on(a[0], b[0], header.bmax[0]))
        return DT_EXT_LINK | 0;
    if (on(a[2], b[2], header.bmax[2]))
        return DT_EXT_LINK | 2;
    if (on(a[0], b[0], header.bmin[0]))
        return DT_EXT_LINK | 4;
    if (on(a[2], b[2], header.bmin[2]))
        return DT_EXT_LINK | 6;
    return 0;
}
}

void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int* index)
{
    CarveObstacle record;
    record.matrix = Matrix4x4f();
    // A zero matrix marks a record that has not been carved yet: BuildCarveHull rejects its zero
    // axes, so it cuts nothing until Update has filled it in.
    std::memset(record.matrix.m_Data, 0, sizeof(record.matrix.m_Data));
    record.extents = Vector3f(0.0f, 0.0f, 0.0f);
    record.bounds = MinMaxAABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // The record keeps a plain pointer that Update and RemoveObstacle follow, so the obstacle has
    // to be removed before it is destroyed.
    record.obstacle = &obstacle;
    *index = int(m_Obstacles.size());
    m_Obstacles.push_back(record);
}

void NavMeshCarving::RemoveObstacle(int* index)
{
    const int removed = *index;
    // An index of -1, as a previous removal leaves it, ends here, so removing twice does nothing.
    if (removed < 0 || removed >= int(m_Obstacles.size()))
        return;
    // Read the bounds before the slot is overwritten; the next rebuild needs them to close the
    // hole this obstacle leaves.
    m_DirtyRegions.push_back(m_Obstacles[size_t(removed)].bounds);
    m_Obstacles[size_t(removed)] = m_Obstacles.back();
    m_Obstacles.pop_back();
    // The record that moved must learn its new index, or its own later removal would take out
    // another record. With three records, removing index 0 moves record 2 there and sets its index
    // to 0. When the last record is removed, nothing has moved and the slot is gone.
    if (removed < int(m_Obstacles.size()))
        m_Obstacles[size_t(removed)].obstacle->CarveIndex() = removed;
    *index = -1;
}

bool NavMeshCarving::Update()
{
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    NavMesh* navMesh = settings != nullptr ? settings->GetNavMesh().Resolve() : nullptr;
    // Regions queued so far stay in m_DirtyRegions on this return, so areas vacated while there is
    // no mesh are handled by the first update that finds one.
    if (navMesh == nullptr || navMesh->GetDetourNavMesh() == nullptr)
        return false;

    std::vector<int> changed;
    for (size_t j = 0; j < m_Obstacles.size(); ++j)
    {
        CarveObstacle& record = m_Obstacles[j];
        if (!record.obstacle->NeedsRecarve())
            continue;
        // Queue the old box before the record is refreshed. A moved obstacle touches two areas:
        // the one it left, through this region, and the one it now covers, through the changed
        // list.
        m_DirtyRegions.push_back(record.bounds);
        record.obstacle->RecordCarveState(record);
        // The shape is centred on the local origin, so the matrix alone places it. The result is
        // the world box around the rotated shape, which the overlap tests and the bevel planes
        // work from.
        const AABB box = TransformAABBSlow(AABB(Vector3f(0.0f, 0.0f, 0.0f), record.extents), record.matrix);
        record.bounds = MinMaxAABB(box.m_Center - box.m_Extent, box.m_Center + box.m_Extent);
        changed.push_back(int(j));
    }
    if (changed.empty() && m_DirtyRegions.empty())
        return false;
    return RebuildTiles(*navMesh->GetDetourNavMesh(), navMesh->GetMeshData(), changed);
}

void NavMeshCarving::SortObstacles(std::vector<CarveObstacle>& obstacles)
{
    std::stable_sort(obstacles.begin(), obstacles.end(), [](const CarveObstacle& a, const CarveObstacle& b) {
        const Vector3f pa = a.matrix.GetPosition(), pb = b.matrix.GetPosition();
        if (pa.x != pb.x)
            return pa.x < pb.x;
        if (pa.z != pb.z)
            return pa.z < pb.z;
        if (pa.y != pb.y)
            return pa.y < pb.y;
        // At one position the larger obstacle comes first: extents (2, 1, 1) with squared length 6
        // go before (1, 1, 1) with 3. Records that tie here too keep their incoming order, since
        // the sort is stable.
        return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
    });
}

void NavMeshCarving::GatherTileObstacles(const MinMaxAABB& tileBox, std::vector<CarveObstacle>& gathered) const
{
    gathered.clear();
    for (const CarveObstacle& record : m_Obstacles)
    {
        if (Overlaps(record.bounds, tileBox))
            gathered.push_back(record);
    }
    // The sort works on copies. m_Obstacles itself must keep its order, because each obstacle's
    // carve index is a position in it.
    SortObstacles(gathered);
}

// Visits each tile slot and, where a changed obstacle or a dirty region overlaps, puts the baked
// tile back and cuts it again. A tile touched by a dirty region with no obstacle left over it is
// just restored, which is how a hole closes.
bool NavMeshCarving::RebuildTiles(DetourNavMesh& mesh, const std::vector<uint8_t>& bakedData, const std::vector<int>& changed)
{
    int rebuilt = 0;
    std::vector<CarveObstacle> gathered;
    gathered.reserve(m_Obstacles.size());
    for (int i = 0; i < mesh.GetTileCapacity(); ++i)
    {
        const dtMeshTile* tile = mesh.GetTile(i);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        const float radius = tile->header->walkableRadius;
        MinMaxAABB tileBox = TileBounds(*tile->header);
        // Hulls reach past their obstacle by the agent radius, so one standing beside the tile can
        // still cut it. With a tile side at x = 10 and radius 0.5, an obstacle starting at 10.3
        // cuts from 9.8.
        tileBox.m_Min -= Vector3f(radius, 0.0f, radius);
        tileBox.m_Max += Vector3f(radius, radius, radius);

        bool carve = false;
        bool touched = false;
        for (int index : changed)
        {
            if (Overlaps(m_Obstacles[size_t(index)].bounds, tileBox))
            {
                touched = carve = true;
                break;
            }
        }
        if (!touched)
        {
            for (const MinMaxAABB& region : m_DirtyRegions)
            {
                if (Overlaps(region, tileBox))
                {
                    touched = true;
                    break;
                }
            }
        }
        if (!touched)
            continue;
        // Gather from the whole obstacle list, not just the changed ones: restoring the tile also
        // wipes the holes of obstacles that stood still, and they must be cut again.
        GatherTileObstacles(tileBox, gathered);
        carve = carve || !gathered.empty();

        // Each rebuild starts from the baked polygons because a cut cannot be undone. The tile
        // pointer fetched above is not used after this call; CarveTile looks the slot up again.
        mesh.RestoreBakedTile(bakedData.data(), bakedData.size(), i);
        ++rebuilt;
        if (carve)
            CarveTile(mesh, i, gathered);
        // Claimed owners, costs and switched-off connections outlive the rebuild.
        mesh.ApplyConnectionState(i);
    }
    // Cleared after the loop, not during it, since one region can touch several tiles.
    m_DirtyRegions.clear();
    return rebuilt >= 1;
}

bool NavMeshCarving::BuildCarveHull(CarveHull& hull, const Matrix4x4f& matrix, const Vector3f& extents, const MinMaxAABB& bounds,
                                    const Vector3f& tileCenter, float radius, float height)
{
    hull.clear();
    hull.reserve(kMaxHullPlanes);
    const Vector3f axes[3] = {matrix.GetAxisX(), matrix.GetAxisY(), matrix.GetAxisZ()};
    Vector3f directions[3];
    for (int k = 0; k < 3; ++k)
    {
        const float length = SqrMagnitude(axes[k]);
        // This loop ends before the first plane is added, so a false result leaves the hull empty.
        if (length < kMinAxisLength)
            return false;
        directions[k] = axes[k] / std::sqrt(length);
    }
    // Hull planes are relative to the tile centre, where coordinates are small and floats finer.
    // CarveTile shifts the tile's vertices by the same centre, and the two must agree.
    const Vector3f center = matrix.GetPosition() - tileCenter;
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f& n = directions[k];
        // The axis still carries the matrix scale here, so this is the world offset from the
        // centre to the face: axis (2, 0, 0) with extent 0.5 gives (1, 0, 0).
        const Vector3f face = axes[k] * extents[k];
        hull.push_back(PlaneThrough(n, center + face + AgentSupport(n, radius, height)));
        hull.push_back(PlaneThrough(-n, center - face + AgentSupport(-n, radius, height)));
    }
    const Vector3f low = bounds.m_Min - tileCenter - Vector3f(radius, height, radius);
    const Vector3f high = bounds.m_Max - tileCenter + Vector3f(radius, 0.0f, radius);
    // Moving slanted faces outwards makes them meet in a spike far past the corner; bevel planes
    // on the grown world box cut it off. A box of half size 1 turned 45 degrees about y with
    // radius 0.5 has its faces 1.707 from the centre, meeting at x = 2.414, while the bevel stands
    // at 1.414 + 0.5 = 1.914. Its y axis is aligned and needs no bevel.
    for (int axis = 0; axis < 3; ++axis)
    {
        bool aligned = false;
        for (int k = 0; k < 3; ++k)
            aligned = aligned || std::fabs(directions[k][axis]) > kBevelCosine;
        if (aligned)
            continue;
        Vector3f normal(0.0f, 0.0f, 0.0f);
        normal[axis] = -1.0f;
        hull.push_back(PlaneThrough(normal, low));
        normal[axis] = 1.0f;
        hull.push_back(PlaneThrough(normal, high));
    }
    return true;
}

unsigned char* NavMeshCarving::BuildCarvedTileData(const CarvePolygonMesh& mesh, const dtMeshTile& baked,
                                                   const Vector3f& tileCenter, int* dataSize)
{
    *dataSize = 0;
    const dtMeshHeader& bakedHeader = *baked.header;
    const int polygonCount = mesh.GetPolygonCount();
    if (polygonCount > kMaxCarvedPolygons || mesh.HasOverflowed())
    {
        ReportTooManyPolygons(polygonCount, kMaxCarvedPolygons);
        return nullptr;
    }
    const int vertexCount = mesh.GetVertexCount();
    const int connectionCount = bakedHeader.offMeshConCount;

    // An off-mesh connection can take four links: one in each direction between its polygon and
    // the ground, at both of its ends.
    int linkCount = 4 * connectionCount, detailVertCount = 0, detailTriCount = 0;
    for (int p = 0; p < polygonCount; ++p)
    {
        const CarvePolygon& polygon = mesh.GetPolygon(p);
        linkCount += polygon.vertexCount;
        if (polygon.carved != 0)
        {
            // A carved polygon gets a plain fan without extra height vertices, so six corners make
            // four triangles.
            detailTriCount += polygon.vertexCount - 2;
            continue;
        }
        const dtPolyDetail& source = baked.detailMeshes[mesh.GetUserData(p)];
        detailVertCount += source.vertCount;
        detailTriCount += source.triCount;
    }

    dtMeshHeader header = bakedHeader;
    // Ground polygons come first and connection polygons after them, from offMeshBase on; the
    // vertices follow the same pattern, with two per connection at the end.
    header.polyCount = polygonCount + connectionCount;
    header.vertCount = vertexCount + 2 * connectionCount;
    header.maxLinkCount = linkCount;
    header.detailMeshCount = polygonCount;
    header.detailVertCount = detailVertCount;
    header.detailTriCount = detailTriCount;
    // The baked bounding volume tree describes the uncut polygons. With no nodes, Detour tests the
    // tile's polygons one by one instead.
    header.bvNodeCount = 0;
    header.offMeshConCount = connectionCount;
    header.offMeshBase = polygonCount;

    // The array offsets follow from the counts in the header, so these must be final here, and the
    // loops below must write just as many elements as were counted.
    const DetourTileLayout layout = ComputeDetourTileLayout(header);
    const size_t size = layout.size;
    unsigned char* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (data == nullptr)
        return nullptr;
    std::memset(data, 0, size);
    std::memcpy(data, &header, sizeof(header));
    float* verts = reinterpret_cast<float*>(data + layout.verts);
    dtPoly* polys = reinterpret_cast<dtPoly*>(data + layout.polys);
    dtPolyDetail* detailMeshes = reinterpret_cast<dtPolyDetail*>(data + layout.detailMeshes);
    float* detailVerts = reinterpret_cast<float*>(data + layout.detailVerts);
    unsigned char* detailTris = data + layout.detailTris;
    dtOffMeshConnection* connections = reinterpret_cast<dtOffMeshConnection*>(data + layout.offMeshCons);

    for (int v = 0; v < vertexCount; ++v)
    {
        const Vector3f world = mesh.GetVertex(v) + tileCenter;
        verts[3 * v + 0] = world.x;
        verts[3 * v + 1] = world.y;
        verts[3 * v + 2] = world.z;
    }
    // The connection end points are the last two vertices per connection in the baked tile,
    // already in world space, so they are copied without adding the centre.
    std::memcpy(verts + 3 * vertexCount, baked.verts + 3 * (bakedHeader.vertCount - 2 * connectionCount),
                sizeof(float) * 3 * 2 * size_t(connectionCount));

    int detailVertBase = 0, detailTriBase = 0;
    for (int p = 0; p < polygonCount; ++p)
    {
        const CarvePolygon& polygon = mesh.GetPolygon(p);
        const int sourceIndex = mesh.GetUserData(p);
        const dtPoly& source = baked.polys[sourceIndex];
        dtPoly& poly = polys[p];
        poly.vertCount = polygon.vertexCount;
        poly.setArea(source.getArea());
        poly.setType(DT_POLYTYPE_GROUND);
        poly.flags = uint16_t(1u << (source.getArea() & 31u));
        for (int e = 0; e < polygon.vertexCount; ++e)
        {
            poly.verts[e] = polygon.vertices[e];
            poly.neis[e] = polygon.neighbours[e];
        }
        // A second pass, because PortalSide also reads the next corner, and the last edge wraps
        // round to corner 0. Edges that already have a neighbour inside the tile keep it.
        for (int e = 0; e < polygon.vertexCount; ++e)
        {
            if (poly.neis[e] == 0)
                poly.neis[e] =
                    PortalSide(&verts[3 * poly.verts[e]], &verts[3 * poly.verts[(e + 1) % polygon.vertexCount]], header);
        }

        dtPolyDetail& detail = detailMeshes[p];
        detail.vertBase = unsigned(detailVertBase);
        detail.triBase = unsigned(detailTriBase);
        if (polygon.carved != 0)
        {
            // A fan over the corners; its outer edges are the polygon's boundary.
            const int triangles = polygon.vertexCount - 2;
            detail.vertCount = 0;
            detail.triCount = uint8_t(triangles);
            for (int j = 0; j < triangles; ++j)
            {
                unsigned char* triangle = detailTris + 4 * size_t(detailTriBase + j);
                triangle[0] = 0;
                triangle[1] = uint8_t(j + 1);
                triangle[2] = uint8_t(j + 2);
                // Two flag bits per edge: bits 0 and 1 for the first edge, 2 and 3 for the second,
                // 4 and 5 for the third. The second edge lies on the outline in each triangle, the
                // first just at the start of the fan, the third just at its end. Five corners give
                // triangles 0 1 2, 0 2 3 and 0 3 4 with flags 5, 4 and 20.
                uint8_t flags = DT_DETAIL_EDGE_BOUNDARY << 2;
                if (j == 0)
                    flags |= DT_DETAIL_EDGE_BOUNDARY;
                if (j == triangles - 1)
                    flags |= DT_DETAIL_EDGE_BOUNDARY << 4;
                triangle[3] = flags;
            }
            detailTriBase += triangles;
            continue;
        }
        // An uncut polygon keeps its baked height detail. The copied triangles index the polygon's
        // corners first and its detail vertices after them, so they fit as long as the corners
        // keep their baked number and order.
        const dtPolyDetail& sourceDetail = baked.detailMeshes[sourceIndex];
        detail.vertCount = sourceDetail.vertCount;
        detail.triCount = sourceDetail.triCount;
        std::memcpy(detailVerts + 3 * detailVertBase, baked.detailVerts + 3 * sourceDetail.vertBase,
                    sizeof(float) * 3 * sourceDetail.vertCount);
        std::memcpy(detailTris + 4 * size_t(detailTriBase), baked.detailTris + 4 * sourceDetail.triBase,
                    4 * size_t(sourceDetail.triCount));
        detailVertBase += sourceDetail.vertCount;
        detailTriBase += sourceDetail.triCount;
    }

    for (int i = 0; i < connectionCount; ++i)
    {
        dtPoly& poly = polys[polygonCount + i];
        poly = baked.polys[bakedHeader.offMeshBase + i];
        poly.firstLink = 0;
        // Polygon and vertex numbers have shifted, so the copied connection is pointed at its new
        // places. With 40 ground vertices, connection 1 uses vertices 42 and 43.
        poly.verts[0] = uint16_t(vertexCount + 2 * i);
        poly.verts[1] = uint16_t(vertexCount + 2 * i + 1);
        connections[i] = baked.offMeshCons[i];
        connections[i].poly = uint16_t(polygonCount + i);
    }
    *dataSize = int(size);
    return data;
}

void NavMeshCarving::CarveTile(DetourNavMesh& mesh, int tileIndex, const std::vector<CarveObstacle>& obstacles)
{
    const dtMeshTile* tile = mesh.GetTile(tileIndex);
    if (tile == nullptr || tile->header == nullptr)
        return;
    const dtMeshHeader& header = *tile->header;
    const MinMaxAABB bounds = TileBounds(header);
    const Vector3f center = Center(bounds);

    std::vector<CarveHull> hulls;
    hulls.reserve(obstacles.size());
    CarveHull hull;
    for (const CarveObstacle& obstacle : obstacles)
    {
        if (BuildCarveHull(hull, obstacle.matrix, obstacle.extents, obstacle.bounds, center, header.walkableRadius,
                           header.walkableHeight))
            hulls.push_back(hull);
    }

    CarvePolygonMesh carveMesh((bounds.m_Max.x - bounds.m_Min.x) * (1.0f / 16384.0f));
    carveMesh.Reserve(header.vertCount, header.polyCount);
    // Vertices go in by tile order, since the polygons added next refer to them by index. The p
    // given to AddPolygon is the baked polygon index through which BuildCarvedTileData finds area
    // and detail.
    for (int v = 0; v < header.vertCount; ++v)
        carveMesh.AddVertex(ToVector(&tile->verts[3 * v]) - center);
    for (int p = 0; p < header.polyCount; ++p)
    {
        const dtPoly& poly = tile->polys[p];
        if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            continue;
        carveMesh.AddPolygon(poly.verts, poly.vertCount, p);
    }
    if (!carveMesh.ClipByHulls(hulls))
        return;
    carveMesh.Finalize();

    // Polygon references have room for the mesh's polygons per tile only.
    const int maxPolys = mesh.GetDetourMesh()->getParams()->maxPolys;
    // A count above kMaxCarvedPolygons passes through here on purpose: BuildCarvedTileData reports
    // it with its own maximum, so one failure gives one message.
    if (carveMesh.GetPolygonCount() <= kMaxCarvedPolygons && carveMesh.GetPolygonCount() + header.offMeshConCount > maxPolys)
    {
        ReportTooManyPolygons(carveMesh.GetPolygonCount() + header.offMeshConCount, maxPolys);
        return;
    }
    int size = 0;
    unsigned char* data = BuildCarvedTileData(carveMesh, *tile, center, &size);
    if (data == nullptr)
        return;
    dtNavMesh* detour = mesh.GetDetourMesh();
    const dtTileRef ref = detour->getTileRef(tile);
    // The new data must be complete by now, because tile and header point into the tile being
    // removed.
    detour->removeTile(ref, nullptr, nullptr);
    // Passing the old reference asks Detour for the same slot and salt, so the tile reference
    // stays the same. With DT_TILE_FREE_DATA the mesh owns the data once this succeeds; on failure
    // it is still ours to free.
    if (dtStatusFailed(detour->addTile(data, size, DT_TILE_FREE_DATA, ref, nullptr)))
        dtFree(data);
}
