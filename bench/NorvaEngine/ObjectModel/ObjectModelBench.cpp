// Object-model calls from scripts against managed baselines in the same run:
// GetComponent<T> and the handle equality against a managed field read and a
// managed null test; Transform.position get and set against an empty internal
// call and a managed field read. Each benchmark iteration runs a C# loop of
// kLoopCalls calls; items are single calls.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
const int kLoopCalls = 1000;

struct Host
{
    Host()
    {
        std::string error;
        if (!StartObjectModelHost(NORVA_OBJECT_MODEL_BENCH_DIR, "ObjectModelBenchScripts", error) ||
            !RunScenario("ObjectModelBench", "Setup").empty())
            std::abort();
    }
};

MonoMethod* Loop(const char* name)
{
    static Host host;
    return mono_class_get_method_from_name(ScenarioClass("ObjectModelBench"), name, 1);
}

void RunLoop(benchmark::State& state, const char* name)
{
    MonoMethod* loop = Loop(name);
    int calls = kLoopCalls;
    void* arguments[1] = {&calls};
    int result = 0;
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        result += *static_cast<int*>(mono_object_unbox(mono_runtime_invoke(loop, nullptr, arguments, &exception)));
    }
    benchmark::DoNotOptimize(result);
    state.SetItemsProcessed(state.iterations() * kLoopCalls);
}
}

static void BM_GetComponentGeneric(benchmark::State& state) { RunLoop(state, "GetComponentGeneric"); }
static void BM_GetComponentByType(benchmark::State& state) { RunLoop(state, "GetComponentByType"); }
static void BM_HandleEquality(benchmark::State& state) { RunLoop(state, "HandleEquality"); }
static void BM_ManagedFieldRead(benchmark::State& state) { RunLoop(state, "ManagedFieldRead"); }
static void BM_ManagedNullTest(benchmark::State& state) { RunLoop(state, "ManagedNullTest"); }
static void BM_TransformPositionGet(benchmark::State& state) { RunLoop(state, "PositionGet"); }
static void BM_TransformPositionSet(benchmark::State& state) { RunLoop(state, "PositionSet"); }
static void BM_EmptyInternalCall(benchmark::State& state) { RunLoop(state, "EmptyInternalCall"); }
static void BM_ManagedVectorFieldRead(benchmark::State& state) { RunLoop(state, "ManagedVectorFieldRead"); }

BENCHMARK(BM_ManagedFieldRead);
BENCHMARK(BM_ManagedNullTest);
BENCHMARK(BM_ManagedVectorFieldRead);
BENCHMARK(BM_EmptyInternalCall);
BENCHMARK(BM_HandleEquality);
BENCHMARK(BM_GetComponentGeneric);
BENCHMARK(BM_GetComponentByType);
BENCHMARK(BM_TransformPositionGet);
BENCHMARK(BM_TransformPositionSet);

BENCHMARK_MAIN();
