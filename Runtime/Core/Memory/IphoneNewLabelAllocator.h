// The global operator new's allocator: the plain system heap, without counters.
#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name = "IOS new_delete");

    // The system heap's natural 16-byte alignment applies; align is not passed on.
    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    // True for a live block of the system heap.
    bool Contains(const void* ptr) override;
    // The block size the system heap reports (at least the requested size).
    virtual size_t GetSystemBlockSize(const void* ptr) const;
};
