// Our layer beside Detour's mesh: the tile-set loader that checks every record
// before Detour reads it, the change counter, and one-bit-per-layer polygon flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/NavMesh/NavMeshTypes.h"

class dtNavMesh;
struct dtMeshHeader;
struct dtMeshTile;
struct dtPoly;

const uint32_t kNavMeshTileSetMagic = 0x4D534554u;

// Coordinates beyond this make Detour's squared distances overflow to infinity, and
// its nearest-edge searches then find no edge at all: tiles and query points
// farther out are refused.
const float kNavMeshMaxCoordinate = 1.0e9f;
bool IsWithinNavMeshBounds(const Vector3f& position);
const int32_t kNavMeshTileSetVersion = 1;

class DetourNavMesh
{
public:
    // An empty mesh (no tiles, capacity 0); null when out of memory.
    static DetourNavMesh* Create();
    ~DetourNavMesh();
    DetourNavMesh(const DetourNavMesh&) = delete;
    DetourNavMesh& operator=(const DetourNavMesh&) = delete;

    // Checks the blob (magic, version, every record's size and tile header and the
    // tile's counts and indices) and adds its tiles. A set without tiles succeeds
    // with capacity 0. Returns a Detour status; on failure no tile stays.
    uint32_t LoadTileSet(const uint8_t* data, size_t size);

    // Slot index gets the index-th record of the tile set again (the tile now in
    // the slot is removed first). A Detour status; on failure the slot stays empty.
    uint32_t RestoreBakedTile(const uint8_t* data, size_t size, int index);

    dtNavMesh* GetDetourMesh() const { return m_Mesh; }
    // Tile slots of the mesh (0 before a set with tiles was loaded).
    int GetTileCapacity() const;
    const dtMeshTile* GetTile(int index) const;

    // Starts at 1, grows on every change of the mesh's connections, never 0.
    int32_t GetChangeCounter() const { return m_ChangeCounter; }
    void BumpChangeCounter();

    // One bit per layer; 0xFFFF for an invalid reference.
    uint32_t GetPolyFlags(NavMeshPolyRef ref) const;
    static uint32_t LayerFlags(const dtPoly& poly);

    // Off-mesh connections: the owner (instance ID of the component that claimed or
    // made it, 0 for one built with the mesh), its cost and activation, kept beside
    // the tiles so that a tile rebuilt by carving gets them back.
    bool IsOffMeshConnection(NavMeshPolyRef ref) const;
    // The polygon exists, and its layer and (for a connection) its activation pass.
    bool IsValidPolyRef(NavMeshPolyRef ref, const QueryFilter& filter) const;
    // False only when to is a dynamic connection that from no longer links to.
    bool IsStillLinked(NavMeshPolyRef from, NavMeshPolyRef to) const;
    // Slot and connection index of an off-mesh connection polygon; false otherwise.
    bool LocateConnection(NavMeshPolyRef ref, int* slot, int* index) const;
    // The connection's ends in the order an agent coming from previous crosses them.
    bool GetOffMeshConnectionEndPoints(NavMeshPolyRef previous, NavMeshPolyRef link, Vector3f* start, Vector3f* end) const;
    // The reference of a slot's connection now; 0 when there is none.
    NavMeshPolyRef ConnectionRefAt(int slot, int index) const;
    // False unless ref is an off-mesh connection.
    bool GetOffMeshLinkInfo(NavMeshPolyRef ref, int32_t* owner, bool* activated) const;
    // The kind of link a connection built with the mesh carries (its Detour user
    // id, as the baker writes it); 0 for one made at run time and for anything else.
    int32_t GetOffMeshLinkType(NavMeshPolyRef ref) const;
    // Only connections built with the mesh can be claimed.
    bool ClaimOffMeshConnection(NavMeshPolyRef ref, int32_t owner);
    // A negative cost means the layer cost.
    void SetOffMeshPolyCost(NavMeshPolyRef ref, float cost);
    // Negative (the layer cost) for anything but a connection with a cost of its own.
    float GetOffMeshPolyCost(NavMeshPolyRef ref) const;
    // Built-with-the-mesh connections only; off means no agent may enter it.
    void SetOffMeshPolyActive(NavMeshPolyRef ref, bool active);
    // The kept connection state written into the tile now in the slot.
    void ApplyConnectionState(int slot);

    // Connections made at run time, in the tile under the start point. The answer
    // is 0 without a tile there, or when either end has no ground within the
    // tile's walkable radius (climb vertically).
    NavMeshPolyRef AddDynamicConnection(const Vector3f& start, const Vector3f& end, int32_t owner, bool bidirectional,
                                        uint8_t area);
    void RemoveDynamicConnection(NavMeshPolyRef ref);
    bool GetDynamicConnection(NavMeshPolyRef ref, Vector3f* start, Vector3f* end, float* radius) const;
    // Every dynamic connection goes.
    void ClearDynamicConnections();

private:
    struct ConnectionState
    {
        int32_t owner = 0;
        float cost = -1.0f;
        bool active = true;
    };
    struct DynamicConnection
    {
        Vector3f start;
        Vector3f end;
        float radius = 0.0f;
        int32_t owner = 0;
        bool bidirectional = true;
        uint8_t area = 0;
        bool used = false;
    };
    struct TileConnections
    {
        int bakedCount = 0;
        std::vector<DynamicConnection> dynamic;
    };

    DetourNavMesh() = default;
    static uint32_t ConnectionKey(int slot, int index) { return uint32_t(slot) << 16 | uint32_t(index); }
    // Rewrites the tile with its baked connections followed by the dynamic ones.
    bool RebuildConnections(int slot, TileConnections& connections);
    bool ConnectionIsLinked(int slot, int index) const;

    std::map<uint32_t, ConnectionState> m_ConnectionStates;
    std::map<int, TileConnections> m_DynamicConnections;
    dtNavMesh* m_Mesh = nullptr;
    bool m_Initialized = false;
    int32_t m_ChangeCounter = 1;
};

// Byte offsets of the sections of Detour tile data with the header's counts, as
// Detour lays them out, and the whole size.
struct DetourTileLayout
{
    size_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons, size;
};
DetourTileLayout ComputeDetourTileLayout(const dtMeshHeader& header);

// True when the tile data (one record's bytes) can be handed to Detour: sizes,
// header, counts and every index inside the data agree. maxPolys is the mesh's
// polygon limit per tile.
bool ValidateDetourTileData(const uint8_t* data, size_t size, int maxPolys);
