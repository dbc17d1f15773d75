// Recursive mutex used across the engine, and its scoped lock.
#pragma once

#include <atomic>
#include <cstdint>

// The same thread may lock it several times and must unlock it as often.
// Uncontended locking is one atomic exchange each way, inline; a waiter
// spins briefly and then sleeps on a futex.
class Mutex
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex)
            : m_Mutex(mutex)
        {
            m_Mutex.Lock();
        }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

    Mutex() = default;
    ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock()
    {
        const uintptr_t self = CurrentThreadTag();
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return;
        }
        int expected = kFree;
        if (!m_State.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended();
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
    }

    // Only the holder can unlock: a call from any other thread does nothing.
    void Unlock()
    {
        if (m_Owner.load(std::memory_order_relaxed) != CurrentThreadTag())
            return;
        if (--m_Depth != 0)
            return;
        m_Owner.store(0, std::memory_order_relaxed);
        if (m_State.exchange(kFree, std::memory_order_release) == kLockedWithWaiters)
            WakeOneWaiter();
    }

    // True when the lock was taken (it is then held once more by the caller).
    bool TryLock()
    {
        const uintptr_t self = CurrentThreadTag();
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return true;
        }
        int expected = kFree;
        if (!m_State.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
        return true;
    }

    // True when another thread holds the mutex; the caller holding it itself gives false.
    bool IsLocked() const
    {
        return m_State.load(std::memory_order_relaxed) != kFree && m_Owner.load(std::memory_order_relaxed) != CurrentThreadTag();
    }

private:
    enum : int
    {
        kFree = 0,
        kLocked = 1,
        kLockedWithWaiters = 2
    };

    // A per-thread address: never 0 and never another live thread's.
    static uintptr_t CurrentThreadTag()
    {
        static thread_local char tag;
        return reinterpret_cast<uintptr_t>(&tag);
    }

    void LockContended();
    void WakeOneWaiter();

    std::atomic<int> m_State{kFree};
    // Written by the holder only; a thread compares it with its own tag, which
    // no other thread can store.
    std::atomic<uintptr_t> m_Owner{0};
    int m_Depth = 0;
};
