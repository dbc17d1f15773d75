// The main of a benchmark program that measures with the engine allocators set
// up on the main thread first, as the player does.
#pragma once

#include <benchmark/benchmark.h>
#include "Runtime/Core/Memory/MemoryManager.h"

#define NORVA_BENCHMARK_MAIN_WITH_ENGINE_MEMORY()               \
    int main(int argc, char** argv)                             \
    {                                                           \
        ThreadInitializeMemory();                               \
        benchmark::Initialize(&argc, argv);                     \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) \
            return 1;                                           \
        benchmark::RunSpecifiedBenchmarks();                    \
        benchmark::Shutdown();                                  \
        ThreadCleanupMemory();                                  \
        return 0;                                               \
    }
