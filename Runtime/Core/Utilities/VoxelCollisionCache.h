// The particle world-collision cache: ray-cast results remembered per voxel
// cell (four times taller than wide) and dominant direction.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/HashMap.h"

// The stored result: four 32-bit values the cache never interprets.
struct VoxelCollisionResult
{
    uint32_t values[4];
};

class VoxelCollisionCache
{
public:
    VoxelCollisionCache();

    // Stores or overwrites the entry of the position's cell and direction; true.
    bool Insert(const Vector3f& position, const Vector3f& direction, const VoxelCollisionResult& result, int value1, int value2,
                float voxelSize);
    // Copies the stored values out when the cell and direction have an entry.
    bool Find(const Vector3f& position, const Vector3f& direction, VoxelCollisionResult& result, int& value1, int& value2,
              float voxelSize) const;

    size_t GetCount() const { return m_Table.Size(); }
    size_t GetBucketCount() const { return m_Table.GetBucketCount(); }

    // The key of a cell and direction index (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z).
    static uint64_t CellKey(int32_t x, int32_t y, int32_t z, uint32_t directionIndex);
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize);

private:
    struct Payload
    {
        VoxelCollisionResult result;
        int32_t value1;
        int32_t value2;
    };
    // The key is already a hash: its high half picks the start bucket.
    struct HighHalf
    {
        uint32_t operator()(uint64_t key) const { return static_cast<uint32_t>(key >> 32); }
    };

    mutable DenseHashMap<uint64_t, Payload, HighHalf> m_Table;
};
