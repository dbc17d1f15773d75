// Offset blob writing: aligned structure placement, self-relative offsets and
// sharing of identical sub-blocks.
#include "Runtime/Serialization/OffsetBlobWriter.h"

#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Lays out nested structures in one byte array and links them by relative offsets. PushData
// appends zeroed space and opens a context, whose cursor moves on with each value or offset
// written. WriteOffsetPtr stores the distance before the target exists, so the next PushData has
// to use the same alignment and nothing may be appended in between. ShareIdenticalTarget runs once
// the target is complete and relies on the target being the last thing in the array.
size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

uint32_t SwapBytes32(uint32_t value) { return __builtin_bswap32(value); }

void Store32(std::vector<uint8_t>& array, size_t position, uint32_t value) { std::memcpy(array.data() + position, &value, 4); }
}

OffsetBlobWriter::OffsetBlobWriter(std::vector<uint8_t>& output, uint32_t flags, int targetPlatform)
    : TransferBase(flags)
    , m_Reserved(0)
    , m_Output(output)
    , m_TargetPlatform(targetPlatform)
    , m_PendingTarget(false)
    , m_ShareIdenticalData(false)
    , m_Use64BitOffsets(targetPlatform == 19 || targetPlatform == 22 || targetPlatform == 24 || targetPlatform == 25)
    , m_Swap((flags & kSwapEndianess) != 0)
{
}

void OffsetBlobWriter::PushData(size_t size, const void* source, size_t alignment)
{
    // At array size 13 and alignment 8 the structure starts at 16, and the 3 bytes between are
    // zero padding.
    size_t start = RoundUp(m_Output.size(), alignment);
    m_Context.push_back(Context{start, 0, source, size});
    m_Output.resize(start + size, 0);
    m_PendingTarget = false;
}

void OffsetBlobWriter::WriteOffsetPtr(bool hasTarget, OffsetPtrResult* out, size_t alignment)
{
    m_PendingTarget = hasTarget;
    Context& top = m_Context.back();
    // The same rounding as in PushData predicts the target's place. With 20 bytes written,
    // alignment 8 and the field at 4, the target is 24 and the stored offset is 20.
    size_t target = RoundUp(m_Output.size(), alignment);
    size_t field = top.start + top.written;

    WriteOffset(field, hasTarget ? static_cast<uint32_t>(target - field) : 0u, 0u);

    if (out != nullptr)
    {
        // The third value is the array size before rounding, so dropping a duplicate target also
        // drops the padding in front of it.
        if (hasTarget)
            *out = OffsetPtrResult{field, target, m_Output.size()};
        else
            *out = OffsetPtrResult{kNoTargetPosition, kNoTargetPosition, kNoTargetPosition};
    }

    top.written += m_Use64BitOffsets ? 8 : 4;
    // Without a target the in-memory layout keeps 8 bytes per offset pointer.
    if (HasNoTarget())
        top.written += 4;
}

void OffsetBlobWriter::WriteOffset(size_t position, uint32_t low, uint32_t high)
{
    size_t width = m_Use64BitOffsets ? 8 : 4;
    if (position > m_Output.size() || m_Output.size() - position < width)
    {
        AssertString("Offset pointer lies outside its structure");
        return;
    }
    if (m_Use64BitOffsets)
    {
        if (m_Swap)
        {
            // Swapped halves holding swapped bytes amount to one 8-byte value in reversed byte
            // order.
            Store32(m_Output, position, SwapBytes32(high));
            Store32(m_Output, position + 4, SwapBytes32(low));
        }
        else
        {
            Store32(m_Output, position, low);
            Store32(m_Output, position + 4, high);
        }
    }
    else
        Store32(m_Output, position, m_Swap ? SwapBytes32(low) : low);
}

void OffsetBlobWriter::ShareIdenticalTarget(const OffsetPtrResult& result, size_t step)
{
    if (!m_ShareIdenticalData || result.targetPosition == kNoTargetPosition || result.targetPosition == 0)
        return;
    if (step == 0 || result.targetPosition > m_Output.size() || result.lengthBeforeTarget > result.targetPosition)
        return;

    size_t target = result.targetPosition;
    size_t length = m_Output.size() - target;
    const uint8_t* data = m_Output.data();
    for (size_t s = 0; s < target; s += step)
    {
        if (std::memcmp(data + s, data + target, length) != 0)
            continue;
        // An earlier match gives a negative distance: field 40 and match 16 give -24, stored as
        // low 0xFFFFFFE8 and high 0xFFFFFFFF. With 4-byte offsets the low word alone is written.
        int64_t offset = int64_t(s) - int64_t(result.fieldPosition);
        WriteOffset(result.fieldPosition, static_cast<uint32_t>(uint64_t(offset)), static_cast<uint32_t>(uint64_t(offset) >> 32));
        m_Output.resize(result.lengthBeforeTarget);
        return;
    }
}

void OffsetBlobWriter::WriteValueBytes(const void* data, size_t size)
{
    Context& top = m_Context.back();
    size_t position = top.start + top.written;
    if (position > m_Output.size() || m_Output.size() - position < size)
    {
        AssertString("Value lies outside its structure");
        return;
    }
    uint8_t* destination = m_Output.data() + position;
    std::memcpy(destination, data, size);
    if (m_Swap)
    {
        // The value is reversed as a single number, 01 02 03 04 becoming 04 03 02 01, so a struct
        // of several fields must not be passed as one value.
        for (size_t i = 0; i < size / 2; ++i)
            std::swap(destination[i], destination[size - 1 - i]);
    }
    top.written += size;
}
