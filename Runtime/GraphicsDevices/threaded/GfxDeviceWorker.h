// The render worker: reads the client device's command stream, on its own
// thread ("NorvaGfxDeviceWorker") or on the caller's, and replays each command
// on the real device; plays display lists; answers the client through result
// slots and two semaphores, and counts executed CPU fences.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"

class GfxDevice;
class Thread;
class ThreadedDisplayList;
class VBO;
namespace CommandStream
{
class Reader;
}

class GfxDeviceWorker
{
public:
    // levelCount: how many display lists may play nested.
    GfxDeviceWorker(int levelCount, StreamRingBuffer* mainStream);
    // Joins the thread (the client has sent Quit first) and destroys the real
    // device on the calling thread.
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Creates the real device for the renderer and registers it; with
    // startThread, hands the rendering context to a new worker thread. Null
    // when there is no device for the renderer (no thread then).
    GfxDevice* CreateDevice(int renderer, bool startThread, bool deviceFlag);
    // Replays on a device the caller made (tests and benchmarks drive a worker
    // over their own streams); not owned.
    void SetRealDevice(GfxDevice* device) { m_RealDevice = device; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }

    // Reads one command from the stream and executes it.
    void RunCommand(StreamRingBuffer& stream);
    // Plays a list on the calling thread (a client without a worker thread).
    void CallImmediate(ThreadedDisplayList* list);

    // The client waits for the answer of a command that signals, for a
    // presented frame, and for a CPU fence. Without a thread the worker runs
    // on the waiting thread until the awaited event happened. A stopped
    // worker answers every wait at once.
    void WaitForSignal();
    void WaitForFrame();
    void WaitOnCPUFence(uint32_t fence);
    void SignalCallback();
    void SignalFrame();
    uint32_t GetCompletedFences() const { return m_CompletedFences.load(std::memory_order_acquire); }

    void GetLastFrameStats(GfxDeviceStats& out);

    // The data-block rule: a block above half the stream's size arrives in
    // chunks (outside display lists) into scratch memory; anything else is
    // read in place. Null when the stream cannot give it.
    const uint8_t* ReadDataBlock(CommandStream::Reader& reader, int32_t size);
    // Answers a read-back request of the writer with the source's bytes.
    void WriteReadbackData(CommandStream::Reader& reader, const void* source, int32_t sourceSize);

    bool HasThread() const { return m_Thread != nullptr; }
    int GetPlaybackLevel() const { return m_PlaybackLevel; }
    // The replay ended on a stream it could not read (an unknown command, a
    // count past its limit): nothing more is executed.
    bool HasStopped() const { return m_Stopped.load(std::memory_order_acquire); }
    bool HasQuit() const { return m_Quit; }
    // The id of the command any worker ran last.
    static int32_t GetLastCommand();

private:
    static int RunThread(void* worker);
    void Execute(int32_t id, CommandStream::Reader& reader);
    void StopReplay(const char* message);
    // With a thread: the stopped worker takes and drops whatever the writer
    // submits, so the client never blocks on a full stream, until asked to end.
    void DiscardStream();
    // Runs commands on the calling thread (a worker without a thread) until the
    // condition holds or the replay stopped.
    template<class Condition>
    void RunUntil(Condition condition);

    void PlayList(ThreadedDisplayList* list);
    void EndList();
    void RunSkinMesh(CommandStream::Reader& reader);
    void EndSkinning();
    void UnmapStreamWrite(CommandStream::Reader& reader);
    void WriteDynamicChunk(CommandStream::Reader& reader);
    void SetRenderTargets(CommandStream::Reader& reader, bool withFlags);
    void Present(CommandStream::Reader& reader);
    void UploadVertexData(CommandStream::Reader& reader);
    void UploadIndexData(CommandStream::Reader& reader);
    void ComputeCommand(int32_t id, CommandStream::Reader& reader);

    int m_PlaybackLevel;
    int m_MaxPlaybackLevels;
    std::unique_ptr<Thread> m_Thread;
    StreamRingBuffer* m_CurrentStream;
    StreamRingBuffer* m_MainStream;
    std::unique_ptr<StreamRingBuffer[]> m_LevelReaders;
    std::unique_ptr<ThreadedDisplayList*[]> m_LevelLists;
    std::vector<uint8_t> m_Scratch;
    std::vector<SkinMeshInfo> m_SkinJobs;
    std::vector<VBO*> m_MappedSkinTargets;
    int m_SkinJobGroup;
    Semaphore m_FrameSemaphore;
    Semaphore m_SignalSemaphore;
    // Answers produced, for a worker without a thread (its waits run it until one is).
    int m_Signals = 0;
    int m_Frames = 0;
    std::atomic<uint32_t> m_CompletedFences;
    Mutex m_StatsMutex;
    GfxDeviceStats m_StatsCopy;
    // The stream's reader wait time when the frame's statistics began.
    double m_ReaderWaitAtFrameStart = 0.0;
    GfxDevice* m_RealDevice;
    bool m_OwnsRealDevice = false;
    bool m_Quit;
    std::atomic<bool> m_Stopped{false};
    std::atomic<bool> m_EndDiscarding{false};
};
