// What the client device hands out for GPU skinning: a proxy of the real
// device's skinning object that keeps the destination vertex buffer on the
// client (a ThreadedVBO, whose real buffer the worker resolves when it skins).
#pragma once

#include "Runtime/GfxDevice/GPUSkinningInfo.h"

class GfxDeviceClient;

class ClientGPUSkinningInfo : public GPUSkinningInfo
{
public:
    ClientGPUSkinningInfo(GfxDeviceClient& client, GPUSkinningInfo* realInfo);
    // Frees the proxy only: the real object goes with DeleteGPUSkinningInfo.
    ~ClientGPUSkinningInfo() override = default;

    // The real object's values. While the worker may use the real object, the
    // calling thread reads and sets them only once the worker has run every
    // earlier command, so the two never touch it at once.
    int GetVertexCount() const override;
    uint32_t GetChannelMask() const override;
    int GetStride() const override;
    VBO* GetDestVBO() const override { return m_DestVBO; }
    int GetBonesPerVertex() const override;
    void SetVertexCount(int count) override;
    void SetChannelMask(uint32_t mask) override;
    void SetStride(int stride) override;
    // Kept here: the real object learns it at the next skinning command.
    void SetDestVBO(VBO* vbo) override { m_DestVBO = vbo; }
    void SetBonesPerVertex(int bones) override;

    // The device's commands do these on the real object.
    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateBonePoses(int, const Matrix4x4f*) override {}
    void Skin(bool) override {}

    GPUSkinningInfo* GetRealInfo() const { return m_RealInfo; }

private:
    GPUSkinningInfo& Real() const;

    GfxDeviceClient& m_Client;
    GPUSkinningInfo* m_RealInfo;
};
