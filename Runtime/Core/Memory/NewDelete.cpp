// The process-wide operator new and delete, routed through the memory manager
// under the NewDelete label. Left out when the sanitizers own the heap.
#if !defined(NORVA_NO_GLOBAL_NEW_DELETE)

#include <new>
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
inline void* NewAllocate(size_t size, const char* file)
{
    return GetMemoryManager().Allocate(size, 16, kMemNewDelete, kAllocateOptionNone, file, 0);
}

inline void* NewAllocateOrThrow(size_t size, const char* file)
{
    // A zero-byte request still gets a distinct block.
    void* ptr = NewAllocate(size == 0 ? 4 : size, file);
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

inline void DeleteFree(void* ptr) { GetMemoryManager().Deallocate(ptr, kMemNewDelete); }
}

void* operator new(size_t size) { return NewAllocateOrThrow(size, "Overloaded New"); }
void* operator new[](size_t size) { return NewAllocateOrThrow(size, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewAllocate(size, "Overloaded New"); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewAllocate(size, "Overloaded New[]"); }

void operator delete(void* ptr) noexcept { DeleteFree(ptr); }
void operator delete[](void* ptr) noexcept { DeleteFree(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { DeleteFree(ptr); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { DeleteFree(ptr); }
void operator delete(void* ptr, size_t) noexcept { DeleteFree(ptr); }
void operator delete[](void* ptr, size_t) noexcept { DeleteFree(ptr); }

#endif
