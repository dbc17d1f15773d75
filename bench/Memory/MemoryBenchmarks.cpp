// The engine allocators against glibc malloc/free and mimalloc on the same
// allocation patterns, on 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <random>
#include <vector>
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/TLSF.h"
#include "bench/Memory/AllocationTrace.h"
#include "bench/Support/EngineMemoryBenchmarkMain.h"
#include "bench/Support/TakingTurns.h"

namespace
{
// One batch: sizes, and the order in which the batch is released.
struct Pattern
{
    std::vector<size_t> sizes;
    std::vector<int> releaseOrder;
};

Pattern MakePattern(int count, size_t minSize, size_t maxSize, bool lastInFirstOut, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> logSize(std::log2(double(minSize)), std::log2(double(maxSize)));
    Pattern pattern;
    for (int i = 0; i < count; ++i)
    {
        pattern.sizes.push_back(static_cast<size_t>(std::exp2(logSize(random))));
        pattern.releaseOrder.push_back(lastInFirstOut ? count - 1 - i : i);
    }
    if (!lastInFirstOut)
        std::shuffle(pattern.releaseOrder.begin(), pattern.releaseOrder.end(), random);
    return pattern;
}

// Mixed heap traffic: 256 blocks of 16 B to 2 KiB, released in random order.
const Pattern& MixedPattern()
{
    static const Pattern pattern = MakePattern(256, 16, 2048, false, 7);
    return pattern;
}

// Temp traffic: 64 blocks of 16 to 512 B, released last-in first-out.
const Pattern& TempPattern()
{
    static const Pattern pattern = MakePattern(64, 16, 512, true, 11);
    return pattern;
}

// Same-size objects: 256 blocks of 64 B, released in random order.
const Pattern& FixedPattern()
{
    static const Pattern pattern = [] {
        Pattern p = MakePattern(256, 64, 64, false, 13);
        std::fill(p.sizes.begin(), p.sizes.end(), 64);
        return p;
    }();
    return pattern;
}

// Random lifetimes: each step frees the block in a random slot (when there is
// one) and puts a new block of 16-512 B there. The steps are drawn once.
struct LifetimeStep
{
    uint32_t slot;
    uint32_t size;
};
const int kLifetimeSlots = 2048;
const int kLifetimeSteps = 1 << 16;

// Uniform: every size of 16-512 B as likely. Small-weighted: every power of
// two as likely (log-uniform), so half the requests are 90 B or less, as in
// the engine's own runs.
enum class SizeMix
{
    kUniform,
    kSmallWeighted,
};

const std::vector<LifetimeStep>& LifetimeSteps(SizeMix mix = SizeMix::kUniform)
{
    static const auto make = [](SizeMix m) {
        std::mt19937 random(17);
        std::uniform_real_distribution<double> logSize(4.0, 9.0);
        std::vector<LifetimeStep> out(kLifetimeSteps);
        for (LifetimeStep& step : out)
        {
            const uint32_t slot = uint32_t(random() % kLifetimeSlots);
            const uint32_t size = m == SizeMix::kUniform ? uint32_t(16 + random() % 497)
                                                         : std::min<uint32_t>(512, uint32_t(std::exp2(logSize(random))));
            step = LifetimeStep{slot, size};
        }
        return out;
    };
    static const std::vector<LifetimeStep> uniform = make(SizeMix::kUniform);
    static const std::vector<LifetimeStep> small = make(SizeMix::kSmallWeighted);
    return mix == SizeMix::kUniform ? uniform : small;
}

// mimalloc, loaded privately: its library also exports malloc, which must
// not replace glibc's for the other baselines of this run.
struct Mimalloc
{
    void* (*malloc)(size_t) = nullptr;
    void (*free)(void*) = nullptr;
};

const Mimalloc& GetMimalloc()
{
    static const Mimalloc functions = [] {
        Mimalloc m;
        void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return m;
        m.malloc = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
        m.free = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
        return m;
    }();
    return functions;
}

// The engine's default heap and glibc's, as every benchmark here calls them.
const auto kDefaultAllocate = [](size_t size) {
    return MallocWithLabel(size, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
};
const auto kDefaultRelease = [](void* ptr) { FreeWithLabel(ptr, kMemDefault); };
const auto kSystemAllocate = [](size_t size) { return std::malloc(size); };
const auto kSystemRelease = [](void* ptr) { std::free(ptr); };

// One heap of random lifetimes: each step releases the block in the step's
// slot and puts a new one there. Each thread starts at its own place in the steps.
template<class Allocate, class Release>
class LifetimeHeap
{
public:
    LifetimeHeap(int threadIndex, Allocate allocate, Release release, SizeMix mix = SizeMix::kUniform)
        : m_Slots(kLifetimeSlots, nullptr)
        , m_At(size_t(threadIndex) * 7919 % LifetimeSteps().size())
        , m_Steps(&LifetimeSteps(mix))
        , m_Allocate(allocate)
        , m_Release(release)
    {
    }
    ~LifetimeHeap()
    {
        for (void* ptr : m_Slots)
            if (ptr != nullptr)
                m_Release(ptr);
    }

    void Run(int count)
    {
        const std::vector<LifetimeStep>& steps = *m_Steps;
        for (int i = 0; i < count; ++i)
        {
            const LifetimeStep& step = steps[m_At];
            m_At = (m_At + 1) & (steps.size() - 1);
            if (void* old = m_Slots[step.slot])
                m_Release(old);
            void* ptr = m_Allocate(step.size);
            *static_cast<char*>(ptr) = 1;
            m_Slots[step.slot] = ptr;
        }
    }

private:
    std::vector<void*> m_Slots;
    size_t m_At;
    const std::vector<LifetimeStep>* m_Steps;
    Allocate m_Allocate;
    Release m_Release;
};

template<class Allocate, class Release>
void RunLifetimes(benchmark::State& state, Allocate allocate, Release release)
{
    LifetimeHeap<Allocate, Release> heap(state.thread_index(), allocate, release);
    for (auto _ : state)
        heap.Run(1024);
    state.SetItemsProcessed(state.iterations() * 1024);
}

// Benchmark threads other than the main one get their temp memory like engine threads.
class ThreadMemoryScope
{
public:
    ThreadMemoryScope()
        : m_Owned(!GetMemoryManager().GetTempAllocator()->IsAssigned())
    {
        if (m_Owned)
            ThreadInitializeMemory();
    }
    ~ThreadMemoryScope()
    {
        if (m_Owned)
            ThreadCleanupMemory();
    }

private:
    bool m_Owned;
};

template<class Allocate, class Release>
void RunPattern(benchmark::State& state, const Pattern& pattern, Allocate allocate, Release release)
{
    const int count = static_cast<int>(pattern.sizes.size());
    std::vector<void*> blocks(count);
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            blocks[i] = allocate(pattern.sizes[i]);
            *static_cast<char*>(blocks[i]) = static_cast<char>(i);
        }
        benchmark::ClobberMemory();
        for (int i = 0; i < count; ++i)
            release(blocks[pattern.releaseOrder[i]]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void SystemMalloc(benchmark::State& state, const Pattern& pattern)
{
    RunPattern(state, pattern, kSystemAllocate, kSystemRelease);
}

void BM_Malloc_Lifetimes(benchmark::State& state) { RunLifetimes(state, kSystemAllocate, kSystemRelease); }

void BM_Mimalloc_Lifetimes(benchmark::State& state)
{
    const Mimalloc& mi = GetMimalloc();
    if (mi.malloc == nullptr || mi.free == nullptr)
    {
        state.SkipWithError("libmimalloc.so.2 not found");
        return;
    }
    RunLifetimes(state, mi.malloc, mi.free);
}

void BM_DefaultAllocator_Lifetimes(benchmark::State& state)
{
    ThreadMemoryScope memory;
    RunLifetimes(state, kDefaultAllocate, kDefaultRelease);
}

// The default allocator and glibc malloc take turns within each iteration
// on heaps of their own, so that both meet the same load from the rest of
// the machine; each thread reports the medians of its turns and their ratio.
void BM_DefaultAllocatorOverMalloc_Lifetimes(benchmark::State& state)
{
    ThreadMemoryScope memory;
    LifetimeHeap engine(state.thread_index(), kDefaultAllocate, kDefaultRelease);
    LifetimeHeap system(state.thread_index(), kSystemAllocate, kSystemRelease);
    const int kTurnSteps = 16 * 1024;
    std::vector<double> engineTimes;
    std::vector<double> systemTimes;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        engine.Run(kTurnSteps);
        engineTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        system.Run(kTurnSteps);
        systemTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    SetTurnCounters(state, "default_us", engineTimes, "malloc_us", systemTimes, benchmark::Counter::kAvgThreads);
}

// The three heaps take turns within each iteration (see above). Counters:
// each side's median turn, and the default heap's throughput over glibc's
// and over mimalloc's (anchor time over ours: 1.0 is as fast), as the median
// of the turns' ratios with their quartiles.
template<class Turn>
void TakeThreeWayTurns(benchmark::State& state, Turn turn)
{
    std::vector<double> times[3];
    std::vector<double> overMalloc;
    std::vector<double> overMimalloc;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        double turnTimes[3];
        for (int side = 0; side < 3; ++side)
        {
            const Clock::time_point start = Clock::now();
            turn(side);
            turnTimes[side] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            times[side].push_back(turnTimes[side]);
        }
        overMalloc.push_back(turnTimes[1] / turnTimes[0]);
        overMimalloc.push_back(turnTimes[2] / turnTimes[0]);
    }
    const auto flags = benchmark::Counter::kAvgThreads;
    state.counters["default_us"] = benchmark::Counter(Median(times[0]), flags);
    state.counters["malloc_us"] = benchmark::Counter(Median(times[1]), flags);
    state.counters["mimalloc_us"] = benchmark::Counter(Median(times[2]), flags);
    // A turn the scheduler interrupts gives a wild ratio: the range is the
    // middle half of the turns.
    const auto quartile = [](std::vector<double> values, int which) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[(values.size() - 1) * size_t(which) / 4];
    };
    state.counters["x_malloc"] = benchmark::Counter(Median(overMalloc), flags);
    state.counters["x_malloc_q1"] = benchmark::Counter(quartile(overMalloc, 1), flags);
    state.counters["x_malloc_q3"] = benchmark::Counter(quartile(overMalloc, 3), flags);
    state.counters["x_mimalloc"] = benchmark::Counter(Median(overMimalloc), flags);
    state.counters["x_mimalloc_q1"] = benchmark::Counter(quartile(overMimalloc, 1), flags);
    state.counters["x_mimalloc_q3"] = benchmark::Counter(quartile(overMimalloc, 3), flags);
}

// Random lifetimes, 16-512 B: argument 0 the uniform mix, 1 the small-weighted one.
void BM_DefaultAllocatorTurns_Lifetimes(benchmark::State& state)
{
    const Mimalloc& mi = GetMimalloc();
    if (mi.malloc == nullptr || mi.free == nullptr)
    {
        state.SkipWithError("libmimalloc.so.2 not found");
        return;
    }
    ThreadMemoryScope memory;
    const SizeMix mix = state.range(0) == 0 ? SizeMix::kUniform : SizeMix::kSmallWeighted;
    LifetimeHeap engine(state.thread_index(), kDefaultAllocate, kDefaultRelease, mix);
    LifetimeHeap system(state.thread_index(), kSystemAllocate, kSystemRelease, mix);
    LifetimeHeap other(state.thread_index(), mi.malloc, mi.free, mix);
    const int kTurnSteps = 16 * 1024;
    TakeThreeWayTurns(state, [&](int side) {
        if (side == 0)
            engine.Run(kTurnSteps);
        else if (side == 1)
            system.Run(kTurnSteps);
        else
            other.Run(kTurnSteps);
    });
}

// The recorded traces: the sample run by the headless player, and a
// 10,000-object level loaded through the preload thread.
const char* const kTraceFiles[] = {"sample-run.nvat.gz", "level-load-10k.nvat.gz"};

const AllocationTrace* LoadedTrace(int index, std::string& error)
{
    static AllocationTrace traces[2];
    static std::string errors[2];
    static bool loaded[2] = {false, false};
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (!loaded[index])
    {
        loaded[index] = true;
        traces[index].Load(std::string(NORVA_ALLOC_TRACE_DIR) + "/" + kTraceFiles[index], errors[index]);
    }
    error = errors[index];
    return error.empty() ? &traces[index] : nullptr;
}

// Every step of a trace in its order, on the calling thread (the recorded
// threads' steps interleaved as they happened); blocks still live at the end
// are freed too. The first byte of each block is written.
template<class Allocate, class Release>
void ReplayTrace(const AllocationTrace& trace, std::vector<void*>& blocks, Allocate allocate, Release release)
{
    uint32_t next = 0;
    for (const AllocationTrace::Step& step : trace.steps)
    {
        if (step.isFree)
        {
            release(blocks[step.value]);
            blocks[step.value] = nullptr;
            continue;
        }
        void* ptr = allocate(step.value);
        if (step.value != 0)
            *static_cast<char*>(ptr) = 1;
        blocks[next++] = ptr;
    }
    for (uint32_t i = 0; i < next; ++i)
        if (blocks[i] != nullptr)
            release(blocks[i]);
    benchmark::ClobberMemory();
}

// A trace replayed by each benchmark thread on its own (argument: the trace).
void BM_DefaultAllocatorTurns_Trace(benchmark::State& state)
{
    std::string error;
    const AllocationTrace* trace = LoadedTrace(int(state.range(0)), error);
    const Mimalloc& mi = GetMimalloc();
    if (trace == nullptr || mi.malloc == nullptr || mi.free == nullptr)
    {
        state.SkipWithError(trace == nullptr ? error.c_str() : "libmimalloc.so.2 not found");
        return;
    }
    ThreadMemoryScope memory;
    std::vector<void*> blocks(trace->allocationCount);
    TakeThreeWayTurns(state, [&](int side) {
        if (side == 0)
            ReplayTrace(*trace, blocks, kDefaultAllocate, kDefaultRelease);
        else if (side == 1)
            ReplayTrace(*trace, blocks, kSystemAllocate, kSystemRelease);
        else
            ReplayTrace(*trace, blocks, mi.malloc, mi.free);
    });
    state.counters["steps"] = benchmark::Counter(double(trace->steps.size()), benchmark::Counter::kAvgThreads);
}

DynamicHeapAllocator* SharedDynamicHeap();

// The pool allocator and glibc take turns on the small-weighted mix.
void BM_DynamicHeapAllocatorOverMalloc_Lifetimes(benchmark::State& state)
{
    DynamicHeapAllocator* heap = SharedDynamicHeap();
    const auto allocate = [heap](size_t size) { return heap->Allocate(size, 16); };
    const auto release = [heap](void* ptr) { heap->Deallocate(ptr); };
    LifetimeHeap pool(state.thread_index(), allocate, release, SizeMix::kSmallWeighted);
    LifetimeHeap system(state.thread_index(), kSystemAllocate, kSystemRelease, SizeMix::kSmallWeighted);
    const int kTurnSteps = 16 * 1024;
    std::vector<double> poolTimes;
    std::vector<double> systemTimes;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        pool.Run(kTurnSteps);
        poolTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        system.Run(kTurnSteps);
        systemTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    SetTurnCounters(state, "dynamic_us", poolTimes, "malloc_us", systemTimes, benchmark::Counter::kAvgThreads);
}

// glibc baselines, one per pattern.
void BM_Malloc_Mixed(benchmark::State& state) { SystemMalloc(state, MixedPattern()); }
void BM_Malloc_Temp(benchmark::State& state) { SystemMalloc(state, TempPattern()); }
void BM_Malloc_Fixed(benchmark::State& state) { SystemMalloc(state, FixedPattern()); }

void BM_DefaultAllocator_Mixed(benchmark::State& state)
{
    ThreadMemoryScope memory;
    RunPattern(state, MixedPattern(), kDefaultAllocate, kDefaultRelease);
}

void BM_TempAllocator_Temp(benchmark::State& state)
{
    ThreadMemoryScope memory;
    RunPattern(
        state, TempPattern(),
        [](size_t size) { return MallocWithLabel(size, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__); },
        [](void* ptr) { FreeWithLabel(ptr, kMemTempAlloc); });
}

// A TLSF pool per thread, as a DynamicHeapAllocator pool would be carved.
void BM_TLSFPool_Mixed(benchmark::State& state)
{
    const size_t poolBytes = 4 * 1024 * 1024;
    void* block = LowLevelAllocator::Malloc(poolBytes);
    tlsf_pool pool = tlsf_create(block, poolBytes);
    RunPattern(
        state, MixedPattern(), [pool](size_t size) { return tlsf_malloc(pool, size); },
        [pool](void* ptr) { tlsf_free(pool, ptr); });
    tlsf_destroy(pool);
    LowLevelAllocator::Free(block);
}

// The whole pool allocator, shared by all threads behind its lock.
DynamicHeapAllocator* SharedDynamicHeap()
{
    static DynamicHeapAllocator* heap = new DynamicHeapAllocator(1024 * 1024, 0, true, "BENCH_DYNAMIC");
    return heap;
}

void BM_DynamicHeapAllocator_Mixed(benchmark::State& state)
{
    DynamicHeapAllocator* heap = SharedDynamicHeap();
    RunPattern(
        state, MixedPattern(), [heap](size_t size) { return heap->Allocate(size, 16); },
        [heap](void* ptr) { heap->Deallocate(ptr); });
}

void BM_DynamicHeapAllocator_Lifetimes(benchmark::State& state)
{
    DynamicHeapAllocator* heap = SharedDynamicHeap();
    RunLifetimes(
        state, [heap](size_t size) { return heap->Allocate(size, 16); }, [heap](void* ptr) { heap->Deallocate(ptr); });
}

// A block pool per thread (pools belong to one thread at a time).
void BM_MemoryPool_Fixed(benchmark::State& state)
{
    ThreadMemoryScope memory;
    MemoryPool pool(false, "BenchPool", 64, 64 * 1024);
    RunPattern(
        state, FixedPattern(), [&pool](size_t size) { return pool.Allocate(size); },
        [&pool](void* ptr) { pool.Deallocate(ptr); });
}
}

// The mixed 16-512 B workload with random lifetimes, against glibc and mimalloc.
BENCHMARK(BM_Malloc_Lifetimes)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Mimalloc_Lifetimes)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DefaultAllocator_Lifetimes)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DynamicHeapAllocator_Lifetimes)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DefaultAllocatorOverMalloc_Lifetimes)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DefaultAllocatorTurns_Lifetimes)->Arg(0)->Arg(1)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DefaultAllocatorTurns_Trace)->Arg(0)->Arg(1)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DynamicHeapAllocatorOverMalloc_Lifetimes)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Malloc_Mixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DefaultAllocator_Mixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DynamicHeapAllocator_Mixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TLSFPool_Mixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Malloc_Temp)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TempAllocator_Temp)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Malloc_Fixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_MemoryPool_Fixed)->Threads(1)->Threads(8)->UseRealTime();

NORVA_BENCHMARK_MAIN_WITH_ENGINE_MEMORY()
