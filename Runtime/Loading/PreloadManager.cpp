// The loading thread's loop and the main-thread passes of the preload manager.
#include "Runtime/Loading/PreloadManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Serialization/PersistentManager.h"

namespace
{
// Null until the first GetPreloadManager call and again after ReleasePreloadManager, so a
// GetPreloadManager call after that builds a new manager. Code that must not create one goes
// through GetPreloadManagerPtr and checks for null.
PreloadManager* g_PreloadManager = nullptr;
const size_t kPreloadThreadStackSize = 512 * 1024;
}

PreloadManager& GetPreloadManager()
{
    if (g_PreloadManager == nullptr)
        g_PreloadManager = new PreloadManager();
    return *g_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr() { return g_PreloadManager; }

void StopPreloadManager()
{
    if (g_PreloadManager != nullptr)
        g_PreloadManager->Stop();
}

void ReleasePreloadManager()
{
    // The destructor runs Stop while the global still points at the manager, so main-thread steps
    // and coroutines run by that last Stop can still reach it.
    delete g_PreloadManager;
    g_PreloadManager = nullptr;
}

PreloadManager::PreloadManager() { m_Thread.SetName("NorvaPreload"); }

PreloadManager::~PreloadManager() { Stop(); }

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    // This reference belongs to the queue. ProcessCompleted drops it after a finished run, Stop
    // drops it for an operation that never ran.
    operation->Retain();
    m_Queue.push_back(operation);
    m_QueueWake.Signal();
}

size_t PreloadManager::PickNext() const
{
    // The caller holds m_QueueMutex and has checked that the queue is not empty, since entry 0 is
    // read unconditionally. The strict comparison below keeps the earliest of equals: priorities
    // 0, 5, 5 give index 1.
    size_t best = 0;
    int bestPriority = m_Queue[0]->GetPriority();
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        const int priority = m_Queue[i]->GetPriority();
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    return best;
}

int PreloadManager::Run(void* userData)
{
    static_cast<PreloadManager*>(userData)->ThreadLoop();
    return 0;
}

// Takes one operation at a time through Perform, the optional main-thread step and m_Completed.
// m_IntegrationMutex is held except between operations and while the main-thread step is awaited;
// those gaps are where LockPreloading can get in.
void PreloadManager::ThreadLoop()
{
    GetMemoryManager().SetTempAllocatorSize(kPreloadThreadTempAllocatorSize);
    const bool attached =
        m_ScriptDomain != nullptr && AttachCurrentThreadToScriptRuntime(static_cast<ScriptingDomainPtr>(m_ScriptDomain)) != 0;
    m_ScriptDomain = nullptr;

    while (!m_Quit.load())
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            // The queue lock must be free during the wait, or AddToQueue could never add the
            // operation that ends it. A surplus signal only causes another look at m_Quit and the
            // queue.
            m_QueueMutex.Unlock();
            m_QueueWake.WaitForSignal();
            continue;
        }
        const size_t next = PickNext();
        // Set under the same lock that removes the entry, so IsLoadingOrQueued finds the operation
        // either in the queue or here, with no gap between.
        m_Current = m_Queue[next];
        m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(next));
        m_QueueMutex.Unlock();

        m_IntegrationMutex.Lock();
        m_Current->Perform();
        if (m_Current->NeedsMainThreadIntegration())
        {
            // Published only after Perform has returned, because the main thread may run
            // IntegrateMainThread as soon as it sees the pointer. This thread then sleeps until
            // UpdateStep signals, which can take many frames if activation is held.
            m_Waiting.store(m_Current, std::memory_order_seq_cst);
            m_IntegrationMutex.Unlock();
            WakeMainThread();
            m_IntegrationDone.WaitForSignal();
            m_IntegrationMutex.Lock();
        }
        m_QueueMutex.Lock();
        m_Completed.push_back(m_Current);
        m_Current = nullptr;
        m_QueueMutex.Unlock();
        m_IntegrationMutex.Unlock();
        // Comes after both unlocks: a main thread woken earlier could still find the operation
        // loading, take a new wake count and sleep up to 20 ms for nothing.
        WakeMainThread();
    }

    if (attached)
        DetachCurrentThreadFromScriptRuntime();
}

// Gives 2, 4, 10 or 50 ms from low to high priority; any other value gets the 4 ms of below
// normal.
double PreloadManager::GetIntegrationTimeBudget(int priority)
{
    switch (priority)
    {
    case kLowPriority:
        return 0.002;
    case kBelowNormalPriority:
        return 0.004;
    case kNormalPriority:
        return 0.010;
    case kHighPriority:
        return 0.050;
    default:
        return 0.004;
    }
}

// The thread is started from here, not from AddToQueue, so a queued operation does not begin until
// a pass runs. The m_Stopping test keeps the passes made by Stop from starting a new thread for
// leftover entries.
void PreloadManager::UpdateStep(bool force)
{
    bool start = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        start = !m_Stopping && !m_Thread.IsRunning() && !m_Queue.empty();
    }
    if (start)
    {
        // Stop leaves m_Quit set, so it is cleared before Run, or the new loop would end at its
        // first test. The script domain is also stored first because the thread reads it on entry.
        m_Quit.store(false);
        m_ScriptDomain = GetScriptingDomain();
        m_Thread.Run(&PreloadManager::Run, this, kPreloadThreadStackSize, 1);
    }

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->IntegrateThreadLoadedObjects(GetIntegrationTimeBudget(m_Thread.GetPriority()));

    PreloadManagerOperation* waiting = m_Waiting.load(std::memory_order_seq_cst);
    if (waiting != nullptr && (force || waiting->GetAllowSceneActivation()))
    {
        // Cleared before the step runs, so a pass nested inside IntegrateMainThread cannot
        // integrate the same operation twice. The loading thread cannot store another one until
        // the signal below.
        m_Waiting.store(nullptr, std::memory_order_seq_cst);
        waiting->IntegrateMainThread();
        // The signal publishes the step's writes to the loading thread that waits for it.
        m_IntegrationDone.Signal();
    }

    // An operation integrated just above is often resumed only by a later pass, since the loading
    // thread must first move it to m_Completed.
    ProcessCompleted();
}

void PreloadManager::ProcessCompleted()
{
    std::vector<PreloadManagerOperation*> completed;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Swapping the list out lets coroutines run without the queue lock, so a resumed script
        // can queue another operation and the loading thread is not held up.
        completed.swap(m_Completed);
    }
    for (PreloadManagerOperation* operation : completed)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

// One flagged operation makes the call wait for the whole queue, not just for that operation. The
// lock's scope ends before the wait, which needs the same mutex.
void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->GetMustCompleteNextFrame();
        if (m_Current != nullptr)
            mustComplete = mustComplete || m_Current->GetMustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        UpdateStep(false);
}

bool PreloadManager::IsLoadingOrQueued()
{
    // The lock covers the time spent in Perform; m_Current below covers an operation that gave up
    // the lock to wait for its main-thread step.
    if (m_IntegrationMutex.IsLocked())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

bool PreloadManager::HasWaitingOperationHoldingActivation()
{
    PreloadManagerOperation* waiting = m_Waiting.load(std::memory_order_seq_cst);
    return waiting != nullptr && !waiting->GetAllowSceneActivation();
}

void PreloadManager::WakeMainThread()
{
    {
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        ++m_WakeCount;
    }
    m_Wake.notify_all();
}

uint64_t PreloadManager::MainThreadWakeCount()
{
    std::lock_guard<std::mutex> lock(m_WakeMutex);
    return m_WakeCount;
}

void PreloadManager::WaitForMainThreadWake(uint64_t seen, double seconds)
{
    std::unique_lock<std::mutex> lock(m_WakeMutex);
    // Comparing counts keeps a wake that came before the wait: with seen at 7 and the count
    // already at 8, it returns at once.
    m_Wake.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_WakeCount != seen; });
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    if (!IsLoadingOrQueued())
        return;
    do
    {
        // Read before the pass: a wake given during it ends the wait below at once.
        const uint64_t seen = MainThreadWakeCount();
        // No script runs during the wait, so nothing else could release a held activation.
        UpdateStep(HasWaitingOperationHoldingActivation());
        // With nothing read to integrate, the pass waits for the loading thread
        // to give it work, for at most the 20 ms it would otherwise sleep.
        PersistentManager* persistentManager = GetPersistentManagerPtr();
        // Objects left over when the pass used up its time budget skip the wait, so the next pass
        // goes on with them directly.
        if (persistentManager == nullptr || !persistentManager->HasThreadLoadedObjects())
            WaitForMainThreadWake(seen, 0.020);
    } while (IsLoadingOrQueued());
}

void PreloadManager::LockPreloading()
{
    while (!m_IntegrationMutex.TryLock())
    {
        // Passes go on between tries so integration does not stall. An operation holding its
        // activation is not forced; it has already released the lock, so the next try can succeed.
        UpdateStep(false);
        SleepSeconds(0.004);
    }
}

void PreloadManager::UnlockPreloading() { m_IntegrationMutex.Unlock(); }

void PreloadManager::Stop()
{
    m_Quit.store(true);
    m_Stopping = true;
    // The thread may be waiting for a main-thread step or for queue work. The forced pass ends the
    // first wait and the signal the second, repeated until the loop sees m_Quit.
    while (m_Thread.IsRunning())
    {
        UpdateStep(true);
        {
            Mutex::AutoLock lock(m_QueueMutex);
            m_QueueWake.Signal();
        }
        SleepSeconds(0.010);
    }
    m_Thread.WaitForExit(true);
    // The last operation may have completed after the final pass above, so its coroutine is
    // resumed here.
    ProcessCompleted();

    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_Queue)
    {
        operation->CleanCoroutine();
        operation->Release();
    }
    m_Queue.clear();
    m_Completed.clear();
    m_ScriptDomain = nullptr;
    m_Stopping = false;
}
