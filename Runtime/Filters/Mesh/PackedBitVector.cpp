// Packing and unpacking of bit vectors, in single precision for the floats.
#include "Runtime/Filters/Mesh/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Appends values of `bits` bits to zero-filled data, at most 8 bits per step.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& data)
        : m_Data(data)
    {
    }
    // Bits are ORed in, so the target bytes have to be 0, and the caller has to have sized the
    // data for all items, as no bound is checked here. Writing 45 (101101) in 6 bits at bit 5 puts
    // its low three bits, 5, at the top of this byte (5 << 5 = 160) and the other three, also 5,
    // at the bottom of the next.
    void Write(uint32_t value, int bits)
    {
        int done = 0;
        while (done < bits)
        {
            // Ends at the byte's edge or the value's, so take is 1 to 8 and the shift for the mask
            // stays in range.
            const int take = std::min(8 - m_Bit, bits - done);
            const uint32_t part = (value >> done) & ((1u << take) - 1u);
            m_Data[m_Byte] |= uint8_t(part << m_Bit);
            done += take;
            m_Bit += take;
            if (m_Bit == 8)
            {
                m_Bit = 0;
                ++m_Byte;
            }
        }
    }

private:
    std::vector<uint8_t>& m_Data;
    size_t m_Byte = 0;
    int m_Bit = 0;
};

// The counterpart of BitWriter, which can start at any bit. It keeps a reference, so the data has
// to outlive it.
class BitReader
{
public:
    BitReader(const std::vector<uint8_t>& data, uint64_t firstBit)
        : m_Data(data)
        , m_Byte(size_t(firstBit / 8))
        , m_Bit(int(firstBit % 8))
    {
    }
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        int done = 0;
        while (done < bits)
        {
            const int take = std::min(8 - m_Bit, bits - done);
            // Past the end of the data zeros are delivered instead of reading outside the vector.
            const uint32_t byte = m_Byte < m_Data.size() ? m_Data[m_Byte] : 0u;
            value |= ((byte >> m_Bit) & ((1u << take) - 1u)) << done;
            done += take;
            m_Bit += take;
            if (m_Bit == 8)
            {
                m_Bit = 0;
                ++m_Byte;
            }
        }
        return value;
    }

private:
    const std::vector<uint8_t>& m_Data;
    size_t m_Byte;
    int m_Bit;
};

// Rounded up to whole bytes: 3 items of 5 bits are 15 bits and take 2. The product is 64-bit,
// since the item count alone may fill 32.
size_t DataBytes(uint64_t items, int bits) { return size_t((items * uint64_t(bits) + 7) / 8); }

int BitLength(uint32_t value)
{
    int bits = 0;
    // Testing for 32 first avoids a shift by the full width, which is undefined. 0 gives 0, 5
    // gives 3.
    while (bits < 32 && (value >> bits) != 0)
        ++bits;
    return bits;
}
}

void PackedBitVectorFloat::PackFloats(const float* source, int itemsPerChunk, int chunkStride, int chunkCount, int bits,
                                      bool adjustToRange)
{
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    const uint8_t* chunk = reinterpret_cast<const uint8_t*>(source);
    for (int c = 0; c < chunkCount; ++c, chunk += chunkStride)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            float v;
            std::memcpy(&v, chunk + 4 * i, 4);
            lowest = v < lowest ? v : lowest;
            highest = v > highest ? v : highest;
        }
    m_Range = highest - lowest;
    m_Start = lowest;
    // Keeps the step size roughly constant whatever the range: with 10 bits, a range of 8 adds 3
    // and steps by 8 / 8191, close to the 1 / 1023 of a range of 1. Ranges below 1 lose bits.
    // Range 0 is left out because its logarithm is minus infinity.
    if (adjustToRange && m_Range > 0.0f)
        bits += int(std::ceil(std::log2(m_Range)));
    bits = std::clamp(bits, 0, 32);
    m_NumItems = uint32_t(itemsPerChunk) * uint32_t(chunkCount);
    m_BitSize = uint8_t(bits);
    // Zero-filled because the writer only sets bits.
    m_Data.assign(DataBytes(m_NumItems, bits), 0);
    const double scaleValue = bits == 32 ? 4294967295.0 : double((1ull << bits) - 1);
    const float scale = float(scaleValue);
    // For constant input the range is 0 and this is infinite; 0 times infinity is NaN, which
    // becomes 0 below, and unpacking then gives m_Start again.
    const float inverse = 1.0f / m_Range;
    BitWriter writer(m_Data);
    chunk = reinterpret_cast<const uint8_t*>(source);
    for (int c = 0; c < chunkCount; ++c, chunk += chunkStride)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            float v;
            std::memcpy(&v, chunk + 4 * i, 4);
            float t = (v - m_Start) * inverse;
            t = t >= 0.0f ? (t <= 1.0f ? t : 1.0f) : 0.0f; // NaN fails both tests: 0
            // Truncated toward zero; a float of 2^32 - 1 rounds up to 2^32, so the top value is clamped.
            const double q = std::min(double(t * scale), scaleValue);
            // Values 0 to 3 in 2 bits have a scale of 3, so 2.5 is stored as 2 and comes back as
            // 2.0.
            writer.Write(uint32_t(q), bits);
        }
}

void PackedBitVectorFloat::UnpackFloats(float* destination, int itemsPerChunk, int chunkStride, int first, int chunkCount) const
{
    if (itemsPerChunk <= 0 || first < 0)
        return;
    // Whole chunks of the entire vector, not of what follows `first`; the item test in the loop
    // ends the work earlier when needed.
    if (chunkCount < 0)
        chunkCount = int(m_NumItems / uint32_t(itemsPerChunk));
    const int bits = std::min<int>(m_BitSize, 32);
    const float scale = bits == 32 ? 4294967295.0f : float((1ull << bits) - 1);
    const float inverse = 1.0f / m_Range;
    const float divisor = scale * inverse;
    const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : uint32_t((1ull << bits) - 1);
    BitReader reader(m_Data, uint64_t(first) * uint64_t(bits));
    uint64_t item = uint64_t(first);
    uint8_t* chunk = reinterpret_cast<uint8_t*>(destination);
    for (int c = 0; c < chunkCount; ++c, chunk += chunkStride)
        for (int i = 0; i < itemsPerChunk; ++i, ++item)
        {
            // The rest of the destination keeps its former contents.
            if (item >= m_NumItems)
                return;
            const uint32_t q = reader.Read(bits) & mask;
            // A bit size of 0 holds no information: every item is the start.
            const float v = bits == 0 ? m_Start : float(q) / divisor + m_Start;
            std::memcpy(chunk + 4 * i, &v, 4);
        }
}

void PackedBitVectorInt::PackUInt32(const uint32_t* values, int count)
{
    uint32_t highest = 0;
    for (int i = 0; i < count; ++i)
        highest = std::max(highest, values[i]);
    // The largest value sets the width for all: 3, 9 and 4 take 4 bits each.
    const int bits = BitLength(highest);
    m_NumItems = uint32_t(std::max(count, 0));
    m_BitSize = uint8_t(bits);
    m_Data.assign(DataBytes(m_NumItems, bits), 0);
    BitWriter writer(m_Data);
    for (int i = 0; i < count; ++i)
        writer.Write(values[i], bits);
}

void PackedBitVectorInt::PackUInt16(const uint16_t* values, int count)
{
    // Widened so that both integer widths share one packing; a negative count becomes an empty
    // vector.
    std::vector<uint32_t> wide(values, values + std::max(count, 0));
    PackUInt32(wide.data(), count);
}

void PackedBitVectorInt::UnpackUInt32(uint32_t* destination) const
{
    const int bits = std::min<int>(m_BitSize, 32);
    BitReader reader(m_Data, 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        destination[i] = bits == 0 ? 0u : reader.Read(bits);
}

void PackedBitVectorInt::UnpackUInt16(uint16_t* destination) const
{
    std::vector<uint32_t> wide(m_NumItems);
    UnpackUInt32(wide.data());
    // Values wider than 16 bits keep their low 16.
    for (uint32_t i = 0; i < m_NumItems; ++i)
        destination[i] = uint16_t(wide[i]);
}

// The bit size is tested first, and data longer than needed is accepted. With a bit size of 0 no
// data is needed, whatever the count.
bool PackedBitVectorInt::IsConsistent() const { return m_BitSize <= 32 && m_Data.size() >= DataBytes(m_NumItems, m_BitSize); }
