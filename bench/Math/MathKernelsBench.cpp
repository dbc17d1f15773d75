// Throughput of the math kernels against the memory-bandwidth bound of the same
// data: a memcpy of as many bytes as the kernel reads and writes per element,
// measured in the same run. Curve evaluation is measured cached against uncached.
#include <cstring>
#include <random>
#include <vector>
#include <benchmark/benchmark.h>
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Core/Math/SkinningKernels.h"
#include "Runtime/Core/Math/VertexKernels.h"

namespace
{
// Measures matrix multiplication, vertex transforms, skinning and curve evaluation on repeatable
// random data. Inputs come from fixed seeds and are built before the timed loops, so runs work on
// the same values and setup costs stay out of the figures. The array kernels are registered next
// to a memcpy run with the same element counts, and both report elements per second, so the two
// rates can be divided directly. The curve benchmarks have no copy bound; they sample identical
// curves through two evaluation calls and are compared with each other.
std::vector<float> RandomFloats(size_t count, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> distribution(-2.0f, 2.0f);
    std::vector<float> v(count);
    for (float& f : v)
        f = distribution(engine);
    return v;
}

Matrix4x4f RandomMatrix(unsigned seed)
{
    // Sixteen independent values between -2 and 2 give a general matrix, not a pure rotation or a
    // rigid transform.
    const std::vector<float> v = RandomFloats(16, seed);
    return Matrix4x4f(v.data());
}

// The baseline: copying inBytes + outBytes per element.
void BM_MemcpyBound(benchmark::State& state, size_t bytesPerElement)
{
    // With 1 << 10 elements of 192 bytes this is 196,608 bytes; with 1 << 17 it is 24 MiB, so the
    // two sizes load the memory system very differently.
    const size_t bytes = size_t(state.range(0)) * bytesPerElement;
    std::vector<unsigned char> src(bytes, 1), dst(bytes);
    for (auto _ : state)
    {
        std::memcpy(dst.data(), src.data(), bytes);
        // Exposing the pointer and then clobbering memory makes the compiler treat the destination
        // as read, so it can't drop the copy. The kernel loops below end the same way.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- matrix arrays: 128 bytes in, 64 out ----------------------------------------------------
void BM_MultiplyMatrixArray4x4(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<Matrix4x4f> a(count), b(count), out(count);
    for (int i = 0; i < count; ++i)
    {
        a[i] = RandomMatrix(i);
        // Shifting the seed by 7 gives the two factors different matrices at the same index.
        b[i] = RandomMatrix(i + 7);
    }
    for (auto _ : state)
    {
        MultiplyMatrixArray4x4(a.data(), b.data(), out.data(), count);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MultiplyMatrixArray4x4)->Arg(1 << 10)->Arg(1 << 17);
// The byte count and the Arg values must follow the kernel registered above; change one alone and
// the ratio no longer compares equal work.
BENCHMARK_CAPTURE(BM_MemcpyBound, matrix_array_192B, 192)->Arg(1 << 10)->Arg(1 << 17);

// ---- vertex streams -------------------------------------------------------------------------------
// Positions only: 12 bytes in, 12 out.
void BM_TransformVerticesP(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<float> in = RandomFloats(size_t(count) * 3, 1);
    std::vector<float> out(size_t(count) * 3);
    const Matrix4x4f m = RandomMatrix(2);
    for (auto _ : state)
    {
        // The input is bounded by an end pointer, not a count, and 12 is the byte size of a vertex
        // of three floats. Positions alone need no second or third input stream, hence the two
        // nulls.
        TransformVerticesKernelTable[kTransformVerticesP](in.data(), in.data() + in.size(), nullptr, m, out.data(), 12, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TransformVerticesP)->Arg(1 << 12)->Arg(1 << 20);
BENCHMARK_CAPTURE(BM_MemcpyBound, vertices_p_24B, 24)->Arg(1 << 12)->Arg(1 << 20);

// A 48-byte vertex (position, normal, uv, tangent): 48 bytes in, 48 out.
void BM_TransformVerticesPNT(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<float> in = RandomFloats(size_t(count) * 12, 3);
    std::vector<float> out(size_t(count) * 12);
    const Matrix4x4f m = RandomMatrix(4);
    for (auto _ : state)
    {
        // Offsets count floats, while 48 is in bytes. Position takes floats 0 to 2, normal 3 to 5,
        // uv 6 and 7, tangent 8 to 11, so the pointers at 6 and 8 land on uv and tangent, at bytes
        // 24 and 32.
        TransformVerticesKernelTable[kTransformVerticesPNT + 2](in.data(), in.data() + in.size(), in.data() + 6, m, out.data(),
                                                                48, in.data() + 8);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TransformVerticesPNT)->Arg(1 << 12)->Arg(1 << 20);
BENCHMARK_CAPTURE(BM_MemcpyBound, vertices_pnt_96B, 96)->Arg(1 << 12)->Arg(1 << 20);

// ---- skinning: 40-byte PNT records, influences, 64 bones ---------------------------------------------
template<int bones>
void BM_SkinVerticesPNT(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int boneCount = 64;
    std::vector<Matrix4x4f> matrices(boneCount);
    for (int i = 0; i < boneCount; ++i)
        matrices[i] = RandomMatrix(100 + i);
    // Ten floats make the 40-byte record; the output uses the same layout size.
    const std::vector<float> in = RandomFloats(size_t(count) * 10, 5);
    std::vector<float> out(size_t(count) * 10);
    std::mt19937 engine(6);
    std::vector<int32_t> one(count);
    std::vector<BoneWeights2> two(count);
    std::vector<BoneWeights4> four(count);
    for (int v = 0; v < count; ++v)
    {
        // The remainder keeps each index within 0 to 63, the range of the matrix array. The
        // weights below add up to 1 for both the two-bone and the four-bone records.
        one[v] = int32_t(engine() % boneCount);
        two[v] = BoneWeights2{{0.6f, 0.4f}, {int32_t(engine() % boneCount), int32_t(engine() % boneCount)}};
        four[v] = BoneWeights4{{0.4f, 0.3f, 0.2f, 0.1f},
                               {int32_t(engine() % boneCount), int32_t(engine() % boneCount), int32_t(engine() % boneCount),
                                int32_t(engine() % boneCount)}};
    }
    for (auto _ : state)
    {
        // The bone count is a template constant, so the choice costs nothing in the loop. Any
        // value other than 1 or 2 takes the four-bone kernel.
        if (bones == 1)
            SkinVertices1BonePNT(matrices.data(), in.data(), in.data() + in.size(), one.data(), out.data());
        else if (bones == 2)
            SkinVertices2BonesPNT(matrices.data(), in.data(), in.data() + in.size(), two.data(), out.data());
        else
            SkinVertices4BonesPNT(matrices.data(), in.data(), in.data() + in.size(), four.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK_TEMPLATE(BM_SkinVerticesPNT, 1)->Arg(1 << 12)->Arg(1 << 20);
// The middle term is the influence record: 4 bytes for a lone bone index, 16 for two weights with
// two indices, 32 for four of each. It changes with the kernel, while the 40-byte vertex in and
// out stays.
BENCHMARK_CAPTURE(BM_MemcpyBound, skin1_84B, 40 + 4 + 40)->Arg(1 << 12)->Arg(1 << 20);
BENCHMARK_TEMPLATE(BM_SkinVerticesPNT, 2)->Arg(1 << 12)->Arg(1 << 20);
BENCHMARK_CAPTURE(BM_MemcpyBound, skin2_96B, 40 + 16 + 40)->Arg(1 << 12)->Arg(1 << 20);
BENCHMARK_TEMPLATE(BM_SkinVerticesPNT, 4)->Arg(1 << 12)->Arg(1 << 20);
BENCHMARK_CAPTURE(BM_MemcpyBound, skin4_112B, 40 + 32 + 40)->Arg(1 << 12)->Arg(1 << 20);

// ---- curves: sequential sampling, cached against uncached ---------------------------------------------
AnimationCurve MakeCurve(int keys)
{
    AnimationCurve curve;
    // Three values are drawn per key: the key's value, its incoming slope and its outgoing slope.
    // Keys sit at times 0, 1, 2 and so on, so they are added in ascending order.
    const std::vector<float> v = RandomFloats(size_t(keys) * 3, 9);
    for (int i = 0; i < keys; ++i)
    {
        AnimationCurve::Keyframe k(float(i), v[i * 3]);
        k.inSlope = v[i * 3 + 1];
        k.outSlope = v[i * 3 + 2];
        curve.AddKey(k);
    }
    // Sampling runs past the last key, so the wrap mode decides what those late samples evaluate.
    curve.SetPostInfinity(kWrapModeLoop);
    return curve;
}

constexpr int kSamplesPerPass = 4096;

void BM_CurveEvaluateCached(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(int(state.range(0)));
    // With 4 keys the step is 4 / 4096, about 0.00098, and the last sample falls near 3.999,
    // beyond the last key at time 3. With 64 keys the step is 0.015625. One key interval therefore
    // gets 1024 samples in the first case and 64 in the second.
    const float step = float(state.range(0)) / kSamplesPerPass;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kSamplesPerPass; ++i)
            sum += curve.Evaluate(i * step);
        // Summing and then exposing the total keeps the evaluations from being optimized away.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerPass);
}
BENCHMARK(BM_CurveEvaluateCached)->Arg(4)->Arg(64);

void BM_CurveEvaluateUncached(benchmark::State& state)
{
    // The fixed seed in MakeCurve yields the same keys as in the cached run, and the sample times
    // match too, so only the evaluation call differs.
    const AnimationCurve curve = MakeCurve(int(state.range(0)));
    const float step = float(state.range(0)) / kSamplesPerPass;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kSamplesPerPass; ++i)
            sum += curve.EvaluateWithoutCache(i * step);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerPass);
}
BENCHMARK(BM_CurveEvaluateUncached)->Arg(4)->Arg(64);
}

BENCHMARK_MAIN();
