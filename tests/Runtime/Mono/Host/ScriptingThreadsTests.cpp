// The attached-thread table: four slots, per-thread counts, and the refusal of
// calls from threads that are not attached; the gate of the finalizer's calls.
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>
#include "HostTestEnvironment.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingThreads.h"

namespace
{
// Holds threads at a point until released, so that four of them hold slots at once.
class Gate
{
public:
    // Counts the caller in, wakes whoever waits for arrivals, then blocks until Open. One
    // condition variable serves both directions, which is why each change notifies all waiters and
    // each waiter tests its own predicate.
    void Arrive()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        ++m_Arrived;
        m_Changed.notify_all();
        // The predicate covers spurious wakeups and also a thread that arrives after Open, which
        // passes straight through.
        m_Changed.wait(lock, [this] { return m_Open; });
    }
    void WaitForArrivals(int count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Tests for at least the count, so arrivals that come before the wait starts are not
        // missed.
        m_Changed.wait(lock, [&] { return m_Arrived >= count; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Nothing sets this back to false, so a gate serves for one release only.
        m_Open = true;
        m_Changed.notify_all();
    }

private:
    // Guards both m_Arrived and m_Open.
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Arrived = 0;
    bool m_Open = false;
};
}

TEST(ScriptingThreads, FifthThreadIsRefusedWhileFourHoldSlots)
{
    ScriptingDomainPtr domain = GetScriptingDomain();
    Gate gate;
    std::vector<std::thread> holders;
    // Sized before the threads start: each thread writes only its own element, and the vector
    // never reallocates under them.
    std::vector<int> answers(4, 0);
    for (int i = 0; i < 4; ++i)
    {
        // The index is captured by value because the loop changes it while the threads are already
        // running.
        holders.emplace_back([&, i] {
            bool attached = AttachCurrentThreadToScriptRuntime(domain) != 0;
            // Attached threads may call scripts.
            ScriptingInvocation call(HostMethod(HostScriptClass("Thrower"), "Answer"));
            // Three outcomes stay distinct: 42 from the script, -1 for a refused attach, and the
            // initial 0 if the thread never got here.
            answers[i] = attached ? *static_cast<int*>(UnboxScriptingObject(call.CheckAndInvoke())) : -1;
            // The slot is held across the gate. Detaching before this point would free it and let
            // the fifth thread in.
            gate.Arrive();
            DetachCurrentThreadFromScriptRuntime();
        });
    }
    // Without this wait the fifth thread could ask before all four slots were taken, and its
    // attach might succeed.
    gate.WaitForArrivals(4);

    // Starts nonzero so that the zero checked below must have come from the attach call.
    ThreadID fifth = 1;
    bool fifthAttachedAfterwards = false;
    std::thread extra([&] { fifth = AttachCurrentThreadToScriptRuntime(domain); });
    extra.join();
    EXPECT_EQ(fifth, ThreadID(0));

    gate.Open();
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_EQ(answers, std::vector<int>(4, 42));

    // Slots freed by the detaches are taken again.
    std::thread later([&] {
        fifthAttachedAfterwards = AttachCurrentThreadToScriptRuntime(domain) != 0;
        DetachCurrentThreadFromScriptRuntime();
    });
    later.join();
    EXPECT_TRUE(fifthAttachedAfterwards);
}

TEST(ScriptingThreads, NestedAttachNeedsAsManyDetaches)
{
    ScriptingDomainPtr domain = GetScriptingDomain();
    std::vector<bool> steps;
    std::thread worker([&] {
        // A repeated attach on the same thread returns the same ID and only raises that thread's
        // count.
        ThreadID first = AttachCurrentThreadToScriptRuntime(domain);
        ThreadID second = AttachCurrentThreadToScriptRuntime(domain);
        steps.push_back(first != 0 && first == second);
        // The trace with two attaches: the first detach succeeds and leaves one count, the second
        // succeeds and frees the slot, and the third has nothing to release and returns false.
        steps.push_back(DetachCurrentThreadFromScriptRuntime());
        steps.push_back(IsCurrentThreadAttachedToScriptRuntime()); // one count left
        steps.push_back(DetachCurrentThreadFromScriptRuntime());
        steps.push_back(IsCurrentThreadAttachedToScriptRuntime());
        steps.push_back(DetachCurrentThreadFromScriptRuntime()); // no slot any more
    });
    worker.join();
    EXPECT_EQ(steps, (std::vector<bool>{true, true, true, true, false, false}));
}

TEST(ScriptingThreads, CallsFromUnattachedThreadsAreSkippedAndReported)
{
    ScriptingMethodPtr answer = HostMethod(HostScriptClass("Thrower"), "Answer").method;
    // A non-null dummy, never dereferenced, so that the null checked below proves the refused call
    // returned null.
    ScriptingObjectPtr result = reinterpret_cast<ScriptingObjectPtr>(1);
    bool attached = true;
    // Cleared first so that the count of exactly one message belongs to the worker's call.
    HostLog().Clear();
    std::thread worker([&] {
        attached = IsCurrentThreadAttachedToScriptRuntime();
        result = InvokeStaticRaw(answer, nullptr);
    });
    worker.join();
    EXPECT_FALSE(attached);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(CountHostConsole("Thread is not attached to scripting runtime (Filename:  Line: 441)"), 1);
}

TEST(ScriptingThreads, ScopedAttachOnlyOffTheMainThread)
{
    ScriptingDomainPtr domain = GetScriptingDomain();
    {
        ScopedThreadAttach onMain(domain);
        // The main thread is attached already, so the scope reports true. The check after the
        // block shows that leaving it did not detach the thread.
        EXPECT_TRUE(onMain.IsAttached());
    }
    EXPECT_TRUE(IsCurrentThreadAttachedToScriptRuntime());

    std::vector<bool> steps;
    std::thread worker([&] {
        {
            // The inner block ends the scope before the last check, so that check sees the thread
            // after the destructor has detached it.
            ScopedThreadAttach scope(domain);
            steps.push_back(scope.IsAttached());
            steps.push_back(IsCurrentThreadAttachedToScriptRuntime());
        }
        steps.push_back(IsCurrentThreadAttachedToScriptRuntime());
    });
    worker.join();
    EXPECT_EQ(steps, (std::vector<bool>{true, true, false}));
}

// A finalizer's engine call in flight when the runtime ends: closing returns only
// once it has left, and calls after that are refused.
TEST(ScriptingThreads, FinalizerGateClosesAfterTheCallInFlight)
{
    FinalizerCallGate calls;
    std::promise<bool> entered;
    std::atomic<bool> left{false};
    std::thread finalizer([&] {
        // The promise carries Enter's answer out and also tells the main thread that the call is
        // now inside the gate.
        entered.set_value(calls.Enter());
        // Still inside the call when the gate starts closing.
        while (!calls.IsClosed())
            std::this_thread::yield();
        // Set before Leave. If Close waits for the call to leave, this flag must already be true
        // when Close returns; a Close that returned early could find it still false.
        left = true;
        calls.Leave();
    });
    ASSERT_TRUE(entered.get_future().get());
    // Marks the gate closed, which ends the finalizer's loop, and then blocks until its Leave.
    calls.Close();
    EXPECT_TRUE(left.load());
    EXPECT_FALSE(calls.Enter());
    finalizer.join();
}
