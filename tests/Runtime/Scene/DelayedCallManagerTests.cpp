// The delayed call manager under a clock the tests drive: frame phases, queue
// order, destroyed objects, cancellation from callbacks and repeating records.
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "tests/Runtime/Scene/TransformTestHelpers.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Checks the delayed call manager by queueing callbacks and comparing which of them ran, in which
// order and how often their user data was cleaned up. Time moves only when a test changes the
// fields of TestClock, which SetUp installs in a fresh manager. Queue schedules RecordCall with a
// Call as user data; RecordCall writes the label to the shared CallLog and then runs the optional
// action, which may queue or cancel other records. Pass empties that log, runs one Update with a
// mask and returns the labels, and Frame strings several passes together. The cleanups counter of
// a Call shows how often its record was released.
class TestClock : public DelayedCallClock
{
public:
    double GetCurrentTime() const override { return time; }
    int GetFrameCount() const override { return frame; }
    double time = 5.0;
    int frame = 10;
};

// The callbacks are plain functions without access to the fixture, so the log is a function-local
// static. It outlives a single test, which is why SetUp and Pass clear it.
std::vector<std::string>& CallLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

// User data of the test calls: a label, and what to do when called.
struct Call
{
    explicit Call(const char* name)
        : label(name)
    {
    }
    std::string label;
    int cleanups = 0;
    std::function<void()> action;
};

// The label is logged before the action runs, so whatever the action queues or cancels takes
// effect after this call already has its entry.
void RecordCall(Object*, void* userData)
{
    Call& call = *static_cast<Call*>(userData);
    CallLog().push_back(call.label);
    if (call.action)
        call.action();
}

// A second callback address, used to check that records are told apart by function and not just by
// owner.
void OtherCall(Object*, void* userData) { CallLog().push_back("other:" + static_cast<Call*>(userData)->label); }

// Counts instead of freeing, so a record cleaned up twice shows as 2 rather than corrupting
// memory.
void CountCleanup(void* userData) { static_cast<Call*>(userData)->cleanups++; }

int MatchesExactly(void* userData, void* matchData) { return userData == matchData ? 1 : 0; }

// Reports a match as 2 instead of 1, which a search accepts and a cancellation does not.
int MatchesWithTwo(void* userData, void* matchData) { return userData == matchData ? 2 : 0; }

class DelayedCallManagerTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        CallLog().clear();
        m_Manager = static_cast<DelayedCallManager*>(ProduceObject(98, 0, kMemManager, kCreateObjectDefault));
        // Has to come before the first Queue, because due times are built on this clock: with time
        // at 5.0, a delay of 0.25 is due at 5.25.
        m_Manager->SetClock(&m_Clock);
        // Queue reaches the manager through GetDelayedCallManager, so the context entry must point
        // to the same object that Pass updates directly.
        SetManagerInContext(kDelayedCallManager, m_Manager);
        m_Owner = Root("Owner").GetGameObjectPtr();
    }
    void TearDown() override
    {
        // Destroying the manager cleans up records still queued, which writes to their Call
        // objects. It happens here, while m_Calls still exists.
        DestroyObject(m_Manager);
        SceneTest::TearDown();
    }

    // A null owner stands for m_Owner. CountCleanup is registered on each record, so tests can
    // tell a record that was dropped from one that is still queued.
    void Queue(Call& call, float delay, int mode, float repeatRate = 0.0f, Object* owner = nullptr)
    {
        GetDelayedCallManager().CallDelayed(&RecordCall, owner != nullptr ? owner : m_Owner, delay, &call, repeatRate,
                                            &CountCleanup, mode);
    }
    std::vector<std::string> Pass(int mask)
    {
        CallLog().clear();
        m_Manager->Update(mask);
        return CallLog();
    }
    // The frame's passes in order, the fixed step once; returns what ran.
    std::vector<std::string> Frame(const std::function<void()>& duringUpdate = nullptr)
    {
        std::vector<std::string> ran;
        // duringUpdate runs between the fixed and the dynamic pass. The dynamic pass comes twice
        // on purpose: a record meant to run once per frame would show up twice if the manager only
        // looked at the mask.
        for (int mask : {kRunStartupFrame, kRunFixedFrameRate})
            for (const std::string& s : Pass(mask))
                ran.push_back(s);
        if (duringUpdate)
            duringUpdate();
        for (int mask : {kRunDynamicFrameRate, kRunDynamicFrameRate, kEndOfFrame})
            for (const std::string& s : Pass(mask))
                ran.push_back(s);
        return ran;
    }
    void NextFrame(double seconds = 0.02)
    {
        m_Clock.time += seconds;
        m_Clock.frame++;
    }

    // User data lives as long as the fixture: the manager cleans up what is still queued.
    Call& NewCall(const char* label)
    {
        // Records keep raw pointers to these objects. A deque leaves existing elements in place
        // when it grows at the end, whereas a vector could move them.
        m_Calls.emplace_back(label);
        return m_Calls.back();
    }

    std::deque<Call> m_Calls;
    TestClock m_Clock;
    DelayedCallManager* m_Manager = nullptr;
    GameObject* m_Owner = nullptr;
};
}

TEST_F(DelayedCallManagerTest, ReachedThroughManagerSlotEight)
{
    EXPECT_EQ(&GetDelayedCallManager(), m_Manager);
    EXPECT_STREQ(m_Manager->GetName(), "DelayedCallManager");
}

TEST_F(DelayedCallManagerTest, ACallQueuedDuringUpdateRunsAfterItOrInTheNextFrame)
{
    Call& now = NewCall("now");
    Call& nextFrame = NewCall("next");
    EXPECT_THAT(Frame([&] {
                    // Both are queued after the startup and fixed passes. The first dynamic pass
                    // takes "now", while the wait flag holds "next" back through both dynamic
                    // passes until NextFrame advances the clock.
                    Queue(now, 0, kRunDynamicFrameRate);
                    Queue(nextFrame, 0, kRunDynamicFrameRate | kWaitForNextFrame);
                }),
                ElementsAre("now"));
    NextFrame();
    EXPECT_THAT(Frame(), ElementsAre("next"));
    EXPECT_EQ(now.cleanups, 1);
    EXPECT_EQ(m_Manager->GetQueuedCount(), 0u);
}

TEST_F(DelayedCallManagerTest, ACallQueuedByACallbackWaitsForTheNextMatchingPass)
{
    Call& inner = NewCall("inner");
    Call& outer = NewCall("outer");
    // The inner call has no delay and is due at once, yet the running pass must not pick it up.
    // The end-of-frame pass does not match its mode, so it runs in the second dynamic pass.
    outer.action = [&] { Queue(inner, 0, kRunDynamicFrameRate); };
    Queue(outer, 0, kRunDynamicFrameRate);
    EXPECT_THAT(Pass(kRunDynamicFrameRate), ElementsAre("outer"));
    EXPECT_THAT(Pass(kEndOfFrame), IsEmpty());
    EXPECT_THAT(Pass(kRunDynamicFrameRate), ElementsAre("inner"));
}

TEST_F(DelayedCallManagerTest, EqualDueTimesRunInQueueingOrderAndNegativeDelaysFirst)
{
    Call& a = NewCall("a");
    Call& b = NewCall("b");
    Call& c = NewCall("c");
    Call& start = NewCall("start");
    Call& endOfFrame = NewCall("end");
    Call& plain = NewCall("plain");
    Queue(a, 1, kRunDynamicFrameRate);
    Queue(plain, 0, kRunDynamicFrameRate);
    Queue(b, 1, kRunDynamicFrameRate);
    // A delay of -1 is not simply subtracted: that would make it due at 4.0, ahead of "plain" at
    // 5.0, but it is expected after "plain". The delay of -10 below does run first.
    Queue(endOfFrame, -1, kRunDynamicFrameRate);
    Queue(start, -10, kRunDynamicFrameRate);
    Queue(c, 1, kRunDynamicFrameRate);
    EXPECT_THAT(Pass(kRunDynamicFrameRate), ElementsAre("start", "plain", "end"));
    // The clock now reads exactly 6.0, the due time of a, b and c, so a record counts as due when
    // the times are equal.
    m_Clock.time += 1.0;
    EXPECT_THAT(Pass(kRunDynamicFrameRate), ElementsAre("a", "b", "c"));
}

TEST_F(DelayedCallManagerTest, ACallOfADestroyedObjectOnlyCleansUpOnce)
{
    Transform& doomed = Root("Doomed");
    Call& call = NewCall("call");
    Queue(call, 0.5f, kRunDynamicFrameRate, 0.0f, doomed.GetGameObjectPtr());
    DestroySceneObject(doomed.GetGameObjectPtr());
    // The object is already gone, so its entry must leave the fixture's list. This relies on
    // "Doomed" being the last root added.
    m_Roots.pop_back();

    m_Clock.time += 1.0;
    // The record fell due at 5.5 and the clock reads 6.0. The pass removes it without calling it,
    // and the later ClearAll finds nothing left to clean up.
    EXPECT_THAT(Pass(kRunDynamicFrameRate), IsEmpty());
    EXPECT_EQ(call.cleanups, 1);
    EXPECT_EQ(m_Manager->GetQueuedCount(), 0u);
    m_Manager->ClearAll();
    EXPECT_EQ(call.cleanups, 1);
}

TEST_F(DelayedCallManagerTest, CancellingTheNextRecordFromACallbackKeepsThePassGoing)
{
    Call& a = NewCall("a");
    Call& b = NewCall("b");
    Call& c = NewCall("c");
    // The three records share owner and callback, so the user data pointer is what singles out b.
    // It is the record the pass would visit next, so the pass must not hold on to it while a
    // callback runs.
    a.action = [&] { m_Manager->CancelCallDelayed(m_Owner, &RecordCall, &MatchesExactly, &b); };
    Queue(a, 0, kRunDynamicFrameRate);
    Queue(b, 0, kRunDynamicFrameRate);
    Queue(c, 0, kRunDynamicFrameRate);
    EXPECT_THAT(Pass(kRunDynamicFrameRate), ElementsAre("a", "c"));
    EXPECT_EQ(b.cleanups, 1);
    EXPECT_EQ(a.cleanups, 1);
}

TEST_F(DelayedCallManagerTest, ALoneRepeatingRecordRunsOncePerPassHoweverLate)
{
    Call& r = NewCall("r");
    Queue(r, 1, kRunDynamicFrameRate, 1.0f);
    m_Clock.time += 100.0;
    EXPECT_THAT(Pass(kRunDynamicFrameRate), ElementsAre("r"));
    // The clock has not moved, yet r runs again. Its next due time counts from the previous one,
    // 7.0 after 6.0, and not from the current 105.0, so it is still overdue.
    EXPECT_THAT(Pass(kRunDynamicFrameRate), ElementsAre("r"));
    EXPECT_EQ(r.cleanups, 0);
}

TEST_F(DelayedCallManagerTest, ARepeatingRecordRunsAgainAfterARecordItNowFollows)
{
    Call& r = NewCall("r");
    Call& s = NewCall("s");
    Queue(r, 0.25f, kRunDynamicFrameRate, 0.5f); // due 5.25, then 5.75, 6.25
    Queue(s, 0.5f, kRunDynamicFrameRate);        // due 5.5
    m_Clock.time = 6.0;
    // After its run at 5.25, r moves behind s, so the pass meets it again at 5.75. The following
    // time, 6.25, lies past the clock at 6.0 and ends the pass.
    EXPECT_THAT(Pass(kRunDynamicFrameRate), ElementsAre("r", "s", "r"));
}

TEST_F(DelayedCallManagerTest, ASmallRepeatRateStillMovesRecordsAfterLongPlay)
{
    // At 2^20 seconds a single-precision time cannot hold 2^-7 steps: two such records would
    // keep overtaking each other and the pass would never end.
    m_Clock.time = 1048576.0;
    // Near 2^20 neighbouring floats are 0.125 apart, sixteen times this step, so adding the step
    // in single precision would change nothing.
    const float step = 0.0078125f;
    Call& r = NewCall("r");
    Call& s = NewCall("s");
    Queue(r, step, kRunDynamicFrameRate, step);
    Queue(s, step, kRunDynamicFrameRate, step);
    // Moves the clock to the fourth due time of both records. Each runs four times, in turns, and
    // its fifth due time is still ahead, so the second pass finds nothing.
    m_Clock.time += 4 * step;
    EXPECT_THAT(Pass(kRunDynamicFrameRate), ElementsAre("r", "s", "r", "s", "r", "s", "r", "s"));
    EXPECT_THAT(Pass(kRunDynamicFrameRate), IsEmpty());
}

TEST_F(DelayedCallManagerTest, AnEveryFrameRecordRunsOncePerFrame)
{
    Call& poll = NewCall("poll");
    // With this negative repeat rate and the wait flag the record skips the frame it was queued
    // in, then runs in one of the two dynamic passes of each later frame.
    Queue(poll, 0, kRunDynamicFrameRate | kWaitForNextFrame, -1.0f);
    EXPECT_THAT(Frame(), IsEmpty());
    for (int i = 0; i < 3; i++)
    {
        NextFrame();
        EXPECT_THAT(Frame(), ElementsAre("poll"));
    }
    // Without a match function, owner and callback alone decide, whatever the user data is.
    // Cancelling also cleans up.
    m_Manager->CancelCallDelayed(m_Owner, &RecordCall, nullptr, nullptr);
    EXPECT_EQ(poll.cleanups, 1);
    NextFrame();
    EXPECT_THAT(Frame(), IsEmpty());
}

TEST_F(DelayedCallManagerTest, CancelAcceptsOnlyOneWhileHasAcceptsAnyNonZero)
{
    Call& a = NewCall("a");
    Call& b = NewCall("b");
    Queue(a, 1, kRunDynamicFrameRate);
    // Queued directly because Queue always registers RecordCall.
    GetDelayedCallManager().CallDelayed(&OtherCall, m_Owner, 1, &b, 0, &CountCleanup, kRunDynamicFrameRate);

    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Owner, &RecordCall, &MatchesWithTwo, &a));
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Owner, &RecordCall, nullptr, nullptr));
    EXPECT_FALSE(m_Manager->HasDelayedCall(m_Owner, &RecordCall, &MatchesWithTwo, &b));
    // The owner is part of the key: the same callback under another object is not found.
    EXPECT_FALSE(m_Manager->HasDelayedCall(m_Manager, &RecordCall, nullptr, nullptr));

    // MatchesWithTwo returns 2 for a, which is not the 1 a cancellation asks for, so both records
    // stay and nothing is cleaned up.
    m_Manager->CancelCallDelayed(m_Owner, &RecordCall, &MatchesWithTwo, &a);
    EXPECT_EQ(m_Manager->GetQueuedCount(), 2u);
    EXPECT_EQ(a.cleanups, 0);

    m_Manager->CancelCallDelayedEither(m_Manager, &RecordCall, &OtherCall);
    EXPECT_EQ(m_Manager->GetQueuedCount(), 2u);
    // One call removes the records of both callbacks, but only for the given owner; the call above
    // with another object changed nothing.
    m_Manager->CancelCallDelayedEither(m_Owner, &RecordCall, &OtherCall);
    EXPECT_EQ(m_Manager->GetQueuedCount(), 0u);
    EXPECT_EQ(a.cleanups, 1);
    EXPECT_EQ(b.cleanups, 1);
}

TEST_F(DelayedCallManagerTest, RecordsNoPassRunsWaitUntilCleared)
{
    Call& lost = NewCall("lost");
    Call& nan = NewCall("nan");
    Call& due = NewCall("due");
    Queue(lost, 0, 0x40);
    // Comparisons with NaN are false, so this record never becomes due. It must not hold up "due",
    // which is queued after it.
    Queue(nan, std::numeric_limits<float>::quiet_NaN(), kRunDynamicFrameRate);
    Queue(due, 0, kRunDynamicFrameRate);
    m_Clock.time += 1000.0;
    EXPECT_THAT(Frame(), ElementsAre("due"));
    EXPECT_EQ(m_Manager->GetQueuedCount(), 2u);

    // Clean-ups run for non-null user data only; the destructor clears the rest.
    GetDelayedCallManager().CallDelayed(&RecordCall, m_Owner, 0, nullptr, 0, &CountCleanup, 0x40);
    // CountCleanup dereferences its argument, so the record with null user data has to be dropped
    // without calling it.
    m_Manager->ClearAll();
    EXPECT_EQ(lost.cleanups, 1);
    EXPECT_EQ(nan.cleanups, 1);
    Queue(lost, 0, 0x40);
    DestroyObject(m_Manager);
    EXPECT_EQ(lost.cleanups, 2);
    // TearDown destroys m_Manager, so it needs a live object again after the explicit destruction
    // above.
    m_Manager = static_cast<DelayedCallManager*>(ProduceObject(98, 0, kMemManager, kCreateObjectDefault));
}
