// Reading a tome: the format test, and a load that checks every count, box,
// bit and gate index against the bytes before anything uses them.
#include "Platform/Occlusion/OcclusionKit.h"

#include <cmath>
#include <cstring>

namespace OcclusionKit
{
namespace
{
const uint8_t kMagic[4] = {'N', 'T', 'O', 'M'};
// Four bytes of user index followed by the 24 byte box that IsValidBox reads.
const size_t kRecordSize = 28; // user index and box
const size_t kBoxSize = 24;
// Limits far above any baked level; they keep the size arithmetic small.
const uint32_t kMaxObjects = 1u << 24;
const uint32_t kMaxCells = 1u << 16;
const uint32_t kMaxGates = 1u << 16;

// Puts the word together byte by byte, lowest first, so neither the host's byte order nor the
// alignment of the pointer matters. The bytes 1, 2, 0, 0 give 513.
uint32_t ReadWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

float ReadFloat(const uint8_t* bytes)
{
    const uint32_t word = ReadWord(bytes);
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// A box is three lows followed by three highs. Equal low and high pass, so a flat box is valid.
bool IsValidBox(const uint8_t* bytes)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = ReadFloat(bytes + 4 * axis);
        const float high = ReadFloat(bytes + 12 + 4 * axis);
        // The finite tests are needed beside the comparison: with a NaN, low > high is false and
        // the box would pass.
        if (!std::isfinite(low) || !std::isfinite(high) || low > high)
            return false;
    }
    return true;
}

// A bit set of words naming only indices below count.
bool IsValidBits(const uint8_t* bytes, uint32_t words, uint32_t count)
{
    // A count that is a multiple of 32 fills its last word completely, so there are no spare bits
    // to test.
    if (words == 0 || count % 32u == 0)
        return true;
    // For a count of 35 there are two words and 35 % 32 is 3, so the last word may use bits 0 to 2
    // and the rest must be zero.
    const uint32_t last = ReadWord(bytes + 4 * size_t(words - 1));
    return (last >> (count % 32u)) == 0;
}
}

// Null, short or foreign bytes count as deprecated too, not just another version. No more than the
// first eight bytes are looked at, so a false result says nothing about the rest.
bool Tome::IsDeprecated(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < 8 || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0)
        return true;
    return ReadWord(bytes + 4) != kTomeVersion;
}

Tome* Tome::Load(const uint8_t* bytes, size_t size, TomeStatus* status)
{
    TomeStatus ignored;
    TomeStatus& result = status != nullptr ? *status : ignored;
    if (IsDeprecated(bytes, size))
    {
        result = kTomeDeprecated;
        return nullptr;
    }
    // Set ahead of the checks so that every early return below reports damage; the last lines of
    // the load replace it.
    result = kTomeDamaged;
    if (size < kTomeHeaderSize || ReadWord(bytes + 8) != size)
        return nullptr;
    const uint32_t objects = ReadWord(bytes + 12);
    const uint32_t gates = ReadWord(bytes + 16);
    const uint32_t cells = ReadWord(bytes + 20);
    if (objects > kMaxObjects || gates > kMaxGates || cells > kMaxCells)
        return nullptr;
    // Every size below stays far under 2^63 with the limits above.
    const uint64_t objectWords = (uint64_t(objects) + 31u) / 32u;
    const uint64_t cellWords = (uint64_t(cells) + 31u) / 32u;
    uint64_t offset = kTomeHeaderSize;
    if (offset + (uint64_t(objects) + gates) * kRecordSize > size)
        return nullptr;
    for (uint64_t i = 0; i < uint64_t(objects) + gates; ++i)
        if (!IsValidBox(bytes + offset + i * kRecordSize + 4))
            return nullptr;
    offset += (uint64_t(objects) + gates) * kRecordSize;

    std::vector<size_t> cellOffsets;
    cellOffsets.reserve(cells);
    // One cell set and one object set, objects first. Cells and their links both end in such a
    // pair.
    const uint64_t bitsSize = 4 * (objectWords + cellWords);
    for (uint32_t cell = 0; cell < cells; ++cell)
    {
        // The size test stands first because the box may be read only once its bytes are known to
        // exist.
        if (offset + kBoxSize + 4 + bitsSize > size || !IsValidBox(bytes + offset))
            return nullptr;
        cellOffsets.push_back(size_t(offset));
        const uint32_t links = ReadWord(bytes + offset + kBoxSize);
        const uint8_t* bits = bytes + offset + kBoxSize + 4;
        if (!IsValidBits(bits, uint32_t(objectWords), objects) ||
            !IsValidBits(bits + 4 * objectWords, uint32_t(cellWords), cells))
            return nullptr;
        offset += kBoxSize + 4 + bitsSize;
        // The test above keeps offset within size, so the subtraction can't wrap. Checking the
        // whole run of links here lets the loop below read without a size test of its own.
        if (uint64_t(links) * (4 + bitsSize) > size - offset)
            return nullptr;
        for (uint32_t link = 0; link < links; ++link)
        {
            if (ReadWord(bytes + offset) >= gates)
                return nullptr;
            const uint8_t* linkBits = bytes + offset + 4;
            if (!IsValidBits(linkBits, uint32_t(objectWords), objects) ||
                !IsValidBits(linkBits + 4 * objectWords, uint32_t(cellWords), cells))
                return nullptr;
            offset += 4 + bitsSize;
        }
    }
    // Bytes left over after the last cell make the tome damaged as well.
    if (offset != size)
        return nullptr;

    // Created after the last check, so no failure path has to free it. The caller owns the result,
    // and since the bytes are copied, the input buffer may go away afterwards.
    Tome* tome = new Tome();
    tome->m_Bytes.assign(bytes, bytes + size);
    tome->m_CellOffsets = std::move(cellOffsets);
    tome->m_ObjectCount = objects;
    tome->m_GateCount = gates;
    tome->m_CellCount = cells;
    result = kTomeLoaded;
    return tome;
}

// There is no range check here: callers must pass offsets inside the bytes that Load accepted.
uint32_t Tome::Word(size_t offset) const { return ReadWord(m_Bytes.data() + offset); }

float Tome::Float(size_t offset) const { return ReadFloat(m_Bytes.data() + offset); }

uint32_t Tome::GetObjectUserIndex(int object) const { return Word(kTomeHeaderSize + size_t(object) * kRecordSize); }

uint32_t Tome::GetGateUserIndex(int gate) const
{
    // Gate records follow the object records in one array. With 10 objects, gate 2 is record 12,
    // which starts 336 bytes after the header.
    return Word(kTomeHeaderSize + (size_t(m_ObjectCount) + size_t(gate)) * kRecordSize);
}

namespace
{
Box BoxAt(const Tome& tome, size_t offset)
{
    Box box;
    for (int axis = 0; axis < 3; ++axis)
    {
        box.min[axis] = tome.Float(offset + 4 * size_t(axis));
        box.max[axis] = tome.Float(offset + 12 + 4 * size_t(axis));
    }
    return box;
}
}

// The 4 skips the user index at the front of the record; a cell starts directly with its box.
Box Tome::GetObjectBounds(int object) const { return BoxAt(*this, kTomeHeaderSize + size_t(object) * kRecordSize + 4); }

Box Tome::GetClusterBounds(int cell) const { return BoxAt(*this, CellOffset(cell)); }
}
