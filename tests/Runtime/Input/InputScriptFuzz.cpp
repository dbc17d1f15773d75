#include "tests/Runtime/Input/InputScriptFuzz.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include "Runtime/Input/InputScript.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/KeyNames.h"

namespace
{
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsCoordinate(float v) { return std::isfinite(v) && std::fabs(v) <= 1e6f; }

// Delivers into the engine's own input records, checking what arrives.
class CheckedTarget : public InputScriptTarget
{
public:
    void Touch(int finger, int phase, float x, float y) override
    {
        Require(finger >= 0 && finger <= 1023 && phase >= kTouchBegan && phase <= kTouchCanceled);
        Require(IsCoordinate(x) && IsCoordinate(y));
        UpdateTouch(finger, phase, Vector2f(x, y), 0.0);
    }
    void Mouse(int button, int phase, float x, float y) override
    {
        Require(button >= 0 && button < kMouseButtonCount);
        Require(phase >= kInputScriptMouseDown && phase <= kInputScriptMouseUp && IsCoordinate(x) && IsCoordinate(y));
    }
    void Key(int keyCode, bool) override { Require(keyCode > 0 && keyCode < kKeyCodeCount); }
    void Text(const std::string& utf8) override { Require(utf8.find('\n') == std::string::npos); }
    void Acceleration(float x, float y, float z) override
    {
        Require(IsCoordinate(x) && IsCoordinate(y) && IsCoordinate(z));
        PushAcceleration(Vector3f(x, y, z), 0.0f);
    }
};
}

void FuzzInputScriptOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<InputScriptEvent> events;
    std::string error;
    const bool ok = ParseInputScript(text, events, error);
    Require(ok == error.empty());
    Require(ok || error.compare(0, 5, "line ") == 0);
    CheckedTarget target;
    int tick = events.empty() ? 0 : events.front().afterTick;
    for (const InputScriptEvent& event : events)
    {
        Require(event.afterTick >= tick && event.kind != nullptr && event.line >= 1);
        if (event.afterTick != tick)
            EndSensorFrame();
        tick = event.afterTick;
        event.Deliver(target);
    }
    EndSensorFrame();
    Require(GetInputSensors().accelerationEvents.empty());
    for (const TouchRecord& touch : GetInputSensors().touches)
        Require(touch.phase == kTouchStationary);
    ResetInputSensors();
}
