// Pool of worker threads running short independent jobs in groups; a thread
// waiting for its group runs the group's remaining jobs itself.
#pragma once

#include <atomic>
#include <chrono>
#include "Runtime/Core/Threads/Semaphore.h"

class Thread;

typedef int (*JobFunc)(void* userData);
typedef int JobGroupID;

class JobScheduler
{
public:
    JobScheduler(int workerCount, int groupCount, int firstProcessor);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Opens a group for at most maxJobs jobs; -1 (reported) when every group is in use.
    JobGroupID BeginGroup(int maxJobs);
    // Queues a job whose result goes through result (when not null). Without
    // worker threads the job runs at once on the caller. False (reported) for
    // an invalid group or one already holding maxJobs jobs.
    bool SubmitJob(JobGroupID group, JobFunc func, void* userData, int* result);
    // Returns when every job of the group has finished; the group ID is free again.
    void WaitForGroup(JobGroupID group);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }

private:
    struct JobInfo
    {
        JobFunc func;
        void* userData;
        int* result;
    };

    // The owner writes the job count, workers claim from next job and count
    // finished jobs down in pending: each on a cache line of its own.
    struct JobGroup
    {
        // -1 free. Opening sets it to kOwnerShare, which stands for the owner's
        // share and every job it may still submit; each finished job takes 1 and
        // the waiting owner takes kOwnerShare - job count, so 0 means every
        // submitted job has finished and only that fall signals.
        alignas(64) std::atomic<int64_t> pending{-1};
        // Workers that took their last job from here; changed only under m_Lock.
        int workersInside = 0;
        JobInfo* jobs = nullptr;
        int jobsSize = 0;
        int jobsCapacity = 0;
        // The owner's copy of a job function's average time, for this use.
        JobFunc timedFunc = nullptr;
        int64_t timedNanos = 0;
        Semaphore doneSemaphore;
        alignas(64) std::atomic<int> jobCount{0};
        // Most jobs one claim may take in this use: lowered to 1 once a batch
        // shows the jobs long enough that batching only delays their end.
        std::atomic<int> claimLimit{0};
        alignas(64) std::atomic<int> nextJob{0};
    };

    static int WorkerLoop(void* scheduler);
    int FindFreeGroup(int maxJobs, bool takeBusy);
    void AwakeIdleWorkers(int count);
    // Whether any group has a job left to claim (plain reads, no lock).
    bool HasQueuedJobs() const;
    // Jobs left to claim in all groups (plain reads, no lock).
    int QueuedJobCount() const;
    // Polls for work until `end`; true when some was seen (or quit was set).
    bool SpinForWork(std::chrono::steady_clock::time_point end);
    // Claims the next jobs of the group, [first, end): more than one when
    // many are queued, so that tiny jobs do not all meet on one counter.
    bool TryGetJobs(JobGroup& group, int& first, int& end) const;
    bool TakeJobs(int& lastGroup, int& first, int& end);
    void ExecuteJobs(JobGroup& group, int first, int end);

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Threads;
    std::atomic<bool> m_Quit;
    SemaphoreLock m_Lock;
    Semaphore m_WorkSemaphore;
    std::atomic<int> m_IdleWorkers;
    // Workers polling for work before they sleep, and woken workers not yet
    // running a job: each will take one of the queued jobs, so wakes are only
    // for the jobs beyond them.
    alignas(64) std::atomic<int> m_SpinningWorkers;
    std::atomic<int> m_ActiveGroup;
    // Recent average time of one job of a function, from the claims timed:
    // a small open table that is never emptied (a full table times nothing).
    struct JobTiming
    {
        std::atomic<uintptr_t> func{0};
        std::atomic<int64_t> nanos{0};
    };
    static constexpr size_t kJobTimingSlots = 64;
    static constexpr size_t kJobTimingProbes = 8;
    JobTiming m_JobTimings[kJobTimingSlots];
    JobTiming* FindJobTiming(JobFunc func, bool add);
    // 0 while the function has no timing.
    int64_t AverageJobNanos(JobFunc func);
    void RecordJobNanos(JobFunc func, int64_t sample);
    // No process-wide barrier for a sleeping worker to issue: every submit fences.
    bool m_FencedSubmit;
};

// Workers for a device with processorCount processors: one fewer, at most 128, never negative.
int GetJobWorkerCountForProcessors(int processorCount);

// The process-wide scheduler, from engine graphics start-up to clean-up.
void CreateJobScheduler();
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();
