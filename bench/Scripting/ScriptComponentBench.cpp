// The script component Update pass against a C# loop making the same virtual
// calls in one managed method, and SendMessage against a call through a cached
// delegate. "managed_bytes" is what the script heap allocated per iteration,
// read from the collector's running total. Interleaved repetitions:
//     ScriptComponentBench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptUpdateDispatch.h"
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

// The engine's Update pass: one cached-method call per script component. In a steady
// scene a pass replays the last one's decisions; "replayed" is the share of passes that
// did. Two passes first: one records the list, the next fills its delegate array.
static void BM_UpdatePass10000(benchmark::State& state)
{
    GetWorld();
    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    const uint64_t replayed = GetReplayedScriptUpdatePasses();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        GetBehaviourManager().Update();
    CountManagedBytes(state, before);
    state.counters["replayed"] =
        benchmark::Counter(static_cast<double>(GetReplayedScriptUpdatePasses() - replayed), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_UpdatePass10000)->Unit(benchmark::kMicrosecond);

// The same pass in a scene that changes every frame: one script leaves and joins again
// before each pass (moving to the end of the list), so no pass is replayed and each
// walks the list, recording it.
static void BM_UpdatePass10000Changing(benchmark::State& state)
{
    World& world = GetWorld();
    size_t next = 0;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        MonoBehaviour* toggled = world.updaters[next++ % world.updaters.size()];
        toggled->SetEnabled(false);
        toggled->SetEnabled(true);
        GetBehaviourManager().Update();
    }
    CountManagedBytes(state, before);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_UpdatePass10000Changing)->Unit(benchmark::kMicrosecond);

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

namespace
{
const int kHierarchyObjects = 10000;
const int kHierarchyFanOut = 100;

// A root, 100 children, 99 grandchildren each: 10,000 game objects with a Transform,
// inactive at the root; a BenchToggled script on every n-th one when n is not 0.
GameObject* MakeHierarchy(int scriptEvery)
{
    GameObject* root = NewGameObject("Hierarchy");
    root->Deactivate(0);
    std::vector<GameObject*> all(1, root);
    for (int i = 0; i < kHierarchyFanOut; ++i)
        all.push_back(NewGameObject("Child", root));
    for (int i = 0; static_cast<int>(all.size()) < kHierarchyObjects; ++i)
        all.push_back(NewGameObject("Leaf", all[1 + i % kHierarchyFanOut]));
    if (scriptEvery != 0)
        for (size_t i = 0; i < all.size(); i += static_cast<size_t>(scriptEvery))
            AddScript(all[i], "BenchToggled");
    return root;
}

int ToggledMessages(MonoClass* klass)
{
    int messages = 0;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), mono_class_get_field_from_name(klass, "Messages"),
                                &messages);
    return messages;
}
}

// Activating and deactivating a 10,000-object hierarchy by its root, with the
// components' activation messages (and the scripts' OnEnable and OnDisable) sent.
static void BM_ActivateHierarchy10000(benchmark::State& state)
{
    World& world = GetWorld();
    const int scriptEvery = static_cast<int>(state.range(0));
    static GameObject* roots[2] = {};
    GameObject*& root = roots[scriptEvery == 0 ? 0 : 1];
    if (root == nullptr)
    {
        root = MakeHierarchy(scriptEvery);
        // The first activation wakes the scripts; the passes below only toggle them.
        root->Activate();
        root->Deactivate(0);
    }
    MonoClass* toggled = mono_class_from_name(mono_class_get_image(world.loops), "ScriptTests", "BenchToggled");
    const int messagesBefore = ToggledMessages(toggled);
    for (auto _ : state)
    {
        root->Activate();
        root->Deactivate(0);
    }
    const int scripts = scriptEvery == 0 ? 0 : (kHierarchyObjects + scriptEvery - 1) / scriptEvery;
    // Every script got its OnEnable and OnDisable in every iteration.
    if (ToggledMessages(toggled) - messagesBefore != 2 * scripts * static_cast<int>(state.iterations()))
        state.SkipWithError("activation messages missing");
    state.SetItemsProcessed(state.iterations() * kHierarchyObjects);
}
BENCHMARK(BM_ActivateHierarchy10000)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

// Anchor: the same number of objects' active flags set and cleared in a plain loop,
// each object on the heap at a game object's size.
static void BM_FlipFlags10000(benchmark::State& state)
{
    struct Flags
    {
        uint8_t active = 0;
        uint8_t activeInHierarchy = 0;
        char rest[sizeof(GameObject) - 2];
    };
    std::vector<std::unique_ptr<Flags>> objects;
    for (int i = 0; i < kHierarchyObjects; ++i)
        objects.push_back(std::make_unique<Flags>());
    for (auto _ : state)
    {
        for (auto& object : objects)
            object->active = object->activeInHierarchy = 1;
        benchmark::ClobberMemory();
        for (auto& object : objects)
            object->active = object->activeInHierarchy = 0;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHierarchyObjects);
}
BENCHMARK(BM_FlipFlags10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
