// The game's JSON toolkit, text table and replies against the class library in
// the same run, under the real engine host: in every iteration the game's loop and its
// anchor's loop run one after the other on the same text, and the counters are
// the medians of both sides' times and their ratio. The label gives the load
// average and LP_NUM_THREADS beside the figures (no rendering takes part).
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

namespace
{
struct Host
{
    Host()
    {
        std::string error;
        if (!StartObjectModelHost(NORVA_GAME_SCRIPTS_BENCH_DIR, "GameScriptsBenchScripts", error) ||
            !RunScenario("GameScriptsBench", "Setup").empty())
        {
            std::fprintf(stderr, "the bench host did not start: %s\n", error.c_str());
            std::abort();
        }
    }
};

int CallLoopOf(const char* className, const char* name, int which, int count)
{
    static Host host;
    MonoMethod* loop = mono_class_get_method_from_name(ScenarioClass(className), name, 2);
    void* arguments[2] = {&which, &count};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(loop, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        MonoObject* inner = nullptr;
        MonoString* text = mono_object_to_string(exception, &inner);
        char* message = text != nullptr && inner == nullptr ? mono_string_to_utf8(text) : nullptr;
        std::fprintf(stderr, "%s.%s raised: %s\n", className, name, message != nullptr ? message : "(no text)");
        std::abort();
    }
    return *static_cast<int*>(mono_object_unbox(result));
}

std::string Context()
{
    double load = 0.0;
    if (FILE* file = std::fopen("/proc/loadavg", "r"))
    {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0.0;
        std::fclose(file);
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    char text[96];
    std::snprintf(text, sizeof(text), "load %.2f, LP_NUM_THREADS=%s", load, threads != nullptr ? threads : "unset");
    return text;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// which: the reply (0: 10 KB, 1: 100 KB) or 0 for the table; count: loop length.
void TakeTurnsOf(benchmark::State& state, const char* className, const char* own, const char* anchor, int which, int count)
{
    std::vector<double> ownTimes, anchorTimes;
    int work = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        work += CallLoopOf(className, own, which, count);
        ownTimes.push_back(Seconds(start) / count);
        start = std::chrono::steady_clock::now();
        work += CallLoopOf(className, anchor, which, count);
        anchorTimes.push_back(Seconds(start) / count);
    }
    benchmark::DoNotOptimize(work);
    SetTurnCounters(state, "game_s", ownTimes, "library_s", anchorTimes);
    state.SetLabel(Context());
}

void TakeTurns(benchmark::State& state, const char* own, const char* anchor, int which, int count)
{
    TakeTurnsOf(state, "GameScriptsBench", own, anchor, which, count);
}
}

// 1,000 replies of 4 KB: fresh pending records before every turn, untimed.
static void BM_RepliesToRecords1000x4KB(benchmark::State& state)
{
    static Host host;
    if (!RunScenario("ReplyBench", "Setup").empty())
        std::abort();
    std::vector<double> ownTimes, anchorTimes;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!RunScenario("ReplyBench", "Prepare").empty())
            std::abort();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        const std::string game = RunScenario("ReplyBench", "Game");
        ownTimes.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        const std::string anchor = RunScenario("ReplyBench", "Anchor");
        anchorTimes.push_back(Seconds(start));
        if (!game.empty() || !anchor.empty())
        {
            std::fprintf(stderr, "%s%s\n", game.c_str(), anchor.c_str());
            std::abort();
        }
    }
    SetTurnCounters(state, "game_s", ownTimes, "library_s", anchorTimes);
    state.SetLabel(Context());
}

static void BM_JsonDecode10KB(benchmark::State& state) { TakeTurns(state, "DecodeJsonUtil", "DecodeSystemJson", 0, 40); }
static void BM_JsonDecode100KB(benchmark::State& state) { TakeTurns(state, "DecodeJsonUtil", "DecodeSystemJson", 1, 4); }
static void BM_JsonEncode10KB(benchmark::State& state) { TakeTurns(state, "EncodeJsonUtil", "EncodeSystemJson", 0, 40); }
static void BM_JsonEncode100KB(benchmark::State& state) { TakeTurns(state, "EncodeJsonUtil", "EncodeSystemJson", 1, 4); }
static void BM_TextTable1079(benchmark::State& state) { TakeTurns(state, "ParseTextTable", "LoadXmlIntoDictionary", 0, 4); }

// 500 users with two pets each, about 220 KB; the target is a ratio of at most 1.3.
static void BM_UserListReply500(benchmark::State& state)
{
    if (CallLoopOf("UsersBench", "Setup", 0, 0) < 150000)
        std::abort();
    TakeTurnsOf(state, "UsersBench", "Game", "Anchor", 0, 2);
}

// 1,000 users of 20 items each into the user registry, and 2,000 items into the
// bag's indexes, against plain loops into dictionaries of plain records.
static void BM_UserRegistry1000x20(benchmark::State& state)
{
    CallLoopOf("RegistryBench", "Setup", 0, 0);
    TakeTurnsOf(state, "RegistryBench", "GameUsers", "AnchorUsers", 0, 1);
}
static void BM_BagItemList2000(benchmark::State& state)
{
    CallLoopOf("RegistryBench", "Setup", 0, 0);
    TakeTurnsOf(state, "RegistryBench", "GameItemList", "AnchorItemList", 0, 2);
}

BENCHMARK(BM_JsonDecode10KB)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_JsonDecode100KB)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_JsonEncode10KB)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_JsonEncode100KB)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_TextTable1079)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_RepliesToRecords1000x4KB)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_UserListReply500)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_UserRegistry1000x20)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BagItemList2000)->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_MAIN();
