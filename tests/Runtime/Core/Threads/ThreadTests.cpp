// Thread start, join, quit requests and start failures; mutexes, semaphores and semaphore locks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Runs real threads against the thread wrapper, the scheduling helpers, the mutex and the
// semaphore types, and checks what they leave behind. A body given to Thread::Run gets a void
// pointer, casts it back to a struct on the test's stack and reports through atomics in it, so a
// test has to see the body end before that struct goes out of scope. Tests that change scheduling
// or affinity do so inside a short-lived std::thread, which keeps the change off the thread that
// runs the other tests.
struct Counter
{
    std::atomic<int> value{0};
};

int AddOne(void* data)
{
    static_cast<Counter*>(data)->value.fetch_add(1);
    return 7;
}

struct QuitPoll
{
    // Has to be set before Run, because the body dereferences it as soon as it starts.
    Thread* thread;
    std::atomic<bool> started{false};
    std::atomic<int> polls{0};
};

// Ends only once a quit is requested, so joining it without asking for one would wait forever. The
// started flag is raised before the first poll to tell the test that the body is live.
int RunUntilQuit(void* data)
{
    QuitPoll* poll = static_cast<QuitPoll*>(data);
    poll->started = true;
    while (!poll->thread->IsQuitRequested())
    {
        poll->polls.fetch_add(1);
        std::this_thread::yield();
    }
    return 0;
}
}

TEST(ThreadTest, RunsTheBodyAndCanRunAgainAfterJoining)
{
    Thread thread;
    Counter counter;
    for (int round = 1; round <= 3; ++round)
    {
        ASSERT_TRUE(thread.Run(AddOne, &counter));
        // AddOne returns 7, so this 0 shows that the body's own result is not passed on.
        EXPECT_EQ(thread.WaitForExit(), 0);
        EXPECT_FALSE(thread.IsRunning());
        // The counter is not reset between rounds, so it must read 1, 2, 3; a body that was
        // skipped or ran twice would show here.
        EXPECT_EQ(counter.value.load(), round);
    }
}

TEST(ThreadTest, WaitForExitWithQuitStopsAPollingBody)
{
    Thread thread;
    QuitPoll poll;
    poll.thread = &thread;
    ASSERT_TRUE(thread.Run(RunUntilQuit, &poll, 256 * 1024));
    // Without this wait the quit request could arrive before the body's first poll. Once started
    // is set, the body cannot leave its loop until line of control reaches the quit request, so
    // the IsRunning check is not a race.
    while (!poll.started)
        std::this_thread::yield();
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    // The request outlives the join and stays readable until the next Run.
    EXPECT_TRUE(thread.IsQuitRequested());

    // Running again clears the old request.
    poll.started = false;
    ASSERT_TRUE(thread.Run(RunUntilQuit, &poll));
    EXPECT_FALSE(thread.IsQuitRequested());
    thread.WaitForExit(true);
}

TEST(ThreadTest, StartFailureIsReportedAndSeenByTheCaller)
{
    struct Case
    {
        size_t stackSize;
        // Only part of the expected output: the first text stops before the error number, which
        // can differ between systems.
        const char* message;
    };
    // A stack no system can map, and one below the platform minimum.
    const Case cases[] = {
        {size_t(1) << 60, "Failed to start thread 'Doomed' (error "},
        {1, "Failed to start thread 'Doomed': stack size 1 refused"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so the first case's message cannot satisfy the second.
        LogCapture console;
        Thread thread;
        thread.SetName("Doomed");
        Counter counter;
        EXPECT_FALSE(thread.Run(AddOne, &counter, c.stackSize)) << c.stackSize;
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(console.Printed(c.message)) << c.message;
        // Nothing to join: no join error either.
        console.TakePrints();
        thread.WaitForExit(true);
        EXPECT_TRUE(console.TakePrints().empty());
        // Still 0: a refused start must not have run the body even once.
        EXPECT_EQ(counter.value.load(), 0);
    }
}

namespace
{
struct SelfJoin
{
    Thread* thread;
    // Written by the body and read by the test only after IsRunning turns false.
    pthread_t handle;
    std::atomic<bool> started{false}; // Run has returned: the handle is stored
};

int JoinMyself(void* data)
{
    SelfJoin* self = static_cast<SelfJoin*>(data);
    self->handle = pthread_self();
    // The new thread can get here before Run has returned in the starting thread, so it waits
    // until the Thread object holds the handle that the self-join is compared with.
    while (!self->started)
        std::this_thread::yield();
    self->thread->WaitForExit();
    return 0;
}
}

TEST(ThreadTest, JoiningItselfIsReportedAndDoesNotWait)
{
    LogCapture console;
    Thread thread;
    thread.SetName("Loner");
    SelfJoin self{&thread, {}};
    ASSERT_TRUE(thread.Run(JoinMyself, &self));
    self.started = true;
    // Polls because the only WaitForExit call here belongs to the body itself; that call returning
    // is what lets IsRunning turn false.
    while (thread.IsRunning())
        std::this_thread::yield();
    // The self-join cleared the handle; join the platform thread here so it does not linger.
    pthread_join(self.handle, nullptr);
    EXPECT_TRUE(console.Printed("***Thread 'Loner' tried to join itself!***"));
    // EDEADLK is the POSIX error for a join that would deadlock. It is reported in addition to the
    // message that names the thread.
    EXPECT_TRUE(console.Printed(FormatString("Error joining threads: %d", EDEADLK)));
}

TEST(ThreadTest, PriorityOfAThreadNotRunningIsIgnored)
{
    Thread thread;
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);

    // The ignored request is not saved up for the next start either: after a full run the priority
    // still reads as normal.
    Counter counter;
    ASSERT_TRUE(thread.Run(AddOne, &counter));
    thread.WaitForExit();
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
}

TEST(ThreadTest, SchedulingPriorityForEachEnginePriority)
{
    struct Case
    {
        int priority;
        int expected;
    };
    // With 15, 97 and 47 passed in, priority 4 gives 97 and 2 gives 47, while 1 lands halfway
    // between 15 and 47: (15 + 47) / 2 = 31. Priorities 0 and 3 and the values outside 0 to 4 all
    // give 15.
    const Case cases[] = {{4, 97}, {2, 47}, {1, 31}, {0, 15}, {3, 15}, {-1, 15}, {5, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeSchedulingPriority(c.priority, 15, 97, 47), c.expected) << c.priority;
}

namespace
{
// What the kernel holds for the calling thread (sched_getattr).
struct ThreadScheduling
{
    // Field order and widths must match the kernel's sched_attr, because the system call writes
    // straight into this memory: 56 bytes with no padding.
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    // Sits where sched_attr has its runtime field, in nanoseconds.
    uint64_t slice;
    uint64_t deadline;
    uint64_t period;
    uint32_t utilisationMin;
    uint32_t utilisationMax;
};

ThreadScheduling CurrentScheduling()
{
    ThreadScheduling scheduling{};
    // Process id 0 means the calling thread. This is EXPECT and not ASSERT because ASSERT returns
    // without a value, which a function with a result cannot do; after a failed call the caller
    // gets the zeroed struct.
    EXPECT_EQ(syscall(SYS_sched_getattr, 0, &scheduling, sizeof(scheduling), 0), 0);
    return scheduling;
}
}

// The request shortens the slice only: the thread keeps its nice value, and
// a thread under another policy is left alone.
TEST(ThreadTest, PromptWakeUpsKeepTheThreadsPolicyAndNiceValue)
{
    std::thread([] {
        // On Linux a nice value belongs to a single thread, so passing the thread id leaves the
        // rest of the process alone. Raising it to 3 needs no privilege, and a value other than 0
        // makes an accidental reset visible.
        ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 3), 0);
        const ThreadScheduling before = CurrentScheduling();
        PreferPromptWakeUps();
        const ThreadScheduling after = CurrentScheduling();
        EXPECT_EQ(after.policy, static_cast<uint32_t>(SCHED_OTHER));
        EXPECT_EQ(after.nice, 3);
        // Kernels that report a slice of the thread's own take the shorter one.
        if (before.slice != 0)
        {
            EXPECT_EQ(after.slice, 100000u);
        }
    }).join();

    std::thread([] {
        sched_param param{};
        // SCHED_BATCH accepts only a static priority of 0, which the zeroed param supplies.
        ASSERT_EQ(sched_setscheduler(0, SCHED_BATCH, &param), 0);
        const ThreadScheduling before = CurrentScheduling();
        PreferPromptWakeUps();
        const ThreadScheduling after = CurrentScheduling();
        EXPECT_EQ(after.policy, static_cast<uint32_t>(SCHED_BATCH));
        EXPECT_EQ(after.slice, before.slice);
    }).join();
}

// The fast read and the system call agree on a thread held to one
// processor, for every processor the thread may run on.
TEST(ThreadTest, ProcessorNumberFollowsTheThread)
{
    std::thread([] {
        cpu_set_t allowed;
        // Read once before the loop, because each pin below replaces the thread's mask.
        ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
        for (int processor = 0; processor < CPU_SETSIZE; ++processor)
        {
            if (!CPU_ISSET(processor, &allowed))
                continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(processor, &one);
            // The thread is already on the chosen processor when this call returns, so both
            // numbers can be checked at once.
            ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
            EXPECT_EQ(GetCurrentProcessorNumber(), processor);
            EXPECT_EQ(GetCurrentProcessorNumberSlow(), processor);
        }
    }).join();
}

TEST(ThreadTest, MainThreadIdentity)
{
    EXPECT_TRUE(CurrentThreadIsMainThread());
    EXPECT_TRUE(pthread_equal(GetCurrentThreadID(), pthread_self()));
    // Starts as the wrong answer, so the check fails if the worker never writes it.
    bool workerIsMain = true;
    std::thread worker([&] { workerIsMain = CurrentThreadIsMainThread(); });
    worker.join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_GE(GetProcessorCount(), 1);
}

TEST(MutexTest, IsRecursiveAndIsLockedOnlyForOtherHolders)
{
    Mutex mutex;
    mutex.Lock();
    // A second hold by the same thread, which is why two Unlock calls follow further down.
    // IsLocked stays false for the holder itself.
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_FALSE(mutex.IsLocked());

    bool otherSawLocked = false;
    bool otherTook = true;
    std::thread other([&] {
        otherSawLocked = mutex.IsLocked();
        otherTook = mutex.TryLock();
    });
    other.join();
    EXPECT_TRUE(otherSawLocked);
    EXPECT_FALSE(otherTook);

    mutex.Unlock();
    mutex.Unlock();
    std::thread after([&] {
        otherSawLocked = mutex.IsLocked();
        // Would block forever if the two unlocks had not fully released the mutex.
        Mutex::AutoLock lock(mutex);
    });
    after.join();
    EXPECT_FALSE(otherSawLocked);
}

TEST(MutexTest, AutoLockGuardsSharedData)
{
    Mutex mutex;
    // A plain long, so nothing but the mutex keeps increments from being lost: 4 threads times
    // 20000 gives 80000.
    long total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                Mutex::AutoLock lock(mutex);
                // The nested lock is released first, and the outer one still covers the data until
                // the end of the pass.
                Mutex::AutoLock again(mutex);
                ++total;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(total, 80000);
}

// Waiters held off long enough to go to sleep all get the lock in turn, and an
// unlock from a thread that does not hold it changes nothing.
TEST(MutexTest, SleepingWaitersAllGetTheLock)
{
    Mutex mutex;
    std::atomic<int> waiting(0);
    // Not atomic: it is changed under the mutex, and the test reads it while holding the mutex or
    // after the joins.
    int entered = 0;
    mutex.Lock();
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            ++waiting;
            mutex.Lock();
            ++entered;
            mutex.Unlock();
        });
    while (waiting.load() < 3)
        std::this_thread::yield();
    // The count of 3 only says that the threads are about to call Lock; the pause gives them time
    // to block in it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread stranger([&] { mutex.Unlock(); });
    stranger.join();
    // Succeeds only if this thread still holds the mutex or nobody does. The Unlock after it
    // undoes this extra hold alone, so the waiters stay out and entered stays 0 until the last
    // Unlock.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    EXPECT_EQ(entered, 0);
    mutex.Unlock();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(entered, 3);
    EXPECT_FALSE(mutex.IsLocked());
}

TEST(SemaphoreTest, CountsSignals)
{
    Semaphore semaphore;
    // Both signals come before any wait, so they have to be stored and not lost.
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();

    // Ping-pong between two threads: every signal wakes exactly one wait.
    Semaphore ping, pong;
    // Not atomic: the two semaphores hand it back and forth, so only one side touches it at a
    // time.
    int value = 0;
    std::thread other([&] {
        for (int i = 0; i < 10000; ++i)
        {
            ping.WaitForSignal();
            ++value;
            pong.Signal();
        }
    });
    for (int i = 0; i < 10000; ++i)
    {
        ping.Signal();
        pong.WaitForSignal();
        ASSERT_EQ(value, i + 1);
    }
    other.join();
}

// One signal of a count wakes that many waiters, and the count left over
// serves later waits: nothing is lost or given twice.
TEST(SemaphoreTest, ACountedSignalReleasesThatManyWaiters)
{
    Semaphore semaphore;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 5; ++i)
        waiters.emplace_back([&] {
            semaphore.WaitForSignal();
            released.fetch_add(1);
        });
    // Lets three of the five waiters through; the remaining two use up part of the next signal.
    semaphore.Signal(3);
    while (released.load() < 3)
        std::this_thread::yield();
    semaphore.Signal(4);
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 5);
    // Two of the four are left: two waits return at once.
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    // Nothing is asserted after these two calls; they only have to return.
    semaphore.Signal(0);
    semaphore.Signal(-2);
}

TEST(SemaphoreTest, FailureReportFormat)
{
    LogCapture console;
    ReportSemaphoreError("post to", EOVERFLOW);
    std::vector<std::string> lines = console.TakePrints();
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that leaves the rest of the line open.
    EXPECT_EQ(lines[0].rfind(FormatString("Failed to post to a semaphore (errno:%d)\n\n \n(Filename:  Line: ", EOVERFLOW), 0),
              0u);
}

TEST(SemaphoreLockTest, ExcludesAcrossThreads)
{
    SemaphoreLock lock;
    // Guarded by the semaphore lock alone; a lost increment would leave the total below 80000.
    long total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                lock.Lock();
                ++total;
                lock.Unlock();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(total, 80000);
}
