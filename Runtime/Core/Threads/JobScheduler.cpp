// Job groups with lock-free hand-out; the scheduler lock only guards switching groups.
#include "Runtime/Core/Threads/JobScheduler.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
const int kMaxJobWorkers = 128;
const int kJobGroupCount = 16;
const int kJobReserveGranularity = 256;
// How long an idle worker polls for work before it sleeps: long enough to
// bridge the gaps between the batches of one frame, short enough not to
// burn a core when there is nothing to do.
const std::chrono::microseconds kIdleSpinTime(50);
// A group's pending count while it is open and its owner has not waited:
// above any number of jobs a group can hold.
const int64_t kOwnerShare = int64_t(1) << 40;
// A claim takes this share of the queued jobs (per thread that may take
// jobs), at most kMaxJobsPerClaim: the last jobs of a group go one by one.
const int kClaimShareDivisor = 4;
const int kMaxJobsPerClaim = 16;
// Jobs taking longer than this each are claimed one by one: the claim
// costs little next to them, and a batch held by a preempted thread
// would hold up the end of the group.
const std::chrono::nanoseconds kSingleClaimJobTime(2000);
// A group whose remaining jobs take at least this long together (by the
// recent average time of their function) wakes workers for all of them at
// its submits; less work wakes one worker, which wakes on.
const int64_t kEagerWakeWorkNanos = 100000;
const unsigned kClaimsPerTimingSample = 8;
__attribute__((tls_model("initial-exec"))) thread_local unsigned t_ClaimCount = 0;

JobScheduler* gJobScheduler = nullptr;
}

int GetJobWorkerCountForProcessors(int processorCount) { return std::clamp(processorCount - 1, 0, kMaxJobWorkers); }

void CreateJobScheduler()
{
    gJobScheduler = NORVA_NEW(JobScheduler, kMemThread, GetJobWorkerCountForProcessors(GetProcessorCount()), kJobGroupCount, -1);
}

void DestroyJobScheduler()
{
    NORVA_DELETE(gJobScheduler, kMemThread);
    gJobScheduler = nullptr;
}

JobScheduler* GetJobScheduler() { return gJobScheduler; }

JobScheduler::JobScheduler(int workerCount, int groupCount, int firstProcessor)
    : m_Groups(nullptr)
    , m_GroupCount(std::max(groupCount, 0))
    , m_WorkerCount(std::max(workerCount, 0))
    , m_Threads(nullptr)
    , m_Quit(false)
    , m_IdleWorkers(0)
    , m_SpinningWorkers(0)
    , m_ActiveGroup(0)
    , m_FencedSubmit(!HasProcessWideMemoryBarrier())
{
    if (m_GroupCount > 0)
    {
        m_Groups = static_cast<JobGroup*>(NORVA_MALLOC_ALIGNED(kMemThread, sizeof(JobGroup) * m_GroupCount, alignof(JobGroup)));
        for (int i = 0; i < m_GroupCount; ++i)
            new (&m_Groups[i]) JobGroup();
    }

    if (m_WorkerCount >= 1)
    {
        m_Threads = static_cast<Thread*>(NORVA_MALLOC(kMemThread, sizeof(Thread) * m_WorkerCount));
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            Thread* thread = new (&m_Threads[i]) Thread();
            thread->SetName("NorvaWorker");
            // A worker that fails to start is reported by Thread; its share of
            // the work is done by the threads waiting for their groups.
            thread->Run(&JobScheduler::WorkerLoop, this, 0, firstProcessor >= 0 ? firstProcessor + i : -1);
        }
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount >= 1)
    {
        m_Quit.store(true, std::memory_order_seq_cst);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_WorkSemaphore.Signal();
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            m_Threads[i].WaitForExit(true);
            m_Threads[i].~Thread();
        }
        NORVA_FREE(kMemThread, m_Threads);
    }
    for (int i = 0; i < m_GroupCount; ++i)
    {
        if (m_Groups[i].jobs)
            NORVA_FREE(kMemDynamicArray, m_Groups[i].jobs);
        m_Groups[i].~JobGroup();
    }
    if (m_Groups)
        NORVA_FREE(kMemThread, m_Groups);
}

JobGroupID JobScheduler::BeginGroup(int maxJobs)
{
    maxJobs = std::max(maxJobs, 0);
    int group = FindFreeGroup(maxJobs, false);
    if (group == -1)
        group = FindFreeGroup(maxJobs, true);
    if (group == -1)
    {
        ErrorString("JobScheduler: too many job groups");
        return -1;
    }
    return group;
}

int JobScheduler::FindFreeGroup(int maxJobs, bool takeBusy)
{
    m_Lock.Lock();
    int found = -1;
    for (int i = 0; i < m_GroupCount; ++i)
    {
        if (m_Groups[i].pending.load() == -1 && (takeBusy || m_Groups[i].workersInside == 0))
        {
            found = i;
            break;
        }
    }
    if (found == -1)
    {
        m_Lock.Unlock();
        return -1;
    }

    JobGroup& group = m_Groups[found];
    group.pending.store(kOwnerShare);
    // Workers still inside the group's previous use may read its jobs: let them leave first.
    while (group.workersInside != 0)
    {
        m_Lock.Unlock();
        m_Lock.Lock();
    }

    group.jobCount.store(0);
    group.nextJob.store(0);
    group.claimLimit.store(kMaxJobsPerClaim, std::memory_order_relaxed);
    group.timedFunc = nullptr;
    if (group.jobsCapacity < maxJobs)
    {
        long long rounded =
            (static_cast<long long>(maxJobs) + kJobReserveGranularity - 1) / kJobReserveGranularity * kJobReserveGranularity;
        int capacity = rounded > 0x7fffffff ? maxJobs : static_cast<int>(rounded);
        group.jobs =
            static_cast<JobInfo*>(NORVA_REALLOC(kMemDynamicArray, group.jobs, sizeof(JobInfo) * static_cast<size_t>(capacity)));
        group.jobsCapacity = capacity;
    }
    group.jobsSize = maxJobs;
    m_Lock.Unlock();
    return found;
}

bool JobScheduler::SubmitJob(JobGroupID groupID, JobFunc func, void* userData, int* result)
{
    if (m_WorkerCount == 0)
    {
        int value = func(userData);
        if (result)
            *result = value;
        return true;
    }
    if (groupID < 0 || groupID >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return false;
    }

    JobGroup& group = m_Groups[groupID];
    int index = group.jobCount.load(std::memory_order_relaxed);
    // The job table holds the maxJobs the group was opened with; never write past it.
    if (index >= group.jobsSize)
    {
        ErrorString("JobScheduler: too many jobs in group");
        return false;
    }

    // Pending already counts the job (the owner's share): submitting touches
    // no counter the workers write.
    group.jobs[index] = JobInfo{func, userData, result};
    // One owner submits to a group: publishing the job is a release store. A
    // worker about to sleep must see it or be seen by the read of the polling
    // count below: its process-wide barrier pairs them, or else a full fence here.
    int newJobCount = index + 1;
    if (m_FencedSubmit)
    {
        group.jobCount.store(newJobCount, std::memory_order_seq_cst);
    }
    else
    {
        group.jobCount.store(newJobCount, std::memory_order_release);
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }

    // Workers for the queued jobs, less the polling and freshly woken ones
    // (each will take one). A group whose remaining jobs make enough work (by
    // the recent average time of the function; unknown counts as enough)
    // wakes them all here, at once, in one system call: a wake handed on from
    // worker to worker adds a scheduling delay per step, and under load the
    // owner would finish the group before the last of them starts. A group
    // of little work wakes one, and the woken wake on while jobs are left:
    // workers woken for it would arrive after the owner has done it.
    const int next = group.nextJob.load(std::memory_order_relaxed);
    const int spinning = m_SpinningWorkers.load(std::memory_order_seq_cst);
    const int wanted = std::min(newJobCount - next, m_WorkerCount) - spinning;
    if (wanted > 0)
    {
        // The workers keep writing the timings: the owner reads its function's
        // once per use of the group, not at every submit.
        if (group.timedFunc != func)
        {
            group.timedFunc = func;
            group.timedNanos = AverageJobNanos(func);
        }
        const int64_t jobNanos = group.timedNanos;
        const bool enoughWork = jobNanos == 0 || int64_t(group.jobsSize - next) * jobNanos >= kEagerWakeWorkNanos;
        if (enoughWork)
            AwakeIdleWorkers(wanted);
        else if (spinning == 0)
            AwakeIdleWorkers(1);
    }
    return true;
}

int JobScheduler::QueuedJobCount() const
{
    int queued = 0;
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const JobGroup& group = m_Groups[i];
        queued += std::max(group.jobCount.load(std::memory_order_relaxed) - group.nextJob.load(std::memory_order_relaxed), 0);
    }
    return queued;
}

bool JobScheduler::HasQueuedJobs() const
{
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const JobGroup& group = m_Groups[i];
        if (group.nextJob.load(std::memory_order_seq_cst) < group.jobCount.load(std::memory_order_seq_cst))
            return true;
    }
    return false;
}

bool JobScheduler::SpinForWork(std::chrono::steady_clock::time_point end)
{
    for (int round = 0;; ++round)
    {
        if (HasQueuedJobs() || m_Quit.load(std::memory_order_relaxed))
            return true;
        for (int i = 0; i < 16; ++i)
            CpuRelax();
        // Yielding now and then lets a thread of ours that was preempted
        // mid-job run here at once when there are more threads than cores.
        if ((round & 15) == 15)
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::yield();
        }
    }
}

void JobScheduler::AwakeIdleWorkers(int count)
{
    int woken = 0;
    for (; woken < count && m_IdleWorkers.load() >= 1; ++woken)
    {
        if (m_IdleWorkers.fetch_sub(1) - 1 < 0)
        {
            m_IdleWorkers.fetch_add(1);
            break;
        }
    }
    if (woken == 0)
        return;
    // The woken workers count as polling from now on, until each takes a
    // job: a submit wakes only for the jobs no such worker will take. One
    // signal wakes them all, in one system call.
    m_SpinningWorkers.fetch_add(woken);
    m_WorkSemaphore.Signal(woken);
}

bool JobScheduler::TryGetJobs(JobGroup& group, int& first, int& end) const
{
    int next = group.nextJob.load(std::memory_order_relaxed);
    for (;;)
    {
        // Acquire: the jobs below the count are written.
        const int count = group.jobCount.load(std::memory_order_acquire);
        if (next >= count)
            return false;
        const int limit = group.claimLimit.load(std::memory_order_relaxed);
        const int take = std::clamp((count - next) / (kClaimShareDivisor * (m_WorkerCount + 1)), 1, std::max(limit, 1));
        if (group.nextJob.compare_exchange_weak(next, next + take, std::memory_order_relaxed))
        {
            first = next;
            end = next + take;
            return true;
        }
    }
}

bool JobScheduler::TakeJobs(int& lastGroup, int& first, int& end)
{
    if (lastGroup >= 0 && lastGroup == m_ActiveGroup.load(std::memory_order_relaxed) &&
        TryGetJobs(m_Groups[lastGroup], first, end))
        return true;

    m_Lock.Lock();
    if (lastGroup >= 0)
        m_Groups[lastGroup].workersInside--;

    int active = m_ActiveGroup.load();
    int found = -1;
    for (int i = 0; i < m_GroupCount; ++i)
    {
        int index = (active + i) % m_GroupCount;
        if (TryGetJobs(m_Groups[index], first, end))
        {
            found = index;
            break;
        }
    }
    if (found >= 0)
    {
        m_Groups[found].workersInside++;
        m_ActiveGroup.store(found);
    }
    lastGroup = found;
    m_Lock.Unlock();
    return found >= 0;
}

void JobScheduler::ExecuteJobs(JobGroup& group, int first, int end)
{
    // A batch is timed: long jobs turn batching off for the rest of this use
    // of the group. Every eighth claim of a thread also gives a sample of the
    // average that sizes the wakes: every claim's would keep the table's line
    // moving between the workers.
    const bool sampled = (t_ClaimCount++ & (kClaimsPerTimingSample - 1)) == 0;
    const bool timed = sampled || end - first > 1;
    const auto start = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    for (int i = first; i < end; ++i)
    {
        const JobInfo job = group.jobs[i];
        int value = job.func(job.userData);
        // The decrement below releases the result to the thread that waits.
        if (job.result)
            *job.result = value;
    }
    if (timed)
    {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (end - first > 1 && elapsed > kSingleClaimJobTime * (end - first))
            group.claimLimit.store(1, std::memory_order_relaxed);
        if (sampled)
            RecordJobNanos(group.jobs[first].func,
                           std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / (end - first));
    }
    // Only the fall to 0 signals, and the owner's share holds pending above 0
    // until it waits: one signal per use of the group.
    const int64_t finished = end - first;
    if (group.pending.fetch_sub(finished, std::memory_order_acq_rel) == finished)
        group.doneSemaphore.Signal();
}

JobScheduler::JobTiming* JobScheduler::FindJobTiming(JobFunc func, bool add)
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(func);
    const size_t start = size_t((key >> 4) * 0x9E3779B97F4A7C15ull >> 58);
    for (size_t probe = 0; probe < kJobTimingProbes; ++probe)
    {
        JobTiming& timing = m_JobTimings[(start + probe) % kJobTimingSlots];
        uintptr_t current = timing.func.load(std::memory_order_acquire);
        if (current == key)
            return &timing;
        if (current == 0 && add &&
            (timing.func.compare_exchange_strong(current, key, std::memory_order_acq_rel) || current == key))
            return &timing;
    }
    return nullptr;
}

int64_t JobScheduler::AverageJobNanos(JobFunc func)
{
    const JobTiming* timing = FindJobTiming(func, false);
    return timing != nullptr ? timing->nanos.load(std::memory_order_relaxed) : 0;
}

void JobScheduler::RecordJobNanos(JobFunc func, int64_t sample)
{
    JobTiming* timing = FindJobTiming(func, true);
    if (timing == nullptr)
        return;
    // A running estimate per job function; concurrent updates may lose one,
    // which does not matter. Jobs run slower than they are when their thread
    // is preempted or the cores contend for their lines, never faster: the
    // estimate follows a shorter sample at once by half, a longer one slowly.
    sample = std::max<int64_t>(sample, 1);
    int64_t estimate = timing->nanos.load(std::memory_order_relaxed);
    if (estimate == 0)
        estimate = sample;
    else if (sample < estimate)
        estimate -= (estimate - sample + 1) / 2;
    else
        estimate += (std::min(sample, 4 * estimate) - estimate) / 16;
    timing->nanos.store(std::max<int64_t>(estimate, 1), std::memory_order_relaxed);
}

int JobScheduler::WorkerLoop(void* argument)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(argument);
    int lastGroup = -1;
    bool spinning = false;
    bool woken = false;
    std::chrono::steady_clock::time_point spinEnd;
    while (!scheduler->m_Quit.load())
    {
        int first = 0;
        int end = 0;
        if (scheduler->TakeJobs(lastGroup, first, end))
        {
            // No longer counted as taking a job: the poller wakes one more
            // worker, and a worker just woken two more, for the jobs still
            // queued that no polling or woken worker is counted for. A group
            // of little work, which its submits do not wake workers for all
            // at once, reaches them as a tree, a few scheduling delays deep.
            if (spinning)
            {
                spinning = false;
                const int polling = scheduler->m_SpinningWorkers.fetch_sub(1) - 1;
                const int uncovered = scheduler->QueuedJobCount() - polling;
                if (uncovered > 0)
                    scheduler->AwakeIdleWorkers(std::min(uncovered, woken ? 2 : 1));
                woken = false;
            }
            scheduler->ExecuteJobs(scheduler->m_Groups[lastGroup], first, end);
            continue;
        }
        if (!spinning)
        {
            spinning = true;
            scheduler->m_SpinningWorkers.fetch_add(1);
            spinEnd = std::chrono::steady_clock::now() + kIdleSpinTime;
        }
        if (scheduler->SpinForWork(spinEnd))
            continue;

        spinning = false;
        woken = false;
        scheduler->m_SpinningWorkers.fetch_sub(1);
        scheduler->m_IdleWorkers.fetch_add(1);
        // A job queued while this worker stopped polling may have found no
        // one to wake: take an idle mark back and look again. When the marks
        // are already claimed, a signal is on its way. The barrier makes a
        // submit that read the old polling count visible to the look.
        if (!scheduler->m_FencedSubmit)
            ProcessWideMemoryBarrier();
        if (scheduler->HasQueuedJobs())
        {
            if (scheduler->m_IdleWorkers.fetch_sub(1) >= 1)
            {
                // Polling again, and counted so: the job it takes must hand the
                // waking on like any poller's. Taken uncounted, with the other
                // pollers gone to their jobs, the rest of the batch would wait
                // for sleepers nobody wakes.
                spinning = true;
                scheduler->m_SpinningWorkers.fetch_add(1);
                spinEnd = std::chrono::steady_clock::now() + kIdleSpinTime;
                continue;
            }
            scheduler->m_IdleWorkers.fetch_add(1);
        }
        scheduler->m_WorkSemaphore.WaitForSignal();
        if (scheduler->m_Quit.load())
            break;
        // Woken by AwakeIdleWorkers, which counted this worker as polling.
        spinning = true;
        woken = true;
        spinEnd = std::chrono::steady_clock::now() + kIdleSpinTime;
    }
    if (spinning)
        scheduler->m_SpinningWorkers.fetch_sub(1);
    return 0;
}

void JobScheduler::WaitForGroup(JobGroupID groupID)
{
    if (groupID < 0 || groupID >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return;
    }

    JobGroup& group = m_Groups[groupID];
    // The owner's share less the jobs it submitted: what remains is the
    // submitted jobs not finished yet.
    const int64_t ownerShare = kOwnerShare - group.jobCount.load(std::memory_order_relaxed);
    if (group.pending.fetch_sub(ownerShare, std::memory_order_acq_rel) != ownerShare)
    {
        m_ActiveGroup.store(groupID);
        int first = 0;
        int end = 0;
        while (TryGetJobs(group, first, end))
            ExecuteJobs(group, first, end);
        // The last jobs are usually about to finish: poll briefly before
        // sleeping. The signal of the fall to 0 is taken either way.
        const auto spinEnd = std::chrono::steady_clock::now() + kIdleSpinTime;
        for (int round = 0; group.pending.load(std::memory_order_acquire) != 0; ++round)
        {
            CpuRelax();
            if ((round & 255) == 255)
            {
                if (std::chrono::steady_clock::now() >= spinEnd)
                    break;
                std::this_thread::yield();
            }
        }
        group.doneSemaphore.WaitForSignal();
    }
    group.pending.store(-1, std::memory_order_release);
}
