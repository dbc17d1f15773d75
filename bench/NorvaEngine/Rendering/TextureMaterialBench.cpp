// Texture and material calls from scripts against their floors in the same run:
// SetPixels32 and GetPixels32 of a 1024 x 1024 RGBA32 texture from C# against a
// memcpy of its 4 MiB both ways, and 10,000 Material.SetColor calls by property
// ID from C# against the same Material::SetColor calls made from C++ on a
// material of the same shader.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "bench/NorvaEngine/Rendering/ScenarioCalls.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
const int kSide = 1024;
// The first factor is widened to size_t, so the whole product is computed in that type: 1024 *
// 1024 * 4 = 4,194,304 bytes.
const size_t kTextureBytes = size_t(kSide) * kSide * 4;
const int kColorSets = 10000;
const char* const kShaderText =
    "Shader \"Bench/Tint\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) } SubShader { Pass { Color [_Color] } } }";

// Everything the script and native sides need, built in dependency order: scripting host, graphics
// device, the script's Setup, then the material for the native loop. A failed start or Setup
// aborts, since no figure could be taken without them.
struct Host
{
    Host()
    {
        std::string error;
        if (!StartObjectModelHost(NORVA_TEXTURE_MATERIAL_BENCH_DIR, "TextureMaterialBenchScripts", error))
            std::abort();
        // Installed before Setup runs, so graphics work that Setup causes finds this device
        // current. The device is a member of a static object, so the pointer stays valid through
        // the benchmarks.
        SetGfxDevice(&device);
        if (!RunScenario("TextureMaterialBench", "Setup").empty())
            std::abort();
        material = Material::CreateMaterialFromText(kShaderText, 0);
    }
    RecordingGfxDevice device;
    Material* material = nullptr;
};

// Built on the first call and shared afterwards. The memcpy benchmark never calls it, so that one
// can run without a script host.
Host& GetHost()
{
    static Host host;
    return host;
}

// Starts the host first, because the class lookup needs the loaded scripts. Callers fetch the
// method once, which keeps the lookup out of their timed loops.
MonoMethod* Method(const char* name)
{
    GetHost();
    return ScenarioIntMethod("TextureMaterialBench", name);
}

int Invoke(MonoMethod* method, int argument) { return InvokeIntScenario(method, argument); }
}

static void BM_Pixels32MemcpyBothWays(benchmark::State& state)
{
    // The vectors write every element when constructed, so the first timed copy does not pay for
    // touching fresh pages.
    std::vector<uint8_t> source(kTextureBytes, 7), texture(kTextureBytes), back(kTextureBytes);
    for (auto _ : state)
    {
        std::memcpy(texture.data(), source.data(), kTextureBytes);
        // Makes the compiler assume the memory was read and changed, so it cannot drop the first
        // copy or merge it with the second.
        benchmark::ClobberMemory();
        std::memcpy(back.data(), texture.data(), kTextureBytes);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(2 * kTextureBytes));
}

static void BM_Pixels32SetAndGetFromScript(benchmark::State& state)
{
    MonoMethod* method = Method("Pixels32SetAndGet");
    int total = 0;
    // Sampled after the host and method are ready, so collections during setup are not charged to
    // the loop.
    int before = mono_gc_collection_count(0);
    for (auto _ : state)
        total += Invoke(method, 1);
    // Collections per call, and the heap they ran on.
    state.counters["gcs"] = double(mono_gc_collection_count(0) - before) / double(state.iterations());
    state.counters["heap"] = double(mono_gc_get_heap_size());
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(state.iterations() * int64_t(2 * kTextureBytes));
}

static void BM_MaterialSetColorFromNative(benchmark::State& state)
{
    Material& material = *GetHost().material;
    // Resolved once outside the loop, so the loop times sets by ID and no name lookup.
    const int id = GetFastPropertyNameID("_Color");
    for (auto _ : state)
    {
        // Red climbs from 0 to 0.9999 in steps of 0.0001, so consecutive sets in a pass carry
        // different values.
        for (int i = 0; i < kColorSets; ++i)
            material.SetColor(id, ColorRGBAf(i * 0.0001f, 0.5f, 0.25f, 1.0f));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kColorSets);
}

static void BM_MaterialSetColorByIDFromScript(benchmark::State& state)
{
    MonoMethod* method = Method("SetColorByID");
    int total = 0;
    // One invoke covers 10,000 sets, which spreads the cost of entering managed code over all of
    // them.
    for (auto _ : state)
        total += Invoke(method, kColorSets);
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kColorSets);
}

BENCHMARK(BM_Pixels32MemcpyBothWays);
BENCHMARK(BM_Pixels32SetAndGetFromScript);
BENCHMARK(BM_MaterialSetColorFromNative);
BENCHMARK(BM_MaterialSetColorByIDFromScript);

BENCHMARK_MAIN();
