// What the platform's input layer and its motion, location and heading services
// last reported: the frame's touches and accelerometer events, the device
// orientation and a few view flags, game controllers, the gyroscope, the
// location and the compass. The shell and the services write it; scripts read
// it through their bindings. Until those services exist this record is the
// in-process stand-in, with every value injectable: no gyroscope, services
// stopped (status 0).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

// The script's Touch record, field for field.
struct TouchRecord
{
    int32_t fingerId = 0;
    Vector2f position;
    Vector2f rawPosition;
    Vector2f positionDelta;
    float timeDelta = 0.0f;
    int32_t tapCount = 0;
    int32_t phase = 0;
};

struct AccelerationRecord
{
    Vector3f acceleration;
    float timeDelta = 0.0f;
};

struct LocationRecord
{
    double timestamp = 0.0;
    float latitude = 0.0f;
    float longitude = 0.0f;
    float altitude = 0.0f;
    float horizontalAccuracy = 0.0f;
    float verticalAccuracy = 0.0f;
};

struct CompassRecord
{
    float magneticHeading = 0.0f;
    float trueHeading = 0.0f;
    float headingAccuracy = 0.0f;
    Vector3f rawVector;
    double timestamp = 0.0;
};

// Service status as scripts see it.
enum SensorServiceStatus
{
    kSensorServiceStopped = 0,
    kSensorServiceInitializing = 1,
    kSensorServiceRunning = 2,
    kSensorServiceFailed = 3,
};

struct InputSensors
{
    // The frame's active touches, in order; a touch the layer cannot produce is
    // counted but marked missing.
    std::vector<TouchRecord> touches;
    std::vector<bool> touchMissing;
    std::vector<double> touchTimestamps; // of each touch's last event, seconds
    Vector3f acceleration;
    // Written by the motion service's queue: read and write under the mutex.
    std::vector<AccelerationRecord> accelerationEvents;
    std::mutex accelerationMutex;
    bool multiTouchEnabled = false;
    int deviceOrientation = 0;
    bool orientationNotificationsOn = false;
    bool compensateSensors = true;
    std::vector<std::string> joystickNames;

    // Motion service.
    bool hasMotionService = true;
    bool hasGyroscope = false;
    bool hasDeviceMotion = false;
    bool gyroUpdatesRunning = false;
    bool deviceMotionUpdatesRunning = false;
    float gyroUpdateInterval = 1.0f / 60.0f;
    Vector3f rotationRate;
    Vector3f rotationRateUnbiased;
    Vector3f gravity;
    Vector3f userAcceleration;
    Quaternionf attitude;

    // Location and heading services.
    bool locationEnabledByUser = false;
    bool locationAuthorizationAvailable = true;
    bool locationAuthorizationRequested = false;
    int locationStatus = kSensorServiceStopped;
    float desiredAccuracy = 10.0f;
    float distanceFilter = 10.0f;
    LocationRecord lastLocation;
    bool headingAvailable = false;
    int headingStatus = kSensorServiceStopped;
    CompassRecord compass;
};

// Script touch phases.
enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

InputSensors& GetInputSensors();
// The touch table's update from the platform layer (main thread): one finger's
// event since the last frame, position in pixels from the bottom left. A finger
// that begins is added; any other phase updates its record (an unknown finger
// is ignored).
void UpdateTouch(int fingerId, int phase, const Vector2f& position, double timestamp);
// A new acceleration sample (any thread): the current value and one event of the frame.
void PushAcceleration(const Vector3f& acceleration, float timeDelta);
// After a frame has read them: touches that ended or were cancelled leave, the
// others stand still, and the frame's acceleration events are gone.
void EndSensorFrame();
// Back to the stand-in's starting state (tests).
void ResetInputSensors();
