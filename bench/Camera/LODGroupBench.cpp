// The per-camera LOD level choice over many manager entries, against the same
// distance test and level walk written with glm vectors.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>
#include <glm/glm.hpp>
#include <glm/gtx/norm.hpp>
#include "Runtime/Camera/LODGroupManager.h"

namespace
{
// Entries spread over a 200-unit cube, three levels each, some with a fade band.
std::vector<LODGroupManager::Entry> MakeEntries(size_t count)
{
    // The fixed seed gives both benchmarks the same entries for the same count, so their times can
    // be compared.
    std::mt19937 random(77);
    std::uniform_real_distribution<float> position(-100.0f, 100.0f);
    std::uniform_real_distribution<float> size(0.5f, 8.0f);
    std::vector<LODGroupManager::Entry> entries(count);
    for (size_t i = 0; i < count; ++i)
    {
        LODGroupManager::Entry& entry = entries[i];
        const float s = size(random);
        entry.worldReferencePoint = Vector3f(position(random), position(random), position(random));
        entry.lodCount = 3;
        // The thresholds grow with the level, which lets a walk stop at the first one that exceeds
        // the distance. A size of 3 gives 5, 10 and 30, and a squared cull distance of 900.
        entry.distances[0] = s / 0.6f;
        entry.distances[1] = s / 0.3f;
        entry.distances[2] = s / 0.1f;
        entry.cullDistanceSqr = entry.distances[2] * entry.distances[2];
        // Every fourth entry gets a fade band; zero means that the level switches at once. A size
        // of 3 gives 5.45 - 5 = 0.45.
        entry.fadeDistance = (i % 4 == 0) ? s / 0.55f - s / 0.6f : 0.0f;
    }
    return entries;
}

// V for a 60-degree camera at LOD bias 1.
const float kViewHeightFactor = 2.0f * std::tan(30.0f * 0.0174532924f);

void BM_LODMasksPerspective(benchmark::State& state)
{
    const std::vector<LODGroupManager::Entry> entries = MakeEntries(static_cast<size_t>(state.range(0)));
    std::vector<uint32_t> masks(entries.size());
    std::vector<float> fades(entries.size());
    const Vector3f camera(3.0f, 1.5f, -20.0f);
    for (auto _ : state)
    {
        for (size_t k = 0; k < entries.size(); ++k)
            CalculateLODMaskPerspective(entries[k], 0, 1u, kViewHeightFactor, camera, masks[k], fades[k]);
        benchmark::DoNotOptimize(masks.data());
        benchmark::DoNotOptimize(fades.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The anchor: glm vectors and glm::distance2, the same cull test and level walk.
struct GlmEntry
{
    glm::vec3 point;
    float cullDistanceSqr;
    float distances[3];
    float fadeDistance;
};

void BM_LODMasksPerspectiveGlm(benchmark::State& state)
{
    const std::vector<LODGroupManager::Entry> source = MakeEntries(static_cast<size_t>(state.range(0)));
    std::vector<GlmEntry> entries(source.size());
    for (size_t k = 0; k < source.size(); ++k)
    {
        // The conversion to glm types happens before the timed loop, so only the test and the walk
        // are measured.
        const LODGroupManager::Entry& e = source[k];
        entries[k] = GlmEntry{glm::vec3(e.worldReferencePoint.x, e.worldReferencePoint.y, e.worldReferencePoint.z),
                              e.cullDistanceSqr,
                              {e.distances[0], e.distances[1], e.distances[2]},
                              e.fadeDistance};
    }
    std::vector<uint32_t> masks(entries.size());
    std::vector<float> fades(entries.size());
    const glm::vec3 camera(3.0f, 1.5f, -20.0f);
    for (auto _ : state)
    {
        for (size_t k = 0; k < entries.size(); ++k)
        {
            const GlmEntry& e = entries[k];
            // The view factor is folded into the squared distance, so the thresholds need no
            // scaling. The factor is about 1.155, its square 1.333, and a point 10 units away
            // gives r = 133.3, which lies past a threshold of 10 (100).
            const float r = kViewHeightFactor * kViewHeightFactor * glm::distance2(camera, e.point);
            uint32_t mask = 0;
            float fade = 0.0f;
            // An entry past the cull distance keeps mask 0 and fade 0. One exactly at it passes
            // this test but fails the strict one below, so it ends with mask 0 too.
            if (r <= e.cullDistanceSqr)
            {
                for (int i = 0; i < 3; ++i)
                {
                    if (r < e.distances[i] * e.distances[i])
                    {
                        // The square root is taken only once a level has been found, at most once
                        // per entry.
                        const float remaining = e.distances[i] - std::sqrt(r);
                        const bool blend = e.fadeDistance != 0.0f && e.fadeDistance > remaining;
                        // Inside the band two neighbouring bits are set: level 0 gives 3, which is
                        // levels 0 and 1. The fade falls from 1 to 0 towards the threshold; 0.2
                        // remaining of a 0.45 band gives 0.44.
                        mask = blend ? (3u << i) : (1u << i);
                        fade = blend ? remaining / e.fadeDistance : 1.0f;
                        break;
                    }
                }
            }
            masks[k] = mask;
            fades[k] = fade;
        }
        benchmark::DoNotOptimize(masks.data());
        benchmark::DoNotOptimize(fades.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
}

BENCHMARK(BM_LODMasksPerspective)->Arg(1024)->Arg(16384);
BENCHMARK(BM_LODMasksPerspectiveGlm)->Arg(1024)->Arg(16384);
BENCHMARK_MAIN();
