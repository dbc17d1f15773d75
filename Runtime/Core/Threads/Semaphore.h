// Counting semaphore, and SemaphoreLock: a lock that touches its semaphore only
// when two threads contend for it.
#pragma once

#include <atomic>
#include <cstdint>

// Reports a failed semaphore operation; verb is "open", "close", "wait on" or "post to".
void ReportSemaphoreError(const char* verb, int errorCode);

// Starts at count 0. The count is an atomic word and the kernel's futex on it
// is the wait queue: a signal with no one waiting makes no system call, and
// one system call wakes any number of waiters. Failures are reported and the
// caller goes on as if it had succeeded.
class Semaphore
{
public:
    Semaphore() = default;
    ~Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks until the count is above 0, then takes one.
    void WaitForSignal();
    // Adds one to the count, waking one waiter.
    void Signal() { Signal(1); }
    // Adds count to the count, waking up to count waiters at once.
    void Signal(int count);

private:
    // Takes one from the count when it is above 0.
    bool TryTake();

    // The count in the low half (the futex word), the threads inside the
    // kernel wait or about to enter it in the high half: a signal reads both
    // in its one atomic step, and touches nothing of the semaphore after it,
    // so a waiter may destroy the semaphore as soon as its wait returns.
    std::atomic<uint64_t> m_State{0};
};

// Mutual exclusion, not recursive.
class SemaphoreLock
{
public:
    void Lock();
    void Unlock();

private:
    // Number of threads holding or waiting for the lock.
    std::atomic<int> m_Count{0};
    Semaphore m_Semaphore;
};
