// The motion services stand-in: a motion manager with the accelerometer (its
// samples delivered on an operation queue's own thread), the gyroscope and
// device motion (polled), over a device whose sensors are injected
// (MotionHardware): which exist, their readings, and each accelerometer sample.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct MotionVector
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct MotionQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct AccelerometerData
{
    MotionVector acceleration; // in g
    double timestamp = 0.0;    // seconds since the device started
};

struct GyroData
{
    MotionVector rotationRate; // radians per second
};

struct DeviceMotion
{
    bool hasAttitude = true;
    MotionQuaternion attitude;
    MotionVector rotationRate, userAcceleration, gravity;
};

// A serial queue with a thread of its own: operations run there in the order added.
class OperationQueue
{
public:
    explicit OperationQueue(const char* threadName);
    // Runs what was added, then ends the thread.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    void WaitUntilAllOperationsAreFinished();

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Operations;
    bool m_Running = false; // an operation is being run
    bool m_Stopping = false;
    std::thread m_Thread;
};

class MotionManager
{
public:
    typedef std::function<void(const AccelerometerData* data)> AccelerometerHandler;

    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool isAccelerometerAvailable() const;
    bool isGyroAvailable() const;
    bool isDeviceMotionAvailable() const;

    void setAccelerometerUpdateInterval(double seconds);
    double accelerometerUpdateInterval() const;
    void setGyroUpdateInterval(double seconds);
    double gyroUpdateInterval() const;
    void setDeviceMotionUpdateInterval(double seconds);
    double deviceMotionUpdateInterval() const;

    // The handler runs on the queue for each sample (data null when a sample came without readings).
    void startAccelerometerUpdatesToQueue(OperationQueue* queue, AccelerometerHandler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const;
    // Starting what the device lacks does nothing.
    void startGyroUpdates();
    void stopGyroUpdates();
    bool isGyroActive() const;
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates();
    bool isDeviceMotionActive() const;

    // The latest readings while their updates run; null otherwise or before any.
    const GyroData* gyroData() const;
    const DeviceMotion* deviceMotion() const;

private:
    friend struct MotionHardwareState;
    mutable std::mutex m_Mutex;
    OperationQueue* m_AccelerometerQueue = nullptr;
    AccelerometerHandler m_AccelerometerHandler;
    bool m_GyroActive = false, m_DeviceMotionActive = false;
    double m_AccelerometerInterval = 0.01, m_GyroInterval = 0.01, m_DeviceMotionInterval = 0.01;
    // The copies the polls hand out.
    mutable GyroData m_GyroData;
    mutable DeviceMotion m_DeviceMotion;
};

// The device under the motion managers.
namespace MotionHardware
{
// Which sensors the device has (all three by default).
void SetAvailable(bool accelerometer, bool gyroscope, bool deviceMotion);
// One accelerometer sample for every manager whose accelerometer runs, on its
// queue; returns once they handled it. Null: a sample without readings.
void DeliverAcceleration(const AccelerometerData* sample);
// The readings the polls see from now on (null: none).
void SetGyroData(const GyroData* data);
void SetDeviceMotion(const DeviceMotion* motion);
// All sensors present, no readings.
void Reset();
}
