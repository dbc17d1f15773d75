// Compression of rotation curves into packed bit vectors and back.
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Animation/AnimationClip.h"

namespace
{
const int kSlopeBits = 6;

// Writes the lowest bit first and may cross bytes: 3 bits starting at bit 7 put one into byte 0
// and two into byte 1. Bits are only ever set, so the data must be zeroed and large enough
// beforehand.
void WriteBits(std::vector<uint8_t>& data, uint64_t& bit, uint32_t value, int bits)
{
    for (int i = 0; i < bits; ++i, ++bit)
        if ((value >> i) & 1u)
            data[size_t(bit / 8)] |= uint8_t(1u << (bit % 8));
}

// The mirror of WriteBits. It does not check the length itself; DecodeQuaternions calls
// HasBytesFor first.
uint32_t ReadBits(const std::vector<uint8_t>& data, uint64_t& bit, int bits)
{
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i, ++bit)
        value |= uint32_t((data[size_t(bit / 8)] >> (bit % 8)) & 1u) << i;
    return value;
}

// The component after the left-out one, wrapping from 3 to 0, gets 9 bits so that the item fills
// 32: 3 + 9 + 10 + 10.
int ComponentBits(int component, int leftOut) { return component == (leftOut + 1) % 4 ? 9 : 10; }

// Rounds up to whole bytes, so 5 items of 6 bits need 30 bits and thus 4 bytes. The 64-bit product
// cannot overflow for 32-bit counts and the bit sizes used here.
bool HasBytesFor(const std::vector<uint8_t>& data, uint64_t items, uint64_t bits)
{
    return uint64_t(data.size()) >= (items * bits + 7) / 8;
}
}

void EncodeQuaternions(PackedBitVectorQuat& vector, const Quaternionf* quaternions, int count)
{
    vector.m_NumItems = uint32_t(count);
    vector.m_Data.assign(size_t(count) * 4, 0);
    uint64_t bit = 0;
    for (int i = 0; i < count; ++i)
    {
        const Quaternionf& q = quaternions[i];
        // The largest component is left out because the decoder rebuilds it as a square root,
        // which is most exact for a large result; in a unit quaternion it is at least 0.5 in size.
        // Ties keep the lower index.
        int leftOut = 0;
        float largest = std::fabs(q[0]);
        for (int k = 1; k < 4; ++k)
        {
            if (std::fabs(q[k]) > largest)
            {
                largest = std::fabs(q[k]);
                leftOut = k;
            }
        }
        // The sign goes into bit 2, since the square root only gives back the size: a negative
        // component 3 has header 7.
        WriteBits(vector.m_Data, bit, uint32_t(leftOut + (q[leftOut] < 0.0f ? 4 : 0)), 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == leftOut)
                continue;
            const int bits = ComponentBits(k, leftOut);
            float x = (q[k] + 1.0f) * 0.5f;
            // Written so that a NaN fails the first test and becomes 0; converting it or an
            // out-of-range value to an integer would be undefined.
            x = x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f;
            // The fraction is cut off, so 0 does not come back exactly: in 10 bits it is stored as
            // 511 of 1023 and decodes to about -0.001.
            WriteBits(vector.m_Data, bit, uint32_t(x * float((1u << bits) - 1)), bits);
        }
    }
}

bool DecodeQuaternions(const PackedBitVectorQuat& vector, Quaternionf* output)
{
    if (!HasBytesFor(vector.m_Data, vector.m_NumItems, 32))
        return false;
    uint64_t bit = 0;
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
    {
        const uint32_t header = ReadBits(vector.m_Data, bit, 3);
        const int leftOut = int(header & 3u);
        Quaternionf q;
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            if (k == leftOut)
                continue;
            const int bits = ComponentBits(k, leftOut);
            const uint32_t stored = ReadBits(vector.m_Data, bit, bits);
            q[k] = float(double(stored) / (double((1u << bits) - 1) * 0.5) - 1.0);
            sum += q[k] * q[k];
        }
        // Rounding can push the three stored components past 1 together.
        const float rest = 1.0f - sum;
        q[leftOut] = rest > 0.0f ? std::sqrt(rest) : 0.0f;
        if (header & 4u)
            q[leftOut] = -q[leftOut];
        output[i] = q;
    }
    return true;
}

// Stores each time as hundredths of a second minus the previous one: 0, 0.5 and 1.25 become 0, 50
// and 125, stored as 0, 50 and 75. The keys must be in time order for the differences to stay
// small.
void EncodeKeyTimes(PackedBitVectorInt& vector, const AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    // Starting from 0 means that only a curve with negative times is shifted, as unsigned steps
    // cannot hold them; a curve starting at 1 s keeps 100 as its first step.
    float first = 0.0f;
    for (int i = 0; i < count; ++i)
        first = std::min(first, curve.GetKey(i).time);
    std::vector<uint32_t> steps(static_cast<size_t>(count));
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t q = uint32_t((curve.GetKey(i).time - first) * 100.0f);
        steps[size_t(i)] = q - previous;
        previous = q;
    }
    vector.PackUInt32(steps.data(), count);
}

void CompressRotationCurve(CompressedAnimationCurve& output, const QuaternionCurve& curve)
{
    const AnimationCurveQuat& keys = curve.curve;
    const int n = keys.GetKeyCount();
    EncodeKeyTimes(output.m_Times, keys);

    std::vector<Quaternionf> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        values[size_t(i)] = keys.GetKey(i).value;
    EncodeQuaternions(output.m_Values, values.data(), n);

    // All in slopes come first, then all out slopes: with 3 keys they fill 0 to 11 and 12 to 23.
    // When the two halves are equal only the first is packed, and the item count, 4n or 8n, tells
    // the decoder which case it has.
    std::vector<float> slopes(size_t(8) * size_t(n));
    bool sameSlopes = true;
    for (int i = 0; i < n; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = keys.GetKey(i);
        for (int k = 0; k < 4; ++k)
        {
            slopes[size_t(4 * i + k)] = key.inSlope[k];
            slopes[size_t(4 * (n + i) + k)] = key.outSlope[k];
            sameSlopes = sameSlopes && key.inSlope[k] == key.outSlope[k];
        }
    }
    const int slopeCount = sameSlopes ? 4 * n : 8 * n;
    output.m_Slopes.PackFloats(slopes.data(), 1, 4, slopeCount, kSlopeBits, false);
    output.m_PreInfinity = keys.GetPreInfinityInternal();
    output.m_PostInfinity = keys.GetPostInfinityInternal();
    output.m_Path = curve.path;
}

bool DecompressRotationCurve(const CompressedAnimationCurve& record, QuaternionCurve& curve)
{
    // The keys are cleared before any check, so each early return leaves an empty curve that
    // already has its path.
    curve.curve.Assign(nullptr, nullptr);
    curve.path = record.m_Path;
    // The key count of the times is the measure for the other two vectors, whose counts are
    // checked against it before anything is allocated or indexed by it.
    const uint32_t n = record.m_Times.m_NumItems;
    const PackedBitVectorFloat& slopes = record.m_Slopes;
    // Counts that disagree or data shorter than its items: nothing is decoded past the keys.
    if (!record.m_Times.IsConsistent() || record.m_Values.m_NumItems != n ||
        (uint64_t(slopes.m_NumItems) != 4ull * n && uint64_t(slopes.m_NumItems) != 8ull * n) || slopes.m_BitSize > 32 ||
        !HasBytesFor(slopes.m_Data, slopes.m_NumItems, slopes.m_BitSize))
        return false;

    std::vector<uint32_t> steps(n);
    record.m_Times.UnpackUInt32(steps.data());
    std::vector<Quaternionf> values(n);
    if (!DecodeQuaternions(record.m_Values, values.data()))
        return false;
    std::vector<float> slopeValues(slopes.m_NumItems);
    slopes.UnpackFloats(slopeValues.data(), 1, 4, 0, -1);

    std::vector<KeyframeTpl<Quaternionf>> keys(n);
    uint32_t sum = 0;
    const bool separateOut = uint64_t(slopes.m_NumItems) == 8ull * n;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Undoes the differences with a running sum: steps 0, 50 and 75 give 0, 50 and 125, which
        // are 0, 0.5 and 1.25 s.
        sum += steps[i];
        KeyframeTpl<Quaternionf>& key = keys[i];
        key.time = float(double(sum) * 0.01);
        key.value = values[i];
        for (int k = 0; k < 4; ++k)
        {
            key.inSlope[k] = slopeValues[size_t(4 * i + k)];
            key.outSlope[k] = separateOut ? slopeValues[size_t(4 * (n + i) + k)] : key.inSlope[k];
        }
    }
    // Differences that wrap around 32 bits can put keys out of order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    curve.curve.Assign(keys.data(), keys.data() + n);
    curve.curve.SetPreInfinityInternal(record.m_PreInfinity);
    curve.curve.SetPostInfinityInternal(record.m_PostInfinity);
    curve.curve.InvalidateCache();
    return true;
}
