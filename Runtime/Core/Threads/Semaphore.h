// Counting semaphore, and SemaphoreLock: a lock that touches its semaphore only
// when two threads contend for it.
#pragma once

#include <atomic>
#include <semaphore.h>

// Reports a failed semaphore operation; verb is "open", "close", "wait on" or "post to".
void ReportSemaphoreError(const char* verb, int errorCode);

// Starts at count 0. Failures are reported and the caller goes on as if it had succeeded.
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks until the count is above 0, then takes one.
    void WaitForSignal();
    // Adds one to the count, waking one waiter.
    void Signal();

private:
    sem_t m_Semaphore;
    bool m_Created;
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
