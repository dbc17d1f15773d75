// A reference-counted object that the main thread and a render worker may both
// hold: the count starts at 1, changes atomically, and the last release deletes.
#pragma once

#include <atomic>

class ThreadSharedObject
{
public:
    ThreadSharedObject()
        : m_RefCount(1)
    {
    }
    virtual ~ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        // The last holder must see every write the others made before deleting.
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int> m_RefCount;
};
