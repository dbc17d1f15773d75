// 10,000 property sets per frame from a C# script (Transform.position,
// Material.SetColor by property ID, Renderer.enabled, on 3,334 scene objects)
// against the same sets made from C++ on the same native objects
// (Transform::SetPosition, Material::SetColor, Renderer::SetEnabled) in the same
// run. The script's run also reports the managed bytes 100 frames allocate. On a
// shared, loaded machine the paired run alternates one native and one script
// frame and reports the ratio of their summed times, which both see under the
// same load.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
const int kSetsPerFrame = 10000;

// The natives behind the script's arrays, in the same order.
template<class T>
std::vector<T*> NativesOf(MonoClass* bench, const char* field)
{
    MonoClassField* array = mono_class_get_field_from_name(bench, field);
    MonoArray* managed = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), bench), array, &managed);
    std::vector<T*> natives;
    for (uintptr_t i = 0; managed != nullptr && i < mono_array_length(managed); ++i)
        natives.push_back(ScriptingObjectToObject<T>(mono_array_get(managed, MonoObject*, i)));
    return natives;
}

struct Host
{
    Host()
    {
        std::string error;
        if (!StartObjectModelHost(NORVA_PROPERTY_SET_BENCH_DIR, "PropertySetBenchScripts", error))
            std::abort();
        SetGfxDevice(&device);
        if (!RunScenario("PropertySetBench", "Setup").empty())
            std::abort();
        MonoClass* bench = ScenarioClass("PropertySetBench");
        transforms = NativesOf<Transform>(bench, "transforms");
        materials = NativesOf<Material>(bench, "materials");
        renderers = NativesOf<Renderer>(bench, "renderers");
        MonoClassField* id = mono_class_get_field_from_name(bench, "colorID");
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), bench), id, &colorID);
        if (transforms.size() + materials.size() + renderers.size() != kSetsPerFrame)
            std::abort();
    }
    RecordingGfxDevice device;
    std::vector<Transform*> transforms;
    std::vector<Material*> materials;
    std::vector<Renderer*> renderers;
    int colorID = 0;
};

Host& GetHost()
{
    static Host host;
    return host;
}

int Invoke(const char* name, int argument)
{
    MonoMethod* method = mono_class_get_method_from_name(ScenarioClass("PropertySetBench"), name, 1);
    void* arguments[1] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    return exception == nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}
}

// One frame of the script's sets; false when it raised.
bool ScriptFrame()
{
    static MonoMethod* method = mono_class_get_method_from_name(ScenarioClass("PropertySetBench"), "Frames", 1);
    int one = 1;
    void* arguments[1] = {&one};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, nullptr, arguments, &exception);
    return exception == nullptr;
}

// One frame of the same sets from C++, with values that change every frame.
void NativeFrame(Host& host)
{
    static int frame = 0;
    ++frame;
    const float t = float(frame & 1023);
    for (size_t i = 0; i < host.transforms.size(); ++i)
        host.transforms[i]->SetPosition(Vector3f(float(i), t, 0.0f));
    const ColorRGBAf colour(t * (1.0f / 1024.0f), 0.5f, 0.25f, 1.0f);
    for (Material* material : host.materials)
        material->SetColor(host.colorID, colour);
    const bool odd = (frame & 1) != 0;
    for (Renderer* renderer : host.renderers)
        renderer->SetEnabled(odd);
    benchmark::ClobberMemory();
}

static void BM_PropertySetsFromScript(benchmark::State& state)
{
    GetHost();
    for (auto _ : state)
        if (!ScriptFrame())
        {
            state.SkipWithError("the script raised");
            break;
        }
    state.SetItemsProcessed(state.iterations() * kSetsPerFrame);
    state.counters["managed_bytes_per_100_frames"] = double(Invoke("AllocatedOver", 100));
}

static void BM_PropertySetsFromNative(benchmark::State& state)
{
    Host& host = GetHost();
    for (auto _ : state)
        NativeFrame(host);
    state.SetItemsProcessed(state.iterations() * kSetsPerFrame);
}

static void BM_PropertySetsScriptOverNative(benchmark::State& state)
{
    Host& host = GetHost();
    using Clock = std::chrono::steady_clock;
    Clock::duration native{}, script{};
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        NativeFrame(host);
        const Clock::time_point middle = Clock::now();
        if (!ScriptFrame())
        {
            state.SkipWithError("the script raised");
            break;
        }
        script += Clock::now() - middle;
        native += middle - start;
    }
    const double frames = double(state.iterations());
    state.counters["native_us_per_frame"] = std::chrono::duration<double, std::micro>(native).count() / frames;
    state.counters["script_us_per_frame"] = std::chrono::duration<double, std::micro>(script).count() / frames;
    state.counters["script_over_native"] = double(script.count()) / double(native.count());
}

BENCHMARK(BM_PropertySetsFromNative)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertySetsFromScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertySetsScriptOverNative)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
