// Event invocations from scripts against calling the same four delegates
// directly in the same run: a NorvaEvent and a NorvaEvent<string>, each with one
// persistent and three runtime listeners. Each benchmark iteration runs a C#
// loop of kLoopCalls invocations; items are single invocations. The counter
// "bytes" is what the script heap grew by over one loop after warm-up.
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
        if (!StartObjectModelHost(NORVA_EVENT_BENCH_DIR, "EventBenchScripts", error) ||
            !RunScenario("EventBench", "Setup").empty())
            std::abort();
    }
};

int CallLoop(const char* name, int calls)
{
    static Host host;
    MonoMethod* loop = mono_class_get_method_from_name(ScenarioClass("EventBench"), name, 1);
    void* arguments[1] = {&calls};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(loop, nullptr, arguments, &exception);
    if (exception != nullptr)
        std::abort();
    return *static_cast<int*>(mono_object_unbox(result));
}

void RunLoop(benchmark::State& state, const char* name)
{
    int result = 0;
    for (auto _ : state)
        result += CallLoop(name, kLoopCalls);
    benchmark::DoNotOptimize(result);
    state.SetItemsProcessed(state.iterations() * kLoopCalls);
    state.counters["bytes"] = CallLoop("AllocatedBytes", kLoopCalls);
}
}

static void BM_DirectDelegates(benchmark::State& state) { RunLoop(state, "CallDelegates"); }
static void BM_NorvaEvent(benchmark::State& state) { RunLoop(state, "InvokeEvent"); }
static void BM_DirectStringDelegates(benchmark::State& state) { RunLoop(state, "CallStringDelegates"); }
static void BM_NorvaEventString(benchmark::State& state) { RunLoop(state, "InvokeStringEvent"); }

BENCHMARK(BM_DirectDelegates);
BENCHMARK(BM_NorvaEvent);
BENCHMARK(BM_DirectStringDelegates);
BENCHMARK(BM_NorvaEventString);

BENCHMARK_MAIN();
