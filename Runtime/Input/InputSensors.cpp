// The acceleration queue, the motion values and the location and heading records.
#include "Runtime/Input/InputSensors.h"

#include <mutex>
#include <vector>
#include "Runtime/Input/TouchInput.h"

namespace
{
// The accelerometer's thread pushes, the main thread reads: everything under the
// one mutex.
struct AccelerationState
{
    std::recursive_mutex mutex;
    // Samples of a single input frame, the one in lastFrame.
    std::vector<AccelerationEvent> events;
    // Outlives the dropping of events, so a frame without samples can still report the latest
    // reading.
    Vector3f last;
    // 0 means no sample so far, which makes the next timeDelta 0.
    double lastTimestamp = 0.0;
    uint32_t lastFrame = 0;
};

AccelerationState& Acceleration()
{
    // Allocated once and never deleted, so the sensor thread can still use the mutex and queue
    // while static objects are destroyed at exit.
    static AccelerationState* s_State = new AccelerationState();
    return *s_State;
}

struct MotionValues
{
    Vector3f rotationRate, rotationRateUnbiased, gravity, userAcceleration;
    Quaternionf attitude = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
};
// These three records are outside the mutex above, so their readers and writers must not run at
// the same time.
MotionValues s_Motion;
LocationRecord s_Location;
CompassRecord s_Heading;
}

NORVA_DEFINE_HOOK_SLOT(PlatformSensorHooksSlot, PlatformSensorHooks, "PlatformSensorHooks", "appshell")

void QueueAccelerationEvent(float x, float y, float z, double timestamp)
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const uint32_t frame = GetInputFrameCounter();
    // Two samples in frame 10 queue up together; one in frame 11 first clears both.
    if (frame != s.lastFrame)
        s.events.clear();
    AccelerationEvent event;
    event.acceleration = Vector3f(x, y, z);
    // Subtracted as doubles and only then narrowed, because a large timestamp would lose its
    // fraction as a float. Samples at 2.00 and 2.02 give about 0.02.
    event.timeDelta = s.lastTimestamp > 0.0 ? float(timestamp - s.lastTimestamp) : 0.0f;
    s.events.push_back(event);
    s.last = event.acceleration;
    s.lastTimestamp = timestamp;
    s.lastFrame = frame;
}

int GetAccelerationEventCount()
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return int(s.events.size());
}

// The lock is released between asking for the count and fetching an event, so a new sample may
// have emptied the queue meanwhile. The index is therefore checked again here and the event copied
// out under the lock.
bool GetAccelerationEvent(int index, AccelerationEvent& out)
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (index < 0 || size_t(index) >= s.events.size())
        return false;
    out = s.events[size_t(index)];
    return true;
}

Vector3f GetLastAcceleration()
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.last;
}

void ClearAccelerationEvents()
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.events.clear();
    s.last = Vector3f();
}

void DropAccelerationEventsBefore(uint32_t finishedFrame)
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // With the last sample taken in frame 10, a call for frame 10 keeps the events and a call for
    // frame 11 drops them.
    if (s.lastFrame != finishedFrame)
        s.events.clear();
}

void SetGyroRotationRate(const Vector3f& value) { s_Motion.rotationRate = value; }
void SetGyroRotationRateUnbiased(const Vector3f& value) { s_Motion.rotationRateUnbiased = value; }
void SetGravity(const Vector3f& value) { s_Motion.gravity = value; }
void SetUserAcceleration(const Vector3f& value) { s_Motion.userAcceleration = value; }
void SetAttitude(const Quaternionf& value) { s_Motion.attitude = value; }
Vector3f GetGyroRotationRate() { return s_Motion.rotationRate; }
Vector3f GetGyroRotationRateUnbiased() { return s_Motion.rotationRateUnbiased; }
Vector3f GetGravity() { return s_Motion.gravity; }
Vector3f GetUserAcceleration() { return s_Motion.userAcceleration; }
Quaternionf GetAttitude() { return s_Motion.attitude; }

void SetLastLocation(const LocationRecord& location) { s_Location = location; }
LocationRecord GetLastLocation() { return s_Location; }

void SetLastHeading(float magneticHeading, float trueHeading, const Vector3f& raw, double timestamp)
{
    s_Heading.magneticHeading = magneticHeading;
    s_Heading.trueHeading = trueHeading;
    s_Heading.rawVector = raw;
    s_Heading.timestamp = timestamp;
}

CompassRecord GetLastHeading() { return s_Heading; }

void ResetInputSensors()
{
    {
        // The inner block releases the mutex before the unlocked records are reset.
        AccelerationState& s = Acceleration();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.events.clear();
        s.last = Vector3f();
        s.lastTimestamp = 0.0;
        s.lastFrame = 0;
    }
    s_Motion = MotionValues();
    s_Location = LocationRecord();
    s_Heading = CompassRecord();
}
