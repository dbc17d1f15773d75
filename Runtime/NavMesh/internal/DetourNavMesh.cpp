// Loading the tile set into Detour. Detour trusts its tile data completely, so
// every count and index is checked here first: a damaged asset must fail to load
// rather than make Detour read outside the blob.
#include "Runtime/NavMesh/internal/DetourNavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <cmath>
#include <cstring>
#include <new>

static_assert(sizeof(dtPolyRef) == sizeof(NavMeshPolyRef), "Detour built with 64-bit polygon references");

namespace
{
const size_t kTileSetHeaderSize = 40;
const size_t kTileRecordHeaderSize = 8;

int64_t Align4(int64_t size) { return (size + 3) & ~int64_t(3); }

template<class T>
T ReadValue(const uint8_t* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// Byte size of tile data with these counts, laid out as Detour lays it out.
int64_t TileDataSize(const dtMeshHeader& header)
{
    return Align4(sizeof(dtMeshHeader)) + Align4(int64_t(sizeof(float)) * 3 * header.vertCount) +
           Align4(int64_t(sizeof(dtPoly)) * header.polyCount) + Align4(int64_t(sizeof(dtLink)) * header.maxLinkCount) +
           Align4(int64_t(sizeof(dtPolyDetail)) * header.detailMeshCount) +
           Align4(int64_t(sizeof(float)) * 3 * header.detailVertCount) + Align4(int64_t(4) * header.detailTriCount) +
           Align4(int64_t(sizeof(dtBVNode)) * header.bvNodeCount) +
           Align4(int64_t(sizeof(dtOffMeshConnection)) * header.offMeshConCount);
}

// One record of the tile set at *offset: its reference, and its data inside the
// blob; false when the record runs past the end. *offset moves past it.
bool NextTileRecord(const uint8_t* data, size_t size, size_t* offset, uint32_t* reference, int32_t* dataSize)
{
    if (size - *offset < kTileRecordHeaderSize)
        return false;
    *reference = ReadValue<uint32_t>(data + *offset);
    *dataSize = ReadValue<int32_t>(data + *offset + 4);
    *offset += kTileRecordHeaderSize;
    if (*dataSize < 0 || size_t(*dataSize) > size - *offset)
        return false;
    *offset += size_t(*dataSize);
    return true;
}

// The set's magic and version; 0 when they are ours.
dtStatus CheckTileSetHeader(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 12)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (ReadValue<uint32_t>(data) != kNavMeshTileSetMagic)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (ReadValue<int32_t>(data + 4) != kNavMeshTileSetVersion)
        return DT_FAILURE | DT_WRONG_VERSION;
    return 0;
}

// Detour keeps and frees its own copy of the record.
dtStatus AddTileCopy(dtNavMesh& mesh, const uint8_t* record, int32_t size, dtTileRef reference)
{
    unsigned char* copy = static_cast<unsigned char*>(dtAlloc(size_t(size), DT_ALLOC_PERM));
    if (copy == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    std::memcpy(copy, record, size_t(size));
    const dtStatus status = mesh.addTile(copy, size, DT_TILE_FREE_DATA, reference, nullptr);
    if (dtStatusFailed(status))
        dtFree(copy);
    return status;
}

bool BoundedValue(float value) { return std::fabs(value) <= kNavMeshMaxCoordinate; }
bool FiniteVector(const float* v) { return BoundedValue(v[0]) && BoundedValue(v[1]) && BoundedValue(v[2]); }
}

bool IsWithinNavMeshBounds(const Vector3f& position)
{
    return BoundedValue(position.x) && BoundedValue(position.y) && BoundedValue(position.z);
}

bool ValidateDetourTileData(const uint8_t* data, size_t size, int maxPolys)
{
    if (size < sizeof(dtMeshHeader))
        return false;
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION)
        return false;
    const int counts[] = {header.polyCount,       header.vertCount,       header.maxLinkCount,
                          header.detailMeshCount, header.detailVertCount, header.detailTriCount,
                          header.bvNodeCount,     header.offMeshConCount, header.offMeshBase};
    for (int count : counts)
        if (count < 0 || count > (1 << 24))
            return false;
    if (header.polyCount > maxPolys || header.layer < 0 || TileDataSize(header) > int64_t(size))
        return false;
    if (!FiniteVector(header.bmin) || !FiniteVector(header.bmax) || !BoundedValue(header.walkableHeight) ||
        !BoundedValue(header.walkableRadius) || !BoundedValue(header.walkableClimb) || !std::isfinite(header.bvQuantFactor))
        return false;
    if (header.offMeshBase + header.offMeshConCount > header.polyCount)
        return false;

    // The sections, at the offsets Detour gives them.
    const uint8_t* cursor = data + Align4(sizeof(dtMeshHeader));
    const float* verts = reinterpret_cast<const float*>(cursor);
    cursor += Align4(int64_t(sizeof(float)) * 3 * header.vertCount);
    const uint8_t* polyBytes = cursor;
    cursor += Align4(int64_t(sizeof(dtPoly)) * header.polyCount);
    cursor += Align4(int64_t(sizeof(dtLink)) * header.maxLinkCount);
    const uint8_t* detailMeshBytes = cursor;
    cursor += Align4(int64_t(sizeof(dtPolyDetail)) * header.detailMeshCount);
    const float* detailVerts = reinterpret_cast<const float*>(cursor);
    cursor += Align4(int64_t(sizeof(float)) * 3 * header.detailVertCount);
    const uint8_t* detailTris = cursor;
    cursor += Align4(int64_t(4) * header.detailTriCount);
    const uint8_t* bvBytes = cursor;
    cursor += Align4(int64_t(sizeof(dtBVNode)) * header.bvNodeCount);
    const uint8_t* offMeshBytes = cursor;

    for (int i = 0; i < header.vertCount * 3; ++i)
        if (!BoundedValue(ReadValue<float>(reinterpret_cast<const uint8_t*>(verts + i))))
            return false;
    for (int i = 0; i < header.detailVertCount * 3; ++i)
        if (!BoundedValue(ReadValue<float>(reinterpret_cast<const uint8_t*>(detailVerts + i))))
            return false;

    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly poly = ReadValue<dtPoly>(polyBytes + sizeof(dtPoly) * size_t(i));
        const bool offMesh = poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        if (poly.getType() > DT_POLYTYPE_OFFMESH_CONNECTION || offMesh != (i >= header.offMeshBase))
            return false;
        if (offMesh ? poly.vertCount != 2 : (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON))
            return false;
        for (int v = 0; v < poly.vertCount; ++v)
        {
            if (poly.verts[v] >= header.vertCount)
                return false;
            const unsigned short neighbour = poly.neis[v];
            if (neighbour != 0 && (neighbour & DT_EXT_LINK) == 0 && neighbour > header.polyCount)
                return false;
        }
        if (!offMesh)
        {
            // Detour reads the detail mesh of every ground polygon and needs a
            // triangle in it for its heights.
            if (i >= header.detailMeshCount)
                return false;
            const dtPolyDetail detail = ReadValue<dtPolyDetail>(detailMeshBytes + sizeof(dtPolyDetail) * size_t(i));
            if (detail.triCount == 0 || int64_t(detail.vertBase) + detail.vertCount > header.detailVertCount ||
                int64_t(detail.triBase) + detail.triCount > header.detailTriCount)
                return false;
            // Detour's closest point on a polygon needs an edge marked as its boundary.
            bool boundary = false;
            for (int t = 0; t < detail.triCount; ++t)
            {
                const uint8_t* triangle = detailTris + 4 * (size_t(detail.triBase) + size_t(t));
                for (int k = 0; k < 3; ++k)
                {
                    if (triangle[k] >= poly.vertCount + detail.vertCount)
                        return false;
                    boundary = boundary || (dtGetDetailTriEdgeFlags(triangle[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
                }
            }
            if (!boundary)
                return false;
        }
    }
    for (int i = 0; i < header.bvNodeCount; ++i)
    {
        const dtBVNode node = ReadValue<dtBVNode>(bvBytes + sizeof(dtBVNode) * size_t(i));
        if (node.i >= header.polyCount || node.i < -header.bvNodeCount)
            return false;
    }
    for (int i = 0; i < header.offMeshConCount; ++i)
    {
        const dtOffMeshConnection connection =
            ReadValue<dtOffMeshConnection>(offMeshBytes + sizeof(dtOffMeshConnection) * size_t(i));
        if (connection.poly != header.offMeshBase + i || !FiniteVector(connection.pos) || !FiniteVector(connection.pos + 3) ||
            !BoundedValue(connection.rad))
            return false;
    }
    return true;
}

DetourNavMesh* DetourNavMesh::Create()
{
    DetourNavMesh* mesh = new (std::nothrow) DetourNavMesh();
    if (mesh == nullptr)
        return nullptr;
    mesh->m_Mesh = dtAllocNavMesh();
    if (mesh->m_Mesh == nullptr)
    {
        delete mesh;
        return nullptr;
    }
    return mesh;
}

DetourNavMesh::~DetourNavMesh() { dtFreeNavMesh(m_Mesh); }

uint32_t DetourNavMesh::LoadTileSet(const uint8_t* data, size_t size)
{
    if (const dtStatus status = CheckTileSetHeader(data, size))
        return status;
    const int32_t tileCount = ReadValue<int32_t>(data + 8);
    if (tileCount < 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (tileCount == 0)
        return DT_SUCCESS;
    if (size < kTileSetHeaderSize)
        return DT_FAILURE | DT_INVALID_PARAM;

    dtNavMeshParams params;
    std::memcpy(params.orig, data + 12, sizeof(params.orig));
    params.tileWidth = ReadValue<float>(data + 24);
    params.tileHeight = ReadValue<float>(data + 28);
    params.maxTiles = ReadValue<int32_t>(data + 32);
    params.maxPolys = ReadValue<int32_t>(data + 36);
    if (!FiniteVector(params.orig) || !(params.tileWidth > 0.0f) || !(params.tileHeight > 0.0f) ||
        !std::isfinite(params.tileWidth) || !std::isfinite(params.tileHeight) || params.maxPolys <= 0 || params.maxTiles <= 0 ||
        params.maxTiles > (1 << 22))
        return DT_FAILURE | DT_INVALID_PARAM;

    // Every record is checked before the first tile is added.
    size_t offset = kTileSetHeaderSize;
    for (int32_t i = 0; i < tileCount; ++i)
    {
        uint32_t reference = 0;
        int32_t dataSize = 0;
        if (!NextTileRecord(data, size, &offset, &reference, &dataSize))
            return DT_FAILURE | DT_INVALID_PARAM;
        if (reference != 0 && dataSize != 0 &&
            !ValidateDetourTileData(data + offset - size_t(dataSize), size_t(dataSize), params.maxPolys))
            return DT_FAILURE | DT_INVALID_PARAM;
    }

    dtStatus status = m_Mesh->init(&params);
    if (dtStatusFailed(status))
        return status;
    m_Initialized = true;
    offset = kTileSetHeaderSize;
    for (int32_t i = 0; i < tileCount; ++i)
    {
        uint32_t reference = 0;
        int32_t dataSize = 0;
        NextTileRecord(data, size, &offset, &reference, &dataSize);
        if (reference != 0 && dataSize != 0)
        {
            status = AddTileCopy(*m_Mesh, data + offset - size_t(dataSize), dataSize, reference);
            if (dtStatusFailed(status))
                return status;
        }
    }
    return DT_SUCCESS;
}

uint32_t DetourNavMesh::RestoreBakedTile(const uint8_t* data, size_t size, int index)
{
    if (const dtStatus status = CheckTileSetHeader(data, size))
        return status;
    if (const dtMeshTile* tile = GetTile(index))
    {
        if (tile->header != nullptr)
            m_Mesh->removeTile(m_Mesh->getTileRef(tile), nullptr, nullptr);
    }
    const int32_t tileCount = ReadValue<int32_t>(data + 8);
    if (index < 0 || index >= tileCount || size < kTileSetHeaderSize)
        return DT_FAILURE;
    size_t offset = kTileSetHeaderSize;
    uint32_t reference = 0;
    int32_t dataSize = 0;
    for (int i = 0; i <= index; ++i)
    {
        if (!NextTileRecord(data, size, &offset, &reference, &dataSize))
            return DT_FAILURE;
    }
    const uint8_t* record = data + offset - size_t(dataSize);
    // The asset's bytes could have been replaced since the load checked them.
    if (reference == 0 || dataSize == 0 || !ValidateDetourTileData(record, size_t(dataSize), m_Mesh->getParams()->maxPolys))
        return DT_FAILURE;
    return AddTileCopy(*m_Mesh, record, dataSize, 0);
}

int DetourNavMesh::GetTileCapacity() const { return m_Initialized ? m_Mesh->getMaxTiles() : 0; }

const dtMeshTile* DetourNavMesh::GetTile(int index) const
{
    if (index < 0 || index >= GetTileCapacity())
        return nullptr;
    return static_cast<const dtNavMesh*>(m_Mesh)->getTile(index);
}

void DetourNavMesh::BumpChangeCounter()
{
    ++m_ChangeCounter;
    if (m_ChangeCounter <= 0)
        m_ChangeCounter = 1;
}

uint32_t DetourNavMesh::LayerFlags(const dtPoly& poly)
{
    const unsigned layer = poly.getArea();
    return layer < unsigned(kNavMeshLayerCount) ? 1u << layer : 0u;
}

uint32_t DetourNavMesh::GetPolyFlags(NavMeshPolyRef ref) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!m_Initialized || dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return 0xFFFFu;
    return LayerFlags(*poly);
}
