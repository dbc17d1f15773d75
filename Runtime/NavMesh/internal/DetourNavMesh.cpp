// Loading the tile set into Detour. Detour trusts its tile data completely, so
// every count and index is checked here first: a damaged asset must fail to load
// rather than make Detour read outside the blob.
#include "Runtime/NavMesh/internal/DetourNavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <new>

// Checks a tile set and hands copies of its tiles to Detour, then lets off-mesh connections be
// switched, priced, added and removed on the loaded mesh. LoadTileSet must succeed on a set with
// tiles before the lookups find anything. Changes by code live in two maps beside the mesh:
// connection states keyed by tile slot and connection index, and per-slot lists of dynamic
// connections, which are numbered after the baked ones. Adding or removing one makes
// RebuildConnections write the whole tile anew, after which ApplyConnectionState sets the polygon
// flags from both maps. References handed out here use Detour's 32-bit form, hence the assertion.
static_assert(sizeof(dtPolyRef) == sizeof(NavMeshPolyRef), "Detour built with 64-bit polygon references");

namespace
{
const size_t kTileSetHeaderSize = 40;
const size_t kTileRecordHeaderSize = 8;

// Rounds up to a multiple of four, as Detour does between tile sections: 37 becomes 40, and 40
// stays 40. The 64-bit type keeps products of large counts from overflowing.
int64_t Align4(int64_t size) { return (size + 3) & ~int64_t(3); }

template<class T>
T ReadValue(const uint8_t* data)
{
    // Copying the bytes allows reads at any address; records in the blob need not be aligned for
    // T.
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// One record of the tile set at *offset: its reference, and its data inside the
// blob; false when the record runs past the end. *offset moves past it.
bool NextTileRecord(const uint8_t* data, size_t size, size_t* offset, uint32_t* reference, int32_t* dataSize)
{
    // Comparing with the remaining bytes avoids a sum that could wrap. It needs *offset <= size on
    // entry, which holds after each successful call.
    if (size - *offset < kTileRecordHeaderSize)
        return false;
    *reference = ReadValue<uint32_t>(data + *offset);
    *dataSize = ReadValue<int32_t>(data + *offset + 4);
    *offset += kTileRecordHeaderSize;
    // The sign is tested first because a negative size would turn into a huge size_t in the second
    // test.
    if (*dataSize < 0 || size_t(*dataSize) > size - *offset)
        return false;
    *offset += size_t(*dataSize);
    return true;
}

// The set's magic and version; 0 when they are ours.
dtStatus CheckTileSetHeader(const uint8_t* data, size_t size)
{
    // Twelve bytes cover the magic, the version and the tile count at offset 8, which both callers
    // read next.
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
    // The copy has to come from dtAlloc, since DT_TILE_FREE_DATA makes Detour release it with
    // dtFree when the tile goes. When addTile refuses the tile, ownership stays here and the copy
    // is freed at once.
    const dtStatus status = mesh.addTile(copy, size, DT_TILE_FREE_DATA, reference, nullptr);
    if (dtStatusFailed(status))
        dtFree(copy);
    return status;
}

// NaN fails this comparison and infinity exceeds the limit, so one test covers both as well as
// coordinates that are too large.
bool BoundedValue(float value) { return std::fabs(value) <= kNavMeshMaxCoordinate; }
bool FiniteVector(const float* v) { return BoundedValue(v[0]) && BoundedValue(v[1]) && BoundedValue(v[2]); }
}

// Gives the byte offset of each section in a tile's data, in the fixed order in which Detour's
// addTile reads them. Each offset is the previous one plus the padded size of the section before
// it, and size is the end of the last. With 10 vertices the polygons begin 120 bytes after the
// vertices. The counts must not be negative; ValidateDetourTileData tests that before calling, and
// RebuildConnections uses the same offsets to write a tile.
DetourTileLayout ComputeDetourTileLayout(const dtMeshHeader& header)
{
    DetourTileLayout layout;
    layout.verts = size_t(Align4(sizeof(dtMeshHeader)));
    layout.polys = layout.verts + size_t(Align4(int64_t(sizeof(float)) * 3 * header.vertCount));
    layout.links = layout.polys + size_t(Align4(int64_t(sizeof(dtPoly)) * header.polyCount));
    layout.detailMeshes = layout.links + size_t(Align4(int64_t(sizeof(dtLink)) * header.maxLinkCount));
    layout.detailVerts = layout.detailMeshes + size_t(Align4(int64_t(sizeof(dtPolyDetail)) * header.detailMeshCount));
    layout.detailTris = layout.detailVerts + size_t(Align4(int64_t(sizeof(float)) * 3 * header.detailVertCount));
    layout.bvTree = layout.detailTris + size_t(Align4(int64_t(4) * header.detailTriCount));
    layout.offMeshCons = layout.bvTree + size_t(Align4(int64_t(sizeof(dtBVNode)) * header.bvNodeCount));
    layout.size = layout.offMeshCons + size_t(Align4(int64_t(sizeof(dtOffMeshConnection)) * header.offMeshConCount));
    return layout;
}

bool IsWithinNavMeshBounds(const Vector3f& position)
{
    return BoundedValue(position.x) && BoundedValue(position.y) && BoundedValue(position.z);
}

// Decides whether one tile's data can be given to Detour, going from the outside in: the header,
// its counts, the total size, then the contents of the sections. The order matters, because the
// loops index by counts that must already be known to fit in size bytes. Data longer than the
// layout needs is accepted. maxPolys is the mesh's limit per tile, as polygon indices beyond it
// would not fit in the reference bits Detour reserves. Link contents are not examined, since
// addTile builds the links itself.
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
    // The upper limit keeps the int arithmetic below, such as vertCount * 3, free of overflow: 3 *
    // 2^24 is about 50 million.
    for (int count : counts)
        if (count < 0 || count > (1 << 24))
            return false;
    if (header.polyCount > maxPolys || header.layer < 0 || ComputeDetourTileLayout(header).size > size)
        return false;
    if (!FiniteVector(header.bmin) || !FiniteVector(header.bmax) || !BoundedValue(header.walkableHeight) ||
        !BoundedValue(header.walkableRadius) || !BoundedValue(header.walkableClimb) || !std::isfinite(header.bvQuantFactor))
        return false;
    // Connection polygons run from offMeshBase, so this keeps offMeshBase plus any connection
    // index inside the polygon array.
    if (header.offMeshBase + header.offMeshConCount > header.polyCount)
        return false;

    // The sections, at the offsets Detour gives them.
    const uint8_t* cursor = data + Align4(sizeof(dtMeshHeader));
    // The steps from here must match the section order and padding of ComputeDetourTileLayout,
    // whose total was compared with size above.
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
        // Ground polygons must all come before offMeshBase and connections from there on.
        // LocateConnection and RebuildConnections derive indices from that split without looking
        // at types again.
        if (poly.getType() > DT_POLYTYPE_OFFMESH_CONNECTION || offMesh != (i >= header.offMeshBase))
            return false;
        if (offMesh ? poly.vertCount != 2 : (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON))
            return false;
        for (int v = 0; v < poly.vertCount; ++v)
        {
            if (poly.verts[v] >= header.vertCount)
                return false;
            const unsigned short neighbour = poly.neis[v];
            // A neighbour inside the tile is stored as its index plus one, with 0 for none, so a
            // value equal to polyCount still names the last polygon. Values with DT_EXT_LINK set
            // describe a tile border instead and are not indices.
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
                    // Corner indices count the polygon's own vertices first and its detail
                    // vertices after them. With 5 polygon vertices and 2 detail vertices, 0 to 6
                    // are valid.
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
        // A node with i of 0 or more is a leaf naming a polygon; a negative i is the distance to
        // skip when the box is missed, here at most the whole tree.
        if (node.i >= header.polyCount || node.i < -header.bvNodeCount)
            return false;
    }
    for (int i = 0; i < header.offMeshConCount; ++i)
    {
        const dtOffMeshConnection connection =
            ReadValue<dtOffMeshConnection>(offMeshBytes + sizeof(dtOffMeshConnection) * size_t(i));
        // Connection k must belong to polygon offMeshBase + k, because the methods below use one
        // index for both arrays.
        if (connection.poly != header.offMeshBase + i || !FiniteVector(connection.pos) || !FiniteVector(connection.pos + 3) ||
            !BoundedValue(connection.rad))
            return false;
    }
    return true;
}

// Returns null when either allocation fails. The result has no tiles until LoadTileSet runs, and
// the caller owns it.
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

// Works in two passes over the same records: the first validates, the second copies tiles into
// Detour, so a bad record fails the load before the mesh is initialised. A set with no tiles
// succeeds without initialising, which leaves GetTileCapacity at 0 and the lookups empty. The
// return value is a Detour status, not a bool.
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
    // The negated comparisons also refuse NaN, for which > is false; the isfinite tests then
    // refuse infinity.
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
        // NextTileRecord has already moved offset past the record, so its data begins dataSize
        // bytes back. For a first record of 100 bytes, offset goes from 40 to 148 and the data
        // starts at 48. Records with no reference or no data are empty places and are skipped in
        // both passes.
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

// Takes out the tile now in the slot, then finds record number index by stepping over those before
// it, as record sizes vary. Because removal comes first, an index whose record is empty or fails
// validation leaves no tile there and returns failure.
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

// Reports 0 until the mesh is initialised, which makes GetTile return null for any index and
// spares its callers a separate test.
int DetourNavMesh::GetTileCapacity() const { return m_Initialized ? m_Mesh->getMaxTiles() : 0; }

const dtMeshTile* DetourNavMesh::GetTile(int index) const
{
    if (index < 0 || index >= GetTileCapacity())
        return nullptr;
    // Detour's public getTile is the const one, hence the cast. The tile may be an unused slot, so
    // callers test its header for null.
    return static_cast<const dtNavMesh*>(m_Mesh)->getTile(index);
}

void DetourNavMesh::BumpChangeCounter()
{
    ++m_ChangeCounter;
    if (m_ChangeCounter <= 0)
        m_ChangeCounter = 1;
}

// Turns the polygon's area into a single layer bit: area 3 gives 8. Areas at or past
// kNavMeshLayerCount give 0.
uint32_t DetourNavMesh::LayerFlags(const dtPoly& poly)
{
    const unsigned layer = poly.getArea();
    return layer < unsigned(kNavMeshLayerCount) ? 1u << layer : 0u;
}

// Reports the layer bit rather than the flags stored in the polygon, so a connection that is
// switched off still shows its layer. A reference that does not resolve gives 0xFFFF.
uint32_t DetourNavMesh::GetPolyFlags(NavMeshPolyRef ref) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!m_Initialized || dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return 0xFFFFu;
    return LayerFlags(*poly);
}

namespace
{
// The active flag of a connection polygon: never 0 while usable, whatever its layer.
uint16_t ActiveConnectionFlags(const dtPoly& poly)
{
    // Stored flags have 16 bits, and 0 means switched off. Area 3 gives 8, while area 20 would
    // need bit 20 and gets 0x8000 instead.
    const uint32_t bit = 1u << (poly.getArea() & 31u);
    return bit <= 0xFFFFu ? uint16_t(bit) : uint16_t(0x8000u);
}

// Detour's side of the tile an end point lies beyond; 0xFF inside.
unsigned char ClassifyOffMeshPoint(const float* point, const float* bmin, const float* bmax)
{
    const unsigned xp = 1, zp = 2, xm = 4, zm = 8;
    unsigned code = 0;
    // The upper border counts as outside and the lower as inside, so a point on the edge shared by
    // two tiles belongs to one of them. Beyond high x and below low z, the code is 1 | 8 and the
    // side is 7.
    code |= point[0] >= bmax[0] ? xp : 0;
    code |= point[2] >= bmax[2] ? zp : 0;
    code |= point[0] < bmin[0] ? xm : 0;
    code |= point[2] < bmin[2] ? zm : 0;
    switch (code)
    {
    case 1:
        return 0;
    case 1 | 2:
        return 1;
    case 2:
        return 2;
    case 4 | 2:
        return 3;
    case 4:
        return 4;
    case 4 | 8:
        return 5;
    case 8:
        return 6;
    case 1 | 8:
        return 7;
    default:
        return 0xFF;
    }
}
}

// Splits a reference into the tile slot and the connection's index within that tile, the pair that
// keys both maps. With offMeshBase at 120, polygon 123 is connection 3. Stale references, ground
// polygons and a mesh that is not initialised give false. Connections that are switched off, and
// dynamic entries no longer in use, are still located, so callers that care test for that
// themselves.
bool DetourNavMesh::LocateConnection(NavMeshPolyRef ref, int* slot, int* index) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!m_Initialized || dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return false;
    *slot = int(m_Mesh->decodePolyIdTile(ref));
    *index = int(poly - tile->polys) - tile->header->offMeshBase;
    return *index >= 0 && *index < tile->header->offMeshConCount;
}

// The polygon the path comes from decides which end is reported as the start, so a bidirectional
// connection comes out in the direction of travel. Detour writes three floats through each
// pointer, relying on x, y and z lying next to each other.
bool DetourNavMesh::GetOffMeshConnectionEndPoints(NavMeshPolyRef previous, NavMeshPolyRef link, Vector3f* start,
                                                  Vector3f* end) const
{
    return m_Initialized && dtStatusSucceed(m_Mesh->getOffMeshConnectionPolyEndPoints(previous, link, &start->x, &end->x));
}

// The reverse of LocateConnection: the tile's base reference has its polygon bits at zero, so the
// polygon index can be or-ed in. 0 when the slot is empty or the index out of range.
NavMeshPolyRef DetourNavMesh::ConnectionRefAt(int slot, int index) const
{
    const dtMeshTile* tile = GetTile(slot);
    if (tile == nullptr || tile->header == nullptr || index < 0 || index >= tile->header->offMeshConCount)
        return 0;
    return m_Mesh->getPolyRefBase(tile) | dtPolyRef(tile->header->offMeshBase + index);
}

bool DetourNavMesh::IsValidPolyRef(NavMeshPolyRef ref, const QueryFilter& filter) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!m_Initialized || dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    // Flags of 0 mark a connection that was switched off or a dynamic entry not in use. Its
    // reference still resolves in Detour, so it has to be refused here.
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION && poly->flags == 0)
        return false;
    return filter.PassesLayer(poly->getArea());
}

// Tests the step from a ground polygon onto a dynamic connection and answers true for other pairs.
// The test is needed because a freed entry can be reused by AddDynamicConnection under the same
// reference but at another place; only the link list of the polygon shows whether it still leads
// there. A true answer does not prove that either reference is valid, which is the job of
// IsValidPolyRef.
bool DetourNavMesh::IsStillLinked(NavMeshPolyRef from, NavMeshPolyRef to) const
{
    Vector3f start, end;
    if (!GetDynamicConnection(to, &start, &end, nullptr) || IsOffMeshConnection(from))
        return true;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(from, &tile, &poly)))
        return false;
    for (unsigned i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
        if (tile->links[i].ref == to)
            return true;
    return false;
}

bool DetourNavMesh::IsOffMeshConnection(NavMeshPolyRef ref) const
{
    int slot = 0, index = 0;
    return LocateConnection(ref, &slot, &index);
}

// The owner comes from the state map, 0 when nothing was recorded, while activated is read from
// the polygon's flags, which ApplyConnectionState keeps in step. Both outputs are left untouched
// on false.
bool DetourNavMesh::GetOffMeshLinkInfo(NavMeshPolyRef ref, int32_t* owner, bool* activated) const
{
    int slot = 0, index = 0;
    if (!LocateConnection(ref, &slot, &index))
        return false;
    const dtMeshTile* tile = GetTile(slot);
    auto found = m_ConnectionStates.find(ConnectionKey(slot, index));
    *owner = found != m_ConnectionStates.end() ? found->second.owner : 0;
    *activated = tile->polys[tile->header->offMeshBase + index].flags != 0;
    return true;
}

int32_t DetourNavMesh::GetOffMeshLinkType(NavMeshPolyRef ref) const
{
    int slot = 0, index = 0;
    if (!LocateConnection(ref, &slot, &index))
        return 0;
    auto dynamic = m_DynamicConnections.find(slot);
    // For dynamic connections userId holds the owner, as RebuildConnections writes it, so it must
    // not be returned as a type.
    if (dynamic != m_DynamicConnections.end() && index >= dynamic->second.bakedCount)
        return 0;
    return int32_t(GetTile(slot)->offMeshCons[index].userId);
}

// Records an owner for a baked connection, replacing any earlier one. Dynamic connections get
// theirs in AddDynamicConnection and are refused.
bool DetourNavMesh::ClaimOffMeshConnection(NavMeshPolyRef ref, int32_t owner)
{
    int slot = 0, index = 0;
    if (!LocateConnection(ref, &slot, &index))
        return false;
    auto dynamic = m_DynamicConnections.find(slot);
    if (dynamic != m_DynamicConnections.end() && index >= dynamic->second.bakedCount)
        return false;
    m_ConnectionStates[ConnectionKey(slot, index)].owner = owner;
    return true;
}

void DetourNavMesh::SetOffMeshPolyCost(NavMeshPolyRef ref, float cost)
{
    int slot = 0, index = 0;
    if (!LocateConnection(ref, &slot, &index))
        return;
    // Negative costs and NaN are all stored as -1, the value GetOffMeshPolyCost also returns when
    // there is no record, so passing one takes the override away.
    m_ConnectionStates[ConnectionKey(slot, index)].cost = cost >= 0.0f ? cost : -1.0f;
    BumpChangeCounter();
}

float DetourNavMesh::GetOffMeshPolyCost(NavMeshPolyRef ref) const
{
    int slot = 0, index = 0;
    // The test for an empty map comes first so that a mesh without recorded states skips decoding
    // the reference.
    if (m_ConnectionStates.empty() || !LocateConnection(ref, &slot, &index))
        return -1.0f;
    auto found = m_ConnectionStates.find(ConnectionKey(slot, index));
    return found != m_ConnectionStates.end() ? found->second.cost : -1.0f;
}

// Switches a baked connection on or off by recording the choice and then deriving the flags again.
// The record is what lasts: RebuildConnections replaces the tile's polygons, and
// ApplyConnectionState sets their flags from it afterwards.
void DetourNavMesh::SetOffMeshPolyActive(NavMeshPolyRef ref, bool active)
{
    int slot = 0, index = 0;
    if (!LocateConnection(ref, &slot, &index))
        return;
    auto dynamic = m_DynamicConnections.find(slot);
    if (dynamic != m_DynamicConnections.end() && index >= dynamic->second.bakedCount)
        return;
    m_ConnectionStates[ConnectionKey(slot, index)].active = active;
    ApplyConnectionState(slot);
    BumpChangeCounter();
}

// Derives the flags of all the slot's connection polygons from the two maps; a connection without
// a record counts as active. It can be repeated without harm, as it reads nothing from the old
// flags.
void DetourNavMesh::ApplyConnectionState(int slot)
{
    const dtMeshTile* tile = GetTile(slot);
    if (tile == nullptr || tile->header == nullptr)
        return;
    for (int index = 0; index < tile->header->offMeshConCount; ++index)
    {
        dtPoly& poly = tile->polys[tile->header->offMeshBase + index];
        auto found = m_ConnectionStates.find(ConnectionKey(slot, index));
        const bool active = found == m_ConnectionStates.end() || found->second.active;
        poly.flags = active ? ActiveConnectionFlags(poly) : 0;
    }
    auto dynamic = m_DynamicConnections.find(slot);
    if (dynamic == m_DynamicConnections.end())
        return;
    // This has to follow the loop above. Unused entries have had their record erased, so that loop
    // takes them for active, and this one sets them back to 0. The index test covers lists that
    // are longer than the connections the tile now holds.
    for (size_t j = 0; j < dynamic->second.dynamic.size(); ++j)
    {
        const int index = dynamic->second.bakedCount + int(j);
        if (index < tile->header->offMeshConCount && !dynamic->second.dynamic[j].used)
            tile->polys[tile->header->offMeshBase + index].flags = 0;
    }
}

// Writes new data for the slot's tile: the ground part and the baked connections copied, then one
// connection for each entry of the dynamic list, used or not, so that indices match list
// positions. Each connection takes one polygon and two vertices, placed after the ground ones.
// With 100 ground polygons, 220 ground vertices, 2 baked and 1 dynamic connection, the tile has
// 103 polygons and 226 vertices. Existing tile pointers into the old data are invalid afterwards.
bool DetourNavMesh::RebuildConnections(int slot, TileConnections& connections)
{
    const dtMeshTile* tile = GetTile(slot);
    if (tile == nullptr || tile->header == nullptr)
        return false;
    const dtMeshHeader& old = *tile->header;
    const int groundPolys = old.offMeshBase;
    const int groundVerts = old.vertCount - 2 * old.offMeshConCount;
    const int baked = std::min(connections.bakedCount, old.offMeshConCount);
    const int total = baked + int(connections.dynamic.size());

    dtMeshHeader header = old;
    header.polyCount = groundPolys + total;
    header.vertCount = groundVerts + 2 * total;
    // Four more links are reserved per added connection, enough for one each way at both ends. The
    // count does not shrink when connections go away.
    header.maxLinkCount = std::max(old.maxLinkCount, old.maxLinkCount + 4 * (total - old.offMeshConCount));
    header.offMeshConCount = total;
    if (header.polyCount > m_Mesh->getParams()->maxPolys)
        return false;

    const DetourTileLayout layout = ComputeDetourTileLayout(header);
    const size_t size = layout.size;
    unsigned char* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (data == nullptr)
        return false;
    // Zeroed memory leaves the new connection polygons without neighbours and the link section
    // without stray values.
    std::memset(data, 0, size);
    std::memcpy(data, &header, sizeof(header));
    float* verts = reinterpret_cast<float*>(data + layout.verts);
    dtPoly* polys = reinterpret_cast<dtPoly*>(data + layout.polys);
    std::memcpy(data + layout.detailMeshes, tile->detailMeshes, sizeof(dtPolyDetail) * size_t(header.detailMeshCount));
    std::memcpy(data + layout.detailVerts, tile->detailVerts, sizeof(float) * 3 * size_t(header.detailVertCount));
    std::memcpy(data + layout.detailTris, tile->detailTris, 4 * size_t(header.detailTriCount));
    std::memcpy(data + layout.bvTree, tile->bvTree, sizeof(dtBVNode) * size_t(header.bvNodeCount));
    dtOffMeshConnection* cons = reinterpret_cast<dtOffMeshConnection*>(data + layout.offMeshCons);

    std::memcpy(verts, tile->verts, sizeof(float) * 3 * size_t(groundVerts + 2 * baked));
    for (int p = 0; p < groundPolys + baked; ++p)
    {
        polys[p] = tile->polys[p];
        // The old link indices belong to the old data; addTile starts the lists anew.
        polys[p].firstLink = 0;
    }
    for (int i = 0; i < baked; ++i)
        cons[i] = tile->offMeshCons[i];
    for (size_t j = 0; j < connections.dynamic.size(); ++j)
    {
        const DynamicConnection& connection = connections.dynamic[j];
        const int index = baked + int(j);
        // With 220 ground vertices, connection 2 owns vertices 224 and 225, the start and then the
        // end.
        float* v = verts + 3 * (groundVerts + 2 * index);
        std::memcpy(v, &connection.start, sizeof(float) * 3);
        std::memcpy(v + 3, &connection.end, sizeof(float) * 3);
        dtPoly& poly = polys[groundPolys + index];
        poly.vertCount = 2;
        poly.verts[0] = uint16_t(groundVerts + 2 * index);
        poly.verts[1] = uint16_t(groundVerts + 2 * index + 1);
        poly.setArea(connection.area);
        poly.setType(DT_POLYTYPE_OFFMESH_CONNECTION);
        poly.flags = connection.used ? ActiveConnectionFlags(poly) : 0;
        dtOffMeshConnection& con = cons[index];
        std::memcpy(con.pos, v, sizeof(float) * 6);
        con.rad = connection.radius;
        con.poly = uint16_t(groundPolys + index);
        con.flags = connection.bidirectional ? DT_OFFMESH_CON_BIDIR : 0;
        // Detour looks for the end's landing polygon in the neighbour on this side, or in this
        // tile for 0xFF.
        con.side = ClassifyOffMeshPoint(con.pos + 3, header.bmin, header.bmax);
        con.userId = uint32_t(connection.owner);
    }

    // The old data comes back to us so that a refused tile can be put back.
    const dtTileRef ref = m_Mesh->getTileRef(tile);
    unsigned char* oldData = nullptr;
    int oldSize = 0;
    m_Mesh->removeTile(ref, &oldData, &oldSize);
    // Passing the old reference puts the tile back in the same slot with the same salt, so polygon
    // references held elsewhere and the slot keys of both maps stay valid.
    if (dtStatusFailed(m_Mesh->addTile(data, int(size), DT_TILE_FREE_DATA, ref, nullptr)))
    {
        dtFree(data);
        m_Mesh->addTile(oldData, oldSize, DT_TILE_FREE_DATA, ref, nullptr);
        return false;
    }
    dtFree(oldData);
    ApplyConnectionState(slot);
    return true;
}

// Detour marks a connection's link at its start with edge 0 and at its end with edge 1. Both must
// exist, as an end that found no polygon within reach leaves the connection leading nowhere. The
// slot and index must be valid.
bool DetourNavMesh::ConnectionIsLinked(int slot, int index) const
{
    const dtMeshTile* tile = GetTile(slot);
    const dtPoly& poly = tile->polys[tile->header->offMeshBase + index];
    bool start = false, end = false;
    for (unsigned i = poly.firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
    {
        start = start || tile->links[i].edge == 0;
        end = end || tile->links[i].edge == 1;
    }
    return start && end;
}

// Places the connection in the tile under its start point, rebuilds that tile and keeps the result
// only if both ends found a polygon. Returns the connection's reference, or 0 on failure. The end
// may lie in another tile.
NavMeshPolyRef DetourNavMesh::AddDynamicConnection(const Vector3f& start, const Vector3f& end, int32_t owner, bool bidirectional,
                                                   uint8_t area)
{
    if (!m_Initialized || !IsWithinNavMeshBounds(start) || !IsWithinNavMeshBounds(end))
        return 0;
    int tx = 0, ty = 0;
    m_Mesh->calcTileLoc(&start.x, &tx, &ty);
    const dtMeshTile* tiles[8];
    const int count = static_cast<const dtNavMesh*>(m_Mesh)->getTilesAt(tx, ty, tiles, 8);
    const dtMeshTile* tile = nullptr;
    for (int i = 0; i < count && tile == nullptr; ++i)
        if (tiles[i]->header != nullptr)
            tile = tiles[i];
    if (tile == nullptr)
        return 0;
    const int slot = int(m_Mesh->decodePolyIdTile(m_Mesh->getTileRef(tile)));
    auto inserted = m_DynamicConnections.emplace(slot, TileConnections());
    TileConnections& connections = inserted.first->second;
    // Taken once, while the tile still holds nothing but baked connections; later the tile's count
    // includes dynamic ones too.
    if (inserted.second)
        connections.bakedCount = tile->header->offMeshConCount;

    // Reusing the first free entry keeps the tile from growing, and the other entries keep their
    // indices and so their references.
    size_t j = 0;
    while (j < connections.dynamic.size() && connections.dynamic[j].used)
        ++j;
    if (j == connections.dynamic.size())
        connections.dynamic.emplace_back();
    DynamicConnection& connection = connections.dynamic[j];
    connection.start = start;
    connection.end = end;
    connection.radius = tile->header->walkableRadius;
    connection.owner = owner;
    connection.bidirectional = bidirectional;
    // Detour stores an area in six bits, so 70 would become 6.
    connection.area = uint8_t(area & 0x3F);
    connection.used = true;
    const int index = connections.bakedCount + int(j);
    if (!RebuildConnections(slot, connections) || !ConnectionIsLinked(slot, index))
    {
        // The entry stays in the list as unused instead of being erased, and the second rebuild
        // gives its polygon flags of 0.
        connections.dynamic[j].used = false;
        RebuildConnections(slot, connections);
        return 0;
    }
    ConnectionState& state = m_ConnectionStates[ConnectionKey(slot, index)];
    // Clears any cost or switch recorded under this index while the entry was unused.
    state = ConnectionState();
    state.owner = owner;
    BumpChangeCounter();
    const dtMeshTile* rebuilt = GetTile(slot);
    return m_Mesh->getPolyRefBase(rebuilt) | dtPolyRef(rebuilt->header->offMeshBase + index);
}

// Marks the entry unused but leaves it in the list: erasing the middle one of three would shift
// the third and change its reference. Baked connections, stale references and entries already
// unused are ignored, so a second call does nothing.
void DetourNavMesh::RemoveDynamicConnection(NavMeshPolyRef ref)
{
    int slot = 0, index = 0;
    if (!LocateConnection(ref, &slot, &index))
        return;
    auto found = m_DynamicConnections.find(slot);
    if (found == m_DynamicConnections.end() || index < found->second.bakedCount)
        return;
    const size_t j = size_t(index - found->second.bakedCount);
    if (j >= found->second.dynamic.size() || !found->second.dynamic[j].used)
        return;
    found->second.dynamic[j].used = false;
    m_ConnectionStates.erase(ConnectionKey(slot, index));
    RebuildConnections(slot, found->second);
    BumpChangeCounter();
}

// Returns the points as they were passed to AddDynamicConnection, not the places where Detour
// attached them. False for baked connections and unused entries. Each output pointer may be null.
bool DetourNavMesh::GetDynamicConnection(NavMeshPolyRef ref, Vector3f* start, Vector3f* end, float* radius) const
{
    int slot = 0, index = 0;
    if (!LocateConnection(ref, &slot, &index))
        return false;
    auto found = m_DynamicConnections.find(slot);
    if (found == m_DynamicConnections.end() || index < found->second.bakedCount)
        return false;
    const size_t j = size_t(index - found->second.bakedCount);
    if (j >= found->second.dynamic.size() || !found->second.dynamic[j].used)
        return false;
    if (start != nullptr)
        *start = found->second.dynamic[j].start;
    if (end != nullptr)
        *end = found->second.dynamic[j].end;
    if (radius != nullptr)
        *radius = found->second.dynamic[j].radius;
    return true;
}

// Drops all dynamic connections and their recorded states but keeps the states of baked ones. When
// there are none it returns early, so the change counter stays as it is.
void DetourNavMesh::ClearDynamicConnections()
{
    if (m_DynamicConnections.empty())
        return;
    for (auto& [slot, connections] : m_DynamicConnections)
    {
        for (auto it = m_ConnectionStates.begin(); it != m_ConnectionStates.end();)
        {
            // The key holds the slot above the low 16 bits and the index in them: 0x30005 is slot
            // 3, index 5, which is erased if that tile has 5 baked connections or fewer.
            const int itSlot = int(it->first >> 16), itIndex = int(it->first & 0xFFFF);
            it = itSlot == slot && itIndex >= connections.bakedCount ? m_ConnectionStates.erase(it) : std::next(it);
        }
        const dtMeshTile* tile = GetTile(slot);
        connections.dynamic.clear();
        // The list is empty by now, so the rebuild writes the ground and baked parts alone. Tiles
        // that are gone or hold no more than their baked connections need none.
        if (tile != nullptr && tile->header != nullptr && tile->header->offMeshConCount > connections.bakedCount)
            RebuildConnections(slot, connections);
    }
    m_DynamicConnections.clear();
    BumpChangeCounter();
}
