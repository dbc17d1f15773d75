// The engine's one way to start a platform thread, plus thread identity helpers.
#pragma once

#include <atomic>
#include <cstddef>
#include <pthread.h>
#if defined(__linux__) && defined(__has_include)
#if __has_include(<sys/rseq.h>)
#include <sys/rseq.h>
#if defined(RSEQ_SIG)
#define NORVA_HAS_RSEQ_AREA 1
#endif
#endif
#endif

typedef pthread_t ThreadID;

// Any value other than these is treated as lowest.
enum ThreadPriority : int
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

class Thread;

// The operating-system side of a Thread.
class PlatformThread
{
public:
    PlatformThread() = default;

    // Starts the thread; false (after reporting why) when the platform refused.
    bool Create(Thread* thread, size_t stackSize, int processor);
    void Join(const Thread* thread);
    void UpdatePriority(const Thread* thread) const;
    bool HasThread() const { return m_HasThread; }
    ThreadID GetThreadID() const { return m_Thread; }

private:
    pthread_t m_Thread{};
    bool m_HasThread = false;
    int m_DefaultPriority = 0; // scheduling priority the thread had at creation
    int m_Processor = -1;      // recorded only: no affinity is applied
};

class Thread
{
public:
    typedef int (*EntryFunction)(void* userData);

    Thread() = default;
    // Does not stop or join the thread: owners call WaitForExit first.
    ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(userData) on a new thread. stackSize 0: platform default;
    // processor -1: any. Returns false, with the failure reported, when no
    // thread could be started; the object is then idle again.
    bool Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
    // Joins the thread (asking it to quit first when requestQuit). Returns 0.
    int WaitForExit(bool requestQuit = false);

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitRequested() const { return m_QuitRequested.load(std::memory_order_acquire); }

    // Applied only to a running thread whose priority differs; ignored otherwise.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }

    // Not owned; shown in the self-join error.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    ThreadID GetThreadID() const { return m_Thread.GetThreadID(); }

private:
    friend class PlatformThread;
    static void* ThreadEntry(void* thread);

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    EntryFunction m_EntryPoint = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    ThreadPriority m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};

// Scheduling priority for an engine priority under a policy whose range is
// [minPriority, maxPriority], given the priority the thread had at creation.
int ComputeSchedulingPriority(int priority, int minPriority, int maxPriority, int defaultPriority);

ThreadID GetCurrentThreadID();
// Records the calling thread as the main thread; runs during static initialisation.
void RecordMainThread();
ThreadID GetMainThreadID();
bool CurrentThreadIsMainThread();
void SleepSeconds(double seconds);

// One pause of a spin-wait loop: lets the core's other thread run and saves power.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
// A memory barrier on every running thread of the process (Linux membarrier):
// lets a rarely taken path pay for the fence a hot path leaves out. False when
// the system offers none; then the hot path must keep its own fence (and the
// barrier call does nothing).
bool HasProcessWideMemoryBarrier();
void ProcessWideMemoryBarrier();
// The processor the calling thread runs on at the moment of the call; -1 when
// the system cannot tell. Where the C library registered restartable
// sequences for the thread, one load from the kernel-updated record.
int GetCurrentProcessorNumberSlow();
inline int GetCurrentProcessorNumber()
{
#if defined(NORVA_HAS_RSEQ_AREA)
    if (__rseq_size != 0)
    {
        const int processor =
            reinterpret_cast<const volatile struct rseq*>(static_cast<const char*>(__builtin_thread_pointer()) + __rseq_offset)
                ->cpu_id;
        if (processor >= 0)
            return processor;
    }
#endif
    return GetCurrentProcessorNumberSlow();
}
// Asks the scheduler, once per thread, to run the calling thread soon after
// it wakes: a short time slice, with the same share of the processor. For a
// thread that hands work to another and sleeps until it answers. Does
// nothing under a policy other than the default one, or where it cannot be
// asked.
void PreferPromptWakeUps();
// Processors the system reports; sizes the job scheduler's worker pool.
int GetProcessorCount();
// Physical memory in MB; 0 when it cannot be determined.
int GetPhysicalMemoryMB();
