// The motion manager stand-in and its injected device.
#include "Platform/Sensors/MotionManager.h"

#include <pthread.h>
#include <algorithm>
#include <vector>

// The thread starts in the constructor body, once the other members exist for Run to use. Linux
// limits thread names to 15 characters; a longer one is not applied, and the result is ignored
// here.
OperationQueue::OperationQueue(const char* threadName)
{
    m_Thread = std::thread([this] { Run(); });
    pthread_setname_np(m_Thread.native_handle(), threadName);
}

// Operations still queued are run before the join returns, because Run exits only on an empty
// queue. The destructor must not run on the queue's own thread, which cannot join itself.
OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void OperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
    }
    // The worker and the waiting threads share one condition variable, so all are woken and each
    // tests its own predicate.
    m_Changed.notify_all();
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An empty queue is not enough, as an operation is popped before it runs. Called from an
    // operation on this queue, this would wait forever, since m_Running stays true until that
    // operation returns.
    m_Changed.wait(lock, [this] { return m_Operations.empty() && !m_Running; });
}

void OperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Operations.empty(); });
        // Reached with an empty queue only when stopping, so pending work is drained first.
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        m_Running = true;
        // Unlocked during the call so the operation can add others and other threads are not held
        // up. The operation object is destroyed after relocking, so a waiter proceeds only once
        // its captures are gone.
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}

// The injected device shared by all motion managers. Where locks nest, the order is this mutex,
// then a manager's m_Mutex, then the queue's; taking them in another order risks deadlock.
struct MotionHardwareState
{
    std::mutex mutex;
    bool accelerometer = true, gyroscope = true, deviceMotion = true;
    bool hasGyroData = false, hasDeviceMotion = false;
    GyroData gyroData;
    DeviceMotion deviceMotionData;
    std::vector<MotionManager*> managers;

    static MotionHardwareState& Get()
    {
        // Allocated once and never deleted, so managers destroyed during static destruction can
        // still reach the mutex and list.
        static MotionHardwareState* s_State = new MotionHardwareState();
        return *s_State;
    }

    static void Deliver(const AccelerometerData* sample)
    {
        const bool missing = sample == nullptr;
        // Each operation captures this copy by value, so the pointer a handler receives is valid
        // for that call only. A null sample is passed on to handlers as null.
        const AccelerometerData copy = missing ? AccelerometerData() : *sample;
        std::vector<OperationQueue*> queues;
        {
            MotionHardwareState& device = Get();
            std::lock_guard<std::mutex> lock(device.mutex);
            for (MotionManager* manager : device.managers)
            {
                std::lock_guard<std::mutex> managerLock(manager->m_Mutex);
                if (manager->m_AccelerometerQueue == nullptr)
                    continue;
                MotionManager::AccelerometerHandler handler = manager->m_AccelerometerHandler;
                manager->m_AccelerometerQueue->AddOperation([handler, copy, missing] { handler(missing ? nullptr : &copy); });
                queues.push_back(manager->m_AccelerometerQueue);
            }
        }
        // Waiting happens after the locks are released, since a handler may call manager methods
        // that take them. Delivery is thus synchronous: the handlers have finished when it
        // returns. Two managers on one queue cause a second, harmless wait. A handler must not
        // deliver a sample itself, as it would wait on its own queue.
        for (OperationQueue* queue : queues)
            queue->WaitUntilAllOperationsAreFinished();
    }
};

MotionManager::MotionManager()
{
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> lock(device.mutex);
    device.managers.push_back(this);
}

MotionManager::~MotionManager()
{
    // Stopping comes before the device mutex is taken, so handlers still running can use the
    // device while this waits for them.
    stopAccelerometerUpdates();
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> lock(device.mutex);
    device.managers.erase(std::remove(device.managers.begin(), device.managers.end(), this), device.managers.end());
}

bool MotionManager::isAccelerometerAvailable() const
{
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> lock(device.mutex);
    return device.accelerometer;
}

bool MotionManager::isGyroAvailable() const
{
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> lock(device.mutex);
    return device.gyroscope;
}

bool MotionManager::isDeviceMotionAvailable() const
{
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> lock(device.mutex);
    return device.deviceMotion;
}

// The interval is stored and reported back, but Deliver does not consult it; samples go out when
// DeliverAcceleration is called.
void MotionManager::setAccelerometerUpdateInterval(double seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_AccelerometerInterval = seconds;
}

double MotionManager::accelerometerUpdateInterval() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_AccelerometerInterval;
}

void MotionManager::setGyroUpdateInterval(double seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_GyroInterval = seconds;
}

double MotionManager::gyroUpdateInterval() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_GyroInterval;
}

void MotionManager::setDeviceMotionUpdateInterval(double seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_DeviceMotionInterval = seconds;
}

double MotionManager::deviceMotionUpdateInterval() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_DeviceMotionInterval;
}

void MotionManager::startAccelerometerUpdatesToQueue(OperationQueue* queue, AccelerometerHandler handler)
{
    // An unavailable sensor leaves the manager as it was, without an error. The check locks and
    // releases the device mutex before m_Mutex is taken, which keeps the lock order.
    if (!isAccelerometerAvailable())
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A second start replaces both queue and handler. The queue is borrowed and must outlive its
    // use here.
    m_AccelerometerQueue = queue;
    m_AccelerometerHandler = std::move(handler);
}

void MotionManager::stopAccelerometerUpdates()
{
    OperationQueue* queue = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Clearing the queue pointer first makes Deliver pass over this manager, so no new samples
        // are added while the old ones drain. The wait below runs without m_Mutex so that a
        // handler can call this manager; it must not call this stop from the queue's thread,
        // though.
        queue = m_AccelerometerQueue;
        m_AccelerometerQueue = nullptr;
    }
    // A sample already on its way still reaches the handler; none after this.
    if (queue != nullptr)
        queue->WaitUntilAllOperationsAreFinished();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_AccelerometerHandler = nullptr;
}

bool MotionManager::isAccelerometerActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The queue pointer doubles as the active flag.
    return m_AccelerometerQueue != nullptr;
}

void MotionManager::startGyroUpdates()
{
    if (!isGyroAvailable())
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_GyroActive = true;
}

void MotionManager::stopGyroUpdates()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_GyroActive = false;
}

bool MotionManager::isGyroActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_GyroActive;
}

void MotionManager::startDeviceMotionUpdates()
{
    if (!isDeviceMotionAvailable())
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_DeviceMotionActive = true;
}

void MotionManager::stopDeviceMotionUpdates()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_DeviceMotionActive = false;
}

bool MotionManager::isDeviceMotionActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_DeviceMotionActive;
}

// Returns null until updates are started and a reading exists. Otherwise the reading is copied
// into this manager, and the pointer refers to that copy: later device changes do not alter it,
// but the next successful call overwrites it.
const GyroData* MotionManager::gyroData() const
{
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> hardware(device.mutex);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_GyroActive || !device.hasGyroData)
        return nullptr;
    m_GyroData = device.gyroData;
    return &m_GyroData;
}

const DeviceMotion* MotionManager::deviceMotion() const
{
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> hardware(device.mutex);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_DeviceMotionActive || !device.hasDeviceMotion)
        return nullptr;
    m_DeviceMotion = device.deviceMotionData;
    return &m_DeviceMotion;
}

namespace MotionHardware
{
// Availability is checked when updates start, so managers already active keep running after a
// sensor is withdrawn.
void SetAvailable(bool accelerometer, bool gyroscope, bool deviceMotion)
{
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> lock(device.mutex);
    device.accelerometer = accelerometer;
    device.gyroscope = gyroscope;
    device.deviceMotion = deviceMotion;
}

void DeliverAcceleration(const AccelerometerData* sample) { MotionHardwareState::Deliver(sample); }

void SetGyroData(const GyroData* data)
{
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> lock(device.mutex);
    // Null withdraws the reading: the old values stay stored, but the flag makes gyroData() return
    // null.
    device.hasGyroData = data != nullptr;
    if (data != nullptr)
        device.gyroData = *data;
}

void SetDeviceMotion(const DeviceMotion* motion)
{
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> lock(device.mutex);
    device.hasDeviceMotion = motion != nullptr;
    if (motion != nullptr)
        device.deviceMotionData = *motion;
}

// Restores the sensors and hides both readings. Managers stay registered and keep their active
// updates.
void Reset()
{
    MotionHardwareState& device = MotionHardwareState::Get();
    std::lock_guard<std::mutex> lock(device.mutex);
    device.accelerometer = device.gyroscope = device.deviceMotion = true;
    device.hasGyroData = device.hasDeviceMotion = false;
}
}
