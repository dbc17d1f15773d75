// The occlusion-culling kit: our own small layer. A tome holds a baked level's
// potentially visible sets: view cells (boxes), each listing the static objects
// and the cells seen from inside it, and gates (doors) through which more is seen
// while they are open. A query over a tome answers, for a camera frustum, which
// static objects can be seen, whether a box or a light's sphere can be, and
// which casters of a directional light can throw a shadow into the view.
// Main thread only; nothing here keeps global state.
//
// Tome bytes (little-endian, 4-byte fields):
//   header   "NTOM", version (1), total byte size, object count, gate count, cell count
//   objects  per object: user index, box (min x y z, max x y z)
//   gates    per gate: user index, box
//   cells    per cell: box, link count, object bits, cell bits,
//            then per link: gate index, object bits, cell bits
// Bits are packed 32 to a word, index i in word i / 32, bit i % 32; a cell sees
// what its own bits name, and what a link names while the link's gate is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OcclusionKit
{
constexpr uint32_t kTomeVersion = 1;
constexpr size_t kTomeHeaderSize = 24;
// A query is built inside a block of this size.
constexpr size_t kQueryBlockSize = 102400;
// The work memory a visibility query is given.
constexpr size_t kQueryWorkSize = 67584;
// The work memory a shadow-caster query is given.
constexpr size_t kShadowCasterWorkSize = 40975;
// Camera planes and extra clip planes a frustum holds.
constexpr int kMaxFrustumPlanes = 16;

enum TomeStatus
{
    kTomeLoaded = 0,
    kTomeDeprecated = 1, // not this kit's format or version
    kTomeDamaged = 2,    // this kit's format, but cut short or with indices out of range
};

enum QueryError
{
    kQueryOk = 0,
    kQueryOutOfMemory = 1, // the work memory or an index list is too small
    kQueryBadFrustum = 2,  // a plane or the position is not a finite number
};

struct Box
{
    float min[3];
    float max[3];
};

class Tome
{
public:
    // The tome read from the bytes, or null with the status saying why.
    static Tome* Load(const uint8_t* bytes, size_t size, TomeStatus* status = nullptr);
    // Whether the bytes are of another format than this kit's (their own test, without loading).
    static bool IsDeprecated(const uint8_t* bytes, size_t size);
    static void Free(Tome* tome) { delete tome; }

    // The tome's bytes as they were loaded.
    size_t GetSize() const { return m_Bytes.size(); }
    const uint8_t* GetData() const { return m_Bytes.data(); }

    int GetObjectCount() const { return int(m_ObjectCount); }
    uint32_t GetObjectUserIndex(int object) const;
    Box GetObjectBounds(int object) const;
    int GetGateCount() const { return int(m_GateCount); }
    uint32_t GetGateUserIndex(int gate) const;
    // Cells are the kit's clusters.
    int GetClusterCount() const { return int(m_CellCount); }
    Box GetClusterBounds(int cell) const;

    // Inside the kit: words per object and per cell bit set, and record offsets.
    uint32_t ObjectWords() const { return (m_ObjectCount + 31u) / 32u; }
    uint32_t CellWords() const { return (m_CellCount + 31u) / 32u; }
    uint32_t Word(size_t offset) const;
    float Float(size_t offset) const;
    size_t CellOffset(int cell) const { return m_CellOffsets[size_t(cell)]; }

private:
    Tome() = default;

    std::vector<uint8_t> m_Bytes;
    std::vector<size_t> m_CellOffsets;
    uint32_t m_ObjectCount = 0;
    uint32_t m_GateCount = 0;
    uint32_t m_CellCount = 0;
};

// Indices written by a query into storage its owner keeps.
struct IndexList
{
    IndexList(int* storage, int capacity)
        : data(storage)
        , capacity(capacity)
    {
    }
    int* data;
    int capacity;
    int count = 0;
};

// The camera as a query sees it: planes as (normal x, y, z, distance), a point p
// inside when n.p + d >= 0; the first six are the camera's, more are extra clip planes.
struct Frustum
{
    float planes[kMaxFrustumPlanes][4] = {};
    int planeCount = 0;
    float position[3] = {};
};

// What one visibility query found, for the box and light tests that follow it:
// the cells seen from the camera's cell, written into storage the owner keeps
// (one slot per cluster of the tome).
struct Visibility
{
    Visibility(int* clusterStorage, int clusterCapacity)
        : clusters(clusterStorage, clusterCapacity)
    {
    }
    IndexList clusters;
    Frustum frustum;
    bool insideCells = false; // false: the camera is outside every cell and nothing is hidden
    bool valid = false;
};

class Query
{
public:
    // A query over the tome, built inside the block (at least kQueryBlockSize bytes,
    // 16-byte aligned); null when the block is too small. Destroy before the tome.
    static Query* Create(const Tome& tome, void* block, size_t blockSize);
    static void Destroy(Query* query);

    // Bytes of a gate-state buffer for the tome: one bit per gate, set when open.
    static size_t GetGateStateSize(const Tome& tome) { return (size_t(tome.GetGateCount()) + 7u) / 8u; }
    static void SetGateState(uint8_t* states, int gate, bool open);
    // The buffer stays the owner's; null: every gate counts as open.
    void AttachGateStates(const uint8_t* states) { m_GateStates = states; }
    bool IsGateOpen(int gate) const;

    // The static objects seen through the frustum, in object order, into objects;
    // fills visibility for the tests below. On an error the lists are left empty.
    QueryError QueryPortalVisibility(const Frustum& frustum, Visibility& visibility, IndexList& objects, void* work,
                                     size_t workSize) const;
    // A box after a successful query: inside the frustum, and either outside every
    // cell or overlapping a cell that can be seen.
    bool IsBoxVisible(const Visibility& visibility, const float min[3], const float max[3]) const;
    // Keeps, in order, the lights whose sphere (centre x, y, z, radius; indexed by
    // the list's values) overlaps a cell that can be seen or lies outside every cell.
    QueryError QueryLightVisibility(const Visibility& visibility, const float (*spheres)[4], IndexList& lights) const;
    // After a successful query, the casters of a directional light (toLight points
    // at the light) whose shadow can fall on what the camera sees. A box is kept
    // when it is inside the frustum (the planes bounding where casters can reach
    // the view) and, swept away from the light while inside the camera's frustum,
    // overlaps a cell that can be seen or no cell at all; with the camera outside
    // every cell the frustum alone decides. staticCasters receives the static
    // objects, in object order; casters holds values indexing boxes and keeps, in
    // order, those that pass. On an error both lists are left empty.
    QueryError QueryShadowCasters(const Visibility& visibility, const Frustum& frustum, const float toLight[3], const Box* boxes,
                                  IndexList& casters, IndexList& staticCasters, void* work, size_t workSize) const;

    const Tome& GetTome() const { return m_Tome; }

private:
    explicit Query(const Tome& tome)
        : m_Tome(tome)
    {
    }
    // The first cell holding the point, or -1.
    int FindCell(const float point[3]) const;
    bool IsClusterVisible(const Visibility& visibility, int cell) const;
    bool IsShadowCasterVisible(const Visibility& visibility, const Frustum& frustum, const float direction[3],
                               const uint32_t* seenCells, const Box& box) const;

    const Tome& m_Tome;
    const uint8_t* m_GateStates = nullptr;
};
}
