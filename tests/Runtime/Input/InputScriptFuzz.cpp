/*
 * Turns arbitrary bytes into an input script and plays what parses into the touch table and the
 * acceleration queue. Parsing yields events in tick order; each is delivered to a target that
 * checks its values, and the touch snapshot is updated whenever the tick changes. Three idle
 * frames then let the state settle before it is checked. Touch and sensor state is global, so it
 * is reset around the run. A broken rule ends the process.
 */
#include "tests/Runtime/Input/InputScriptFuzz.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include "Runtime/Input/InputScript.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Input/KeyNames.h"

namespace
{
// Aborts instead of using assert, so the checks also hold in builds with NDEBUG, and a fuzzer sees
// a failure as a crash.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsCoordinate(float v) { return std::isfinite(v) && std::fabs(v) <= 1e6f; }

// Delivers into the engine's own input records, checking what arrives: each
// finger is one touch object of the table.
class CheckedTarget : public InputScriptTarget
{
public:
    void Touch(int finger, int phase, float x, float y) override
    {
        Require(finger >= 0 && finger <= 1023 && phase >= kTouchBegan && phase <= kTouchCanceled);
        Require(IsCoordinate(x) && IsCoordinate(y));
        PlatformTouch touch;
        // Only the address serves as the finger's identity, never the char stored there. It is
        // distinct for each finger and stays the same while the target lives.
        touch.identity = &m_Fingers[finger];
        touch.phase = phase;
        touch.location = touch.previousLocation = touch.mainLocation = touch.mainPreviousLocation = Vector2f(x, y);
        touch.viewSize = touch.mainViewSize = Vector2f(100.0f, 100.0f);
        // The event lists every finger down, this one included.
        m_Down[finger] = true;
        std::vector<const void*> all;
        for (int i = 0; i < 1024; ++i)
            if (m_Down[i])
                all.push_back(&m_Fingers[i]);
        HandleTouches(&touch, 1, all.data(), int(all.size()), Vector2f(100.0f, 100.0f));
        // Cleared only after HandleTouches, because a finger being lifted must still be in the
        // list passed with its last event.
        if (phase == kTouchEnded || phase == kTouchCanceled)
            m_Down[finger] = false;
    }
    void Mouse(int button, int phase, float x, float y) override
    {
        Require(button >= 0 && button < kMouseButtonCount);
        Require(phase >= kInputScriptMouseDown && phase <= kInputScriptMouseUp && IsCoordinate(x) && IsCoordinate(y));
    }
    void Key(int keyCode, bool) override { Require(keyCode > 0 && keyCode < kKeyCodeCount); }
    void Text(const std::string& utf8) override { Require(utf8.find('\n') == std::string::npos); }
    void KeyboardKey(int key) override { Require(key == kInputScriptKeyboardReturn || key == kInputScriptKeyboardCancel); }
    void Acceleration(float x, float y, float z) override
    {
        Require(IsCoordinate(x) && IsCoordinate(y) && IsCoordinate(z));
        QueueAccelerationEvent(x, y, z, 1.0);
    }

private:
    char m_Fingers[1024] = {};
    bool m_Down[1024] = {};
};
}

void FuzzInputScriptOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<InputScriptEvent> events;
    std::string error;
    const bool ok = ParseInputScript(text, events, error);
    // The error text is empty exactly when parsing succeeds.
    Require(ok == error.empty());
    Require(ok || error.compare(0, 5, "line ") == 0);
    ResetTouchInput();
    CheckedTarget target;
    // Starts at the first event's tick, so no snapshot is taken before anything has been
    // delivered.
    int tick = events.empty() ? 0 : events.front().afterTick;
    for (const InputScriptEvent& event : events)
    {
        Require(event.afterTick >= tick && event.kind != nullptr && event.line >= 1);
        // One update for each change of tick, not for each tick passed: events at 2, 2 and 5 cause
        // a single update. A huge gap between ticks therefore costs no more than a small one.
        if (event.afterTick != tick)
            UpdateTouchSnapshot(100.0f);
        tick = event.afterTick;
        event.Deliver(target);
    }
    // Three frames without events: what began and ended in one frame has ended and
    // gone, every other touch stands still, and no acceleration event is left.
    for (int frame = 0; frame < 3; ++frame)
        UpdateTouchSnapshot(100.0f);
    Require(GetAccelerationEventCount() == 0);
    TouchRecord touch;
    for (int i = 0; i < GetTouchCount(); ++i)
        Require(GetTouch(i, touch) && touch.phase == kTouchStationary);
    ResetTouchInput();
    ResetInputSensors();
}
