// The allocator interface every memory label is routed to, with the counters
// that all allocators keep.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();

    // Allocator objects made with new live under the NewDelete label.
    static void* operator new(size_t size);
    static void operator delete(void* ptr);
    // Placement into the manager's static arena.
    static void* operator new(size_t, void* where) { return where; }
    static void operator delete(void*, void*) {}

    // Alignments reaching an allocator are multiples of 16 (the manager rounds them).
    virtual void* Allocate(size_t size, size_t align) = 0;
    virtual void* Reallocate(void* ptr, size_t size, size_t align);
    virtual void Deallocate(void* ptr) = 0;
    virtual bool Contains(const void* ptr) = 0;
    // Deallocate when Contains holds; false (nothing done) otherwise.
    virtual bool TryDeallocate(void* ptr);
    // Whether the allocator serves the calling thread.
    virtual bool IsAssigned() const;
    virtual bool CheckIntegrity();
    virtual bool CheckPointer(const void* ptr);

    virtual size_t GetAllocatedMemorySize() const;
    // Allocated plus bookkeeping bytes.
    virtual size_t GetAllocatorSizeTotalUsed() const;
    virtual size_t GetReservedMemorySize() const;
    virtual size_t GetPeakAllocatedMemorySize() const;
    virtual void GetFreeBlockSizeHistogram(int* counters, int count);
    virtual void GetUsedBlockSizeHistogram(int* counters, int count);
    // Requested size of a live allocation; 0 when the allocator cannot tell.
    virtual size_t GetPtrSize(const void* ptr) const;
    // The allocation's header, or null for allocators without one.
    virtual void* GetAllocationHeader(const void* ptr) const;
    virtual const char* GetName() const;

    virtual void ThreadInitialize(BaseAllocator* allocator);
    virtual void ThreadCleanup();
    virtual void FrameMaintenance(bool cleanup);

    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingMemoryUsage; }
    virtual size_t GetNumberOfAllocations() const { return m_NumAllocations; }

protected:
    // Counter updates for one allocation; callers hold their own lock.
    void RegisterAllocationCounters(size_t size, size_t overhead)
    {
        m_TotalRequestedBytes += size;
        m_BookKeepingMemoryUsage += overhead;
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            m_PeakRequestedBytes = m_TotalRequestedBytes;
        ++m_NumAllocations;
    }
    void UnregisterAllocationCounters(size_t size, size_t overhead)
    {
        m_TotalRequestedBytes -= size;
        m_BookKeepingMemoryUsage -= overhead;
        --m_NumAllocations;
    }

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    size_t m_TotalRequestedBytes;
    size_t m_TotalReservedMemory;
    size_t m_BookKeepingMemoryUsage;
    size_t m_PeakRequestedBytes;
    size_t m_NumAllocations;

private:
    static std::atomic<uint32_t> s_NumAllocators;
};
