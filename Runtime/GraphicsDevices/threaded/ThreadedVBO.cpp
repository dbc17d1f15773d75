// The client device's vertex buffers and its dynamic buffer: commands for the
// worker's real buffer, or calls of a real buffer of the client's own.
#include "Runtime/GraphicsDevices/threaded/ThreadedVBO.h"

#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/BatchingHelpers.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"

namespace
{
const uint32_t kStreamChunk = 4096;
}

// Who may touch the real device decides between three cases. A serializing client with a worker
// sends the creation as a command; a threaded client whose calling thread owns the device fills
// only the cell; without a worker the buffer is kept in m_RealVBO as well. So a null m_RealVBO
// means the buffer is the worker's and is reached through the cell.
ThreadedVBO::ThreadedVBO(GfxDeviceClient& client)
    : m_Client(client)
    , m_HolderCell(new ThreadedVBOCell())
    , m_RealVBO(nullptr)
    , m_VertexDataSize(0)
    , m_IndexDataSize(0)
    , m_NoClientCopy(false)
    , m_VertexDataLost(false)
    , m_IndexDataLost(false)
{
    if (m_Client.IsThreaded() && m_Client.IsSerializing())
    {
        // Into the live stream also during a recording: the buffer exists once.
        m_Client.WriteLiveCommand(WorkerCommand::CreateVBO);
        // The command carries the cell's address because there is no buffer to name yet. Commands
        // written after it can use the same cell at once, long before the worker has filled it.
        m_Client.WriteLive<const void*>(m_HolderCell);
        m_Client.GetLiveStream().WriteSubmitData();
    }
    else if (m_Client.IsThreaded())
    {
        // The calling thread owns the real device: the worker's buffer is made now.
        m_HolderCell->vbo = m_Client.GetRealDevice()->CreateVBO();
    }
    else
    {
        m_RealVBO = m_Client.GetRealDevice()->CreateVBO();
        m_HolderCell->vbo = m_RealVBO;
    }
}

ThreadedVBO::~ThreadedVBO()
{
    // The other methods ask only whether the client is serializing. Here, as in the constructor, a
    // worker must exist too, since the cell is handed over for it to free. Once its address is
    // written, this side must not use the cell.
    if (m_Client.IsThreaded() && m_Client.IsSerializing())
    {
        // Not submitted: the next submitting command carries it; the worker frees the cell.
        m_Client.WriteLiveCommand(WorkerCommand::DeleteVBO);
        m_Client.WriteLive<const void*>(m_HolderCell);
    }
    else
    {
        if (VBO* real = GetRealVBO())
            m_Client.GetRealDevice()->DeleteVBO(real);
        delete m_HolderCell;
    }
    m_HolderCell = nullptr;
    m_RealVBO = nullptr;
}

void ThreadedVBO::UpdateVertexData(const VertexBufferData& data)
{
    if (m_Client.IsSerializing())
    {
        m_Client.WriteCommand(WorkerCommand::VBOUploadVertexData);
        m_Client.Write<const void*>(m_HolderCell);
        // The struct goes over as it is, pointer included. Bytes follow only if that pointer is
        // not null, so the reader has to make the same test to stay in step with the stream.
        m_Client.Write(data);
        if (data.data != nullptr)
            m_Client.WriteBufferData(data.data, int32_t(data.dataSize));
        // An older client copy is dropped here, since a later map would otherwise hand out
        // vertices that no longer match the upload.
        if (m_NoClientCopy)
            FreeClientData();
        else
            BufferAllVertexData(data);
    }
    else if (VBO* real = GetRealVBO())
    {
        real->UpdateVertexData(data);
    }
    m_VertexDataSize = int(data.dataSize);
    m_VertexDataLost = false;
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& data)
{
    // Without indices nothing follows the command: the count says so.
    const int count = data.indices != nullptr ? data.count : 0;
    if (m_Client.IsSerializing())
    {
        m_Client.WriteCommand(WorkerCommand::VBOUploadIndexData);
        m_Client.Write<const void*>(m_HolderCell);
        m_Client.Write<int32_t>(count);
        m_Client.Write<uint32_t>(data.topologyMask);
        // Indices are 16 bits wide, so 6 of them make 12 bytes.
        m_Client.WriteBufferData(data.indices, count * 2);
    }
    else if (VBO* real = GetRealVBO())
    {
        real->UpdateIndexData(data);
    }
    m_IndexDataSize = data.count * 2;
    m_IndexDataLost = false;
}

void ThreadedVBO::Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                       uint32_t firstVertex, uint32_t vertexCount)
{
    // Called ahead of the draw command, so that anything it writes to the stream is replayed
    // before the draw.
    m_Client.BeforeDrawCall();
    if (m_Client.IsSerializing())
    {
        m_Client.WriteCommand(WorkerCommand::VBODraw);
        m_Client.Write<const void*>(m_HolderCell);
        m_Client.Write(channels);
        m_Client.Write<uint32_t>(firstIndexByte);
        m_Client.Write<uint32_t>(indexCount);
        m_Client.Write<int32_t>(topology);
        m_Client.Write<uint32_t>(firstVertex);
        m_Client.Write<uint32_t>(vertexCount);
        m_Client.Submit();
    }
    else if (VBO* real = GetRealVBO())
    {
        real->Draw(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
    }
}

void ThreadedVBO::DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, int topology,
                                    int vertexRangeBegin, int vertexRangeEnd, int drawVertexCount)
{
    m_Client.BeforeDrawCall();
    if (m_Client.IsSerializing())
    {
        // A null list or a count below 1 becomes 0 before the size is computed. A count of -1,
        // converted to unsigned and doubled, would ask for 4294967294 bytes.
        const int count = indices != nullptr && indexCount > 0 ? indexCount : 0;
        m_Client.WriteCommand(WorkerCommand::VBODrawIndexList);
        m_Client.Write<const void*>(m_HolderCell);
        m_Client.Write(channels);
        m_Client.Write<int32_t>(count);
        m_Client.Write<int32_t>(topology);
        m_Client.Write<int32_t>(vertexRangeBegin);
        m_Client.Write<int32_t>(vertexRangeEnd);
        m_Client.Write<int32_t>(drawVertexCount);
        m_Client.GetCurrentStream().WriteStreamingData(indices, uint32_t(count) * 2, 4, kStreamChunk);
    }
    else if (VBO* real = GetRealVBO())
    {
        real->DrawCustomIndexed(channels, indices, indexCount, topology, vertexRangeBegin, vertexRangeEnd, drawVertexCount);
    }
}

// Map and unmap of a stream have to happen in the same mode. A map while recording points into the
// client copy, which only the recording branch of UnmapVertexStream sends on; a direct map is the
// real buffer's own and has to be ended there.
bool ThreadedVBO::MapVertexStream(VertexStreamData& out, int stream)
{
    if (m_Client.IsSerializing())
        return BufferedVBO::MapVertexStream(out, stream);
    VBO* real = GetRealVBO();
    const bool mapped = real != nullptr && real->MapVertexStream(out, stream);
    m_StreamMapped[stream] = mapped;
    return mapped;
}

void ThreadedVBO::UnmapVertexStream(int stream)
{
    if (!m_Client.IsSerializing())
    {
        if (VBO* real = GetRealVBO())
            real->UnmapVertexStream(stream);
        m_StreamMapped[stream] = false;
        return;
    }
    m_StreamMapped[stream] = false;
    // The whole stream is sent, whatever part the caller changed: a stride of 24 with 1000
    // vertices makes 24000 bytes. Without client data the size is written as 0.
    const uint32_t bytes = uint32_t(m_Streams[stream].stride) * uint32_t(m_VertexCount);
    const uint8_t* data = GetStreamData(stream);
    m_Client.WriteCommand(WorkerCommand::VBOUnmapStream);
    m_Client.Write<const void*>(m_HolderCell);
    m_Client.Write<int32_t>(stream);
    m_Client.Write<int32_t>(data != nullptr ? int32_t(bytes) : 0);
    m_Client.GetCurrentStream().WriteStreamingData(data, data != nullptr ? bytes : 0, 4, kStreamChunk);
}

// A buffer owned by the worker cannot be asked without waiting for it, so a flag kept here
// answers: Reset and MarkDynamicStreamsLost set it, the next vertex upload clears it. A buffer of
// the client's own answers for itself.
bool ThreadedVBO::IsVertexBufferLost() const
{
    if (m_RealVBO == nullptr)
        return m_VertexDataLost;
    return m_RealVBO->IsVertexBufferLost();
}

bool ThreadedVBO::IsIndexBufferLost() const
{
    if (m_RealVBO == nullptr)
        return m_IndexDataLost;
    return m_RealVBO->IsIndexBufferLost();
}

bool ThreadedVBO::IsUsingSourceVertices() const { return m_RealVBO != nullptr && m_RealVBO->IsUsingSourceVertices(); }

bool ThreadedVBO::IsUsingSourceIndices() const { return m_RealVBO != nullptr && m_RealVBO->IsUsingSourceIndices(); }

void ThreadedVBO::SetIndicesDynamic(bool dynamic)
{
    if (m_IndicesDynamic == dynamic)
        return;
    m_IndicesDynamic = dynamic;
    if (m_Client.IsSerializing())
    {
        m_Client.WriteCommand(WorkerCommand::VBOSetDynamicIndices);
        m_Client.Write<const void*>(m_HolderCell);
        m_Client.Write<int32_t>(dynamic ? 1 : 0);
    }
    else if (VBO* real = GetRealVBO())
    {
        real->SetIndicesDynamic(dynamic);
    }
}

void ThreadedVBO::SetStreamUsage(int stream, int usage)
{
    if (GetStreamUsage(stream) == usage)
        return;
    // Kept on the client as well, because the test above and MarkDynamicStreamsLost read the usage
    // through GetStreamUsage and not from the real buffer.
    VBO::SetStreamUsage(stream, usage);
    if (m_Client.IsSerializing())
    {
        m_Client.WriteCommand(WorkerCommand::VBOSetStreamMode);
        m_Client.Write<const void*>(m_HolderCell);
        m_Client.Write<int32_t>(stream);
        m_Client.Write<int32_t>(usage);
    }
    else if (VBO* real = GetRealVBO())
    {
        real->SetStreamUsage(stream, usage);
    }
}

void ThreadedVBO::Recreate()
{
    if (m_Client.IsSerializing())
    {
        m_Client.WriteCommand(WorkerCommand::VBORecreate);
        m_Client.Write<const void*>(m_HolderCell);
    }
    else if (VBO* real = GetRealVBO())
    {
        real->Recreate();
    }
}

void ThreadedVBO::Reset()
{
    m_VertexDataLost = true;
    m_IndexDataLost = true;
}

size_t ThreadedVBO::GetAllocatedSize() const
{
    if (m_RealVBO != nullptr)
        return m_RealVBO->GetAllocatedSize();
    // The worker's buffer, once the worker has run everything written before.
    m_Client.SyncWithWorker();
    // The cell may be read only after the wait above, as the creation itself could still have been
    // in the stream. That wait can stall the calling thread.
    return m_HolderCell->vbo != nullptr ? m_HolderCell->vbo->GetAllocatedSize() : 0;
}

void ThreadedVBO::MarkDynamicStreamsLost()
{
    // One streaming stream with channels marks all the vertex data lost, since the flag is kept
    // per buffer and not per stream.
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask != 0 && GetStreamUsage(s) == kStreamUsageStreaming)
            m_VertexDataLost = true;
}

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client)
{
}

bool ThreadedDynamicVBO::GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int topology, void** outVertices,
                                  void** outIndices)
{
    m_ChunkOutstanding = true;
    m_Topology = topology;
    m_ChannelMask = channelMask;
    m_Stride = GetBatchVertexStride(channelMask);
    m_MaxVertices = maxVertices > 0 ? maxVertices : 0;
    m_MaxIndices = maxIndices > 0 ? maxIndices : 0;
    // Resizing may move the storage, so pointers from an earlier chunk must not be used after
    // this.
    m_VertexScratch.resize(size_t(m_MaxVertices) * size_t(m_Stride));
    m_IndexScratch.resize(size_t(m_MaxIndices));
    *outVertices = m_VertexScratch.data();
    if (outIndices != nullptr)
        *outIndices = m_IndexScratch.data();
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(int actualVertices, int actualIndices)
{
    m_ChunkOutstanding = false;
    // What was written must fit what the chunk gave out.
    const int vertices = std::min(std::max(actualVertices, 0), m_MaxVertices);
    // Clamping to the sizes asked for in GetChunk keeps the writes below inside the scratch
    // arrays: after a request for 100 indices, a claim of 120 sends 100.
    const int indices = std::min(std::max(actualIndices, 0), m_MaxIndices);
    if (vertices == 0)
    {
        m_ChunkDrawable = false;
        return;
    }
    // m_MaxIndices tells an indexed chunk from a plain one. An indexed chunk without indices sends
    // and draws nothing; where none were asked for, the vertices alone are enough.
    if (m_MaxIndices != 0)
    {
        m_ChunkDrawable = indices != 0;
        if (indices == 0)
            return;
    }
    else
    {
        m_ChunkDrawable = true;
    }
    StreamRingBuffer& stream = m_Client.GetCurrentStream();
    m_Client.WriteCommand(WorkerCommand::DynamicVBOWriteChunk);
    m_Client.Write<uint32_t>(m_ChannelMask);
    m_Client.Write<int32_t>(m_Stride);
    m_Client.Write<int32_t>(vertices);
    m_Client.Write<int32_t>(indices);
    m_Client.Write<int32_t>(m_Topology);
    // With a stride of 20, 4 vertices and 6 indices send 80 bytes and then 12, sizes the reader
    // can work out from the values above.
    stream.WriteStreamingData(m_VertexScratch.data(), uint32_t(vertices) * uint32_t(m_Stride), 4, kStreamChunk);
    if (indices != 0)
        stream.WriteStreamingData(m_IndexScratch.data(), uint32_t(indices) * 2, 4, kStreamChunk);
    m_Client.Submit();
}

void ThreadedDynamicVBO::DrawChunk(const ChannelAssigns& channels)
{
    // Tested before BeforeDrawCall, so an empty chunk puts nothing in the stream. The flag stays
    // set, which lets one released chunk be drawn several times with different channels.
    if (!m_ChunkDrawable)
        return;
    m_Client.BeforeDrawCall();
    m_Client.WriteCommand(WorkerCommand::DynamicVBODrawChunk);
    m_Client.Write(channels);
    m_Client.Submit();
}
