// NavMesh: the serialized form, the live mesh's creation, and the queries that
// answer in path records and hits.
#include "Runtime/NavMesh/NavMesh.h"

#include <DetourNavMesh.h>
#include <cmath>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// One NaN or infinite component is enough to fail; CalculatePolygonPath turns such points away
// before they reach the query.
bool IsFiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Path searches weigh layers with the global layer costs; the mask stays the caller's.
QueryFilter WithLayerCosts(const QueryFilter& filter)
{
    // Works on a copy, so the caller's filter keeps its own costs; those costs also stay in the
    // copy when there is no layers object.
    QueryFilter copy = filter;
    if (NavMeshLayers* layers = GetNavMeshLayersPtr())
    {
        for (unsigned i = 0; i < unsigned(kNavMeshLayerCount); ++i)
            copy.m_AreaCost[i] = layers->GetLayerCost(i);
    }
    return copy;
}
}

template<class TransferFunction>
void SerializeTraits<HeightmapData>::Transfer(HeightmapData& data, TransferFunction& transfer)
{
    // The order of these two calls is the stored order, so swapping them would misread binary data
    // already saved.
    TransferFlowMapping(transfer, data.position, "position");
    transfer.Transfer(data.terrainData, "terrainData");
}

NavMesh::NavMesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

NavMesh::~NavMesh() { Cleanup(); }

template<class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MeshData, "m_MeshData");
    // The byte array can end at any length; the alignment comes before the next field in reading
    // and writing alike.
    transfer.Align();
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMesh)
IMPLEMENT_ENGINE_CLASS(NavMesh)

void NavMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Create();
    // The scene's settings may have woken first (both in one file) and handed the
    // manager the mesh this awake just rebuilt, which dropped the crowd: hand it
    // the new one, whatever the order.
    const NavMeshSettings* settings = GetNavMeshSettingsPtr();
    NavMeshManager* manager = GetNavMeshManagerPtr();
    // Only the mesh that the settings refer to is handed over. When Create stopped without a mesh,
    // both pointers passed here are null.
    if (settings != nullptr && manager != nullptr && settings->GetNavMesh().GetInstanceID() == GetInstanceID())
        manager->LoadNavMesh(m_Mesh, m_HeightQuery);
}

void NavMesh::Cleanup()
{
    if (m_Mesh != nullptr)
    {
        // The manager gets the pointer while the mesh is still alive, so this call has to stay
        // ahead of the deletes.
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->OnNavMeshDestroyed(m_Mesh);
    }
    delete m_HeightQuery;
    m_HeightQuery = nullptr;
    delete m_Query;
    m_Query = nullptr;
    // The query was created over this mesh, so the mesh is deleted after it. With each pointer set
    // to null, a second Cleanup, as from Create and then the destructor, does nothing.
    delete m_Mesh;
    m_Mesh = nullptr;
}

// Builds in steps, and a step that fails runs Cleanup. On return m_Mesh and m_Query are therefore
// both set or both null, and the query methods rely on this when they test m_Query alone before
// using m_Mesh.
void NavMesh::Create()
{
    Cleanup();
    if (m_MeshData.empty())
        return;
    m_Mesh = DetourNavMesh::Create();
    if (m_Mesh == nullptr || NavMeshStatusFailed(m_Mesh->LoadTileSet(m_MeshData.data(), m_MeshData.size())))
    {
        ErrorString("Creating NavMesh failed");
        Cleanup();
        return;
    }
    // A tile set that loads but has room for no tiles leaves the asset without a mesh and logs no
    // error.
    if (m_Mesh->GetTileCapacity() == 0)
    {
        Cleanup();
        return;
    }
    m_Query = DetourNavMeshQuery::Create(m_Mesh, kQueryNodes);
    if (m_Query == nullptr)
    {
        ErrorString("Creating NavMesh failed");
        Cleanup();
        return;
    }
    const dtMeshTile* tile = m_Mesh->GetTile(0);
    if (tile == nullptr || tile->header == nullptr)
    {
        // With no header to take agent sizes from, the nearest-polygon searches use a half extent
        // of 1 on each axis.
        m_QueryExtents = Vector3f(1.0f, 1.0f, 1.0f);
        return;
    }
    const dtMeshHeader& header = *tile->header;
    // Tile 0 speaks for the whole set: its agent radius and height bound how far a point may lie
    // from the mesh and still be matched to a polygon.
    m_QueryExtents = Vector3f(header.walkableRadius, header.walkableHeight, header.walkableRadius);
    // Tiles of this Detour build carry no height mesh: only terrains call for the hook.
    if (m_Heightmaps.empty())
    {
        delete m_HeightQuery;
        m_HeightQuery = nullptr;
        m_Query->SetHeightQuery(nullptr);
        return;
    }
    if (m_HeightQuery == nullptr)
    {
        m_HeightQuery = new HeightMeshQuery();
        // The range is the climb height plus 5 percent, so a climb of 0.4 gives 0.42, and
        // GetHeight raises its query point by that much. The hook keeps a pointer to m_Heightmaps,
        // so it must not outlive this asset.
        m_HeightQuery->Init(&m_Heightmaps, header.walkableClimb * 1.05f);
        m_Query->SetHeightQuery(m_HeightQuery);
    }
}

// Matches both ends to polygons, runs Detour's sliced search between them and fills the path
// record. The returns before the search leave the record untouched; after it, the status is set in
// each case. The result is the polygon count, or 0 when there is no path.
int NavMesh::CalculatePolygonPath(NavMeshPath& path, const Vector3f& start, const Vector3f& end, const QueryFilter& filter)
{
    if (m_Query == nullptr || !IsFiniteVector(start) || !IsFiniteVector(end))
        return 0;
    NavMeshPolyRef endRef = 0, startRef = 0;
    Vector3f endPoint, startPoint;
    m_Query->FindNearestPoly(end, m_QueryExtents, filter, &endRef, &endPoint);
    if (endRef == 0)
        return 0;
    m_Query->FindNearestPoly(start, m_QueryExtents, filter, &startRef, &startPoint);
    if (startRef == 0)
        return 0;

    // The end polygons above were found with the caller's filter; the layer costs matter only to
    // the search itself.
    const QueryFilter costed = WithLayerCosts(filter);
    uint32_t status = m_Query->InitSlicedFindPath(startRef, endRef, startPoint, endPoint, costed);
    // Runs the sliced search in a single call of up to 65535 iterations rather than spreading it
    // over several updates.
    if (!NavMeshStatusFailed(status))
        status = m_Query->UpdateSlicedFindPath(65535, nullptr);
    int count = 0;
    if (!NavMeshStatusFailed(status))
        status = m_Query->FinalizeSlicedFindPath(path.m_Polygons, &count, kNavMeshPathMaxPolygons);

    // The record gets the mesh's change counter as it was at the search, even when the search
    // failed.
    path.m_MeshVersion = m_Mesh->GetChangeCounter();
    path.m_PolygonCount = NavMeshStatusFailed(status) ? 0 : count;
    path.m_SourcePosition = startPoint;
    path.m_TargetPosition = endPoint;
    if (NavMeshStatusFailed(status) || count == 0)
    {
        path.m_Status = kPathInvalid;
        return 0;
    }
    // The corridor stops short of the end polygon, so the target becomes the point of its last
    // polygon closest to the requested end. Keeping endPoint would leave the target outside the
    // corridor.
    if ((status & kNavMeshStatusPartialResult) != 0)
    {
        Vector3f closest;
        if (NavMeshStatusFailed(m_Query->ClosestPointOnPoly(path.m_Polygons[count - 1], end, &closest)))
        {
            path.m_Status = kPathInvalid;
            return 0;
        }
        path.m_TargetPosition = closest;
        path.m_Status = kPathPartial;
        return count;
    }
    path.m_Status = kPathComplete;
    return count;
}

int NavMesh::CalculatePathCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path) const
{
    if (m_Query == nullptr || maxCorners <= 0)
        return 0;
    int count = 0;
    const uint32_t status = m_Query->FindStraightPath(path.m_SourcePosition, path.m_TargetPosition, path.m_Polygons,
                                                      path.m_PolygonCount, corners, nullptr, nullptr, &count, maxCorners);
    // The status must equal plain success: any further bit set in it gives 0, even if corners were
    // already written.
    return status == kNavMeshStatusSuccess ? count : 0;
}

void NavMesh::Triangulate(NavMeshTriangulation& result) const
{
    result.vertices.clear();
    result.indices.clear();
    if (m_Mesh == nullptr || m_Query == nullptr)
        return;
    const dtNavMesh* mesh = m_Mesh->GetDetourMesh();
    for (int t = 0; t < m_Mesh->GetTileCapacity(); ++t)
    {
        const dtMeshTile* tile = m_Mesh->GetTile(t);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        // A polygon's reference is its tile's base with the polygon index in the low bits, hence
        // base | p below.
        const dtPolyRef base = mesh->getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const dtPoly& poly = tile->polys[p];
            // Polygons with two vertices, as Detour stores off-mesh links, have no area to
            // triangulate.
            if (poly.vertCount < 3)
                continue;
            const int first = int(result.vertices.size());
            for (int v = 0; v < poly.vertCount; ++v)
            {
                const float* stored = &tile->verts[poly.verts[v] * 3];
                Vector3f vertex(stored[0], stored[1], stored[2]);
                float height;
                // The y stored in the tile remains when the height query fails for this vertex.
                if (NavMeshStatusSucceeded(m_Query->GetPolyHeight(base | dtPolyRef(p), vertex, &height)))
                    vertex.y = height;
                result.vertices.push_back(vertex);
            }
            for (int v = 2; v < poly.vertCount; ++v)
            {
                // A fan around the polygon's first vertex: a quad whose vertices start at 10 gives
                // 10, 11, 12 and 10, 12, 13.
                result.indices.push_back(first);
                result.indices.push_back(first + v - 1);
                result.indices.push_back(first + v);
                result.layers.push_back(poly.getArea());
            }
        }
    }
}

bool NavMesh::Raycast(NavMeshHit& hit, const Vector3f& source, const Vector3f& target, const QueryFilter& filter) const
{
    NavMeshPolyRef startRef = 0;
    Vector3f start;
    NavMeshRaycastResult ray;
    // The tests run in this order and stop at the first failure, so the ray is cast only from a
    // polygon that was found. The reference is checked as well as the status, since Detour's
    // nearest search can succeed without finding a polygon.
    if (m_Query == nullptr || NavMeshStatusFailed(m_Query->FindNearestPoly(source, m_QueryExtents, filter, &startRef, &start)) ||
        startRef == 0 || NavMeshStatusFailed(m_Query->Raycast(startRef, start, target, filter, ray)))
    {
        ResetNavMeshHit(hit);
        return false;
    }
    hit.mask = ray.lastFlags;
    if (ray.t < 1.0f)
    {
        hit.hit = 1;
        // The ray parameter is the fraction of the way from the snapped start: from x 0 to x 10
        // with t 0.3 the hit is at x 3. The y computed here is replaced by the ray's height below.
        hit.position = start + (target - start) * ray.t;
    }
    else
    {
        hit.hit = 0;
        hit.position = target;
    }
    hit.position.y = ray.height;
    // Measured from the caller's source rather than the snapped start, so the offset onto the mesh
    // is included.
    hit.distance = Magnitude(hit.position - source);
    hit.normal = ray.normal;
    return hit.hit != 0;
}

bool NavMesh::SamplePosition(NavMeshHit& hit, const Vector3f& source, const QueryFilter& filter, float maxDistance) const
{
    NavMeshPolyRef ref = 0;
    Vector3f nearest;
    if (m_Query != nullptr)
        m_Query->FindNearestPoly(source, Vector3f(maxDistance, maxDistance, maxDistance), filter, &ref, &nearest);
    // The search covers a box, whose corners lie beyond maxDistance: with 1, a point offset by 1
    // on each axis is about 1.73 away and is rejected. Written as a negated comparison, the test
    // also turns away a NaN distance.
    if (ref == 0 || !(Magnitude(nearest - source) <= maxDistance))
    {
        ResetNavMeshHit(hit);
        return false;
    }
    hit.position = nearest;
    hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
    hit.distance = Magnitude(nearest - source);
    hit.mask = m_Mesh->GetPolyFlags(ref);
    hit.hit = 1;
    return true;
}

bool NavMesh::DistanceToEdge(NavMeshHit& hit, const Vector3f& source, const QueryFilter& filter) const
{
    NavMeshPolyRef ref = 0;
    Vector3f nearest;
    if (m_Query != nullptr)
        m_Query->FindNearestPoly(source, m_QueryExtents, filter, &ref, &nearest);
    // Without a query ref is still 0, so the test ends before m_Query is used. The wall search
    // starts from the snapped point and writes straight into the hit, which is reset if it fails.
    if (ref == 0 || NavMeshStatusFailed(m_Query->FindDistanceToWall(ref, nearest, filter, &hit.mask, &hit.normal, &hit.position)))
    {
        ResetNavMeshHit(hit);
        return false;
    }
    // Recomputed from the source, so it also counts the gap between the source and the mesh.
    hit.distance = Magnitude(hit.position - source);
    hit.hit = 1;
    return true;
}
