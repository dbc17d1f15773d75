// The client device's frame: begin, end, present (paced so the calling thread
// is at most one presented frame ahead of the worker), finish, statistics kept
// in step with the real device, screen capture and read-back, plug-in events,
// and the compute and procedural-draw family.
#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceWorker.h"

namespace
{
const uint32_t kStreamChunk = 4096;

// Ticks are taken as nanoseconds: 2,500,000,000 ticks give 2.5 seconds.
double NowSeconds() { return double(GfxDevice::GetTicks()) * 1e-9; }

// The ComputeProgram pointer that callers hold is really a client record, cast on the way out by
// CreateComputeProgram and cast back here. It must not be handed to the real device, which knows
// only the record's realProgram. Null stays null.
ClientDeviceComputeProgram* ComputeRecord(ComputeProgram* program)
{
    return reinterpret_cast<ClientDeviceComputeProgram*>(program);
}
}

// The order of the tests matters: the real device is asked only when the client is not threaded
// and a real device exists.
bool GfxDeviceClient::PresentsAtEndOfFrame() const
{
    return m_Threaded || m_RealDevice == nullptr || m_RealDevice->PresentsAtEndOfFrame();
}

// Holds back the calling thread. If a present is still outstanding, the wait here lasts until the
// worker has posted that frame, so the commands of frame 2 are not written before the present of
// frame 1 has been reached.
void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_RealDevice != nullptr)
        FollowRealBackBuffer();
    if (!m_Serialize)
    {
        m_RealDevice->BeginFrame();
        return;
    }
    // Clearing the flag makes the next present ask for a post again. Without a worker there is
    // nobody to wait for, and the flag stays set.
    if (m_PresentPending && m_Worker)
    {
        m_Worker->WaitForFrame();
        m_PresentPending = false;
    }
    WriteCommand(WorkerCommand::BeginFrame);
}

// Acts only after a BeginFrame, so a second EndFrame in a row, or one with no frame open, does
// nothing on either path.
void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (m_Serialize)
        WriteCommand(WorkerCommand::EndFrame);
    else
        m_RealDevice->EndFrame();
}

void GfxDeviceClient::PresentFrame() { PresentFrameWithParams(nullptr); }

// Writes the flags, the present number and, if given, a copy of the params. Bit 0 of the flags
// asks the worker to post the frame, and bit 8 says that a params record follows. A first present
// without params writes 1, the same with params writes 257, and a second present with params
// before the next BeginFrame writes 256. One wait is thus matched by one post, however many
// presents came between.
void GfxDeviceClient::PresentFrameWithParams(const void* params)
{
    MarkBackBufferRestoreNone();
    if (!m_Serialize)
    {
        if (params != nullptr)
            m_RealDevice->PresentFrameWithParams(params);
        else
            m_RealDevice->PresentFrame();
        return;
    }
    // The worker posts the frame only for the first present not yet waited for.
    const uint32_t flags = (m_PresentPending ? 0u : 1u) | (params != nullptr ? 1u << 8 : 0u);
    // Set only after the flags were built from the old value; set earlier, bit 0 would never be
    // written and BeginFrame would wait for a post that nobody asked for.
    m_PresentPending = true;
    ++m_PresentCount;
    WriteCommand(WorkerCommand::PresentFrame);
    Write<uint32_t>(flags);
    Write<int32_t>(m_PresentCount);
    // A fixed kPresentRecordSize bytes are copied, so params must point to at least that much
    // readable memory. The caller may reuse it once this returns.
    if (params != nullptr)
        if (uint8_t* record = CommandStream::Reserve<uint8_t>(*m_CurrentStream, kPresentRecordSize))
            std::memcpy(record, params, kPresentRecordSize);
    Submit();
}

// The blocking calls in this file test WaitsThroughWorker instead of m_Serialize and use the live
// write functions. They need an answer now, so a client that records without a worker has to go to
// the real device directly.
void GfxDeviceClient::FinishRendering()
{
    if (!WaitsThroughWorker())
    {
        m_RealDevice->FinishRendering();
        return;
    }
    WriteLiveCommand(WorkerCommand::FinishRendering);
    SubmitLiveAndWait();
}

// The command carries the addresses of the caller's pixels and of a local result. That works only
// because the wait at the end keeps this stack frame alive until the worker is done with both.
// Leaving out the wait would let the worker write into a dead frame.
bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!WaitsThroughWorker())
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    // Starts as false, so a command that writes no result reads as a failed capture.
    bool result = false;
    WriteLiveCommand(WorkerCommand::CaptureScreenshot);
    const int32_t rect[4] = {left, bottom, width, height};
    WriteLive(rect);
    WriteLive<const void*>(rgba32);
    WriteLive<const void*>(&result);
    SubmitLiveAndWait();
    return result;
}

// Same scheme as CaptureScreenshot: image and result are passed by address and stay valid through
// the wait. The six integers are the source rectangle followed by the destination position, and
// the reader must take them in that order.
bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    if (!WaitsThroughWorker())
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool result = false;
    WriteLiveCommand(WorkerCommand::ReadbackImage);
    WriteLive<const void*>(&image);
    const int32_t words[6] = {left, bottom, width, height, destX, destY};
    WriteLive(words);
    WriteLive<const void*>(&result);
    SubmitLiveAndWait();
    return result;
}

// The statistics calls change the client's own m_Stats at once and pass the same step to the real
// device, directly or as a command, so that both sides go through the same sequence.
void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetFrameCounters();
    if (m_Serialize)
        WriteCommand(WorkerCommand::ResetFrameStats);
    else
        m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    MarkBackBufferRestoreNone();
    m_Stats.BeginFrame(NowSeconds());
    if (m_Serialize)
    {
        // Baseline for EndFrameStats. If the counter reads 1.20 here and 1.25 at the end, 0.05 is
        // taken off the frame time. It is read before the command is written, so that a wait
        // caused by this very command falls inside the measured span.
        m_WriterWaitAtFrameStart = m_CurrentStream->GetWriterWaitTime();
        WriteCommand(WorkerCommand::BeginFrameStats);
    }
    else
    {
        m_RealDevice->BeginFrameStats();
    }
}

void GfxDeviceClient::EndFrameStats()
{
    // The frame has to be closed first, because the waiting time is subtracted from the frame time
    // that this call sets. Both readings come before the EndFrameStats command, so a wait while
    // writing that one enters neither.
    m_Stats.EndFrame(NowSeconds());
    if (m_Serialize)
    {
        // The time spent blocked on a full stream is not this thread's frame.
        m_Stats.SubtractFrameTime(m_CurrentStream->GetWriterWaitTime() - m_WriterWaitAtFrameStart);
        WriteCommand(WorkerCommand::EndFrameStats);
    }
    else
    {
        m_RealDevice->EndFrameStats();
    }
}

// There is one saved set, so a second save overwrites the first and save/restore pairs cannot be
// nested. Restoring leaves the saved set as it was, and it can be restored again.
void GfxDeviceClient::SaveStats()
{
    m_SavedStats.CopyFrameData(m_Stats);
    if (m_Serialize)
        WriteCommand(WorkerCommand::SaveStats);
    else
        m_RealDevice->SaveStats();
}

void GfxDeviceClient::RestoreStats()
{
    m_Stats.CopyFrameData(m_SavedStats);
    if (m_Serialize)
        WriteCommand(WorkerCommand::RestoreStats);
    else
        m_RealDevice->RestoreStats();
}

// With a worker, the figures are those it already holds, fetched before the command is written.
// They therefore lag behind and cannot include what this command brings about. Without a worker,
// the draw statistics are copied straight from the real device, if there is one.
void GfxDeviceClient::SyncFrameStats()
{
    if (WaitsThroughWorker())
    {
        m_Worker->GetLastFrameStats(m_Stats);
        WriteCommand(WorkerCommand::SyncFrameStats);
        return;
    }
    if (m_RealDevice != nullptr)
        m_Stats.CopyDrawStats(m_RealDevice->GetFrameStats());
}

// When serialized, the event takes its place in the stream, so it keeps its order relative to the
// rendering commands around it.
void GfxDeviceClient::IssuePluginEvent(int eventID)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::IssuePluginEvent);
        Write<int32_t>(eventID);
    }
    else
    {
        m_RealDevice->IssuePluginEvent(eventID);
    }
}

// The byte count is written ahead of the payload so that the reader knows how much to take. Null
// data is sent as zero bytes whatever the size says.
void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetComputeBufferData(buffer, data, size);
        return;
    }
    // Marks the recording in the current context as failed before anything is written;
    // CreateComputeProgram does the same ahead of its streamed code.
    m_CurrentContext->recordFailed = true;
    const uint32_t bytes = data != nullptr ? uint32_t(size) : 0;
    WriteCommand(WorkerCommand::SetComputeBufferData);
    Write<int32_t>(buffer);
    Write<int32_t>(int32_t(bytes));
    m_CurrentStream->WriteStreamingData(data, bytes, 4, kStreamChunk);
}

// The worker writes straight into destination, which must hold size bytes. The wait makes the data
// complete on return.
void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    if (!WaitsThroughWorker())
    {
        m_RealDevice->GetComputeBufferData(buffer, destination, size);
        return;
    }
    WriteLiveCommand(WorkerCommand::GetComputeBufferData);
    WriteLive<int32_t>(buffer);
    WriteLive<int32_t>(int32_t(size));
    WriteLive<const void*>(destination);
    SubmitLiveAndWait();
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    if (!m_Serialize)
    {
        m_RealDevice->CopyComputeBufferCount(source, destination, offset);
        return;
    }
    WriteCommand(WorkerCommand::CopyComputeBufferCount);
    const int32_t words[3] = {source, destination, int32_t(offset)};
    Write(words);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetRandomWriteTargetTexture(index, texture);
        return;
    }
    WriteCommand(WorkerCommand::SetRandomWriteTargetTexture);
    Write<int32_t>(index);
    Write<int32_t>(texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
        return;
    }
    WriteCommand(WorkerCommand::SetRandomWriteTargetBuffer);
    Write<int32_t>(index);
    Write<int32_t>(buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    if (m_Serialize)
        WriteCommand(WorkerCommand::ClearRandomWriteTargets);
    else
        m_RealDevice->ClearRandomWriteTargets();
}

// Returns a record at once on both paths. When serialized, the record's address travels with the
// code and the real program does not exist yet, so this thread must not read realProgram then.
// Null code still yields a record, with zero bytes streamed.
ComputeProgram* GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    ClientDeviceComputeProgram* record = new ClientDeviceComputeProgram();
    if (!m_Serialize)
    {
        record->realProgram = m_RealDevice->CreateComputeProgram(code, size);
    }
    else
    {
        m_CurrentContext->recordFailed = true;
        const uint32_t bytes = code != nullptr ? uint32_t(size) : 0;
        WriteCommand(WorkerCommand::CreateComputeProgram);
        Write<const void*>(record);
        Write<int32_t>(int32_t(bytes));
        m_CurrentStream->WriteStreamingData(code, bytes, 4, kStreamChunk);
    }
    return reinterpret_cast<ComputeProgram*>(record);
}

// Clears the caller's pointer before anything else. When serialized, the record is not deleted
// here, since commands written earlier, such as a dispatch, may still name it.
void GfxDeviceClient::DestroyComputeProgram(ComputeProgram*& program)
{
    ClientDeviceComputeProgram* record = ComputeRecord(program);
    program = nullptr;
    if (record == nullptr)
        return;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::DestroyComputeProgram);
        Write<const void*>(record);
        return;
    }
    m_RealDevice->DestroyComputeProgram(record->realProgram);
    // Comes last because the record holds the handle that the line above needs.
    delete record;
}

// An ID that was never created, or was already destroyed, gives null; callers have to allow for
// that.
ClientDeviceConstantBuffer* GfxDeviceClient::FindConstantBuffer(ComputeBufferID id) const
{
    const auto found = m_ConstantBuffers.find(id);
    return found != m_ConstantBuffers.end() ? found->second : nullptr;
}

// Callers get IDs made by the client, and m_ConstantBuffers maps each to a record that holds the
// real handle. This lets the IDs be returned before the worker has created anything.
void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers)
{
    // The limit guards the fixed-size arrays below. Above it, each of the count outputs is set to
    // 0 and nothing is created; for a negative count such as -1 the loop does not run and the
    // outputs stay untouched. A count of 0 is accepted and passed on.
    if (count < 0 || count > kWorkerMaxConstantBuffers)
    {
        ErrorString(FormatString("CreateComputeConstantBuffers: %d buffers (at most %d)", count, int(kWorkerMaxConstantBuffers)));
        for (int i = 0; outBuffers != nullptr && i < count; ++i)
            outBuffers[i] = 0;
        return;
    }
    ClientDeviceConstantBuffer* records[kWorkerMaxConstantBuffers] = {};
    for (int i = 0; i < count; ++i)
    {
        records[i] = new ClientDeviceConstantBuffer();
        // The size is kept in the record because the command sends only the count and the record
        // addresses, not the sizes array.
        records[i]->size = sizes != nullptr ? sizes[i] : 0;
        const ComputeBufferID id = CreateComputeBufferID();
        m_ConstantBuffers[id] = records[i];
        if (outBuffers != nullptr)
            outBuffers[i] = id;
    }
    if (!m_Serialize)
    {
        // The real handles go into the records and are never shown to the caller, whose IDs come
        // from the client.
        ComputeBufferID handles[kWorkerMaxConstantBuffers] = {};
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, handles);
        for (int i = 0; i < count; ++i)
            records[i]->realBuffer = handles[i];
        return;
    }
    WriteCommand(WorkerCommand::CreateComputeConstantBuffers);
    Write<int32_t>(count);
    for (int i = 0; i < count; ++i)
        Write<const void*>(records[i]);
}

// Removes the IDs from the map at once, so later lookups fail even while the command is still
// queued. Above the limit, nothing is destroyed.
void GfxDeviceClient::DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers)
{
    if (count <= 0 || buffers == nullptr)
        return;
    if (count > kWorkerMaxConstantBuffers)
    {
        ErrorString(
            FormatString("DestroyComputeConstantBuffers: %d buffers (at most %d)", count, int(kWorkerMaxConstantBuffers)));
        return;
    }
    ClientDeviceConstantBuffer* records[kWorkerMaxConstantBuffers] = {};
    for (int i = 0; i < count; ++i)
    {
        // The record is fetched before its entry is erased, as the map is the only way to reach it
        // from an ID. If an ID appears twice in the list, the second lookup gives null, so the
        // record is released once.
        records[i] = FindConstantBuffer(buffers[i]);
        m_ConstantBuffers.erase(buffers[i]);
    }
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::DestroyComputeConstantBuffers);
        Write<int32_t>(count);
        for (int i = 0; i < count; ++i)
            Write<const void*>(records[i]);
        return;
    }
    // An unknown ID keeps its position with handle 0, so that count still matches the array.
    // Deleting its null record does nothing.
    ComputeBufferID handles[kWorkerMaxConstantBuffers] = {};
    for (int i = 0; i < count; ++i)
    {
        handles[i] = records[i] != nullptr ? records[i]->realBuffer : 0;
        delete records[i];
    }
    m_RealDevice->DestroyComputeConstantBuffers(count, handles);
}

// Unlike constant buffers, these have no client record: the caller's ID goes unchanged to the real
// device or into the stream, where count and stride take 32 bits each.
void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    if (!m_Serialize)
    {
        m_RealDevice->CreateComputeBuffer(buffer, count, stride, flags);
        return;
    }
    WriteCommand(WorkerCommand::CreateComputeBuffer);
    const int32_t words[4] = {buffer, int32_t(count), int32_t(stride), int32_t(flags)};
    Write(words);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer)
{
    if (buffer == 0)
        return;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::DestroyComputeBuffer);
        Write<int32_t>(buffer);
    }
    else
    {
        m_RealDevice->DestroyComputeBuffer(buffer);
    }
}

// The direct path swaps client IDs for real handles. The serialized path sends record addresses
// instead, since the real handles may not exist yet.
void GfxDeviceClient::UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t bindMask, size_t dataSize,
                                                   const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                   const int* bindPoints)
{
    if (count <= 0 || buffers == nullptr)
        return;
    if (count > kWorkerMaxConstantBuffers)
    {
        ErrorString(FormatString("UpdateComputeConstantBuffers: %d buffers (at most %d)", count, int(kWorkerMaxConstantBuffers)));
        return;
    }
    if (!m_Serialize)
    {
        // Starts as zeros, so an ID without a record is passed on as 0 and the other buffers keep
        // their positions.
        ComputeBufferID handles[kWorkerMaxConstantBuffers] = {};
        for (int i = 0; i < count; ++i)
            if (const ClientDeviceConstantBuffer* record = FindConstantBuffer(buffers[i]))
                handles[i] = record->realBuffer;
        m_RealDevice->UpdateComputeConstantBuffers(count, handles, bindMask, dataSize, data, sizes, offsets, bindPoints);
        return;
    }
    WriteCommand(WorkerCommand::UpdateComputeConstantBuffers);
    Write<int32_t>(count);
    Write<uint32_t>(bindMask);
    // Each buffer is a group of record, size, offset and bind point; two buffers give two such
    // groups, then the byte count and the data. A null sizes, offsets or bindPoints array is
    // written as zeros to keep the groups the same length.
    for (int i = 0; i < count; ++i)
    {
        Write<const void*>(FindConstantBuffer(buffers[i]));
        Write<uint32_t>(sizes != nullptr ? sizes[i] : 0);
        Write<uint32_t>(offsets != nullptr ? offsets[i] : 0);
        Write<int32_t>(bindPoints != nullptr ? bindPoints[i] : 0);
    }
    const uint32_t bytes = data != nullptr ? uint32_t(dataSize) : 0;
    Write<int32_t>(int32_t(bytes));
    m_CurrentStream->WriteStreamingData(data, bytes, 4, kStreamChunk);
}

// The stream holds four lists in fixed order: textures, samplers, inputs and outputs, each led by
// its count. Entries are pairs for textures and inputs, single values for samplers and triples for
// outputs. The reader has to follow this layout exactly.
void GfxDeviceClient::UpdateComputeResources(int textureCount, const uint32_t* textures, const int32_t* textureBindPoints,
                                             int samplerCount, const uint32_t* samplers, int inputCount,
                                             const uint32_t* inputBuffers, const int32_t* inputBindPoints, int outputCount,
                                             const uint32_t* outputBuffers, const uint32_t* outputTextures,
                                             const uint32_t* outputBindPoints)
{
    if (!m_Serialize)
    {
        m_RealDevice->UpdateComputeResources(textureCount, textures, textureBindPoints, samplerCount, samplers, inputCount,
                                             inputBuffers, inputBindPoints, outputCount, outputBuffers, outputTextures,
                                             outputBindPoints);
        return;
    }
    // Lets a null list read as zeros, so the number of words written depends on the counts alone.
    // A signed bind point keeps its bits: -1 is written as 0xFFFFFFFF.
    auto at = [](const auto* list, int i) { return list != nullptr ? uint32_t(list[i]) : 0u; };
    WriteCommand(WorkerCommand::UpdateComputeResources);
    // The loop below runs zero times for a negative count, so the count written must be 0 too.
    // With -1 in the stream, it would not match the entries that follow.
    Write<int32_t>(std::max(textureCount, 0));
    for (int i = 0; i < textureCount; ++i)
    {
        Write<uint32_t>(at(textures, i));
        Write<uint32_t>(at(textureBindPoints, i));
    }
    Write<int32_t>(std::max(samplerCount, 0));
    for (int i = 0; i < samplerCount; ++i)
        Write<uint32_t>(at(samplers, i));
    Write<int32_t>(std::max(inputCount, 0));
    for (int i = 0; i < inputCount; ++i)
    {
        Write<uint32_t>(at(inputBuffers, i));
        Write<uint32_t>(at(inputBindPoints, i));
    }
    Write<int32_t>(std::max(outputCount, 0));
    for (int i = 0; i < outputCount; ++i)
    {
        Write<uint32_t>(at(outputBuffers, i));
        Write<uint32_t>(at(outputTextures, i));
        Write<uint32_t>(at(outputBindPoints, i));
    }
}

// Sends the record instead of its realProgram, because the command that creates the program may
// still be waiting in the stream. A null program is ignored.
void GfxDeviceClient::DispatchComputeProgram(ComputeProgram* program, int x, int y, int z)
{
    ClientDeviceComputeProgram* record = ComputeRecord(program);
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->DispatchComputeProgram(record->realProgram, x, y, z);
        return;
    }
    WriteCommand(WorkerCommand::DispatchComputeProgram);
    Write<const void*>(record);
    const int32_t groups[3] = {x, y, z};
    Write(groups);
}

void GfxDeviceClient::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
    {
        m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
        return;
    }
    WriteCommand(WorkerCommand::DrawNullGeometry);
    const int32_t words[3] = {topology, vertexCount, instanceCount};
    Write(words);
}

// Sends a buffer ID and an offset in place of the vertex and instance counts that DrawNullGeometry
// writes.
void GfxDeviceClient::DrawNullGeometryIndirect(int topology, ComputeBufferID argumentBuffer, uint32_t offset)
{
    if (!m_Serialize)
    {
        m_RealDevice->DrawNullGeometryIndirect(topology, argumentBuffer, offset);
        return;
    }
    WriteCommand(WorkerCommand::DrawNullGeometryIndirect);
    const int32_t words[3] = {topology, argumentBuffer, int32_t(offset)};
    Write(words);
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetStereoTarget);
        Write<int32_t>(eye);
    }
    else
    {
        m_RealDevice->SetStereoTarget(eye);
    }
}
