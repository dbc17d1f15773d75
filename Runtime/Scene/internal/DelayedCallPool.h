// The block pool ("mempoolalloc") that the delayed call queue takes its nodes from.
#pragma once

#include <cstddef>
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryPool.h"

// A pool of blockSize-byte blocks in 32768-byte chunks, registered with the
// process's pool list (which owns it).
MemoryPool* CreateDelayedCallPool(int blockSize);

// One pool per node size, made on first use (thread-safe) and never freed.
template<size_t BlockSize>
MemoryPool& GetDelayedCallPool()
{
    static MemoryPool* s_Pool = CreateDelayedCallPool(static_cast<int>(BlockSize));
    return *s_Pool;
}

template<class T>
struct DelayedCallPoolAllocator
{
    typedef T value_type;

    DelayedCallPoolAllocator() = default;
    template<class U>
    DelayedCallPoolAllocator(const DelayedCallPoolAllocator<U>&)
    {
    }

    T* allocate(size_t count)
    {
        // Tree nodes come one at a time; anything else takes ordinary memory.
        if (count == 1)
            return static_cast<T*>(GetDelayedCallPool<sizeof(T)>().Allocate());
        return static_cast<T*>(NORVA_MALLOC(kMemPoolAlloc, count * sizeof(T)));
    }
    void deallocate(T* p, size_t count)
    {
        if (count == 1)
            GetDelayedCallPool<sizeof(T)>().Deallocate(p);
        else
            NORVA_FREE(kMemPoolAlloc, p);
    }

    template<class U>
    bool operator==(const DelayedCallPoolAllocator<U>&) const
    {
        return true;
    }
    template<class U>
    bool operator!=(const DelayedCallPoolAllocator<U>&) const
    {
        return false;
    }
};
