// Calling a managed method from native code through the host's checked invocation,
// against a bare runtime invoke and against managed-to-managed calls in a C# loop.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <mono/metadata/assembly.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/EngineStart.h"

namespace
{
const int kLoopCalls = 1000;

struct Runtime
{
    ScriptingMethod add;
    ScriptingMethod loop;

    Runtime()
    {
        if (!InitializeEngine() || !InitializeScriptRuntime({NORVA_BENCH_MANAGED_DIR}, NORVA_BENCH_MANAGED_DIR))
            std::abort();
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), NORVA_BENCH_MANAGED_DIR "/NorvaMonoBenchCalls.dll");
        ScriptingClassPtr klass = mono_class_from_name(mono_assembly_get_image(assembly), "Norva.Bench", "Calls");
        add = FindScriptingMethod(klass, "Add", 2, 0);
        loop = FindScriptingMethod(klass, "Loop", 1, 0);
    }
};

Runtime& GetRuntime()
{
    static Runtime runtime;
    return runtime;
}

int Unbox(ScriptingObjectPtr result) { return *static_cast<int*>(UnboxScriptingObject(result)); }
}

// Baseline: the runtime's own invoke with a prepared argument array.
static void BM_BareRuntimeInvoke(benchmark::State& state)
{
    MonoMethod* add = GetRuntime().add.method;
    int sum = 0;
    int one = 1;
    for (auto _ : state)
    {
        void* arguments[2] = {&sum, &one};
        MonoObject* exception = nullptr;
        sum = *static_cast<int*>(mono_object_unbox(mono_runtime_invoke(add, nullptr, arguments, &exception)));
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareRuntimeInvoke);

// The host's invocation as the engine makes it: arguments added, then invoke(call).
template<class Invoke>
static void AddThroughHostInvocation(benchmark::State& state, Invoke invoke)
{
    const ScriptingMethod add = GetRuntime().add;
    int sum = 0;
    for (auto _ : state)
    {
        ScriptingInvocation call(add);
        call.arguments.AddInt(sum);
        call.arguments.AddInt(1);
        sum = Unbox(invoke(call));
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

static void BM_HostInvocation(benchmark::State& state)
{
    AddThroughHostInvocation(state, [](ScriptingInvocation& call) { return call.Invoke(); });
}
BENCHMARK(BM_HostInvocation);

// The same with the call checks (signature, target, argument classes) first.
static void BM_HostCheckAndInvoke(benchmark::State& state)
{
    AddThroughHostInvocation(state, [](ScriptingInvocation& call) { return call.CheckAndInvoke(); });
}
BENCHMARK(BM_HostCheckAndInvoke);

// Managed-to-managed: one invoke runs a C# loop of kLoopCalls calls; items are calls.
static void BM_ManagedLoopCall(benchmark::State& state)
{
    MonoMethod* loop = GetRuntime().loop.method;
    int count = kLoopCalls;
    int sum = 0;
    for (auto _ : state)
    {
        void* arguments[1] = {&count};
        MonoObject* exception = nullptr;
        sum = *static_cast<int*>(mono_object_unbox(mono_runtime_invoke(loop, nullptr, arguments, &exception)));
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kLoopCalls);
}
BENCHMARK(BM_ManagedLoopCall);

BENCHMARK_MAIN();
