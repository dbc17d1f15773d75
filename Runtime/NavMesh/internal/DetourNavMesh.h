// Our layer beside Detour's mesh: the tile-set loader that checks every record
// before Detour reads it, the change counter, and one-bit-per-layer polygon flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/NavMesh/NavMeshTypes.h"

class dtNavMesh;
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

private:
    DetourNavMesh() = default;
    dtNavMesh* m_Mesh = nullptr;
    bool m_Initialized = false;
    int32_t m_ChangeCounter = 1;
};

// True when the tile data (one record's bytes) can be handed to Detour: sizes,
// header, counts and every index inside the data agree. maxPolys is the mesh's
// polygon limit per tile.
bool ValidateDetourTileData(const uint8_t* data, size_t size, int maxPolys);
