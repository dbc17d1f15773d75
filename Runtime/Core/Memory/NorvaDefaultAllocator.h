// The normal engine heap: system-heap blocks with an allocation header, every
// live pointer recorded in a pointer table so that ownership can be answered.
// Allocate, Deallocate and Contains take no lock: the table is lock-free and
// the counters are kept per thread.
#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/internal/AllocationCounters.h"
#include "Runtime/Core/Memory/internal/AllocatorPointerTable.h"

class NorvaDefaultAllocator : public BaseAllocator
{
public:
    explicit NorvaDefaultAllocator(const char* name);
    // Live blocks are not released; the pointer table is.
    ~NorvaDefaultAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    // True only for the 16-byte granule holding a live allocation's pointer.
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    void* GetAllocationHeader(const void* ptr) const override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    size_t GetNumberOfAllocations() const override;

private:
    // Counters and table entry of one allocation. False when the table could
    // not grow (nothing recorded).
    bool RegisterAllocation(const void* ptr, size_t size);
    void UnregisterAllocation(const void* ptr, size_t size);
    // Reallocation into a new block; null (old block kept) on failure.
    void* MoveBlock(void* ptr, size_t oldSize, size_t size, size_t align);

    AllocatorPointerTable m_PointerTable;
    AllocationCounters m_Counters;
};
