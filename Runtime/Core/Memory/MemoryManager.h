// The memory manager: maps every memory label to an allocator, gives each thread
// its temp allocator, and reports statistics and out-of-memory failures.
#pragma once

#include <cstddef>
#include <string>
#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

class BaseAllocator;
class DynamicHeapAllocator;
class NorvaDefaultAllocator;
class TLSAllocator;

// Temp block sizes of the main thread, the preload thread and every other thread.
const size_t kMainThreadTempAllocatorSize = 512 * 1024;
const size_t kPreloadThreadTempAllocatorSize = 256 * 1024;
const size_t kDefaultThreadTempAllocatorSize = 64 * 1024;

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;

    // Built in the static arena by GetMemoryManager; every label starts on the fallback allocator.
    MemoryManager();

    // Options: kAllocateOption* bits. Alignments are rounded up to a multiple of 16.
    void* Allocate(size_t size, size_t align, MemLabelId label, int options = kAllocateOptionNone, const char* file = nullptr,
                   int line = 0);
    void* Reallocate(void* ptr, size_t size, size_t align, MemLabelId label, int options = kAllocateOptionNone,
                     const char* file = nullptr, int line = 0);
    void Deallocate(void* ptr, MemLabelId label);
    // Frees through whichever allocator owns the pointer.
    void DeallocateByAddress(void* ptr);

    // Null for kMemLabelCount (no label).
    BaseAllocator* GetAllocator(MemLabelId label) const;
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);

    // Builds the engine allocators and routes the labels to them; main thread, once.
    void InitializeDefaultAllocators();
    // Gives the calling thread its temp allocator; tempSize 0 takes the default.
    void ThreadInitialize(size_t tempSize = 0);
    // Takes the calling thread's temp allocator back; on the main thread also
    // tears the engine allocators down and returns every label to the fallback.
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);
    // Resizes the calling thread's temp block; the thread must hold no temp memory.
    void SetTempAllocatorSize(size_t size);

    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();
    size_t GetTotalUnusedReservedMemory();
    void AppendMemoryOverview(std::string& out);

    bool IsActive() const { return m_IsActive; }
    bool IsInitialized() const { return m_IsInitialized; }
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAt(int index) const { return m_Allocators[index]; }
    TLSAllocator* GetTempAllocator() const { return m_TempAllocator; }
    DynamicHeapAllocator* GetFallbackAllocator() const { return m_InitialFallbackAllocator; }

    // ((align - 1) | 15) + 1: every allocator sees multiples of 16.
    static size_t RoundAlignment(size_t align) { return ((align - 1) | 15) + 1; }

private:
    template<class Text>
    void AppendMemoryOverviewTo(Text& out);
    friend void* LabelledAllocation::AllocateOther(size_t size, size_t align, MemLabelId label, int options, const char* file,
                                                   int line);
    friend void LabelledAllocation::FreeInHeap(void* ptr, MemLabelId label);
    // Allocate for the temp label, an inactive manager or no label.
    __attribute__((noinline)) void* AllocateRouted(size_t size, size_t align, MemLabelId label, int options, const char* file,
                                                   int line);
    // The out-of-memory report unless the options ask for null; returns null.
    __attribute__((noinline, cold)) void* AllocationFailed(size_t size, size_t align, MemLabelId label, int options,
                                                           const char* file, int line);
    friend void OutOfMemoryError(size_t size, size_t align, MemLabelId label, int line, const char* file);

    int m_NumAllocators;
    BaseAllocator* m_Allocators[kMaxAllocators];
    bool m_IsInitialized;
    bool m_IsActive;
    TLSAllocator* m_TempAllocator;
    DynamicHeapAllocator* m_InitialFallbackAllocator;
    BaseAllocator* m_AllocatorMap[kMemLabelCount];
};

// The one manager, created on first call from a static arena (no heap needed).
MemoryManager& GetMemoryManager();

// Per-thread set-up and clean-up, called at every engine thread's start and end.
void ThreadInitializeMemory(size_t tempSize = 0);
void ThreadCleanupMemory();

// Writes the out-of-memory report to the console and the log.
void OutOfMemoryError(size_t size, size_t align, MemLabelId label, int line, const char* file);

// Tracks memory obtained outside the allocators (graphics memory), to catch an
// address registered twice. realPtr null means the address itself.
void RegisterAllocation(const void* ptr, size_t size, const void* realPtr, const char* file, int line);
void UnregisterAllocation(const void* ptr);
