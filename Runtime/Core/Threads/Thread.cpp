// pthread-backed Thread, priorities, main-thread identity and sleeping.
#include "Runtime/Core/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <sched.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <cstdint>
#include <unistd.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// Not atomic, so it has to be written before other threads read it. RecordMainThread stores
// whichever thread calls it, and a later call from another thread would replace the answer.
ThreadID gMainThreadID;

// Static initialisation runs on the main thread; go early so that other
// static constructors already see the answer.
__attribute__((constructor(101))) void RecordMainThreadAtStart() { RecordMainThread(); }
}

void RecordMainThread() { gMainThreadID = pthread_self(); }

ThreadID GetMainThreadID() { return gMainThreadID; }

ThreadID GetCurrentThreadID() { return pthread_self(); }

// The first call registers the whole process, and the static local makes concurrent first callers
// wait for that one result.
bool HasProcessWideMemoryBarrier()
{
    // Registered once; the expedited command is the one that needs no
    // scheduler-wide synchronisation, so it costs microseconds, not milliseconds.
    static const bool available = [] {
        long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        // The sign test comes first because a failed query returns -1, which has every bit set and
        // would pass the mask test.
        return commands >= 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
               syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }();
    return available;
}

// Makes every running thread of the process pass a full memory barrier, so a frequent path
// elsewhere can drop its own fence while a rare path pays for both. Without kernel support this
// does nothing, and callers must check HasProcessWideMemoryBarrier and fence for themselves.
void ProcessWideMemoryBarrier()
{
    // Once registered, the expedited command does not fail.
    if (HasProcessWideMemoryBarrier())
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

// Only a hint: the thread may move to another processor before the caller uses the number. Failure
// gives -1.
int GetCurrentProcessorNumberSlow() { return sched_getcpu(); }

namespace
{
// The kernel's scheduling attributes (sched_setattr); the C library has no
// declaration of its own.
struct SchedulingAttributes
{
    // The kernel reads this struct by layout, so field order and widths must stay as they are (56
    // bytes in all). The size field tells it which layout the caller uses.
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime; // the default policy takes it as the time slice (ns)
    uint64_t deadline;
    uint64_t period;
    uint32_t utilisationMin;
    uint32_t utilisationMax;
};

// The shortest slice the scheduler grants: a woken thread runs within about
// this long of a busy processor's current thread.
const uint64_t kPromptWakeSliceNs = 100000;
const uint64_t kResetOnFork = 0x01;
}

void PreferPromptWakeUps()
{
    thread_local bool asked = false;
    if (asked)
        return;
    // Set before the attempt, so a thread whose request fails or is refused does not repeat the
    // system calls.
    asked = true;
    SchedulingAttributes attributes{};
    if (syscall(SYS_sched_getattr, 0, &attributes, sizeof(attributes), 0) != 0 || attributes.policy != SCHED_OTHER)
        return;
    // A slice already this short is kept, since writing ours could only lengthen it.
    if (attributes.runtime != 0 && attributes.runtime <= kPromptWakeSliceNs)
        return;
    attributes.size = sizeof(attributes);
    // The other attributes go back as they were read, so the thread keeps its nice value.
    attributes.flags &= kResetOnFork;
    attributes.runtime = kPromptWakeSliceNs;
    // Kernels without slices of their own choice ignore the runtime; a refusal changes nothing.
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}

bool CurrentThreadIsMainThread() { return pthread_equal(pthread_self(), gMainThreadID) != 0; }

void SleepSeconds(double seconds)
{
    float whole = std::floor(static_cast<float>(seconds));
    timespec ts;
    ts.tv_sec = static_cast<time_t>(whole);
    // The fraction is cut to whole microseconds: 1.5 gives 1 s and 500000 * 1000 = 500000000 ns.
    ts.tv_nsec = static_cast<long>((seconds - whole) * 1000000.0) * 1000;
    nanosleep(&ts, nullptr);
}

int GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

int GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // Widened before multiplying so that a 32-bit long cannot overflow: 4194304 pages of 4096
    // bytes give 16384 MB. Zero means unknown.
    return pages > 0 && pageSize > 0 ? static_cast<int>((static_cast<int64_t>(pages) * pageSize) >> 20) : 0;
}

int ComputeSchedulingPriority(int priority, int minPriority, int maxPriority, int defaultPriority)
{
    switch (priority)
    {
    case kHighPriority:
        return maxPriority;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        // Halfway from the minimum to the default, rounded down: minimum 1 and default 50 give 1 +
        // 49 / 2 = 25.
        return minPriority + (defaultPriority - minPriority) / 2;
    default:
        return minPriority;
    }
}

void* Thread::ThreadEntry(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    ThreadInitializeMemory(kDefaultThreadTempAllocatorSize);
    int result = thread->m_EntryPoint(thread->m_UserData);
    // Cleared before the memory cleanup, so a false flag means the entry function has returned,
    // not that the thread has ended. Only the join shows that.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    ThreadCleanupMemory();
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    m_QuitRequested.store(false, std::memory_order_release);
    m_UserData = userData;
    m_EntryPoint = entry;
    // Set before the thread exists. Set afterwards, it could overwrite the false stored by a
    // thread that had already finished. The entry point and user data must also be in place, as
    // ThreadEntry reads them at once.
    m_Running.store(true, std::memory_order_release);
    if (!m_Thread.Create(this, stackSize, processor))
    {
        m_Running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

int Thread::WaitForExit(bool requestQuit)
{
    // The request is just a flag. The join below lasts until the entry function returns on its
    // own.
    if (IsRunning() && requestQuit)
        m_QuitRequested.store(true, std::memory_order_release);
    m_Thread.Join(this);
    m_Running.store(false, std::memory_order_release);
    return 0;
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (!IsRunning() || priority == m_Priority)
        return;
    // Stored first because UpdatePriority reads it back from the thread.
    m_Priority = priority;
    m_Thread.UpdatePriority(this);
}

bool PlatformThread::Create(Thread* thread, size_t stackSize, int processor)
{
    m_DefaultPriority = 0;
    m_Processor = processor;

    const char* name = thread->m_Name ? thread->m_Name : "";
    pthread_attr_t attr;
    pthread_attr_t* attrPointer = nullptr;
    // Zero leaves the attributes null, which gives the system's default stack size.
    if (stackSize != 0)
    {
        pthread_attr_init(&attr);
        attrPointer = &attr;
        int error = pthread_attr_setstacksize(&attr, stackSize);
        if (error != 0)
        {
            pthread_attr_destroy(&attr);
            ErrorString(FormatString("Failed to start thread '%s': stack size %zu refused (error %d)", name, stackSize, error));
            return false;
        }
    }

    int error = pthread_create(&m_Thread, attrPointer, &Thread::ThreadEntry, thread);
    if (attrPointer)
        pthread_attr_destroy(attrPointer);
    if (error != 0)
    {
        // Without a thread nothing would ever run the body or clear the running flag.
        m_HasThread = false;
        ErrorString(FormatString("Failed to start thread '%s' (error %d)", name, error));
        return false;
    }
    m_HasThread = true;

    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    // A new thread inherits its creator's scheduling, so normal priority needs no call. Other
    // priorities are computed from m_DefaultPriority, which must be read first.
    if (thread->m_Priority != kNormalPriority)
        UpdatePriority(thread);
    return true;
}

void PlatformThread::UpdatePriority(const Thread* thread) const
{
    // These values stand in if the query below fails.
    int policy = SCHED_OTHER;
    sched_param param{};
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");

    int minPriority = sched_get_priority_min(policy);
    int target = ComputeSchedulingPriority(thread->m_Priority, minPriority, sched_get_priority_max(policy), m_DefaultPriority);
    // Under SCHED_OTHER, Linux reports 0 as both minimum and maximum, so every priority usually
    // comes out as 0 and ends here.
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}

void PlatformThread::Join(const Thread* thread)
{
    if (m_HasThread && pthread_equal(m_Thread, pthread_self()))
        ErrorString(FormatString("***Thread '%s' tried to join itself!***", thread->m_Name ? thread->m_Name : ""));

    // A handle may be joined only once. Clearing m_HasThread afterwards makes a repeated Join, or
    // one after a failed Create, do nothing.
    if (m_HasThread)
    {
        int error = pthread_join(m_Thread, nullptr);
        if (error != 0)
            ErrorString(FormatString("Error joining threads: %d", error));
    }
    m_HasThread = false;
    m_Thread = pthread_t{};
}
