// The delayed call manager (class 98, global manager slot 8): the engine's one
// queue of deferred calls tied to objects, run by the frame's passes, each pass
// selecting the calls it may run by a mode mask.
#pragma once

#include <cstddef>
#include <set>
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scene/internal/DelayedCallPool.h"
#include "Runtime/Objects/EngineClass.h"

typedef void DelayedCall(Object* object, void* userData);
typedef void CleanupUserData(void* userData);
// Answers whether the record's user data matches the caller's data.
typedef int ShouldCancelCall(void* userData, void* matchData);

// The passes a record may run in (the frame passes one of these as its mask).
enum DelayedCallMode : int
{
    kRunFixedFrameRate = 0x01,   // at the end of each fixed time step
    kRunDynamicFrameRate = 0x02, // after the Update phase and after the LateUpdate phase
    kRunStartupFrame = 0x04,     // the early pass after input, before the fixed steps
    kWaitForNextFrame = 0x08,    // a condition, not a pass: not before the next frame
    kEndOfFrame = 0x20,          // after rendering
};

// Where the manager reads the clock: the time manager's time and frame count.
// Tests and the time manager install their own; without one both read 0.
class DelayedCallClock
{
public:
    virtual ~DelayedCallClock() {}
    virtual double GetCurrentTime() const = 0;
    virtual int GetFrameCount() const = 0;
};

struct DelayedCallRecord
{
    // Kept in double: a small repeat rate added after long play must still move the record.
    double time;
    int frame; // not before this frame count; -1: no condition
    float repeatRate;
    bool repeat;
    void* userData;
    DelayedCall* call;
    CleanupUserData* cleanup; // may be null
    InstanceID object;
    int mode;
    int timeStamp; // the pass stamp when queued
};

class DelayedCallManager : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(DelayedCallManager, GlobalGameManager)

public:
    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    // Runs every record's clean-up.
    ~DelayedCallManager() override;

    // Queues call(object, userData) after delay seconds (0 means "before anything due now"),
    // then every repeatRate seconds when it is not 0.
    const DelayedCallRecord* CallDelayed(DelayedCall* call, Object* object, float delay, void* userData, float repeatRate,
                                         CleanupUserData* cleanup, int mode);
    // Removes the object's records with that callback whose match function (when given) answers 1.
    void CancelCallDelayed(Object* object, DelayedCall* call, ShouldCancelCall* match, void* matchData);
    // Removes the object's records whose callback is either one.
    void CancelCallDelayedEither(Object* object, DelayedCall* callA, DelayedCall* callB);
    // Whether the object has a record with that callback whose match function (when given) answers non-zero.
    bool HasDelayedCall(Object* object, DelayedCall* call, ShouldCancelCall* match, void* matchData);

    // One pass: runs the due records whose mode shares a bit with the mask.
    virtual void Update(int mask);
    // Runs every clean-up and empties the queue.
    void ClearAll();

    // Null restores the built-in clock (time 0, frame 0).
    void SetClock(const DelayedCallClock* clock) { m_Clock = clock; }
    size_t GetQueuedCount() const { return m_CallObjects.size(); }

private:
    struct DueTimeLess
    {
        bool operator()(const DelayedCallRecord& a, const DelayedCallRecord& b) const { return a.time < b.time; }
    };
    // Equal due times keep their queueing order: multiset inserts after its equals.
    typedef std::multiset<DelayedCallRecord, DueTimeLess, DelayedCallPoolAllocator<DelayedCallRecord>> Container;

    double GetCurrentTime() const;
    int GetFrameCount() const;
    // Moves the cursor off the record first, so callbacks may remove any record.
    void Remove(Container::iterator it);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    int m_TimeStamp;
    const DelayedCallClock* m_Clock;
};

// The manager in global manager slot 8.
DelayedCallManager& GetDelayedCallManager();
