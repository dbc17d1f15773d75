// Render bindings from scripts against their floors in the same run: setting
// and getting 65,000 mesh vertices from C# against a memcpy of the same bytes
// both ways, and 10,000 GL.Vertex3 calls from C# against the same
// ImmediateVertex calls made from C++ on the same device. The set alone shows
// how much of the pair is the new managed array the getter must return.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "bench/NorvaEngine/Rendering/ScenarioCalls.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
const int kVertexCount = 65000;
const int kImmediateVertices = 10000;

// Immediate calls go to a device that only counts them: the bench measures the
// call paths, not a driver.
class CountingGfxDevice : public RecordingGfxDevice
{
public:
    void ImmediateVertex(float x, float, float) override { sum += x; }
    void ImmediateBegin(int) override {}
    void ImmediateEnd() override {}
    float sum = 0.0f;
};

struct Host
{
    Host()
    {
        std::string error;
        if (!StartObjectModelHost(NORVA_RENDER_BINDINGS_BENCH_DIR, "RenderBindingsBenchScripts", error) ||
            !RunScenario("RenderBindingsBench", "Setup").empty())
            std::abort();
        SetGfxDevice(&device);
    }
    CountingGfxDevice device;
};

Host& GetHost()
{
    static Host host;
    return host;
}

MonoMethod* Method(const char* name)
{
    GetHost();
    return ScenarioIntMethod("RenderBindingsBench", name);
}

int Invoke(MonoMethod* method, int argument) { return InvokeIntScenario(method, argument); }
}

static void BM_MeshVerticesSetAndGetFromScript(benchmark::State& state)
{
    MonoMethod* method = Method("VerticesSetAndGet");
    int total = 0;
    int before = mono_gc_collection_count(0);
    for (auto _ : state)
        total += Invoke(method, 1);
    // Collections per call, and the heap they ran on.
    state.counters["gcs"] = double(mono_gc_collection_count(0) - before) / double(state.iterations());
    state.counters["heap"] = double(mono_gc_get_heap_size());
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(state.iterations() * int64_t(2 * kVertexCount * sizeof(Vector3f)));
}

static void BM_MeshVerticesSetOnly(benchmark::State& state)
{
    MonoMethod* method = Method("VerticesSetOnly");
    int total = 0;
    for (auto _ : state)
        total += Invoke(method, 1);
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_MeshVerticesSetOnly);

static void BM_MeshVerticesMemcpyBothWays(benchmark::State& state)
{
    std::vector<Vector3f> source(kVertexCount), mesh(kVertexCount), back(kVertexCount);
    for (int i = 0; i < kVertexCount; ++i)
        source[size_t(i)] = Vector3f(float(i), i * 0.5f, float(-i));
    for (auto _ : state)
    {
        std::memcpy(mesh.data(), source.data(), kVertexCount * sizeof(Vector3f));
        benchmark::ClobberMemory();
        std::memcpy(back.data(), mesh.data(), kVertexCount * sizeof(Vector3f));
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(2 * kVertexCount * sizeof(Vector3f)));
}

static void BM_GLVertex3FromScript(benchmark::State& state)
{
    MonoMethod* method = Method("ImmediateVertices");
    int total = 0;
    for (auto _ : state)
        total += Invoke(method, kImmediateVertices);
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kImmediateVertices);
}

static void BM_ImmediateVertexFromNative(benchmark::State& state)
{
    GfxDevice& device = GetHost().device;
    for (auto _ : state)
    {
        device.ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < kImmediateVertices; ++i)
            device.ImmediateVertex(float(i), 0.5f, 1.0f);
        device.ImmediateEnd();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kImmediateVertices);
}

BENCHMARK(BM_MeshVerticesMemcpyBothWays);
BENCHMARK(BM_MeshVerticesSetAndGetFromScript);
BENCHMARK(BM_ImmediateVertexFromNative);
BENCHMARK(BM_GLVertex3FromScript);

BENCHMARK_MAIN();
