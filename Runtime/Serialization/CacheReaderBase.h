// Block-cached byte sources and sinks: the abstract bases behind every
// serialized read and write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A source hands out fixed-size blocks; the last block may be shorter.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}
    // Copies straight from the source, bypassing the block cache.
    virtual void ReadRange(void* destination, size_t position, size_t size) = 0;
    // Makes block `block` available: [begin, end) are its valid bytes.
    virtual void LockBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockBlock(size_t block) = 0;
    virtual size_t GetBlockSize() const = 0;
    virtual std::string GetSourceName() const = 0;
    virtual size_t GetSourceLength() const = 0;
    // The whole source in memory, where supported; otherwise reports and returns null.
    virtual void* GetAddressOfMemory();
};

// A sink hands out fixed-size blocks to write into.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}
    virtual bool FinishWriting(size_t finalSize) = 0;
    // No meaning in this engine: both writers answer false.
    virtual bool CompleteWriting() { return false; }
    // Returns the new lock count.
    virtual int LockBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockBlock(size_t block) = 0;
    virtual size_t GetBlockSize() const = 0;
    virtual std::string GetSourceName() const = 0;
    // Bytes written so far (the final size after FinishWriting).
    virtual size_t GetSourceLength() const = 0;
    virtual void* GetAddressOfMemory();
};
