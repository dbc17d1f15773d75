// Vertex welding through a chained hash of the positions' bit patterns.
#include "Runtime/Physics/VertexWelding.h"

#include <cstring>

namespace
{
// Copies the bits out with memcpy, as reading a float through an integer pointer is undefined
// behaviour.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t PositionHash(const Vector3f& p)
{
    // The odd multipliers keep a flipped sign bit in bit 31, which the mask drops. So 0 and -0,
    // which compare equal, also land in the same bucket.
    uint32_t h = (Bits(p.x) + 11u * Bits(p.y) - 17u * Bits(p.z)) & 0x7FFFFFFFu;
    return h ^ (h >> 12) ^ (h >> 22);
}
}

// Positions A, B, A give remap 0, 1, 0 and the list A, B; indices 2, 1, 0 then become 0, 1, 0.
bool WeldVertices(std::vector<Vector3f>& positions, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap)
{
    const size_t count = positions.size();
    size_t tableSize = 1;
    // A power of two lets the mask replace a modulo: 5 vertices give 8 buckets and mask 7.
    while (tableSize < count)
        tableSize <<= 1;
    const uint32_t mask = static_cast<uint32_t>(tableSize - 1);
    std::vector<int32_t> heads(tableSize, -1);
    std::vector<int32_t> links(count, -1);
    remap.resize(count);

    // Unique positions are compacted in place, so the originals are copied first.
    const std::vector<Vector3f> source = positions;
    size_t unique = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f& p = source[i];
        const uint32_t bucket = PositionHash(p) & mask;
        int32_t k = heads[bucket];
        // Chains hold places in the compacted list. NaN never equals itself, so such vertices stay
        // separate.
        while (k != -1 && !(positions[k].x == p.x && positions[k].y == p.y && positions[k].z == p.z))
            k = links[k];
        if (k != -1)
        {
            remap[i] = static_cast<uint16_t>(k);
            continue;
        }
        remap[i] = static_cast<uint16_t>(unique);
        positions[unique] = p;
        links[unique] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(unique);
        ++unique;
    }
    if (unique == count)
        return false;
    positions.resize(unique);
    for (uint16_t& index : indices)
        index = remap[index];
    return true;
}
