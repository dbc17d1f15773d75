// A draw of the script random generator (through the functions the Random
// internal calls use) against a plain C xorshift128 loop in the same run.
#include <cstdint>
#include <benchmark/benchmark.h>
#include "Runtime/Core/Math/Random.h"

namespace
{
constexpr int kDraws = 4096;

// The baseline: the textbook xorshift128 step on four local words.
void BM_XorShift128CLoop(benchmark::State& state)
{
    uint32_t x = 123456789, y = 362436069, z = 521288629, w = 88675123;
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (int i = 0; i < kDraws; ++i)
        {
            const uint32_t t = x ^ (x << 11);
            x = y;
            y = z;
            z = w;
            w = w ^ (w >> 19) ^ (t ^ (t >> 8));
            sum += w;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_XorShift128CLoop);

// kDraws results of draw(rand) per iteration, summed so that none is dropped.
template<typename Result, typename Draw>
void RunDraws(benchmark::State& state, Draw draw)
{
    Rand rand(0);
    for (auto _ : state)
    {
        Result sum = 0;
        for (int i = 0; i < kDraws; ++i)
            sum += draw(rand);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

void BM_RandDraw(benchmark::State& state)
{
    RunDraws<uint32_t>(state, [](Rand& r) { return r.Get(); });
}
BENCHMARK(BM_RandDraw);

void BM_RandValue(benchmark::State& state)
{
    RunDraws<float>(state, [](Rand& r) { return r.GetFloat(); });
}
BENCHMARK(BM_RandValue);

void BM_RandRangeInt(benchmark::State& state)
{
    RunDraws<int>(state, [](Rand& r) { return RangedRandom(r, 0, 100); });
}
BENCHMARK(BM_RandRangeInt);

void BM_RandOnUnitSphere(benchmark::State& state)
{
    RunDraws<float>(state, [](Rand& r) { return RandomUnitVector(r).z; });
}
BENCHMARK(BM_RandOnUnitSphere);
}

BENCHMARK_MAIN();
