// The asset-bundle disk cache: "NorvaCache" in the Library folder, the cache "Shared"
// with one folder per bundle version ("__info" lists its files and last use), an
// index built by a scan thread, expiry and a space limit evicting the least recently
// used entries, and the operation that loads a cached bundle on the loading thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/AsyncOperation.h"

class AssetBundle;

class Cache
{
public:
    static const int kMaxExpirationDelay = 12960000; // 150 days

    Cache();
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    void Open(const std::string& name, bool scan);
    void AddEntry(const std::string& path, uint64_t size);
    // Evicts least recently used entries not in use until needed bytes are free.
    bool FreeSpace(int64_t needed);
    bool Clean();
    void UpdateEntryTime(const std::string& path, int32_t time);
    void SetExpirationDelay(int seconds);
    void SetMaximumDiskSpace(int64_t bytes) { m_MaximumDiskSpace = bytes; }
    void WriteCacheInfo(bool updateExpiration);

    const std::string& GetName() const { return m_Name; }
    int64_t GetBytesUsed();
    int64_t GetMaximumDiskSpace() const { return m_MaximumDiskSpace; }
    // Maximum minus used: negative when more is used than allowed.
    int64_t GetSpaceFree() { return m_MaximumDiskSpace - GetBytesUsed(); }
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    int32_t GetExpirationTime() const { return m_ExpirationTime; }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    // Waits for the scan (tests and shut-down).
    void WaitForScan() { m_ScanThread.WaitForExit(false); }
    size_t GetIndexSize();

    struct Entry
    {
        std::string path;
        uint64_t size;
        int32_t version;
        int32_t time;
        bool operator<(const Entry& other) const { return time < other.time; }
    };

private:
    static int ScanThread(void* cache);
    void Scan();

    std::string m_Name;
    int32_t m_ExpirationTime = INT32_MAX;
    int64_t m_BytesUsed = 0;
    int64_t m_MaximumDiskSpace = INT64_MAX;
    int m_ExpirationDelay = kMaxExpirationDelay;
    Thread m_ScanThread;
    Mutex m_IndexMutex;
    std::atomic<bool> m_Ready{false};
    std::multiset<Entry> m_Index;
};

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    void SetCurrentCache(const std::string& name, int64_t maximumSpace);
    Cache& GetCurrentCache() { return *m_CurrentCache; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

private:
    Cache* m_CurrentCache = nullptr;
    bool m_Enabled = true;
};

CachingManager& GetCachingManager();
// Shut-down and tests: stops the scans and forgets the manager and the cache list.
void ReleaseCachingManager();

// The Library folder: $NORVA_LIBRARY_PATH, else ~/.local/share/norva/Library.
std::string GetLibraryFolder();
std::string GetCacheRoot();
// Empty when there is no Library folder (or a folder to create cannot be made).
std::string GetCacheFolderPath(const std::string& name, bool create);
// SHA-1 (40 lower-case hex digits) of the URL without user info, query and fragment,
// with "@version" when the version is not 0.
std::string GetCacheEntryName(const std::string& url, int version);
std::string GetCacheEntryPath(const Cache& cache, const std::string& entryName, bool create);

// A cache's name: one path component, other than "." and "..".
bool IsCacheName(const std::string& name);
// False for a name that is none, a folder in use, or when there is no Library folder.
bool CleanNamedCache(const std::string& name);
bool IsVersionCached(const std::string& url, int version);
bool MarkAsUsed(const std::string& url, int version);
void SetEntryNoBackupFlag(const std::string& url, int version);
void ResetEntryNoBackupFlag(const std::string& url, int version);
// The caches of the root (except "Temp"), expired ones deleted.
std::vector<Cache*>& GetCacheList();

bool ReadEntryInfo(const std::string& folder, int32_t* time, std::vector<std::string>* names);
size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names, int32_t time);
// The mark that keeps a file out of device backups; refused marks are tolerated.
void SetNoBackupFlag(const std::string& path, bool set);
// A new temporary folder name: a random UUID as 32 hexadecimal digits.
std::string NewCacheTemporaryName();
// Seconds since 1970; tests may replace the clock.
typedef int64_t (*CacheClock)();
void SetCacheClock(CacheClock clock);
int64_t CacheNow();

// Loads a cached bundle: the entry's files opened on the loading thread, the bundle
// object made on the main thread.
class AsyncCachedNorvaWebStream : public PreloadManagerOperation
{
public:
    static AsyncCachedNorvaWebStream* Create(const std::string& url, int version, uint32_t expectedCRC);

    void Perform() override;
    void IntegrateMainThread() override;
    bool NeedsMainThreadIntegration() override { return true; }
    bool GetMustCompleteNextFrame() override { return false; }

    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    const std::string& GetError() const { return m_Error; }
    bool HasNameClash() const { return m_NameClash; }

private:
    AsyncCachedNorvaWebStream() = default;
    void LoadFromCache();

    int m_AssetBundleInstanceID = 0;
    InstanceID m_BundleInstanceToLoad = 0;
    std::vector<std::string> m_FileNames;
    bool m_FilesOpened = false;
    std::string m_URL;
    std::string m_Error;
    int m_Version = 0;
    uint32_t m_ExpectedCRC = 0;
    bool m_NameClash = false;
};
