// A frame of 10,000 script calls (LineRenderer.SetPosition, Texture.filterMode,
// GL.Vertex3, cache-hit TextGenerator.Populate, a quarter each) against the
// same work through the native API from C++ in the same run: the line's and
// the texture's own setters, the device's immediate vertices and, for the
// cache hit, the text and settings comparison it comes down to. The script
// run also reports the managed heap growth per frame.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Two benchmarks each make 10,000 calls per iteration, one by invoking the managed Frame method
// and the other by looping over native objects. Both depend on a Host built on first use, which
// starts the scripts, installs a counting device, runs the script Setup and then fetches the line
// and texture. A failed start, a missing object or a managed exception aborts the process, so no
// figure comes from a broken run.
const int kCalls = 10000;
// Must stay a power of two, because the native loop wraps its index with kPoints - 1 as a bit
// mask.
const int kPoints = 64;

// Immediate calls go to a device that only sums them: the bench measures the call paths.
class CountingGfxDevice : public RecordingGfxDevice
{
public:
    // Adding to a member gives each vertex a visible effect at very little cost.
    void ImmediateVertex(float x, float, float) override { sum += x; }
    void ImmediateBegin(int) override {}
    void ImmediateEnd() override {}
    float sum = 0.0f;
};

// The lookup goes by name and argument count, so the class must already be loaded: GetHost() has
// to run before the first use outside Host.
MonoMethod* Method(const char* name, int arguments)
{
    return mono_class_get_method_from_name(ScenarioClass("ScriptCallsBench"), name, arguments);
}

// Passes no target object, so it suits static methods only. The result is a boxed object for value
// types and has to be unboxed by the caller.
MonoObject* Invoke(MonoMethod* method, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
        std::abort();
    return result;
}

// Its device is registered by address with SetGfxDevice, so a Host must stay where it was built;
// the static in GetHost() ensures that.
struct Host
{
    Host()
    {
        std::string error;
        if (!StartObjectModelHost(NORVA_SCRIPT_CALLS_BENCH_DIR, "ScriptCallsBenchScripts", error))
            std::abort();
        // Installed before Setup, so that graphics calls made there already reach the counting
        // device.
        SetGfxDevice(&device);
        if (!RunScenario("ScriptCallsBench", "Setup").empty())
            std::abort();
        // Fetched after Setup has succeeded, from the script class itself; the native loop then
        // works on these objects directly.
        line = ScriptingObjectToObject<LineRenderer>(Invoke(Method("Line", 0), nullptr));
        texture = ScriptingObjectToObject<Texture2D>(Invoke(Method("Texture", 0), nullptr));
        if (line == nullptr || texture == nullptr)
            std::abort();
    }
    CountingGfxDevice device;
    LineRenderer* line = nullptr;
    Texture2D* texture = nullptr;
};

Host& GetHost()
{
    static Host host;
    return host;
}

// What a cache hit compares: the text, then the settings field by field.
struct Settings
{
    const void* font;
    ColorRGBA32 color;
    int fontSize, minSize, maxSize;
    float lineSpacing;
    int style;
    bool richText;
    int anchor;
    bool bestFit, updateBounds;
    int horizontal, vertical;
    Vector2f extents, pivot;
};

// The tolerance is a millionth of the larger magnitude, with a tiny floor. At 200 it is 0.0002, so
// 200.0001 matches and 200.001 doesn't. The floor is needed because the comparison is strict: for
// two zeros the relative part is 0, and 0 < 0 would fail.
bool Near(float a, float b)
{
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1.121039e-44f * 8.0f);
}

// The chain stops at the first difference, so equal settings are the costliest case: every field
// is compared, the font last.
bool Same(const Settings& a, const Settings& b)
{
    return a.color == b.color && a.fontSize == b.fontSize && a.minSize == b.minSize && a.maxSize == b.maxSize &&
           Near(a.lineSpacing, b.lineSpacing) && a.style == b.style && a.richText == b.richText && a.anchor == b.anchor &&
           a.bestFit == b.bestFit && a.updateBounds == b.updateBounds && a.horizontal == b.horizontal &&
           a.vertical == b.vertical && Near(a.extents.x, b.extents.x) && Near(a.extents.y, b.extents.y) &&
           Near(a.pivot.x, b.pivot.x) && Near(a.pivot.y, b.pivot.y) && a.font == b.font;
}
}

// GetHost() comes first because the method lookup needs the loaded script class. The method is
// looked up once, outside the loop, so the timing covers the invoke and the frame's calls but not
// the search by name.
static void BM_FrameOfCallsFromScript(benchmark::State& state)
{
    GetHost();
    MonoMethod* frame = Method("Frame", 1);
    int calls = kCalls;
    void* arguments[1] = {&calls};
    int valid = 0;
    for (auto _ : state)
        valid += *static_cast<int*>(mono_object_unbox(Invoke(frame, arguments)));
    benchmark::DoNotOptimize(valid);
    int frames = 20;
    void* allocationArguments[1] = {&frames};
    // Heap growth is measured by a separate call after the timed loop, over 20 frames, and divided
    // by 20; the timing isn't affected.
    const int grown = *static_cast<int*>(mono_object_unbox(Invoke(Method("AllocatedOverFrames", 1), allocationArguments)));
    state.counters["managedBytesPerFrame"] = double(grown) / frames;
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// Runs four loops of 2,500 calls, which add up to the kCalls items reported. The comparison inputs
// are equal by construction, so each comparison takes the full path of a hit.
static void BM_FrameOfCallsFromNative(benchmark::State& state)
{
    Host& host = GetHost();
    const std::u16string last = u"Pet shop: 12 coins";
    const Settings lastSettings = {nullptr,
                                   ColorRGBA32(255, 127, 63, 255),
                                   0,
                                   0,
                                   0,
                                   1.0f,
                                   0,
                                   false,
                                   0,
                                   false,
                                   false,
                                   0,
                                   0,
                                   Vector2f(200.0f, 50.0f),
                                   Vector2f(0.5f, 0.5f)};
    std::u16string text = last;
    Settings settings = lastSettings;
    const int quarter = kCalls / 4;
    int valid = 0;
    for (auto _ : state)
    {
        // The mask keeps the index within 0..63: i = 64 writes point 0 again.
        for (int i = 0; i < quarter; ++i)
            host.line->SetPosition(i & (kPoints - 1), Vector3f(float(i), 0.5f, 1.0f));
        // The mode alternates between 0 and 1. As the quarter is even, a frame ends on 1 and the
        // next starts on 0, so successive calls never repeat a value.
        for (int i = 0; i < quarter; ++i)
            host.texture->SetFilterMode(i & 1);
        host.device.ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < quarter; ++i)
            host.device.ImmediateVertex(float(i), 0.5f, 1.0f);
        host.device.ImmediateEnd();
        for (int i = 0; i < quarter; ++i)
        {
            // Makes the compiler assume that the text and settings may have changed; otherwise it
            // could compare once and reuse the answer for the whole loop.
            benchmark::DoNotOptimize(text);
            benchmark::DoNotOptimize(settings);
            valid += text == last && Same(settings, lastSettings) ? 1 : 0;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(valid);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK(BM_FrameOfCallsFromNative);
BENCHMARK(BM_FrameOfCallsFromScript);

BENCHMARK_MAIN();
