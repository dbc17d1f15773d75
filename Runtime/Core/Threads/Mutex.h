// Recursive mutex used across the engine, and its scoped lock.
#pragma once

#include <pthread.h>

// The same thread may lock it several times and must unlock it as often.
class Mutex
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;
    private:
        Mutex& m_Mutex;
    };

    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when the lock was taken (it is then held once more by the caller).
    bool TryLock();
    // True when another thread holds the mutex; the caller holding it itself gives false.
    bool IsLocked();

private:
    pthread_mutex_t m_Mutex;
};
