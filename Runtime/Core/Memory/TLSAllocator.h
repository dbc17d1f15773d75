// The temp allocator of every thread: one object that forwards each call to the
// calling thread's own StackAllocator, found through a thread-local slot.
#pragma once

#include <atomic>
#include "Runtime/Core/Memory/BaseAllocator.h"

class StackAllocator;

class TLSAllocator final : public BaseAllocator
{
public:
    // Threads whose stack allocators count in the statistics.
    static constexpr int kMaxThreadTempAllocators = 128;

    // A second instance is reported; all instances share the one thread-local slot.
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    // Null when the calling thread has no stack allocator.
    void* Allocate(size_t size, size_t align) override;
    // Null when the pointer is not the calling thread's temp memory.
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    // Frees the pointer when it is the calling thread's temp memory; false otherwise.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool IsAssigned() const override;
    bool CheckIntegrity() override;
    size_t GetPtrSize(const void* ptr) const override;

    // Sums over the threads' stack allocators.
    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedMemorySize() const override;

    // Makes allocator (a StackAllocator) the calling thread's temp allocator.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Destroys the calling thread's stack allocator (freed with label Manager).
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    StackAllocator* GetCurrentAllocator() const;

private:
    bool OwnsTempMemory(StackAllocator* stack, const void* ptr) const;

    std::atomic<StackAllocator*> m_ThreadTempAllocators[kMaxThreadTempAllocators];
};
