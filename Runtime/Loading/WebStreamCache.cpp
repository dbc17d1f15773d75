// Payload receivers that write a bundle's decoded files into a temporary folder of the
// disk cache, one file at a time, and move the folder into place when all arrived.
#include "Runtime/Loading/WebStreamCache.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include "Platform/Web/WebConnection.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/CachingManager.h"
#include "Runtime/Loading/WebStreamFile.h"

namespace
{
// Writes a bundle's payload to the disk cache as separate files while it is still arriving. Two
// receivers, one for LZMA data and one for plain data, share a writer that owns a temporary folder
// with a lock file in it. The first piece must hold the whole directory; from then on each piece
// is cut along the files' byte ranges. End moves the folder to its final place and registers it
// with the cache, while a writer destroyed without that deletes the folder. Pieces must come in
// stream order, since the running byte count is their only position.
const size_t kStagingSize = 262144;

// The entry being written: the temporary folder with its lock, the files in range order.
class CacheEntryWriter
{
public:
    CacheEntryWriter(const std::string& url, int version)
        : m_URL(url)
        , m_Version(version)
    {
        m_Folder = CreateTemporaryCacheFolder();
        if (m_Folder.empty())
            return;
        const std::string lock = AppendPathName(m_Folder, "__lock");
        // The lock lasts as long as this descriptor is open. O_CLOEXEC keeps the descriptor out of
        // programs started from this process, which could otherwise hold the lock on after it is
        // closed here. LOCK_NB makes flock return at once instead of waiting.
        m_LockFile = open(lock.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_LockFile >= 0)
            flock(m_LockFile, LOCK_EX | LOCK_NB);
    }

    // An entry that was not committed is discarded here with its folder: Commit empties m_Folder
    // once the rename worked, so a name that is still set means unfinished data.
    ~CacheEntryWriter()
    {
        CloseFiles();
        if (!m_Folder.empty() && IsDirectoryCreated(m_Folder))
            DeleteFileOrDirectory(m_Folder);
    }

    bool IsStarted() const { return !m_Folder.empty() && m_LockFile >= 0; }

    // Writes the part of every file that lies in [produced, produced + count).
    bool Write(const std::vector<WebStreamFileEntry>& directory, uint64_t produced, const uint8_t* bytes, size_t count,
               std::string& error)
    {
        const uint64_t end = produced + count;
        // Only one output file is open at a time. A file listed before the one still open has to
        // wait for it to finish, so the directory is walked again as long as something waited and
        // the last pass wrote bytes. Entries listed in range order without overlaps need a single
        // pass.
        bool deferred = true;
        bool progress = true;
        while (deferred && progress)
        {
            deferred = false;
            progress = false;
            for (size_t i = 0; i < directory.size(); ++i)
            {
                const WebStreamFileEntry& entry = directory[i];
                if (entry.end <= produced || entry.begin >= end)
                    continue;
                // With files at [100, 400000) and [400000, 500000), a piece of 262144 bytes at
                // position 0 puts 262044 bytes into the first. The next piece of that size gives
                // it 137856 more, closes it and writes 100000 bytes to the second.
                uint64_t from = std::max<uint64_t>(entry.begin, produced);
                // The open file already holds what an earlier pass of this call wrote:
                // writing it again would count it twice and, with an overlapping entry
                // deferred behind it, never end.
                if (m_Current == static_cast<int>(i))
                    from = std::max(from, m_CurrentEnd);
                // Nothing of the file is left in this piece. An empty file, with begin equal to
                // end, also stops here and is never opened; Commit creates it.
                if (entry.end <= from || from >= end)
                    continue;
                if (m_Current != static_cast<int>(i))
                {
                    if (m_Output != nullptr)
                    {
                        deferred = true;
                        continue;
                    }
                    // A finished file still overlaps this piece on a later pass. Opening it again
                    // with "wb" would cut it to zero length.
                    if (m_Written.count(i) != 0)
                        continue;
                    m_Output = std::fopen(AppendPathName(m_Folder, entry.name).c_str(), "wb");
                    if (m_Output == nullptr)
                    {
                        error = "Couldn't write to cache file!";
                        return false;
                    }
                    m_Current = static_cast<int>(i);
                }
                const uint64_t to = std::min<uint64_t>(entry.end, end);
                const size_t length = static_cast<size_t>(to - from);
                if (std::fseek(m_Output, static_cast<long>(from - entry.begin), SEEK_SET) != 0 ||
                    std::fwrite(bytes + (from - produced), 1, length, m_Output) != length)
                {
                    error = "Couldn't write to cache file!";
                    return false;
                }
                m_Total += length;
                m_CurrentEnd = to;
                progress = true;
                if (to == entry.end)
                {
                    std::fclose(m_Output);
                    m_Output = nullptr;
                    m_Written.insert(i);
                    m_Current = -1;
                }
            }
        }
        return true;
    }

    // Moves the finished entry into the cache.
    void Commit(const std::vector<WebStreamFileEntry>& directory, std::string& error)
    {
        CloseFiles();
        Cache& cache = GetCachingManager().GetCurrentCache();
        GetCacheFolderPath(cache.GetName(), true);
        std::vector<std::string> names;
        for (size_t i = 0; i < directory.size(); ++i)
        {
            names.push_back(directory[i].name);
            // Empty files have no bytes to write them.
            const std::string path = AppendPathName(m_Folder, directory[i].name);
            if (!IsFileCreated(path))
                WriteBufferToFile("", 0, path);
        }
        // A size of 0 means the write failed. Otherwise it counts towards the size that AddEntry
        // is given.
        const size_t infoSize = WriteEntryInfo(m_Folder, names, static_cast<int32_t>(CacheNow()));
        if (infoSize == 0)
        {
            error = "Couldn't write cache header file.";
            return;
        }
        m_Total += infoSize;
        const std::string destination = GetCacheEntryPath(cache, GetCacheEntryName(m_URL, m_Version), false);
        if (destination.empty())
        {
            error = "Couldn't move cache data into place.";
            return;
        }
        if (IsDirectoryCreated(destination) && !DeleteFileOrDirectory(destination))
        {
            error = "Couldn't remove existing cached file.";
            return;
        }
        close(m_LockFile);
        m_LockFile = -1;
        // Removed before the move so that the cache entry does not contain it.
        DeleteFileOrDirectory(AppendPathName(m_Folder, "__lock"));
        if (!RenamePath(m_Folder, destination))
        {
            error = "Couldn't move cache data into place.";
            return;
        }
        // The folder now belongs to the cache; the empty name leaves the destructor nothing to
        // delete.
        m_Folder.clear();
        for (const std::string& name : names)
            SetNoBackupFlag(AppendPathName(destination, name), true);
        // A URL can carry a user name and password, which must not reach the console.
        PrintConsole("%s cached to %s\n", RemoveURLUserInfo(m_URL).c_str(), destination.c_str());
        cache.AddEntry(destination, m_Total);
    }

    // Deletes the entry already in the cache for this URL and version. The temporary folder is
    // left to the destructor. The error text is touched only when the deletion fails.
    void Abort(std::string& error)
    {
        const std::string destination =
            GetCacheEntryPath(GetCachingManager().GetCurrentCache(), GetCacheEntryName(m_URL, m_Version), false);
        if (!destination.empty() && IsDirectoryCreated(destination) && !DeleteFileOrDirectory(destination))
            error = "Couldn't remove existing cached file.";
    }

private:
    void CloseFiles()
    {
        if (m_Output != nullptr)
            std::fclose(m_Output);
        m_Output = nullptr;
        if (m_LockFile >= 0)
            close(m_LockFile);
        m_LockFile = -1;
    }

    static std::string CreateTemporaryCacheFolder()
    {
        const std::string folder = GetCacheFolderPath(AppendPathName("Temp", NewCacheTemporaryName()), true);
        return folder;
    }

    std::string m_URL;
    int m_Version;
    std::string m_Folder;
    int m_LockFile = -1;
    FILE* m_Output = nullptr;
    // Index into the directory of the file that m_Output writes, -1 when none is open. The
    // directory must therefore keep its order between calls.
    int m_Current = -1;
    uint64_t m_CurrentEnd = 0; // the stream position the open file is written up to
    std::set<size_t> m_Written;
    // Bytes written to the files plus the entry info; it becomes the entry's size in the cache.
    uint64_t m_Total = 0;
};

// Makes room for the data; false with the error set when the cache cannot.
bool CheckCacheSpace(int64_t expected, std::string& error)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    if (cache.GetSpaceFree() < expected && !cache.FreeSpace(expected))
    {
        error = "Not enough space in cache to write file.";
        return false;
    }
    return true;
}

// UINT64_MAX as the produced size keeps files in the list that have not arrived yet, and there are
// no memory blocks to point to. An incomplete directory is an error here, since the receivers read
// it from the first piece and do not try again.
bool ReadCacheDirectory(const uint8_t* bytes, size_t count, std::vector<WebStreamFileEntry>& directory, std::string& error)
{
    if (ParseWebStreamDirectory(bytes, count, UINT64_MAX, nullptr, directory) != kWebStreamDirectoryRead)
    {
        error = "Invalid Norva Web File (Can't read Directory).";
        return false;
    }
    return true;
}

class CompressedWebStreamFileDiskCache : public CompressedWebStreamFile
{
public:
    CompressedWebStreamFileDiskCache(const std::string& url, int version)
        : m_Writer(url, version)
    {
    }
    bool IsStarted() const { return m_Writer.IsStarted(); }
    Kind GetKind() const override { return kCompressedDiskCache; }

    void End() override
    {
        // After an error nothing is committed: the writer's destructor removes the folder, and the
        // base class's destructor releases the decoder.
        if (HasError())
            return;
        std::string error;
        m_Writer.Commit(GetDirectory(), error);
        if (!error.empty())
            SetError(error);
        ReleaseDecoder();
    }

    void Abort() override
    {
        std::string error;
        m_Writer.Abort(error);
        if (!error.empty() && !HasError())
            SetError(error);
        ReleaseDecoder();
    }

private:
    bool WriteDecompressed(const uint8_t* bytes, size_t count) override
    {
        std::string error;
        if (!m_Started)
        {
            m_Started = true;
            std::vector<WebStreamFileEntry> directory;
            if (!CheckCacheSpace(GetDecompressedSize(), error) || !ReadCacheDirectory(bytes, count, directory, error))
            {
                SetError(error);
                return false;
            }
            // The list is parsed into a local and published under the mutex. The lock ends with
            // this block, before GetDirectory takes the same mutex below.
            Mutex::AutoLock lock(m_Mutex);
            m_Directory = directory;
        }
        // GetProcessedSize is still the position of the piece's first byte, because the base class
        // adds the count only after this method returns true.
        if (!m_Writer.Write(GetDirectory(), GetProcessedSize(), bytes, count, error))
        {
            SetError(error);
            return false;
        }
        return true;
    }

    CacheEntryWriter m_Writer;
    bool m_Started = false;
};

class UncompressedWebStreamFileDiskCache : public UncompressedWebStreamFile
{
public:
    UncompressedWebStreamFileDiskCache(const std::string& url, int version, int64_t expectedSize)
        : UncompressedWebStreamFile(expectedSize)
        , m_Writer(url, version)
    {
    }
    bool IsStarted() const { return m_Writer.IsStarted(); }
    Kind GetKind() const override { return kUncompressedDiskCache; }

    void Write(const uint8_t* bytes, size_t count) override
    {
        while (count > 0 && !HasError())
        {
            // A write of 600000 bytes goes through as 262144, 262144 and 75712.
            const size_t chunk = std::min(count, kStagingSize);
            // Read before AcceptWrite, which moves the processed size past this piece.
            const uint64_t produced = GetProcessedSize();
            if (!AcceptWrite(chunk))
                return;
            std::string error;
            if (!m_Started)
            {
                m_Started = true;
                std::vector<WebStreamFileEntry> directory;
                // An unknown size asks for 0 bytes of room, which passes unless the free space is
                // negative.
                if (!ReadCacheDirectory(bytes, chunk, directory, error) ||
                    !CheckCacheSpace(m_ExpectedSize != kUnknownSize ? m_ExpectedSize : 0, error))
                {
                    SetError(error);
                    return;
                }
                Mutex::AutoLock lock(m_Mutex);
                m_Directory = directory;
            }
            if (!m_Writer.Write(GetDirectory(), produced, bytes, chunk, error))
            {
                SetError(error);
                return;
            }
            bytes += chunk;
            count -= chunk;
        }
    }

    void End() override
    {
        if (HasError())
            return;
        std::string error;
        m_Writer.Commit(GetDirectory(), error);
        if (!error.empty())
            SetError(error);
    }

    void Abort() override
    {
        std::string error;
        m_Writer.Abort(error);
        if (!error.empty() && !HasError())
            SetError(error);
    }

private:
    CacheEntryWriter m_Writer;
    bool m_Started = false;
};
}

// The caller owns the result. Construction already makes the folder, so a receiver that did not
// start is deleted, and its writer's destructor clears up, before null is returned. The expected
// size serves plain data only; LZMA data declares its own.
WebStreamFile* CreateCacheWebStreamFile(bool compressed, const std::string& url, int version, int64_t expectedSize)
{
    if (compressed)
    {
        CompressedWebStreamFileDiskCache* file = new CompressedWebStreamFileDiskCache(url, version);
        if (file->IsStarted())
            return file;
        delete file;
        return nullptr;
    }
    UncompressedWebStreamFileDiskCache* file = new UncompressedWebStreamFileDiskCache(url, version, expectedSize);
    if (file->IsStarted())
        return file;
    delete file;
    return nullptr;
}
