// A file source with a small least-recently-locked block cache.
#include "Runtime/Serialization/FileCacherRead.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

// Serves a file in two ways: ReadRange copies bytes straight from the file, while LockBlock hands
// out pointers into cached blocks. LockBlock finds or loads the block, stamps it with the use
// clock and counts the lock, and UnlockBlock takes the count back. The pointers hold while the
// block is locked, since eviction passes over blocks with a nonzero count. When every block is
// locked the cache grows past its limit, and later unlocks trim it again.
FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, size_t maxCachedBlocks)
    : m_LastFound(m_Blocks.end())
    , m_BlockSize(blockSize)
    , m_MaxCachedBlocks(maxCachedBlocks)
    , m_UseClock(0)
    , m_FileSize(0)
{
    m_Path = PathToAbsolutePath(path);
    int length = GetFileLength(m_Path);
    // A length of zero or below becomes 0, so each block then counts as lying past the end.
    m_FileSize = length > 0 ? static_cast<size_t>(length) : 0;
    if (!m_File.Open(m_Path, kReadPermission, kSilentReturnOnOpenFail))
        ErrorString(FormatString("Could not open file %s for read", m_Path.c_str()));
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_Blocks)
        NORVA_FREE(kMemFile, entry.second.data);
    if (m_File.IsOpen())
        m_File.Close();
}

// With 256-byte blocks and a 600-byte file, blocks 0 and 1 give 256, block 2 starts at 512 and
// gives 88, and block 3 starts at 768 and gives 0.
size_t FileCacherRead::BytesInBlock(size_t block) const
{
    size_t start = block * m_BlockSize;
    if (start >= m_FileSize)
        return 0;
    return std::min(m_BlockSize, m_FileSize - start);
}

void FileCacherRead::EvictOneBlock()
{
    // Least recently locked among the unlocked blocks; the lowest index wins a tie.
    std::map<size_t, CacheBlock>::iterator victim = m_Blocks.end();
    for (std::map<size_t, CacheBlock>::iterator it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
    {
        if (it->second.lockCount != 0)
            continue;
        if (victim == m_Blocks.end() || it->second.lastUse < victim->second.lastUse)
            victim = it;
    }
    if (victim == m_Blocks.end())
        return;
    // Erasing the victim invalidates iterators to it, and FindBlock dereferences m_LastFound
    // before it searches.
    if (victim == m_LastFound)
        m_LastFound = m_Blocks.end();
    NORVA_FREE(kMemFile, victim->second.data);
    m_Blocks.erase(victim);
}

std::map<size_t, FileCacherRead::CacheBlock>::iterator FileCacherRead::FindBlock(size_t block)
{
    // Reads go through one block for many objects in a row.
    if (m_LastFound != m_Blocks.end() && m_LastFound->first == block)
        return m_LastFound;
    std::map<size_t, CacheBlock>::iterator it = m_Blocks.find(block);
    if (it != m_Blocks.end())
        m_LastFound = it;
    return it;
}

void FileCacherRead::LockBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    std::map<size_t, CacheBlock>::iterator it = FindBlock(block);
    if (it == m_Blocks.end())
    {
        if (m_Blocks.size() >= m_MaxCachedBlocks)
            EvictOneBlock();
        CacheBlock cached;
        // The last block of a file gets a full-sized buffer too. Its tail is not filled, but it
        // lies beyond the end pointer handed out.
        cached.data = static_cast<uint8_t*>(NORVA_MALLOC(kMemFile, m_BlockSize));
        cached.block = block;
        cached.lockCount = 0;
        cached.lastUse = 0;
        size_t bytes = BytesInBlock(block);
        if (bytes > 0 && m_File.IsOpen())
        {
            // A short read is padded: with 88 bytes wanted and 60 read, the 28 bytes from offset
            // 60 become zero. A negative result counts as 0 and clears all 88.
            int got = m_File.Read(static_cast<int>(block * m_BlockSize), cached.data, static_cast<int>(bytes));
            if (got < static_cast<int>(bytes))
                std::memset(cached.data + std::max(got, 0), 0, bytes - static_cast<size_t>(std::max(got, 0)));
        }
        else if (bytes > 0)
            std::memset(cached.data, 0, bytes);
        it = m_Blocks.emplace(block, cached).first;
        m_LastFound = it;
    }
    ++m_UseClock;
    it->second.lastUse = m_UseClock;
    ++it->second.lockCount;
    *begin = it->second.data;
    *end = it->second.data + BytesInBlock(block);
}

void FileCacherRead::UnlockBlock(size_t block)
{
    std::map<size_t, CacheBlock>::iterator it = FindBlock(block);
    if (it == m_Blocks.end())
        return;
    --it->second.lockCount;
    // The block evicted is the oldest unlocked one, not necessarily the one just released.
    if (it->second.lockCount == 0 && m_Blocks.size() > m_MaxCachedBlocks)
        EvictOneBlock();
}

void FileCacherRead::ReadRange(void* destination, size_t position, size_t size)
{
    // Comparing position first keeps the subtraction from wrapping below zero.
    if (position > m_FileSize || m_FileSize - position < size)
        LogFailedCheck("m_FileSize - position < size", __LINE__);
    int got = 0;
    if (m_File.IsOpen())
        got = std::max(m_File.Read(static_cast<int>(position), destination, static_cast<int>(size)), 0);
    // Bytes the file did not have are zeros, never stale memory.
    if (static_cast<size_t>(got) < size)
        std::memset(static_cast<uint8_t*>(destination) + got, 0, size - static_cast<size_t>(got));
}
