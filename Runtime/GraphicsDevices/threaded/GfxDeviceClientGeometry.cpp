// The client device's geometry: vertex buffers, CPU skinning split between the
// calling thread and the worker, GPU skinning objects, static and dynamic
// batching and immediate mode. Skinning and batching go to the real device in
// a client without a worker thread, also while it records.
#include <algorithm>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GraphicsDevices/threaded/ClientGPUSkinningInfo.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevices/threaded/ThreadedVBO.h"

namespace
{
// Commands in the stream name a buffer by its holder cell, while direct calls use the real buffer
// from RealOf. Both helpers cast without a check, so the buffer must be a ThreadedVBO, as
// CreateVBO makes them. Null gives null.
ThreadedVBOCell* CellOf(VBO* vbo) { return vbo != nullptr ? static_cast<ThreadedVBO*>(vbo)->GetHolderCell() : nullptr; }
VBO* RealOf(VBO* vbo) { return vbo != nullptr ? static_cast<ThreadedVBO*>(vbo)->GetRealVBO() : nullptr; }
// The same unwrapping for skinning objects: info must be a wrapper made by CreateGPUSkinningInfo,
// or null.
GPUSkinningInfo* RealInfoOf(GPUSkinningInfo* info)
{
    return info != nullptr ? static_cast<ClientGPUSkinningInfo*>(info)->GetRealInfo() : nullptr;
}
}

// Each new buffer is registered with the client, and DeleteVBO takes it out again before freeing
// it, so that the registration never outlives the object.
VBO* GfxDeviceClient::CreateVBO()
{
    ThreadedVBO* vbo = new ThreadedVBO(*this);
    RegisterVertexBuffer(*vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    UnregisterVertexBuffer(*vbo);
    delete vbo;
}

// The client's own dynamic buffer comes first. Without one, the caller works on the real device's
// buffer, which then has to exist.
DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    if (m_DynamicVBO)
        return *m_DynamicVBO;
    return m_RealDevice->GetDynamicVBO();
}

// The base class is started even when the worker gets a command, because SkinMesh may still skin
// some of the meshes on this thread. EndSkinning closes both sides in the same way.
void GfxDeviceClient::BeginSkinning(int maxSkinCount)
{
    if (WaitsThroughWorker())
    {
        WriteCommand(WorkerCommand::BeginSkinning);
        Write<int32_t>(maxSkinCount);
    }
    GfxDevice::BeginSkinning(maxSkinCount);
}

bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& info, VBO* vbo)
{
    // A record with its own output memory is skinned on this thread.
    if (!WaitsThroughWorker() || info.outVertices != nullptr)
        return GfxDevice::SkinMesh(info, vbo);
    WriteCommand(WorkerCommand::SkinMesh);
    // The struct itself goes into the stream, but memory it points to does not, so that memory has
    // to outlive this call.
    Write(info);
    Write<const void*>(CellOf(vbo));
    Submit();
    // Means that the mesh was queued, not that it has been skinned; no result comes back from the
    // worker.
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (WaitsThroughWorker())
        WriteCommand(WorkerCommand::EndSkinning);
    GfxDevice::EndSkinning();
}

// The real object is created on the calling thread, without a command. With no real device, or if
// it returns null, the caller gets null, so a wrapper always has a real object behind it.
GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    GPUSkinningInfo* real = m_RealDevice != nullptr ? m_RealDevice->CreateGPUSkinningInfo() : nullptr;
    return real != nullptr ? new ClientGPUSkinningInfo(*this, real) : nullptr;
}

void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    if (info == nullptr)
        return;
    // Taken out before the wrapper is deleted below. The wrapper can go at once because the
    // commands here carry only the real object's address, never the wrapper's.
    GPUSkinningInfo* real = RealInfoOf(info);
    if (WaitsThroughWorker())
    {
        WriteCommand(WorkerCommand::DeleteGPUSkinningInfo);
        Write<const void*>(real);
        Submit();
    }
    else
    {
        m_RealDevice->DeleteGPUSkinningInfo(real);
    }
    delete static_cast<ClientGPUSkinningInfo*>(info);
}

// The wrapper knows the destination as a client buffer. The worker is sent that buffer's cell
// along with the real object, while the direct path has to translate it here.
void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool last)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo* real = RealInfoOf(info);
    if (WaitsThroughWorker())
    {
        WriteCommand(WorkerCommand::SkinOnGPU);
        Write<const void*>(real);
        Write<const void*>(CellOf(info->GetDestVBO()));
        WriteByte(last ? 1 : 0);
        Submit();
        return;
    }
    // Set before each direct call, since the destination on the wrapper may have changed since the
    // last one.
    real->SetDestVBO(RealOf(info->GetDestVBO()));
    m_RealDevice->SkinOnGPU(real, last);
}

// The one skinning call here that blocks on a fence: vertices and influences are sent as bare
// pointers without sizes. UpdateSkinBonePoses copies its array into the stream and needs no wait.
void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences, bool force)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo* real = RealInfoOf(info);
    if (!WaitsThroughWorker())
    {
        m_RealDevice->UpdateSkinSourceData(real, vertices, influences, force);
        return;
    }
    WriteCommand(WorkerCommand::UpdateSkinSourceData);
    Write<const void*>(real);
    Write<const void*>(vertices);
    Write<const void*>(influences);
    WriteByte(force ? 1 : 0);
    Submit();
    // The command names the caller's memory: it must stay until the worker used it.
    WaitOnCPUFence(InsertCPUFence());
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo* real = RealInfoOf(info);
    if (!WaitsThroughWorker())
    {
        m_RealDevice->UpdateSkinBonePoses(real, boneCount, poses);
        return;
    }
    // Null poses or a count of zero or less become 0, so 30 bones with null poses write a count of
    // 0 and no matrices. The count and the data behind it must agree for the reader.
    const int count = poses != nullptr && boneCount > 0 ? boneCount : 0;
    WriteCommand(WorkerCommand::UpdateSkinBonePoses);
    Write<const void*>(real);
    Write<int32_t>(count);
    // The matrices are copied into the stream, so the caller may change the array as soon as this
    // returns. With a count of 0 the copy moves nothing.
    if (Matrix4x4f* to = CommandStream::Reserve<Matrix4x4f>(*m_CurrentStream, size_t(count)))
        std::copy(poses, poses + count, to);
    Submit();
}

// True from the worker path means only that the command was written; the real device's own answer
// is not returned. The batch runs from here through StaticBatchMesh calls to EndStaticBatching,
// which alone of the three calls Submit.
bool GfxDeviceClient::BeginStaticBatching(const ChannelAssigns& channels, int topology)
{
    if (!WaitsThroughWorker())
        return m_RealDevice->BeginStaticBatching(channels, topology);
    WriteCommand(WorkerCommand::BeginStaticBatching);
    Write(channels);
    Write<int32_t>(topology);
    return true;
}

// The indices are passed by address, so they must stay in place until the worker has read them,
// which may be after this returns.
bool GfxDeviceClient::StaticBatchMesh(unsigned firstVertex, unsigned vertexCount, const uint16_t* indices,
                                      unsigned firstIndexByte, unsigned indexCount)
{
    if (!WaitsThroughWorker())
        return m_RealDevice->StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    WriteCommand(WorkerCommand::StaticBatchMesh);
    Write<uint32_t>(firstVertex);
    Write<uint32_t>(vertexCount);
    Write<const void*>(indices);
    Write<uint32_t>(firstIndexByte);
    Write<uint32_t>(indexCount);
    return true;
}

// The vertex buffer of the batch is named only here, at the end. The matrix is written by value
// and may change afterwards.
void GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType)
{
    if (!WaitsThroughWorker())
    {
        if (VBO* real = RealOf(&vbo))
            m_RealDevice->EndStaticBatching(*real, matrix, transformType);
        return;
    }
    WriteCommand(WorkerCommand::EndStaticBatching);
    Write<const void*>(CellOf(&vbo));
    Write(matrix);
    Write<int32_t>(transformType);
    Submit();
}

bool GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, int maxVertices, int maxIndices,
                                           int topology)
{
    if (!WaitsThroughWorker())
        return m_RealDevice->BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices, topology);
    WriteCommand(WorkerCommand::BeginDynamicBatching);
    Write(channels);
    Write<uint32_t>(channelMask);
    Write<int32_t>(maxVertices);
    Write<int32_t>(maxIndices);
    Write<int32_t>(topology);
    // Restarts the running count for the new batch. It is kept on the worker path only; otherwise
    // the real device returns its own result.
    m_DynamicBatchMeshes = 0;
    return true;
}

// The matrix and the VertexStreamSource are written by value, but the indices go as a pointer and
// must outlive the call.
bool GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices, int firstVertex,
                                       int vertexCount, const uint16_t* indices, int firstIndex, int indexCount)
{
    if (!WaitsThroughWorker())
        return m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndex, indexCount);
    WriteCommand(WorkerCommand::DynamicBatchMesh);
    Write(matrix);
    Write(vertices);
    Write<int32_t>(firstVertex);
    Write<int32_t>(vertexCount);
    Write<const void*>(indices);
    Write<int32_t>(firstIndex);
    Write<int32_t>(indexCount);
    Submit();
    ++m_DynamicBatchMeshes;
    return true;
}

// Sprites and meshes share one count, and the new total is returned: after one DynamicBatchMesh,
// the first sprite returns 2. The count covers what was queued, not what the worker accepted.
// Vertices and indices are passed by address and must remain valid.
int GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f& matrix, const void* spriteVertices, int vertexCount,
                                        const uint16_t* indices, int indexCount, ColorRGBA32 color)
{
    if (!WaitsThroughWorker())
        return m_RealDevice->DynamicBatchSprite(matrix, spriteVertices, vertexCount, indices, indexCount, color);
    WriteCommand(WorkerCommand::DynamicBatchSpriteMesh);
    Write(matrix);
    Write<const void*>(spriteVertices);
    Write<int32_t>(vertexCount);
    Write<const void*>(indices);
    Write<int32_t>(indexCount);
    Write(color);
    Submit();
    return ++m_DynamicBatchMeshes;
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (!WaitsThroughWorker())
    {
        m_RealDevice->EndDynamicBatching(transformType);
        return;
    }
    WriteCommand(WorkerCommand::EndDynamicBatching);
    Write<int32_t>(transformType);
    Submit();
}

void GfxDeviceClient::AddBatchingStats(int primitives, int vertices, int drawCalls)
{
    if (!WaitsThroughWorker())
    {
        m_RealDevice->AddBatchingStats(primitives, vertices, drawCalls);
        return;
    }
    WriteCommand(WorkerCommand::AddBatchingStats);
    const int32_t counts[3] = {primitives, vertices, drawCalls};
    Write(counts);
}

// Immediate mode tests m_Serialize, so unlike batching it is also recorded in a client without a
// worker. Normals, colours and texture coordinates are written without a Submit and go along with
// the one made here for the vertex, so they have to be set before it.
void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateVertex(x, y, z);
        return;
    }
    WriteCommand(WorkerCommand::ImmediateVertex);
    const float v[3] = {x, y, z};
    Write(v);
    Submit();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateNormal(x, y, z);
        return;
    }
    WriteCommand(WorkerCommand::ImmediateNormal);
    const float v[3] = {x, y, z};
    Write(v);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateColor(r, g, b, a);
        return;
    }
    WriteCommand(WorkerCommand::ImmediateColor);
    const float c[4] = {r, g, b, a};
    Write(c);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateTexCoordAll(x, y, z);
        return;
    }
    WriteCommand(WorkerCommand::ImmediateTexCoordAll);
    const float v[3] = {x, y, z};
    Write(v);
}

// The unit is written ahead of the coordinates; ImmediateTexCoordAll has a command of its own and
// writes none.
void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateTexCoord(unit, x, y, z);
        return;
    }
    WriteCommand(WorkerCommand::ImmediateTexCoord);
    Write<int32_t>(unit);
    const float v[3] = {x, y, z};
    Write(v);
}

void GfxDeviceClient::ImmediateBegin(int topology)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateBegin(topology);
        return;
    }
    WriteCommand(WorkerCommand::ImmediateBegin);
    Write<int32_t>(topology);
    Submit();
}

void GfxDeviceClient::ImmediateEnd()
{
    // Runs on both paths and before the end is passed on, because ending the primitive is what
    // issues the draw. The begin and vertex calls do not need it.
    BeforeDrawCall();
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateEnd();
        return;
    }
    WriteCommand(WorkerCommand::ImmediateEnd);
    Submit();
}
