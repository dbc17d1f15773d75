// The render worker: one row per command id, the data-block and read-back
// rules, display-list playback, CPU skinning on the worker's side, and the
// waits of the client.
#include "Runtime/GraphicsDevices/threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GraphicsDevices/threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevices/threaded/CommandStream.h"
#include "Runtime/GraphicsDevices/threaded/ThreadedDisplayList.h"
#include "Runtime/GraphicsDevices/threaded/ThreadedVBO.h"
#include "Runtime/GraphicsDevices/threaded/WorkerCommands.h"

using CommandStream::Reader;

namespace
{
// Written by whichever worker ran a command last; read only for the error message.
std::atomic<int32_t> s_LastCommand{0};

// The chunk size given to each ReadStreamingData call in the worker, always together with an
// alignment of 4. Texture, index, vertex and compute payloads are thus all taken from the stream
// in the same way, and the writing side has to stream them to match.
const uint32_t kStreamChunk = 4096;

// The factor treats ticks as nanoseconds: 1,500,000,000 ticks become 1.5 seconds.
double NowSeconds() { return double(GfxDevice::GetTicks()) * 1e-9; }

// Pointers cross the stream as plain const void values. The const is dropped because the worker
// fills in, or deletes, the objects behind them. Nothing checks the type, so T has to be exactly
// what the writer put at that place in the command.
template<class T>
T* FromPointer(const void* pointer)
{
    return static_cast<T*>(const_cast<void*>(pointer));
}

// The plain part of the capability record (everything after its strings).
uint8_t* CapabilityBytes(GraphicsCaps& caps) { return reinterpret_cast<uint8_t*>(&caps.rendererID); }
// Counts from rendererID to the end of the structure, trailing padding included: with rendererID
// at offset 96 of a 400-byte record, the result is 304. These bytes are copied raw to the client,
// so a member that owns memory has to be declared before rendererID, or the copy would duplicate
// its inner pointers.
int32_t CapabilityByteCount(const GraphicsCaps& caps)
{
    return int32_t(sizeof(GraphicsCaps) -
                   size_t(reinterpret_cast<const uint8_t*>(&caps.rendererID) - reinterpret_cast<const uint8_t*>(&caps)));
}

// Looks the real surface up while the command runs, not when it was recorded, because realSurface
// is filled in only when the worker executes the create command. A null client surface gives a
// null handle; SetRenderTargets turns that into the back buffer, while the other callers pass it
// on as it is.
RenderSurfaceHandle RealHandle(const void* clientSurface)
{
    return clientSurface != nullptr ? static_cast<const ClientDeviceRenderSurface*>(clientSurface)->realSurface : nullptr;
}
}

// RunCommand stores the id after the command has run, so a message built inside a running command
// still gets the id of the one before it. Relaxed order is enough, as nothing but the text of that
// message depends on the value.
int32_t GfxDeviceWorker::GetLastCommand() { return s_LastCommand.load(std::memory_order_relaxed); }

// The two arrays get at least one slot even for a levelCount of 0, but m_MaxPlaybackLevels keeps
// the number as passed, so with 0 PlayList refuses each list. The list pointers start as null,
// which EndList relies on when it decides whether there is a reference to release.
GfxDeviceWorker::GfxDeviceWorker(int levelCount, StreamRingBuffer* mainStream)
    : m_PlaybackLevel(0)
    , m_MaxPlaybackLevels(levelCount)
    , m_CurrentStream(mainStream)
    , m_MainStream(mainStream)
    , m_LevelReaders(new StreamRingBuffer[size_t(std::max(levelCount, 1))])
    , m_LevelLists(new ThreadedDisplayList*[size_t(std::max(levelCount, 1))]())
    , m_SkinJobGroup(-1)
    , m_CompletedFences(0)
    , m_RealDevice(nullptr)
    , m_Quit(false)
{
}

// The order matters: the thread has to be gone before the lists, the device and the skin records
// it uses are torn down. A running thread leaves its loop only through the Quit command or a stop,
// so the client has to have sent Quit before it destroys a worker that has not stopped, or the
// wait for the exit does not end.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread)
    {
        // A worker that stopped without Quit has its thread sitting in DiscardStream, possibly
        // blocked on an empty stream.
        if (HasStopped() && !m_Quit && m_MainStream != nullptr)
        {
            // The discarding thread ends after the next value it takes.
            m_EndDiscarding.store(true, std::memory_order_release);
            // The flag alone would not wake a thread blocked on the stream, so four bytes are
            // submitted after it. The thread takes one of them, tests the flag and leaves. The
            // flag has to be set first: otherwise the thread could use up all four bytes, see no
            // flag and block again.
            CommandStream::Write<int32_t>(*m_MainStream, 0);
            m_MainStream->WriteSubmitData();
        }
        m_Thread->WaitForExit(false);
        m_Thread.reset();
    }
    // Each open level still owns the list reference that PlayList stored, and EndList will not
    // come to release it. After StopReplay the level is already 0 and nothing is left to do here.
    for (int level = 0; level < m_PlaybackLevel; ++level)
        if (m_LevelLists[level] != nullptr)
            m_LevelLists[level]->Release();
    // Only CreateDevice sets the ownership flag. RunThread gave the context up before it returned,
    // so it can be taken over here once the thread has been waited for.
    if (m_OwnsRealDevice && m_RealDevice != nullptr)
    {
        // The real device dies on the thread that destroys the client, which
        // takes the rendering context back for it.
        m_RealDevice->AcquireThreadOwnership();
        SetRenderThread();
        DestroyRealGfxDevice();
    }
    // EndSkinning frees its records and empties the list, so whatever is still in it belongs to a
    // skinning group that was not closed.
    for (SkinMeshInfo& job : m_SkinJobs)
        FreeSkinRecordBuffers(job);
}

// Null is returned only when the real device cannot be created. If no thread is wanted, or
// starting one fails, the device is still returned and m_Thread stays null. The wait and signal
// methods test exactly that pointer to choose between semaphores and running commands on the
// caller's own thread.
GfxDevice* GfxDeviceWorker::CreateDevice(int renderer, bool startThread, bool)
{
    GfxDevice* device = CreateRealGfxDevice(renderer);
    if (device == nullptr)
        return nullptr;
    m_RealDevice = device;
    m_OwnsRealDevice = true;
    SetRealGfxDevice(device);
    if (!startThread)
        return device;
    // Stored in the member before Run, because RunThread reads the thread's name through m_Thread
    // as soon as it starts.
    m_Thread.reset(new Thread());
    m_Thread->SetName("NorvaGfxDeviceWorker");
    // The creating thread lets go of the context before the new thread starts, since RunThread
    // acquires it as one of its first steps. If the start fails, the branch below takes it back,
    // so that commands can run on this side.
    device->ReleaseThreadOwnership();
    if (!m_Thread->Run(&GfxDeviceWorker::RunThread, this, 0, -1))
    {
        // No thread: the worker runs on the threads that wait for it.
        m_Thread.reset();
        device->AcquireThreadOwnership();
        SetRenderThread();
        return device;
    }
    m_Thread->SetPriority(kNormalPriority);
    return device;
}

// Body of the worker thread: it takes the rendering context, runs commands until Quit or a stop,
// drains the stream after a stop, and hands the context back. The data pointer is the worker
// itself, which has to outlive the thread; the destructor sees to that by waiting for it.
int GfxDeviceWorker::RunThread(void* data)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(data);
    // The system keeps 15 characters of a thread's name.
    char name[16] = {};
    // Copying at most 15 characters into a zeroed array keeps the terminator. The 20-character
    // name set in CreateDevice becomes NorvaGfxDeviceW; passed whole, it would be rejected by
    // pthread_setname_np and the thread would keep its old name.
    std::strncpy(name, worker.m_Thread->GetName(), sizeof(name) - 1);
    pthread_setname_np(pthread_self(), name);
    worker.m_RealDevice->AcquireThreadOwnership();
    SetRenderThread();
    if (GfxThreadableDevice* threadable = worker.m_RealDevice->AsThreadableDevice())
        threadable->SetWorkerThreadActive(true);
    // m_CurrentStream is read afresh for each command, because PlayList and EndList switch it.
    // That is how this one loop also plays nested display lists.
    while (!worker.m_Quit && !worker.HasStopped())
        worker.RunCommand(*worker.m_CurrentStream);
    // After a stop the client may go on writing commands. If nobody took them, the ring would fill
    // up and the writer would block, so the thread stays to empty it. After Quit there is nothing
    // more to expect.
    if (!worker.m_Quit)
        worker.DiscardStream();
    if (GfxThreadableDevice* threadable = worker.m_RealDevice->AsThreadableDevice())
        threadable->SetWorkerThreadActive(false);
    // The context goes back to whoever destroys the device.
    worker.m_RealDevice->ReleaseThreadOwnership();
    return 0;
}

// The end flag is tested before each byte, and the read may block until the writer submits
// something. A null pointer from the stream also ends the loop, as there is nothing left to take.
void GfxDeviceWorker::DiscardStream()
{
    // Byte by byte: whatever the writer submits is taken, up to its last byte.
    while (!m_EndDiscarding.load(std::memory_order_acquire))
    {
        if (m_MainStream->GetReadDataPointer(1, 1) == nullptr)
            return;
        m_MainStream->ReadReleaseData();
    }
}

// The worker's answer to any stream it cannot follow: it reports the message, unwinds the open
// lists so that their references are released, and goes back to the main stream. It does not try
// to find the next command, because a command carries no length from which its end could be told.
void GfxDeviceWorker::StopReplay(const char* message)
{
    ErrorString(message);
    while (m_PlaybackLevel > 0)
        EndList();
    m_CurrentStream = m_MainStream;
    // Set before the two semaphores are posted, so that a client woken by them, or one that comes
    // to wait afterwards, finds the worker stopped. The waits test the flag first and return at
    // once, which is why one post per semaphore is enough here.
    m_Stopped.store(true, std::memory_order_release);
    // Whoever waits now is answered; later waits see the flag.
    m_SignalSemaphore.Signal();
    m_FrameSemaphore.Signal();
}

// Used only when there is no worker thread: the caller runs the commands itself until the
// condition holds. The condition is tested first, so one that already holds runs nothing. A stop
// or Quit also ends the loop, so a caller that needs to know whether its condition was met has to
// test it again.
template<class Condition>
void GfxDeviceWorker::RunUntil(Condition condition)
{
    while (!condition() && !HasStopped() && !m_Quit)
        RunCommand(*m_CurrentStream);
}

// Waits for one SignalCallback. With a thread this takes one post of the semaphore. Without one,
// the commands run here until the counter moves from its value at entry: entered at 7, it returns
// once a command has raised it to 8. Signals raised before the call therefore do not count in that
// mode.
void GfxDeviceWorker::WaitForSignal()
{
    if (HasStopped())
        return;
    if (!m_Thread)
    {
        const int before = m_Signals;
        RunUntil([&] { return m_Signals != before; });
        return;
    }
    m_SignalSemaphore.WaitForSignal();
}

// Waits for one presented frame that asked to be signalled. Without a thread, frames are counted
// and used up one by one, because a frame may have been presented while some other wait was
// running commands. With m_Frames at 2, this call lowers it to 1 and runs nothing.
void GfxDeviceWorker::WaitForFrame()
{
    if (HasStopped())
        return;
    if (!m_Thread)
    {
        if (m_Frames > 0)
        {
            --m_Frames;
            return;
        }
        RunUntil([&] { return m_Frames > 0; });
        // RunUntil may also have ended through a stop or Quit with no frame presented; the test
        // keeps the count from going below zero.
        if (m_Frames > 0)
            --m_Frames;
        return;
    }
    m_FrameSemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // The unsigned difference read as a signed number survives wraparound of the counter. Fence 5
    // with 3 completed gives 2, so the wait goes on; with 5 completed it gives 0 and is done.
    // Fence 0xFFFFFFFF with the counter wrapped to 1 gives -2, also done. This holds while the two
    // lie less than 2^31 apart.
    auto done = [&] { return int32_t(fence - m_CompletedFences.load(std::memory_order_acquire)) <= 0; };
    if (!m_Thread)
    {
        RunUntil(done);
        return;
    }
    // Fences post no semaphore, so the client polls the counter about once a millisecond. The stop
    // flag has to be part of the condition, because a stopped worker completes no further fences.
    while (!done() && !HasStopped())
        SleepSeconds(0.001);
}

// One call answers one WaitForSignal. A row that the client waits for has to raise it once and
// only after its results are written; an extra signal would let some later wait return before its
// own command has run.
void GfxDeviceWorker::SignalCallback()
{
    if (m_Thread)
        m_SignalSemaphore.Signal();
    else
        ++m_Signals;
}

void GfxDeviceWorker::SignalFrame()
{
    if (m_Thread)
        m_FrameSemaphore.Signal();
    else
        ++m_Frames;
}

// Hands out the copy made by the last SyncFrameStats command and not the device's live counters,
// which the worker may be changing at this moment. The figures are therefore as old as that
// command.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    Mutex::AutoLock lock(m_StatsMutex);
    out.CopyDrawStats(m_StatsCopy);
}

// Returns the bytes that follow a command's arguments, either in place or gathered in m_Scratch.
// The pointer is good only until the stream releases its data or the scratch buffer is used again,
// so callers hand it to the device at once. A negative size marks the reader as failed instead of
// becoming a huge unsigned number.
const uint8_t* GfxDeviceWorker::ReadDataBlock(Reader& reader, int32_t size)
{
    if (size < 0)
    {
        reader.Fail();
        return nullptr;
    }
    StreamRingBuffer& stream = reader.GetStream();
    // A block larger than half the ring comes in chunks, as it might not fit in one piece. With a
    // ring of 1,048,576 bytes, a block of 614,400 is streamed and one of 512,000 is read in place.
    // Inside a display list the block is read in place whatever its size. The writer has to choose
    // by the same rule, or the two sides lose step.
    if (uint32_t(size) > stream.GetCurrentSize() / 2 && m_PlaybackLevel <= 0)
    {
        m_Scratch.resize(size_t(size));
        if (!stream.ReadStreamingData(m_Scratch.data(), uint32_t(size), 4, kStreamChunk))
        {
            reader.Fail();
            return nullptr;
        }
        return m_Scratch.data();
    }
    // Gives back the space of the arguments before the block is asked for. Anything the caller
    // read in place earlier is invalid from here on and has to have been copied.
    stream.ReadReleaseData();
    return reader.ReadInPlace<uint8_t>(size_t(size));
}

// Answers the client through space that it reserved inside the command itself: a 4-byte length
// followed by chunkSize bytes. With a chunkSize of 4096 and a source of 304 bytes, 304 bytes go to
// offset 4 and the number 304 is then stored at offset 0.
void GfxDeviceWorker::WriteReadbackData(Reader& reader, const void* source, int32_t sourceSize)
{
    const int32_t chunkSize = reader.Read<int32_t>();
    if (reader.Failed() || chunkSize < 0)
    {
        reader.Fail();
        return;
    }
    // The writer's reserved region: its first word takes the length.
    uint8_t* region = FromPointer<uint8_t>(reader.ReadInPlace<uint8_t>(size_t(chunkSize) + 4));
    if (region == nullptr)
    {
        reader.Fail();
        return;
    }
    const int32_t n = std::min(chunkSize, sourceSize);
    if (n >= 1)
        std::memcpy(region + 4, source, size_t(n));
    // The release store publishes the bytes before the length the writer polls.
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(region)).store(n, std::memory_order_release);
    // The region lies in the stream's own bytes. They are given back only after the length is
    // stored, as the writer could otherwise reuse the space while the copy is still being made.
    reader.GetStream().ReadReleaseData();
}

// Runs one command. The rows in Execute need only mark the reader as failed and leave; the check
// after the call turns that into a stop. The stream must stand exactly at the next id when a row
// is finished.
void GfxDeviceWorker::RunCommand(StreamRingBuffer& stream)
{
    Reader reader(stream);
    const int32_t id = reader.Read<int32_t>();
    if (reader.Failed())
    {
        StopReplay("Gfx command stream could not be read");
        return;
    }
    Execute(id, reader);
    // A row may already have stopped the replay with a more exact message. Stopping again would
    // report a second error and post both semaphores once more.
    if (reader.Failed() && !HasStopped())
        StopReplay(FormatString("Gfx command %d could not be read from the stream", id).c_str());
    s_LastCommand.store(id, std::memory_order_relaxed);
}

// Plays a list on the calling thread and returns when it has ended. PlayList only switches
// streams, so the loop here runs the commands, including those of lists nested within this one,
// until the playback level is back at 0 or the worker stops.
void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    if (HasStopped())
        return;
    // PlayList takes over one reference, which EndList releases later. The caller keeps its own,
    // hence the extra one.
    list->AddRef();
    const int levelBefore = m_PlaybackLevel;
    PlayList(list);
    if (levelBefore >= 0)
        while (m_PlaybackLevel > 0 && !HasStopped())
            RunCommand(*m_CurrentStream);
}

// Opens a level and makes its reader the current stream; the list's commands are run by whichever
// loop calls RunCommand next. It uses up one reference to the list in either case. With a limit of
// 2, levels 0 and 1 are granted and a third nested list stops the replay.
void GfxDeviceWorker::PlayList(ThreadedDisplayList* list)
{
    if (m_PlaybackLevel >= m_MaxPlaybackLevels)
    {
        // The refused list was not stored in m_LevelLists, so the unwinding in StopReplay would
        // not release it.
        list->Release();
        StopReplay(FormatString("Display lists nested deeper than %d", m_MaxPlaybackLevels).c_str());
        return;
    }
    // The stored reference keeps the list, and with it the data its reader runs over, alive until
    // the level is closed.
    m_LevelLists[m_PlaybackLevel] = list;
    StreamRingBuffer& reader = m_LevelReaders[m_PlaybackLevel];
    reader.CreateReadOnly(list->GetData(), list->GetSize());
    m_CurrentStream = &reader;
    ++m_PlaybackLevel;
}

// Closes the innermost level: it drops the list's reference and goes back to the stream that
// called it. Going from level 2 to 1, reading resumes in m_LevelReaders[0]; from 1 to 0, in the
// main stream. The caller's reader kept its position, so it goes on right after the call command.
void GfxDeviceWorker::EndList()
{
    if (m_PlaybackLevel <= 0)
    {
        StopReplay("Display list end outside a display list");
        return;
    }
    --m_PlaybackLevel;
    if (ThreadedDisplayList* list = m_LevelLists[m_PlaybackLevel])
    {
        m_LevelLists[m_PlaybackLevel] = nullptr;
        list->Release();
    }
    m_LevelReaders[m_PlaybackLevel].Destroy();
    m_CurrentStream = m_PlaybackLevel >= 1 ? &m_LevelReaders[m_PlaybackLevel - 1] : m_MainStream;
}

// Each row has to take its arguments in the order, width and number in which the client wrote
// them, used or not: one word too few or too many makes the next id wrong. Pointers from
// ReadInPlace lead into the stream, so a row makes its device call before it releases the data
// they point to.
void GfxDeviceWorker::Execute(int32_t id, Reader& r)
{
    GfxDevice& real = *m_RealDevice;
    StreamRingBuffer& stream = r.GetStream();
    switch (id)
    {
    case WorkerCommand::InvalidateState:
        real.InvalidateState();
        break;
    case WorkerCommand::SetMaxBufferedFrames:
        real.SetMaxBufferedFrames(r.Read<int32_t>());
        break;
    case WorkerCommand::Clear:
    {
        const uint32_t flags = r.Read<uint32_t>();
        const float* color = r.ReadInPlace<float>(4);
        const float depth = r.Read<float>();
        const int32_t stencil = r.Read<int32_t>();
        if (color != nullptr)
            real.Clear(flags, color, depth, stencil);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::SetUserBackfaceMode:
        real.SetUserBackfaceMode(r.Read<int32_t>() != 0);
        break;
    case WorkerCommand::SetInvertProjectionMatrix:
        real.SetInvertProjectionMatrix(r.Read<int32_t>() != 0);
        break;
    case WorkerCommand::CreateBlendState:
        // The client allocates this object and can name it in later commands at once, without
        // waiting for the real state. That works because commands run in order, so realState is
        // filled in before a later command looks at it. The other state rows and the surfaces
        // follow the same pattern.
        if (auto* state = FromPointer<ClientDeviceBlendState>(r.Read<const void*>()))
            state->realState = real.CreateBlendState(state->sourceState);
        stream.ReadReleaseData();
        break;
    case WorkerCommand::CreateDepthState:
        if (auto* state = FromPointer<ClientDeviceDepthState>(r.Read<const void*>()))
            state->realState = real.CreateDepthState(state->sourceState);
        stream.ReadReleaseData();
        break;
    case WorkerCommand::CreateStencilState:
        if (auto* state = FromPointer<ClientDeviceStencilState>(r.Read<const void*>()))
            state->realState = real.CreateStencilState(state->sourceState);
        stream.ReadReleaseData();
        break;
    case WorkerCommand::CreateRasterState:
        if (auto* state = FromPointer<ClientDeviceRasterState>(r.Read<const void*>()))
            state->realState = real.CreateRasterState(state->sourceState);
        stream.ReadReleaseData();
        break;
    case WorkerCommand::SetBlendState:
    {
        const auto* state = static_cast<const ClientDeviceBlendState*>(r.Read<const void*>());
        const float alphaRef = r.Read<float>();
        // The real state is fetched only now, since the client cannot know it while recording. A
        // null client state is passed on as a null real state.
        real.SetBlendState(state ? state->realState : nullptr, alphaRef);
        break;
    }
    case WorkerCommand::SetDepthState:
    {
        const auto* state = static_cast<const ClientDeviceDepthState*>(r.Read<const void*>());
        real.SetDepthState(state ? state->realState : nullptr);
        break;
    }
    case WorkerCommand::SetStencilState:
    {
        const auto* state = static_cast<const ClientDeviceStencilState*>(r.Read<const void*>());
        const int32_t ref = r.Read<int32_t>();
        real.SetStencilState(state ? state->realState : nullptr, ref);
        break;
    }
    case WorkerCommand::SetRasterState:
    {
        const auto* state = static_cast<const ClientDeviceRasterState*>(r.Read<const void*>());
        real.SetRasterState(state ? state->realState : nullptr);
        break;
    }
    case WorkerCommand::SetSRGBWrite:
        real.SetSRGBWrite(r.Read<int32_t>() != 0);
        break;
    case WorkerCommand::SetWorldMatrix:
    case WorkerCommand::SetViewMatrix:
    case WorkerCommand::SetProjectionMatrix:
    {
        const Matrix4x4f* matrix = r.ReadInPlace<Matrix4x4f>();
        if (matrix == nullptr)
            break;
        if (id == WorkerCommand::SetWorldMatrix)
            real.SetWorldMatrix(*matrix);
        else if (id == WorkerCommand::SetViewMatrix)
            real.SetViewMatrix(*matrix);
        else
            real.SetProjectionMatrix(*matrix);
        break;
    }
    case WorkerCommand::SetInverseScale:
        real.SetInverseScale(r.Read<float>());
        break;
    case WorkerCommand::SetNormalizationBackface:
    {
        const int32_t mode = r.Read<int32_t>();
        const int32_t backface = r.Read<int32_t>();
        // Only the low byte carries the flag, so the rest of the word is masked off: 0x0001 is
        // true and 0x0100 is false.
        real.SetNormalizationBackface(mode, (backface & 0xFF) != 0);
        break;
    }
    case WorkerCommand::SetFixedFunctionLighting:
    {
        const int32_t flags = r.Read<int32_t>();
        const int32_t colorMaterial = r.Read<int32_t>();
        // Two flags are packed into the low two bytes of one word: 0x0101 sets both, 0x0100 only
        // the second.
        real.SetFixedFunctionLighting((flags & 0xFF) != 0, ((flags >> 8) & 0xFF) != 0, colorMaterial);
        break;
    }
    case WorkerCommand::SetFixedFunctionMaterial:
    {
        const float* colors = r.ReadInPlace<float>(16);
        const float shininess = r.Read<float>();
        // The sixteen floats are four colours of four values each, starting at 0, 4, 8 and 12.
        if (colors != nullptr)
            real.SetFixedFunctionMaterial(colors, colors + 4, colors + 8, colors + 12, shininess);
        break;
    }
    case WorkerCommand::SetColor:
        if (const float* color = r.ReadInPlace<float>(4))
            real.SetColor(color);
        break;
    case WorkerCommand::SetViewport:
    case WorkerCommand::SetScissorRect:
    {
        const int32_t* rect = r.ReadInPlace<int32_t>(4);
        if (rect == nullptr)
            break;
        if (id == WorkerCommand::SetViewport)
            real.SetViewport(rect[0], rect[1], rect[2], rect[3]);
        else
            real.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
        break;
    }
    case WorkerCommand::DisableScissor:
        real.DisableScissor();
        break;
    case WorkerCommand::CreateTextureCombiners:
    {
        auto* combiners = FromPointer<ClientDeviceTextureCombiners>(r.Read<const void*>());
        const int32_t count = r.Read<int32_t>();
        r.Read<int32_t>(); // the two flags, which no device here takes
        if (combiners != nullptr && !r.Failed())
            combiners->realCombiners = real.CreateTextureCombiners(count, combiners->stages, nullptr);
        break;
    }
    case WorkerCommand::DeleteTextureCombiners:
        if (auto* combiners = FromPointer<ClientDeviceTextureCombiners>(r.Read<const void*>()))
        {
            if (combiners->realCombiners != nullptr)
                real.DeleteTextureCombiners(combiners->realCombiners);
            // The client's record and its stages are deleted here and not by the client, because
            // commands queued before this one may still point at them. For the same reason the
            // client must not name the record in any later command.
            delete[] combiners->stages;
            delete combiners;
        }
        break;
    case WorkerCommand::SetTextureCombiners:
    {
        const auto* combiners = static_cast<const ClientDeviceTextureCombiners*>(r.Read<const void*>());
        if (combiners == nullptr)
            break;
        // The length of both arrays comes from the record and not from the stream, so it has to be
        // the count with which the writer wrote them. For a null record no arrays are read at all.
        const int count = combiners->count;
        const TexEnvBinding* bindings = r.ReadInPlace<TexEnvBinding>(size_t(count));
        const Vector4f* colors = r.ReadInPlace<Vector4f>(size_t(count));
        if (r.Failed() || combiners->realCombiners == nullptr)
            break;
        if (GfxThreadableDevice* threadable = real.AsThreadableDevice())
            threadable->SetTextureCombinersThreadable(combiners->realCombiners, bindings, colors);
        else
            real.SetTextureCombiners(combiners->realCombiners, nullptr);
        break;
    }
    case WorkerCommand::SetTexture:
    {
        const int32_t* words = r.ReadInPlace<int32_t>(5);
        const float bias = r.Read<float>();
        if (words != nullptr)
            real.SetTexture(ShaderType(words[0]), words[1], words[2], words[3], words[4], bias);
        break;
    }
    case WorkerCommand::SetTextureParams:
    {
        const int32_t* words = r.ReadInPlace<int32_t>(7);
        if (words != nullptr)
            real.SetTextureParams(words[0], words[1], words[2], words[3], words[4], (words[5] & 0xFF) != 0, words[6]);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::SetTextureTransform:
    {
        const int32_t* words = r.ReadInPlace<int32_t>(4);
        const float* matrix = r.ReadInPlace<float>(16);
        if (matrix != nullptr)
            real.SetTextureTransform(words[0], words[1], words[2], words[3] != 0, matrix);
        break;
    }
    case WorkerCommand::SetTextureName:
    {
        const int32_t texture = r.Read<int32_t>();
        const int32_t length = r.Read<int32_t>();
        // The length includes the terminating zero, so it is at least 1: the name rock travels as
        // 5 bytes with the zero at index 4. A name without that zero is skipped, but its bytes
        // have been read and the replay goes on.
        if (length < 1)
        {
            r.Fail();
            break;
        }
        const uint8_t* name = r.ReadBytes(size_t(length));
        // The name must end within its bytes.
        if (name != nullptr && name[length - 1] == 0)
            real.SetTextureName(texture, reinterpret_cast<const char*>(name));
        break;
    }
    case WorkerCommand::SetMaterialProperties:
    {
        const int32_t entryCount = r.Read<int32_t>();
        const int32_t valueCount = r.Read<int32_t>();
        // Checked before the conversion to size_t, where a count of -1 would turn into an enormous
        // length.
        if (entryCount < 0 || valueCount < 0)
        {
            r.Fail();
            break;
        }
        GfxMaterialProperties block;
        const auto* entries = r.ReadInPlace<GfxMaterialProperties::Entry>(size_t(entryCount));
        const uint32_t* values = r.ReadInPlace<uint32_t>(size_t(valueCount));
        const int32_t textureCount = r.Read<int32_t>();
        if (textureCount < 0)
        {
            r.Fail();
            break;
        }
        const TextureID* textures = r.ReadInPlace<TextureID>(size_t(textureCount));
        if (r.Failed())
            break;
        // The pointers lead into the stream, so the contents are copied into a block of their own
        // before the device gets it.
        block.entries.assign(entries, entries + entryCount);
        block.values.assign(values, values + valueCount);
        block.textures.assign(textures, textures + textureCount);
        real.SetMaterialProperties(block);
        break;
    }
    case WorkerCommand::CreateGpuProgram:
    {
        // These three pointers lead to the client's memory and stay valid only because the client
        // waits for the signal. The result is therefore written before the signal, and none of the
        // pointers is used after it.
        const char* text = static_cast<const char*>(r.Read<const void*>());
        auto* output = FromPointer<CreateGpuProgramOutput>(r.Read<const void*>());
        auto* result = FromPointer<GpuProgram*>(r.Read<const void*>());
        if (r.Failed() || text == nullptr || output == nullptr || result == nullptr)
            break;
        // Posting the semaphore publishes the answer to the waiting writer.
        *result = real.CreateGpuProgram(std::string(text), *output);
        SignalCallback();
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::SetShadersMainThread:
    {
        GpuProgram* const* programs = r.ReadInPlace<GpuProgram*>(kShaderTypeCount);
        GpuProgramParameters* const* parameters = r.ReadInPlace<GpuProgramParameters*>(kShaderTypeCount);
        const int32_t* sizes = r.ReadInPlace<int32_t>(kShaderTypeCount);
        const uint8_t* values[kShaderTypeCount] = {};
        // Value bytes are present only for kinds with a positive size, one after another in the
        // order of the kinds. With sizes of 64 for kind 0 and 0 for kind 1, 64 bytes are read for
        // the first, and the second keeps a null pointer and takes nothing from the stream.
        for (int kind = 0; kind < kShaderTypeCount && sizes != nullptr; ++kind)
            if (sizes[kind] > 0)
                values[kind] = r.ReadBytes(size_t(sizes[kind]));
        if (r.Failed())
            break;
        if (GfxThreadableDevice* threadable = real.AsThreadableDevice())
            threadable->SetShadersThreadable(programs, parameters, values);
        break;
    }
    case WorkerCommand::CreateShaderParameters:
    {
        auto* entry = FromPointer<ProgramKindEntry>(r.Read<const void*>());
        const int32_t fogMode = r.Read<int32_t>();
        if (entry != nullptr && !r.Failed())
            if (GfxThreadableDevice* threadable = real.AsThreadableDevice())
                threadable->CreateShaderParameters(*entry, fogMode);
        // Raised whether or not the parameters were created, because the client is waiting and
        // would otherwise stay blocked.
        SignalCallback();
        break;
    }
    case WorkerCommand::DestroyShaderParameters:
        real.DestroyShaderParameters(FromPointer<GpuProgramParameters>(r.Read<const void*>()));
        break;
    case WorkerCommand::SetConstantBufferInfo:
    {
        // Read in a statement of its own: C++ leaves open the order in which the arguments of a
        // call are evaluated, so two reads within one argument list could swap the values.
        const int32_t bufferID = r.Read<int32_t>();
        real.SetConstantBufferInfo(bufferID, r.Read<int32_t>());
        break;
    }
    case WorkerCommand::DisableLights:
        real.DisableLights(r.Read<int32_t>());
        break;
    case WorkerCommand::SetLight:
    {
        const int32_t index = r.Read<int32_t>();
        if (const GfxVertexLight* light = r.ReadInPlace<GfxVertexLight>())
            real.SetLight(index, *light);
        break;
    }
    case WorkerCommand::SetAmbient:
        if (const float* ambient = r.ReadInPlace<float>(4))
            real.SetAmbient(ambient);
        break;
    case WorkerCommand::EnableFog:
        if (const GfxFogParams* fog = r.ReadInPlace<GfxFogParams>())
            real.EnableFog(*fog);
        break;
    case WorkerCommand::DisableFog:
        real.DisableFog();
        break;
    case WorkerCommand::BeginSkinning:
    {
        // A negative count is treated as 0. The count fixes both the size of the job group and the
        // capacity reserved for the records, and RunSkinMesh compares against that capacity.
        // Without a scheduler the group stays -1, which makes RunSkinMesh deform on this thread.
        const int32_t count = std::max(0, r.Read<int32_t>());
        JobScheduler* scheduler = GetJobScheduler();
        m_SkinJobGroup = scheduler ? scheduler->BeginGroup(count) : -1;
        // Queued jobs point into the list: it never grows while they run.
        m_SkinJobs.clear();
        m_SkinJobs.reserve(size_t(count));
        break;
    }
    case WorkerCommand::SkinMesh:
        RunSkinMesh(r);
        break;
    case WorkerCommand::EndSkinning:
        EndSkinning();
        break;
    case WorkerCommand::BeginStaticBatching:
    {
        const ChannelAssigns* channels = r.ReadInPlace<ChannelAssigns>();
        const int32_t topology = r.Read<int32_t>();
        if (channels != nullptr)
            real.BeginStaticBatching(*channels, topology);
        break;
    }
    case WorkerCommand::StaticBatchMesh:
    {
        const uint32_t firstVertex = r.Read<uint32_t>();
        const uint32_t vertexCount = r.Read<uint32_t>();
        // Only the address travels here and not the indices themselves, so the client has to keep
        // them unchanged until this command has run.
        const uint16_t* indices = static_cast<const uint16_t*>(r.Read<const void*>());
        const uint32_t firstIndexByte = r.Read<uint32_t>();
        const uint32_t indexCount = r.Read<uint32_t>();
        if (!r.Failed())
            real.StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::EndStaticBatching:
    {
        const auto* cell = static_cast<const ThreadedVBOCell*>(r.Read<const void*>());
        const Matrix4x4f* matrix = r.ReadInPlace<Matrix4x4f>();
        const int32_t transformType = r.Read<int32_t>();
        if (!r.Failed() && cell != nullptr && cell->vbo != nullptr)
            real.EndStaticBatching(*cell->vbo, *matrix, transformType);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::BeginDynamicBatching:
    {
        const ChannelAssigns* channels = r.ReadInPlace<ChannelAssigns>();
        const uint32_t mask = r.Read<uint32_t>();
        const int32_t maxVertices = r.Read<int32_t>();
        const int32_t maxIndices = r.Read<int32_t>();
        const int32_t topology = r.Read<int32_t>();
        if (!r.Failed())
            real.BeginDynamicBatching(*channels, mask, maxVertices, maxIndices, topology);
        break;
    }
    case WorkerCommand::DynamicBatchMesh:
    {
        const Matrix4x4f* matrix = r.ReadInPlace<Matrix4x4f>();
        const VertexStreamSource* vertices = r.ReadInPlace<VertexStreamSource>();
        const int32_t firstVertex = r.Read<int32_t>();
        const int32_t vertexCount = r.Read<int32_t>();
        const uint16_t* indices = static_cast<const uint16_t*>(r.Read<const void*>());
        const int32_t firstIndex = r.Read<int32_t>();
        const int32_t indexCount = r.Read<int32_t>();
        if (!r.Failed())
            real.DynamicBatchMesh(*matrix, *vertices, firstVertex, vertexCount, indices, firstIndex, indexCount);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::DynamicBatchSpriteMesh:
    {
        const Matrix4x4f* matrix = r.ReadInPlace<Matrix4x4f>();
        const void* vertices = r.Read<const void*>();
        const int32_t vertexCount = r.Read<int32_t>();
        const uint16_t* indices = static_cast<const uint16_t*>(r.Read<const void*>());
        const int32_t indexCount = r.Read<int32_t>();
        const ColorRGBA32 color = r.Read<ColorRGBA32>();
        if (!r.Failed())
            real.DynamicBatchSprite(*matrix, vertices, vertexCount, indices, indexCount, color);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::EndDynamicBatching:
        real.EndDynamicBatching(r.Read<int32_t>());
        stream.ReadReleaseData();
        break;
    case WorkerCommand::AddBatchingStats:
    {
        const int32_t* counts = r.ReadInPlace<int32_t>(3);
        if (counts != nullptr)
            real.AddBatchingStats(counts[0], counts[1], counts[2]);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::CreateRenderColorSurface:
    {
        auto* surface = FromPointer<ClientDeviceRenderSurface>(r.Read<const void*>());
        const int32_t* a = r.ReadInPlace<int32_t>(8);
        if (surface != nullptr && a != nullptr)
            surface->realSurface = real.CreateRenderColorSurface(a[0], a[1], a[2], a[3], a[4], a[5], a[6], uint32_t(a[7]));
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::CreateRenderDepthSurface:
    {
        auto* surface = FromPointer<ClientDeviceRenderSurface>(r.Read<const void*>());
        const int32_t* a = r.ReadInPlace<int32_t>(7);
        if (surface != nullptr && a != nullptr)
            surface->realSurface = real.CreateRenderDepthSurface(a[0], a[1], a[2], a[3], a[4], a[5], uint32_t(a[6]));
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::DestroyRenderSurface:
        if (auto* surface = FromPointer<ClientDeviceRenderSurface>(r.Read<const void*>()))
        {
            RenderSurfaceHandle handle = surface->realSurface;
            if (handle != nullptr)
                real.DestroyRenderSurface(handle);
            delete surface;
        }
        stream.ReadReleaseData();
        break;
    case WorkerCommand::DiscardContents:
        if (const auto* surface = static_cast<const ClientDeviceRenderSurface*>(r.Read<const void*>()))
        {
            RenderSurfaceHandle handle = surface->realSurface;
            real.DiscardContents(handle);
        }
        stream.ReadReleaseData();
        break;
    case WorkerCommand::SetRenderTargets:
    case WorkerCommand::SetRenderTargetsWithFlags:
        SetRenderTargets(r, id == WorkerCommand::SetRenderTargetsWithFlags);
        break;
    case WorkerCommand::ResolveColorSurface:
    case WorkerCommand::ResolveDepthIntoTexture:
    {
        const RenderSurfaceHandle first = RealHandle(r.Read<const void*>());
        const RenderSurfaceHandle second = RealHandle(r.Read<const void*>());
        if (id == WorkerCommand::ResolveColorSurface)
            real.ResolveColorSurface(first, second);
        else
            real.ResolveDepthIntoTexture(first, second);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::SetSurfaceFlags:
    {
        const RenderSurfaceHandle surface = RealHandle(r.Read<const void*>());
        const uint32_t flags = r.Read<uint32_t>();
        const uint32_t keep = r.Read<uint32_t>();
        real.SetSurfaceFlags(surface, flags, keep);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::UploadTexture2D:
    {
        // The eleven words are copied out one by one, because ReadDataBlock may release the stream
        // space in which they lie. a[2] is the byte size of the block that follows, and the device
        // is told the same number. The other upload rows work alike, with the size at their own
        // index.
        int32_t a[11];
        for (int32_t& word : a)
            word = r.Read<int32_t>();
        const uint8_t* data = r.Failed() ? nullptr : ReadDataBlock(r, a[2]);
        if (!r.Failed())
            real.UploadTexture2D(a[0], a[1], data, a[2], a[3], a[4], a[5], a[6], uint32_t(a[7]), a[8], a[9], a[10]);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::UploadTextureSubData2D:
    {
        int32_t a[9];
        for (int32_t& word : a)
            word = r.Read<int32_t>();
        const uint8_t* data = r.Failed() ? nullptr : ReadDataBlock(r, a[1]);
        if (!r.Failed())
            real.UploadTextureSubData2D(a[0], data, a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::UploadTextureCube:
    case WorkerCommand::UploadTexture3D:
    {
        int32_t a[8];
        for (int32_t& word : a)
            word = r.Read<int32_t>();
        const uint8_t* data = r.Failed() ? nullptr : ReadDataBlock(r, a[1]);
        if (r.Failed())
            break;
        if (id == WorkerCommand::UploadTextureCube)
            real.UploadTextureCube(a[0], data, a[1], a[2], a[3], a[4], a[5], uint32_t(a[6]), a[7]);
        else
            real.UploadTexture3D(a[0], data, a[1], a[2], a[3], a[4], a[5], a[6], uint32_t(a[7]));
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::DeleteTexture:
        real.DeleteTexture(r.Read<int32_t>());
        stream.ReadReleaseData();
        break;
    case WorkerCommand::CreateSparseTexture:
    {
        int32_t a[6];
        for (int32_t& word : a)
            word = r.Read<int32_t>();
        auto* result = FromPointer<SparseTileSize>(r.Read<const void*>());
        if (!r.Failed() && result != nullptr)
            *result = real.CreateSparseTexture(a[0], a[1], a[2], a[3], a[4], a[5]);
        stream.ReadReleaseData();
        SignalCallback();
        break;
    }
    case WorkerCommand::UploadSparseTextureTile:
    {
        int32_t a[6];
        for (int32_t& word : a)
            word = r.Read<int32_t>();
        // A size of 0 means that no block follows, and the device is given a null pointer. Any
        // other value goes to ReadDataBlock, which fails the reader if it is negative.
        const uint8_t* data = !r.Failed() && a[4] != 0 ? ReadDataBlock(r, a[4]) : nullptr;
        if (!r.Failed())
            real.UploadSparseTextureTile(a[0], a[1], a[2], a[3], data, a[4], a[5]);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::BeginFrame:
        real.BeginFrame();
        break;
    case WorkerCommand::EndFrame:
        real.EndFrame();
        break;
    case WorkerCommand::PresentFrame:
        Present(r);
        break;
    case WorkerCommand::HandleInvalidState:
        if (bool* result = FromPointer<bool>(r.Read<const void*>()))
            *result = real.HandleInvalidState();
        SignalCallback();
        break;
    case WorkerCommand::FinishRendering:
        real.FinishRendering();
        SignalCallback();
        break;
    case WorkerCommand::InsertCPUFence:
        stream.ReadReleaseData();
        // The counter is simply the number of fence commands run so far, so fence 5 is complete
        // once five have been executed, and the client has to number its fences in step. The
        // release order pairs with the acquire load in WaitOnCPUFence: a client that sees the new
        // count also sees what the commands before it wrote.
        m_CompletedFences.fetch_add(1, std::memory_order_release);
        break;
    case WorkerCommand::ImmediateVertex:
    case WorkerCommand::ImmediateNormal:
    case WorkerCommand::ImmediateTexCoordAll:
    {
        const float* v = r.ReadInPlace<float>(3);
        if (v == nullptr)
            break;
        if (id == WorkerCommand::ImmediateVertex)
            real.ImmediateVertex(v[0], v[1], v[2]);
        else if (id == WorkerCommand::ImmediateNormal)
            real.ImmediateNormal(v[0], v[1], v[2]);
        else
            real.ImmediateTexCoordAll(v[0], v[1], v[2]);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::ImmediateColor:
        if (const float* c = r.ReadInPlace<float>(4))
            real.ImmediateColor(c[0], c[1], c[2], c[3]);
        stream.ReadReleaseData();
        break;
    case WorkerCommand::ImmediateTexCoord:
    {
        const int32_t unit = r.Read<int32_t>();
        if (const float* v = r.ReadInPlace<float>(3))
            real.ImmediateTexCoord(unit, v[0], v[1], v[2]);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::ImmediateBegin:
        real.ImmediateBegin(r.Read<int32_t>());
        break;
    case WorkerCommand::ImmediateEnd:
        real.ImmediateEnd();
        stream.ReadReleaseData();
        break;
    case WorkerCommand::CaptureScreenshot:
    {
        const int32_t* rect = r.ReadInPlace<int32_t>(4);
        auto* pixels = FromPointer<uint8_t>(r.Read<const void*>());
        auto* result = FromPointer<bool>(r.Read<const void*>());
        if (!r.Failed() && result != nullptr)
            *result = real.CaptureScreenshot(rect[0], rect[1], rect[2], rect[3], pixels);
        stream.ReadReleaseData();
        SignalCallback();
        break;
    }
    case WorkerCommand::ReadbackImage:
    {
        auto* image = FromPointer<ImageReference>(r.Read<const void*>());
        const int32_t* a = r.ReadInPlace<int32_t>(6);
        auto* result = FromPointer<bool>(r.Read<const void*>());
        if (!r.Failed() && image != nullptr && result != nullptr)
            *result = real.ReadbackImage(*image, a[0], a[1], a[2], a[3], a[4], a[5]);
        SignalCallback();
        break;
    }
    case WorkerCommand::GrabIntoRenderTexture:
    {
        const RenderSurfaceHandle color = RealHandle(r.Read<const void*>());
        const RenderSurfaceHandle depth = RealHandle(r.Read<const void*>());
        const int32_t* rect = r.ReadInPlace<int32_t>(4);
        if (rect != nullptr)
            real.GrabIntoRenderTexture(color, depth, rect[0], rect[1], rect[2], rect[3]);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::SynchronousDeviceHook:
        // The word has no use here but has to be taken from the stream, or the next command would
        // start with it. The signal tells the waiting client that everything queued before this
        // point has run.
        r.Read<int32_t>();
        SignalCallback();
        break;
    case WorkerCommand::ResetFrameStats:
        real.ResetFrameStats();
        break;
    case WorkerCommand::BeginFrameStats:
        real.GetFrameStats().BeginFrame(NowSeconds());
        m_ReaderWaitAtFrameStart = m_MainStream != nullptr ? m_MainStream->GetReaderWaitTime() : 0.0;
        break;
    case WorkerCommand::EndFrameStats:
    {
        GfxDeviceStats& stats = real.GetFrameStats();
        stats.EndRenderThreadFrame(NowSeconds());
        // The time the reader spent waiting for commands is not work of the render thread, so its
        // growth during the frame is taken off. With a reader wait time of 2.0 at the start of the
        // frame and 2.25 at the end, 0.25 is subtracted.
        if (m_MainStream != nullptr)
            stats.SubtractRenderThreadTime(m_MainStream->GetReaderWaitTime() - m_ReaderWaitAtFrameStart);
        break;
    }
    case WorkerCommand::SaveStats:
        real.SaveStats();
        break;
    case WorkerCommand::RestoreStats:
        real.RestoreStats();
        break;
    case WorkerCommand::SyncFrameStats:
    {
        // The lock covers the copy, so that GetLastFrameStats on another thread cannot see it half
        // written.
        Mutex::AutoLock lock(m_StatsMutex);
        m_StatsCopy.CopyDrawStats(real.GetFrameStats());
        break;
    }
    case WorkerCommand::SetWireframe:
        real.SetWireframe(r.Read<int32_t>() != 0);
        break;
    case WorkerCommand::Quit:
        // Set before the client is answered, so that a client which goes on to destroy the worker
        // finds it quitting. The running loop tests the flag after this command and ends without
        // draining the stream.
        m_Quit = true;
        SignalCallback();
        break;
    case WorkerCommand::VBOUploadVertexData:
        UploadVertexData(r);
        break;
    case WorkerCommand::VBOUploadIndexData:
        UploadIndexData(r);
        break;
    case WorkerCommand::VBODraw:
    {
        const auto* cell = static_cast<const ThreadedVBOCell*>(r.Read<const void*>());
        const ChannelAssigns* channels = r.ReadInPlace<ChannelAssigns>();
        const uint32_t* a = r.ReadInPlace<uint32_t>(5);
        if (!r.Failed() && cell != nullptr && cell->vbo != nullptr)
            cell->vbo->Draw(*channels, a[0], a[1], int(a[2]), a[3], a[4]);
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::VBODrawIndexList:
    {
        const auto* cell = static_cast<const ThreadedVBOCell*>(r.Read<const void*>());
        const ChannelAssigns* channels = r.ReadInPlace<ChannelAssigns>();
        int32_t a[5];
        for (int32_t& word : a)
            word = r.Read<int32_t>();
        if (r.Failed() || a[0] < 0)
        {
            r.Fail();
            break;
        }
        // The channel binding is used after the streamed chunks moved on: a copy.
        const ChannelAssigns binding = *channels;
        // Two bytes per index: 300 indices take 600 bytes. They are read before the buffer is
        // tested, so that a missing buffer still leaves the stream at the next command.
        m_Scratch.resize(size_t(a[0]) * 2);
        if (!stream.ReadStreamingData(m_Scratch.data(), uint32_t(a[0]) * 2, 4, kStreamChunk))
        {
            r.Fail();
            break;
        }
        if (cell != nullptr && cell->vbo != nullptr)
            cell->vbo->DrawCustomIndexed(binding, m_Scratch.data(), a[0], a[1], a[2], a[3], a[4]);
        break;
    }
    case WorkerCommand::VBORecreate:
        if (const auto* cell = static_cast<const ThreadedVBOCell*>(r.Read<const void*>()))
            if (cell->vbo != nullptr)
                cell->vbo->Recreate();
        break;
    case WorkerCommand::VBOUnmapStream:
        UnmapStreamWrite(r);
        break;
    case WorkerCommand::VBOSetStreamMode:
    {
        const auto* cell = static_cast<const ThreadedVBOCell*>(r.Read<const void*>());
        const int32_t streamIndex = r.Read<int32_t>();
        const int32_t mode = r.Read<int32_t>();
        // An index out of range only drops the call. All words of the command have been read by
        // now, so the replay can go on.
        if (!r.Failed() && cell != nullptr && cell->vbo != nullptr && streamIndex >= 0 && streamIndex < kMaxVertexStreams)
            cell->vbo->SetStreamUsage(streamIndex, mode);
        break;
    }
    case WorkerCommand::VBOSetDynamicIndices:
    {
        const auto* cell = static_cast<const ThreadedVBOCell*>(r.Read<const void*>());
        const int32_t flag = r.Read<int32_t>();
        if (cell != nullptr && cell->vbo != nullptr)
            cell->vbo->SetIndicesDynamic(flag != 0);
        break;
    }
    case WorkerCommand::CreateVBO:
        // The cell stands for the buffer on the client's side and can be put into commands
        // straight away. Its vbo becomes valid here, which is why the other rows go through the
        // cell and test vbo before using it.
        if (auto* cell = FromPointer<ThreadedVBOCell>(r.Read<const void*>()))
            cell->vbo = real.CreateVBO();
        break;
    case WorkerCommand::DeleteVBO:
        if (auto* cell = FromPointer<ThreadedVBOCell>(r.Read<const void*>()))
        {
            if (cell->vbo != nullptr)
                real.DeleteVBO(cell->vbo);
            // The cell ends together with the real buffer, once earlier commands no longer need
            // it. A later command that names this cell would read freed memory.
            delete cell;
        }
        break;
    case WorkerCommand::VBOPrepareForGPUSkinning:
        // Vertex buffers here need no preparation: transform feedback targets
        // are chosen when the skinning runs.
        r.Read<const void*>();
        break;
    case WorkerCommand::DynamicVBOWriteChunk:
        WriteDynamicChunk(r);
        break;
    case WorkerCommand::DynamicVBODrawChunk:
        if (const ChannelAssigns* channels = r.ReadInPlace<ChannelAssigns>())
            real.GetDynamicVBO().DrawChunk(*channels);
        stream.ReadReleaseData();
        break;
    case WorkerCommand::CallDisplayList:
    {
        auto* list = FromPointer<ThreadedDisplayList>(r.Read<const void*>());
        if (list == nullptr)
        {
            r.Fail();
            break;
        }
        // Patch values follow the call in the calling stream, so they are read before PlayList
        // makes the list the current one. The call also hands over a list reference, which
        // PlayList takes as it is, without adding one.
        list->ReadPatchValues(r);
        if (!r.Failed())
            PlayList(list);
        break;
    }
    case WorkerCommand::EndDisplayList:
        EndList();
        break;
    case WorkerCommand::ReleaseThreadOwnership:
        // The two ownership commands are named from the client's side: when the client releases
        // the device, the worker acquires it, and the other way round below. The signal comes
        // after the change, so that in the row below the client takes the context only once the
        // worker has let go of it.
        real.AcquireThreadOwnership();
        SetRenderThread();
        SignalCallback();
        break;
    case WorkerCommand::AcquireThreadOwnership:
        real.ReleaseThreadOwnership();
        SignalCallback();
        break;
    case WorkerCommand::IssuePluginEvent:
        real.IssuePluginEvent(r.Read<int32_t>());
        break;
    case WorkerCommand::QueryGraphicsCaps:
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        WriteReadbackData(r, CapabilityBytes(caps), CapabilityByteCount(caps));
        break;
    }
    case WorkerCommand::DeleteGPUSkinningInfo:
        real.DeleteGPUSkinningInfo(FromPointer<GPUSkinningInfo>(r.Read<const void*>()));
        break;
    case WorkerCommand::SkinOnGPU:
    {
        auto* info = FromPointer<GPUSkinningInfo>(r.Read<const void*>());
        const auto* cell = static_cast<const ThreadedVBOCell*>(r.Read<const void*>());
        // This flag is a single byte in the stream and not a word like most others, so the writer
        // has to put exactly one byte here.
        const bool last = r.ReadByte() != 0;
        if (r.Failed() || info == nullptr)
            break;
        // The target is set now, because the real buffer behind the cell is known only on the
        // worker's side.
        info->SetDestVBO(cell != nullptr ? cell->vbo : nullptr);
        real.SkinOnGPU(info, last);
        break;
    }
    case WorkerCommand::UpdateSkinSourceData:
    {
        auto* info = FromPointer<GPUSkinningInfo>(r.Read<const void*>());
        const void* vertices = r.Read<const void*>();
        const void* influences = r.Read<const void*>();
        const bool force = r.ReadByte() != 0;
        if (!r.Failed())
            real.UpdateSkinSourceData(info, vertices, influences, force);
        break;
    }
    case WorkerCommand::UpdateSkinBonePoses:
    {
        auto* info = FromPointer<GPUSkinningInfo>(r.Read<const void*>());
        const int32_t count = r.Read<int32_t>();
        if (count < 0)
        {
            r.Fail();
            break;
        }
        const Matrix4x4f* poses = r.ReadInPlace<Matrix4x4f>(size_t(count));
        if (!r.Failed())
            real.UpdateSkinBonePoses(info, count, poses);
        break;
    }
    case WorkerCommand::SetStereoTarget:
        real.SetStereoTarget(r.Read<int32_t>());
        break;
    case WorkerCommand::RecordedDeviceHook:
        r.Read<int32_t>();
        break;
    default:
        // The ids in this range that have no row above belong to ComputeCommand. The test relies
        // on their being numbered without a break between these two names, so a new compute
        // command has to be placed inside the range to be reached.
        if (id >= WorkerCommand::IssuePluginEvent + 1 && id <= WorkerCommand::DrawNullGeometryIndirect)
        {
            ComputeCommand(id, r);
            break;
        }
        // An unknown id ends the replay, because without knowing its arguments there is no way to
        // find where the next command starts. The message also names the command before it, which
        // is often where the reading went wrong.
        StopReplay(FormatString("Gfx command not handled: %d (Last command: %d)", id, GetLastCommand()).c_str());
        break;
    }
}

void GfxDeviceWorker::ComputeCommand(int32_t id, Reader& r)
{
    GfxDevice& real = *m_RealDevice;
    StreamRingBuffer& stream = r.GetStream();
    // Gathers a payload in m_Scratch. Unlike ReadDataBlock it streams whatever the size, so the
    // writer has to stream these payloads too, small ones included. The contents last until the
    // scratch buffer is next used. A negative size is caught first, since -1 would be read as
    // 4,294,967,295 bytes.
    auto streamedInto = [&](int32_t size) -> bool {
        if (size < 0)
        {
            r.Fail();
            return false;
        }
        m_Scratch.resize(size_t(size));
        if (!stream.ReadStreamingData(m_Scratch.data(), uint32_t(size), 4, kStreamChunk))
        {
            r.Fail();
            return false;
        }
        return true;
    };
    switch (id)
    {
    case WorkerCommand::SetComputeBufferData:
    {
        const int32_t buffer = r.Read<int32_t>();
        const int32_t size = r.Read<int32_t>();
        if (!r.Failed() && streamedInto(size))
            real.SetComputeBufferData(buffer, m_Scratch.data(), size_t(size));
        break;
    }
    case WorkerCommand::GetComputeBufferData:
    {
        const int32_t buffer = r.Read<int32_t>();
        const int32_t size = r.Read<int32_t>();
        void* destination = FromPointer<void>(r.Read<const void*>());
        if (!r.Failed() && size >= 0)
            real.GetComputeBufferData(buffer, destination, size_t(size));
        stream.ReadReleaseData();
        // Raised even if the read failed, as the client is waiting for its memory to be filled.
        // The destination belongs to the client and is not touched after this.
        SignalCallback();
        break;
    }
    case WorkerCommand::CopyComputeBufferCount:
    {
        const int32_t* a = r.ReadInPlace<int32_t>(3);
        if (a != nullptr)
            real.CopyComputeBufferCount(a[0], a[1], uint32_t(a[2]));
        break;
    }
    case WorkerCommand::SetRandomWriteTargetTexture:
    case WorkerCommand::SetRandomWriteTargetBuffer:
    {
        const int32_t index = r.Read<int32_t>();
        const int32_t target = r.Read<int32_t>();
        if (id == WorkerCommand::SetRandomWriteTargetTexture)
            real.SetRandomWriteTargetTexture(index, target);
        else
            real.SetRandomWriteTargetBuffer(index, target);
        break;
    }
    case WorkerCommand::ClearRandomWriteTargets:
        real.ClearRandomWriteTargets();
        break;
    case WorkerCommand::CreateComputeProgram:
    {
        auto* program = FromPointer<ClientDeviceComputeProgram>(r.Read<const void*>());
        const int32_t size = r.Read<int32_t>();
        // The payload is read before the program pointer is tested. With the two conditions
        // swapped, a null program would leave the bytes in the stream to be taken for commands.
        if (!r.Failed() && streamedInto(size) && program != nullptr)
            program->realProgram = real.CreateComputeProgram(m_Scratch.data(), size_t(size));
        break;
    }
    case WorkerCommand::DestroyComputeProgram:
        if (auto* program = FromPointer<ClientDeviceComputeProgram>(r.Read<const void*>()))
        {
            real.DestroyComputeProgram(program->realProgram);
            delete program;
        }
        break;
    case WorkerCommand::CreateComputeConstantBuffers:
    case WorkerCommand::DestroyComputeConstantBuffers:
    {
        const int32_t count = r.Read<int32_t>();
        // The count sizes the reads and the loops over fixed arrays below, so it is checked before
        // anything depends on it. The replay is stopped directly and not through the reader, so
        // that the message can give the count and the limit.
        if (count < 0 || count > kWorkerMaxConstantBuffers)
        {
            StopReplay(
                FormatString("Gfx command %d names %d constant buffers (at most %d)", id, count, int(kWorkerMaxConstantBuffers))
                    .c_str());
            break;
        }
        void* const* records = r.ReadInPlace<void*>(size_t(count));
        if (r.Failed())
            break;
        ComputeBufferID handles[kWorkerMaxConstantBuffers] = {};
        if (id == WorkerCommand::CreateComputeConstantBuffers)
        {
            uint32_t sizes[kWorkerMaxConstantBuffers] = {};
            // The buffers are created in one call: sizes are collected from the client records,
            // and the handles are written back to them afterwards. A null record keeps its slot
            // with size 0, so that the indices of both arrays still match.
            for (int i = 0; i < count; ++i)
                sizes[i] = records[i] ? static_cast<ClientDeviceConstantBuffer*>(records[i])->size : 0;
            real.CreateComputeConstantBuffers(count, sizes, handles);
            for (int i = 0; i < count; ++i)
                if (records[i] != nullptr)
                    static_cast<ClientDeviceConstantBuffer*>(records[i])->realBuffer = handles[i];
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                auto* record = static_cast<ClientDeviceConstantBuffer*>(records[i]);
                // The handle is saved before the record is deleted, because the device destroys
                // all buffers in one call after the loop. Deleting a null record does nothing.
                handles[i] = record ? record->realBuffer : 0;
                delete record;
            }
            real.DestroyComputeConstantBuffers(count, handles);
        }
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::CreateComputeBuffer:
    {
        const int32_t* a = r.ReadInPlace<int32_t>(4);
        // The sizes go through uint32_t so that large values do not widen as negative ones:
        // 0x80000000 becomes 2,147,483,648 and not a number close to the top of size_t.
        if (a != nullptr)
            real.CreateComputeBuffer(a[0], size_t(uint32_t(a[1])), size_t(uint32_t(a[2])), uint32_t(a[3]));
        break;
    }
    case WorkerCommand::DestroyComputeBuffer:
        real.DestroyComputeBuffer(r.Read<int32_t>());
        break;
    case WorkerCommand::UpdateComputeConstantBuffers:
    {
        const int32_t count = r.Read<int32_t>();
        const uint32_t bindMask = r.Read<uint32_t>();
        if (count < 0 || count > kWorkerMaxConstantBuffers)
        {
            StopReplay(
                FormatString("Gfx command %d names %d constant buffers (at most %d)", id, count, int(kWorkerMaxConstantBuffers))
                    .c_str());
            break;
        }
        ComputeBufferID handles[kWorkerMaxConstantBuffers] = {};
        uint32_t sizes[kWorkerMaxConstantBuffers] = {};
        uint32_t offsets[kWorkerMaxConstantBuffers] = {};
        int bindPoints[kWorkerMaxConstantBuffers] = {};
        // Each buffer comes as a record pointer followed by its size, offset and bind point. The
        // values are spread into parallel arrays, because the device takes one array for each
        // kind. The constant data of all buffers follows the loop as one payload.
        for (int i = 0; i < count; ++i)
        {
            const auto* record = static_cast<const ClientDeviceConstantBuffer*>(r.Read<const void*>());
            handles[i] = record ? record->realBuffer : 0;
            sizes[i] = r.Read<uint32_t>();
            offsets[i] = r.Read<uint32_t>();
            bindPoints[i] = r.Read<int32_t>();
        }
        const int32_t dataSize = r.Read<int32_t>();
        if (!r.Failed() && streamedInto(dataSize))
            real.UpdateComputeConstantBuffers(count, handles, bindMask, size_t(dataSize), m_Scratch.data(), sizes, offsets,
                                              bindPoints);
        break;
    }
    case WorkerCommand::UpdateComputeResources:
    {
        // Four lists, each a count and its entries.
        std::vector<uint32_t> lists[4];
        // The number of words in one entry of each list: a count of 5 in the last list means 15
        // words to read.
        const int widths[4] = {2, 1, 2, 3};
        for (int list = 0; list < 4 && !r.Failed(); ++list)
        {
            const int32_t count = r.Read<int32_t>();
            if (count < 0)
            {
                r.Fail();
                break;
            }
            const uint32_t* words = r.ReadInPlace<uint32_t>(size_t(count) * widths[list]);
            if (words != nullptr)
                lists[list].assign(words, words + size_t(count) * widths[list]);
        }
        if (r.Failed())
            break;
        // Takes one field out of interleaved entries. From the words 7, 0, 9, 1 with width 2,
        // position 0 gives 7 and 9, and position 1 gives 0 and 1. The columns taken from one list
        // have the same length, so a single count serves them all.
        auto column = [](const std::vector<uint32_t>& words, int width, int at) {
            std::vector<uint32_t> out;
            for (size_t i = size_t(at); i < words.size(); i += size_t(width))
                out.push_back(words[i]);
            return out;
        };
        const std::vector<uint32_t> textures = column(lists[0], 2, 0), textureBinds = column(lists[0], 2, 1);
        const std::vector<uint32_t> inputs = column(lists[2], 2, 0), inputBinds = column(lists[2], 2, 1);
        const std::vector<uint32_t> outputBuffers = column(lists[3], 3, 0), outputTextures = column(lists[3], 3, 1),
                                    outputBinds = column(lists[3], 3, 2);
        real.UpdateComputeResources(int(textures.size()), textures.data(), reinterpret_cast<const int32_t*>(textureBinds.data()),
                                    int(lists[1].size()), lists[1].data(), int(inputs.size()), inputs.data(),
                                    reinterpret_cast<const int32_t*>(inputBinds.data()), int(outputBuffers.size()),
                                    outputBuffers.data(), outputTextures.data(), outputBinds.data());
        stream.ReadReleaseData();
        break;
    }
    case WorkerCommand::DispatchComputeProgram:
    {
        const auto* program = static_cast<const ClientDeviceComputeProgram*>(r.Read<const void*>());
        const int32_t* groups = r.ReadInPlace<int32_t>(3);
        if (!r.Failed())
            real.DispatchComputeProgram(program ? program->realProgram : nullptr, groups[0], groups[1], groups[2]);
        break;
    }
    case WorkerCommand::DrawNullGeometry:
    case WorkerCommand::DrawNullGeometryIndirect:
    {
        const int32_t* a = r.ReadInPlace<int32_t>(3);
        if (a == nullptr)
            break;
        if (id == WorkerCommand::DrawNullGeometry)
            real.DrawNullGeometry(a[0], a[1], a[2]);
        else
            real.DrawNullGeometryIndirect(a[0], a[1], uint32_t(a[2]));
        break;
    }
    default:
        StopReplay(FormatString("Gfx command not handled: %d (Last command: %d)", id, GetLastCommand()).c_str());
        break;
    }
}

// The command carries kWorkerMaxColorTargets colour pointers whatever the count, and the count
// tells how many are meant. The flags word exists only in the variant with flags, so reading it in
// the other one would take the next command's id.
void GfxDeviceWorker::SetRenderTargets(Reader& r, bool withFlags)
{
    GfxDevice& real = *m_RealDevice;
    void* const* colors = r.ReadInPlace<void*>(kWorkerMaxColorTargets);
    const void* depth = r.Read<const void*>();
    const int32_t count = r.Read<int32_t>();
    const int32_t mipLevel = r.Read<int32_t>();
    const int32_t face = r.Read<int32_t>();
    const uint32_t flags = withFlags ? r.Read<uint32_t>() : 0;
    if (r.Failed())
        return;
    if (count < 0 || count > kWorkerMaxColorTargets)
    {
        StopReplay(FormatString("Gfx command sets %d colour targets (at most %d)", count, int(kWorkerMaxColorTargets)).c_str());
        return;
    }
    RenderSurfaceHandle handles[kWorkerMaxColorTargets] = {};
    for (int i = 0; i < count; ++i)
    {
        // A colour slot without a real surface means the back buffer, and the depth surface below
        // is treated the same way. With a count of 2, slots 0 and 1 are filled and the rest stay
        // null.
        const RenderSurfaceHandle handle = RealHandle(colors[i]);
        handles[i] = handle != nullptr ? handle : real.GetBackBufferColorSurface();
    }
    RenderSurfaceHandle depthHandle = RealHandle(depth);
    if (depthHandle == nullptr)
        depthHandle = real.GetBackBufferDepthSurface();
    if (withFlags)
        real.SetRenderTargetsWithFlags(count, handles, depthHandle, mipLevel, face, flags);
    else
        real.SetRenderTargets(count, handles, depthHandle, mipLevel, face);
    r.GetStream().ReadReleaseData();
}

// Two bits of the flags steer the command: bit 8 says that a 40-byte record follows, bit 0 that
// the client wants to be told. A value of 0x101 presents with the record and then signals, 0x001
// presents plainly and signals, and 0x100 presents with the record and stays silent.
void GfxDeviceWorker::Present(Reader& r)
{
    const uint32_t flags = r.Read<uint32_t>();
    r.Read<int32_t>(); // the client's present count
    if ((flags >> 8) & 1)
    {
        const uint8_t* record = r.ReadInPlace<uint8_t>(40);
        if (record == nullptr)
        {
            r.Fail();
            return;
        }
        m_RealDevice->PresentFrameWithParams(record);
    }
    else
    {
        m_RealDevice->PresentFrame();
    }
    // Signalled only after the present call, so a client that limits its queued frames through
    // WaitForFrame counts frames that have really been presented.
    if (flags & 1)
        SignalFrame();
    r.GetStream().ReadReleaseData();
}

void GfxDeviceWorker::UploadVertexData(Reader& r)
{
    const auto* cell = static_cast<const ThreadedVBOCell*>(r.Read<const void*>());
    const VertexBufferData* recorded = r.ReadInPlace<VertexBufferData>();
    if (r.Failed())
        return;
    // Copied out of the stream, because ReadDataBlock may release the space where the recorded
    // description lies.
    VertexBufferData data = *recorded;
    // The recorded pointer serves only as a mark that a block follows; its value is replaced by
    // the address of the bytes on this side. When it is null no block is read, and the buffer gets
    // the description with a null pointer.
    if (data.data != nullptr)
    {
        data.data = ReadDataBlock(r, int32_t(data.dataSize));
        if (r.Failed())
            return;
    }
    if (cell != nullptr && cell->vbo != nullptr)
        cell->vbo->UpdateVertexData(data);
    r.GetStream().ReadReleaseData();
}

void GfxDeviceWorker::UploadIndexData(Reader& r)
{
    auto* cell = FromPointer<ThreadedVBOCell>(r.Read<const void*>());
    const int32_t count = r.Read<int32_t>();
    const uint32_t topologyMask = r.Read<uint32_t>();
    if (r.Failed() || count < 0)
    {
        r.Fail();
        return;
    }
    // Indices are 16 bits wide, so 300 of them make a block of 600 bytes. The block is taken from
    // the stream even if there turns out to be no buffer to fill.
    const uint8_t* block = ReadDataBlock(r, count * 2);
    if (r.Failed())
        return;
    if (cell != nullptr && cell->vbo != nullptr)
    {
        // The real buffer may go on reading its indices: they must outlive the stream's bytes.
        cell->indices.resize(size_t(count));
        if (count > 0)
            std::memcpy(cell->indices.data(), block, size_t(count) * 2);
        IndexBufferData data;
        data.indices = count > 0 ? cell->indices.data() : nullptr;
        data.count = count;
        data.topologyMask = topologyMask;
        cell->vbo->UpdateIndexData(data);
    }
    r.GetStream().ReadReleaseData();
}

// Copies the client's version of a mapped vertex stream into the real buffer. Whatever goes wrong
// with the buffer, the payload has to leave the stream: it is read into the mapping if that is
// possible and passed over at the end if not.
void GfxDeviceWorker::UnmapStreamWrite(Reader& r)
{
    StreamRingBuffer& stream = r.GetStream();
    stream.ReadReleaseData();
    const auto* cell = static_cast<const ThreadedVBOCell*>(r.Read<const void*>());
    const int32_t streamIndex = r.Read<int32_t>();
    const int32_t bytes = r.Read<int32_t>();
    if (r.Failed() || bytes < 0 || streamIndex < 0 || streamIndex >= kMaxVertexStreams)
    {
        r.Fail();
        return;
    }
    VertexStreamData mapped;
    bool ok = false;
    if (m_RealDevice->IsValidState() && cell != nullptr && cell->vbo != nullptr)
    {
        if (cell->vbo->MapVertexStream(mapped, streamIndex))
        {
            // The mapped stream holds what the client copy does: no more than that.
            const size_t room = size_t(mapped.stride) * size_t(mapped.vertexCount);
            if (mapped.buffer != nullptr && size_t(bytes) <= room)
            {
                ok = stream.ReadStreamingData(mapped.buffer, uint32_t(bytes), 4, kStreamChunk);
                if (!ok)
                    r.Fail();
            }
            // The stream is unmapped even if reading the payload failed, so that the buffer is not
            // left mapped.
            if (mapped.buffer != nullptr)
                cell->vbo->UnmapVertexStream(streamIndex);
            // On success, or after a failed read, the payload has already been dealt with. Going
            // on to the read below would eat into the commands that follow.
            if (ok || r.Failed())
                return;
        }
        else
        {
            ErrorString("Failed to map vertex stream!");
        }
    }
    // A null destination makes the stream pass over the bytes, which puts the reader at the next
    // command.
    if (!stream.ReadStreamingData(nullptr, uint32_t(bytes), 4, kStreamChunk))
        r.Fail();
}

// Fills a chunk of the device's dynamic buffer straight from the stream; a DynamicVBODrawChunk
// command draws it afterwards. If no chunk can be had, the payload is read with null destinations,
// so the data is dropped but the stream stays in step.
void GfxDeviceWorker::WriteDynamicChunk(Reader& r)
{
    StreamRingBuffer& stream = r.GetStream();
    const uint32_t mask = r.Read<uint32_t>();
    const int32_t stride = r.Read<int32_t>();
    const int32_t vertexCount = r.Read<int32_t>();
    const int32_t indexCount = r.Read<int32_t>();
    const int32_t mode = r.Read<int32_t>();
    if (r.Failed() || stride < 0 || vertexCount < 0 || indexCount < 0)
    {
        r.Fail();
        return;
    }
    DynamicVBO& dynamic = m_RealDevice->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const bool chunk = dynamic.GetChunk(mask, vertexCount, indexCount, mode, &vertices, indexCount != 0 ? &indices : nullptr);
    if (!chunk)
        vertices = indices = nullptr;
    // Vertices come first, then the indices if there are any. A stride of 24 with 4 vertices and 6
    // indices means 96 bytes followed by 12. No index read is made for a count of 0, as the writer
    // sends nothing for it.
    if (!stream.ReadStreamingData(vertices, uint32_t(stride) * uint32_t(vertexCount), 4, kStreamChunk) ||
        (indexCount != 0 && !stream.ReadStreamingData(indices, uint32_t(indexCount) * 2, 4, kStreamChunk)))
    {
        r.Fail();
        return;
    }
    if (chunk)
        dynamic.ReleaseChunk(vertexCount, indexCount);
    stream.ReadReleaseData();
}

// Takes over the buffers of one skin record and deforms the mesh into the mapped vertex buffer, on
// a job if possible. Queued jobs keep a pointer into m_SkinJobs and write to mapped memory, so
// both have to stay as they are until EndSkinning has waited for the group.
void GfxDeviceWorker::RunSkinMesh(Reader& r)
{
    const SkinMeshInfo* recorded = r.ReadInPlace<SkinMeshInfo>();
    const auto* cell = static_cast<const ThreadedVBOCell*>(r.Read<const void*>());
    if (r.Failed())
        return;
    const SkinMeshInfo info = *recorded;
    r.GetStream().ReadReleaseData();
    // Adding a record to a full list would reallocate it and move the records that running jobs
    // point to. Such a mesh is mapped, deformed, unmapped and freed within this call, and leaves
    // no trace for EndSkinning.
    if (m_SkinJobs.size() >= m_SkinJobs.capacity())
    {
        // Beyond the count the group was opened for: skinned here at once.
        SkinMeshInfo job = info;
        VertexStreamData mapped;
        if (cell != nullptr && cell->vbo != nullptr && cell->vbo->MapVertexStream(mapped, 0))
        {
            job.outVertices = mapped.buffer;
            DeformSkinnedMesh(job);
            cell->vbo->UnmapVertexStream(0);
        }
        FreeSkinRecordBuffers(job);
        return;
    }
    // Added before the target is mapped, so that EndSkinning frees the record's buffers even when
    // there is no target or the mapping fails.
    m_SkinJobs.push_back(info);
    SkinMeshInfo& job = m_SkinJobs.back();
    VertexStreamData mapped;
    if (cell == nullptr || cell->vbo == nullptr || !cell->vbo->MapVertexStream(mapped, 0))
        return;
    job.outVertices = mapped.buffer;
    // Remembered so that EndSkinning can unmap it. Only targets that were really mapped get into
    // this list.
    m_MappedSkinTargets.push_back(cell->vbo);
    JobScheduler* scheduler = GetJobScheduler();
    // Without a scheduler or a group, or when the job is not accepted, the mesh is deformed here
    // at once. The result is the same, and its cleanup is still left to EndSkinning.
    if (scheduler == nullptr || m_SkinJobGroup < 0 || !scheduler->SubmitJob(m_SkinJobGroup, &RunSkinRecordJob, &job, nullptr))
        DeformSkinnedMesh(job);
}

// Closes the group in a fixed order. It first waits for the jobs, which read the records and write
// to the mapped buffers; only then are the records freed and the targets unmapped. Both lists end
// up empty and the group is -1 again, so a second call without a new BeginSkinning does nothing.
void GfxDeviceWorker::EndSkinning()
{
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && m_SkinJobGroup >= 0)
        scheduler->WaitForGroup(m_SkinJobGroup);
    m_SkinJobGroup = -1;
    for (SkinMeshInfo& job : m_SkinJobs)
        FreeSkinRecordBuffers(job);
    m_SkinJobs.clear();
    for (VBO* vbo : m_MappedSkinTargets)
        vbo->UnmapVertexStream(0);
    m_MappedSkinTargets.clear();
}
