// A source over an image held as an array of equal-sized memory blocks; owns nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include "Runtime/Serialization/CacheReaderBase.h"

// Presents separate memory blocks as one continuous source, addressed by position or by block
// index, with the block array and its memory left to the caller.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize);

    void ReadRange(void* destination, size_t position, size_t size) override;
    void LockBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    // Locks hand out the caller's memory and keep no count, so there is nothing to release.
    void UnlockBlock(size_t block) override {}
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return "none"; }
    size_t GetSourceLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    // Total bytes over all blocks, not the number of blocks.
    size_t m_Length;
    size_t m_BlockSize;
};
