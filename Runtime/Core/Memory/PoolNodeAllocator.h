// Standard-container allocator that takes single nodes from a fixed-size block
// pool; anything larger than a block goes to the pool's label instead.
#pragma once

#include <cstddef>
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryPool.h"

template<class T>
class PoolNodeAllocator
{
public:
    typedef T value_type;

    explicit PoolNodeAllocator(MemoryPool* pool)
        : m_Pool(pool)
    {
    }
    template<class U>
    PoolNodeAllocator(const PoolNodeAllocator<U>& other)
        : m_Pool(other.GetPool())
    {
    }

    T* allocate(size_t count)
    {
        // The choice depends only on the type and count, so deallocate makes the same one.
        if (UsesPool(count))
            return static_cast<T*>(m_Pool->Allocate());
        return static_cast<T*>(MallocWithLabel(count * sizeof(T), alignof(T) > 16 ? alignof(T) : 16, m_Pool->GetLabel(),
                                               kAllocateOptionNone, __FILE__, __LINE__));
    }

    void deallocate(T* pointer, size_t count)
    {
        if (UsesPool(count))
            m_Pool->Deallocate(pointer);
        else
            FreeWithLabel(pointer, m_Pool->GetLabel());
    }

    MemoryPool* GetPool() const { return m_Pool; }
    template<class U>
    bool operator==(const PoolNodeAllocator<U>& other) const
    {
        return m_Pool == other.GetPool();
    }
    template<class U>
    bool operator!=(const PoolNodeAllocator<U>& other) const
    {
        return m_Pool != other.GetPool();
    }

private:
    bool UsesPool(size_t count) const
    {
        return count == 1 && sizeof(T) <= static_cast<size_t>(m_Pool->GetBlockSize()) && alignof(T) <= 8;
    }

    MemoryPool* m_Pool;
};
