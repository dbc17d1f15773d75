// The crowd's spatial hash: items (agents and obstacles by id) entered into the
// cells their swept rectangles cover, queried by rectangle. Cells are as large as
// the largest swept item, so each item covers at most four.
#pragma once

#include <cstdint>
#include <vector>

class ProximityGrid
{
public:
    // Room for n cell entries (at most 65535); false when out of memory.
    bool Init(int n);
    void Clear(float cellSizeX, float cellSizeZ);
    // Entries past the pool's size are dropped silently.
    void AddItem(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    // flags bit 0 walks columns from high x down, bit 1 rows from high z down.
    int QueryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds, unsigned flags) const;
    int GetPoolSize() const { return m_PoolSize; }

private:
    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t z;
    };
    int Hash(int x, int z) const
    {
        return int((uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u) & uint32_t(m_BucketCount - 1));
    }
    void ResetBounds();

    float m_InvCellSizeX = 1.0f;
    float m_InvCellSizeZ = 1.0f;
    std::vector<Item> m_Pool;
    int m_PoolHead = 0;
    int m_PoolSize = 0;
    std::vector<uint16_t> m_Buckets;
    int m_BucketCount = 0;
    int m_MinX = 65535, m_MinZ = 65535, m_MaxX = -65535, m_MaxZ = -65535;
};
