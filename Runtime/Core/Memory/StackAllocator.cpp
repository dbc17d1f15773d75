// Per-thread stack arena with overflow to the TempOverflow label.
#include "Runtime/Core/Memory/StackAllocator.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// Works only for a power-of-two align, since the mask clears the low bits: 0x1009 with align 16
// gives 0x1010, and 0x1010 stays as it is.
inline uintptr_t AlignUp(uintptr_t value, size_t align) { return (value + align - 1) & ~uintptr_t(align - 1); }
}

// If the system block cannot be had, the size is 0: the range checks then fail for every request
// and pointer, and all work goes to the overflow allocator.
StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name)
    , m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize)))
    , m_BlockSize(m_Block ? blockSize : 0)
    , m_LastAlloc(nullptr)
{
    m_TotalReservedMemory = m_BlockSize;
}

StackAllocator::~StackAllocator() { LowLevelAllocator::Free(m_Block); }

BaseAllocator* StackAllocator::OverflowAllocator() { return GetMemoryManager().GetAllocator(kMemTempOverflow); }

// No top is stored. It follows from the last header's size, so resizing or popping the last
// allocation moves the top by itself.
char* StackAllocator::GetTop() const { return m_LastAlloc ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block; }

void* StackAllocator::Allocate(size_t size, size_t align)
{
    // The header's 16 bytes are rounded up to the alignment (16 for align 8, 64 for align 64), so
    // that an aligned start gives an aligned caller pointer.
    const size_t headerSpace = (align + kHeaderSize - 1) & ~(align - 1);
    const uintptr_t blockStart = reinterpret_cast<uintptr_t>(m_Block);
    const uintptr_t blockEnd = blockStart + m_BlockSize;
    const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(GetTop()), align);

    // The size test comes first so that a huge size cannot wrap the sum, and start < blockEnd
    // keeps the subtraction from going below zero. The need is header plus size, rounded up: 100
    // bytes at align 16 take (15 + 100 + 16) & ~15 = 128.
    if (size <= m_BlockSize && start >= blockStart && start < blockEnd &&
        blockEnd - start >= ((align - 1 + size + headerSpace) & ~(align - 1)))
    {
        char* ptr = reinterpret_cast<char*>(start + headerSpace);
        Header* header = HeaderOf(ptr);
        header->prev = m_LastAlloc;
        header->sizeAndFreed = size << 1;
        m_LastAlloc = ptr;
        RegisterAllocationCounters(size, kHeaderSize);
        return ptr;
    }
    return OverflowAllocator()->Allocate(size, MemoryManager::RoundAlignment(align));
}

void StackAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (ptr == m_LastAlloc)
    {
        // Counted while m_LastAlloc still names this block. Blocks the loop below passes over left
        // the counters when they were marked. With A, B, C live, freeing B only marks it; freeing
        // C then steps back over B to A.
        UnregisterAllocationCounters(SizeOf(ptr), kHeaderSize);
        // Releases made out of order are reclaimed together with the one above them.
        do
            m_LastAlloc = static_cast<char*>(HeaderOf(m_LastAlloc)->prev);
        while (m_LastAlloc != nullptr && IsFreed(m_LastAlloc));
        return;
    }
    if (InBlock(ptr))
    {
        UnregisterAllocationCounters(SizeOf(ptr), kHeaderSize);
        // A block with others above it cannot be popped, so its bytes stay in use until the top
        // comes down to it.
        HeaderOf(ptr)->sizeAndFreed |= 1;
        return;
    }
    OverflowAllocator()->Deallocate(ptr);
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (!InBlock(ptr))
        return OverflowAllocator()->Reallocate(ptr, size, MemoryManager::RoundAlignment(align));

    const size_t oldSize = SizeOf(ptr);
    const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    const uintptr_t alignedTop = AlignUp(reinterpret_cast<uintptr_t>(GetTop()), align);
    const size_t freeAfterTop = alignedTop < blockEnd ? blockEnd - alignedTop : 0;
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (align - 1)) == 0;

    // Only the last allocation may grow in place, as any other would run over the header above it.
    // A buried block may shrink, and the bytes it gives up return once it is last again. With 100
    // old bytes and 200 free, 299 fits and 300 moves.
    if ((ptr == m_LastAlloc || size <= oldSize) && aligned && size < oldSize + freeAfterTop)
    {
        Header* header = HeaderOf(ptr);
        header->sizeAndFreed = (size << 1) | (header->sizeAndFreed & 1);
        // The header stays where it is, so only the requested bytes change.
        m_TotalRequestedBytes = m_TotalRequestedBytes - oldSize + size;
        m_PeakRequestedBytes = std::max(m_PeakRequestedBytes, m_TotalRequestedBytes);
        return ptr;
    }

    // The new block may lie above the old one or in the overflow allocator. The old block is
    // released only after the copy, and stays valid when this fails.
    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, std::min(oldSize, size));
    Deallocate(ptr);
    return moved;
}

bool StackAllocator::Contains(const void* ptr)
{
    // A zero-byte allocation can sit exactly at the block's end, which InBlock leaves out.
    if (ptr != nullptr && ptr == m_LastAlloc)
        return true;
    // This is a range test: with anything live, header bytes and blocks marked as freed count as
    // contained too.
    if (m_LastAlloc != nullptr && InBlock(ptr))
        return true;
    return OverflowAllocator()->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    if (InBlock(ptr))
        return SizeOf(ptr);
    return OverflowAllocator()->GetPtrSize(ptr);
}

bool StackAllocator::SetBlockSize(size_t blockSize)
{
    // Resizing may move the block, which would leave callers' pointers and the prev links
    // dangling. On failure the old block and size stay in force.
    if (m_LastAlloc != nullptr)
        return false;
    char* block = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, blockSize));
    if (block == nullptr)
        return false;
    m_Block = block;
    m_BlockSize = blockSize;
    m_TotalReservedMemory = blockSize;
    return true;
}
