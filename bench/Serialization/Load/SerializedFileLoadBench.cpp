// Loading a serialized file of 100,000 small objects through the persistent
// manager, against reading the same file's bytes (the baseline) in the same run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
const int kObjectCount = 100000;
const char* const kFileName = "sharedassets0.assets";

// Writes the file once per process: small named assets, each referring to the next.
const std::string& BenchFile()
{
    static std::string s_Path;
    if (!s_Path.empty())
        return s_Path;
    char folder[] = "/tmp/norva_load_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    if (!InitializeDataWriterEngine())
        std::abort();
    std::string description = "file sharedassets0.assets\n";
    description.reserve(kObjectCount * 120);
    for (int i = 1; i <= kObjectCount; ++i)
    {
        description += "object " + std::to_string(i) + " SampleAsset\nstring \"asset" + std::to_string(i) +
                       "\"\nint " + std::to_string(i) + "\nfloat 1\nbool 1\nalign\npptr sharedassets0.assets " +
                       std::to_string(i % kObjectCount + 1) + "\ncount 0\nstring \"\"\n";
    }
    std::string error;
    if (!WriteDataFolder(description, folder, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    s_Path = std::string(folder) + "/" + kFileName;
    static std::string s_Folder = folder;
    std::atexit([] {
        std::remove(s_Path.c_str());
        rmdir(s_Folder.c_str());
    });
    return s_Path;
}

// Baseline: the file's bytes into memory.
void BM_ReadFileBytes(benchmark::State& state)
{
    const std::string& path = BenchFile();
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
    const std::string& path = BenchFile();
    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    for (auto _ : state)
    {
        PersistentManager& manager = GetPersistentManager();
        manager.SetPathRemap(kFileName, path);
        manager.LoadFileCompletelyThreaded(kFileName, localIDs, instanceIDs, -1, false, nullptr);
        manager.AwakeAllThreadLoadedObjects();
        state.PauseTiming();
        if (GetLoadedObjectCount() < size_t(kObjectCount))
            state.SkipWithError("objects missing");
        UnloadFileObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

// Object by object on the main thread, as references are first dereferenced.
void BM_LoadObjectsOnMainThread(benchmark::State& state)
{
    const std::string& path = BenchFile();
    for (auto _ : state)
    {
        PersistentManager& manager = GetPersistentManager();
        manager.SetPathRemap(kFileName, path);
        for (int i = 1; i <= kObjectCount; ++i)
            benchmark::DoNotOptimize(manager.LoadObject(manager.GetInstanceIDFromPathAndLocalID(kFileName, i)));
        state.PauseTiming();
        UnloadFileObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}
}

BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFileCompletely)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObjectsOnMainThread)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
