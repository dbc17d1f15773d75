// The OpenGL ES 2.0 vertex buffer of one mesh, and the draw core it shares with
// the device's dynamic buffer and immediate mode: attribute set-up from a
// channel binding and the indexed draw with its statistics.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/VBO.h"

class GLES2VBO : public BufferedVBO
{
public:
    GLES2VBO();
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    // Keeps the owner's index pointer (no copy).
    void UpdateIndexData(const IndexBufferData& data) override;
    void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology, uint32_t firstVertex,
              uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, int topology,
                           int vertexRangeBegin, int vertexRangeEnd, int drawVertexCount) override;
    bool MapVertexStream(VertexStreamData& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    bool IsVertexBufferLost() const override { return m_UsesVertexBuffers && m_VertexBuffers[m_CurrentBuffer] == 0; }
    bool IsIndexBufferLost() const override { return m_UsesIndexBuffer && m_IndexBuffer == 0; }
    bool IsUsingSourceVertices() const override { return m_VertexBuffers[0] == 0; }
    // Quads are converted from the owner's indices at every draw, so an owner
    // with quad sub-meshes must keep them even when an index buffer exists.
    bool IsUsingSourceIndices() const override { return m_IndexBuffer == 0 || (m_TopologyMask & (1u << 2)) != 0; }
    void Recreate() override;
    // The context is gone: the names are dropped without GL calls.
    void Reset() override;
    size_t GetAllocatedSize() const override { return 0; }
    virtual void DeleteBuffers();

    unsigned GetVertexBuffer(int index) const { return m_VertexBuffers[index]; }
    int GetCurrentVertexBuffer() const { return m_CurrentBuffer; }
    unsigned GetIndexBuffer() const { return m_IndexBuffer; }
    bool UsesVertexBuffers() const { return m_UsesVertexBuffers; }
    bool UsesIndexBuffer() const { return m_UsesIndexBuffer; }
    unsigned GetVertexUsage() const { return m_VertexUsage; }

private:
    bool HasStreamWithUsage(int usage) const;
    bool ShouldUseVertexBuffer() const;
    bool ShouldUseIndexBuffer() const;
    void UploadVertexBuffer(bool grown);
    void UploadIndexBuffer();
    void DeleteIndexBuffer();

    const uint16_t* m_SourceIndices;
    int m_SourceIndexCount;
    uint32_t m_TopologyMask;
    unsigned m_VertexBuffers[3];
    int m_CurrentBuffer;
    unsigned m_IndexBuffer;
    int m_IndexBytes;
    unsigned m_VertexUsage;
    unsigned m_IndexUsage;
    bool m_UsesVertexBuffers;
    bool m_UsesIndexBuffer;
    bool m_MappedWithMapBufferOES;
    // Set by a draw: the next map moves on to the next of the three buffers.
    bool m_DrawnSinceMap;
};

// Draws count 16-bit indices (a GL buffer offset when indexBuffer is set, else a
// pointer) with the vertex buffer's channels; quads arrive converted to triangles.
void DrawIndexedGLES2(const BufferedVBO& vbo, unsigned vertexBuffer, unsigned indexBuffer, const ChannelAssigns& channels,
                      const void* indices, int count, int topology, int vertexCount);
// Enables, points and disables the attribute arrays one draw needs (only the
// enabling that changes reaches GL); channels in the missing mask are left out.
void SetupVertexAttributesGLES2(const ChannelAssigns& channels, const void* const pointers[kShaderChannelCount],
                                const int strides[kShaderChannelCount], const int components[kShaderChannelCount],
                                const unsigned types[kShaderChannelCount], uint32_t missingSources);
// Also forgets the cached buffer bindings and attribute pointers.
void DisableAllVertexAttributesGLES2();
// Binds GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER unless it already holds the buffer.
void BindBufferGLES2(unsigned target, unsigned buffer);
// Points an attribute array unless it already points there (in the bound array buffer).
void PointVertexAttributeGLES2(unsigned attribute, int components, unsigned type, bool normalized, int stride,
                               const void* pointer);
// Quad q of the list is drawn as v+1, v+2, v, v+2, v+3, v with v = 4q.
void FillQuadIndexListGLES2(uint16_t* destination, int quadCount);
// Deletes GL buffers; bindings and pointers that may name them are forgotten.
void DeleteBuffersGLES2(int count, const unsigned* buffers);
// The enabled attribute arrays, one bit per channel-binding target.
uint32_t GetEnabledVertexAttributesGLES2();
