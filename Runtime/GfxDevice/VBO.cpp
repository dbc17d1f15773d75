// Vertex buffer list links and the CPU copy of buffered vertex streams.
#include "Runtime/GfxDevice/VBO.h"

#include <cstring>
#include "Runtime/Core/Memory/MemoryMacros.h"

// A node linked to itself is in no list, which lets the link code work without null checks.
VBO::VBO()
    : m_ListPrev(this)
    , m_ListNext(this)
{
    // Zero is kStreamUsageStatic, so MapVertexStream refuses each stream until SetStreamUsage
    // changes it.
    std::memset(m_StreamUsage, 0, sizeof(m_StreamUsage));
    std::memset(m_StreamMapped, 0, sizeof(m_StreamMapped));
}

// Neighbours in the list would otherwise keep pointers to the destroyed buffer.
VBO::~VBO() { RemoveFromList(); }

void VBO::RemoveFromList()
{
    m_ListPrev->m_ListNext = m_ListNext;
    m_ListNext->m_ListPrev = m_ListPrev;
    // Linking back to itself makes IsInList false and lets a second removal change nothing.
    m_ListPrev = this;
    m_ListNext = this;
}

void VBO::InsertAfter(VBO& head)
{
    // Leaving the old list first allows a buffer to be moved from one list to another.
    RemoveFromList();
    m_ListPrev = &head;
    m_ListNext = head.m_ListNext;
    // Must come before head.m_ListNext is overwritten, since the old first node is reached through
    // it.
    head.m_ListNext->m_ListPrev = this;
    head.m_ListNext = this;
}

BufferedVBO::BufferedVBO()
    : m_Data(nullptr)
    , m_DataSize(0)
    , m_VertexCount(0)
    , m_AllocatedSize(0)
{
}

BufferedVBO::~BufferedVBO() { FreeCPUCopy(); }

void BufferedVBO::FreeCPUCopy()
{
    if (m_Data)
        NORVA_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
    m_VertexCount = 0;
    m_AllocatedSize = 0;
}

void BufferedVBO::FreeClientData()
{
    if (m_Data)
        NORVA_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    // A zero size never equals offset + 16, so the next BufferVertexData is bound to allocate
    // again.
    m_AllocatedSize = 0;
}

void BufferedVBO::BufferVertexData(const VertexStreamSource& source, uint32_t selectedUsages)
{
    std::memcpy(m_Channels, source.channels, sizeof(m_Channels));
    size_t offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& from = source.streams[s];
        StreamInfo& to = m_Streams[s];
        if ((selectedUsages & (1u << m_StreamUsage[s])) && from.channelMask != 0)
        {
            to.channelMask = from.channelMask;
            to.stride = from.stride;
            to.offset = static_cast<uint32_t>(offset);
            // Each stream starts on a 16-byte boundary: 5 vertices of stride 12 use 60 bytes, and
            // the next stream begins at 64.
            offset += (size_t(from.stride) * source.vertexCount + 15) & ~size_t(15);
        }
        else
        {
            // An empty channel mask makes the copy loop below and HasStreamWithMode pass over this
            // stream.
            to = StreamInfo();
        }
    }
    // The block is reused only when the size matches exactly. The 16 extra bytes mean that even a
    // layout without streams gets an allocation.
    if (offset + 16 != m_AllocatedSize)
    {
        if (m_Data)
            NORVA_FREE(kMemVertexData, m_Data);
        m_AllocatedSize = offset + 16;
        m_Data = static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemVertexData, m_AllocatedSize, 32));
    }
    m_DataSize = offset;
    m_VertexCount = source.vertexCount;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        if (m_Streams[s].channelMask == 0 || source.data == nullptr)
            continue;
        // The two offsets differ because the selected streams are packed anew, without the
        // unselected ones.
        std::memcpy(m_Data + m_Streams[s].offset, source.data + source.streams[s].offset,
                    size_t(m_Streams[s].stride) * source.vertexCount);
    }
}

// Hands out a pointer into the CPU copy, so it fails once that copy is freed. The stream index is
// not checked.
bool BufferedVBO::MapVertexStream(VertexStreamData& out, int stream)
{
    if (m_StreamUsage[stream] == kStreamUsageStatic || m_Data == nullptr)
        return false;
    out.buffer = GetStreamData(stream);
    out.channelMask = m_Streams[stream].channelMask;
    out.stride = m_Streams[stream].stride;
    out.vertexCount = m_VertexCount;
    m_StreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(int stream) { m_StreamMapped[stream] = false; }

uint8_t* BufferedVBO::GetChannelPointer(int channel, int& outStride) const
{
    const ChannelInfo& info = m_Channels[channel];
    if (!info.IsValid() || m_Data == nullptr)
    {
        outStride = 0;
        return nullptr;
    }
    const StreamInfo& stream = m_Streams[info.stream];
    outStride = stream.stride;
    return m_Data + stream.offset + info.offset;
}

void BufferedVBO::GetChannelPointers(uint8_t* pointers[kShaderChannelCount], int strides[kShaderChannelCount]) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        pointers[c] = GetChannelPointer(c, strides[c]);
}

// Needs only the layout, so it still works after FreeClientData, when GetChannelPointer returns
// null. A stream at 64 with a channel at 12 gives 76.
void BufferedVBO::GetChannelOffsets(size_t offsets[kShaderChannelCount], int strides[kShaderChannelCount]) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        if (!info.IsValid())
        {
            offsets[c] = 0;
            strides[c] = 0;
            continue;
        }
        offsets[c] = m_Streams[info.stream].offset + info.offset;
        strides[c] = m_Streams[info.stream].stride;
    }
}

bool BufferedVBO::HasStreamWithMode(int mode) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask != 0 && m_StreamUsage[s] == mode)
            return true;
    return false;
}

// The destination must hold vertexCount * stride bytes. Only the stream's own bytes are copied,
// without the padding BufferVertexData puts between streams.
void CopyVertexStreamData(const VertexStreamSource& source, void* destination, int stream)
{
    if (source.data == nullptr || stream < 0 || stream >= kMaxVertexStreams)
        return;
    const StreamInfo& info = source.streams[stream];
    std::memcpy(destination, source.data + info.offset, size_t(source.vertexCount) * info.stride);
}
