// The receivers of a web stream's payload: they turn payload bytes (LZMA or stored)
// into the decoded data, whose directory names the bundle's files. The memory kinds
// keep the data in 102400-byte blocks that serialized files read in place.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"

struct WebStreamFileEntry
{
    std::string name;
    uint32_t end = 0;
    uint8_t** blocks = nullptr; // the memory kinds' block table, null for the disk-cache kinds
    uint32_t begin = 0;
};

enum
{
    kWebStreamDataBlockSize = 102400,
    // The directory lies within the decoded data's first block.
    kWebStreamDirectoryMaxSize = kWebStreamDataBlockSize,
};

enum WebStreamDirectoryResult
{
    kWebStreamDirectoryRead = 0,
    kWebStreamDirectoryIncomplete = 1, // the bytes end inside the directory
    kWebStreamDirectoryBadName = 2,    // a name that cannot be a file name
};

// Parses the directory from the first available bytes of the decoded data (at most
// kWebStreamDirectoryMaxSize are looked at). Entries whose range ends after produced
// bytes are left out; names holding "/", "\" or "..", and empty names, are refused.
WebStreamDirectoryResult ParseWebStreamDirectory(const uint8_t* bytes, size_t available, uint64_t produced, uint8_t** blocks,
                                                 std::vector<WebStreamFileEntry>& out);
bool IsSafeBundleFileName(const std::string& name);

// CRC-32 (IEEE 802.3, as zlib computes it) chained over every entry's bytes in order.
uint32_t ComputeDirectoryCRC(const std::vector<WebStreamFileEntry>& directory, uint8_t* const* blocks);

class WebStreamFile
{
public:
    enum Kind
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressedMemory = 2,
        kUncompressedDiskCache = 3,
    };
    static const int64_t kUnknownSize = -1;

    WebStreamFile() = default;
    WebStreamFile(const WebStreamFile&) = delete;
    WebStreamFile& operator=(const WebStreamFile&) = delete;
    virtual ~WebStreamFile() = default;

    virtual void AddFile(const std::string& name, uint32_t begin, uint32_t end);
    // All payload bytes were written.
    virtual void End() = 0;
    virtual void Abort() = 0;
    virtual void Write(const uint8_t* bytes, size_t count) = 0;
    virtual Kind GetKind() const = 0;
    // The decoded size the header announced; kUnknownSize when it announced none.
    virtual int64_t GetExpectedSize() const = 0;
    virtual uint64_t GetProcessedSize() const = 0;
    // Memory kinds: re-reads the directory from the data decoded so far. An incomplete
    // directory is an error only when final.
    virtual bool ReadDirectory(bool /*final*/) { return false; }

    std::vector<WebStreamFileEntry> GetDirectory();
    std::string GetError();
    bool HasError();
    void SetError(const std::string& message);
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }

protected:
    Mutex m_Mutex; // the directory and the error message
    std::vector<WebStreamFileEntry> m_Directory;
    std::string m_Error;
    uint32_t m_ExpectedCRC = 0;
};

// Decoded data in consecutive 102400-byte blocks, allocated as the bytes arrive; the
// table of block pointers never moves once reserved for the announced size.
class WebStreamBlockImage
{
public:
    ~WebStreamBlockImage();
    void Reserve(uint64_t size);
    // Copies the bytes to their position; false when a block could not be allocated.
    bool Write(uint64_t position, const uint8_t* bytes, size_t count);
    uint8_t** GetBlocks() { return m_Blocks.empty() ? nullptr : m_Blocks.data(); }
    uint8_t* GetFirstBlock() { return m_Blocks.empty() ? nullptr : m_Blocks[0]; }

private:
    std::vector<uint8_t*> m_Blocks;
};

// LZMA1 payload ("NorvaWeb"): the 13-byte stand-alone header, then the compressed data.
class CompressedWebStreamFile : public WebStreamFile
{
public:
    CompressedWebStreamFile();
    ~CompressedWebStreamFile() override;
    void Write(const uint8_t* bytes, size_t count) override;
    int64_t GetExpectedSize() const override { return m_HaveHeader ? int64_t(m_DecompressedSize) : kUnknownSize; }
    uint64_t GetProcessedSize() const override { return m_DecompressedCount.load(std::memory_order_acquire); }

protected:
    // Takes the decoded bytes that follow the ones taken so far; false after setting an error.
    virtual bool WriteDecompressed(const uint8_t* bytes, size_t count) = 0;
    void ReleaseDecoder();
    uint32_t GetDecompressedSize() const { return m_DecompressedSize; }

private:
    struct Decoder;
    Decoder* m_Decoder = nullptr;
    std::vector<uint8_t> m_HeaderBytes; // the LZMA header while it arrives in pieces
    bool m_HaveHeader = false;
    uint32_t m_DecompressedSize = 0;
    std::atomic<uint64_t> m_DecompressedCount{0};
};

class CompressedWebStreamFileMemory : public CompressedWebStreamFile
{
public:
    Kind GetKind() const override { return kCompressedMemory; }
    void End() override;
    void Abort() override { ReleaseDecoder(); }
    bool ReadDirectory(bool final) override;

private:
    bool WriteDecompressed(const uint8_t* bytes, size_t count) override;
    WebStreamBlockImage m_Image;
    bool m_Reserved = false;
};

// Stored payload ("NorvaRaw").
class UncompressedWebStreamFile : public WebStreamFile
{
public:
    explicit UncompressedWebStreamFile(int64_t expectedSize)
        : m_ExpectedSize(expectedSize)
    {
    }
    int64_t GetExpectedSize() const override { return m_ExpectedSize; }
    uint64_t GetProcessedSize() const override { return m_ProcessedSize.load(std::memory_order_acquire); }

protected:
    // Counts the bytes; false (after the error log) when they pass the expected size.
    bool AcceptWrite(size_t count);

    int64_t m_ExpectedSize;
    std::atomic<uint64_t> m_ProcessedSize{0};
};

class UncompressedWebStreamFileMemory : public UncompressedWebStreamFile
{
public:
    explicit UncompressedWebStreamFileMemory(int64_t expectedSize);
    Kind GetKind() const override { return kUncompressedMemory; }
    void Write(const uint8_t* bytes, size_t count) override;
    void End() override;
    void Abort() override {}
    bool ReadDirectory(bool final) override;

private:
    WebStreamBlockImage m_Image;
    std::atomic<uint64_t> m_Stored{0};
};

// Frees the shared LZMA dictionary buffer (engine shut-down).
void ReleaseSharedLZMADictionary();
