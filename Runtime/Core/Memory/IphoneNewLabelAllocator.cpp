// System-heap allocator for the NewDelete label.
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

#include "Runtime/Core/Memory/internal/SystemHeap.h"

// Forwards each request straight to SystemHeap and keeps no record of its own, so ownership and
// size are answered by asking that heap for a pointer's block size, and a size of zero means the
// block is not its own.
IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t) { return SystemHeap::Malloc(size); }

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, size_t) { return SystemHeap::Realloc(ptr, size); }

void IphoneNewLabelAllocator::Deallocate(void* ptr) { SystemHeap::Free(ptr); }

bool IphoneNewLabelAllocator::Contains(const void* ptr) { return SystemHeap::BlockSize(ptr) != 0; }

size_t IphoneNewLabelAllocator::GetSystemBlockSize(const void* ptr) const { return SystemHeap::BlockSize(ptr); }
