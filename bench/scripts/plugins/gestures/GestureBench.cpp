// The gesture kit in the engine, taking turns with its anchors in each
// iteration: recognising a 32-point stroke against 16 templates (the stroke
// normalised, then matched greedily with each) against the same matcher in C
// built with gcc -O2, and the frame of a gesture rig with 5 moving fingers
// (the touch snapshot and the player loop: detectors, recognizers, picks)
// against a C# loop of as many Physics.Raycast calls through the camera as
// the frame picked.
// Run with repetitions:
//     GestureBench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "bench/Support/TakingTurns.h"
#include "bench/scripts/plugins/gestures/PointCloudMatch.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

namespace
{
// The managed and C sides both work from these 16 templates. The rig benchmark does not use them.
constexpr int kTemplates = 16;
constexpr int kCloud = 32;
constexpr int kMatchesPerTurn = 20;
constexpr int kFingers = 5;

// Template t: a polyline of 12 points on a curve of its own (two strokes for
// odd t); the stroke: 32 samples near template 5.
std::vector<CloudPoint> TemplatePoints(int t)
{
    // The angle range widens with t, so template 5 runs from 0 to 2.25 (1 + 0.25 * 5). For odd t,
    // points 0 to 5 belong to stroke 0 and points 6 to 11 to stroke 1.
    std::vector<CloudPoint> points;
    for (int i = 0; i < 12; ++i)
    {
        const float a = float(i) / 11.0f * (1.0f + 0.25f * float(t));
        points.push_back({(t % 2 == 1 && i >= 6) ? 1 : 0, 10.0f * std::cos(a * 3.0f) + float(t) * float(i) * 0.3f,
                          10.0f * std::sin(a * 2.0f + float(t))});
    }
    return points;
}

std::vector<CloudPoint> StrokePoints()
{
    std::vector<CloudPoint> points;
    for (int i = 0; i < kCloud; ++i)
    {
        // The factor 2.25 gives the stroke the angle range of template 5, and the amplitudes of 40
        // are four times the template's 10. Normalising removes the offset of 300 and the overall
        // size.
        const float a = float(i) / float(kCloud - 1) * 2.25f;
        points.push_back({0, 300.0f + 40.0f * std::cos(a * 3.0f) + 5.0f * float(i) * 0.3f * 4.0f,
                          300.0f + 40.0f * std::sin(a * 2.0f + 5.0f) + 0.7f * float(i % 3)});
    }
    return points;
}

// Writes each point as stroke:x,y and a space. Nine significant digits are enough to restore a
// float exactly, so the text loses nothing of the coordinates.
std::string PointsText(const std::vector<CloudPoint>& points)
{
    std::string text;
    char word[64];
    for (const CloudPoint& p : points)
    {
        std::snprintf(word, sizeof word, "%d:%.9g,%.9g ", p.stroke, p.x, p.y);
        text += word;
    }
    return text;
}

// A template fitted into a unit box round the origin, as the kit stores it.
std::vector<CloudPoint> Fit(std::vector<CloudPoint> points)
{
    // The box starts from the first point, so points must not be empty.
    float minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY;
    for (const CloudPoint& p : points)
    {
        minX = std::fmin(minX, p.x);
        minY = std::fmin(minY, p.y);
        maxX = std::fmax(maxX, p.x);
        maxY = std::fmax(maxY, p.y);
    }
    // One divisor for both axes keeps the proportions. A box of 20 by 10 gives s = 20, w = 1 and h
    // = 0.5, so x ends up in -0.5 to 0.5 and y in -0.25 to 0.25.
    const float s = std::fmax(maxX - minX, maxY - minY);
    const float w = (maxX - minX) / s, h = (maxY - minY) / s;
    for (CloudPoint& p : points)
    {
        p.x = (p.x - minX) / s - 0.5f * w;
        p.y = (p.y - minY) / s - 0.5f * h;
    }
    return points;
}

// The script host and the data both benchmarks share: the C matcher's templates, stroke and
// scratch buffer, and the positions of the rig's fingers.
struct World
{
    MonoClass* scripts = nullptr;
    std::vector<std::vector<CloudPoint>> clouds;
    std::vector<CloudPoint> stroke, strokeCloud, work;
    // Read from EyePixels in BuildRig, so MoveFingers must not run before it.
    float width = 0.0f, height = 0.0f;
    // Only the addresses matter: each finger's touches carry the address of its own element as
    // their identity.
    char identities[kFingers] = {};
    float x[kFingers] = {}, y[kFingers] = {};
    int picks = 0;

    World()
    {
        std::string error;
        if (!StartScriptFixtureWorld(NORVA_SCRIPT_FIXTURES_DIR, error, {NORVA_PLUGINS_DLL, NORVA_GESTURE_BENCH_DLL}))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        InitScreenManager(new ScreenManager());
        // The same 1024 by 768 is repeated in Touch and Frame, so a change of size has to reach
        // all three.
        GetScreenManager().SetSizeFromFloats(1024.0f, 768.0f);
        scripts = GetMonoManager().GetClassInAssembly("GestureBenchScripts.dll", "", "GestureBenchScripts");
        if (scripts == nullptr)
            std::abort();
        std::string setup;
        for (int t = 0; t < kTemplates; ++t)
        {
            // The scripts get the templates as raw points, each closed by a bar, with the stroke's
            // points after the last bar. The C side fits and normalises its own copies here, once,
            // outside the measured turns.
            setup += PointsText(TemplatePoints(t)) + "|";
            clouds.emplace_back(kCloud);
            const std::vector<CloudPoint> fitted = Fit(TemplatePoints(t));
            work.resize(fitted.size() + kCloud + 1);
            CloudNormalize(fitted.data(), int(fitted.size()), kCloud, clouds.back().data(), work.data());
        }
        stroke = StrokePoints();
        setup += PointsText(stroke);
        strokeCloud.resize(kCloud);
        // 32 stroke points and 32 output points need 65 elements here. The benchmark normalises
        // into the same buffer, so its timed loop allocates nothing.
        work.resize(stroke.size() + kCloud + 1);
        // Both answers are printed so that a reader can see whether the two matchers chose the
        // same shape at the same distance.
        std::printf("GestureBench: managed match %s, C match %s\n",
                    Text(Call("BuildShapes", CreateScriptingString(setup.c_str()))).c_str(), CMatch().c_str());
    }

    std::string CMatch()
    {
        CloudNormalize(stroke.data(), int(stroke.size()), kCloud, strokeCloud.data(), work.data());
        int best = -1;
        float distance = INFINITY;
        for (int t = 0; t < kTemplates; ++t)
        {
            const float d = CloudGreedyMatch(strokeCloud.data(), clouds[t].data(), kCloud);
            // The strict comparison keeps the lower index when two templates are equally near.
            if (d < distance)
            {
                distance = d;
                best = t;
            }
        }
        char text[64];
        std::snprintf(text, sizeof text, "shape%d %.9g", best, distance);
        return text;
    }

    // Invokes a static script method, found by its name and by the number of arguments, which
    // follows from the last pointer that is not null. Values are passed by address and managed
    // objects as themselves. An exception in the script ends the process.
    MonoObject* Call(const char* method, void* argument = nullptr, void* second = nullptr, void* third = nullptr)
    {
        void* arguments[3] = {argument, second, third};
        const int count = third != nullptr ? 3 : second != nullptr ? 2 : argument != nullptr ? 1 : 0;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(mono_class_get_method_from_name(scripts, method, count), nullptr,
                                                 count != 0 ? arguments : nullptr, &exception);
        if (exception != nullptr)
        {
            std::fprintf(stderr, "%s raised %s\n", method,
                         ScriptingStringToStdString(mono_object_to_string(exception, nullptr)).c_str());
            std::abort();
        }
        return result;
    }

    // The cast is unchecked, so result must come from a method that returns a string.
    static std::string Text(MonoObject* result) { return ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)); }

    // The rig over a box, its five fingers down on the camera's pixels far
    // enough apart to be clusters of their own.
    void BuildRig()
    {
        Call("DropShapes");
        Call("BuildRig");
        StepFrame();
        if (std::sscanf(Text(Call("EyePixels")).c_str(), "%f %f", &width, &height) != 2)
            std::abort();
        ResetTouchInput();
        for (int i = 0; i < kFingers; ++i)
        {
            // Three fingers to a row: fingers 0 to 2 start at x 0, 300 and 600 with y 0, fingers 3
            // and 4 at x 0 and 300 with y 400.
            x[i] = 300.0f * float(i % 3);
            y[i] = 400.0f * float(i / 3);
            Touch(i, kTouchBegan);
        }
        // The began touches get a frame of their own before the first moves are sent.
        Frame();
        for (int i = 0; i < 4; ++i)
        {
            MoveFingers();
            Frame();
        }
    }

    void Touch(int finger, int phase)
    {
        const Vector2f screen(1024.0f, 768.0f);
        PlatformTouch touch;
        touch.identity = &identities[finger];
        touch.phase = phase;
        touch.timestamp = CurrentTime();
        // y is turned over against the screen height, so finger 3 at y 400 is sent as 368.
        touch.location = touch.mainLocation = Vector2f(x[finger], screen.y - y[finger]);
        touch.previousLocation = touch.mainPreviousLocation = touch.location;
        touch.viewSize = touch.mainViewSize = screen;
        // Each event reports one finger but lists all five identities as the current touches.
        const void* all[kFingers];
        for (int i = 0; i < kFingers; ++i)
            all[i] = &identities[i];
        HandleTouches(&touch, 1, all, kFingers, screen);
    }

    // Every finger 25 px further right: past a tap's tolerance each frame.
    void MoveFingers()
    {
        for (int i = 0; i < kFingers; ++i)
        {
            x[i] += 25.0f;
            Touch(i, kTouchMoved);
            // Only the copies given to SetFinger wrap at the camera's size, while x itself keeps
            // growing. With a width of 1024, an x of 1030 would be passed as 6.
            float fx = std::fmod(x[i], width), fy = std::fmod(y[i], height);
            Call("SetFinger", &i, &fx, &fy);
        }
    }

    // The snapshot is taken before the step, so the scripts see the touches sent since the last
    // frame.
    void Frame()
    {
        UpdateTouchSnapshot(768.0f);
        StepFrame(1.0f / 30.0f);
    }
};

World& GetWorld()
{
    // Built on the first call and then shared, so the script host starts once however many
    // benchmarks and repetitions run.
    static World world;
    return world;
}
}

static void BM_MatchStroke32Against16(benchmark::State& state)
{
    World& world = GetWorld();
    int times = kMatchesPerTurn;
    // Adding to a volatile makes each distance count as used, so the compiler cannot drop the sum.
    volatile float sink = 0.0f;
    TakeTurns(
        state, [] {}, "managed_us", [&] { world.Call("MatchStrokes", &times); }, "c_us",
        [&] {
            for (int i = 0; i < kMatchesPerTurn; ++i)
            {
                // The stroke is normalised again for each match, as part of the measured work,
                // while the templates were prepared in World.
                CloudNormalize(world.stroke.data(), int(world.stroke.size()), kCloud, world.strokeCloud.data(),
                               world.work.data());
                for (int t = 0; t < kTemplates; ++t)
                    sink = sink + CloudGreedyMatch(world.strokeCloud.data(), world.clouds[t].data(), kCloud);
            }
        });
}
BENCHMARK(BM_MatchStroke32Against16)->Unit(benchmark::kMicrosecond);

static void BM_RigFrame5Fingers(benchmark::State& state)
{
    World& world = GetWorld();
    // Static, because the function runs again for each repetition and the rig must be built only
    // once.
    static bool built = false;
    if (!built)
    {
        built = true;
        world.BuildRig();
    }
    int picks = 0;
    TakeTurns(
        state,
        [&] {
            world.MoveFingers();
            // Captured by reference, so the raycast loop casts as many rays as the count read
            // last.
            picks = *static_cast<int*>(mono_object_unbox(world.Call("RigPicks")));
        },
        "rig_frame_us", [&] { world.Frame(); }, "raycast_loop_us", [&] { world.Call("RaycastLoop", &picks); });
    state.counters["picks"] = picks;
}
BENCHMARK(BM_RigFrame5Fingers)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
