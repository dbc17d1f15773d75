// The script component Update pass against a C# loop making the same virtual
// calls in one managed method, and SendMessage against a call through a cached
// delegate. "managed_bytes" is what the script heap allocated per iteration,
// read from the collector's running total. Interleaved repetitions:
//     ScriptComponentBench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

// The collector's count of every byte it has allocated.
extern "C" size_t GC_get_total_bytes(void);

namespace
{
const int kComponents = 10000;
const int kMessages = 1000;

struct World
{
    std::vector<MonoBehaviour*> updaters;
    GameObject* target = nullptr;
    MonoClass* loops = nullptr;

    World()
    {
        std::string error;
        if (!StartScriptFixtureWorld(NORVA_SCRIPT_FIXTURES_DIR, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        GameObject* root = NewGameObject("Root");
        for (int i = 0; i < kComponents; ++i)
            updaters.push_back(AddScript(NewGameObject("Updater", root), "BenchUpdater"));
        root->Activate();
        // One frame runs every delayed Start, so the passes below are Update calls only.
        StepFrame();
        target = updaters[0]->GetGameObjectPtr();

        MonoObject* first = updaters[0]->GetInstance();
        loops = mono_class_from_name(mono_class_get_image(mono_object_get_class(first)), "ScriptTests", "BenchLoops");
        MonoArray* items = mono_array_new(mono_domain_get(), mono_object_get_class(first), kComponents);
        for (int i = 0; i < kComponents; ++i)
            mono_array_setref(items, i, updaters[i]->GetInstance());
        void* args[1] = {items};
        Invoke("Keep", 1, args);
    }

    void Invoke(const char* method, int parameters, void** args)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(mono_class_get_method_from_name(loops, method, parameters), nullptr, args, &exception);
        if (exception != nullptr)
            std::abort();
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

// Managed bytes allocated per iteration, over the iterations just run.
void CountManagedBytes(benchmark::State& state, size_t before)
{
    const double bytes = static_cast<double>(GC_get_total_bytes() - before);
    state.counters["managed_bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}
}

// The engine's Update pass: one cached-method call per script component.
static void BM_UpdatePass10000(benchmark::State& state)
{
    GetWorld();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        GetBehaviourManager().Update();
    CountManagedBytes(state, before);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_UpdatePass10000)->Unit(benchmark::kMicrosecond);

// Anchor: the same 10,000 virtual calls inside one managed method.
static void BM_ManagedLoop10000(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
        world.Invoke("TickAll", 0, nullptr);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_ManagedLoop10000)->Unit(benchmark::kMicrosecond);

// SendMessage by name from a script, 1,000 per managed call.
static void BM_SendMessage(benchmark::State& state)
{
    World& world = GetWorld();
    int count = kMessages;
    void* args[2] = {ObjectToScriptingObject(world.target), &count};
    world.Invoke("SendMessages", 2, args);
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        world.Invoke("SendMessages", 2, args);
    CountManagedBytes(state, before);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_SendMessage)->Unit(benchmark::kMicrosecond);

// Anchor: the receiver through a cached delegate, 1,000 per managed call.
static void BM_CachedDelegateCall(benchmark::State& state)
{
    World& world = GetWorld();
    int count = kMessages;
    void* args[1] = {&count};
    for (auto _ : state)
        world.Invoke("DelegateCalls", 1, args);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_CachedDelegateCall)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
