// 334 position curves (1,002 curves of one component each) on 334 transforms,
// played by one Animation component over 1,000 frames, against a plain loop that
// finds each curve's segment and evaluates its Hermite cubic for the same frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// Each transform has three component curves, numbered 3 * t + c, so transform 5 owns curves 15, 16
// and 17.
const int kTransforms = 334;
// Ten keys make nine segments of 2/9 s each. KeyTime divides by kKeys - 1, so there must be at
// least two keys.
const int kKeys = 10;
const int kFrames = 1000;
const float kLength = 2.0f;
const float kFrameTime = 1.0f / 60.0f;

struct PlainKey
{
    float time, value, inSlope, outSlope;
};

// Key values and slopes depend on nothing but the curve and key numbers, so the clip and the plain
// table get the same data on each run.
float KeyValue(int curve, int key) { return std::sin(0.37f * float(curve) + 0.91f * float(key)); }
float KeySlope(int curve, int key) { return std::cos(0.23f * float(curve) - 0.41f * float(key)); }
float KeyTime(int key) { return kLength * float(key) / float(kKeys - 1); }

struct Scene
{
    Animation* animation = nullptr;
    std::vector<std::vector<PlainKey>> plain; // one per component curve
    Scene()
    {
        // The engine has to be up before the objects below are produced.
        InitializeEngine();
        GameObject* root = CreateGameObject("Root", {"Transform", "Animation"});
        animation = static_cast<Animation*>(root->QueryComponentImplementation(kClassAnimation));
        Transform& rootTransform = *static_cast<Transform*>(root->QueryComponentImplementation(kClassTransform));
        AnimationClip* clip =
            static_cast<AnimationClip*>(ProduceObject(kClassAnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName("Sway");
        clip->SetWrapMode(kWrapModeLoopState);
        for (int t = 0; t < kTransforms; ++t)
        {
            const std::string name = "Bone" + std::to_string(t);
            GameObject* child = CreateGameObject(name.c_str(), {"Transform"});
            static_cast<Transform*>(child->QueryComponentImplementation(kClassTransform))->SetParent(&rootTransform);
            std::vector<KeyframeTpl<Vector3f>> keys;
            for (int k = 0; k < kKeys; ++k)
            {
                KeyframeTpl<Vector3f> key;
                key.time = KeyTime(k);
                // Indexing from the address of x treats the three components as consecutive
                // floats. In and out slopes are equal, so the curve has no kinks at its keys.
                for (int c = 0; c < 3; ++c)
                {
                    (&key.value.x)[c] = KeyValue(3 * t + c, k);
                    (&key.inSlope.x)[c] = (&key.outSlope.x)[c] = KeySlope(3 * t + c, k);
                }
                keys.push_back(key);
            }
            // The path is the child's name because the child sits directly under the object that
            // holds the Animation.
            clip->GetPositionCurves().emplace_back();
            clip->GetPositionCurves().back().path = name;
            clip->GetPositionCurves().back().curve.Assign(keys.data(), keys.data() + keys.size());
            for (int c = 0; c < 3; ++c)
            {
                std::vector<PlainKey> curve;
                for (int k = 0; k < kKeys; ++k)
                    curve.push_back({KeyTime(k), KeyValue(3 * t + c, k), KeySlope(3 * t + c, k), KeySlope(3 * t + c, k)});
                plain.push_back(curve);
            }
        }
        // The clip is awakened once all its curves are in place, and only then added and played.
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        animation->AddClip(clip, "Sway");
        animation->Play("Sway", kStopSameLayer);
    }
};

// The scene is built on the first call and then shared. Both benchmarks call this before their
// timed loop, so the set-up is not measured.
Scene& Shared()
{
    static Scene s_Scene;
    return s_Scene;
}

// Outside the keys the end values hold. With t = 1.0 the neighbours are keys 4 (0.889) and 5
// (1.111), so u = 0.5 and the result is half of each value plus 0.125 * dt times the difference of
// the slopes. The list must not be empty.
float PlainHermite(const std::vector<PlainKey>& keys, float t)
{
    // The segment holding t: the last key at or before it.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const PlainKey& key) { return time < key.time; });
    if (next == keys.begin())
        return keys.front().value;
    if (next == keys.end())
        return keys.back().value;
    const PlainKey& a = *(next - 1);
    const PlainKey& b = *next;
    // dt cannot be zero, as b lies strictly after t and a at or before it. Slopes are per second,
    // so they are multiplied by dt to suit u.
    const float dt = b.time - a.time;
    const float u = (t - a.time) / dt;
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (2.0f * u3 - 3.0f * u2 + 1.0f) * a.value + (u3 - 2.0f * u2 + u) * dt * a.outSlope +
           (-2.0f * u3 + 3.0f * u2) * b.value + (u3 - u2) * dt * b.inSlope;
}

void BM_PlainHermiteLoop(benchmark::State& state)
{
    Scene& scene = Shared();
    std::vector<float> out(scene.plain.size());
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // Wrapping matches the clip's loop mode: frame 130 is at 2.167 s and samples 0.167 s.
            const float t = std::fmod(float(frame) * kFrameTime, kLength);
            for (size_t c = 0; c < scene.plain.size(); ++c)
                out[c] = PlainHermite(scene.plain[c], t);
            // These two calls keep the compiler from dropping results that nothing reads.
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * int64_t(scene.plain.size()));
}
BENCHMARK(BM_PlainHermiteLoop)->Unit(benchmark::kMillisecond);

void BM_AnimationComponent(benchmark::State& state)
{
    Scene& scene = Shared();
    // Time runs on across iterations, so each call within this run gets a later time than the one
    // before; the looping clip keeps it playing.
    double time = 0.0;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            time += kFrameTime;
            scene.animation->AdvanceAndApply(time);
        }
        benchmark::ClobberMemory();
    }
    // One item is one component curve at one frame, 1,002,000 per iteration, counted as in the
    // plain loop so that the two rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * int64_t(scene.plain.size()));
}
BENCHMARK(BM_AnimationComponent)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
