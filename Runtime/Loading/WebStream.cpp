// Web streams: block feeding, the decoder thread, per-frame progress and the
// pending list.
#include "Runtime/Loading/WebStream.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/WebStreamCache.h"

namespace
{
// Decodes a web file on a thread of its own while the download still runs. FeedData copies
// incoming bytes into fixed-size blocks on m_Blocks; DecodeLoop takes them from the front, strips
// the header and writes the payload to a file stream in memory or in the disk cache. The results
// are published through UpdateProgress, which counts the available levels and sets the ready
// state. Feeder and decoder sleep on one wake counter, while the pending list's mutex guards
// reference counts and the replacement of the file stream. The destructor stops the decoder before
// it frees what the decoder uses.
const size_t kStreamBlockSize = 131072;
// Limits a stream to 9 * 131072 = 1179648 bytes of blocks, whatever the speed of the download.
const int kMaxBlocksHeld = 9;
// Shared by all streams: up to 4 * 131072 = 524288 bytes stay allocated for reuse, and further
// blocks are freed.
const size_t kMaxPooledBlocks = 4;
const auto kWaitStep = std::chrono::milliseconds(50);

struct BlockPool
{
    std::mutex mutex;
    std::vector<uint8_t*> free; // a stack: the most recent block is reused first
};
// Never destroyed: streams may outlive static destruction at exit.
BlockPool& GetBlockPool()
{
    static BlockPool* pool = new BlockPool();
    return *pool;
}

// The streams whose levels are not all available yet.
struct PendingList
{
    // Also guards the reference counts and the replacement of m_FileStream. It is taken again by a
    // thread that already holds it, as when UpdateAllWebStreams calls UpdateProgress, so it has to
    // be a recursive mutex.
    Mutex mutex;
    std::list<WebStream*> streams;
};
PendingList& GetPendingList()
{
    static PendingList* list = new PendingList();
    return *list;
}
}

WebStream::WebStream(const char* cacheAddress, int cacheVersion, uint32_t expectedCRC)
    : m_CacheAddress(cacheAddress != nullptr ? cacheAddress : "")
    , m_CacheVersion(cacheVersion)
    , m_ExpectedCRC(expectedCRC)
{
    m_HasCacheAddress.store(!m_CacheAddress.empty());
    m_Thread.SetName("NorvaWebStream");
    m_Thread.Run(&WebStream::DecoderThread, this);
    PendingList& pending = GetPendingList();
    Mutex::AutoLock lock(pending.mutex);
    pending.streams.push_back(this);
    m_OnPendingList = true;
}

WebStream::~WebStream()
{
    // The thread must have ended before the file stream and the blocks go, since it works on both.
    m_Abort.store(true, std::memory_order_release);
    Wake();
    m_Thread.WaitForExit(true);
    {
        PendingList& pending = GetPendingList();
        Mutex::AutoLock lock(pending.mutex);
        delete m_FileStream.exchange(nullptr);
        if (m_OnPendingList)
        {
            pending.streams.remove(this);
            m_OnPendingList = false;
        }
    }
    for (const BlockNode& node : m_Blocks)
        ReleaseBlock(node.block);
    m_Blocks.clear();
}

void WebStream::Retain()
{
    Mutex::AutoLock lock(GetPendingList().mutex);
    ++m_RefCount;
}

void WebStream::Release()
{
    bool destroy = false;
    {
        Mutex::AutoLock lock(GetPendingList().mutex);
        destroy = m_RefCount <= 1;
        --m_RefCount;
    }
    // Deleted outside the lock: the destructor joins the decoder, which may itself need this mutex
    // in CreateFileStream.
    if (destroy)
        delete this;
}

// Callers read the counter before testing their condition and hand it to WaitForWake. If it read 7
// and a Wake makes it 8 in between, the wait returns at once instead of missing the signal.
uint64_t WebStream::WakeGeneration()
{
    std::lock_guard<std::mutex> lock(m_WakeMutex);
    return m_WakeGeneration;
}

void WebStream::WaitForWake(uint64_t seen)
{
    std::unique_lock<std::mutex> lock(m_WakeMutex);
    m_WakeCondition.wait_for(lock, kWaitStep, [&] { return m_WakeGeneration != seen; });
}

void WebStream::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        ++m_WakeGeneration;
    }
    m_WakeCondition.notify_all();
}

uint8_t* WebStream::AcquireBlock()
{
    // At most kMaxBlocksHeld per stream: a fast feeder waits for a slow decoder.
    for (;;)
    {
        const uint64_t seen = WakeGeneration();
        // The slot is claimed first and given back if it was one too many: with 8 held the result
        // is 9 and passes, with 9 held it is 10 and is undone.
        if (m_BlocksHeld.fetch_add(1) + 1 <= kMaxBlocksHeld)
            break;
        m_BlocksHeld.fetch_sub(1);
        // Without this test the feeder would wait for a decoder that has stopped taking blocks.
        if (HasError() || m_Abort.load(std::memory_order_acquire))
            return nullptr;
        WaitForWake(seen);
    }
    BlockPool& pool = GetBlockPool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.free.empty())
        {
            uint8_t* block = pool.free.back();
            pool.free.pop_back();
            return block;
        }
    }
    uint8_t* block = static_cast<uint8_t*>(std::aligned_alloc(16, kStreamBlockSize));
    if (block == nullptr)
        m_BlocksHeld.fetch_sub(1);
    return block;
}

void WebStream::ReleaseBlock(uint8_t* block)
{
    m_BlocksHeld.fetch_sub(1);
    BlockPool& pool = GetBlockPool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (pool.free.size() < kMaxPooledBlocks)
        {
            pool.free.push_back(block);
            block = nullptr;
        }
    }
    std::free(block);
    Wake();
}

// Takes one feeding thread at a time, as the last block is off the list while it is being filled.
// If no block can be had the remaining bytes are dropped, but isDone is still recorded.
bool WebStream::FeedData(const uint8_t* bytes, size_t count, bool isDone)
{
    while (count > 0)
    {
        uint8_t* block = nullptr;
        size_t used = 0;
        {
            m_BlockListMutex.Lock();
            if (m_Blocks.empty() || m_Blocks.back().used == kStreamBlockSize)
            {
                // AcquireBlock may wait for the decoder, which needs this mutex to take blocks, so
                // it is released first.
                m_BlockListMutex.Unlock();
                block = AcquireBlock();
                if (block == nullptr)
                    break;
            }
            else
            {
                block = m_Blocks.back().block;
                used = m_Blocks.back().used;
                m_Blocks.pop_back();
                m_BlockListMutex.Unlock();
            }
        }
        // With 131000 bytes used and 500 to add, 72 go in here and 428 into a new block.
        const size_t copied = std::min(kStreamBlockSize - used, count);
        std::memcpy(block + used, bytes, copied);
        bytes += copied;
        count -= copied;
        {
            Mutex::AutoLock lock(m_BlockListMutex);
            m_Blocks.push_back({used + copied, block});
        }
        Wake();
    }
    if (isDone)
    {
        // Stored after the last block was listed; DecodeLoop relies on that order.
        m_AllReceived.store(true, std::memory_order_release);
        Wake();
    }
    return isDone;
}

bool WebStream::IsFinished() const
{
    if (HasError())
        return true;
    // The checksum can only be judged at the end, so with an expected CRC being ready is not
    // enough.
    if (m_ExpectedCRC == 0 || IsDecodeComplete())
        return IsReady();
    return false;
}

std::string WebStream::GetErrorMessage()
{
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    return m_ErrorMessage;
}

void WebStream::Fail(const std::string& message)
{
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        // The text is written before the flag, so whoever sees the flag finds the message.
        m_ErrorMessage = message;
    }
    m_Error.store(true, std::memory_order_release);
}

int WebStream::DecoderThread(void* userData)
{
    static_cast<WebStream*>(userData)->DecodeLoop();
    return 0;
}

void WebStream::DecodeLoop()
{
    while (!m_Abort.load(std::memory_order_acquire))
    {
        const uint64_t seen = WakeGeneration();
        // Read before the list is locked: if it is true, the last block has already been listed,
        // and an empty list means the end rather than a gap.
        const bool allReceived = m_AllReceived.load(std::memory_order_acquire);
        m_BlockListMutex.Lock();
        if (m_Blocks.empty())
        {
            m_BlockListMutex.Unlock();
            if (allReceived)
                break;
            WaitForWake(seen);
            continue;
        }
        // A block is decoded once full, except the last.
        if (m_Blocks.front().used < kStreamBlockSize && !allReceived)
        {
            m_BlockListMutex.Unlock();
            WaitForWake(seen);
            continue;
        }
        BlockNode node = m_Blocks.front();
        m_Blocks.pop_front();
        m_BlockListMutex.Unlock();
        const bool goOn = ProcessBlock(node.block, node.used);
        ReleaseBlock(node.block);
        if (!goOn)
            return;
    }

    WebStreamFile* file = GetFileStream();
    if (m_Abort.load(std::memory_order_acquire))
    {
        if (file != nullptr)
            file->Abort();
        return;
    }
    if (file == nullptr)
    {
        // Nothing decodable arrived: not even a header.
        if (!HasError())
            Fail("Bad file length.");
        m_DecodeComplete.store(true, std::memory_order_release);
        return;
    }
    const int64_t expected = file->GetExpectedSize();
    // A stored payload that announced 940 bytes and delivered 900 fails here. Compressed ones have
    // no expected size and skip this.
    if (expected != WebStreamFile::kUnknownSize && file->GetProcessedSize() != static_cast<uint64_t>(expected) && !HasError())
    {
        Fail("Bad file length.");
        m_DecodeComplete.store(true, std::memory_order_release);
        file->Abort();
        return;
    }
    file->End();
    // End may raise an error of its own, so the error is read afterwards and before completion is
    // published.
    const std::string error = file->GetError();
    if (!error.empty())
        Fail(error);
    m_DecodeComplete.store(true, std::memory_order_release);
}

void WebStream::CreateFileStream()
{
    const bool compressed = m_Header.compressed;
    // Stored payloads announce their size through the complete file size; a size below
    // the header's (format 1 has none) takes what arrives.
    int64_t expected = WebStreamFile::kUnknownSize;
    if (!compressed && m_Header.completeFileSize >= m_Header.headerSize && m_Header.formatVersion >= 2)
        expected = int64_t(m_Header.completeFileSize) - int64_t(m_Header.headerSize);
    WebStreamFile* file = nullptr;
    if (HasCacheAddress())
        file = CreateCacheWebStreamFile(compressed, m_CacheAddress, m_CacheVersion, expected);
    if (file == nullptr)
    {
        if (compressed)
            file = new CompressedWebStreamFileMemory();
        else
            file = new UncompressedWebStreamFileMemory(expected);
    }
    file->SetExpectedCRC(m_ExpectedCRC);
    Mutex::AutoLock lock(GetPendingList().mutex);
    m_FileStream.store(file, std::memory_order_release);
}

// Returns false only when the file stream failed for good. A bad header returns true but sets
// m_Abort, which ends DecodeLoop at its next test.
bool WebStream::ProcessBlock(const uint8_t* bytes, size_t count)
{
    if (!IsHeaderParsed())
    {
        // The header must fit into the first block.
        if (ParseWebStreamHeader(m_Header, bytes, bytes + count) != kWebStreamHeaderParsed)
        {
            Fail("Invalid Norva Web File (Can't parse header).");
            m_Abort.store(true, std::memory_order_release);
            return true;
        }
        // Published after m_Header is filled, since GetProgress reads the header once this is set.
        m_HeaderParsed.store(true, std::memory_order_release);
        std::string refusal;
        if (!CheckWebStreamHeaderSizes(m_Header, refusal))
        {
            Fail(refusal);
            m_Abort.store(true, std::memory_order_release);
            return true;
        }
        bytes += m_Header.headerSize;
        count -= m_Header.headerSize;
    }
    if (GetFileStream() == nullptr)
        CreateFileStream();
    WebStreamFile* file = GetFileStream();
    file->Write(bytes, count);
    if (!file->HasError())
    {
        m_PayloadProcessed.fetch_add(count, std::memory_order_acq_rel);
        return true;
    }
    // The disk cache refused the first bytes: go on in memory, caching nothing.
    if (file->GetKind() == WebStreamFile::kCompressedDiskCache || file->GetKind() == WebStreamFile::kUncompressedDiskCache)
    {
        // Only possible while nothing has been processed: this block still holds the whole payload
        // so far, whereas earlier blocks would be gone.
        if (m_PayloadProcessed.load(std::memory_order_acquire) == 0)
        {
            file->Abort();
            {
                // UpdateProgress holds this mutex while it uses the file, so the file cannot
                // vanish under it.
                Mutex::AutoLock lock(GetPendingList().mutex);
                m_FileStream.store(nullptr, std::memory_order_release);
                delete file;
            }
            // Cleared first, or CreateFileStream would try the cache again.
            m_HasCacheAddress.store(false, std::memory_order_release);
            CreateFileStream();
            file = GetFileStream();
            file->Write(bytes, count);
            if (!file->HasError())
            {
                m_PayloadProcessed.fetch_add(count, std::memory_order_acq_rel);
                return true;
            }
        }
    }
    Fail(file->GetError());
    file->Abort();
    return false;
}

void WebStream::UpdateProgress()
{
    // The loading thread publishes through WaitAndUpdateProgress while the main thread
    // runs the per-frame pass.
    Mutex::AutoLock pendingLock(GetPendingList().mutex);
    WebStreamFile* file = GetFileStream();
    if (HasError() || file == nullptr)
        return;
    const int levelCount = static_cast<int>(m_Header.levels.size());
    if (levelCount == 0)
    {
        // Nothing to publish level by level: the stream is ready once decoded.
        if (IsDecodeComplete() && !IsReady())
        {
            m_Ready.store(true, std::memory_order_release);
            PendingList& pending = GetPendingList();
            Mutex::AutoLock lock(pending.mutex);
            if (m_OnPendingList)
            {
                pending.streams.remove(this);
                m_OnPendingList = false;
            }
        }
        return;
    }
    if (m_LevelsAvailable >= levelCount)
        return;
    int available = m_LevelsAvailable;
    const uint64_t processed = file->GetProcessedSize();
    // With levels ending at 100, 250 and 400 and 300 bytes decoded, two are available.
    while (available < levelCount && processed >= m_Header.levels[available].second)
        ++available;
    // All data decoded and a level still ends beyond it: that level never arrives.
    if (available < levelCount && IsDecodeComplete())
    {
        Fail(FormatString("Invalid Norva Web File (level %d ends at byte %u of the data, which has %llu bytes).", available,
                          m_Header.levels[available].second, static_cast<unsigned long long>(processed)));
        return;
    }
    if (available == m_LevelsAvailable)
        return;
    const WebStreamFile::Kind kind = file->GetKind();
    if (kind == WebStreamFile::kCompressedMemory || kind == WebStreamFile::kUncompressedMemory)
    {
        // Until the directory can be read no level is published; m_LevelsAvailable is left
        // unchanged, so the next pass tries again.
        if (!file->ReadDirectory(false))
            return;
    }
    else if (!IsDecodeComplete())
        return;
    m_LevelsAvailable = available;
    m_Ready.store(static_cast<uint32_t>(available) >= m_Header.levelsBeforeStreaming, std::memory_order_release);
    if (available == levelCount)
    {
        PendingList& pending = GetPendingList();
        Mutex::AutoLock lock(pending.mutex);
        if (m_OnPendingList)
        {
            pending.streams.remove(this);
            m_OnPendingList = false;
        }
    }
}

void WebStream::WaitAndUpdateProgress()
{
    // Returns only if the last data was fed with isDone, or after an abort or an error; otherwise
    // the decoder goes on waiting for blocks.
    m_Thread.WaitForExit(false);
    UpdateProgress();
}

float WebStream::GetProgressForLevel(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Header.levels.size()))
    {
        LogError("GetProgressForLevel level index is out of range", __LINE__);
        return 0.0f;
    }
    if (index < m_LevelsAvailable)
        return 1.0f;
    // This end is compared with payload bytes as they arrive, before decompression, while
    // UpdateProgress compares the other one with decoded bytes. Here 512 of 2048 gives 0.25.
    const uint32_t end = m_Header.levels[index].first;
    if (end == 0)
        return 0.0f;
    const float progress = float(m_PayloadProcessed.load(std::memory_order_acquire)) / float(end);
    return std::clamp(progress, 0.0f, 1.0f);
}

float WebStream::GetProgress()
{
    if (!IsHeaderParsed())
        return 0.0f;
    // The level that completes the required set decides: with 3 needed, index 2 is measured.
    return GetProgressForLevel(static_cast<int>(m_Header.levelsBeforeStreaming) - 1);
}

void UpdateAllWebStreams()
{
    PendingList& pending = GetPendingList();
    Mutex::AutoLock lock(pending.mutex);
    // A stream leaves the list while it is updated: walk a copy.
    const std::vector<WebStream*> streams(pending.streams.begin(), pending.streams.end());
    for (WebStream* stream : streams)
        stream->UpdateProgress();
}

void StopAllWebStreams()
{
    PendingList& pending = GetPendingList();
    {
        Mutex::AutoLock lock(pending.mutex);
        for (WebStream* stream : pending.streams)
        {
            stream->m_Abort.store(true, std::memory_order_release);
            stream->Wake();
            stream->m_Thread.WaitForExit(true);
            // The list is cleared below, so the destructor must not look for the stream there.
            stream->m_OnPendingList = false;
        }
        pending.streams.clear();
    }
    BlockPool& pool = GetBlockPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (uint8_t* block : pool.free)
        std::free(block);
    // The blocks are freed, and a later AcquireBlock must not hand them out.
    pool.free.clear();
    ReleaseSharedLZMADictionary();
}
