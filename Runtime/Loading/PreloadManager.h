// The preload manager: one loading thread, "NorvaPreload", that runs queued
// operations one at a time by priority, and the main-thread passes that run
// their main-thread steps, integrate read objects and resume waiting coroutines.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/AsyncOperation.h"

class PreloadManager
{
public:
    PreloadManager();
    // Stops the thread first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Main thread, right after creating the operation: the queue takes its own reference.
    void AddToQueue(PreloadManagerOperation* operation);

    // The per-frame entry: blocks until everything is done when a queued or running
    // operation must complete next frame, else one pass.
    void UpdatePreloading();
    // One main-thread pass; force integrates a waiting operation that holds its activation.
    void UpdateStep(bool force);
    // Blocks until nothing is queued or running. An operation that holds its activation
    // is activated by the wait, since no script can release it meanwhile.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();

    // Loading thread: the main thread has work now (objects to integrate, an
    // operation waiting for its main-thread step, or one completed); ends a
    // main-thread wait for it.
    void WakeMainThread();

    // Main thread: takes the integration lock without waiting on the loading thread.
    void LockPreloading();
    void UnlockPreloading();

    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    void SetThreadPriority(int priority) { m_Thread.SetPriority(static_cast<ThreadPriority>(priority)); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

    // Finishes the running operation (forcing its main-thread step), joins the thread and
    // drops what is still queued: cleanups run, coroutines are not resumed.
    void Stop();

    // The per-frame integration budget of a loading priority, in seconds.
    static double GetIntegrationTimeBudget(int priority);

private:
    static int Run(void* userData);
    void ThreadLoop();
    // Index of the queued operation to run next: highest priority, earliest on ties.
    size_t PickNext() const;
    void ProcessCompleted();
    bool HasWaitingOperationHoldingActivation();
    uint64_t MainThreadWakeCount();
    // Until the loading thread has woken the main thread since seen, at most seconds long.
    void WaitForMainThreadWake(uint64_t seen, double seconds);

    Thread m_Thread;
    Semaphore m_IntegrationDone;
    Semaphore m_QueueWake;
    Mutex m_QueueMutex;
    Mutex m_IntegrationMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Completed;
    PreloadManagerOperation* m_Current = nullptr;
    std::atomic<PreloadManagerOperation*> m_Waiting{nullptr};
    std::atomic<bool> m_Quit{false};
    std::mutex m_WakeMutex;
    std::condition_variable m_Wake;
    uint64_t m_WakeCount = 0;
    bool m_Stopping = false; // main thread: no restart while stopping
    void* m_ScriptDomain = nullptr;
};

// Created on first use.
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
// Player quit: stops the manager when it exists.
void StopPreloadManager();
// Player clean-up: stops and destroys it.
void ReleasePreloadManager();
