// The UI kit in the engine, taking turns with its anchors in each iteration:
// the panels' idle pass over 5,000 unchanged widgets against a C# loop reading
// Transform.hasChanged and the same fields of the same widgets, refilling a
// 1,000-quad batch against a C# loop writing the same arrays through the same
// Mesh setters, and filling a 10,000-character wrapped label in DejaVu Sans 16
// (its glyphs requested beforehand) against a C# loop that calls
// GetCharacterInfo for each character, wraps at the same width and writes the
// same quads through the same setters, and the event camera's hit search of
// one touch over 200 stacked widget box colliders (depth ranking and clip
// tests) against Physics.RaycastAll on the same ray and boxes with a C# loop
// picking the nearest hit, and one click (the event camera's press, release,
// click and select through its dispatch) on a push button carrying the state
// tint, a feedback scale, a sound trigger and a tween trigger against
// GameObject.SendMessage of the same names (DontRequireReceiver) to the same
// button from a C# loop, so both run the same handlers (target: at most 1.3
// times); "empty_receivers_us" sends the names to as many script components
// with empty receivers, what the handlers' own work costs. 200 clicks a turn,
// figures per click. Each idle pass and each label fill
// runs in a frame of its own (the frame count moves on first), so the kit's
// per-frame caches are recomputed as in a game.
// "managed_bytes" is what the idle pass allocated on the script heap per pass.
// Run with repetitions:
//     UIKitBench --benchmark_repetitions=5 [--benchmark_enable_random_interleaving=true]
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdlib.h>
#include <string>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFontLookup.h"
#include "bench/Support/TakingTurns.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/Runtime/Text/FontTestSupport.h"

extern "C" size_t GC_get_total_bytes(void);

namespace
{
constexpr int kClicksPerTurn = 200;

struct World
{
    MonoClass* scripts = nullptr;

    World()
    {
        std::string error;
        if (!StartScriptFixtureWorld(NORVA_SCRIPT_FIXTURES_DIR, error,
                                     {NORVA_PLUGINS_DLL, NORVA_UIKIT_TEST_DLL, NORVA_UIKIT_BENCH_DLL}))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        InitScreenManager(new ScreenManager());
        GetScreenManager().SetSizeFromFloats(1024.0f, 768.0f);
        scripts = GetMonoManager().GetClassInAssembly("UIKitBenchScripts.dll", "", "UIKitBenchScripts");
        if (scripts == nullptr)
            std::abort();
        Call("Build");
        std::printf("UIKitBench: %s\n", Text(Call("BuildText", ObjectToScriptingObject(MakeDynamicFont()))).c_str());
        // Start, the first geometry and the batches, then frames with nothing changing.
        for (int i = 0; i < 4; ++i)
            StepFrame();
        std::printf("UIKitBench: %s\n", Text(Call("Describe")).c_str());
        std::printf("UIKitBench: %s\n", Text(Call("DescribeText")).c_str());
    }

    // The benchmark's own scene alone, settled: batches rebuilt, then frames
    // with nothing changing.
    void Show(int scene)
    {
        Call("Show", &scene);
        for (int i = 0; i < 4; ++i)
            StepFrame();
    }

    // An object argument is passed as itself, a value one by its address.
    MonoObject* Call(const char* method, void* argument = nullptr)
    {
        MonoObject* exception = nullptr;
        void* arguments[1] = {argument};
        MonoObject* result = mono_runtime_invoke(mono_class_get_method_from_name(scripts, method, argument != nullptr ? 1 : 0),
                                                 nullptr, argument != nullptr ? arguments : nullptr, &exception);
        if (exception != nullptr)
        {
            std::fprintf(stderr, "%s raised %s\n", method,
                         ScriptingStringToStdString(mono_object_to_string(exception, nullptr)).c_str());
            std::abort();
        }
        return result;
    }

    std::string Text(MonoObject* result) { return ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)); }

    // DejaVu Sans at 16, dynamic, from a folder of its own.
    Font* MakeDynamicFont()
    {
        fonts = std::make_unique<TempFontFolder>(DejaVuSansLinks());
        setenv("NORVA_FONT_DIRECTORIES", fonts->path.c_str(), 1);
        ClearSystemFontFamilyIndex();
        Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
        AllocateAndAssignInstanceID(texture);
        texture->Reset();
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        Font* font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
        AllocateAndAssignInstanceID(font);
        font->Reset();
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(16);
        font->SetAscent(15.0f);
        font->SetSerializedFontNames({"DejaVu Sans"});
        font->SetTexture(PPtr<Texture>(texture));
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }

    std::unique_ptr<TempFontFolder> fonts;

    // The next frame for the panels' global pass, without the rest of the
    // player loop (whose updates of 6,000 rectangles are not the idle pass).
    void NextFrame() { GetTimeManager().Update(); }
};

World& GetWorld()
{
    static World world;
    return world;
}

// The machine's load and the Mesa thread setting, printed beside each figure.
std::string Conditions()
{
    double load[3] = {-1.0, -1.0, -1.0};
    getloadavg(load, 3);
    char text[96];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", load[0], load[1], load[2]);
    const char* given = std::getenv("LP_NUM_THREADS");
    return std::string(text) + " LP_NUM_THREADS=" + (given != nullptr ? given : "unset");
}
}

static void BM_IdlePass5000(benchmark::State& state)
{
    World& world = GetWorld();
    world.Show(0);
    size_t bytes = 0;
    size_t passes = 0;
    TakeTurns(
        state, [&] { world.NextFrame(); }, "pass_us",
        [&] {
            const size_t before = GC_get_total_bytes();
            world.Call("IdlePass");
            bytes += GC_get_total_bytes() - before;
            ++passes;
        },
        "read_loop_us", [&] { world.Call("ReadLoop"); }, Conditions());
    state.counters["managed_bytes"] = passes != 0 ? static_cast<double>(bytes) / static_cast<double>(passes) : 0.0;
}
BENCHMARK(BM_IdlePass5000)->Unit(benchmark::kMicrosecond);

static void BM_RefillBatch1000(benchmark::State& state)
{
    World& world = GetWorld();
    world.Show(1);
    TakeTurns(
        state, [] {}, "refill_us", [&] { world.Call("Refill"); }, "mesh_loop_us", [&] { world.Call("WriteLoop"); }, Conditions());
}
BENCHMARK(BM_RefillBatch1000)->Unit(benchmark::kMicrosecond);

static void BM_FillLabel10000(benchmark::State& state)
{
    World& world = GetWorld();
    world.Show(2);
    TakeTurns(
        state,
        [&] {
            world.NextFrame();
            world.Call("MarkLabel");
        },
        "fill_us", [&] { world.Call("FillLabel"); }, "glyph_loop_us", [&] { world.Call("WriteTextLoop"); }, Conditions());
}
BENCHMARK(BM_FillLabel10000)->Unit(benchmark::kMicrosecond);

static void BM_HitSearch200(benchmark::State& state)
{
    World& world = GetWorld();
    world.Show(3);
    static bool described = false;
    if (!described)
    {
        described = true;
        std::printf("UIKitBench: %s\n", world.Text(world.Call("DescribeHits")).c_str());
    }
    TakeTurns(
        state, [] {}, "hit_search_us", [&] { world.Call("HitSearch"); }, "raycast_loop_us", [&] { world.Call("RaycastLoop"); },
        Conditions());
}
BENCHMARK(BM_HitSearch200)->Unit(benchmark::kMicrosecond);

static void BM_ButtonClick(benchmark::State& state)
{
    World& world = GetWorld();
    world.Show(4);
    static bool described = false;
    if (!described)
    {
        described = true;
        std::printf("UIKitBench: %s\n", world.Text(world.Call("DescribeClicks")).c_str());
    }
    int clicks = kClicksPerTurn;
    std::vector<double> empty;
    TakeTurns(
        state,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            world.Call("SendsToEmptyReceivers", &clicks);
            empty.push_back(MicrosecondsSince(start) / kClicksPerTurn);
        },
        "click_us", [&] { world.Call("Clicks", &clicks); }, "send_message_us", [&] { world.Call("Sends", &clicks); });
    // TakeTurns times whole turns; per click like the empty receivers.
    state.counters["click_us"] = state.counters["click_us"].value / kClicksPerTurn;
    state.counters["send_message_us"] = state.counters["send_message_us"].value / kClicksPerTurn;
    state.counters["empty_receivers_us"] = Median(empty);
}
BENCHMARK(BM_ButtonClick)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
