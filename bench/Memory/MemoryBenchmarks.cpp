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
#include <random>
#include <vector>
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/TLSF.h"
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

const std::vector<LifetimeStep>& LifetimeSteps()
{
    static const std::vector<LifetimeStep> steps = [] {
        std::mt19937 random(17);
        std::vector<LifetimeStep> out(kLifetimeSteps);
        for (LifetimeStep& step : out)
            step = LifetimeStep{uint32_t(random() % kLifetimeSlots), uint32_t(16 + random() % 497)};
        return out;
    }();
    return steps;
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
    LifetimeHeap(int threadIndex, Allocate allocate, Release release)
        : m_Slots(kLifetimeSlots, nullptr)
        , m_At(size_t(threadIndex) * 7919 % LifetimeSteps().size())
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
        const std::vector<LifetimeStep>& steps = LifetimeSteps();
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
BENCHMARK(BM_Malloc_Mixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DefaultAllocator_Mixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DynamicHeapAllocator_Mixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TLSFPool_Mixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Malloc_Temp)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TempAllocator_Temp)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Malloc_Fixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_MemoryPool_Fixed)->Threads(1)->Threads(8)->UseRealTime();

NORVA_BENCHMARK_MAIN_WITH_ENGINE_MEMORY()
