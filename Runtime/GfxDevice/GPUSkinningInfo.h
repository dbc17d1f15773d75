// A skinned mesh's record on a device that skins on the GPU: what the source
// vertices hold and where the skinned ones go.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"

class VBO;

class GPUSkinningInfo
{
public:
    virtual ~GPUSkinningInfo() = default;

    virtual int GetVertexCount() const { return m_VertexCount; }
    // Bit 0 position, bit 1 normal, bit 5 tangent.
    virtual uint32_t GetChannelMask() const { return m_ChannelMask; }
    // Bytes of one source vertex.
    virtual int GetStride() const { return m_Stride; }
    virtual VBO* GetDestVBO() const { return m_DestVBO; }
    // 1, 2 or 4.
    virtual int GetBonesPerVertex() const { return m_BonesPerVertex; }
    virtual void SetVertexCount(int count) { m_VertexCount = count; }
    virtual void SetChannelMask(uint32_t mask) { m_ChannelMask = mask; }
    virtual void SetStride(int stride) { m_Stride = stride; }
    virtual void SetDestVBO(VBO* vbo) { m_DestVBO = vbo; }
    virtual void SetBonesPerVertex(int bones) { m_BonesPerVertex = bones; }

    // The unskinned vertices (stride bytes each) and their bone influences (a
    // bone index, or weights then indices of 2 or 4 bones); force re-sends them
    // when the buffer need not grow.
    virtual void UpdateSourceData(const void* vertices, const void* influences, bool force) = 0;
    // This frame's bone matrices.
    virtual void UpdateBonePoses(int boneCount, const Matrix4x4f* poses) = 0;
    // Queues the skinning into the destination buffer; last runs the queue.
    virtual void Skin(bool last) = 0;

protected:
    int m_VertexCount = 0;
    uint32_t m_ChannelMask = 0;
    int m_Stride = 0;
    VBO* m_DestVBO = nullptr;
    int m_BonesPerVertex = 4;
};
