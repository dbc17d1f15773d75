// ProximityGrid: a fixed pool of cell entries chained from hashed buckets.
#include "Runtime/NavMesh/ProximityGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// Files ids under the grid cells their rectangles overlap and finds them again by rectangle.
// AddItem takes entries from the pool in order and puts each at the front of its bucket's chain;
// QueryItems walks the chains of the cells it covers and skips entries whose cell merely shares
// the bucket. Init must come first, and Clear begins a new filling, because stored cell
// coordinates are meaningless under another cell size. The marker below ends a chain and also
// means a free place in the table QueryItems keeps.
const uint16_t kEnd = 0xFFFF;
}

bool ProximityGrid::Init(int n)
{
    // With at most 65535 entries the highest index is 65534, so no entry's index can equal the end
    // marker.
    m_PoolSize = std::clamp(n, 1, 65535);
    m_BucketCount = 1;
    // Hash masks with the bucket count less one, which needs a power of two: 100 entries get 128
    // buckets.
    while (m_BucketCount < m_PoolSize)
        m_BucketCount *= 2;
    m_Pool.assign(size_t(m_PoolSize), Item{});
    m_Buckets.assign(size_t(m_BucketCount), kEnd);
    m_PoolHead = 0;
    ResetBounds();
    m_InvCellSizeX = m_InvCellSizeZ = 1.0f;
    return true;
}

void ProximityGrid::ResetBounds()
{
    // The bounds start inverted, so a query on an empty grid is clipped to a range from 65535 down
    // to -65535 and its loops do not run.
    m_MinX = m_MinZ = 65535;
    m_MaxX = m_MaxZ = -65535;
}

void ProximityGrid::Clear(float cellSizeX, float cellSizeZ)
{
    std::fill(m_Buckets.begin(), m_Buckets.end(), kEnd);
    m_PoolHead = 0;
    ResetBounds();
    m_InvCellSizeX = 1.0f / cellSizeX;
    m_InvCellSizeZ = 1.0f / cellSizeZ;
}

void ProximityGrid::AddItem(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    const int x0 = int(std::floor(minX * m_InvCellSizeX)), z0 = int(std::floor(minZ * m_InvCellSizeZ));
    const int x1 = int(std::floor(maxX * m_InvCellSizeX)), z1 = int(std::floor(maxZ * m_InvCellSizeZ));
    m_MinX = std::min(m_MinX, x0);
    m_MinZ = std::min(m_MinZ, z0);
    m_MaxX = std::max(m_MaxX, x1);
    m_MaxZ = std::max(m_MaxZ, z1);
    for (int z = z0; z <= z1; ++z)
    {
        for (int x = x0; x <= x1; ++x)
        {
            if (m_PoolHead >= m_PoolSize)
                return;
            const int bucket = Hash(x, z);
            m_Pool[size_t(m_PoolHead)] = Item{id, m_Buckets[size_t(bucket)], int16_t(x), int16_t(z)};
            m_Buckets[size_t(bucket)] = uint16_t(m_PoolHead);
            ++m_PoolHead;
        }
    }
}

int ProximityGrid::QueryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds, unsigned flags) const
{
    const int x0 = std::max(int(std::floor(minX * m_InvCellSizeX)), m_MinX);
    const int z0 = std::max(int(std::floor(minZ * m_InvCellSizeZ)), m_MinZ);
    const int x1 = std::min(int(std::floor(maxX * m_InvCellSizeX)), m_MaxX);
    const int z1 = std::min(int(std::floor(maxZ * m_InvCellSizeZ)), m_MaxZ);
    int count = 0;
    // The ids already in the output, for the duplicate test of a walk over
    // several cells: open addressing over twice the largest output.
    const int kSeenSize = 128;
    uint16_t seen[kSeenSize];
    const bool useSeen = maxIds <= kSeenSize / 2;
    if (useSeen)
        std::fill(seen, seen + kSeenSize, kEnd);
    auto firstTime = [&](uint16_t id) {
        if (!useSeen)
            return std::find(ids, ids + count, id) == ids + count;
        // At most 64 ids enter the 128 places, so the probe meets either the id or a free place
        // and ends.
        for (unsigned slot = (id * 40503u) & (kSeenSize - 1);; slot = (slot + 1) & (kSeenSize - 1))
        {
            if (seen[slot] == id)
                return false;
            if (seen[slot] == kEnd)
            {
                seen[slot] = id;
                return true;
            }
        }
    };
    auto walk = [&](int x, int z, bool unique) {
        for (uint16_t i = m_Buckets[size_t(Hash(x, z))]; i != kEnd && count < maxIds; i = m_Pool[i].next)
        {
            const Item& item = m_Pool[i];
            if (item.x != x || item.z != z)
                continue;
            if (unique && !firstTime(item.id))
                continue;
            ids[count++] = item.id;
        }
    };
    // An id added once has one entry per cell, so a walk of a single cell needs no duplicate test.
    if (x0 == x1 && z0 == z1)
    {
        walk(x0, z0, false);
        return count;
    }
    for (int row = 0; row <= z1 - z0 && count < maxIds; ++row)
    {
        const int z = (flags & 2u) != 0 ? z1 - row : z0 + row;
        for (int column = 0; column <= x1 - x0 && count < maxIds; ++column)
            walk((flags & 1u) != 0 ? x1 - column : x0 + column, z, true);
    }
    return count;
}
