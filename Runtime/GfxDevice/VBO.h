// Vertex buffers: the mesh-side vertex layout, the device buffer base `VBO` with
// its link in the device's list, `BufferedVBO` (keeps a CPU copy of the streams)
// and the per-device streaming buffer interface `DynamicVBO`.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/ShaderChannelBinding.h"

enum
{
    kMaxVertexStreams = 4
};

// One vertex channel inside a stream; dimension 0 means the channel is absent.
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;
    bool IsValid() const { return dimension != 0; }
};

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
    // Instancing fields of a stream; every layout of this engine leaves them 0.
    uint8_t dividerOp = 0;
    uint16_t frequency = 0;
};

// A mesh's vertex streams as the mesh holds them (not owned).
struct VertexStreamSource
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    const uint8_t* data = nullptr;
    int vertexCount = 0;
};

// A mesh's vertex data as handed to a vertex buffer, with the bytes its streams use.
struct VertexBufferData : VertexStreamSource
{
    size_t dataSize = 0;
};

// A mesh's 16-bit indices as handed to a vertex buffer (null when it has none);
// the topology mask has bit (1 << topology) for each sub-mesh's topology.
struct IndexBufferData
{
    const uint16_t* indices = nullptr;
    int count = 0;
    uint32_t topologyMask = 0;
};

// A mapped stream: its address, channels, stride and vertex count.
struct VertexStreamData
{
    uint8_t* buffer = nullptr;
    uint32_t channelMask = 0;
    int stride = 0;
    int vertexCount = 0;
};

class GfxDevice;

// Usage kinds of a stream.
enum VBOStreamUsage
{
    kStreamUsageStatic = 0,
    kStreamUsageDynamic = 1,
    kStreamUsageStreaming = 2,
};

class VBO
{
public:
    VBO();
    virtual ~VBO();

    // Replaces the vertex data and layout; the buffer may keep reading the
    // caller's bytes (IsUsingSourceVertices).
    virtual void UpdateVertexData(const VertexBufferData& data) = 0;
    // Replaces the index data; the buffer may keep reading the caller's indices
    // (IsUsingSourceIndices).
    virtual void UpdateIndexData(const IndexBufferData& data) = 0;
    // Draws indexCount of the uploaded indices from firstIndexByte; the vertex
    // range is what those indices reference.
    virtual void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                      uint32_t firstVertex, uint32_t vertexCount) = 0;
    // The device lost the contents: the owner must upload its vertex data again.
    virtual bool IsVertexBufferLost() const = 0;
    // The same for the index data.
    virtual bool IsIndexBufferLost() const { return false; }
    // The buffer still reads the owner's CPU bytes, which must then stay.
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    // The index data will change often.
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    bool AreIndicesDynamic() const { return m_IndicesDynamic; }
    // One byte the creating mesh hands to every new buffer; no device reads it.
    void SetOwnerTag(bool tag) { m_OwnerTag = tag; }
    bool GetOwnerTag() const { return m_OwnerTag; }

    // Draws indexCount indices of an index list the caller holds, with vertices in
    // [vertexRangeBegin, vertexRangeEnd).
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, int topology,
                                   int vertexRangeBegin, int vertexRangeEnd, int drawVertexCount) = 0;
    virtual bool MapVertexStream(VertexStreamData& out, int stream) = 0;
    virtual void UnmapVertexStream(int stream) = 0;
    // Rebuilds device buffers after a lost context, or forgets them (reset).
    virtual void Recreate() {}
    virtual void Reset() {}
    virtual void UnloadSourceVertices() {}
    virtual size_t GetAllocatedSize() const { return 0; }

    int GetStreamUsage(int stream) const { return m_StreamUsage[stream]; }
    virtual void SetStreamUsage(int stream, int usage) { m_StreamUsage[stream] = static_cast<uint8_t>(usage); }
    bool IsStreamMapped(int stream) const { return m_StreamMapped[stream]; }

    // Membership in a device's list of vertex buffers (circular, doubly linked).
    VBO* m_ListPrev;
    VBO* m_ListNext;
    bool IsInList() const { return m_ListNext != this; }
    void RemoveFromList();
    void InsertAfter(VBO& head);

protected:
    uint8_t m_StreamUsage[kMaxVertexStreams];
    bool m_StreamMapped[kMaxVertexStreams];
    bool m_IndicesDynamic = false;
    bool m_OwnerTag = false;
};

class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    ~BufferedVBO() override;

    // Copies the streams whose usage is selected (bit per usage kind) into the CPU copy.
    void BufferVertexData(const VertexStreamSource& source, uint32_t selectedUsages);
    void BufferAllVertexData(const VertexStreamSource& source) { BufferVertexData(source, 7); }
    void BufferVertexDataExceptKind0(const VertexStreamSource& source) { BufferVertexData(source, 6); }

    uint8_t* GetStreamData(int stream) const { return m_Data ? m_Data + m_Streams[stream].offset : nullptr; }
    // The copy's first byte; null once the copy is freed.
    const uint8_t* GetClientData() const { return m_Data; }
    bool MapVertexStream(VertexStreamData& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    size_t GetAllocatedSize() const override { return m_AllocatedSize; }
    void UnloadSourceVertices() override { FreeCPUCopy(); }
    void FreeCPUCopy();
    // Frees the copy's bytes but keeps its layout (sizes, streams, vertex count),
    // which still describes what the device holds.
    void FreeClientData();

    // Address (null, stride 0 for an absent channel) of one or all channels.
    uint8_t* GetChannelPointer(int channel, int& outStride) const;
    void GetChannelPointers(uint8_t* pointers[kShaderChannelCount], int strides[kShaderChannelCount]) const;
    void GetChannelOffsets(size_t offsets[kShaderChannelCount], int strides[kShaderChannelCount]) const;

    const ChannelInfo& GetChannel(int c) const { return m_Channels[c]; }
    const StreamInfo& GetStream(int s) const { return m_Streams[s]; }
    // Some stream with channels has that usage kind (the GLES 2 buffer keeps three
    // device buffers for streaming usage).
    bool HasStreamWithMode(int mode) const;
    size_t GetDataSize() const { return m_DataSize; }
    int GetVertexCount() const { return m_VertexCount; }

protected:
    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint8_t* m_Data;
    size_t m_DataSize;
    int m_VertexCount;
    size_t m_AllocatedSize;
};

// Copies a stream's bytes (vertex count x stride from its offset); nothing without vertex bytes.
void CopyVertexStreamData(const VertexStreamSource& source, void* destination, int stream);

// Topology codes (chunk modes) the streaming buffer receives.
enum DynamicVBOTopology
{
    kDrawTriangles = 0,
    kDrawTriangleStripNoIndices = 1,
    kDrawQuadsNoIndices = 2, // four vertices a quad
    kDrawTriangleStrip = 3,
    kDrawLines = 4,
    kDrawPoints = 5,
    kDrawQuads = 6, // indexed triangles: quads converted by the caller
};

// The device's one streaming vertex buffer, written chunk by chunk.
class DynamicVBO
{
public:
    virtual ~DynamicVBO() {}
    // Writable room for maxVertices vertices of the masked channels and maxIndices
    // 16-bit indices; false when no chunk can be given.
    virtual bool GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int topology, void** outVertices,
                          void** outIndices) = 0;
    virtual void ReleaseChunk(int actualVertices, int actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    virtual void Recreate() {}
};
