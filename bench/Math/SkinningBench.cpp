// CPU skinning of 10,000 position+normal vertices with four bones each: the
// generic (any-stride) routine, the SSE2 and AVX2 forms, against a plain glm
// loop doing the same blend in the same run (the anchor). Targets: generic at
// most 1.2x the glm loop, the vector forms below 1.0x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>
#include <glm/glm.hpp>
#include "Runtime/Core/Math/SkinningKernels.h"

namespace
{
// Times four ways of skinning the same vertices: a plain glm loop as the anchor, the generic
// routine, and two vector kernels. One scene, built on first use, feeds each benchmark, which
// reads the same bones, vertices and influences and writes over the same output buffer. Since the
// inputs stay unchanged while the loops run, the order of the benchmarks does not alter the work
// they measure.
constexpr int kVertices = 10000;
constexpr int kBones = 32;

struct Scene
{
    // The same bone values are held twice, once in the engine's matrix type and once in glm's, so
    // that neither side converts inside a timed loop.
    std::vector<Matrix4x4f> bones;
    std::vector<glm::mat4> glmBones;
    std::vector<float> in; // 6 floats per vertex
    // Must stay declared after the input buffer: members are initialized in declaration order, and
    // this one takes its size from the other.
    std::vector<float> out;
    std::vector<BoneWeights4> influences;

    Scene()
        : bones(kBones)
        , glmBones(kBones)
        , in(size_t(kVertices) * 6)
        , out(in.size())
    {
        // The fixed seed gives each run of the same build the same scene.
        std::mt19937 engine(3);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (int b = 0; b < kBones; ++b)
        {
            // Elements 3, 7 and 11 become 0 and element 15 becomes 1, which is a bottom row of 0,
            // 0, 0, 1 in column-major order. The other twelve are random, so each bone is an
            // affine transform.
            for (int e = 0; e < 16; ++e)
                bones[b].m_Data[e] = e % 4 == 3 ? (e == 15 ? 1.0f : 0.0f) : value(engine);
            // 64 bytes are the 16 floats of one matrix, copied in the same element order.
            std::memcpy(&glmBones[b][0][0], bones[b].m_Data, 64);
        }
        for (float& f : in)
            f = value(engine);
        influences.resize(kVertices);
        for (BoneWeights4& r : influences)
        {
            // The weights add up to 1, so the blended matrix keeps the bottom row of the bones.
            // The same bone may be drawn more than once for a vertex.
            r = BoneWeights4{{0.4f, 0.3f, 0.2f, 0.1f}, {}};
            for (int k = 0; k < 4; ++k)
                r.boneIndex[k] = int32_t(engine() % kBones);
        }
    }
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void Finish(benchmark::State& state, Scene& scene)
{
    benchmark::DoNotOptimize(scene.out.data());
    benchmark::ClobberMemory();
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_SkinGlmLoop(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state)
    {
        for (int v = 0; v < kVertices; ++v)
        {
            const BoneWeights4& r = s.influences[size_t(v)];
            const glm::mat4 m =
                s.glmBones[size_t(r.boneIndex[0])] * r.weight[0] + s.glmBones[size_t(r.boneIndex[1])] * r.weight[1] +
                s.glmBones[size_t(r.boneIndex[2])] * r.weight[2] + s.glmBones[size_t(r.boneIndex[3])] * r.weight[3];
            const float* p = &s.in[size_t(v) * 6];
            const glm::vec4 position = m * glm::vec4(p[0], p[1], p[2], 1.0f);
            // The upper 3x3 part leaves out the translation. The normal is not normalized
            // afterwards.
            const glm::vec3 normal = glm::mat3(m) * glm::vec3(p[3], p[4], p[5]);
            float* o = &s.out[size_t(v) * 6];
            o[0] = position.x;
            o[1] = position.y;
            o[2] = position.z;
            o[3] = normal.x;
            o[4] = normal.y;
            o[5] = normal.z;
        }
        benchmark::ClobberMemory();
    }
    Finish(state, s);
}

void BM_SkinGeneric(benchmark::State& state)
{
    Scene& s = GetScene();
    SkinStreamLayout layout;
    // 24 bytes are the six floats of one vertex, the same tight packing the glm loop steps
    // through.
    layout.inStride = layout.outStride = 24;
    for (auto _ : state)
    {
        SkinVerticesGeneric(4, kSkinPositionNormal, s.bones.data(), s.in.data(), s.influences.data(), s.out.data(), kVertices,
                            layout);
        benchmark::ClobberMemory();
    }
    Finish(state, s);
}

void BM_SkinVector(benchmark::State& state, SkinVerticesFunc kernel)
{
    Scene& s = GetScene();
    // A null kernel is reported as skipped, before the loop can call it.
    if (kernel == nullptr)
    {
        state.SkipWithError("not available on this processor");
        return;
    }
    for (auto _ : state)
    {
        // The kernel gets no vertex count, only the end of the input, 60,000 floats past its
        // start.
        kernel(s.bones.data(), s.in.data(), s.in.data() + s.in.size(), s.influences.data(), s.out.data());
        benchmark::ClobberMemory();
    }
    Finish(state, s);
}
}

BENCHMARK(BM_SkinGlmLoop);
BENCHMARK(BM_SkinGeneric);
BENCHMARK_CAPTURE(BM_SkinVector, SSE2, GetSkinVerticesKernelSSE2(4, kSkinPositionNormal));
BENCHMARK_CAPTURE(BM_SkinVector, AVX2, GetSkinVerticesKernelAVX2(4, kSkinPositionNormal));
BENCHMARK_MAIN();
