// Base behaviour of the allocator interface.
#include "Runtime/Core/Memory/BaseAllocator.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

// Constant-initialised, so allocators built during static set-up see it ready.
std::atomic<uint32_t> BaseAllocator::s_NumAllocators{0};

// The identifier is the old count plus one, so the first allocator gets 1 and 0 is not handed out
// until the counter wraps. Only the name's pointer is kept: the string must outlive the allocator.
BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(s_NumAllocators.fetch_add(1) + 1)
    , m_TotalRequestedBytes(0)
    , m_TotalReservedMemory(0)
    , m_BookKeepingMemoryUsage(0)
    , m_PeakRequestedBytes(0)
    , m_NumAllocations(0)
{
}

BaseAllocator::~BaseAllocator() {}

// The label must match the one in operator delete below, which frees under kMemNewDelete too.
void* BaseAllocator::operator new(size_t size) { return NewWithLabel(size, kMemNewDelete, true, 16, __FILE__, __LINE__); }

void BaseAllocator::operator delete(void* ptr) { FreeWithLabel(ptr, kMemNewDelete); }

// Without an override every request fails and the old block stays as it was.
void* BaseAllocator::Reallocate(void*, size_t, size_t) { return nullptr; }
// Contains decides first, so Deallocate is not called with a pointer the allocator disowns.
bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

bool BaseAllocator::IsAssigned() const { return true; }
bool BaseAllocator::CheckIntegrity() { return true; }
bool BaseAllocator::CheckPointer(const void*) { return true; }
size_t BaseAllocator::GetAllocatedMemorySize() const { return m_TotalRequestedBytes; }
size_t BaseAllocator::GetAllocatorSizeTotalUsed() const { return m_TotalRequestedBytes + m_BookKeepingMemoryUsage; }
size_t BaseAllocator::GetReservedMemorySize() const { return m_TotalReservedMemory; }
size_t BaseAllocator::GetPeakAllocatedMemorySize() const { return m_PeakRequestedBytes; }
// The histogram defaults leave the counters untouched, so a caller that reads them must have set
// them beforehand.
void BaseAllocator::GetFreeBlockSizeHistogram(int*, int) {}
void BaseAllocator::GetUsedBlockSizeHistogram(int*, int) {}
size_t BaseAllocator::GetPtrSize(const void*) const { return 0; }
void* BaseAllocator::GetAllocationHeader(const void*) const { return nullptr; }
const char* BaseAllocator::GetName() const { return m_Name; }
void BaseAllocator::ThreadInitialize(BaseAllocator*) {}
void BaseAllocator::ThreadCleanup() {}
void BaseAllocator::FrameMaintenance(bool) {}
