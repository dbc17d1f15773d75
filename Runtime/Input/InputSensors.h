// What the platform's sensor services last reported, as the script API reads
// it: the accelerometer's queue of the frame (fed from the accelerometer's own
// thread, under a recursive mutex), the motion values, the last location and
// heading; and the slot through which the script API reaches the platform's
// services themselves (gyroscope, location, compass, controllers, the view's
// multi-touch switch and the device orientation).
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Modules/HookSlot.h"

// The script's AccelerationEvent record: acceleration in g, seconds since the previous sample.
struct AccelerationEvent
{
    Vector3f acceleration;
    float timeDelta = 0.0f;
};

// The script's LocationInfo record, field for field.
struct LocationRecord
{
    double timestamp = 0.0; // seconds since 1970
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
    float headingAccuracy = 0.0f; // no service reports it: stays 0
    Vector3f rawVector;
    double timestamp = 0.0; // seconds since 1970
};

// Service status as scripts see it.
enum SensorServiceStatus
{
    kSensorServiceStopped = 0,
    kSensorServiceInitializing = 1,
    kSensorServiceRunning = 2,
    kSensorServiceFailed = 3,
};

// One sample (any thread). A sample of a later input frame than the last one
// drops the events of that frame first; timeDelta is the time since the last
// sample (0 for the first).
void QueueAccelerationEvent(float x, float y, float z, double timestamp);
int GetAccelerationEventCount();
// False when index is not below the count.
bool GetAccelerationEvent(int index, AccelerationEvent& out);
Vector3f GetLastAcceleration();
// Empties the events and zeroes the last sample; the last timestamp stays.
void ClearAccelerationEvents();
// The frame's snapshot: events not sampled in the input frame that just ended
// are gone, so a frame without samples reports none (the last sample stays).
void DropAccelerationEventsBefore(uint32_t finishedFrame);

// Motion values, written once per frame by the motion services.
void SetGyroRotationRate(const Vector3f& value);
void SetGyroRotationRateUnbiased(const Vector3f& value);
void SetGravity(const Vector3f& value);
void SetUserAcceleration(const Vector3f& value);
void SetAttitude(const Quaternionf& value);
Vector3f GetGyroRotationRate();
Vector3f GetGyroRotationRateUnbiased();
Vector3f GetGravity();
Vector3f GetUserAcceleration();
Quaternionf GetAttitude(); // (0, 0, 0, 1) until the first update

// Written by the location and heading delegates.
void SetLastLocation(const LocationRecord& location);
LocationRecord GetLastLocation();
// Every field but the accuracy.
void SetLastHeading(float magneticHeading, float trueHeading, const Vector3f& raw, double timestamp);
CompassRecord GetLastHeading();

// Back to the start: no events, zero motion, identity attitude, no fix (tests).
void ResetInputSensors();

// Provider "appshell": the platform's services behind the script API's gyroscope,
// location, compass, controller, multi-touch, orientation and compensation calls.
// A call left empty answers the neutral value.
struct PlatformSensorHooks
{
    bool (*isCompensatingSensors)() = nullptr;
    void (*setCompensatingSensors)(bool on) = nullptr;
    bool (*isGyroAvailable)() = nullptr;
    bool (*isGyroEnabled)() = nullptr;
    void (*setGyroEnabled)(bool on) = nullptr; // on starts the motion updates, off stops the gyroscope's
    float (*getGyroUpdateInterval)() = nullptr;
    void (*setGyroUpdateInterval)(float seconds) = nullptr;
    bool (*isLocationServiceEnabledByUser)() = nullptr;
    int (*getLocationStatus)() = nullptr;
    void (*startLocationUpdates)(float desiredAccuracy, float distanceFilter) = nullptr;
    void (*stopLocationUpdates)() = nullptr;
    bool (*isCompassEnabled)() = nullptr;
    void (*setCompassEnabled)(bool on) = nullptr;
    int (*getJoystickCount)() = nullptr;
    // Writes at most size bytes, the terminator included.
    void (*getJoystickName)(int index, char* buffer, int size) = nullptr;
    // Turns the device's orientation notifications on first.
    int (*getDeviceOrientation)() = nullptr;
    bool (*getMultiTouchEnabled)() = nullptr;
    void (*setMultiTouchEnabled)(bool on) = nullptr;
};
HookSlot<PlatformSensorHooks>& PlatformSensorHooksSlot();
