// Loading serialized files of 1k to 1M small objects through the persistent
// manager, against reading the same file's bytes (the baseline) in the same run.
// The memory manager is set up first, as the player does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"
#include "bench/Support/EngineMemoryBenchmarkMain.h"
#include "bench/Support/TakingTurns.h"

namespace
{
const char* const kFileName = "sharedassets0.assets";

// Folders written by this process, removed at exit.
std::map<int, std::string>& BenchFolders()
{
    static std::map<int, std::string> folders;
    return folders;
}

// Writes the file of objectCount objects once per process: small named
// assets, each referring to the next.
const std::string& BenchFile(int objectCount)
{
    static std::map<int, std::string> s_Paths;
    std::string& path = s_Paths[objectCount];
    if (!path.empty())
        return path;
    char folder[] = "/tmp/norva_load_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    if (!InitializeDataWriterEngine())
        std::abort();
    std::string description = "file sharedassets0.assets\n";
    description.reserve(size_t(objectCount) * 120);
    for (int i = 1; i <= objectCount; ++i)
    {
        description += "object " + std::to_string(i) + " SampleAsset\nstring \"asset" + std::to_string(i) + "\"\nint " +
                       std::to_string(i) + "\nfloat 1\nbool 1\nalign\npptr sharedassets0.assets " +
                       std::to_string(i % objectCount + 1) + "\ncount 0\nstring \"\"\n";
    }
    std::string error;
    if (!WriteDataFolder(description, folder, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    // Writing freed many small C heap blocks: merged now, or the first load's
    // first buffered read pays for merging them.
    malloc_trim(0);
    path = std::string(folder) + "/" + kFileName;
    if (BenchFolders().empty())
    {
        std::atexit([] {
            for (auto& entry : BenchFolders())
            {
                std::remove((entry.second + "/" + kFileName).c_str());
                rmdir(entry.second.c_str());
            }
        });
    }
    BenchFolders()[objectCount] = folder;
    return path;
}

// Baseline: the file's bytes into memory.
void BM_ReadFileBytes(benchmark::State& state)
{
    const std::string& path = BenchFile(int(state.range(0)));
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
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

// The whole file on the loading thread's path, then integrated on the main thread.
void BM_LoadFileCompletely(benchmark::State& state)
{
    const int objectCount = int(state.range(0));
    const std::string& path = BenchFile(objectCount);
    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    for (auto _ : state)
    {
        PersistentManager& manager = GetPersistentManager();
        manager.SetPathRemap(kFileName, path);
        manager.LoadFileCompletelyThreaded(kFileName, localIDs, instanceIDs, -1, false, nullptr);
        manager.AwakeAllThreadLoadedObjects();
        state.PauseTiming();
        if (GetLoadedObjectCount() < size_t(objectCount))
            state.SkipWithError("objects missing");
        UnloadFileObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * objectCount);
}

// One whole-file load of objectCount objects: its seconds (the unload after it
// is not counted), or a negative value when objects are missing.
double TimeOneLoad(int objectCount)
{
    const std::string& path = BenchFile(objectCount);
    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap(kFileName, path);
    const auto start = std::chrono::steady_clock::now();
    manager.LoadFileCompletelyThreaded(kFileName, localIDs, instanceIDs, -1, false, nullptr);
    manager.AwakeAllThreadLoadedObjects();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool complete = GetLoadedObjectCount() >= size_t(objectCount);
    UnloadFileObjects();
    return complete ? seconds : -1.0;
}

// The cost per object of a large file over that of a 10k-object file. The
// machine's speed drifts over seconds, so each iteration loads the small file
// just before and just after the large one, and the counter is the median of
// the iterations' ratios (large load over the median of its small loads).
void BM_LoadCostGrowth(benchmark::State& state)
{
    const int kSmall = 10000;
    const int kSmallLoadsPerSide = 10;
    const int large = int(state.range(0));
    BenchFile(kSmall);
    BenchFile(large);
    std::vector<double> ratios;
    std::vector<double> smallPerObject;
    std::vector<double> largePerObject;
    for (auto _ : state)
    {
        std::vector<double> small;
        for (int i = 0; i < kSmallLoadsPerSide; ++i)
            small.push_back(TimeOneLoad(kSmall) / kSmall);
        const double largeCost = TimeOneLoad(large) / large;
        for (int i = 0; i < kSmallLoadsPerSide; ++i)
            small.push_back(TimeOneLoad(kSmall) / kSmall);
        if (largeCost < 0.0 || *std::min_element(small.begin(), small.end()) < 0.0)
        {
            state.SkipWithError("objects missing");
            return;
        }
        const double smallCost = Median(small);
        ratios.push_back(largeCost / smallCost);
        smallPerObject.push_back(smallCost);
        largePerObject.push_back(largeCost);
    }
    if (ratios.empty())
        return;
    // Medians with their ranges over the interleaved iterations.
    const auto setRange = [&state](const char* name, const std::vector<double>& values, double scale) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        state.counters[name] = Median(values) * scale;
        state.counters[std::string(name) + "_min"] = *low * scale;
        state.counters[std::string(name) + "_max"] = *high * scale;
    };
    setRange("small_us", smallPerObject, 1e6);
    setRange("large_us", largePerObject, 1e6);
    setRange("growth", ratios, 1.0);
}

// Object by object on the main thread, as references are first dereferenced.
void BM_LoadObjectsOnMainThread(benchmark::State& state)
{
    const int objectCount = int(state.range(0));
    const std::string& path = BenchFile(objectCount);
    for (auto _ : state)
    {
        PersistentManager& manager = GetPersistentManager();
        manager.SetPathRemap(kFileName, path);
        for (int i = 1; i <= objectCount; ++i)
            benchmark::DoNotOptimize(manager.LoadObject(manager.GetInstanceIDFromPathAndLocalID(kFileName, i)));
        state.PauseTiming();
        UnloadFileObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * objectCount);
}
}

#define NORVA_OBJECT_COUNTS ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadFileBytes) NORVA_OBJECT_COUNTS;
BENCHMARK(BM_LoadFileCompletely) NORVA_OBJECT_COUNTS;
BENCHMARK(BM_LoadObjectsOnMainThread) NORVA_OBJECT_COUNTS;
// Several interleaved iterations in one run, so the counters have a median and a range.
BENCHMARK(BM_LoadCostGrowth)->Arg(100000)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);

NORVA_BENCHMARK_MAIN_WITH_ENGINE_MEMORY()
