// Keys and lookups of the voxel collision cache.
#include "Runtime/Core/Utilities/VoxelCollisionCache.h"

#include <cmath>
#include <cstdint>
#include "Runtime/Core/Files/MurmurHash.h"

namespace
{
const uint64_t kSeed = (static_cast<uint64_t>(0xDEADBEEFu) << 32) | 0x186726FEu;

// Floors outside the int range (and NaN) saturate instead of overflowing.
int32_t ToCell(float value)
{
    const float cell = std::floor(value);
    // The negated comparison is also true for NaN, which therefore becomes INT32_MIN. Both limits
    // are tested before the cast, because converting an out-of-range float to an integer is
    // undefined.
    if (!(cell > -2147483648.0f))
        return INT32_MIN;
    if (cell >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(cell);
}

uint32_t DirectionIndex(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // Ties go to x, then to y: (1, 1, 0) gives 0. A zero vector gives 1, as its x is not above 0.
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}
}

uint64_t VoxelCollisionCache::CellKey(int32_t x, int32_t y, int32_t z, uint32_t directionIndex)
{
    const int32_t cell[3] = {x, y, z};
    const uint64_t hash = ComputeMurmurHash64(cell, sizeof(cell), kSeed);
    // The index is at most 5 and changes only the low three bits, so a cell's six directions get
    // distinct keys but share the high half, and with it the start bucket that HighHalf picks.
    return hash ^ directionIndex;
}

uint64_t VoxelCollisionCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize)
{
    // With a voxel size of 0.5, position (1.2, 3, -0.1) falls in cell (2, 1, -1). The size is not
    // part of the key, so Insert and Find must be given the same one.
    return CellKey(ToCell(position.x / voxelSize), ToCell(position.y / (4.0f * voxelSize)), ToCell(position.z / voxelSize),
                   DirectionIndex(direction));
}

// The table needs a key that marks free buckets; setting it here puts it in place before the first
// Insert or Find.
VoxelCollisionCache::VoxelCollisionCache() { m_Table.SetEmptyKey(CellKey(2147483647, 2147483647, 2147483647, 0)); }

bool VoxelCollisionCache::Insert(const Vector3f& position, const Vector3f& direction, const VoxelCollisionResult& result,
                                 int value1, int value2, float voxelSize)
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    const Payload payload = {result, value1, value2};
    auto inserted = m_Table.Insert(key, payload);
    // When the key is already present its payload is replaced, so the latest result wins. The end
    // check keeps the iterator from being dereferenced when it points to no entry.
    if (!inserted.second && inserted.first != m_Table.end())
        inserted.first->second = payload;
    return true;
}

bool VoxelCollisionCache::Find(const Vector3f& position, const Vector3f& direction, VoxelCollisionResult& result, int& value1,
                               int& value2, float voxelSize) const
{
    auto it = m_Table.Find(ComputeKey(position, direction, voxelSize));
    // A miss returns before the outputs are written, so they keep the caller's values.
    if (it == m_Table.end())
        return false;
    result = it->second.result;
    value1 = it->second.value1;
    value2 = it->second.value2;
    return true;
}
