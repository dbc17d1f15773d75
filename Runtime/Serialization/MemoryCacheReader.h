// A source and a sink over one growable byte array in 256-byte blocks; neither owns the array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Serialization/CacheReaderBase.h"

enum
{
    kMemoryCacheBlockSize = 256
};

class MemoryCacheReader : public CacheReaderBase
{
public:
    explicit MemoryCacheReader(std::vector<uint8_t>& data)
        : m_Data(&data)
        , m_LockCount(0)
    {
    }
    ~MemoryCacheReader() override;

    void ReadRange(void* destination, size_t position, size_t size) override;
    // A block past the end gives a null begin.
    void LockBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockBlock(size_t block) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kMemoryCacheBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    size_t GetSourceLength() const override { return m_Data->size(); }
    void* GetAddressOfMemory() override { return m_Data->data(); }

private:
    std::vector<uint8_t>* m_Data;
    int m_LockCount;
};

class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(std::vector<uint8_t>& data)
        : m_Data(&data)
        , m_LockCount(0)
    {
    }
    ~MemoryCacheWriter() override;

    // Sets the array's size and trims its capacity to it.
    bool FinishWriting(size_t finalSize) override;
    // Grows the array to hold the whole block.
    int LockBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockBlock(size_t block) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kMemoryCacheBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    size_t GetSourceLength() const override { return m_Data->size(); }

private:
    std::vector<uint8_t>* m_Data;
    int m_LockCount;
};
