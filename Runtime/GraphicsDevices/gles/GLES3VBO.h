// The OpenGL ES 3.0 vertex buffers: a mesh's buffer, whose streams rotate through
// up to three pooled buffer objects so that no buffer the GPU may still read is
// written, the device's buffer for geometry written once and drawn once, and
// the attribute layer that immediate mode and the device reset share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/VBO.h"

class DataBufferGLES30;

// Vertex channel formats (as ChannelInfo numbers them).
enum VertexFormatGLES3
{
    kVertexFormatFloatGLES3 = 0,
    kVertexFormatHalfGLES3 = 1,
    kVertexFormatColorGLES3 = 2, // four unsigned bytes, normalised
    kVertexFormatByteGLES3 = 3,
};

struct VertexAttributeGLES3
{
    unsigned buffer = 0;           // GL name; 0 for client memory
    const void* pointer = nullptr; // offset into the buffer, or client address
    int format = 0;
    int components = 0;
    int stride = 0;
};

// The 11 attributes of one draw: attribute a serves shader input
// 1, 2, 3, 5, 6, ..., 12 for a = 0, 1, 2, 3, ..., 10.
struct VertexAttributeSetupGLES3
{
    enum
    {
        kAttributeCount = 11
    };
    uint32_t enableMask = 0;
    VertexAttributeGLES3 attributes[kAttributeCount];
};

class GLES3VBO : public VBO
{
public:
    enum
    {
        kBufferRing = 3
    };

    GLES3VBO();
    ~GLES3VBO() override;

    // Every stream gets fresh pooled buffers and a client copy of its bytes.
    void UpdateVertexData(const VertexBufferData& data) override;
    // The index buffer is rewritten unless the GPU may still read it, in which
    // case a fresh one is taken; the indices are kept in a client copy too.
    void UpdateIndexData(const IndexBufferData& data) override;
    void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology, uint32_t firstVertex,
              uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, int topology,
                           int vertexRangeBegin, int vertexRangeEnd, int drawVertexCount) override;
    // A stream still in flight moves on to the next of its three buffers.
    bool MapVertexStream(VertexStreamData& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    bool IsVertexBufferLost() const override { return false; }
    // Rebuilds every buffer object from the client copies (after a lost context).
    void Recreate() override;
    size_t GetAllocatedSize() const override;
    // Releases every buffer object to the pool and frees the client copies.
    void DeleteBuffers();

    // The buffer transform feedback writes stream 0's skinned vertices into:
    // a transform-feedback buffer that the GPU is not reading.
    unsigned GetTransformFeedbackTarget();

    DataBufferGLES30* GetStreamBuffer(int stream) const;
    DataBufferGLES30* GetStreamBuffer(int stream, int slot) const { return m_Streams[stream].buffers[slot]; }
    int GetCurrentBufferIndex(int stream) const { return m_Streams[stream].current; }
    DataBufferGLES30* GetIndexBuffer() const { return m_IndexBuffer; }
    int GetVertexCount() const { return m_VertexCount; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    uint32_t GetStreamChannelMask(int stream) const { return m_Streams[stream].channelMask; }
    int GetStreamStride(int stream) const { return m_Streams[stream].stride; }

    // Fills the attributes the binding reads from this buffer's current objects.
    void BuildVertexAttributes(VertexAttributeSetupGLES3& setup, const ChannelAssigns& channels) const;

private:
    struct Stream
    {
        uint32_t channelMask = 0;
        int stride = 0;
        int current = 0;
        DataBufferGLES30* buffers[kBufferRing] = {};
        uint8_t* clientCopy = nullptr;
    };

    int StreamBytes(int stream) const { return m_Streams[stream].stride * m_VertexCount; }
    int VertexBinding(int stream) const;
    int IndexBinding() const;
    void ReleaseStreamBuffers();
    void DrawIndexed(DataBufferGLES30* indexBuffer, const ChannelAssigns& channels, int topology, int count, size_t offset,
                     int vertexCount);

    Stream m_Streams[kMaxVertexStreams];
    ChannelInfo m_Channels[kShaderChannelCount];
    int m_VertexCount = 0;
    std::vector<uint16_t> m_IndexCopy;
    DataBufferGLES30* m_IndexBuffer = nullptr;
};

class DynamicGLES3VBO : public DynamicVBO
{
public:
    // Chunks of this many bytes or more are written into mapped buffer objects.
    enum
    {
        kBufferThresholdBytes = 1024
    };

    DynamicGLES3VBO() = default;
    ~DynamicGLES3VBO() override;

    bool GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int mode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(int actualVertices, int actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override;

    DataBufferGLES30* GetChunkVertexBuffer() const { return m_VertexBuffer; }
    DataBufferGLES30* GetChunkIndexBuffer() const { return m_IndexBuffer; }
    DataBufferGLES30* GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }

private:
    // Drops the previous chunk: its buffer objects go back to the pool.
    void Reset();
    // A static buffer of quad indices for at least vertexCount vertices.
    DataBufferGLES30* PrepareQuadIndexBuffer(int vertexCount);

    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    DataBufferGLES30* m_VertexBuffer = nullptr;
    DataBufferGLES30* m_IndexBuffer = nullptr;
    int m_Mode = 0;
    uint32_t m_ChannelMask = 0;
    int m_Stride = 0;
    int m_VertexCount = 0;
    int m_IndexCount = 0;
    DataBufferGLES30* m_QuadIndexBuffer = nullptr;
};

// Enables, disables and points the attribute arrays of the setup; only changes
// of the enabled set reach glEnable/DisableVertexAttribArray, and an array
// already pointed where the setup says is not pointed again.
void ApplyVertexAttributesGLES3(const VertexAttributeSetupGLES3& setup);
// Disables every attribute array and forgets which were enabled and where they point.
void DisableAllVertexAttributesGLES3();
// A buffer is deleted: arrays that read it count as pointed nowhere (its name
// may come back for another buffer).
void ForgetVertexAttributeBufferGLES3(unsigned buffer);
uint32_t GetEnabledVertexAttributesGLES3();
