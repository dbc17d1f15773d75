// One click on a push button carrying the state tint, a feedback scale, a
// sound trigger and a tween trigger (the event camera's press, release,
// click and select, sent through its dispatch), taking turns in each
// iteration with its anchor: GameObject.SendMessage of the same four names
// (DontRequireReceiver) to the same button from a C# loop, so both sides run
// the same handlers. Target: at most 1.3 times the anchor. A third turn
// sends the names to an object of as many script components with empty
// receivers ("empty_receivers_us"): what the handlers' own work costs.
// 200 clicks a turn; the figures are per click.
// Run with repetitions:
//     UIKitControlsBench --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "bench/Support/TakingTurns.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

namespace
{
constexpr int kClicks = 200;

struct World
{
    MonoClass* scripts = nullptr;

    World()
    {
        std::string error;
        if (!StartScriptFixtureWorld(NORVA_SCRIPT_FIXTURES_DIR, error,
                                     {NORVA_PLUGINS_DLL, NORVA_UIKIT_TEST_DLL, NORVA_CONTROLS_BENCH_DLL}))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        InitScreenManager(new ScreenManager());
        GetScreenManager().SetSizeFromFloats(1024.0f, 768.0f);
        scripts = GetMonoManager().GetClassInAssembly("ControlsBenchScripts.dll", "", "ControlsBenchScripts");
        if (scripts == nullptr)
            std::abort();
        std::printf("UIKitControlsBench: %s\n",
                    ScriptingStringToStdString(reinterpret_cast<MonoString*>(Call("Build", nullptr))).c_str());
        // Start and the first frames, so that the click meets started components.
        for (int i = 0; i < 4; ++i)
            StepFrame();
    }

    MonoObject* Call(const char* method, void* argument)
    {
        MonoObject* exception = nullptr;
        void* arguments[1] = {argument};
        MonoObject* result = mono_runtime_invoke(mono_class_get_method_from_name(scripts, method, argument != nullptr ? 1 : 0),
                                                 nullptr, argument != nullptr ? arguments : nullptr, &exception);
        if (exception != nullptr)
        {
            std::fprintf(stderr, "%s raised %s\n", method,
                         ScriptingStringToStdString(mono_object_to_string(exception, nullptr)).c_str());
            std::abort();
        }
        return result;
    }
};

World& GetWorld()
{
    static World world;
    return world;
}
}

static void BM_ButtonClick(benchmark::State& state)
{
    World& world = GetWorld();
    int clicks = kClicks;
    std::vector<double> own, anchor, empty;
    bool ownFirst = true;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            const bool runOwn = (turn == 0) == ownFirst;
            const auto start = std::chrono::steady_clock::now();
            world.Call(runOwn ? "Clicks" : "Sends", &clicks);
            (runOwn ? own : anchor).push_back(MicrosecondsSince(start) / kClicks);
        }
        ownFirst = !ownFirst;
        const auto start = std::chrono::steady_clock::now();
        world.Call("SendsToEmptyReceivers", &clicks);
        empty.push_back(MicrosecondsSince(start) / kClicks);
    }
    SetTurnCounters(state, "click_us", own, "send_message_us", anchor);
    state.counters["empty_receivers_us"] = Median(empty);
    state.SetLabel(LoadAndThreadsLabel());
}
BENCHMARK(BM_ButtonClick)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
