// The navigation mesh asset (class 194): the baked tile set and the terrains that
// supply ground heights, made into a live Detour mesh with its query when loaded,
// and the mesh-level queries that agents and scripts ask.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class DetourNavMesh;
class DetourNavMeshQuery;
class HeightMeshQuery;

struct HeightmapData
{
    Vector3f position;        // the terrain's world position
    PPtr<Object> terrainData; // the terrain data asset
};

template<>
struct SerializeTraits<HeightmapData>
{
    static const char* GetTypeString() { return "HeightmapData"; }
    static constexpr uint32_t kMinimumBinarySize = 20;
    template<class TransferFunction>
    static void Transfer(HeightmapData& data, TransferFunction& transfer);
};

// Triangles of every polygon: a layer per triangle, three indices each, and the
// vertices (not shared between polygons).
struct NavMeshTriangulation
{
    std::vector<int32_t> layers;
    std::vector<int32_t> indices;
    std::vector<Vector3f> vertices;
};

class NavMesh : public NamedObject
{
    DECLARE_ENGINE_CLASS(NavMesh, NamedObject)

public:
    // Query nodes of the mesh's own query.
    static const int kQueryNodes = 2048;

    NavMesh(MemLabelId label, ObjectCreationMode mode);
    ~NavMesh() override;

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Rebuilds the live mesh from the tile set; "Creating NavMesh failed" when the
    // set is damaged or memory runs out, and the asset stays without a mesh.
    void Create();
    // Tells the navigation manager first, then frees the live mesh.
    void Cleanup();

    // The polygon corridor from start to end; the path record says complete,
    // partial (ending at the nearest reachable point) or invalid.
    int CalculatePolygonPath(NavMeshPath& path, const Vector3f& start, const Vector3f& end, const QueryFilter& filter);
    // Corner points along a path's corridor; 0 unless the string pulling succeeded.
    int CalculatePathCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path) const;
    void Triangulate(NavMeshTriangulation& result) const;
    bool Raycast(NavMeshHit& hit, const Vector3f& source, const Vector3f& target, const QueryFilter& filter) const;
    bool SamplePosition(NavMeshHit& hit, const Vector3f& source, const QueryFilter& filter, float maxDistance) const;
    bool DistanceToEdge(NavMeshHit& hit, const Vector3f& source, const QueryFilter& filter) const;

    DetourNavMesh* GetDetourNavMesh() const { return m_Mesh; }
    DetourNavMeshQuery* GetDetourQuery() const { return m_Query; }
    HeightMeshQuery* GetHeightQuery() const { return m_HeightQuery; }
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }

    const std::vector<uint8_t>& GetMeshData() const { return m_MeshData; }
    void SetMeshData(std::vector<uint8_t> data) { m_MeshData = std::move(data); }
    std::vector<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }

private:
    Vector3f m_QueryExtents;
    std::vector<uint8_t> m_MeshData;
    std::vector<HeightmapData> m_Heightmaps;
    DetourNavMesh* m_Mesh = nullptr;
    DetourNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
};
