// Dynamic batching of 1,000 small meshes against a memcpy of their vertex bytes,
// the redundant-state filter on 100,000 state sets against an unfiltered pass,
// and 1,000 renderer draws through the batcher against drawing each at once
// (anchored by a memcpy of their matrices).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStateCache.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// These sizes also set the batch capacity and the byte and item counts below, so both sides of a
// comparison scale together.
const int kMeshCount = 1000;
const int kMeshVertices = 24;
const int kMeshIndices = 36;
const int kVertexBytes = 32; // position, normal, uv0

// One shared vertex buffer for all meshes, one index list and a matrix per mesh. The source holds
// a raw pointer into bytes, so bytes must not be resized after construction, and a copy of the
// struct would still point at the original's buffer.
struct Meshes
{
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> indices;
    VertexStreamSource source;
    std::vector<Matrix4x4f> matrices;

    Meshes()
    {
        bytes.resize(size_t(kMeshCount) * kMeshVertices * kVertexBytes);
        // Fills the buffer with ordinary floats from 0 to 0.96 in a repeating run of 97, so the
        // transforms work on finite values.
        for (size_t i = 0; i < bytes.size() / 4; ++i)
        {
            const float f = float(i % 97) * 0.01f;
            std::memcpy(&bytes[i * 4], &f, 4);
        }
        // Gives 0 to 23 and then 0 to 11. The list serves every mesh; which mesh is meant comes
        // from the first vertex passed with it.
        for (int i = 0; i < kMeshIndices; ++i)
            indices.push_back(uint16_t(i % kMeshVertices));
        source.data = bytes.data();
        source.vertexCount = kMeshCount * kMeshVertices;
        // 0x0B has bits 0, 1 and 3 set, matching the three channels filled in below. Their offsets
        // 0, 12 and 24 with 3, 3 and 2 floats add up to the 32 bytes of a vertex. The batch is
        // begun with the same mask.
        source.streams[0] = StreamInfo{0x0B, 0, kVertexBytes};
        source.channels[0] = ChannelInfo{0, 0, 0, 3};
        source.channels[1] = ChannelInfo{0, 12, 0, 3};
        source.channels[3] = ChannelInfo{0, 24, 0, 2};
        for (int m = 0; m < kMeshCount; ++m)
        {
            Matrix4x4f matrix;
            matrix.SetTranslate(Vector3f(float(m), 0.5f * float(m), 1.0f));
            matrices.push_back(matrix);
        }
    }
};

void BM_DynamicBatch1000Meshes(benchmark::State& state)
{
    // Static because the library may call this function several times to choose an iteration
    // count; the meshes are built once.
    static Meshes meshes;
    RecordingGfxDevice device;
    ShaderChannelBinding channels;
    for (auto _ : state)
    {
        // The device records its calls, and without this the list would carry over from one
        // iteration to the next.
        device.calls.clear();
        // The capacity is the exact total, 24,000 vertices and 36,000 indices. The meshes must be
        // added between this call and EndDynamicBatching.
        device.BeginDynamicBatching(channels, 0x0B, kMeshCount * kMeshVertices, kMeshCount * kMeshIndices, kPrimitiveTriangles);
        for (int m = 0; m < kMeshCount; ++m)
            device.DynamicBatchMesh(meshes.matrices[m], meshes.source, m * kMeshVertices, kMeshVertices, meshes.indices.data(), 0,
                                    kMeshIndices);
        device.EndDynamicBatching(0);
        benchmark::DoNotOptimize(device.GetRecordingDynamicVBO().vertices.data());
    }
    // Counts source bytes, 768,000 per iteration, as the memcpy benchmark does, so the two
    // throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kMeshCount * kMeshVertices * kVertexBytes);
}
BENCHMARK(BM_DynamicBatch1000Meshes);

void BM_MemcpyVertexBytesOf1000Meshes(benchmark::State& state)
{
    static Meshes meshes;
    std::vector<uint8_t> destination(meshes.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), meshes.bytes.data(), meshes.bytes.size());
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat the copied bytes as read, so the copy can't be removed.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(meshes.bytes.size()));
}
BENCHMARK(BM_MemcpyVertexBytesOf1000Meshes);

// 100,000 sets drawn from a few state objects, most of them repeats of the last.
struct StateStream
{
    // The state objects come from this cache, and the filtered pass must ask the same cache about
    // them.
    GfxRenderStateCache cache;
    std::vector<const DeviceBlendState*> blends;
    std::vector<const DeviceDepthState*> depths;

    StateStream()
    {
        std::mt19937 rng(7);
        const DeviceBlendState* blendObjects[4];
        const DeviceDepthState* depthObjects[2];
        for (int i = 0; i < 4; ++i)
        {
            GfxBlendState b;
            b.srcBlend = uint8_t(i);
            blendObjects[i] = cache.CreateBlendState(b);
        }
        for (int i = 0; i < 2; ++i)
        {
            GfxDepthState d;
            d.depthWrite = uint8_t(i);
            depthObjects[i] = cache.CreateDepthState(d);
        }
        int blend = 0, depth = 0;
        // Each step adds one blend and one depth set, 200,000 in all. A new blend is drawn in 1 of
        // 8 steps and differs in 3 of 4 draws; a new depth in 1 of 16 and differs in 1 of 2. That
        // makes about 9,375 + 3,125 = 12,500 real changes.
        for (int i = 0; i < 100000; ++i)
        {
            if (rng() % 8 == 0)
                blend = int(rng() % 4);
            if (rng() % 16 == 0)
                depth = int(rng() % 2);
            blends.push_back(blendObjects[blend]);
            depths.push_back(depthObjects[depth]);
        }
    }
};

// Stands for the driver call that applies a state: a few stores the compiler keeps.
__attribute__((noinline)) void ApplyToDriver(const void* state, uint32_t* registers)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(state);
    // Reads the first four bytes of the state twice over, so any object passed in must be at least
    // that large. The old register value feeds the new one, which ties each call to the one
    // before; unsigned overflow simply wraps.
    for (int i = 0; i < 8; ++i)
        registers[i] = registers[i] * 31u + bytes[i % 4];
    benchmark::ClobberMemory();
}

void BM_StateSetsFiltered(benchmark::State& state)
{
    static StateStream stream;
    uint32_t registers[8] = {};
    for (auto _ : state)
    {
        // The cache lives across iterations and would otherwise start a pass with the state left
        // by the previous one.
        stream.cache.Invalidate();
        for (size_t i = 0; i < stream.blends.size(); ++i)
        {
            if (stream.cache.ChangeBlendState(stream.blends[i], 0.0f))
                ApplyToDriver(stream.blends[i], registers);
            if (stream.cache.ChangeDepthState(stream.depths[i]))
                ApplyToDriver(stream.depths[i], registers);
        }
    }
    benchmark::DoNotOptimize(registers);
    // Counts the sets requested, not the ones applied, so the rate compares with the unfiltered
    // pass.
    state.SetItemsProcessed(int64_t(state.iterations()) * 200000);
}
BENCHMARK(BM_StateSetsFiltered);

void BM_StateSetsUnfiltered(benchmark::State& state)
{
    // A separate stream from the filtered benchmark's, but built from the same seed, so the
    // sequence of states is the same.
    static StateStream stream;
    uint32_t registers[8] = {};
    for (auto _ : state)
    {
        for (size_t i = 0; i < stream.blends.size(); ++i)
        {
            ApplyToDriver(stream.blends[i], registers);
            ApplyToDriver(stream.depths[i], registers);
        }
    }
    benchmark::DoNotOptimize(registers);
    state.SetItemsProcessed(int64_t(state.iterations()) * 200000);
}
BENCHMARK(BM_StateSetsUnfiltered);
}

namespace
{
// A device that keeps the world matrix and records nothing.
class QuietDevice : public RecordingGfxDevice
{
public:
    void SetWorldMatrix(const Matrix4x4f& m) override { world = m; }
    void SetNormalizationBackface(int mode, bool) override { normalization = mode; }
    Matrix4x4f world;
    int normalization = 0;
};

// Sums the subsets it is asked to draw, so a direct draw costs a virtual call and an addition and
// leaves a result to keep.
class CountingRenderer : public BatchableRenderer
{
public:
    int GetBatchRendererKind() const override { return kBatchMeshRenderer; }
    void Render(int subset, const ChannelAssigns&) override { drawn += subset; }
    int64_t drawn = 0;
};

int64_t s_BatchedSubsets = 0;
// Receives a whole batch at once. Reading the subset and a matrix element of each instance makes
// the batched data really used; the sum goes to a global because a plain function pointer carries
// no state.
void CountingBatchDraw(const BatchInstanceData* instances, size_t count, const ChannelAssigns&)
{
    for (size_t i = 0; i < count; ++i)
        s_BatchedSubsets += instances[i].subsetIndex + int64_t(instances[i].xform[12]);
}

std::vector<Matrix4x4f> DrawMatrices()
{
    std::vector<Matrix4x4f> m(kMeshCount);
    for (int i = 0; i < kMeshCount; ++i)
        m[size_t(i)].SetTranslate(Vector3f(float(i), 0, 0));
    return m;
}

void BM_BatchRenderer1000Draws(benchmark::State& state)
{
    QuietDevice device;
    // The device is a local registered globally, so both it and the draw callback are unregistered
    // after the loop, before the device is destroyed.
    SetGfxDevice(&device);
    SetRendererBatchDraw(kBatchMeshRenderer, &CountingBatchDraw);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 1);
    CountingRenderer renderer;
    const std::vector<Matrix4x4f> matrices = DrawMatrices();
    BatchRenderer batcher;
    for (auto _ : state)
    {
        // Add is given the addresses of the renderer and channels, which stay alive past the
        // Flush. The subsets cycle through 0, 1, 2, 3.
        for (int i = 0; i < kMeshCount; ++i)
            batcher.Add(&renderer, i & 3, &channels, matrices[size_t(i)], 0);
        // Flushing inside the loop puts the cost of drawing in the measured time and ends the
        // iteration's batch before the next begins.
        batcher.Flush();
    }
    benchmark::DoNotOptimize(s_BatchedSubsets);
    SetRendererBatchDraw(kBatchMeshRenderer, nullptr);
    SetGfxDevice(nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshCount);
}
BENCHMARK(BM_BatchRenderer1000Draws);

void BM_Direct1000Draws(benchmark::State& state)
{
    QuietDevice device;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 1);
    CountingRenderer renderer;
    const std::vector<Matrix4x4f> matrices = DrawMatrices();
    for (auto _ : state)
    {
        for (int i = 0; i < kMeshCount; ++i)
        {
            // The matrix is set on the device before the draw, one pair of calls per item, with
            // the same matrices and subsets as the batched run. The device is called directly, so
            // it isn't registered globally here.
            device.SetWorldMatrixAndType(matrices[size_t(i)], 0);
            renderer.Render(i & 3, channels);
        }
        // Keeps the matrix stores alive, as nothing else reads them.
        benchmark::DoNotOptimize(device.world);
    }
    benchmark::DoNotOptimize(renderer.drawn);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshCount);
}
BENCHMARK(BM_Direct1000Draws);

void BM_MemcpyMatrices1000(benchmark::State& state)
{
    const std::vector<Matrix4x4f> matrices = DrawMatrices();
    std::vector<Matrix4x4f> copy(matrices.size());
    for (auto _ : state)
    {
        // The cast to void* avoids the compiler's warning about raw copies into a class type. The
        // copy is sized before the loop, so no allocation is timed.
        std::memcpy(static_cast<void*>(copy.data()), matrices.data(), matrices.size() * sizeof(Matrix4x4f));
        benchmark::DoNotOptimize(copy.data());
    }
    // Counts matrices, so the rate reads as the upper bound that the two draw benchmarks are held
    // against.
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshCount);
}
BENCHMARK(BM_MemcpyMatrices1000);
}

BENCHMARK_MAIN();
