// The client device's creation, its streams and contexts, thread ownership,
// CPU fences, display-list recording, invalid-state recovery, the read-back of
// the other side's answers and destruction.
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevices/threaded/ThreadedVBO.h"

namespace
{
// Read anew for each chunk of a read-back and only when the client has no worker; a client with a
// worker waits without a time limit.
int s_ReadbackTimeoutMs = kGfxClientReadbackTimeoutMs;

// The plain part of the capability record (everything after its strings).
uint8_t* CapabilityBytes(GraphicsCaps& caps) { return reinterpret_cast<uint8_t*>(&caps.rendererID); }
// Counts from rendererID to the end of the record, so raw copies start behind the strings. With
// rendererID at offset 96 of a 400-byte record, the count is 304. A string member placed after
// rendererID would be overwritten as plain bytes.
size_t CapabilityByteCount(const GraphicsCaps& caps)
{
    return sizeof(GraphicsCaps) -
           size_t(reinterpret_cast<const uint8_t*>(&caps.rendererID) - reinterpret_cast<const uint8_t*>(&caps));
}
}

void SetClientProcessReadbackTimeout(int milliseconds) { s_ReadbackTimeoutMs = milliseconds; }

// The client is built first because its worker creates the real device; only then are the two
// linked. kGfxClientDirect wins over the other flags and leaves the threading mode untouched. In
// client-process mode the function returns before any real device is asked for, so the renderer
// argument goes unused there.
GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags, uint32_t streamSize, void* streamMemory)
{
    if (flags & kGfxClientDirect)
        return CreateRealGfxDevice(renderer);
    const bool threaded = (flags & kGfxClientThreaded) != 0;
    const bool clientProcess = (flags & kGfxClientProcess) != 0;
    PrintConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreadedClient);
    GfxDeviceClient* client = new GfxDeviceClient(
        threaded, clientProcess, streamSize != 0 ? streamSize : uint32_t(kGfxClientDefaultStreamSize), streamMemory);
    if (clientProcess)
    {
        // The null device fills in fixed answers for what a real device would report. The
        // capability query comes after it and goes through the live stream; if no answer arrives,
        // the client is still returned with the capability record unchanged.
        client->SetRealDevice(nullptr);
        client->QueryGraphicsCaps();
        return client;
    }
    // The client becomes the current device only once the real one exists: a
    // device being built asks for the real device, which until then would be
    // whatever device is current.
    const bool startThread = (flags & (kGfxClientThreaded | kGfxClientNoWorkerThread)) == kGfxClientThreaded;
    // The worker gets a thread only when the threaded flag stands without the no-thread flag:
    // flags 1 start one, while 17 (1 + 16) and 0 do not.
    GfxDevice* real = client->GetWorker()->CreateDevice(renderer, startThread, (flags & kGfxClientDeviceFlag) != 0);
    if (real == nullptr)
    {
        // The threading mode was set before the device was tried, so it is taken back here. The
        // client still has no real device, so its destructor sends no Quit command.
        SetGfxThreadingMode(kGfxThreadingModeNotSet);
        delete client;
        return nullptr;
    }
    client->SetRealDevice(real);
    // The pair of ownership calls hands the real device to the calling thread for the change in
    // between and then gives it back. In a non-threaded client both return at once.
    client->AcquireThreadOwnership();
    if (GfxThreadableDevice* threadable = real->AsThreadableDevice())
        threadable->SetWorkerThreadActive(false);
    client->ReleaseThreadOwnership();
    return client;
}

GfxDeviceClient::GfxDeviceClient(bool threaded, bool clientProcess, uint32_t streamSize, void* streamMemory)
    : m_RealDevice(nullptr)
    // A client whose reader is another process writes every call.
    , m_Threaded(threaded || clientProcess)
    , m_Serialize(threaded || clientProcess)
    , m_ClientProcess(clientProcess)
    , m_RecordingDepth(0)
    , m_RecordingLevels(1)
    , m_CurrentStream(nullptr)
    , m_Contexts(new DisplayListContext[2])
    , m_CurrentContext(nullptr)
    , m_TransformDirty(7)
    , m_ScissorEnabled(-1)
    , m_ActiveColorSurfaces{}
    , m_ActiveDepthSurface(nullptr)
    , m_ThreadOwnershipCount(0)
    , m_CPUFenceCount(0)
    , m_PresentCount(0)
    , m_PresentPending(false)
    , m_Wireframe(false)
    , m_SRGBWrite(false)
    , m_TexGenPositionMask(0)
    , m_TexGenNormalMask(0)
{
    // m_Threaded also holds for a client process, so the live stream exists in both modes. A
    // non-threaded client never creates it, and its worker is given a null stream below.
    if (m_Threaded)
    {
        StreamRingBuffer& live = m_Contexts[0].stream;
        if (streamMemory != nullptr)
            live.CreateFromMemory(StreamRingBuffer::kModeThreaded, streamMemory, streamSize);
        else
            live.Create(StreamRingBuffer::kModeThreaded, streamSize);
        m_DynamicVBO.reset(new ThreadedDynamicVBO(*this));
    }
    // Context 0 belongs to the live stream and context 1 to the recording. The array has two
    // entries, so raising m_RecordingLevels above 1 needs a larger array as well.
    for (int level = 1; level <= m_RecordingLevels; ++level)
        m_Contexts[level].stream.Create(StreamRingBuffer::kModeGrowable, 0);
    m_CurrentContext = &m_Contexts[0];
    m_CurrentStream = &m_CurrentContext->stream;
    ResetTransforms();
    if (!clientProcess)
        m_Worker.reset(new GfxDeviceWorker(kWorkerMaxPlaybackLevels, m_Threaded ? &m_Contexts[0].stream : nullptr));

    // Null real handles: the real back buffer.
    m_BackBufferColorRecord.reset(new ClientDeviceRenderSurface());
    m_BackBufferColorRecord->samples = 1;
    m_BackBufferColorRecord->colorSurface = true;
    m_BackBufferColorRecord->backBuffer = true;
    m_BackBufferDepthRecord.reset(new ClientDeviceRenderSurface());
    m_BackBufferDepthRecord->samples = 1;
    m_BackBufferDepthRecord->colorSurface = false;
    m_BackBufferDepthRecord->backBuffer = true;
    SetBackBufferColorSurface(m_BackBufferColorRecord.get());
    SetBackBufferDepthSurface(m_BackBufferDepthRecord.get());
}

GfxDeviceClient::~GfxDeviceClient()
{
    // Quit is sent only if a real device was linked; a client whose device creation failed, or one
    // without a worker, goes straight on to the teardown.
    if (m_Threaded && m_RealDevice != nullptr && m_Worker)
    {
        WriteLiveCommand(WorkerCommand::Quit);
        SubmitLiveAndWait();
    }
    // The worker goes first: it reads the live stream until it ends.
    m_Worker.reset();
    // Both pointers lead into m_Contexts, so they are cleared before the array is freed.
    m_CurrentStream = nullptr;
    m_CurrentContext = nullptr;
    m_DynamicVBO.reset();
    // The map holds plain pointers, so the records have to be deleted by hand before it is
    // cleared.
    for (auto& [id, record] : m_ConstantBuffers)
        delete record;
    m_ConstantBuffers.clear();
    m_Contexts.reset();
    m_BlendStates.Clear();
    m_DepthStates.Clear();
    m_StencilStates.Clear();
    m_RasterStates.Clear();
    // The base device still points at the two back-buffer records. They are freed with the members
    // after this body, so the pointers are dropped first.
    SetBackBufferColorSurface(nullptr);
    SetBackBufferDepthSurface(nullptr);
}

void GfxDeviceClient::FollowRealBackBuffer()
{
    // The back-buffer records answer the real back buffer's size. The display
    // registers that buffer with the real device (the OpenGL ES 3 device knows
    // none until then), on the calling thread, before any frame that draws in it.
    const RenderSurfaceHandle records[2] = {m_BackBufferColorRecord.get(), m_BackBufferDepthRecord.get()};
    // A real device may not know its back buffer yet; a null handle leaves that record's size as
    // it was.
    const RenderSurfaceHandle reals[2] = {m_RealDevice->GetBackBufferColorSurface(), m_RealDevice->GetBackBufferDepthSurface()};
    for (int i = 0; i < 2; ++i)
        if (reals[i] != nullptr)
        {
            records[i]->width = reals[i]->width;
            records[i]->height = reals[i]->height;
        }
}

void GfxDeviceClient::SetRealDevice(GfxDevice* device)
{
    m_RealDevice = device;
    if (device != nullptr)
    {
        m_Renderer = device->GetRenderer();
        m_UsesOpenGLTextureCoords = device->UsesOpenGLTextureCoords();
        m_MaxBufferedFrames = device->GetMaxBufferedFrames();
        m_BackBufferDepthFormat = device->GetBackBufferDepthFormat();
        FollowRealBackBuffer();
    }
    else
    {
        m_Renderer = 0;
        m_UsesOpenGLTextureCoords = true;
        m_MaxBufferedFrames = 1;
    }
}

void GfxDeviceClient::ResetTransforms()
{
    m_WorldViewMatrix.SetIdentity();
    m_WorldMatrix.SetIdentity();
    m_BuiltinParamValues.GetMatrix(kShaderMatView).SetIdentity();
    m_BuiltinParamValues.GetMatrix(kShaderMatProj).SetIdentity();
    m_BuiltinParamValues.GetMatrix(kShaderMatViewProj).SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_TransformDirty = 7;
}

void GfxDeviceClient::SubmitLiveAndWait()
{
    // Submitting comes before waiting: the worker has to see the command before it can signal.
    // Without a worker the call only submits.
    GetLiveStream().WriteSubmitData();
    if (m_Worker)
        m_Worker->WaitForSignal();
}

void GfxDeviceClient::WriteBufferData(const void* data, int32_t length)
{
    if (length < 0)
        length = 0;
    StreamRingBuffer& stream = *m_CurrentStream;
    // With the default stream of 8388608 bytes, a block of 4194304 bytes is still written in place
    // and one of 4194305 goes in chunks. A recording takes blocks of any size in place, since its
    // stream grows.
    if (uint32_t(length) > stream.GetCurrentSize() / 2 && m_RecordingDepth == 0)
    {
        stream.WriteStreamingData(data, uint32_t(length), 4, kGfxClientStreamChunk);
        return;
    }
    stream.WriteSubmitData();
    if (uint8_t* block = CommandStream::Reserve<uint8_t>(stream, size_t(length)))
        if (length > 0)
            std::memcpy(block, data, size_t(length));
    stream.WriteSubmitData();
}

// The caller has already written the request. Each round reserves a length word plus chunkSize
// bytes in the live stream, submits them, and waits until the other side replaces the -1 with a
// length. On failure, out may still hold the chunks that arrived earlier, so callers must check
// the result.
bool GfxDeviceClient::ReadbackData(std::vector<uint8_t>& out, int32_t chunkSize)
{
    out.clear();
    if (chunkSize < 0)
        return false;
    StreamRingBuffer& stream = GetLiveStream();
    CommandStream::Write<int32_t>(stream, chunkSize);
    for (;;)
    {
        uint8_t* region = CommandStream::Reserve<uint8_t>(stream, size_t(chunkSize) + 4);
        if (region == nullptr)
            return false;
        std::atomic_ref<int32_t> answer(*reinterpret_cast<int32_t*>(region));
        // The mark must be in place before the submit; stored later, it could overwrite an answer
        // already given.
        answer.store(-1, std::memory_order_relaxed);
        stream.WriteSubmitData();
        // A worker without a thread executes nothing by itself, so sleeping here would never end.
        // The calling thread runs the commands, including those queued before the request, until
        // the length appears.
        if (m_Worker && !m_Worker->HasThread())
        {
            // The worker runs here until it has answered.
            while (answer.load(std::memory_order_acquire) == -1 && !m_Worker->HasStopped())
                m_Worker->RunCommand(stream);
        }
        else
        {
            // The deadline starts again with each chunk, so a long answer may take longer in total
            // than the timeout.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(s_ReadbackTimeoutMs);
            while (answer.load(std::memory_order_acquire) == -1)
            {
                if (m_Worker ? m_Worker->HasStopped() : std::chrono::steady_clock::now() >= deadline)
                {
                    if (!m_Worker)
                        ErrorString("GfxDevice: the graphics process did not answer in time");
                    return false;
                }
                SleepSeconds(0.001);
            }
        }
        // The acquire load orders the answer's bytes after the length.
        const int32_t length = answer.load(std::memory_order_acquire);
        if (length < 0 || length > chunkSize)
        {
            // What the other side wrote must fit the region it was given.
            ErrorString(FormatString("GfxDevice: read-back answer of %d bytes for a chunk of %d bytes", length, chunkSize));
            return false;
        }
        out.insert(out.end(), region + 4, region + 4 + length);
        // A full chunk means more may follow. With chunks of 16384 bytes, an answer of 40000
        // arrives as 16384, 16384 and 7232; one of exactly 32768 needs a third, empty chunk to end
        // the loop.
        if (length < chunkSize)
            return true;
    }
}

void GfxDeviceClient::QueryGraphicsCaps()
{
    WriteLiveCommand(WorkerCommand::QueryGraphicsCaps);
    if (!ReadbackData(m_ReadbackBuffer, 16384))
        return;
    GraphicsCaps& caps = GetGraphicsCaps();
    // The smaller size wins: a longer answer is cut off at the end of the record, and a shorter
    // one leaves the remaining fields as they were.
    const size_t count = std::min(m_ReadbackBuffer.size(), CapabilityByteCount(caps));
    std::memcpy(CapabilityBytes(caps), m_ReadbackBuffer.data(), count);
}

void GfxDeviceClient::SyncWithWorker()
{
    // While the calling thread owns the device, or in a non-threaded client, calls are not waiting
    // in the worker's stream, so there is nothing to wait for.
    if (!WaitsThroughWorker() || !m_Worker)
        return;
    WaitOnCPUFence(InsertCPUFence());
}

// Ownership is counted, and only the step from 0 to 1 hands the device over. The worker is told
// and its signal awaited before the calling thread takes the device; then m_Serialize goes off and
// calls reach the real device directly.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded || !m_Worker)
        return;
    if (m_ThreadOwnershipCount++ > 0)
        return;
    WriteLiveCommand(WorkerCommand::AcquireThreadOwnership);
    SubmitLiveAndWait();
    m_RealDevice->AcquireThreadOwnership();
    SetRenderThread();
    m_Serialize = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    // A release without a matching acquire is ignored, which keeps the count from going negative.
    if (!m_Threaded || !m_Worker || m_ThreadOwnershipCount == 0)
        return;
    if (--m_ThreadOwnershipCount > 0)
        return;
    // The reverse order of acquiring: the calling thread lets go of the device before the worker
    // is told to take it back.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    WriteLiveCommand(WorkerCommand::ReleaseThreadOwnership);
    SubmitLiveAndWait();
}

// Fences are numbered from 1 in the order they are written to the live stream; 0 means there is no
// worker to wait for. The submit lets the worker reach the fence without further commands.
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded || !m_Worker)
        return 0;
    WriteLiveCommand(WorkerCommand::InsertCPUFence);
    GetLiveStream().WriteSubmitData();
    return ++m_CPUFenceCount;
}

// The number the next InsertCPUFence will return. WaitOnCPUFence refuses it until that call has
// been made.
uint32_t GfxDeviceClient::GetNextCPUFence() { return m_Threaded && m_Worker ? m_CPUFenceCount + 1 : 0; }

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded || !m_Worker)
        return;
    // The signed difference keeps the order right when the counter wraps. With 5 fences inserted,
    // fence 6 gives 1 and is refused; with the count wrapped round to 2, fence 4294967295 gives -3
    // and counts as an earlier one.
    if (int32_t(fence - m_CPUFenceCount) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitOnCPUFence(fence);
}

bool GfxDeviceClient::BeginRecording()
{
    // One recording context: recordings do not nest.
    if (m_RecordingDepth >= m_RecordingLevels)
        return false;
    // Taken before the switch below, so the recording starts with the shader activity of the
    // context it interrupts.
    const DisplayListContext& previous = *m_CurrentContext;
    ++m_RecordingDepth;
    m_IsRecording = true;
    m_CurrentContext = &m_Contexts[m_RecordingDepth];
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
        m_CurrentContext->shadersActive[kind] = previous.shadersActive[kind];
    m_CurrentContext->hasSetShaders = false;
    m_CurrentStream = &m_CurrentContext->stream;
    // Even a non-threaded client, or a thread that owns the device, has to write commands while
    // recording.
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList)
{
    if (m_RecordingDepth == 0)
    {
        if (outList != nullptr)
            *outList = nullptr;
        return false;
    }
    // The end command closes the bytes, and the list is built from the stream's buffer before
    // Reset empties the context for the next recording. The failure flag is read before Reset for
    // the same reason.
    WriteCommand(WorkerCommand::EndDisplayList);
    DisplayListContext& context = *m_CurrentContext;
    ThreadedDisplayList* list =
        new ThreadedDisplayList(*this, context.stream.GetBuffer(), context.stream.GetCurrentSize(), context);
    const bool failed = context.recordFailed;
    context.Reset();
    --m_RecordingDepth;
    m_IsRecording = m_RecordingDepth != 0;
    // Outside a recording, calls are written again only in a threaded client whose device is not
    // owned by the calling thread; with an ownership count of 1 they go direct.
    m_Serialize = m_RecordingDepth != 0 || (m_Threaded && m_ThreadOwnershipCount == 0);
    m_CurrentContext = &m_Contexts[m_RecordingDepth];
    m_CurrentStream = &m_CurrentContext->stream;
    // The recorded commands take effect now.
    list->Call();
    // A failed recording has still been played once above; only the list is withheld, and the
    // caller gets null and false.
    if (failed)
    {
        list->Release();
        list = nullptr;
    }
    // The caller takes over the list's reference. Without outList the list is released after its
    // one playback, yet the result is still true, as the pointer is only compared with null.
    if (outList != nullptr)
        *outList = list;
    else if (list != nullptr)
        list->Release();
    return list != nullptr;
}

void GfxDeviceClient::ClearFogRecord() { m_Fog = GfxFogParams(); }

void GfxDeviceClient::SetFogRecord(const GfxFogParams& fog) { m_Fog = fog; }

// Changes only the current context's record and writes no command; during a recording the live
// context keeps its own flags.
void GfxDeviceClient::SetShadersActive(const bool active[kShaderTypeCount])
{
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
        m_CurrentContext->shadersActive[kind] = active[kind];
}

void GfxDeviceClient::InvalidateState()
{
    ResetTransforms();
    // Unlike ClearFogRecord, which goes back to the default parameters, this marks the fog as
    // unknown, because the real device's state can no longer be assumed.
    m_Fog.mode = kFogUnknown;
    m_Fog.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    m_Fog.start = m_Fog.end = m_Fog.density = -1.0f;
    if (m_Serialize)
        WriteCommand(WorkerCommand::InvalidateState);
    else
        m_RealDevice->InvalidateState();
}

// Without a real device the state counts as valid, so HandleInvalidState returns early and can use
// m_RealDevice freely after that check.
bool GfxDeviceClient::IsValidState() const { return m_RealDevice == nullptr || m_RealDevice->IsValidState(); }

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    if (m_Renderer == kGfxRendererOpenGLES20 || m_Renderer == kGfxRendererOpenGLES20Alt)
        ResetVertexBuffers();
    ReloadGraphicsResources(kReloadRenderTextures);
    // Remembered before EndFrame so the interrupted frame can be opened again. If recovery fails,
    // the frame stays closed.
    const bool insideFrame = m_InsideFrame;
    if (insideFrame)
        EndFrame();
    // The real device recovers on the calling thread, so ownership is held around the call.
    AcquireThreadOwnership();
    const bool recovered = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (recovered && insideFrame)
        BeginFrame();
    return recovered;
}
