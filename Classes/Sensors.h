// The application layer's motion and location services: the accelerometer
// (pushed from its queue's thread into the engine's acceleration queue), the
// gyroscope and device motion (polled once per frame), location and compass
// heading (delivered to a delegate), with readings turned into the content
// orientation while sensor compensation is on.
#pragma once

// Motion. CoreMotionStart makes the motion manager and its queue when missing;
// under the gyroscope start flag it starts gyroscope and device-motion updates;
// the first start also starts the accelerometer (player setting
// accelerometerFrequency above 0: that many updates per second).
void CoreMotionStart();
void StopGyroUpdates();
void CoreMotionStop();
// Clamped to 1/60 .. 1 second; without a motion manager nothing changes.
void SetGyroUpdateInterval(float seconds);
float GetGyroUpdateInterval();
bool IsGyroEnabled();
bool IsGyroAvailable();
// The script API's switch: on sets the gyroscope start flag and starts the motion
// updates, off stops the gyroscope's.
void SetGyroEnabled(bool on);
bool IsCompensatingSensors();
void SetCompensatingSensors(bool on);
// The engine view's content orientation (1 portrait, 2 upside down, 3 landscape
// left, 4 landscape right) that readings are turned into; the view reports each turn.
void SetSensorContentOrientation(int orientation);
// Per frame, before the player loop: gyroscope and device motion into the engine.
void UpdateMotionData();

// Location and compass.
bool IsLocationServiceEnabledByUser();
void SetDesiredLocationAccuracy(float metres);
void SetLocationDistanceFilter(float metres);
// Nothing while running; otherwise asks for when-in-use authorisation, applies
// accuracy and filter, starts and reports initialising.
void StartLocationUpdates();
// Only a running service stops.
void StopLocationUpdates();
void SetCompassEnabled(bool on);
bool IsCompassEnabled();
// 0 stopped, 1 initialising, 2 running, 3 failed.
int GetLocationStatus();
int GetHeadingStatus();

// Back to a process that started none of the services (tests).
void ResetSensors();
