// The common case of the labelled entry points, inlined where they are
// called: a heap label of the running manager whose heap serves the request
// from the calling thread's cache. A constant label then costs no test and
// the request no call; everything else goes on in the memory manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Core/Memory/NorvaDefaultAllocator.h"
#include "Runtime/Core/Memory/internal/AllocationTraceRecorder.h"

namespace LabelledAllocation
{
// The label's allocator when it is an engine heap of the active manager;
// null for every other label, and before the manager exists.
extern constinit NorvaDefaultAllocator* g_HeapOfLabel[kMemLabelCount];

// Allocation past the common case (the alignment as the caller gave it, or
// 16 for any of 16 or less).
__attribute__((noinline)) void* AllocateOther(size_t size, size_t align, MemLabelId label, int options, const char* file,
                                              int line);
// A free of a heap label past the common case, already traced.
__attribute__((noinline)) void FreeInHeap(void* ptr, MemLabelId label);
// A free of any other label.
__attribute__((noinline)) void FreeOther(void* ptr, MemLabelId label);

__attribute__((always_inline)) inline void* Allocate(size_t size, size_t align, MemLabelId label, int options, const char* file,
                                                     int line)
{
    if (static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelCount) && align <= 16) [[likely]]
    {
        if (NorvaDefaultAllocator* heap = g_HeapOfLabel[label]) [[likely]]
        {
            if (void* ptr = heap->TryAllocateCached(size, 16)) [[likely]]
            {
                AllocationTraceRecorder::RecordAllocate(ptr, size);
                return ptr;
            }
        }
        // Every alignment up to 16 rounds to 16.
        return AllocateOther(size, 16, label, options, file, line);
    }
    return AllocateOther(size, align, label, options, file, line);
}

__attribute__((always_inline)) inline void Free(void* ptr, MemLabelId label)
{
    if (static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelCount)) [[likely]]
    {
        if (NorvaDefaultAllocator* heap = g_HeapOfLabel[label]) [[likely]]
        {
            // A null pointer fails the cached free and ends in the manager.
            AllocationTraceRecorder::RecordFree(ptr);
            // The owner's check and the block's header are two independent
            // cache misses; start the header's now. (A prefetch never faults.)
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(ptr) - 2 * sizeof(void*)));
            if (heap->TryDeallocateCached(ptr)) [[likely]]
                return;
            return FreeInHeap(ptr, label);
        }
    }
    FreeOther(ptr, label);
}
}

__attribute__((always_inline)) inline void* MallocWithLabel(size_t size, size_t align, MemLabelId label, int options,
                                                            const char* file, int line)
{
    return LabelledAllocation::Allocate(size, align, label, options, file, line);
}

__attribute__((always_inline)) inline void* NewWithLabel(size_t size, MemLabelId label, bool, size_t align, const char* file,
                                                         int line)
{
    return LabelledAllocation::Allocate(size, align, label, kAllocateOptionNone, file, line);
}

__attribute__((always_inline)) inline void FreeWithLabel(void* ptr, MemLabelId label) { LabelledAllocation::Free(ptr, label); }
