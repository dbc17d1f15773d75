// Loading a chain of 2,000 game objects, each transform the child of the one before,
// against a flat list of 2,000 game objects with root transforms: the same objects, only
// the links differ. Each iteration loads both, taking turns; the
// ratio (chain over list) is what the hierarchy costs beyond the objects themselves.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"
#include "bench/Support/EngineMemoryBenchmarkMain.h"
#include "bench/Support/TakingTurns.h"

namespace
{
const int kLevels = 2000;

// Game object 2k - 1 with transform 2k; a chain links transform 2k to 2k + 2 as its child.
std::string Description(const char* file, bool chain)
{
    std::string text = std::string("file ") + file + "\n";
    const std::string reference = std::string("pptr ") + file + " ";
    for (int i = 0; i < kLevels; i++)
    {
        const int gameObject = 1 + 2 * i;
        const int transform = gameObject + 1;
        text += "object " + std::to_string(gameObject) + " GameObject\ncount 1\nint 4\n" + reference + std::to_string(transform) +
                "\nuint 0\nstring \"node\"\nuint16 0\nbool 1\n";
        text += "object " + std::to_string(transform) + " Transform\n" + reference + std::to_string(gameObject) + "\n";
        text += "float 0\nfloat 0\nfloat 0\nfloat 1\nfloat 1\nfloat 2\nfloat 3\nfloat 1\nfloat 1\nfloat 1\n";
        // A child entry and a parent reference, or none and null.
        const bool linked = chain && i + 1 < kLevels;
        text += linked ? "count 1\n" + reference + std::to_string(transform + 2) + "\n" : std::string("count 0\n");
        text += chain && i > 0 ? reference + std::to_string(transform - 2) + "\n" : std::string("pptr null\n");
    }
    return text;
}

struct Files
{
    std::string folder;
};

const Files& WriteFiles()
{
    static Files s_Files;
    if (!s_Files.folder.empty())
        return s_Files;
    char folder[] = "/tmp/norva_hierarchy_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr || !InitializeDataWriterEngine())
        std::abort();
    std::string error;
    if (!WriteDataFolder(Description("chain", true) + Description("list", false), folder, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    s_Files.folder = folder;
    std::atexit([] {
        for (const char* name : {"chain", "list"})
            std::remove((s_Files.folder + "/" + name).c_str());
        rmdir(s_Files.folder.c_str());
    });
    return s_Files;
}

// Seconds for one load of the file; the unload after it is not counted. The whole file
// on the loading thread's path and awoken on the main thread, or object by object on the
// main thread starting from the last transform (the leaf of the chain).
double TimeOneLoad(const char* file, bool onDemand)
{
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap(file, WriteFiles().folder + "/" + file);
    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    const auto start = std::chrono::steady_clock::now();
    if (onDemand)
    {
        for (int pathID = 2 * kLevels; pathID >= 1; pathID--)
            benchmark::DoNotOptimize(manager.LoadObject(manager.GetInstanceIDFromPathAndLocalID(file, pathID)));
    }
    else
    {
        manager.LoadFileCompletelyThreaded(file, localIDs, instanceIDs, -1, false, nullptr);
        manager.AwakeAllThreadLoadedObjects();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool complete = GetLoadedObjectCount() >= size_t(2 * kLevels);
    UnloadFileObjects();
    return complete ? seconds : -1.0;
}

void BM_ChainAgainstList(benchmark::State& state)
{
    const bool onDemand = state.range(0) != 0;
    WriteFiles();
    std::vector<double> chain, list;
    for (auto _ : state)
    {
        list.push_back(TimeOneLoad("list", onDemand));
        chain.push_back(TimeOneLoad("chain", onDemand));
        if (chain.back() < 0.0 || list.back() < 0.0)
        {
            state.SkipWithError("objects missing");
            return;
        }
    }
    for (std::vector<double>* side : {&chain, &list})
        for (double& seconds : *side)
            seconds *= 1e3;
    SetTurnCounters(state, "chain_ms", chain, "list_ms", list);
}
}

// 0: the whole file as a level load reads it; 1: object by object on demand.
BENCHMARK(BM_ChainAgainstList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

NORVA_BENCHMARK_MAIN_WITH_ENGINE_MEMORY()
