// The waiting side of the engine mutex: a short spin, then a futex sleep.
#include "Runtime/Core/Threads/Mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Holders keep a lock for a few hundred cycles at most on the hot paths.
const int kSpinRounds = 64;

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
}

void Mutex::LockContended()
{
    for (int round = 0; round < kSpinRounds; ++round)
    {
        CpuRelax();
        int expected = kFree;
        if (m_State.load(std::memory_order_relaxed) == kFree &&
            m_State.compare_exchange_weak(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // Marked as waited on, so that the holder's unlock wakes a sleeper.
    while (m_State.exchange(kLockedWithWaiters, std::memory_order_acquire) != kFree)
        syscall(SYS_futex, reinterpret_cast<int*>(&m_State), FUTEX_WAIT_PRIVATE, int(kLockedWithWaiters), nullptr, nullptr, 0);
}

void Mutex::WakeOneWaiter() { syscall(SYS_futex, reinterpret_cast<int*>(&m_State), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }
