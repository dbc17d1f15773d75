// A source over an array of equal-sized memory blocks.
#include "Runtime/Serialization/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cstring>

// Reads an image that is scattered over equal-sized memory blocks. LockBlock turns a block index
// into a pointer range, cut short at the image's length, and ReadRange joins the pieces of the
// blocks that a request touches.
MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize)
    : m_Blocks(blocks)
    , m_Length(length)
    , m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::LockBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    // A block at or past the end may not exist in the array at all.
    size_t start = block * m_BlockSize;
    if (m_Blocks == nullptr || start >= m_Length)
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + std::min(m_BlockSize, m_Length - start);
}

void MemoryCacherReadBlocks::ReadRange(void* destination, size_t position, size_t size)
{
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t first = position / m_BlockSize;
    // Position 250 and size 20 with 256-byte blocks give first 0 and last 269 / 256 = 1, so 6
    // bytes come from block 0 and 14 from block 1. Size 0 has returned above because the
    // subtraction could wrap.
    size_t last = (position + size - 1) / m_BlockSize;
    for (size_t block = first; block <= last; ++block)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        LockBlock(block, &begin, &end);
        size_t blockStart = block * m_BlockSize;
        size_t from = std::max(position, blockStart);
        size_t to = std::min(position + size, blockStart + static_cast<size_t>(end - begin));
        if (begin != nullptr && to > from)
            std::memcpy(out + (from - position), begin + (from - blockStart), to - from);
        UnlockBlock(block);
    }
}
