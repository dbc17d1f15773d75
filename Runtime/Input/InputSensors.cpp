// The platform input record shared by the shell, the services and the bindings.
#include "Runtime/Input/InputSensors.h"

namespace
{
InputSensors* s_Sensors = nullptr;

// Records written straight into the table (tests, services) may come without
// their side columns.
void MatchTouchColumns(InputSensors& sensors)
{
    sensors.touchMissing.resize(sensors.touches.size(), false);
    sensors.touchTimestamps.resize(sensors.touches.size(), 0.0);
}
}

InputSensors& GetInputSensors()
{
    if (s_Sensors == nullptr)
        s_Sensors = new InputSensors();
    return *s_Sensors;
}

void ResetInputSensors()
{
    delete s_Sensors;
    s_Sensors = new InputSensors();
}

void UpdateTouch(int fingerId, int phase, const Vector2f& position, double timestamp)
{
    InputSensors& sensors = GetInputSensors();
    MatchTouchColumns(sensors);
    size_t index = 0;
    while (index < sensors.touches.size() && sensors.touches[index].fingerId != fingerId)
        ++index;
    if (phase == kTouchBegan)
    {
        if (index == sensors.touches.size())
        {
            sensors.touches.emplace_back();
            MatchTouchColumns(sensors);
        }
        TouchRecord& touch = sensors.touches[index];
        touch = TouchRecord();
        touch.fingerId = fingerId;
        touch.position = touch.rawPosition = position;
        touch.tapCount = 1;
        touch.phase = kTouchBegan;
        sensors.touchTimestamps[index] = timestamp;
        return;
    }
    if (index == sensors.touches.size() || phase < kTouchMoved || phase > kTouchCanceled)
        return;
    TouchRecord& touch = sensors.touches[index];
    touch.positionDelta =
        Vector2f(touch.positionDelta.x + position.x - touch.position.x, touch.positionDelta.y + position.y - touch.position.y);
    touch.position = position;
    touch.timeDelta = float(timestamp - sensors.touchTimestamps[index]);
    sensors.touchTimestamps[index] = timestamp;
    // A touch that began this frame stays "began" through a move.
    if (!(phase == kTouchMoved && touch.phase == kTouchBegan))
        touch.phase = phase;
}

void PushAcceleration(const Vector3f& acceleration, float timeDelta)
{
    InputSensors& sensors = GetInputSensors();
    std::lock_guard<std::mutex> lock(sensors.accelerationMutex);
    sensors.acceleration = acceleration;
    sensors.accelerationEvents.push_back(AccelerationRecord{acceleration, timeDelta});
}

void EndSensorFrame()
{
    InputSensors& sensors = GetInputSensors();
    MatchTouchColumns(sensors);
    size_t kept = 0;
    for (size_t i = 0; i < sensors.touches.size(); ++i)
    {
        TouchRecord touch = sensors.touches[i];
        if (touch.phase == kTouchEnded || touch.phase == kTouchCanceled)
            continue;
        touch.phase = kTouchStationary;
        touch.positionDelta = Vector2f();
        sensors.touches[kept] = touch;
        sensors.touchMissing[kept] = sensors.touchMissing[i];
        sensors.touchTimestamps[kept] = sensors.touchTimestamps[i];
        ++kept;
    }
    sensors.touches.resize(kept);
    sensors.touchMissing.resize(kept);
    sensors.touchTimestamps.resize(kept);
    std::lock_guard<std::mutex> lock(sensors.accelerationMutex);
    sensors.accelerationEvents.clear();
}
