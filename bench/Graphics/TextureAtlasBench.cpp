// Atlas placement of seeded sets of 50 and 500 random rectangles against
// stb_rect_pack finding the smallest power-of-two atlas along the same growth
// path from the same square-root estimate, taking turns: the median times and
// their ratio, and how many size steps (doublings) our atlas is larger.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>
#include <stb/stb_rect_pack.h>
#include "Runtime/Graphics/Texture/TextureAtlas.h"
#include "bench/Support/TakingTurns.h"

namespace
{
// Draws a seeded set of rectangles, then times PlaceAtlasRectangles and StbSmallestFit on it one
// after the other in each iteration. Both get the same input, and only the calls themselves lie
// between the clock readings. The two series go to SetTurnCounters, and the areas of the last
// iteration give the size counters. This constant is both the limit handed to our placement and
// the number of stb nodes.
const int kLimit = 16384;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<AtlasRectangle> RandomRectangles(int count)
{
    // The seed depends on count alone, so a size gives the same set on each run: 50 gives 50 *
    // 7919 + 1 = 395951.
    std::mt19937 random(unsigned(count) * 7919u + 1u);
    std::uniform_int_distribution<int> side(4, 128);
    std::vector<AtlasRectangle> rectangles(static_cast<size_t>(count));
    for (AtlasRectangle& r : rectangles)
    {
        r.width = side(random);
        r.height = side(random);
    }
    return rectangles;
}

// Returns 1 for zero and leaves exact powers as they are; v must not exceed 2^30, the largest
// power of two an int holds.
int NextPowerOfTwo(int64_t v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// The smallest power-of-two atlas stb packs the rectangles into, grown as ours
// grows (the smaller side doubles) from the same estimate.
int64_t StbSmallestFit(const std::vector<AtlasRectangle>& rectangles, std::vector<stbrp_rect>& rects,
                       std::vector<stbrp_node>& nodes)
{
    int64_t total = 0;
    for (const AtlasRectangle& r : rectangles)
        total += int64_t(r.width) * r.height;
    // A total of 300000 has the root 547, so width is 1024; 300000 / 1024 = 292 makes height 512.
    // Width is at least 1, so the division holds even for an empty set.
    int width = NextPowerOfTwo(int64_t(std::floor(std::sqrt(double(total)))));
    int height = NextPowerOfTwo(total / width);
    for (;;)
    {
        for (size_t i = 0; i < rectangles.size(); ++i)
        {
            rects[i].id = int(i);
            rects[i].w = rectangles[i].width;
            rects[i].h = rectangles[i].height;
        }
        stbrp_context context;
        // A failed attempt leaves its skyline in the context and nodes, so both are set up anew
        // for each size.
        stbrp_init_target(&context, width, height, nodes.data(), int(nodes.size()));
        if (stbrp_pack_rects(&context, rects.data(), int(rects.size())) == 1)
            return int64_t(width) * height;
        // Equal sides double the height: 1024x512 grows to 1024x1024, then 1024x2048, then
        // 2048x2048.
        if (width < height)
            width *= 2;
        else
            height *= 2;
    }
}

void BM_AtlasPlacement(benchmark::State& state)
{
    const std::vector<AtlasRectangle> source = RandomRectangles(int(state.range(0)));
    std::vector<stbrp_rect> rects(source.size());
    std::vector<stbrp_node> nodes(kLimit);
    std::vector<double> own, anchor;
    int64_t ownArea = 0, stbArea = 0;
    for (auto _ : state)
    {
        // Copied before the clock starts, so the copy is not timed.
        std::vector<AtlasRectangle> rectangles = source;
        bool align = false;
        int width = 0, height = 0;
        auto start = std::chrono::steady_clock::now();
        const bool placed = PlaceAtlasRectangles(rectangles, kLimit, 0, align, width, height);
        own.push_back(Seconds(start));
        if (!placed)
        {
            state.SkipWithError("placement failed");
            return;
        }
        ownArea = int64_t(width) * height;

        start = std::chrono::steady_clock::now();
        stbArea = StbSmallestFit(source, rects, nodes);
        anchor.push_back(Seconds(start));
        benchmark::DoNotOptimize(rectangles.data());
        benchmark::DoNotOptimize(rects.data());
    }
    SetTurnCounters(state, "own_s", own, "stb_s", anchor);
    state.counters["own_area"] = double(ownArea);
    state.counters["stb_area"] = double(stbArea);
    // Equal areas give 0, twice stb's area gives 1, and a smaller atlas than stb's gives a
    // negative value.
    state.counters["size_steps"] = std::log2(double(ownArea) / double(stbArea));
}
}

BENCHMARK(BM_AtlasPlacement)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
