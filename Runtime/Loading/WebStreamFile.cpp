// Payload receivers of web streams: LZMA decoding, the in-memory decoded image, the
// directory and the CRC check.
#include "Runtime/Loading/WebStreamFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <lzma.h>
#include <mutex>
#include <zlib.h>
#include "Platform/Web/DownloadLimits.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/WebStreamHeader.h"

namespace
{
// Receives a web stream's payload and turns it into a list of files. Compressed data runs through
// an LZMA decoder that hands its output to WriteDecompressed; plain data is stored as it comes.
// The memory kinds keep the bytes in separately allocated blocks and can parse the directory at
// the front repeatedly, so a file is listed once its last byte is there. End does a last, strict
// parse and the CRC check. A mutex guards the directory, the error text and the blocks, while
// atomic counts tell how far the data has come.
const size_t kLZMAHeaderSize = 13;
const size_t kDecompressBufferSize = 262144;
const size_t kSharedDictionarySize = 8388608;

// One stream at a time decodes with the shared 8 MiB dictionary; others use the heap.
struct SharedDictionary
{
    std::mutex mutex;
    void* buffer = nullptr;
    bool inUse = false;
};
// Never deleted, so a decoder released during program exit still finds the mutex and the buffer.
SharedDictionary& GetSharedDictionary()
{
    static SharedDictionary* dictionary = new SharedDictionary();
    return *dictionary;
}

// A request gets the shared buffer only if it is for exactly 8388608 bytes and no other stream
// holds the buffer. When it is taken, or its first allocation fails, the request falls through to
// the heap.
void* AllocateLZMA(void*, size_t count, size_t size)
{
    const size_t bytes = count * size;
    if (bytes == kSharedDictionarySize)
    {
        SharedDictionary& shared = GetSharedDictionary();
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (!shared.inUse)
        {
            if (shared.buffer == nullptr)
                shared.buffer = std::malloc(kSharedDictionarySize);
            if (shared.buffer != nullptr)
            {
                shared.inUse = true;
                return shared.buffer;
            }
        }
    }
    return std::malloc(bytes);
}

// The pointer alone tells where the memory came from. The shared buffer is only marked unused and
// stays allocated for the next stream.
void FreeLZMA(void*, void* pointer)
{
    SharedDictionary& shared = GetSharedDictionary();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (pointer != nullptr && pointer == shared.buffer)
        {
            shared.inUse = false;
            return;
        }
    }
    std::free(pointer);
}

const lzma_allocator kLZMAAllocator = {&AllocateLZMA, &FreeLZMA, nullptr};

const char kDirectoryError[] = "Invalid Norva Web File (Can't read Directory).";
}

// Does nothing while a decoder holds the buffer; a later call can still free it.
void ReleaseSharedLZMADictionary()
{
    SharedDictionary& shared = GetSharedDictionary();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (!shared.inUse)
    {
        std::free(shared.buffer);
        shared.buffer = nullptr;
    }
}

// Names are joined to a folder path when files go to the cache, so a name that leads to another
// folder must not pass. ".." is refused anywhere, which means that "a..b" fails too.
bool IsSafeBundleFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos && name.find("..") == std::string::npos;
}

// The layout is a big-endian 32-bit count, then for each file a name ending in a zero byte, a
// 32-bit offset and a 32-bit size. The list is rebuilt on each call and may be partly filled when
// the result is not kWebStreamDirectoryRead. Files that end beyond the produced size are left out
// without an error.
WebStreamDirectoryResult ParseWebStreamDirectory(const uint8_t* bytes, size_t available, uint64_t produced, uint8_t** blocks,
                                                 std::vector<WebStreamFileEntry>& out)
{
    out.clear();
    available = std::min<size_t>(available, kWebStreamDirectoryMaxSize);
    if (bytes == nullptr || available < 4)
        return kWebStreamDirectoryIncomplete;
    const uint8_t* position = bytes;
    const uint8_t* end = bytes + available;
    const uint32_t count = ReadBigEndianUInt32(position);
    position += 4;
    // The count is not compared with the data first: one that is too large runs out of bytes, as
    // an entry takes at least 9, and ends as incomplete.
    for (uint32_t i = 0; i < count; ++i)
    {
        const void* zero = std::memchr(position, 0, static_cast<size_t>(end - position));
        if (zero == nullptr)
            return kWebStreamDirectoryIncomplete;
        WebStreamFileEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(position), static_cast<const uint8_t*>(zero) - position);
        position = static_cast<const uint8_t*>(zero) + 1;
        if (end - position < 8)
            return kWebStreamDirectoryIncomplete;
        const uint32_t offset = ReadBigEndianUInt32(position);
        const uint32_t size = ReadBigEndianUInt32(position + 4);
        position += 8;
        if (!IsSafeBundleFileName(entry.name))
            return kWebStreamDirectoryBadName;
        // 64-bit: offset + size must not wrap past the data.
        const uint64_t fileEnd = uint64_t(offset) + uint64_t(size);
        // Offset 100 and size 50 end at 150: left out while 120 bytes are produced, listed from
        // 150 on. Offset 4294967295 with size 2 gives 4294967297 here, where 32 bits would wrap to
        // 1.
        if (fileEnd > produced || fileEnd > UINT32_MAX)
            continue;
        entry.begin = offset;
        entry.end = static_cast<uint32_t>(fileEnd);
        entry.blocks = blocks;
        out.push_back(entry);
    }
    return kWebStreamDirectoryRead;
}

// The checksum runs over the files' bytes in directory order, as if joined. The directory itself
// and gaps between files do not count. The blocks must already hold the listed files to their
// ends.
uint32_t ComputeDirectoryCRC(const std::vector<WebStreamFileEntry>& directory, uint8_t* const* blocks)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const WebStreamFileEntry& entry : directory)
    {
        uint64_t position = entry.begin;
        while (position < entry.end)
        {
            const uint64_t block = position / kWebStreamDataBlockSize;
            const uint64_t within = position % kWebStreamDataBlockSize;
            // Stops at the block's border: a file that begins 10 bytes before it takes 10 bytes
            // here and goes on at the start of the next block.
            const uint64_t take = std::min<uint64_t>(kWebStreamDataBlockSize - within, entry.end - position);
            crc = crc32(crc, blocks[block] + within, static_cast<uInt>(take));
            position += take;
        }
    }
    return static_cast<uint32_t>(crc);
}

void WebStreamFile::AddFile(const std::string& name, uint32_t begin, uint32_t end)
{
    WebStreamFileEntry entry;
    entry.name = name;
    entry.begin = begin;
    entry.end = end;
    Mutex::AutoLock lock(m_Mutex);
    m_Directory.push_back(entry);
}

// Returns a copy, so callers can walk it while the decoder thread replaces the list.
std::vector<WebStreamFileEntry> WebStreamFile::GetDirectory()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Directory;
}

std::string WebStreamFile::GetError()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Error;
}

// An empty message means no error, so setting an empty one would clear it.
bool WebStreamFile::HasError()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Error.empty();
}

void WebStreamFile::SetError(const std::string& message)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Error = message;
}

WebStreamBlockImage::~WebStreamBlockImage()
{
    for (uint8_t* block : m_Blocks)
        std::free(block);
}

// Makes room for block pointers, not for data: 2.5 blocks of data ask for 3 slots, and exactly 2
// blocks also ask for 3. Within that count the vector grows without moving its array.
void WebStreamBlockImage::Reserve(uint64_t size) { m_Blocks.reserve(static_cast<size_t>(size / kWebStreamDataBlockSize + 1)); }

// Blocks stay where they are once allocated; only the array of pointers to them can move. When an
// allocation fails, the bytes before the missing block are already stored.
bool WebStreamBlockImage::Write(uint64_t position, const uint8_t* bytes, size_t count)
{
    while (count > 0)
    {
        const uint64_t block = position / kWebStreamDataBlockSize;
        while (m_Blocks.size() <= block)
        {
            uint8_t* fresh = static_cast<uint8_t*>(std::malloc(kWebStreamDataBlockSize));
            if (fresh == nullptr)
            {
                PrintConsole("Could not allocate small decompress buffer block (size %d)\n", int(kWebStreamDataBlockSize));
                return false;
            }
            m_Blocks.push_back(fresh);
        }
        const size_t within = static_cast<size_t>(position % kWebStreamDataBlockSize);
        const size_t take = std::min<size_t>(kWebStreamDataBlockSize - within, count);
        std::memcpy(m_Blocks[block] + within, bytes, take);
        position += take;
        bytes += take;
        count -= take;
    }
    return true;
}

struct CompressedWebStreamFile::Decoder
{
    lzma_stream stream = LZMA_STREAM_INIT;
    std::vector<uint8_t> buffer;
};

CompressedWebStreamFile::CompressedWebStreamFile() = default;

CompressedWebStreamFile::~CompressedWebStreamFile() { ReleaseDecoder(); }

// lzma_end comes before the delete because it gives the decoder's memory back through FreeLZMA,
// which frees the shared buffer for another stream. The null pointer allows repeated calls and
// makes Write ignore late data.
void CompressedWebStreamFile::ReleaseDecoder()
{
    if (m_Decoder == nullptr)
        return;
    lzma_end(&m_Decoder->stream);
    delete m_Decoder;
    m_Decoder = nullptr;
}

void CompressedWebStreamFile::Write(const uint8_t* bytes, size_t count)
{
    if (HasError())
        return;
    if (!m_HaveHeader)
    {
        // The header is read from the first write, which holds the first whole block.
        if (count < kLZMAHeaderSize)
        {
            SetError(FormatString("Invalid Norva Web File (LZMA header to short, got %d, needed %d).", int(count),
                                  int(kLZMAHeaderSize)));
            return;
        }
        // The declared size decides the memory or disk that decoding takes: refused
        // before a byte is decoded when it is beyond the limit.
        const uint32_t declared =
            uint32_t(bytes[5]) | (uint32_t(bytes[6]) << 8) | (uint32_t(bytes[7]) << 16) | (uint32_t(bytes[8]) << 24);
        // The size comes from bytes 5 to 8, low byte first, so 00 00 10 00 gives 1048576.
        if (declared > GetDownloadSizeLimit())
        {
            SetError("Invalid Norva Web File (the data declares " + std::to_string(declared) + " decoded bytes, " +
                     DescribeDownloadSizeLimit() + ").");
            return;
        }
        // LZMA_VLI_UNKNOWN ends the filter list for liblzma. The options are allocated through
        // kLZMAAllocator, so the same allocator has to free them below.
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_ret result = lzma_properties_decode(&filters[0], &kLZMAAllocator, bytes, 5);
        Decoder* decoder = nullptr;
        if (result == LZMA_OK)
        {
            // A window larger than the data is never used; the properties may ask for up to
            // 4 GiB of it. The shared 8 MiB window is kept where it is asked for.
            lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
            // With 64 MiB asked for, 1000000 declared bytes get a window of 1000000, and 100
            // declared bytes get LZMA_DICT_SIZE_MIN. A request for 8 MiB stays at 8 MiB whatever
            // is declared.
            if (options->dict_size > std::max<uint32_t>(declared, kSharedDictionarySize))
                options->dict_size = std::max<uint32_t>(declared, LZMA_DICT_SIZE_MIN);
            decoder = new Decoder();
            decoder->stream.allocator = &kLZMAAllocator;
            result = lzma_raw_decoder(&decoder->stream, filters);
            kLZMAAllocator.free(nullptr, filters[0].options);
        }
        if (result != LZMA_OK)
        {
            if (decoder != nullptr)
            {
                lzma_end(&decoder->stream);
                delete decoder;
            }
            SetError(FormatString("Invalid Norva Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                                  int(result), bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
            return;
        }
        m_Decoder = decoder;
        m_Decoder->buffer.resize(kDecompressBufferSize);
        m_DecompressedSize = declared;
        m_HaveHeader = true;
        bytes += kLZMAHeaderSize;
        count -= kLZMAHeaderSize;
    }
    if (m_Decoder == nullptr)
        return;

    lzma_stream& stream = m_Decoder->stream;
    stream.next_in = bytes;
    stream.avail_in = count;
    for (;;)
    {
        const uint64_t done = m_DecompressedCount.load(std::memory_order_relaxed);
        // Never more than the announced size: the room ends where the data must end.
        const uint64_t missing = m_DecompressedSize - std::min<uint64_t>(done, m_DecompressedSize);
        const size_t room = static_cast<size_t>(std::min<uint64_t>(kDecompressBufferSize, missing));
        // With 300000 bytes announced, full buffers make the rooms 262144, 37856 and then 0.
        if (room == 0)
        {
            // Decoded data past the announced size is not ours to keep.
            if (stream.avail_in > 0)
            {
                // One byte of room lets the decoder read an end marker that follows the data. If a
                // byte comes out instead, there is more data than announced.
                uint8_t probe = 0;
                stream.next_out = &probe;
                stream.avail_out = 1;
                const lzma_ret result = lzma_code(&stream, LZMA_RUN);
                if (stream.avail_out == 0 || (result != LZMA_OK && result != LZMA_STREAM_END))
                    SetError("Invalid Norva Web File (Decompression Failure).");
            }
            return;
        }
        stream.next_out = m_Decoder->buffer.data();
        stream.avail_out = room;
        const size_t inputBefore = stream.avail_in;
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        const size_t produced = room - stream.avail_out;
        if (result != LZMA_OK && result != LZMA_STREAM_END)
        {
            SetError("Invalid Norva Web File (Decompression Failure).");
            return;
        }
        if (produced == 0)
        {
            // Without output, the write is done when the stream ended, the input is used up or the
            // decoder took none of it. If it took a part, it is called again.
            if (result == LZMA_STREAM_END || stream.avail_in == 0 || stream.avail_in == inputBefore)
                return;
            continue;
        }
        // WriteDecompressed uses the count from before this buffer as its position. The count is
        // released only after the bytes are stored, so a reader that acquires it finds them in
        // place; on failure it does not move.
        if (!WriteDecompressed(m_Decoder->buffer.data(), produced))
            return;
        m_DecompressedCount.store(done + produced, std::memory_order_release);
        if (result == LZMA_STREAM_END)
            return;
    }
}

bool CompressedWebStreamFileMemory::WriteDecompressed(const uint8_t* bytes, size_t count)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Reserved)
    {
        m_Image.Reserve(GetDecompressedSize());
        m_Reserved = true;
    }
    if (!m_Image.Write(GetProcessedSize(), bytes, count))
    {
        // Assigned directly, since SetError would take the mutex that is already held here.
        m_Error = "Invalid Norva Web File (Decompression Failure).";
        return false;
    }
    return true;
}

namespace
{
// The memory kinds' directory read, with the file stream's lock held.
bool ReadMemoryDirectory(WebStreamBlockImage& image, uint64_t produced, bool final, std::vector<WebStreamFileEntry>& directory,
                         std::string& error)
{
    const bool hadError = !error.empty();
    // The parser reads straight on from the first block, so kWebStreamDirectoryMaxSize must not
    // exceed the size of one block.
    const WebStreamDirectoryResult result = ParseWebStreamDirectory(
        image.GetFirstBlock(), static_cast<size_t>(std::min<uint64_t>(produced, kWebStreamDirectoryMaxSize)), produced,
        image.GetBlocks(), directory);
    if (result == kWebStreamDirectoryRead)
        return true;
    directory.clear();
    // A name that cannot be a file name is an error at once; a directory not yet
    // complete is tried again later. An earlier error stays.
    if (!hadError && (result == kWebStreamDirectoryBadName || final))
        error = kDirectoryError;
    return false;
}

// An expected value of 0 means that no check is wanted, and an earlier error is kept.
void CheckDirectoryCRC(const std::vector<WebStreamFileEntry>& directory, uint8_t** blocks, uint32_t expected, std::string& error)
{
    if (expected == 0 || !error.empty())
        return;
    const uint32_t computed = ComputeDirectoryCRC(directory, blocks);
    if (computed != expected)
        error = FormatString("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle", expected,
                             computed);
}
}

// Can be called while data still arrives: the list is rebuilt with the files that end at or before
// the processed size. The final flag turns an incomplete directory from "not yet" into an error.
bool CompressedWebStreamFileMemory::ReadDirectory(bool final)
{
    Mutex::AutoLock lock(m_Mutex);
    return ReadMemoryDirectory(m_Image, GetProcessedSize(), final, m_Directory, m_Error);
}

void CompressedWebStreamFileMemory::End()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        if (ReadMemoryDirectory(m_Image, GetProcessedSize(), true, m_Directory, m_Error))
            CheckDirectoryCRC(m_Directory, m_Image.GetBlocks(), m_ExpectedCRC, m_Error);
    }
    // Runs even after a failed parse or CRC check, so the decoder's memory is free for other
    // streams before this object is deleted.
    ReleaseDecoder();
}

// Counts the piece before judging it: with 1000 bytes expected and 900 processed, a write of 200
// makes 1100 and is refused whole, as is data that comes after it. This is logged but sets no
// error.
bool UncompressedWebStreamFile::AcceptWrite(size_t count)
{
    const uint64_t processed = m_ProcessedSize.load(std::memory_order_relaxed) + count;
    m_ProcessedSize.store(processed, std::memory_order_release);
    if (m_ExpectedSize != kUnknownSize && processed > static_cast<uint64_t>(m_ExpectedSize))
    {
        LogError(FormatString("Processing more than expected, %d < %d", int(processed), int(m_ExpectedSize)), __LINE__);
        return false;
    }
    return true;
}

UncompressedWebStreamFileMemory::UncompressedWebStreamFileMemory(int64_t expectedSize)
    : UncompressedWebStreamFile(expectedSize)
{
    if (expectedSize != kUnknownSize)
        m_Image.Reserve(static_cast<uint64_t>(expectedSize));
}

void UncompressedWebStreamFileMemory::Write(const uint8_t* bytes, size_t count)
{
    const uint64_t position = m_Stored.load(std::memory_order_relaxed);
    if (!AcceptWrite(count))
        return;
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Image.Write(position, bytes, count))
    {
        m_Error = "Invalid Norva Web File (Decompression Failure).";
        return;
    }
    // Moved only after the bytes are in the image. The processed size counts them before that, so
    // it cannot tell which files are complete.
    m_Stored.store(position + count, std::memory_order_release);
}

// The stored size bounds the list, so a file whose bytes are accepted but not yet copied stays
// out.
bool UncompressedWebStreamFileMemory::ReadDirectory(bool final)
{
    Mutex::AutoLock lock(m_Mutex);
    return ReadMemoryDirectory(m_Image, m_Stored.load(std::memory_order_acquire), final, m_Directory, m_Error);
}

void UncompressedWebStreamFileMemory::End()
{
    Mutex::AutoLock lock(m_Mutex);
    // No more data will come, so a directory that is still incomplete becomes an error, and the
    // checksum is compared only if the directory could be read.
    if (ReadMemoryDirectory(m_Image, m_Stored.load(std::memory_order_acquire), true, m_Directory, m_Error))
        CheckDirectoryCRC(m_Directory, m_Image.GetBlocks(), m_ExpectedCRC, m_Error);
}
