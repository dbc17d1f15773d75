// One clip of 300 streamed curves (keys at their own times, as an importer
// leaves them) sampled forward over 1,000 frames by kinemo::SampleClip, against
// a plain loop over the same cubic segments that keeps a cursor per curve.
// Each iteration runs both sides in turn; the counters give their medians and
// the ratio, the label the machine's load and LP_NUM_THREADS.
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include "Runtime/Animation/Kinemo/ClipSampling.h"
#include "bench/Support/TakingTurns.h"
#include "tools/DataWriter/ClipCurves.h"

namespace
{
using Clock = std::chrono::steady_clock;

const int kCurves = 300;
const int kFrames = 1000;
const float kLength = 10.0f;

// The anchor's segments: all curves' start times and coefficients a, b, c, d in
// flat arrays, curve after curve, each curve's range given by its first and last.
struct PlainSegments
{
    std::vector<float> times;
    std::vector<float> coefficients; // four per segment
    std::vector<uint32_t> first, last;
};

struct Scene
{
    kinemo::memory::ChainedAllocator allocator{1 << 20};
    kinemo::ClipMuscleConstant* muscle = nullptr;
    kinemo::ClipMemory* memory = nullptr;
    PlainSegments plain;
    std::vector<float> out, plainOut;

    Scene()
        : out(kCurves)
        , plainOut(kCurves)
    {
        std::mt19937 random(97);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<DescribedClipCurve> curves(kCurves);
        for (DescribedClipCurve& curve : curves)
        {
            // 20 to 40 keys over the clip, at times of their own.
            const int keys = 20 + int(random() % 21);
            for (int k = 0; k < keys; ++k)
            {
                const float time = k == 0 ? 0.0f : kLength * (float(k) + 0.5f * value(random)) / float(keys - 1);
                curve.keys.push_back(DescribedCurveKey{std::min(time, kLength), value(random), value(random), value(random)});
            }
            curve.keys.back().time = kLength;
        }
        muscle = kinemo::NewInAllocator<kinemo::ClipMuscleConstant>(allocator, 16);
        muscle->m_StopTime = kLength;
        std::string error;
        if (!BuildClipCurves(*muscle, curves, allocator, error))
            std::abort();
        memory = kinemo::CreateClipMemory(muscle->m_Clip.Get(), kCurves, allocator);
        // The same segments read back from the stream, per curve in time order.
        std::vector<std::vector<float>> times(kCurves), coefficients(kCurves);
        const kinemo::OffsetArray<uint32_t>& words = muscle->m_Clip->m_StreamedClip.data;
        for (uint32_t at = 0; at + 2 <= words.size;)
        {
            float time;
            std::memcpy(&time, &words[at], 4);
            const uint32_t keys = words[at + 1];
            for (uint32_t k = 0; k < keys; ++k)
            {
                const uint32_t* key = &words[at + 2 + 5 * k];
                times[key[0]].push_back(time);
                for (int c = 0; c < 4; ++c)
                {
                    float coefficient;
                    std::memcpy(&coefficient, &key[1 + c], 4);
                    coefficients[key[0]].push_back(coefficient);
                }
            }
            at += 2 + 5 * keys;
        }
        for (int c = 0; c < kCurves; ++c)
        {
            plain.first.push_back(uint32_t(plain.times.size()));
            plain.times.insert(plain.times.end(), times[size_t(c)].begin(), times[size_t(c)].end());
            plain.coefficients.insert(plain.coefficients.end(), coefficients[size_t(c)].begin(), coefficients[size_t(c)].end());
            plain.last.push_back(uint32_t(plain.times.size()) - 1);
        }
    }
};

void BM_StreamedClipOverPlainCursors(benchmark::State& state)
{
    static Scene s_Scene;
    Scene& scene = s_Scene;
    std::vector<uint32_t> cursors(kCurves);
    std::vector<double> own, anchor;
    float largestDifference = 0.0f;
    for (auto _ : state)
    {
        // Both start over from the clip's beginning.
        scene.memory->m_LastTime = -INFINITY;
        scene.memory->m_ReadPosition = 0;
        Clock::time_point start = Clock::now();
        for (int f = 0; f < kFrames; ++f)
        {
            kinemo::SampleClip(*scene.muscle->m_Clip, kLength * float(f) / float(kFrames), *scene.memory, scene.out.data());
            benchmark::DoNotOptimize(scene.out.data());
        }
        own.push_back(MicrosecondsSince(start));

        std::copy(scene.plain.first.begin(), scene.plain.first.end(), cursors.begin());
        const float* times = scene.plain.times.data();
        const float* coefficients = scene.plain.coefficients.data();
        const uint32_t* last = scene.plain.last.data();
        float* plainOut = scene.plainOut.data();
        start = Clock::now();
        for (int f = 0; f < kFrames; ++f)
        {
            const float time = kLength * float(f) / float(kFrames);
            for (int c = 0; c < kCurves; ++c)
            {
                uint32_t k = cursors[size_t(c)];
                while (k < last[c] && times[k + 1] <= time)
                    ++k;
                cursors[size_t(c)] = k;
                const float* p = coefficients + 4 * size_t(k);
                const float u = time - times[k];
                plainOut[c] = ((p[0] * u + p[1]) * u + p[2]) * u + p[3];
            }
            benchmark::DoNotOptimize(scene.plainOut.data());
        }
        anchor.push_back(MicrosecondsSince(start));

        for (int c = 0; c < kCurves; ++c)
            largestDifference = std::max(largestDifference, std::fabs(scene.out[size_t(c)] - scene.plainOut[size_t(c)]));
    }
    if (largestDifference > 1e-6f)
        state.SkipWithError("the two samplings disagree");
    SetTurnCounters(state, "kinemo_us", own, "plain_us", anchor);
    state.SetLabel(LoadAndThreadsLabel());
}
BENCHMARK(BM_StreamedClipOverPlainCursors)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
