// The engine UI module's graphic pass against a plain C# loop doing the same
// work: 500 sliced images and 100 texts on an overlay canvas, every colour
// changed each frame. The module sets the colours and lets the canvas rebuild
// registry refill the renderers; the anchor writes the same vertices (the same
// text generator calls) to the same renderers itself. Both take turns within
// each iteration; the figure is the ratio of their medians. Target: 1.3 at most.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>
#include <mono/metadata/object.h>
#include "bench/Support/TakingTurns.h"
#include "tests/NorvaEngine/EngineUI/EngineUIWorld.h"

namespace
{
const char kAssembly[] = "GraphicPassBenchScripts.dll";

int Invoke(MonoMethod* method, int argument)
{
    void* arguments[1] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    return exception == nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

struct World
{
    World()
    {
        std::string error;
        if (!StartEngineUIWorld({NORVA_GRAPHIC_PASS_BENCH_DLL}, error))
            std::abort();
        if (Invoke(EngineUIMethod(kAssembly, "GraphicPassBench", "Setup", 1), 0) != 0)
            std::abort();
        module = EngineUIMethod(kAssembly, "GraphicPassBench", "GraphicPass", 1);
        anchor = EngineUIMethod(kAssembly, "GraphicPassBench", "PlainLoop", 1);
    }
    MonoMethod* module = nullptr;
    MonoMethod* anchor = nullptr;
};

World& GetWorld()
{
    static World world;
    return world;
}
}

static void BM_GraphicPassAgainstPlainLoop(benchmark::State& state)
{
    World& world = GetWorld();
    std::vector<double> own, plain;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Invoke(world.module, 1));
        own.push_back(MicrosecondsSince(start) / 1000.0);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Invoke(world.anchor, 1));
        plain.push_back(MicrosecondsSince(start) / 1000.0);
    }
    SetTurnCounters(state, "module_ms", own, "plain_loop_ms", plain);
    LabelLoad(state);
}

BENCHMARK(BM_GraphicPassAgainstPlainLoop)->Iterations(200)->Repetitions(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
