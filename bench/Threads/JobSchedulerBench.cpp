// The job scheduler against TBB (task_group and parallel_for), a plain pool of
// std::thread workers and a serial loop, all running the same jobs.
#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Threads/Thread.h"
#include "bench/Support/TakingTurns.h"

namespace
{
// Jobs only read their item, so one vector serves all iterations and threads without a lock.
struct WorkItem
{
    int iterations;
    unsigned seed;
};

// Each step needs the previous x, so the steps of one job run strictly in order. The arithmetic is
// unsigned, so overflow wraps instead of being undefined. Seed 0 with one iteration gives
// 1013904223; zero iterations return the seed.
int DoWork(void* data)
{
    const WorkItem* item = static_cast<const WorkItem*>(data);
    unsigned x = item->seed;
    for (int i = 0; i < item->iterations; ++i)
        x = x * 1664525u + 1013904223u;
    return static_cast<int>(x);
}

int WorkerCount() { return GetJobWorkerCountForProcessors(GetProcessorCount()); }

// The seed is the job's index, so benchmarks run with the same arguments compute the same results.
std::vector<WorkItem> MakeItems(int count, int iterations)
{
    std::vector<WorkItem> items(count);
    for (int i = 0; i < count; ++i)
        items[i] = WorkItem{iterations, static_cast<unsigned>(i)};
    return items;
}

// Baseline: persistent std::thread workers claim jobs from a shared index;
// the submitting thread helps and then waits for the batch to finish.
class PlainThreadPool
{
public:
    // Threads start in the constructor body, once the mutex, condition variables and counters
    // declared after m_Threads exist. Each then sleeps in Loop until the first Run.
    explicit PlainThreadPool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_Threads.emplace_back([this] { Loop(); });
    }

    ~PlainThreadPool()
    {
        {
            // The flag changes under the mutex so that a worker between testing its condition and
            // falling asleep cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Start.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    // Takes one batch at a time from one submitting thread. `results` needs at least as many slots
    // as `items`. An empty batch leaves the remaining count at 0, so the final wait returns at
    // once.
    void Run(const std::vector<WorkItem>& items, std::vector<int>& results)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Items = &items;
            m_Results = &results;
            // Remaining first: a worker still draining the last batch may claim from this one
            // as soon as the index is reset.
            m_Remaining.store(static_cast<int>(items.size()));
            // In the opposite order, a job finished between the two stores would take the old
            // count from 0 to -1, the full size would then overwrite it, and the wait for 0 would
            // never end.
            m_Next.store(0);
            ++m_Generation;
        }
        m_Start.notify_all();
        Drain();
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Running out of indexes is not the end of the batch: other threads may still be inside
        // their last job, so the wait is on finished jobs.
        m_Done.wait(lock, [this] { return m_Remaining.load() == 0; });
    }

private:
    void Drain()
    {
        const int count = static_cast<int>(m_Items->size());
        // fetch_add returns the old value, so no two threads get the same index. Each thread
        // overshoots once as it leaves: 64 jobs drained by 4 threads leave the index at 68.
        for (int i = m_Next.fetch_add(1); i < count; i = m_Next.fetch_add(1))
        {
            (*m_Results)[i] = DoWork(const_cast<WorkItem*>(&(*m_Items)[i]));
            // fetch_sub returns the count before the subtraction, so 1 marks the last job of the
            // batch.
            if (m_Remaining.fetch_sub(1) == 1)
            {
                // Without the lock, the notification could fall between the submitter's test of
                // the count and its sleep, and be lost.
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Done.notify_all();
            }
        }
    }

    void Loop()
    {
        unsigned seen = 0;
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                // Comparing generations filters out spurious wake-ups and lets a thread that
                // starts after the first Run still join in (1 against 0). A worker that slept
                // through several batches joins just the latest.
                m_Start.wait(lock, [&] { return m_Quit || m_Generation != seen; });
                if (m_Quit)
                    return;
                seen = m_Generation;
            }
            // Runs with the mutex released, because Drain locks it again after the last job.
            Drain();
        }
    }

    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Start;
    std::condition_variable m_Done;
    bool m_Quit = false;
    unsigned m_Generation = 0;
    const std::vector<WorkItem>* m_Items = nullptr;
    std::vector<int>* m_Results = nullptr;
    std::atomic<int> m_Next{0};
    std::atomic<int> m_Remaining{0};
};

void BM_JobScheduler(benchmark::State& state)
{
    const int jobCount = static_cast<int>(state.range(0));
    std::vector<WorkItem> items = MakeItems(jobCount, static_cast<int>(state.range(1)));
    std::vector<int> results(jobCount);
    // Built outside the timed loop, so starting the workers is not measured.
    JobScheduler scheduler(WorkerCount(), 16, -1);
    for (auto _ : state)
    {
        JobGroupID group = scheduler.BeginGroup(jobCount);
        for (int i = 0; i < jobCount; ++i)
            scheduler.SubmitJob(group, DoWork, &items[i], &results[i]);
        scheduler.WaitForGroup(group);
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(state.iterations() * jobCount);
    state.counters["workers"] = WorkerCount();
}

void BM_PlainThreadLoop(benchmark::State& state)
{
    const int jobCount = static_cast<int>(state.range(0));
    std::vector<WorkItem> items = MakeItems(jobCount, static_cast<int>(state.range(1)));
    std::vector<int> results(jobCount);
    // Declared after the vectors and so destroyed first: a worker that wakes late may still read
    // the size of `items` after Run has returned.
    PlainThreadPool pool(WorkerCount());
    for (auto _ : state)
    {
        pool.Run(items, results);
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(state.iterations() * jobCount);
    state.counters["workers"] = WorkerCount();
}

// TBB with as many threads as the scheduler's workers plus the caller.
tbb::task_arena& Arena()
{
    // Built on the first call and then shared by the TBB benchmarks.
    static tbb::task_arena arena(WorkerCount() + 1);
    return arena;
}

void BM_TbbTaskGroup(benchmark::State& state)
{
    const int jobCount = static_cast<int>(state.range(0));
    std::vector<WorkItem> items = MakeItems(jobCount, static_cast<int>(state.range(1)));
    std::vector<int> results(jobCount);
    // The whole loop runs inside the arena, so the tasks it spawns keep to the arena's thread
    // limit.
    Arena().execute([&] {
        for (auto _ : state)
        {
            // `i` is captured by value below, since the loop moves on before a task runs.
            tbb::task_group group;
            for (int i = 0; i < jobCount; ++i)
                group.run([&, i] { results[i] = DoWork(&items[i]); });
            group.wait();
            benchmark::DoNotOptimize(results.data());
        }
    });
    state.SetItemsProcessed(state.iterations() * jobCount);
}

void BM_TbbParallelFor(benchmark::State& state)
{
    const int jobCount = static_cast<int>(state.range(0));
    std::vector<WorkItem> items = MakeItems(jobCount, static_cast<int>(state.range(1)));
    std::vector<int> results(jobCount);
    Arena().execute([&] {
        for (auto _ : state)
        {
            // TBB splits the range into chunks, so one task may cover many jobs, unlike the task
            // per job above.
            tbb::parallel_for(tbb::blocked_range<int>(0, jobCount), [&](const tbb::blocked_range<int>& range) {
                for (int i = range.begin(); i < range.end(); ++i)
                    results[i] = DoWork(&items[i]);
            });
            benchmark::DoNotOptimize(results.data());
        }
    });
    state.SetItemsProcessed(state.iterations() * jobCount);
}

// The scheduler and TBB task_group take turns on the same jobs, a few
// groups each per iteration, so that both meet the same load from the
// rest of the machine; the counters are the medians of each and their
// ratio. The first group of a turn may still meet the other's idle
// threads polling: the median leaves it out.
void BM_JobSchedulerOverTbbTaskGroup(benchmark::State& state)
{
    const int kGroupsPerTurn = 5;
    const int jobCount = static_cast<int>(state.range(0));
    std::vector<WorkItem> items = MakeItems(jobCount, static_cast<int>(state.range(1)));
    std::vector<int> results(jobCount);
    JobScheduler scheduler(WorkerCount(), 16, -1);
    std::vector<double> schedulerTimes;
    std::vector<double> tbbTimes;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        for (int turn = 0; turn < kGroupsPerTurn; ++turn)
        {
            // The clock covers opening the group, submitting and waiting, as on the TBB side.
            const Clock::time_point start = Clock::now();
            JobGroupID group = scheduler.BeginGroup(jobCount);
            for (int i = 0; i < jobCount; ++i)
                scheduler.SubmitJob(group, DoWork, &items[i], &results[i]);
            scheduler.WaitForGroup(group);
            schedulerTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            benchmark::DoNotOptimize(results.data());
        }
        // Entering the arena stays outside the per-group times.
        Arena().execute([&] {
            for (int turn = 0; turn < kGroupsPerTurn; ++turn)
            {
                const Clock::time_point start = Clock::now();
                tbb::task_group group;
                for (int i = 0; i < jobCount; ++i)
                    group.run([&, i] { results[i] = DoWork(&items[i]); });
                group.wait();
                tbbTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                benchmark::DoNotOptimize(results.data());
            }
        });
    }
    // Each iteration adds five samples per side. The benchmark's own time spans both sides, so
    // compare the counters instead.
    SetTurnCounters(state, "scheduler_us", schedulerTimes, "tbb_us", tbbTimes);
}

void BM_Serial(benchmark::State& state)
{
    const int jobCount = static_cast<int>(state.range(0));
    std::vector<WorkItem> items = MakeItems(jobCount, static_cast<int>(state.range(1)));
    std::vector<int> results(jobCount);
    for (auto _ : state)
    {
        for (int i = 0; i < jobCount; ++i)
            results[i] = DoWork(&items[i]);
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(state.iterations() * jobCount);
}
}

// (jobs per group, work per job): tiny jobs show the hand-out cost; 20,000
// steps are about 25 us of work and show the scaling.
#define NORVA_JOB_SHAPES ->Args({1024, 16})->Args({1024, 2000})->Args({1024, 20000})->Args({64, 20000})->UseRealTime()
// Wall-clock time is used because the calling thread's CPU time would leave out work done on other
// threads. At about 25 us a job, 1024 jobs of 20,000 steps take roughly 26 ms serially.
BENCHMARK(BM_JobScheduler) NORVA_JOB_SHAPES;
BENCHMARK(BM_TbbTaskGroup) NORVA_JOB_SHAPES;
BENCHMARK(BM_TbbParallelFor) NORVA_JOB_SHAPES;
BENCHMARK(BM_PlainThreadLoop) NORVA_JOB_SHAPES;
BENCHMARK(BM_JobSchedulerOverTbbTaskGroup) NORVA_JOB_SHAPES;
BENCHMARK(BM_Serial) NORVA_JOB_SHAPES;

BENCHMARK_MAIN();
