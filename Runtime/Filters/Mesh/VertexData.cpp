// Vertex layout, resizing with channel carry-over and the half and byte
// conversions of the copy between layouts.
#include "Runtime/Filters/Mesh/VertexData.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

// Works out where each vertex channel sits inside one shared allocation, and carries vertices over
// when the count, channel set or formats change. Resize first has LayOut build new channel and
// stream records in locals, so a refused request leaves the object as it was. It then either
// reallocates the buffer under equal records or fills a fresh one through CopyChannels before
// freeing the old. Channel pointers are derived from the records and the buffer together, so these
// are always replaced as a set and earlier pointers go stale after a resize.
const uint8_t kVertexChannelFormatSizes[kChannelFormatCount] = {4, 2, 4, 1};

const VertexStreamsLayout kStreamsDefault = {{kAllVertexChannelsMask, 0, 0, 0}};
// Bits 0, 1 and 5 go to the first stream, bits 2, 3 and 4 to the second. With kChannelsFloat and
// all channels present the strides are 12 + 12 + 16 = 40 and 4 + 8 + 8 = 20.
const VertexStreamsLayout kStreamsSkinnedHotCold = {{0x23, 0x1C, 0, 0}};

const VertexChannelsLayout kChannelsFloat = {{
    {kChannelFormatFloat, 3},
    {kChannelFormatFloat, 3},
    {kChannelFormatColor, 1},
    {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 4},
}};
// Four halves take 8 bytes where three would take 6, so every channel still starts on a multiple
// of four. All six channels in one stream take 40 bytes per vertex, against 60 with
// kChannelsFloat.
const VertexChannelsLayout kChannelsFloat16 = {{
    {kChannelFormatFloat, 3},
    {kChannelFormatFloat16, 4},
    {kChannelFormatColor, 1},
    {kChannelFormatFloat16, 2},
    {kChannelFormatFloat16, 2},
    {kChannelFormatFloat16, 4},
}};
const VertexChannelsLayout kChannelsByteNormals = {{
    {kChannelFormatFloat, 3},
    {kChannelFormatByte, 4},
    {kChannelFormatColor, 1},
    {kChannelFormatFloat16, 2},
    {kChannelFormatFloat16, 2},
    {kChannelFormatByte, 4},
}};

namespace
{
// Allocated past the data but not counted in m_DataSize and not cleared. It also means a resize to
// zero vertices still requests a block of 16 bytes.
const size_t kVertexDataPadding = 16;
const size_t kVertexDataAlignment = 32;

uint8_t* AllocateVertexBytes(size_t dataSize)
{
    // The label and alignment have to match those Resize passes when it reallocates this block,
    // and the label those of the frees.
    return static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemVertexData, dataSize + kVertexDataPadding, kVertexDataAlignment));
}

// A stride that does not fit the byte-wide stride and offset records.
const uint64_t kStrideTooLarge = ~uint64_t(0);

// The records of the layout step; the data size (end of the last stream) as
// 64 bits so that an oversized request can be refused, or kStrideTooLarge.
uint64_t LayOut(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streamsLayout,
                const VertexChannelsLayout& channelsLayout, ChannelInfo channels[kShaderChannelCount],
                StreamInfo streams[kMaxVertexStreams], uint32_t& currentChannels, uint32_t& totalStride)
{
    currentChannels = 0;
    totalStride = 0;
    uint64_t offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        channels[c] = ChannelInfo();
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = streams[s];
        stream = StreamInfo();
        // Requested channels that no stream lists are dropped here. Stream masks should not share
        // a bit: the later stream would overwrite the channel's record while both strides still
        // paid for it.
        stream.channelMask = streamsLayout.channelMasks[s] & channelMask;
        if (stream.channelMask == 0)
            continue;
        currentChannels |= stream.channelMask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((stream.channelMask & (1u << c)) == 0)
                continue;
            const VertexChannelsLayout::Channel& wanted = channelsLayout.channels[c];
            channels[c].stream = uint8_t(s);
            channels[c].offset = uint8_t(stride);
            channels[c].format = wanted.format;
            channels[c].dimension = wanted.dimension;
            // Channels are packed in index order without gaps, so the running stride is the next
            // channel's offset. Masking with 3 keeps the lookup inside the four-entry table.
            stride += uint32_t(kVertexChannelFormatSizes[wanted.format & 3]) * wanted.dimension;
        }
        // Offsets lie below the stride, so this check covers them too.
        if (stride > 0xFF)
            return kStrideTooLarge;
        stream.stride = uint8_t(stride);
        // Each stream starts on a 16-byte boundary. Three vertices in the hot and cold layout with
        // float channels end the first stream at 120, so the second starts at 128 and the data
        // size is 128 + 60 = 188.
        offset = (offset + 15) & ~uint64_t(15);
        // May truncate for a huge request; the 64-bit end returned below is at least as large as
        // any stream offset, so Resize rejects such a layout before using it.
        stream.offset = uint32_t(offset);
        offset += uint64_t(stream.stride) * vertexCount;
        totalStride += stream.stride;
    }
    return offset;
}

// Fixed-size copies compile to word moves: no call per vertex for the common channels.
template<size_t Bytes>
void CopyStrided(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, uint32_t count)
{
    for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
        std::memcpy(dst, src, Bytes);
}

// The vertex count is not compared, but it shows through the stream offsets. A single stream stays
// at offset 0 for any count, whereas a second stream usually moves when the count changes, which
// forces the copying path.
bool SameRecords(const ChannelInfo* a, const StreamInfo* sa, const ChannelInfo* b, const StreamInfo* sb)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (a[c].stream != b[c].stream || a[c].offset != b[c].offset || a[c].format != b[c].format ||
            a[c].dimension != b[c].dimension)
            return false;
    }
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        if (sa[s].channelMask != sb[s].channelMask || sa[s].offset != sb[s].offset || sa[s].stride != sb[s].stride ||
            sa[s].frequency != sb[s].frequency || sa[s].dividerOp != sb[s].dividerOp)
            return false;
    }
    return true;
}
}

VertexData::VertexData()
    : m_TotalStride(0)
    , m_Data(nullptr)
    , m_CurrentChannels(0)
    , m_VertexCount(0)
    , m_DataSize(0)
{
}

VertexData::~VertexData()
{
    if (m_Data != nullptr)
        NORVA_FREE(kMemVertexData, m_Data);
}

// Ownership of the buffers changes hands without copying a vertex, so pointers taken from one
// object afterwards refer to memory the other one frees.
void VertexData::Swap(VertexData& other)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        std::swap(m_Channels[c], other.m_Channels[c]);
    for (int s = 0; s < kMaxVertexStreams; ++s)
        std::swap(m_Streams[s], other.m_Streams[s]);
    std::swap(m_TotalStride, other.m_TotalStride);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

uint8_t* VertexData::GetChannelPointer(int channel) const
{
    const ChannelInfo& info = m_Channels[channel];
    // The dimension is what marks a channel as absent; its stream and offset alone would still
    // form a plausible address.
    if (info.dimension == 0 || m_Data == nullptr)
        return nullptr;
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

// The masks hold only channels that are present. Passing this layout back to Resize with a wider
// mask therefore adds nothing, since no stream lists the new channel.
VertexStreamsLayout VertexData::GetStreamsLayout() const
{
    VertexStreamsLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

VertexChannelsLayout VertexData::GetChannelsLayout() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return layout;
}

bool VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                        const VertexChannelsLayout& channels)
{
    ChannelInfo newChannels[kShaderChannelCount];
    StreamInfo newStreams[kMaxVertexStreams];
    uint32_t newMask = 0;
    uint32_t newTotalStride = 0;
    const uint64_t dataSize =
        LayOut(vertexCount, channelMask, streams, channels, newChannels, newStreams, newMask, newTotalStride);
    if (dataSize == kStrideTooLarge)
    {
        ErrorString("Mesh vertex stride is too large");
        return false;
    }
    // The padding is part of the check so that the whole allocation, not only the data, fits in 32
    // bits.
    if (dataSize + kVertexDataPadding > 0xFFFFFFFFull)
    {
        ErrorString("Mesh vertex data is too large");
        return false;
    }

    const bool keepInPlace = m_Data != nullptr && SameRecords(m_Channels, m_Streams, newChannels, newStreams);
    uint8_t* newData;
    if (keepInPlace)
    {
        // The block may move, but its bytes keep their meaning because the records are equal.
        // Growth is cleared from the old data size on, which includes the former padding: at
        // stride 60, going from 2 to 3 vertices clears bytes 120 to 179.
        newData = static_cast<uint8_t*>(ReallocWithLabel(m_Data, size_t(dataSize) + kVertexDataPadding, kVertexDataAlignment,
                                                         kMemVertexData, kAllocateOptionNone, __FILE__, __LINE__));
        if (dataSize > m_DataSize)
            std::memset(newData + m_DataSize, 0, size_t(dataSize) - m_DataSize);
    }
    else
    {
        // Zeroed: bytes no copy reaches (new vertices, new channels, pairs the copy
        // cannot convert) are uploaded as they are.
        newData = AllocateVertexBytes(size_t(dataSize));
        std::memset(newData, 0, size_t(dataSize));
        if (m_Data != nullptr)
        {
            // Reads through the old records and buffer, so it has to run before the free and
            // before the members are overwritten. The smaller count bounds both the reads and the
            // writes, and the common mask ensures each channel has a place in both layouts.
            CopyChannels(std::min(m_VertexCount, vertexCount), m_CurrentChannels & newMask, m_Channels, m_Streams, m_Data,
                         newChannels, newStreams, newData);
            NORVA_FREE(kMemVertexData, m_Data);
        }
    }
    std::memcpy(m_Channels, newChannels, sizeof(m_Channels));
    std::memcpy(m_Streams, newStreams, sizeof(m_Streams));
    m_Data = newData;
    // Stores what was really laid out, which can be less than the mask the caller asked for.
    m_CurrentChannels = newMask;
    m_TotalStride = newTotalStride;
    m_VertexCount = vertexCount;
    m_DataSize = uint32_t(dataSize);
    return true;
}

// Neither the mask nor the count is checked against the two objects: both must hold every masked
// channel and at least that many vertices.
void VertexData::CopyChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination)
{
    CopyChannels(vertexCount, channelMask, source.m_Channels, source.m_Streams, source.m_Data, destination.m_Channels,
                 destination.m_Streams, destination.m_Data);
}

void VertexData::CopyChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* srcChannels,
                              const StreamInfo* srcStreams, const uint8_t* srcData, const ChannelInfo* dstChannels,
                              const StreamInfo* dstStreams, uint8_t* dstData)
{
    // Bits past the sixth channel are discarded, which also keeps the index within the record
    // arrays as the loop runs until the mask is empty.
    uint32_t mask = channelMask & kAllVertexChannelsMask;
    for (int c = 0; mask != 0; ++c, mask >>= 1)
    {
        if ((mask & 1) == 0)
            continue;
        const ChannelInfo& from = srcChannels[c];
        const ChannelInfo& to = dstChannels[c];
        const uint8_t* src = srcData + srcStreams[from.stream].offset + from.offset;
        uint8_t* dst = dstData + dstStreams[to.stream].offset + to.offset;
        const size_t srcStride = srcStreams[from.stream].stride;
        const size_t dstStride = dstStreams[to.stream].stride;
        if (from.format == to.format)
        {
            // The smaller dimension is copied; extra destination components are 0.
            const size_t componentSize = kVertexChannelFormatSizes[from.format & 3];
            // Going from 3 to 4 floats gives 12 bytes to copy and 4 to clear; going from 4 to 3
            // gives 12 and 0.
            const size_t bytes = componentSize * std::min(from.dimension, to.dimension);
            const size_t extra = to.dimension > from.dimension ? componentSize * (to.dimension - from.dimension) : 0;
            switch (bytes)
            {
            case 4:
                CopyStrided<4>(src, srcStride, dst, dstStride, vertexCount);
                break;
            case 8:
                CopyStrided<8>(src, srcStride, dst, dstStride, vertexCount);
                break;
            case 12:
                CopyStrided<12>(src, srcStride, dst, dstStride, vertexCount);
                break;
            case 16:
                CopyStrided<16>(src, srcStride, dst, dstStride, vertexCount);
                break;
            default:
                // Handles sizes without a fixed copy, such as 6 bytes for three halves.
                for (uint32_t v = 0; v < vertexCount; ++v)
                    std::memcpy(dst + v * dstStride, src + v * srcStride, bytes);
                break;
            }
            for (uint32_t v = 0; extra != 0 && v < vertexCount; ++v)
                std::memset(dst + v * dstStride + bytes, 0, extra);
        }
        else if (to.format == kChannelFormatFloat && (from.format == kChannelFormatFloat16 || from.format == kChannelFormatByte))
        {
            const int n = std::min(from.dimension, to.dimension);
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                // Writing through a float pointer relies on the channel offset and stride being
                // multiples of four, which the layout tables in this file provide.
                float* out = reinterpret_cast<float*>(dst + v * dstStride);
                const uint8_t* in = src + v * srcStride;
                for (int i = 0; i < n; ++i)
                {
                    // Bytes map 0 to -1 and 255 to 1. No byte gives exactly zero: 127 and 128 land
                    // about 0.004 below and above it.
                    if (from.format == kChannelFormatFloat16)
                    {
                        uint16_t half;
                        std::memcpy(&half, in + 2 * i, 2);
                        out[i] = HalfToFloat(half);
                    }
                    else
                        out[i] = float(in[i]) / 255.0f * 2.0f - 1.0f;
                }
                for (int i = n; i < to.dimension; ++i)
                    out[i] = 0.0f;
            }
        }
        else
        {
            // Reached for narrowing, such as float to half, and for colors against any other
            // format. It is logged once per channel, and the destination bytes stay as they were,
            // which after Resize means zero.
            ErrorString("Unsupported conversion of vertex formats");
        }
    }
}
