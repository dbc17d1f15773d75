// Motion, location and heading services over the platform's sensor stand-ins.
#include "Classes/Sensors.h"

#include <atomic>
#include <cmath>
#include "Classes/AppLayerHooks.h"
#include "Classes/EngineHooks.h"
#include "Platform/Sensors/LocationManager.h"
#include "Platform/Sensors/MotionManager.h"
#include "Runtime/Input/InputSensors.h"

namespace
{
// The manager and its queue live from CoreMotionStart to CoreMotionStop. A null manager means
// motion is off, which the other motion functions test before they use it.
MotionManager* s_MotionManager = nullptr;
OperationQueue* s_AccelerometerQueue = nullptr;
// Stays 0 until SetGyroUpdateInterval is called while a manager exists. It survives
// CoreMotionStop, so the next start applies the same interval again.
float s_GyroUpdateInterval = 0.0f;
// Read by the accelerometer's thread without a lock.
std::atomic<bool> s_Compensate{true};
// Values outside 2 to 4 are treated as portrait wherever this is read, leaving readings unturned.
std::atomic<int> s_ContentOrientation{1};

// A start sets initialising, the delegate's first update sets running, and a failure sets failed.
// Location and heading keep separate states although one manager serves both.
int s_LocationStatus = kSensorServiceStopped;
int s_HeadingStatus = kSensorServiceStopped;
// Accuracy and filter are only remembered by their setters; StartLocationUpdates hands them to the
// manager, so a change made while running waits for the next start.
float s_DesiredAccuracy = float(kLocationAccuracyKilometer);
float s_DistanceFilter = 500.0f;
LocationManager* s_LocationManager = nullptr;

// A reading in the device's frame, turned into the content orientation's; z stays.
Vector3f Compensate(double x, double y, double z)
{
    const float fx = float(x), fy = float(y), fz = float(z);
    // Relaxed loads are enough because no other data depends on these two values; a change that
    // arrives midway affects at most the sample in hand.
    if (!s_Compensate.load(std::memory_order_relaxed))
        return Vector3f(fx, fy, fz);
    // Upside down negates x and y; the landscape turns swap them and negate one. A reading of (1,
    // 2, 3) becomes (-2, 1, 3) under orientation 3 and (2, -1, 3) under 4.
    switch (s_ContentOrientation.load(std::memory_order_relaxed))
    {
    case 2:
        return Vector3f(-fx, -fy, fz);
    case 3:
        return Vector3f(-fy, fx, fz);
    case 4:
        return Vector3f(fy, -fx, fz);
    default:
        return Vector3f(fx, fy, fz);
    }
}

Vector3f Compensate(const MotionVector& v) { return Compensate(v.x, v.y, v.z); }

// On the accelerometer's queue: compensate and push, nothing else.
void AccelerometerHandler(const AccelerometerData* data)
{
    // The sample is copied at once, and a null pointer becomes a default sample that is still
    // queued.
    const AccelerometerData sample = data != nullptr ? *data : AccelerometerData();
    const Vector3f a = Compensate(sample.acceleration);
    QueueAccelerationEvent(a.x, a.y, a.z, sample.timestamp);
}

// q then r, both (x, y, z, w).
Quaternionf Multiply(const Quaternionf& q, const Quaternionf& r)
{
    // This is the Hamilton product, which is not commutative, so swapping the arguments gives
    // another rotation.
    return Quaternionf(q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y, q.w * r.y + q.y * r.w + q.z * r.x - q.x * r.z,
                       q.w * r.z + q.z * r.w + q.x * r.y - q.y * r.x, q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z);
}

class LocationServiceDelegate : public LocationManagerDelegate
{
public:
    void didUpdateToLocation(LocationManager&, const Location& location, const Location&) override
    {
        // Any update sets running, so one that arrives after a failure brings the service back
        // without a new start.
        s_LocationStatus = kSensorServiceRunning;
        LocationRecord record;
        record.timestamp = location.timestamp;
        record.latitude = float(location.latitude);
        record.longitude = float(location.longitude);
        record.altitude = float(location.altitude);
        record.horizontalAccuracy = float(location.horizontalAccuracy);
        record.verticalAccuracy = float(location.verticalAccuracy);
        SetLastLocation(record);
    }

    void didUpdateHeading(LocationManager&, const Heading& heading) override
    {
        s_HeadingStatus = kSensorServiceRunning;
        const Vector3f raw = Compensate(heading.x, heading.y, heading.z);
        float magnetic = float(heading.magneticHeading), trueHeading = float(heading.trueHeading);
        const int orientation = s_ContentOrientation.load(std::memory_order_relaxed);
        // The same condition as in UpdateMotionData: the angles must turn exactly when Compensate
        // turns the raw vector, or the two would disagree.
        if (s_Compensate.load() && orientation >= 2 && orientation <= 4)
        {
            // Adding 360 first keeps the sum from going negative for headings of 0 and up, since
            // fmod keeps the sign of its input. A heading of 10 becomes 190 under orientation 2,
            // 100 under 3 and 280 under 4.
            const float offset = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : -90.0f;
            magnetic = std::fmod(magnetic + 360.0f + offset, 360.0f);
            trueHeading = std::fmod(trueHeading + 360.0f + offset, 360.0f);
        }
        SetLastHeading(magnetic, trueHeading, raw, heading.timestamp);
    }

    void didFailWithError(LocationManager&, int) override
    {
        // Both services fail together, whatever the error. A failed service may be started again,
        // because only a running one blocks a start.
        s_LocationStatus = kSensorServiceFailed;
        s_HeadingStatus = kSensorServiceFailed;
    }
};

// A static object, so it outlives each manager that points to it.
LocationServiceDelegate s_LocationDelegate;

LocationManager& GetLocationManager()
{
    if (s_LocationManager == nullptr)
    {
        // Made on first use and kept until ResetSensors. The delegate is set before the manager is
        // handed out, so no service starts without a receiver.
        s_LocationManager = new LocationManager();
        s_LocationManager->setDelegate(&s_LocationDelegate);
    }
    return *s_LocationManager;
}
}

void CoreMotionStart()
{
    // Noted before the manager is made below. Repeated calls, such as those from SetGyroEnabled,
    // may start the gyroscope but must not start the accelerometer a second time.
    const bool existed = s_MotionManager != nullptr;
    if (s_AccelerometerQueue == nullptr)
        s_AccelerometerQueue = new OperationQueue("NorvaAccelerometer");
    if (s_MotionManager == nullptr)
        s_MotionManager = new MotionManager();
    if (IsGyroStartFlagSet())
    {
        // Gyroscope and device motion are checked apart, since a device may offer one without the
        // other.
        if (s_MotionManager->isGyroAvailable())
        {
            s_MotionManager->setGyroUpdateInterval(s_GyroUpdateInterval);
            s_MotionManager->startGyroUpdates();
        }
        if (s_MotionManager->isDeviceMotionAvailable())
        {
            s_MotionManager->setDeviceMotionUpdateInterval(s_GyroUpdateInterval);
            s_MotionManager->startDeviceMotionUpdates();
        }
    }
    if (existed)
        return;
    const int frequency = GetAccelerometerFrequency();
    // A frequency of 0 or less leaves the accelerometer off and also keeps the division below from
    // dividing by zero; 50 gives an interval of 0.02 seconds.
    if (s_MotionManager->isAccelerometerAvailable() && frequency > 0)
    {
        s_MotionManager->startAccelerometerUpdatesToQueue(s_AccelerometerQueue, &AccelerometerHandler);
        s_MotionManager->setAccelerometerUpdateInterval(1.0 / double(frequency));
    }
}

void StopGyroUpdates()
{
    if (s_MotionManager == nullptr)
        return;
    s_MotionManager->stopGyroUpdates();
    s_MotionManager->stopDeviceMotionUpdates();
}

void CoreMotionStop()
{
    if (s_MotionManager != nullptr)
    {
        // Updates are stopped before anything is deleted, and the manager goes before the queue
        // that its accelerometer handler runs on.
        StopGyroUpdates();
        s_MotionManager->stopAccelerometerUpdates();
    }
    delete s_MotionManager;
    s_MotionManager = nullptr;
    delete s_AccelerometerQueue;
    s_AccelerometerQueue = nullptr;
}

void SetGyroUpdateInterval(float seconds)
{
    if (s_MotionManager == nullptr)
        return;
    // 0.001 becomes 1/60 and 5 becomes 1. A NaN also becomes 1/60, because fmax returns its other
    // argument.
    s_GyroUpdateInterval = std::fmin(std::fmax(seconds, 1.0f / 60.0f), 1.0f);
    s_MotionManager->setGyroUpdateInterval(s_GyroUpdateInterval);
    s_MotionManager->setDeviceMotionUpdateInterval(s_GyroUpdateInterval);
}

float GetGyroUpdateInterval() { return s_GyroUpdateInterval; }

bool IsGyroEnabled()
{
    return s_MotionManager != nullptr && s_MotionManager->isGyroAvailable() && s_MotionManager->isGyroActive();
}
bool IsGyroAvailable() { return s_MotionManager != nullptr && s_MotionManager->isGyroAvailable(); }

void SetGyroEnabled(bool on)
{
    if (!on)
    {
        // Off leaves the start flag and the accelerometer alone, so a later CoreMotionStart that
        // finds the flag set starts the gyroscope again.
        StopGyroUpdates();
        return;
    }
    // The platform leaves this open: here enabling the gyroscope from a script is
    // what lets the motion updates start.
    EnableGyroAtStart();
    // When no manager exists yet, this also makes it and starts the accelerometer if the player
    // setting asks for one.
    CoreMotionStart();
}

bool IsCompensatingSensors() { return s_Compensate.load(); }
void SetCompensatingSensors(bool on) { s_Compensate.store(on); }
void SetSensorContentOrientation(int orientation) { s_ContentOrientation.store(orientation); }

void UpdateMotionData()
{
    // With no manager or no sample yet, default vectors are pushed instead of skipping the frame,
    // so old readings do not linger in the engine.
    const GyroData* gyro = s_MotionManager != nullptr ? s_MotionManager->gyroData() : nullptr;
    const DeviceMotion* motion = s_MotionManager != nullptr ? s_MotionManager->deviceMotion() : nullptr;
    const MotionVector none;
    SetGyroRotationRate(Compensate(gyro != nullptr ? gyro->rotationRate : none));
    SetGyroRotationRateUnbiased(Compensate(motion != nullptr ? motion->rotationRate : none));
    SetUserAcceleration(Compensate(motion != nullptr ? motion->userAcceleration : none));
    SetGravity(Compensate(motion != nullptr ? motion->gravity : none));
    Quaternionf attitude(0.0f, 0.0f, 0.0f, 1.0f);
    if (motion != nullptr && motion->hasAttitude)
        attitude = Quaternionf(float(motion->attitude.x), float(motion->attitude.y), float(motion->attitude.z),
                               float(motion->attitude.w));
    const int orientation = s_ContentOrientation.load();
    if (s_Compensate.load() && orientation >= 2 && orientation <= 4)
    {
        // Each correction is a turn about z: 180 degrees for orientation 2, 270 for 3 and 90 for
        // 4. The negative w values do no harm, since a quaternion and its negation are the same
        // rotation.
        const Quaternionf correction = orientation == 3   ? Quaternionf(0.0f, 0.0f, 0.70710677f, -0.70710677f)
                                       : orientation == 2 ? Quaternionf(0.0f, 0.0f, 1.0f, 0.0f)
                                                          : Quaternionf(0.0f, 0.0f, -0.70710677f, -0.70710677f);
        // The correction stands on the right, so it turns about the device's own axis. With no
        // motion sample the result is the correction itself, not the identity.
        attitude = Multiply(attitude, correction);
    }
    SetAttitude(attitude);
}

bool IsLocationServiceEnabledByUser() { return LocationManager::locationServicesEnabled(); }
void SetDesiredLocationAccuracy(float metres) { s_DesiredAccuracy = metres; }
void SetLocationDistanceFilter(float metres) { s_DistanceFilter = metres; }

void StartLocationUpdates()
{
    // Only a running service returns early; one still initialising or failed goes through the
    // whole start again.
    if (s_LocationStatus == kSensorServiceRunning)
        return;
    LocationManager& manager = GetLocationManager();
    manager.requestWhenInUseAuthorization();
    manager.setDesiredAccuracy(s_DesiredAccuracy);
    manager.setDistanceFilter(s_DistanceFilter);
    manager.startUpdatingLocation();
    s_LocationStatus = kSensorServiceInitializing;
}

void StopLocationUpdates()
{
    if (s_LocationStatus != kSensorServiceRunning)
        return;
    GetLocationManager().stopUpdatingLocation();
    s_LocationStatus = kSensorServiceStopped;
}

void SetCompassEnabled(bool on)
{
    if (on)
    {
        // Unlike the location start, this asks for no authorisation. A device without a heading
        // sensor keeps its present status.
        if (s_HeadingStatus == kSensorServiceRunning || !LocationManager::headingAvailable())
            return;
        GetLocationManager().startUpdatingHeading();
        s_HeadingStatus = kSensorServiceInitializing;
    }
    else if (s_HeadingStatus == kSensorServiceRunning)
    {
        GetLocationManager().stopUpdatingHeading();
        s_HeadingStatus = kSensorServiceStopped;
    }
}

// False while initialising, so scripts that switch the compass on read false until the first
// heading arrives.
bool IsCompassEnabled() { return s_HeadingStatus == kSensorServiceRunning; }
int GetLocationStatus() { return s_LocationStatus; }
int GetHeadingStatus() { return s_HeadingStatus; }

void ResetSensors()
{
    CoreMotionStop();
    s_GyroUpdateInterval = 0.0f;
    s_Compensate.store(true);
    s_ContentOrientation.store(1);
    delete s_LocationManager;
    s_LocationManager = nullptr;
    s_LocationStatus = s_HeadingStatus = kSensorServiceStopped;
    // These defaults repeat the initialisers at the top; change both together, or a reset will
    // differ from a fresh start.
    s_DesiredAccuracy = float(kLocationAccuracyKilometer);
    s_DistanceFilter = 500.0f;
}
