// An STL allocator that takes its memory from one memory label, so standard
// containers inside engine types are counted under the right label.
#pragma once

#include <cstddef>
#include "Runtime/Core/Memory/MemoryMacros.h"

template<class T, MemLabelIdentifier Label>
struct LabelAllocator
{
    typedef T value_type;
    template<class U>
    struct rebind
    {
        typedef LabelAllocator<U, Label> other;
    };

    LabelAllocator() = default;
    template<class U>
    LabelAllocator(const LabelAllocator<U, Label>&)
    {
    }

    T* allocate(size_t n)
    {
        return static_cast<T*>(NORVA_MALLOC_ALIGNED(Label, n * sizeof(T), alignof(T) > 16 ? alignof(T) : 16));
    }
    void deallocate(T* p, size_t) { NORVA_FREE(Label, p); }

    template<class U>
    bool operator==(const LabelAllocator<U, Label>&) const
    {
        return true;
    }
    template<class U>
    bool operator!=(const LabelAllocator<U, Label>&) const
    {
        return false;
    }
};
