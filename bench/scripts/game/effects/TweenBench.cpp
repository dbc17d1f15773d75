// One frame of 1,000 TravelTo tweens (QuadInOut) on 1,000 objects against one
// frame of a script whose plain C# loop evaluates the same curve and writes the
// same 1,000 positions, under the real host's player loop (physics included).
// In every iteration both sides run their frames one after the other; the
// counters are the medians of both sides' frame times and their ratio, with the
// load and LP_NUM_THREADS beside them (no rendering takes part). The target is a
// ratio of at most 2. A second figure puts a bare script per object (the
// tween's three messages and the same write) against the same loop: the part
// of the ratio that a component per object costs whatever it does.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "bench/Support/TakingTurns.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/scripts/game/effects/TweenHost.h"

namespace
{
const int kObjects = 1000;
const int kFramesPerTurn = 10;
const double kFrame = 1.0 / 30.0;
// The scene's sets of objects.
const int kPlainLoop = 0;
const int kTweens = 1;
const int kBareScripts = 2;

int CallScene(const char* method, int argument)
{
    MonoMethod* call = mono_class_get_method_from_name(ScenarioClass("TweenBench"), method, argument >= 0 ? 1 : 0);
    void* arguments[1] = {&argument};
    int result = 0;
    RunCollectorUnsafe([&] {
        MonoObject* exception = nullptr;
        MonoObject* returned = mono_runtime_invoke(call, nullptr, argument >= 0 ? arguments : nullptr, &exception);
        if (exception != nullptr)
            std::abort();
        if (returned != nullptr && mono_class_is_valuetype(mono_object_get_class(returned)))
            result = *static_cast<int*>(mono_object_unbox(returned));
    });
    return result;
}

struct Scene
{
    Scene()
    {
        std::string error;
        if (!StartTweenHost(NORVA_TWEEN_BENCH_DIR, "TweenBenchScripts", error))
        {
            std::fprintf(stderr, "the bench host did not start: %s\n", error.c_str());
            std::abort();
        }
        CallScene("Setup", kObjects);
        // The tweens begin their passes; from then on every frame steps them.
        CallScene("Show", kTweens);
        StepTweenHostFrame(kFrame);
        if (CallScene("RunningTweens", -1) != kObjects)
        {
            std::fprintf(stderr, "the tweens did not begin\n");
            std::abort();
        }
    }
};

// The mean time of a frame of one side, after one frame that settles the update lists.
double SideFrame(int side)
{
    CallScene("Show", side);
    StepTweenHostFrame(kFrame);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerTurn; ++i)
        StepTweenHostFrame(kFrame);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFramesPerTurn;
}

void TakeTurns(benchmark::State& state, int side, const char* name)
{
    static Scene scene;
    std::vector<double> own, loop;
    for (auto _ : state)
    {
        own.push_back(SideFrame(side));
        loop.push_back(SideFrame(kPlainLoop));
    }
    SetTurnCounters(state, name, own, "loop_s", loop);
    LabelLoad(state);
}
}

static void BM_TravelTo1000AgainstAPlainLoop(benchmark::State& state) { TakeTurns(state, kTweens, "tweens_s"); }
BENCHMARK(BM_TravelTo1000AgainstAPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(40);

static void BM_BareScripts1000AgainstAPlainLoop(benchmark::State& state) { TakeTurns(state, kBareScripts, "bare_s"); }
BENCHMARK(BM_BareScripts1000AgainstAPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(40);

BENCHMARK_MAIN();
