// The GPU skinning proxy of the client device.
#include "Runtime/GraphicsDevices/threaded/ClientGPUSkinningInfo.h"

#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"

// Forwards the skinning properties to the real object, waiting for the render worker before each
// access, while the destination buffer stays in the proxy.
ClientGPUSkinningInfo::ClientGPUSkinningInfo(GfxDeviceClient& client, GPUSkinningInfo* realInfo)
    : m_Client(client)
    , m_RealInfo(realInfo)
{
    // These set only the proxy's inherited fields; the real object is untouched, and the four
    // numeric getters below don't read them.
    m_VertexCount = 0;
    m_ChannelMask = 0;
    m_Stride = 0;
    m_DestVBO = nullptr;
    m_BonesPerVertex = 4;
}

GPUSkinningInfo& ClientGPUSkinningInfo::Real() const
{
    // The wait must precede the access. It happens on every call, so reading four properties syncs
    // four times.
    m_Client.SyncWithWorker();
    return *m_RealInfo;
}

int ClientGPUSkinningInfo::GetVertexCount() const { return Real().GetVertexCount(); }
uint32_t ClientGPUSkinningInfo::GetChannelMask() const { return Real().GetChannelMask(); }
int ClientGPUSkinningInfo::GetStride() const { return Real().GetStride(); }
int ClientGPUSkinningInfo::GetBonesPerVertex() const { return Real().GetBonesPerVertex(); }
void ClientGPUSkinningInfo::SetVertexCount(int count) { Real().SetVertexCount(count); }
void ClientGPUSkinningInfo::SetChannelMask(uint32_t mask) { Real().SetChannelMask(mask); }
void ClientGPUSkinningInfo::SetStride(int stride) { Real().SetStride(stride); }
void ClientGPUSkinningInfo::SetBonesPerVertex(int bones) { Real().SetBonesPerVertex(bones); }
