// The asset-bundle disk cache: folders, "__info" files, the index scan, expiry,
// eviction and the cached bundle load.
#include "Runtime/Loading/CachingManager.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <zlib.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Platform/Web/WebConnection.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/WebStreamFile.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/PersistentManager.h"

namespace
{
// Keeps asset bundle files on disk, a folder per entry named by a hash of address and version,
// with an __info file holding its last use and file names. A Cache scans its folder on a thread of
// its own into an index guarded by m_IndexMutex, and FreeSpace evicts from the front of that
// index. The CachingManager owns the current Cache, while gCacheList holds separate Cache objects
// for the folders under the root. AsyncCachedNorvaWebStream opens an entry's files in
// LoadFromCache and makes the bundle object from them later, in IntegrateMainThread.
const char kCacheFolderName[] = "NorvaCache";
const char kTempFolderName[] = "Temp";
const char kInfoFile[] = "__info";
const char kLockFile[] = "__lock";
const char kNoBackupAttribute[] = "user.com.apple.MobileBackup";
const char kSharedCache[] = "Shared";

CacheClock gClock = nullptr;
CachingManager* gManager = nullptr;
std::vector<Cache*>* gCacheList = nullptr;

std::string LastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Files of a folder tree, in bytes.
uint64_t FolderSize(const std::string& folder)
{
    std::set<std::string> entries;
    if (!ListDirectory(folder, entries))
        return 0;
    uint64_t total = 0;
    for (const std::string& entry : entries)
    {
        struct stat info;
        // lstat does not follow symbolic links, so a link is neither counted nor entered, and a
        // link back to a parent folder cannot make the recursion endless.
        if (lstat(entry.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            total += FolderSize(entry);
        else if (S_ISREG(info.st_mode))
            total += static_cast<uint64_t>(info.st_size);
    }
    return total;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    // Written beside and moved over, so that a reader never sees half a file.
    const std::string temporary = path + ".new";
    if (!WriteBufferToFile(text.data(), text.size(), temporary))
        return false;
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool ParseInt64(const std::string& text, int64_t& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be one number: "12" is accepted, "12x" and a value outside the 64-bit
    // range are refused. The output is written only on success, so a caller's default survives a
    // failure.
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return false;
    out = value;
    return true;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            // A last line without a newline still counts, while a closing newline adds no empty
            // line: "a\nb" and "a\nb\n" both give two lines.
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The cache folder's "__info": expiration, then (optionally) 1 and the oldest use.
bool ReadCacheInfo(const std::string& folder, int64_t& expiration)
{
    std::string text;
    if (!ReadWholeFileToString(text, AppendPathName(folder, kInfoFile)))
        return false;
    const std::vector<std::string> lines = SplitLines(text);
    int64_t second = 0, oldest = 0;
    if (lines.empty() || !ParseInt64(lines[0], expiration))
        return false;
    // A single line is enough. Once a second line exists it must be above zero and be followed by
    // a numeric third, so "500" and "500, 1, 40" on separate lines pass, but "500, 1" fails.
    if (lines.size() >= 2 && (!ParseInt64(lines[1], second) || second <= 0 || lines.size() < 3 || !ParseInt64(lines[2], oldest)))
        return false;
    return true;
}

std::string NewTemporaryName()
{
    uint8_t bytes[16];
    FILE* random = std::fopen("/dev/urandom", "rb");
    const bool got = random != nullptr && std::fread(bytes, 1, sizeof(bytes), random) == sizeof(bytes);
    if (random != nullptr)
        std::fclose(random);
    if (!got)
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(std::rand());
    // A version 4 UUID as 32 hexadecimal digits.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
    // The masks keep the random low bits and set the fixed ones: 0xAB in byte 6 becomes 0x4B, and
    // 0xFF in byte 8 becomes 0xBF.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
    std::string name;
    for (uint8_t byte : bytes)
        name += FormatString("%02X", byte);
    return name;
}

void DeleteStaleTemporaryFolders()
{
    std::set<std::string> entries;
    const std::string temporary = GetCacheFolderPath(kTempFolderName, false);
    if (temporary.empty() || !ListDirectory(temporary, entries))
        return;
    for (const std::string& entry : entries)
    {
        // A lock file alone does not keep a folder; the path must also be reported as in use. A
        // folder whose lock file was merely left behind is therefore deleted.
        const bool locked = IsFileCreated(AppendPathName(entry, kLockFile)) && IsPathInUse(entry);
        if (!locked)
            DeleteFileOrDirectory(entry);
    }
}
}

std::string NewCacheTemporaryName() { return NewTemporaryName(); }

// Expiry and last-use times in this code come from here, so a clock given to SetCacheClock moves
// them together.
int64_t CacheNow() { return gClock != nullptr ? gClock() : static_cast<int64_t>(std::time(nullptr)); }
void SetCacheClock(CacheClock clock) { gClock = clock; }

void SetNoBackupFlag(const std::string& path, bool set)
{
    // Not every file system keeps user attributes: a refused mark changes nothing else.
    if (set)
    {
        const uint8_t value = 1;
        setxattr(path.c_str(), kNoBackupAttribute, &value, 1, 0);
    }
    else
        removexattr(path.c_str(), kNoBackupAttribute);
}

std::string GetLibraryFolder()
{
    // An empty variable counts as unset. When HOME gives nothing either, the empty result passes
    // through GetCacheRoot and GetCacheFolderPath, and callers take it to mean that there is no
    // cache.
    if (const char* library = std::getenv("NORVA_LIBRARY_PATH"); library != nullptr && library[0] != '\0')
        return library;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return std::string();
    return std::string(home) + "/.local/share/norva/Library";
}

std::string GetCacheRoot()
{
    const std::string library = GetLibraryFolder();
    return library.empty() ? std::string() : AppendPathName(library, kCacheFolderName);
}

std::string GetCacheFolderPath(const std::string& name, bool create)
{
    const std::string root = GetCacheRoot();
    // Without a Library folder there is no cache: an empty path, never one that the
    // file functions would take relative to the working directory.
    if (root.empty())
        return std::string();
    const std::string path = name.empty() ? root : AppendPathName(root, name);
    // Failure to create gives the same empty path as a missing root. Without create, the path is
    // returned whether or not the folder exists, so callers must test for it.
    if (create && !IsDirectoryCreated(path) && !CreateDirectoryWithParents(path))
        return std::string();
    return path;
}

std::string GetCacheEntryName(const std::string& url, int version)
{
    // The whole address names the entry (two hosts never share one), without the
    // credentials, query and fragment it may carry.
    std::string text = RemoveURLUserInfo(url);
    const size_t cut = text.find_first_of("?#");
    if (cut != std::string::npos)
        text.resize(cut);
    // Appended in two steps: GCC 12's overlap warning misreads the concatenated temporary.
    if (version != 0)
    {
        // Version 0 is hashed as the bare address. An address ending in level.bundle?x=1 with
        // version 3 is hashed as the same address ending in level.bundle@3. The 20-byte digest
        // then gives a 40-digit folder name.
        text += '@';
        text += std::to_string(version);
    }
    uint8_t digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const uint8_t*>(text.data()), text.size(), digest);
    std::string name;
    for (uint8_t byte : digest)
        name += FormatString("%02x", byte);
    return name;
}

std::string GetCacheEntryPath(const Cache& cache, const std::string& entryName, bool create)
{
    return GetCacheFolderPath(AppendPathName(cache.GetName(), entryName), create);
}

bool ReadEntryInfo(const std::string& folder, int32_t* time, std::vector<std::string>* names)
{
    std::string text;
    if (folder.empty() || !ReadWholeFileToString(text, AppendPathName(folder, kInfoFile)))
        return false;
    const std::vector<std::string> lines = SplitLines(text);
    int64_t format = 0, used = 0, count = 0;
    // The lines are a negative format number, the time of last use, the name count and the names.
    // A count of 2 thus needs at least five lines. The cache folder's own __info is written with a
    // first number of zero or more, so it cannot pass as an entry's.
    if (lines.size() < 3 || !ParseInt64(lines[0], format) || format >= 0 || !ParseInt64(lines[1], used) ||
        !ParseInt64(lines[2], count) || count < 0 || lines.size() < size_t(3 + count))
        return false;
    // The time is stored before the names are checked, and names may be partly filled when one is
    // refused. Use the outputs only after a true result.
    if (time != nullptr)
        *time = static_cast<int32_t>(used);
    if (names != nullptr)
    {
        names->clear();
        for (int64_t i = 0; i < count; ++i)
        {
            const std::string& name = lines[size_t(3 + i)];
            // Names become file names inside the entry only.
            if (!IsSafeBundleFileName(name))
                return false;
            names->push_back(name);
        }
    }
    return true;
}

size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names, int32_t time)
{
    // One name "a" used at time 100 gives "-1", "100", "1" and "a", each ended by a newline: 11
    // bytes, which is also the return value. Zero means that the write failed.
    std::string text = "-1\n" + std::to_string(time) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    const std::string path = AppendPathName(folder, kInfoFile);
    if (!WriteTextFile(path, text))
        return 0;
    SetNoBackupFlag(path, true);
    return text.size();
}

Cache::Cache() = default;

Cache::~Cache()
{
    // The ready flag doubles as the scan's stop signal, because its loop ends on seeing true.
    // Setting it before the wait spares the destructor the rest of the scan, and the wait keeps
    // the members alive until the thread has finished with them.
    m_Ready.store(true, std::memory_order_release);
    m_ScanThread.WaitForExit(true);
    Mutex::AutoLock lock(m_IndexMutex);
    m_Index.clear();
}

void Cache::Open(const std::string& name, bool scan)
{
    m_Name = name;
    // The default is the present time plus the delay, capped so that it fits in 32 bits. A
    // readable __info replaces it, so reopening a cache does not by itself renew its expiry.
    m_ExpirationTime = static_cast<int32_t>(std::min<int64_t>(CacheNow() + m_ExpirationDelay, INT32_MAX));
    int64_t expiration = 0;
    if (ReadCacheInfo(GetCacheFolderPath(name, false), expiration))
        m_ExpirationTime = static_cast<int32_t>(expiration);
    // Without a scan only the name and expiration are loaded. The index stays as it was, and the
    // object is ready at once.
    if (!scan)
    {
        m_Ready.store(true, std::memory_order_release);
        return;
    }
    // The flag must be false before the thread starts, since the scan takes true as an order to
    // stop. The name and the emptied index must be in place by then too, because the scan uses
    // both.
    m_Ready.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_IndexMutex);
        m_BytesUsed = 0;
        m_Index.clear();
    }
    m_ScanThread.SetName("NorvaCacheScan");
    m_ScanThread.Run(&Cache::ScanThread, this);
}

int Cache::ScanThread(void* cache)
{
    static_cast<Cache*>(cache)->Scan();
    return 0;
}

void Cache::Scan()
{
    std::set<std::string> entries;
    if (const std::string folder = GetCacheFolderPath(m_Name, false); !folder.empty())
        ListDirectory(folder, entries);
    for (const std::string& entry : entries)
    {
        if (m_Ready.load(std::memory_order_acquire) || m_ScanThread.IsQuitRequested())
            break;
        // Plain files directly in the cache folder, such as its own __info, are not entries and
        // are skipped.
        if (IsDirectoryCreated(entry))
            AddEntry(entry, FolderSize(entry));
    }
    Mutex::AutoLock lock(m_IndexMutex);
    // The info is written after the entries are indexed, since its third number is the oldest use
    // found. Storing the ready flag afterwards, with release order, lets a thread that sees it
    // also see the filled index.
    WriteCacheInfo(false);
    m_Ready.store(true, std::memory_order_release);
}

void Cache::AddEntry(const std::string& path, uint64_t size)
{
    int32_t time = 0;
    if (!ReadEntryInfo(path, &time, nullptr))
        time = 0;
    // Time 0 stands for an unreadable __info, and such an entry is not expired by age. With a
    // delay of 100 and a present time of 1000, an entry used at 899 is deleted and one used at 900
    // stays.
    if (time > 0 && int64_t(time) < CacheNow() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(path);
        return;
    }
    int32_t version = 0;
    const std::string name = LastComponent(path);
    const size_t at = name.find_last_of('@');
    if (at != std::string::npos)
        version = std::atoi(name.c_str() + at + 1);
    Mutex::AutoLock lock(m_IndexMutex);
    // A replaced entry is counted once.
    for (auto it = m_Index.begin(); it != m_Index.end();)
    {
        if (it->path != path)
        {
            ++it;
            continue;
        }
        // The old size leaves the total before the new one is added. Replacing a 40-byte entry
        // with one of 60 bytes in a total of 100 gives 120, not 160.
        m_BytesUsed -= static_cast<int64_t>(it->size);
        it = m_Index.erase(it);
    }
    m_BytesUsed += static_cast<int64_t>(size);
    m_Index.insert({path, size, version, time});
}

int64_t Cache::GetBytesUsed()
{
    Mutex::AutoLock lock(m_IndexMutex);
    return m_BytesUsed;
}

size_t Cache::GetIndexSize()
{
    Mutex::AutoLock lock(m_IndexMutex);
    return m_Index.size();
}

bool Cache::FreeSpace(int64_t needed)
{
    Mutex::AutoLock lock(m_IndexMutex);
    // Eviction goes from the front and stops as soon as enough is free. With a maximum of 100, 90
    // used and 30 needed, dropping entries of 15 and 10 bytes leaves 65 used and 35 free, which
    // ends the loop.
    for (auto it = m_Index.begin(); m_MaximumDiskSpace - m_BytesUsed < needed && it != m_Index.end();)
    {
        // A folder that has already vanished still has its size in the total, so it is taken off
        // without a deletion. LoadFromCache leaves such entries when it deletes a folder, as it
        // does not touch the index then. Entries in use, or that cannot be deleted, are passed
        // over.
        const bool gone = !IsDirectoryCreated(it->path);
        if (gone || (!IsPathInUse(it->path) && DeleteFileOrDirectory(it->path)))
        {
            m_BytesUsed -= static_cast<int64_t>(it->size);
            it = m_Index.erase(it);
        }
        else
            ++it;
    }
    return m_MaximumDiskSpace - m_BytesUsed >= needed;
}

void Cache::UpdateEntryTime(const std::string& path, int32_t time)
{
    Mutex::AutoLock lock(m_IndexMutex);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->path != path)
            continue;
        // The time takes part in the index order, so it cannot be changed in place: a copy is
        // altered, the old element erased and the copy inserted. The erased iterator is invalid,
        // hence the immediate return. An unknown path changes nothing.
        Entry entry = *it;
        entry.time = time;
        m_Index.erase(it);
        m_Index.insert(entry);
        return;
    }
}

void Cache::WriteCacheInfo(bool updateExpiration)
{
    const std::string folder = GetCacheFolderPath(m_Name, false);
    // This does not create the folder. While it is missing, even the expiration time in memory
    // stays unchanged.
    if (folder.empty() || !IsDirectoryCreated(folder))
        return;
    if (updateExpiration)
        m_ExpirationTime = static_cast<int32_t>(std::min<int64_t>(CacheNow() + m_ExpirationDelay, INT32_MAX));
    // Scan calls this while holding m_IndexMutex, so the mutex must allow the same thread to lock
    // it again.
    Mutex::AutoLock lock(m_IndexMutex);
    // The first index element is taken as the oldest use; an empty index gives 0. The 1 written on
    // the line before it satisfies ReadCacheInfo, which refuses a second number that is not above
    // zero.
    const unsigned long long oldest = m_Index.empty() ? 0 : static_cast<unsigned long long>(std::max(m_Index.begin()->time, 0));
    const std::string path = AppendPathName(folder, kInfoFile);
    if (WriteTextFile(
            path, FormatString("%llu\n%d\n%llu\n", static_cast<unsigned long long>(std::max(m_ExpirationTime, 0)), 1, oldest)))
        SetNoBackupFlag(path, true);
}

void Cache::SetExpirationDelay(int seconds)
{
    // A negative delay would expire every entry at once.
    if (seconds < 0)
        return;
    m_ExpirationDelay = seconds;
    // A delay above the limit is logged and cut to the limit rather than refused. The call below
    // then recomputes the expiration from the value that was kept.
    if (seconds > kMaxExpirationDelay)
    {
        LogError(FormatString("Cache expiration may not be higher then %d", kMaxExpirationDelay), __LINE__);
        m_ExpirationDelay = kMaxExpirationDelay;
    }
    WriteCacheInfo(true);
}

bool Cache::Clean()
{
    if (!IsReady())
    {
        // The scan is stopped and waited for before the mutex is taken. Scan needs that mutex to
        // finish, so waiting while holding it would block both threads.
        m_Ready.store(true, std::memory_order_release);
        m_ScanThread.WaitForExit(true);
    }
    Mutex::AutoLock lock(m_IndexMutex);
    if (!CleanNamedCache(m_Name))
        return false;
    m_BytesUsed = 0;
    m_Index.clear();
    return true;
}

bool IsCacheName(const std::string& name)
{
    // A slash or a dot name would lead out of the cache root, and a zero byte would cut the path
    // short in file calls that take C strings.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool CleanNamedCache(const std::string& name)
{
    // Only a cache folder of the root, never the root itself or a path that leads
    // elsewhere; and no cache at all without a Library folder.
    if (!IsCacheName(name))
        return false;
    const std::string folder = GetCacheFolderPath(name, false);
    if (folder.empty() || IsPathInUse(folder))
        return false;
    // Deleting the listed caches ends their scan threads before the folder goes. It also
    // invalidates references from GetCacheList, which builds a new list on its next call.
    if (gCacheList != nullptr)
    {
        for (Cache* cache : *gCacheList)
            delete cache;
        delete gCacheList;
        gCacheList = nullptr;
    }
    // A folder that does not exist counts as cleaned.
    return !IsDirectoryCreated(folder) || DeleteFileOrDirectory(folder);
}

std::vector<Cache*>& GetCacheList()
{
    // The list is built once and kept until it is dropped, so cache folders created in between do
    // not appear in it.
    if (gCacheList != nullptr)
        return *gCacheList;
    gCacheList = new std::vector<Cache*>();
    std::set<std::string> entries;
    if (const std::string root = GetCacheRoot(); !root.empty())
        ListDirectory(root, entries);
    for (const std::string& entry : entries)
    {
        const std::string name = LastComponent(entry);
        if (name == kTempFolderName || !IsDirectoryCreated(entry))
            continue;
        Cache* cache = new Cache();
        cache->Open(name, true);
        // The expiration comes from the folder's __info, or from the default when that cannot be
        // read. The object is deleted before its folder because its destructor waits for the scan
        // that is still walking there.
        if (cache->GetExpirationTime() < CacheNow())
        {
            delete cache;
            DeleteFileOrDirectory(entry);
            continue;
        }
        gCacheList->push_back(cache);
    }
    return *gCacheList;
}

namespace
{
std::string EntryFolder(const std::string& url, int version)
{
    return GetCacheEntryPath(GetCachingManager().GetCurrentCache(), GetCacheEntryName(url, version), false);
}

bool AllListedFilesExist(const std::string& folder, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (!IsFileCreated(AppendPathName(folder, name)))
            return false;
    return true;
}
}

bool IsVersionCached(const std::string& url, int version)
{
    const std::string folder = EntryFolder(url, version);
    std::vector<std::string> names;
    // Both a readable __info and the presence of the listed files are required. The last-use time
    // stays as it is; MarkAsUsed is the call that renews it.
    return ReadEntryInfo(folder, nullptr, &names) && AllListedFilesExist(folder, names);
}

bool MarkAsUsed(const std::string& url, int version)
{
    const std::string folder = EntryFolder(url, version);
    std::vector<std::string> names;
    if (!ReadEntryInfo(folder, nullptr, &names))
        return false;
    const int32_t now = static_cast<int32_t>(CacheNow());
    // The time goes to disk and to the index alike: FreeSpace evicts by the index, while a later
    // scan rebuilds the index from the disk.
    WriteEntryInfo(folder, names, now);
    GetCachingManager().GetCurrentCache().UpdateEntryTime(folder, now);
    return AllListedFilesExist(folder, names);
}

namespace
{
void SetEntryFlags(const std::string& url, int version, bool set)
{
    const std::string folder = EntryFolder(url, version);
    std::vector<std::string> names;
    if (!ReadEntryInfo(folder, nullptr, &names))
        return;
    for (const std::string& name : names)
        SetNoBackupFlag(AppendPathName(folder, name), set);
}
}

void SetEntryNoBackupFlag(const std::string& url, int version) { SetEntryFlags(url, version, true); }
void ResetEntryNoBackupFlag(const std::string& url, int version) { SetEntryFlags(url, version, false); }

CachingManager::CachingManager()
{
    if (gCacheList != nullptr)
    {
        for (Cache* cache : *gCacheList)
            delete cache;
        delete gCacheList;
        gCacheList = nullptr;
    }
    // gManager is still null while the constructor runs, so nothing called from here may use
    // GetCachingManager: it would construct a second manager.
    SetCurrentCache(kSharedCache, INT64_MAX);
    DeleteStaleTemporaryFolders();
    m_Enabled = true;
}

CachingManager::~CachingManager() { delete m_CurrentCache; }

void CachingManager::SetCurrentCache(const std::string& name, int64_t maximumSpace)
{
    // References from GetCurrentCache become invalid here. The destructor waits for the old
    // cache's scan to end.
    delete m_CurrentCache;
    m_CurrentCache = new Cache();
    if (const std::string folder = GetCacheFolderPath(name, false); !folder.empty() && IsDirectoryCreated(folder))
    {
        // A short-lived Cache renews the expiration in __info first, so that Open below reads the
        // renewed value. It has no index and writes 0 as the oldest use; the scan started by Open
        // writes the figure it finds.
        Cache refresh;
        refresh.Open(name, false);
        refresh.WriteCacheInfo(true);
    }
    m_CurrentCache->SetMaximumDiskSpace(maximumSpace);
    m_CurrentCache->Open(name, true);
}

CachingManager& GetCachingManager()
{
    if (gManager == nullptr)
        gManager = new CachingManager();
    return *gManager;
}

void ReleaseCachingManager()
{
    delete gManager;
    gManager = nullptr;
    if (gCacheList != nullptr)
    {
        for (Cache* cache : *gCacheList)
            delete cache;
        delete gCacheList;
        gCacheList = nullptr;
    }
}

AsyncCachedNorvaWebStream* AsyncCachedNorvaWebStream::Create(const std::string& url, int version, uint32_t expectedCRC)
{
    AsyncCachedNorvaWebStream* operation = new AsyncCachedNorvaWebStream();
    operation->m_URL = url;
    operation->m_Version = version;
    operation->m_ExpectedCRC = expectedCRC;
    // The fields are set before queuing, because the loading thread may start Perform as soon as
    // the operation is in the queue.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void AsyncCachedNorvaWebStream::Perform()
{
    LoadFromCache();
    // Progress reaches 1 after success and failure alike, but IsDone stays false until
    // IntegrateMainThread calls MarkDone.
    SetProgress(1.0f);
}

void AsyncCachedNorvaWebStream::LoadFromCache()
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string folder = GetCacheEntryPath(cache, GetCacheEntryName(m_URL, m_Version), false);
    std::vector<std::string> names;
    if (!ReadEntryInfo(folder, nullptr, &names))
    {
        m_Error = "Could not read __info file.";
        return;
    }
    const int32_t now = static_cast<int32_t>(CacheNow());
    WriteEntryInfo(folder, names, now);
    cache.UpdateEntryTime(folder, now);
    // An expected value of 0 skips the check. Otherwise one running checksum covers the files in
    // the order of __info, so that order affects the result. A file that cannot be opened adds
    // nothing to it.
    if (m_ExpectedCRC != 0)
    {
        uLong crc = crc32(0L, Z_NULL, 0);
        std::vector<uint8_t> chunk(65536);
        for (const std::string& name : names)
        {
            FILE* file = std::fopen(AppendPathName(folder, name).c_str(), "rb");
            if (file == nullptr)
                continue;
            size_t got = 0;
            while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
                crc = crc32(crc, chunk.data(), static_cast<uInt>(got));
            std::fclose(file);
        }
        if (static_cast<uint32_t>(crc) != m_ExpectedCRC)
        {
            DeleteFileOrDirectory(folder);
            m_Error =
                FormatString("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load cached AssetBundle",
                             m_ExpectedCRC, static_cast<uint32_t>(crc));
            return;
        }
    }
    // An entry that cannot be loaded would be refused again at every load: it goes, so
    // that a refused bundle keeps no disk space.
    if (names.empty())
    {
        DeleteFileOrDirectory(folder);
        m_Error = "Cannot load cached AssetBundle.";
        return;
    }
    PersistentManager& manager = GetPersistentManager();
    // The lock is held across the loop so that testing a name and registering it form one step for
    // other users of the manager.
    manager.Lock();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (manager.IsFileOpen(names[i]))
        {
            // The files opened so far are closed again, so a failure leaves none registered: a
            // clash at index 2 unloads 0 and 1. The entry stays on disk, because the clash lies
            // with another loaded bundle and a later load may succeed.
            for (size_t j = 0; j < i; ++j)
                manager.UnloadStream(names[j]);
            manager.Unlock();
            m_Error = "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.";
            m_NameClash = true;
            return;
        }
        if (!manager.LoadExternalStream(names[i], AppendPathName(folder, names[i])))
        {
            for (size_t j = 0; j < i; ++j)
                manager.UnloadStream(names[j]);
            manager.Unlock();
            DeleteFileOrDirectory(folder);
            m_Error = "Cannot load cached AssetBundle.";
            return;
        }
    }
    manager.Unlock();
    // The bundle object has local ID 1 unless a PreloadData object holds that place, in which case
    // it has 2. If neither rule finds an AssetBundle, the instance to load is left unassigned, and
    // LoadOrCreateAssetBundleObject decides what comes back.
    const int localID = manager.GetClassIDFromPathAndLocalID(names[0], 1) == kClassPreloadData ? 2 : 1;
    if (manager.GetClassIDFromPathAndLocalID(names[0], localID) == kClassAssetBundle)
        m_BundleInstanceToLoad = manager.GetInstanceIDFromPathAndLocalID(names[0], localID);
    m_FileNames = names;
    // This flag is what IntegrateMainThread tests. The early returns above leave it unset, so no
    // bundle is made after a failure.
    m_FilesOpened = true;
}

void AsyncCachedNorvaWebStream::IntegrateMainThread()
{
    // The bundle object is read here, on the main thread, from the files opened above.
    if (m_FilesOpened)
    {
        AssetBundle* bundle = LoadOrCreateAssetBundleObject(m_BundleInstanceToLoad);
        delete bundle->m_CachedFiles;
        // The bundle keeps the version and file names because its files stay registered until it
        // is unloaded. It owns this record, so an earlier one is deleted first.
        bundle->m_CachedFiles = new AssetBundle::CachedFiles{m_Version, m_FileNames};
        m_AssetBundleInstanceID = bundle->GetInstanceID();
    }
    // MarkDone's release store publishes the bundle's ID to IsDone's readers.
    MarkDone();
}
