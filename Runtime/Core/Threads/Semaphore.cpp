// POSIX semaphores behind the engine's Semaphore, and the contention-only SemaphoreLock.
#include "Runtime/Core/Threads/Semaphore.h"

#include <cerrno>
#include "Runtime/Core/Logging/LogAssert.h"

void ReportSemaphoreError(const char* verb, int errorCode)
{
    LogError(FormatString("Failed to %s a semaphore (errno:%d)\n", verb, errorCode), __LINE__);
}

Semaphore::Semaphore()
{
    m_Created = sem_init(&m_Semaphore, 0, 0) == 0;
    if (!m_Created)
        ReportSemaphoreError("open", errno);
}

Semaphore::~Semaphore()
{
    if (m_Created && sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreError("close", errno);
}

void Semaphore::WaitForSignal()
{
    int result;
    // A signal handler interrupting the wait is not a failure: wait again.
    do
        result = sem_wait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        ReportSemaphoreError("wait on", errno);
}

void Semaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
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
