// The location services stand-in: a location manager with desired accuracy,
// distance filter, location and heading updates reported to its delegate, over
// a device whose fixes, headings and failures are injected (LocationHardware)
// and reach the updating managers' delegates on the main thread.
#pragma once

struct Location
{
    double timestamp = 0.0; // seconds since 1970
    double latitude = 0.0, longitude = 0.0, altitude = 0.0;
    double horizontalAccuracy = 0.0, verticalAccuracy = 0.0;
};

struct Heading
{
    double magneticHeading = 0.0, trueHeading = 0.0;
    double x = 0.0, y = 0.0, z = 0.0; // the raw magnetic field
    double timestamp = 0.0;           // seconds since 1970
};

class LocationManager;

class LocationManagerDelegate
{
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateToLocation(LocationManager& manager, const Location& location, const Location& previous) = 0;
    virtual void didUpdateHeading(LocationManager& manager, const Heading& heading) = 0;
    virtual bool shouldDisplayHeadingCalibration(LocationManager&) { return false; }
    virtual void didFailWithError(LocationManager& manager, int error) = 0;
};

// The accuracy a new manager asks for.
const double kLocationAccuracyKilometer = 1000.0;

class LocationManager
{
public:
    LocationManager();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    // Whether the user lets applications use location services.
    static bool locationServicesEnabled();
    static bool headingAvailable();

    void setDelegate(LocationManagerDelegate* delegate) { m_Delegate = delegate; }
    LocationManagerDelegate* delegate() const { return m_Delegate; }
    void requestWhenInUseAuthorization() { m_AuthorizationRequested = true; }
    bool authorizationRequested() const { return m_AuthorizationRequested; }
    void setDesiredAccuracy(double metres) { m_DesiredAccuracy = metres; }
    double desiredAccuracy() const { return m_DesiredAccuracy; }
    void setDistanceFilter(double metres) { m_DistanceFilter = metres; }
    double distanceFilter() const { return m_DistanceFilter; }

    void startUpdatingLocation() { m_UpdatingLocation = true; }
    void stopUpdatingLocation() { m_UpdatingLocation = false; }
    bool isUpdatingLocation() const { return m_UpdatingLocation; }
    void startUpdatingHeading() { m_UpdatingHeading = true; }
    void stopUpdatingHeading() { m_UpdatingHeading = false; }
    bool isUpdatingHeading() const { return m_UpdatingHeading; }

private:
    friend struct LocationHardwareState;
    LocationManagerDelegate* m_Delegate = nullptr;
    bool m_AuthorizationRequested = false;
    double m_DesiredAccuracy = kLocationAccuracyKilometer;
    double m_DistanceFilter = 0.0;
    bool m_UpdatingLocation = false, m_UpdatingHeading = false;
    Location m_Previous;
};

// The device under the location managers. Main thread.
namespace LocationHardware
{
// Whether the user enabled location services, and whether the device has a compass (both true by default).
void SetServicesEnabled(bool enabled);
void SetHeadingAvailable(bool available);
// A fix, a heading or a failure for every manager updating it (a failure for every manager updating anything).
void DeliverLocation(const Location& location);
void DeliverHeading(const Heading& heading);
void Fail(int error);
void Reset();
}
