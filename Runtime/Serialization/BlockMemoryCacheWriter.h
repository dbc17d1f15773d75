// A sink that writes into a list of 256-byte blocks it owns (used to clone objects).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Serialization/CacheReaderBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum
    {
        kBlockSize = 256
    };

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    // Records the size and keeps size / 256 + 1 blocks.
    bool FinishWriting(size_t finalSize) override;
    int LockBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockBlock(size_t block) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    size_t GetSourceLength() const override { return m_Size; }

    // For reading the clone back with MemoryCacherReadBlocks(blocks, size, 256).
    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    size_t m_Size;
    int m_LockCount;
    MemLabelId m_Label;
    std::vector<uint8_t*> m_Blocks;
};
