// The delayed call manager: queueing, the pass with its cursor rules,
// cancellation, and the record pool.
#include "Runtime/Scene/DelayedCallManager.h"

#include <cmath>
#include <utility>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"

namespace
{
// A NaN due time would break the queue's ordering: such a record waits forever instead.
double SanitizeDueTime(double time) { return std::isnan(time) ? HUGE_VAL : time; }

void RunCleanup(CleanupUserData* cleanup, void* userData)
{
    if (cleanup != nullptr && userData != nullptr)
        cleanup(userData);
}
}

MemoryPool* CreateDelayedCallPool(int blockSize)
{
    MemoryPool* pool = NORVA_NEW(MemoryPool, kMemPoolAlloc, false, "mempoolalloc", blockSize, 32768, kMemPoolAlloc);
    RegisterMemoryPool(pool);
    return pool;
}

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_NextIterator(m_CallObjects.end())
    , m_TimeStamp(0)
    , m_Clock(nullptr)
{
}

DelayedCallManager::~DelayedCallManager() { ClearAll(); }

double DelayedCallManager::GetCurrentTime() const { return m_Clock != nullptr ? m_Clock->GetCurrentTime() : 0.0; }

int DelayedCallManager::GetFrameCount() const { return m_Clock != nullptr ? m_Clock->GetFrameCount() : 0; }

const DelayedCallRecord* DelayedCallManager::CallDelayed(DelayedCall* call, Object* object, float delay, void* userData,
                                                         float repeatRate, CleanupUserData* cleanup, int mode)
{
    DelayedCallRecord record;
    // A delay of 0 sorts before everything due now (negative delays sort earlier still).
    record.time = SanitizeDueTime((delay == 0.0f ? -1.0 : static_cast<double>(delay)) + GetCurrentTime());
    record.frame = (mode & kWaitForNextFrame) != 0 ? GetFrameCount() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = call;
    record.cleanup = cleanup;
    record.object = object != nullptr ? object->GetInstanceID() : 0;
    record.mode = mode;
    record.timeStamp = m_TimeStamp;
    return &*m_CallObjects.insert(record);
}

void DelayedCallManager::Remove(Container::iterator it)
{
    if (it == m_NextIterator)
        ++m_NextIterator;
    m_CallObjects.erase(it);
}

void DelayedCallManager::Update(int mask)
{
    const double now = GetCurrentTime();
    const int frame = GetFrameCount();
    m_TimeStamp++;

    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end() && !(it->time > now))
    {
        m_NextIterator = std::next(it);
        const DelayedCallRecord& record = *it;

        // Records queued during this pass wait for a later one, even when already due.
        if ((record.mode & mask) == 0 || record.timeStamp == m_TimeStamp || record.frame > frame)
        {
            it = m_NextIterator;
            continue;
        }

        // Only objects in memory count; nothing is loaded for a delayed call.
        Object* object = FindObjectByInstanceID(record.object);
        DelayedCall* call = record.call;
        void* userData = record.userData;
        if (object == nullptr)
        {
            CleanupUserData* cleanup = record.cleanup;
            Remove(it);
            RunCleanup(cleanup, userData);
        }
        else if (record.repeat)
        {
            // The record moves to its next due time (keeping its stamp) before the call, so the
            // call may cancel it. The cursor was taken before the move.
            Container::node_type node = m_CallObjects.extract(it);
            DelayedCallRecord& moved = node.value();
            const double next = SanitizeDueTime(moved.time + static_cast<double>(moved.repeatRate));
            // A positive rate always moves the record forward, so a pass cannot spin on it.
            moved.time = (moved.repeatRate > 0.0f && next <= moved.time) ? std::nextafter(moved.time, HUGE_VAL) : next;
            if ((moved.mode & kWaitForNextFrame) != 0)
                moved.frame = GetFrameCount() + 1;
            m_CallObjects.insert(std::move(node));
            call(object, userData);
        }
        else
        {
            CleanupUserData* cleanup = record.cleanup;
            Remove(it);
            call(object, userData);
            RunCleanup(cleanup, userData);
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_CallObjects.end();
}

void DelayedCallManager::CancelCallDelayed(Object* object, DelayedCall* call, ShouldCancelCall* match, void* matchData)
{
    const InstanceID id = object != nullptr ? object->GetInstanceID() : 0;
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        Container::iterator current = it++;
        if (current->object != id || current->call != call)
            continue;
        if (match != nullptr && match(current->userData, matchData) != 1)
            continue;
        CleanupUserData* cleanup = current->cleanup;
        void* userData = current->userData;
        Remove(current);
        RunCleanup(cleanup, userData);
    }
}

void DelayedCallManager::CancelCallDelayedEither(Object* object, DelayedCall* callA, DelayedCall* callB)
{
    const InstanceID id = object != nullptr ? object->GetInstanceID() : 0;
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        Container::iterator current = it++;
        if (current->object != id || (current->call != callA && current->call != callB))
            continue;
        CleanupUserData* cleanup = current->cleanup;
        void* userData = current->userData;
        Remove(current);
        RunCleanup(cleanup, userData);
    }
}

bool DelayedCallManager::HasDelayedCall(Object* object, DelayedCall* call, ShouldCancelCall* match, void* matchData)
{
    const InstanceID id = object != nullptr ? object->GetInstanceID() : 0;
    for (const DelayedCallRecord& record : m_CallObjects)
    {
        if (record.object != id || record.call != call)
            continue;
        if (match == nullptr || match(record.userData, matchData) != 0)
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll()
{
    // Clean-ups may queue new calls: they run over a queue already taken out.
    Container records;
    records.swap(m_CallObjects);
    m_NextIterator = m_CallObjects.end();
    for (const DelayedCallRecord& record : records)
        RunCleanup(record.cleanup, record.userData);
}

DelayedCallManager& GetDelayedCallManager()
{
    return *static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManager));
}

IMPLEMENT_ENGINE_CLASS(DelayedCallManager)
