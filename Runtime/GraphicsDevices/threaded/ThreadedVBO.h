// The client device's vertex buffers: ThreadedVBO stands for one real vertex
// buffer (recording its operations for the render worker, or calling a real
// buffer of its own in a client without a worker thread) and keeps a client
// copy of the vertices for stream maps; ThreadedDynamicVBO writes chunks into
// client memory and sends each whole to the real device's dynamic buffer.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/VBO.h"

class GfxDeviceClient;

// The cell through which commands name a real buffer before it exists: the
// worker stores the real buffer in it when it replays the creation. It also
// keeps a copy of the last indices for a real buffer that goes on reading the
// indices it was given, which in the stream would be overwritten.
struct ThreadedVBOCell
{
    VBO* vbo = nullptr;
    std::vector<uint16_t> indices;
};

class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology, uint32_t firstVertex,
              uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, int topology,
                           int vertexRangeBegin, int vertexRangeEnd, int drawVertexCount) override;
    // Recording: a pointer into the client copy, for a stream that is not static.
    bool MapVertexStream(VertexStreamData& out, int stream) override;
    // Recording: the mapped stream's bytes go to the real buffer.
    void UnmapVertexStream(int stream) override;
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const override;
    // Only a real buffer of this client's own (no worker thread) may still read
    // what its owner gave it; the worker keeps copies of its own.
    bool IsUsingSourceVertices() const override;
    bool IsUsingSourceIndices() const override;
    void SetIndicesDynamic(bool dynamic) override;
    void SetStreamUsage(int stream, int usage) override;
    void Recreate() override;
    // The device buffers are gone: both kinds of data must be uploaded again.
    void Reset() override;
    // The real buffer's answer; while the worker owns it, asked once the worker
    // has run every earlier command.
    size_t GetAllocatedSize() const override;

    // Uploads leave no client copy (maps then fail).
    void SetNoClientCopy(bool noCopy) { m_NoClientCopy = noCopy; }
    // A stream in streaming use loses its vertices with the device buffers.
    void MarkDynamicStreamsLost();

    ThreadedVBOCell* GetHolderCell() const { return m_HolderCell; }
    // The real buffer a caller on the client's thread may use: its own (no
    // worker thread), or the worker's while the caller owns the context.
    VBO* GetRealVBO() const { return m_RealVBO != nullptr ? m_RealVBO : m_HolderCell->vbo; }
    int GetVertexDataSize() const { return m_VertexDataSize; }
    int GetIndexDataSize() const { return m_IndexDataSize; }

private:
    GfxDeviceClient& m_Client;
    ThreadedVBOCell* m_HolderCell;
    VBO* m_RealVBO;
    int m_VertexDataSize;
    int m_IndexDataSize;
    bool m_NoClientCopy;
    bool m_VertexDataLost;
    bool m_IndexDataLost;
};

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);

    bool GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int topology, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(int actualVertices, int actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

    int GetStride() const { return m_Stride; }
    bool IsChunkDrawable() const { return m_ChunkDrawable; }

private:
    GfxDeviceClient& m_Client;
    uint32_t m_ChannelMask = 0;
    int m_Stride = 0;
    int m_MaxVertices = 0;
    int m_MaxIndices = 0;
    int m_Topology = 0;
    bool m_ChunkOutstanding = false;
    std::vector<uint8_t> m_VertexScratch;
    std::vector<uint16_t> m_IndexScratch;
    bool m_ChunkDrawable = false;
};
