// The engine's Semaphore on the kernel's futex, and the contention-only SemaphoreLock.
#include "Runtime/Core/Threads/Semaphore.h"

#include <cerrno>
#include <cstdint>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
const uint64_t kCountMask = 0xffffffffu;
const uint64_t kOneWaiter = uint64_t(1) << 32;
const uint32_t kMaxCount = 0x7fffffff;

static_assert(sizeof(std::atomic<uint64_t>) == sizeof(uint64_t) && std::atomic<uint64_t>::is_always_lock_free,
              "the state is a plain 64-bit word");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the count is the word's first four bytes");

// The count half of the state, as the kernel sees it.
uint32_t* CountWord(std::atomic<uint64_t>& state) { return reinterpret_cast<uint32_t*>(&state); }

long Futex(uint32_t* word, int operation, uint32_t value)
{
    return syscall(SYS_futex, word, operation, value, nullptr, nullptr, 0);
}
}

void ReportSemaphoreError(const char* verb, int errorCode)
{
    LogError(FormatString("Failed to %s a semaphore (errno:%d)\n", verb, errorCode), __LINE__);
}

bool Semaphore::TryTake()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    while ((state & kCountMask) != 0)
        if (m_State.compare_exchange_weak(state, state - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    return false;
}

void Semaphore::WaitForSignal()
{
    for (;;)
    {
        if (TryTake())
            return;
        // Announced before the count is looked at again: a signal either sees
        // the waiter or its addition is seen here, and the kernel sleeps only
        // while the count is still 0.
        const uint64_t state = m_State.fetch_add(kOneWaiter, std::memory_order_seq_cst) + kOneWaiter;
        if ((state & kCountMask) == 0 && Futex(CountWord(m_State), FUTEX_WAIT_PRIVATE, 0) != 0 && errno != EAGAIN &&
            errno != EINTR)
            ReportSemaphoreError("wait on", errno);
        m_State.fetch_sub(kOneWaiter, std::memory_order_relaxed);
    }
}

void Semaphore::Signal(int count)
{
    if (count <= 0)
        return;
    uint64_t state = m_State.load(std::memory_order_relaxed);
    do
    {
        // The count stays within its half: a signal that would overflow it adds nothing.
        if ((state & kCountMask) > kMaxCount - uint32_t(count))
        {
            ReportSemaphoreError("post to", EOVERFLOW);
            return;
        }
    } while (
        !m_State.compare_exchange_weak(state, state + uint32_t(count), std::memory_order_seq_cst, std::memory_order_relaxed));
    const uint64_t waiters = state >> 32;
    if (waiters != 0 &&
        Futex(CountWord(m_State), FUTEX_WAKE_PRIVATE, uint64_t(count) < waiters ? uint32_t(count) : uint32_t(waiters)) < 0)
        ReportSemaphoreError("post to", errno);
}

void SemaphoreLock::Lock()
{
    if (m_Count.fetch_add(1, std::memory_order_acq_rel) + 1 != 1)
        m_Semaphore.WaitForSignal();
}

void SemaphoreLock::Unlock()
{
    if (m_Count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        m_Semaphore.Signal();
}
