// Kinemo allocators: blocks carry their own header (next, data begin, capacity)
// with the data at the first 16-byte boundary after it.
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace kinemo
{
namespace memory
{
namespace
{
// Hands out aligned memory from three sources behind one interface: the labelled engine heap, a
// growing chain of blocks, and a caller's buffer. The chain and the buffer both advance a cursor
// after AlignUp rounds it up to the next multiple of a power-of-two alignment, and neither takes
// single allocations back. In the chain only the tail block is filled, so the cursor must point
// into it.
uint8_t* AlignUp(uint8_t* p, uint32_t alignment)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    return p + ((uintptr_t(alignment) - 1) & (0 - address));
}

// Header plus the worst alignment padding of the data.
const uint32_t kBlockOverhead = 12 + 15;
}

void* KinemoAllocator::Allocate(uint32_t size, uint32_t alignment)
{
    return MallocWithLabel(size, alignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, "", 0);
}

void KinemoAllocator::Deallocate(void* pointer) { FreeWithLabel(pointer, m_Label); }

ChainedAllocator::Block* ChainedAllocator::MakeBlock(uint32_t capacity)
{
    const size_t total = size_t(capacity) + kBlockOverhead + sizeof(Block);
    void* memory = MallocWithLabel(total, 16, kMemAnimation, kAllocateOptionReturnNullIfOutOfMemory, "", 0);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->capacity = capacity;
    block->dataBegin = AlignUp(static_cast<uint8_t*>(memory) + sizeof(Block), 16);
    return block;
}

bool ChainedAllocator::EnsureFirstBlock()
{
    if (m_First != nullptr)
        return true;
    Block* block = MakeBlock(m_BlockSize);
    if (block == nullptr)
        return false;
    m_First = m_Tail = block;
    m_Current = block->dataBegin;
    return true;
}

void* ChainedAllocator::Allocate(uint32_t size, uint32_t alignment)
{
    if (!EnsureFirstBlock())
        return nullptr;
    const uint8_t* end = m_Tail->dataBegin + m_Tail->capacity;
    // The test allows for worst-case padding, so 16 bytes at alignment 16 need 31 free even when
    // the cursor is already aligned. What is left of the old tail is not used again.
    if (uint64_t(end - m_Current) < uint64_t(size) + alignment - 1)
    {
        Block* block = MakeBlock(size > m_BlockSize ? size : m_BlockSize);
        if (block == nullptr)
            return nullptr;
        m_Tail->next = block;
        m_Tail = block;
        m_Current = block->dataBegin;
    }
    uint8_t* result = AlignUp(m_Current, alignment);
    m_Current = result + size;
    return result;
}

void* ChainedAllocator::Reserve(uint32_t size)
{
    if (size == 0)
        return nullptr;
    // The first block gets exactly the reserved size; later ones get at least the block size.
    Block* block = MakeBlock(m_First == nullptr ? size : (size > m_BlockSize ? size : m_BlockSize));
    if (block == nullptr)
        return nullptr;
    if (m_First == nullptr)
        m_First = block;
    else
        m_Tail->next = block;
    m_Tail = block;
    m_Current = block->dataBegin;
    // This is the block's header, good for a null test; writing through it would destroy the chain
    // link.
    return block;
}

void ChainedAllocator::Reset()
{
    Block* block = m_First;
    while (block != nullptr)
    {
        // The link is read before the block holding it is freed.
        Block* next = block->next;
        FreeWithLabel(block, kMemAnimation);
        block = next;
    }
    m_First = m_Tail = nullptr;
    m_Current = nullptr;
}

int ChainedAllocator::GetBlockCount() const
{
    int count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

void* InPlaceAllocator::Allocate(uint32_t size, uint32_t alignment)
{
    uint8_t* p = AlignUp(m_Current, alignment);
    // Failure leaves the cursor alone, so a smaller request may still fit. In an aligned 64-byte
    // buffer with 20 bytes used, 32 bytes at alignment 16 start at 32 and just fit.
    if (p < m_Begin || uint64_t(p - m_Begin) + size > m_Size)
        return nullptr;
    m_Current = p + size;
    return p;
}
}
}
