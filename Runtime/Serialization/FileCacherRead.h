// A file read through a small cache of fixed-size blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include "Runtime/Core/Files/File.h"
#include "Runtime/Serialization/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    // Reports "Could not open file %s for read" when the file cannot be opened;
    // the object still exists and answers the length taken here.
    FileCacherRead(const std::string& path, size_t blockSize, size_t maxCachedBlocks);
    ~FileCacherRead() override;

    void ReadRange(void* destination, size_t position, size_t size) override;
    void LockBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockBlock(size_t block) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return m_Path; }
    size_t GetSourceLength() const override { return m_FileSize; }

    // Number of blocks held in memory right now.
    size_t GetCachedBlockCount() const { return m_Blocks.size(); }
    bool IsBlockCached(size_t block) const { return m_Blocks.count(block) != 0; }

private:
    struct CacheBlock
    {
        uint8_t* data;
        size_t block;
        int lockCount;
        uint32_t lastUse;
    };

    void EvictOneBlock();
    // The cached block or end; remembers the last one found.
    std::map<size_t, CacheBlock>::iterator FindBlock(size_t block);
    size_t BytesInBlock(size_t block) const;

    std::map<size_t, CacheBlock> m_Blocks;
    std::map<size_t, CacheBlock>::iterator m_LastFound;
    size_t m_BlockSize;
    size_t m_MaxCachedBlocks;
    uint32_t m_UseClock;
    size_t m_FileSize;
    std::string m_Path;
    File m_File;
};
