// A 65,535-vertex mesh (position, normal, colour, uv0, uv1) moved from the
// interleaved layout into the skinned hot and cold streams, and half-float uv
// sets widened to floats, against a plain memcpy of the vertex bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>
#include "Runtime/Filters/Mesh/VertexData.h"

namespace
{
// Three vertex buffers are built once, on the first call of Shared(), and reused by all three
// benchmarks, so allocation and filling stay outside the timed loops. The hot/cold copy reads the
// interleaved buffer, while the half-to-float copy writes into it and so replaces its fill
// pattern. Throughput is counted in interleaved bytes in each case, which keeps the three figures
// comparable.
const uint32_t kVertices = 65535;
const uint32_t kChannels = 0x1F;

struct Layouts
{
    VertexData interleaved;
    VertexData hotCold;
    VertexData half;
    Layouts()
    {
        interleaved.Resize(kVertices, kChannels, kStreamsDefault, kChannelsFloat);
        hotCold.Resize(kVertices, kChannels, kStreamsSkinnedHotCold, kChannelsFloat);
        half.Resize(kVertices, kChannels, kStreamsDefault, kChannelsFloat16);
        // The cast keeps the low 8 bits, so the pattern wraps: i = 37 gives 259, stored as 3.
        for (uint32_t i = 0; i < interleaved.GetDataSize(); ++i)
            interleaved.GetDataPtr()[i] = uint8_t(i * 7);
        // The mask applies after the product, so no byte exceeds 0x3F. A half float made of two
        // such bytes is at most 0x3F3F, about 1.81: never negative, infinite or NaN.
        for (uint32_t i = 0; i < half.GetDataSize(); ++i)
            half.GetDataPtr()[i] = uint8_t(i * 13 & 0x3F);
    }
};

Layouts& Shared()
{
    static Layouts s_Layouts;
    return s_Layouts;
}

void BM_MemcpyVertexBytes(benchmark::State& state)
{
    Layouts& l = Shared();
    std::vector<uint8_t> target(l.interleaved.GetDataSize());
    for (auto _ : state)
    {
        std::memcpy(target.data(), l.interleaved.GetDataPtr(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(target.size()));
}
BENCHMARK(BM_MemcpyVertexBytes);

void BM_CopyChannelsToHotCold(benchmark::State& state)
{
    Layouts& l = Shared();
    for (auto _ : state)
    {
        VertexData::CopyChannels(kVertices, kChannels, l.interleaved, l.hotCold);
        benchmark::DoNotOptimize(l.hotCold.GetDataPtr());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(l.interleaved.GetDataSize()));
}
BENCHMARK(BM_CopyChannelsToHotCold);

void BM_CopyChannelsHalfToFloat(benchmark::State& state)
{
    Layouts& l = Shared();
    for (auto _ : state)
    {
        VertexData::CopyChannels(kVertices, kChannels, l.half, l.interleaved);
        // Handing over the pointer and then clobbering memory makes the compiler treat the written
        // vertices as read, so the copy can't be dropped.
        benchmark::DoNotOptimize(l.interleaved.GetDataPtr());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(l.interleaved.GetDataSize()));
}
BENCHMARK(BM_CopyChannelsHalfToFloat);
}

BENCHMARK_MAIN();
