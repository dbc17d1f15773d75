// The liveness walk over a heap of 100,000 managed objects reached from a static
// array, against a full collection of the same heap (the GC.Collect() of scripts).
#include <cstdlib>
#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/NorvaLiveness.h"
#include "Runtime/Objects/EngineStart.h"

// Times two passes over one managed heap: a full collection, and a walk that starts from static
// fields and reports objects of a chosen class. Both benchmarks share one lazily built runtime
// object, which starts the engine and the script runtime and then calls a managed method to fill
// the heap. The walk hands its finds to a callback that sums the batch sizes, and that sum must
// equal the object count. Both report their rate per object, so the figures compare directly.
extern "C"
{
    void* mono_threads_enter_gc_unsafe_region(void** stackData);
    void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);
}

namespace
{
const int kObjectCount = 100000;

struct Runtime
{
    MonoClass* asset = nullptr;

    Runtime()
    {
        if (!InitializeEngine() || !InitializeScriptRuntime({NORVA_LIVENESS_BENCH_DIR}, NORVA_LIVENESS_BENCH_DIR))
            std::abort();
        MonoAssembly* assembly =
            mono_domain_assembly_open(mono_domain_get(), NORVA_LIVENESS_BENCH_DIR "/NorvaLivenessBenchHeap.dll");
        MonoImage* image = mono_assembly_get_image(assembly);
        asset = mono_class_from_name(image, "Norva.Bench", "Asset");
        MonoMethod* fill = mono_class_get_method_from_name(mono_class_from_name(image, "Norva.Bench", "Heap"), "Fill", 1);
        int count = kObjectCount;
        // mono_runtime_invoke takes value-type arguments by address, so the slot holds a pointer
        // to count, which must stay alive through the call.
        void* arguments[1] = {&count};
        mono_runtime_invoke(fill, nullptr, arguments, nullptr);
    }
};

Runtime& GetRuntime()
{
    // Built on the first call, which both benchmarks make before their loops, so startup and
    // filling are not timed.
    static Runtime runtime;
    return runtime;
}

void CountReported(ScriptingObjectPtr*, int count, void* userData) { *static_cast<int*>(userData) += count; }

// The collector is entered from the runtime's unsafe state, as the script manager does.
__attribute__((noinline)) void CollectFully()
{
    void* stackData = nullptr;
    // The cookie and the same stack address must go back to the exit call after the collection.
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    mono_gc_collect(mono_gc_max_generation());
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
}
}

// Baseline: a full collection of the same heap.
static void BM_FullCollection(benchmark::State& state)
{
    GetRuntime();
    for (auto _ : state)
        CollectFully();
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

static void BM_LivenessWalkFromStatics(benchmark::State& state)
{
    MonoClass* asset = GetRuntime().asset;
    for (auto _ : state)
    {
        int reported = 0;
        HeapLivenessState* walk = heap_liveness_begin(asset, 2 * kObjectCount, &CountReported, &reported);
        heap_liveness_from_statics(walk);
        heap_liveness_end(walk);
        // Inequality catches objects reported twice as well as missing ones: 100,001 fails just as
        // 99,999 does.
        if (reported != kObjectCount)
            state.SkipWithError("objects missing");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

BENCHMARK(BM_FullCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LivenessWalkFromStatics)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
