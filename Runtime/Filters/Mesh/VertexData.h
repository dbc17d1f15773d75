// A mesh's vertex data: up to six channels laid out in up to four interleaved
// streams, the fixed layout tables, channel access and the copy between layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/VBO.h"

// One byte per channel record.
enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // four bytes R, G, B, A; always dimension 1
    kChannelFormatByte = 3,  // unsigned byte read as a signed normalized value
    kChannelFormatCount = 4,
};

enum
{
    kAllVertexChannelsMask = (1 << kShaderChannelCount) - 1
}; // 63

// Bytes of one component, by format.
extern const uint8_t kVertexChannelFormatSizes[kChannelFormatCount];

// The channel mask each stream holds.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

// Format and dimension of each channel, in channel order.
struct VertexChannelsLayout
{
    struct Channel
    {
        uint8_t format;
        uint8_t dimension;
    };
    Channel channels[kShaderChannelCount];
};

extern const VertexStreamsLayout kStreamsDefault;        // {63, 0, 0, 0}
extern const VertexStreamsLayout kStreamsSkinnedHotCold; // {0x23, 0x1C, 0, 0}
extern const VertexChannelsLayout kChannelsFloat;
extern const VertexChannelsLayout kChannelsFloat16;
extern const VertexChannelsLayout kChannelsByteNormals;

// A typed walk over one channel: a pointer and the stream's stride.
template<class T>
class StrideIterator
{
public:
    StrideIterator() = default;
    StrideIterator(void* pointer, int stride)
        : m_Pointer(static_cast<uint8_t*>(pointer))
        , m_Stride(stride)
    {
    }

    T& operator*() const { return *reinterpret_cast<T*>(m_Pointer); }
    T* operator->() const { return reinterpret_cast<T*>(m_Pointer); }
    T& operator[](size_t i) const { return *reinterpret_cast<T*>(m_Pointer + i * size_t(m_Stride)); }
    StrideIterator& operator++()
    {
        m_Pointer += m_Stride;
        return *this;
    }
    bool operator==(const StrideIterator& o) const { return m_Pointer == o.m_Pointer; }
    bool operator!=(const StrideIterator& o) const { return m_Pointer != o.m_Pointer; }
    uint8_t* GetPointer() const { return m_Pointer; }
    int GetStride() const { return m_Stride; }

private:
    uint8_t* m_Pointer = nullptr;
    int m_Stride = 0;
};

struct Vector2f;
struct Vector3f;
struct Vector4f;
struct ColorRGBA32;

class VertexData
{
public:
    VertexData();
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Exchanges every member; clearing a mesh swaps with a fresh one.
    void Swap(VertexData& other);

    // Lays the channels out anew for the count and mask. Identical records keep
    // the buffer in place; otherwise the channels present before and after are
    // copied for min(old, new) vertices. Bytes no copy fills are zero. False
    // (nothing changed, logged) when the streams would not fit in 32-bit offsets
    // or a stream's stride in a byte.
    bool Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                const VertexChannelsLayout& channels);

    // Copies the masked channels of count vertices between two layouts, turning
    // half floats and bytes into floats; other format pairs are logged and left.
    // Components past the smaller dimension are not read; extra ones are set to 0.
    static void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* srcChannels,
                             const StreamInfo* srcStreams, const uint8_t* srcData, const ChannelInfo* dstChannels,
                             const StreamInfo* dstStreams, uint8_t* dstData);
    static void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination);

    // The current streams' masks and channels' formats: laying out another block
    // with these and the same mask gives the same records.
    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelsLayout GetChannelsLayout() const;

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint32_t GetTotalStride() const { return m_TotalStride; }
    uint8_t* GetDataPtr() const { return m_Data; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool HasChannel(int channel) const { return m_Channels[channel].dimension != 0; }

    // Null (stride 0 for the begin) for an absent channel.
    StrideIterator<Vector3f> MakeVector3ChannelIterator(int channel) const { return MakeIterator<Vector3f>(channel); }
    StrideIterator<Vector2f> MakeVector2ChannelIterator(int channel) const { return MakeIterator<Vector2f>(channel); }
    StrideIterator<Vector4f> MakeVector4ChannelIterator(int channel) const { return MakeIterator<Vector4f>(channel); }
    StrideIterator<ColorRGBA32> MakeColorChannelIterator(int channel) const { return MakeIterator<ColorRGBA32>(channel); }
    StrideIterator<Vector3f> GetVector3ChannelEnd(int channel) const { return MakeEnd<Vector3f>(channel); }
    StrideIterator<Vector2f> GetVector2ChannelEnd(int channel) const { return MakeEnd<Vector2f>(channel); }
    StrideIterator<Vector4f> GetVector4ChannelEnd(int channel) const { return MakeEnd<Vector4f>(channel); }
    StrideIterator<ColorRGBA32> GetColorChannelEnd(int channel) const { return MakeEnd<ColorRGBA32>(channel); }

    // The address of one channel's first vertex; null when absent.
    uint8_t* GetChannelPointer(int channel) const;

private:
    template<class T>
    StrideIterator<T> MakeIterator(int channel) const
    {
        uint8_t* p = GetChannelPointer(channel);
        return p ? StrideIterator<T>(p, m_Streams[m_Channels[channel].stream].stride) : StrideIterator<T>();
    }
    template<class T>
    StrideIterator<T> MakeEnd(int channel) const
    {
        uint8_t* p = GetChannelPointer(channel);
        if (p == nullptr)
            return StrideIterator<T>();
        const int stride = m_Streams[m_Channels[channel].stream].stride;
        return StrideIterator<T>(p + size_t(stride) * m_VertexCount, stride);
    }

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_TotalStride;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
};
