// The OpenGL ES 2.0 device's streaming buffer: chunks written once and drawn,
// from client memory or from rings of GL buffers, and the scratch memory that
// quad conversion, caller index lists and immediate mode borrow from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/VBO.h"

// GL buffers of one target used in turn, each filled from a shared staging area.
class StreamBufferRingGLES2
{
public:
    StreamBufferRingGLES2(unsigned target, int size, int count);
    ~StreamBufferRingGLES2();
    StreamBufferRingGLES2(const StreamBufferRingGLES2&) = delete;
    StreamBufferRingGLES2& operator=(const StreamBufferRingGLES2&) = delete;

    // New names with their initial storage (old ones are not deleted).
    void CreateBuffers();
    // The context that held the names is gone: their records go, without GL calls.
    void ForgetBuffers();
    // The staging area for bytes (grown when smaller).
    void* Lock(int bytes);
    // Uploads the staged bytes (0: the locked count) into the next buffer.
    void Unlock(int bytes);
    // The buffer the last unlock filled (0 before any).
    unsigned GetLastBuffer() const;
    int GetNextSize() const { return m_Sizes[size_t(m_Next)]; }
    int GetNextIndex() const { return m_Next; }
    int GetLastIndex() const { return m_Last; }
    int GetLockedBytes() const { return m_Locked; }
    int GetCount() const { return int(m_Names.size()); }

private:
    unsigned m_Target;
    std::vector<unsigned> m_Names;
    std::vector<int> m_Sizes;
    int m_Next;
    int m_Last;
    uint8_t* m_Staging;
    int m_StagingCapacity;
    int m_Locked;
};

class DynamicGLES2VBO : public DynamicVBO
{
public:
    // Client scratch memory with client vertex arrays; rings of GL buffers unless
    // client index arrays are on as well.
    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    bool GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int mode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(int actualVertices, int actualIndices) override;
    // Draws the released chunk; nothing while a chunk is still outstanding.
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override;

    // Scratch memory of GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER bytes: client
    // memory unless forceBuffer (or no client arrays), else a ring's staging area.
    void* LockShared(unsigned target, int bytes, bool forceBuffer);
    // Uploads a ring lock and answers its buffer (0 for client memory).
    unsigned UnlockShared(int bytes, bool forceBuffer);
    // The client vertex scratch, grown to bytes.
    void* GrowVertexScratch(int bytes);

    int GetChunkVertexBytes() const { return m_ChunkVertexBytes; }
    int GetChunkIndexBytes() const { return m_ChunkIndexBytes; }
    bool HasRings() const { return m_SmallVertexRing != nullptr; }
    StreamBufferRingGLES2* GetLastVertexRing() const { return m_VertexRing; }
    unsigned GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }

private:
    StreamBufferRingGLES2* ChooseVertexRing(int bytes) const;
    StreamBufferRingGLES2* ChooseIndexRing(int bytes) const;
    static void* GrowScratch(uint8_t*& scratch, int& capacity, int bytes);

    const void* m_ChannelPointers[kShaderChannelCount];
    int m_ChunkMode;
    uint32_t m_ChannelMask;
    int m_Stride;
    int m_VertexCount;
    int m_IndexCount;
    bool m_ChunkOutstanding;
    int m_ChunkVertexBytes;
    int m_ChunkIndexBytes;
    StreamBufferRingGLES2* m_SmallVertexRing;
    StreamBufferRingGLES2* m_LargeVertexRing;
    StreamBufferRingGLES2* m_VertexRing;
    StreamBufferRingGLES2* m_SmallIndexRing;
    StreamBufferRingGLES2* m_LargeIndexRing;
    StreamBufferRingGLES2* m_IndexRing;
    StreamBufferRingGLES2* m_SharedRing;
    uint16_t* m_QuadIndices;
    unsigned m_QuadIndexBuffer;
    uint8_t* m_VertexScratch;
    int m_VertexScratchCapacity;
    uint8_t* m_IndexScratch;
    int m_IndexScratchCapacity;
};

// The topology a chunk mode draws as (modes 0-6).
int ChunkModeTopology(int mode);
// Draws a chunk of the mode from the bound buffers (indices: a client pointer,
// or an offset into the bound index buffer; quads without indices from the
// bound quad index buffer) and answers its primitives.
int DrawChunkElementsGLES(int mode, int vertexCount, int indexCount, const void* indices);

// The real device's streaming buffer lends its scratch memory (see LockShared).
void* LockSharedBufferGLES2(unsigned target, int bytes, bool forceBuffer);
unsigned UnlockSharedBufferGLES2(int bytes, bool forceBuffer);
