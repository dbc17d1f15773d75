// The gesture kit's test world: one engine with the script runtime, the kit
// and its test scripts for the process; each test starts on a 1024 x 768
// screen of 96 dpi with no touches and ends with the cases' objects destroyed.
#include "tests/scripts/plugins/gestures/GestureFixture.h"

#include <algorithm>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Classes/DeviceSettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"

namespace
{
// Runs script cases by name and feeds touch traces to the engine, sharing one world and one screen
// across the process. A trace row becomes a platform touch event; once a frame's rows are
// delivered, the touch table is snapshotted and the player loop runs, so scripts see them in that
// frame. The finger slots carry state from row to row, and the fixture marks them up before each
// test.
class GestureTestScreen : public ScreenManager
{
public:
    float dpi = 96.0f;
    float GetDPI() const override { return dpi; }
};

GestureTestScreen* gScreen = nullptr;

class GestureEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartScriptFixtureWorld(NORVA_SCRIPT_FIXTURES_DIR, error, {NORVA_PLUGINS_DLL, NORVA_GESTURE_TEST_DLL}))
            << error;
        gScreen = new GestureTestScreen();
        InitScreenManager(gScreen);
        gScreen->SetSizeFromFloats(1024.0f, 768.0f);
    }
    void TearDown() override
    {
        InitScreenManager(nullptr);
        StopScriptFixtureWorld();
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GestureEnvironment);

// Failures come back as text, so a test's comparison shows the missing class, the missing case or
// the exception.
std::string Run(const char* klassName, const char* name, const char* argument)
{
    MonoClass* klass = GetMonoManager().GetClassInAssembly("GestureTestScripts.dll", "GestureTests", klassName);
    if (klass == nullptr)
        return std::string("no cases class ") + klassName;
    // The argument count picks the overload: a null argument looks for a method without
    // parameters, a text for one with a single parameter.
    MonoMethod* method = mono_class_get_method_from_name(klass, name, argument != nullptr ? 1 : 0);
    if (method == nullptr)
        return std::string("no case ") + name;
    void* arguments[1] = {argument != nullptr ? CreateScriptingString(argument) : nullptr};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, argument != nullptr ? arguments : nullptr, &exception);
    if (exception != nullptr)
        return "raised: " + ScriptingStringToStdString(mono_object_to_string(exception, nullptr));
    // A case has to return a string or nothing, since the object is cast without a type check;
    // nothing reads as empty text.
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "";
}

// The platform's touches as the view hands them over: which system touch each
// finger follows, whether it is down and where its last event was.
struct TraceFinger
{
    // Only the address counts: it tells the slots apart and stays the same for the whole process.
    char identity = 0;
    bool down = false;
    Vector2f last;
};
TraceFinger gFingers[4];

void TouchEvent(const TraceRow& row)
{
    const Vector2f screen(float(gScreen->GetWidth()), float(gScreen->GetHeight()));
    TraceFinger& f = gFingers[row.finger];
    PlatformTouch touch;
    touch.identity = &f.identity;
    touch.phase = row.phase;
    touch.timestamp = CurrentTime();
    // Rows count y from the bottom and the platform from the top: on a 768 px high screen, y 400
    // becomes 368.
    const Vector2f point(row.x, screen.y - row.y);
    touch.location = touch.mainLocation = point;
    // A beginning touch has no earlier point, so it starts with zero movement, whatever an earlier
    // trace left in last.
    touch.previousLocation = touch.mainPreviousLocation = row.phase == kTouchBegan ? point : f.last;
    touch.viewSize = touch.mainViewSize = screen;
    // Set before the list is built, so a finger going down is in it; a lifting finger is dropped
    // only after its own event.
    f.down = true;
    const void* all[4];
    int count = 0;
    for (const TraceFinger& other : gFingers)
        if (other.down)
            all[count++] = &other.identity;
    HandleTouches(&touch, 1, all, count, screen);
    f.last = point;
    f.down = row.phase != kTouchEnded && row.phase != kTouchCanceled;
}
}

std::string Case(const char* name, const char* argument) { return Run("GestureCases", name, argument); }
std::string SceneCase(const char* name, const char* argument) { return Run("GestureSceneCases", name, argument); }

std::string LogText()
{
    std::string text;
    for (const CapturedLogEntry& entry : ScriptLog().Entries())
        text += entry.message + "\n";
    return text;
}

void SetScreen(float width, float height, float dpi)
{
    gScreen->SetSizeFromFloats(width, height);
    gScreen->dpi = dpi;
    Case("Clear");
}

void StepInputFrame(float dt)
{
    UpdateTouchSnapshot(float(gScreen->GetHeight()));
    StepFrame(dt);
}

void Steps(int frames, float dt)
{
    for (int i = 0; i < frames; ++i)
        StepInputFrame(dt);
}

void Play(const Trace& trace, float dt)
{
    if (trace.empty())
        return;
    // Rows may come unsorted, so the range is searched for: a trace with rows at 0 and 4 runs five
    // frames.
    int first = trace.front().frame, last = trace.front().frame;
    for (const TraceRow& row : trace)
    {
        first = std::min(first, row.frame);
        last = std::max(last, row.frame);
    }
    for (int frame = first; frame <= last; ++frame)
    {
        for (const TraceRow& row : trace)
            if (row.frame == frame)
                TouchEvent(row);
        StepInputFrame(dt);
    }
}

Trace Stroke(int finger, int start, float fromX, float fromY, float toX, float toY, int moves)
{
    Trace trace{{start, finger, kTouchBegan, fromX, fromY}};
    for (int i = 1; i <= moves; ++i)
    {
        // From x 200 to 600 in 5 moves gives 280, 360, 440, 520 and 600, so the finger lifts where
        // the last move put it.
        const float t = float(i) / float(moves);
        trace.push_back({start + i, finger, kTouchMoved, fromX + (toX - fromX) * t, fromY + (toY - fromY) * t});
    }
    trace.push_back({start + moves + 1, finger, kTouchEnded, toX, toY});
    return trace;
}

Trace Join(const std::vector<Trace>& traces)
{
    Trace all;
    for (const Trace& t : traces)
        all.insert(all.end(), t.begin(), t.end());
    // A stable sort keeps rows of one frame in the order the traces were given.
    std::stable_sort(all.begin(), all.end(), [](const TraceRow& a, const TraceRow& b) { return a.frame < b.frame; });
    return all;
}

void Gestures::SetUp()
{
    ResetTouchInput();
    for (TraceFinger& f : gFingers)
        f.down = false;
    SetDeviceModel("x86_64");
    gScreen->SetSizeFromFloats(1024.0f, 768.0f);
    gScreen->dpi = 96.0f;
    Case("Clear");
    // Cleared last, so that anything the Clear case logs does not reach the test.
    ScriptLog().Clear();
}

void Gestures::TearDown()
{
    Case("Clear");
    StepFrame();
    ResetScene();
    ResetTouchInput();
    ResetDeviceSettingsCache();
}
