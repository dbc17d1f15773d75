// A level of 10,000 objects loaded through the preload manager's thread and
// integrated on the main thread, against reading the same file's bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include "bench/Loading/SampleLevel.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"
#include "bench/Support/EngineMemoryBenchmarkMain.h"
#include "bench/Support/TakingTurns.h"

namespace
{
const int kObjectCount = 10000;

// The data folder with level 1 ("level0" and its shared assets), written once.
const std::string& BenchFolder()
{
    static std::string s_Folder;
    if (!s_Folder.empty())
        return s_Folder;
    char folder[] = "/tmp/norva_level_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr || !InitializeDataWriterEngine())
        std::abort();
    const std::string description = SampleLevelDescription(kObjectCount);
    std::string error;
    if (!WriteDataFolder(description, folder, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    s_Folder = folder;
    SetBaseDirectory(s_Folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_Folder, ignored);
    });
    return s_Folder;
}

// Baseline: the level file's bytes into memory.
void BM_ReadLevelFileBytes(benchmark::State& state)
{
    const std::string path = BenchFolder() + "/level0";
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        buffer.resize(static_cast<size_t>(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(read);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

// An additive load that must complete within the frame: read on the loading thread,
// integrated and awoken on this one.
void BM_LoadLevelThroughPreloadThread(benchmark::State& state)
{
    BenchFolder();
    for (auto _ : state)
    {
        PreloadLevelOperation* operation =
            PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, kLoadLevelAdditive, true);
        GetPreloadManager().UpdatePreloading();
        state.PauseTiming();
        if (!operation->IsDone() || GetLoadedObjectCount() < size_t(kObjectCount))
            state.SkipWithError("level not loaded");
        operation->Release();
        GetPreloadManager().UpdateStep(false);
        UnloadFileObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

// A script's LoadLevelAsync, from the call to isDone: the frames run back to
// back (as an unpaced player's do), each one the preload manager's pass.
double TimeAsyncLevelLoad()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, kLoadLevelAdditive, false);
    while (!operation->IsDone())
        GetPreloadManager().UpdatePreloading();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool loaded = GetLoadedObjectCount() >= size_t(kObjectCount);
    operation->Release();
    GetPreloadManager().UpdateStep(false);
    UnloadFileObjects();
    return loaded ? seconds : -1.0;
}

// The same two files read and their objects awoken directly on the main thread.
double TimeDirectLevelLoad()
{
    using Clock = std::chrono::steady_clock;
    PersistentManager& manager = GetPersistentManager();
    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    const Clock::time_point start = Clock::now();
    manager.LoadFileCompletelyThreaded("sharedassets1.assets", localIDs, instanceIDs, -1, false, nullptr);
    localIDs.clear();
    instanceIDs.clear();
    manager.LoadFileCompletelyThreaded("level0", localIDs, instanceIDs, -1, true, nullptr);
    manager.AwakeAllThreadLoadedObjects();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool loaded = GetLoadedObjectCount() >= size_t(kObjectCount);
    UnloadFileObjects();
    return loaded ? seconds : -1.0;
}

// The two take turns within each iteration, so that both meet the same load
// from the rest of the machine; the counters are the medians and their ratio.
void BM_LoadLevelAsyncOverDirect(benchmark::State& state)
{
    BenchFolder();
    std::vector<double> asyncTimes;
    std::vector<double> directTimes;
    for (auto _ : state)
    {
        const double async = TimeAsyncLevelLoad();
        const double direct = TimeDirectLevelLoad();
        if (async < 0.0 || direct < 0.0)
        {
            state.SkipWithError("level not loaded");
            return;
        }
        asyncTimes.push_back(async * 1e3);
        directTimes.push_back(direct * 1e3);
    }
    SetTurnCounters(state, "async_ms", asyncTimes, "direct_ms", directTimes);
}
}

BENCHMARK(BM_ReadLevelFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLevelThroughPreloadThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadLevelAsyncOverDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

NORVA_BENCHMARK_MAIN_WITH_ENGINE_MEMORY()
