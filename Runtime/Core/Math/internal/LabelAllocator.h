// STL allocator drawing from one memory label (growable arrays inside math values).
#pragma once

#include <cstddef>
#include "Runtime/Core/Memory/MemoryMacros.h"

// Gives a container its storage from one memory label fixed at compile time; it holds no state, so
// instances of the same Label compare equal and may free each other's blocks.
template<class T, MemLabelIdentifier Label>
struct MathLabelAllocator
{
    typedef T value_type;
    template<class U> struct rebind { typedef MathLabelAllocator<U, Label> other; };

    MathLabelAllocator() = default;
    template<class U> MathLabelAllocator(const MathLabelAllocator<U, Label>&) {}

    // Alignment never drops below 16.
    T* allocate(size_t n) { return static_cast<T*>(NORVA_MALLOC_ALIGNED(Label, n * sizeof(T), alignof(T) > 16 ? alignof(T) : 16)); }
    void deallocate(T* p, size_t) { NORVA_FREE(Label, p); }

    template<class U> bool operator==(const MathLabelAllocator<U, Label>&) const { return true; }
    template<class U> bool operator!=(const MathLabelAllocator<U, Label>&) const { return false; }
};
