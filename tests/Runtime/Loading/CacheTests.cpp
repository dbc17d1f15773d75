// The asset-bundle disk cache: entry names, cached downloads against the loopback
// server, expiry, eviction and the checks on names and delays.
#include <gtest/gtest.h>
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>
#include "Platform/Web/WebConnection.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/CachingManager.h"
#include "Runtime/Loading/WWWCached.h"
#include "Runtime/Loading/WebStream.h"
#include "tests/Runtime/Loading/LoadingTestSupport.h"
#include "tests/Runtime/Loading/LoopbackServer.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataWriter/BundleWriter.h"
#include "tools/DataWriter/SampleClasses.h"

namespace
{
// Downloads bundles from a local server into a private cache folder and checks what the disk
// keeps. SetUp writes these bundles, sets NORVA_LIBRARY_PATH and the clock, and starts the server;
// DownloadValue runs a download to its end, loads the bundle and returns Hero's value, 11.
// Comparing the server's request count before and after tells a cache hit from a real download.
// The caching manager is global and scans the disk when made, so tests release it to imitate a new
// run.
const char kDescription[] = R"(
file CAB-cached
object AssetBundle cached id 1
  m_Container = [{first = hero, second = {preloadIndex = 0, preloadSize = 0, asset = Hero}}]
  m_MainAsset = {preloadIndex = 0, preloadSize = 0, asset = Hero}
  m_RuntimeCompatibility = 1
object SampleAsset Hero
  m_Value = 11
bundle cached.web web CAB-cached
bundle cached.raw raw CAB-cached
)";

// The cache's idea of now. Tests move it by hand, so entry times and expiry can be compared
// exactly.
int64_t gNow = 1700000000;
int64_t TestClock() { return gNow; }

class CacheTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        Write(kDescription);
        m_Library = m_Folder + "/Library";
        // Set before the first use of the caching manager below, which takes its folder from it.
        setenv("NORVA_LIBRARY_PATH", m_Library.c_str(), 1);
        // A test may have moved the clock, so it starts from the same time again.
        gNow = 1700000000;
        SetCacheClock(&TestClock);
        m_Server.emplace(m_Folder);
        // Port 0 means the server did not start, and no download could succeed.
        ASSERT_NE(m_Server->GetPort(), 0);
        // Waits for the scan to end, so that it can't run alongside the files a test writes.
        GetCachingManager().GetCurrentCache().WaitForScan();
    }

    void TearDown() override
    {
        // The server goes first, then the manager while its folder and clock are still set, and
        // the base class last, since the server and the cache both work inside its folder.
        m_Server.reset();
        ReleaseCachingManager();
        SetCacheClock(nullptr);
        unsetenv("NORVA_LIBRARY_PATH");
        LoadingTest::TearDown();
    }

    // Polls the download as frames do until it is done.
    static bool Finish(WWW& download)
    {
        return StepUntil(
            [&] {
                // Network and decoding both advance here, once per step. Zero is passed when no
                // connection is active, because a load from the cache has no network to wait for.
                PumpWebConnections(GetActiveWebConnectionCount() != 0 ? 10 : 0);
                UpdateAllWebStreams();
                return download.IsDone();
            },
            1000000);
    }

    // A cached download of the file: the bundle's value, or -1 without a bundle.
    int DownloadValue(const std::string& name, int version, uint32_t crc = 0)
    {
        // Version and address together select the cache entry. A crc of 0, the default, is what
        // the tests pass when they don't check the content.
        WWWCached* download = new WWWCached(m_Server->URL("/files/" + name).c_str(), version, crc);
        EXPECT_TRUE(Finish(*download));
        AssetBundle* bundle = GetDownloadAssetBundle(*download);
        int value = -1;
        if (bundle != nullptr)
        {
            value = static_cast<SampleAsset*>(bundle->GetMainAsset())->m_Value;
            // Both test bundles pack CAB-cached, so the bundle is unloaded here; left open, it
            // would make the next download's bundle clash with it.
            UnloadAssetBundle(*bundle, true);
        }
        download->Release();
        return value;
    }

    // Where the cache keeps this download, built with the engine's own entry name so that tests
    // can look at the disk directly.
    std::string EntryFolder(const std::string& name, int version)
    {
        return m_Library + "/NorvaCache/Shared/" + GetCacheEntryName(m_Server->URL("/files/" + name), version);
    }

    // An entry folder made by hand: its "__info" with the time and one file of size bytes.
    std::string MakeEntry(const std::string& name, int32_t time, size_t size)
    {
        const std::string folder = m_Library + "/NorvaCache/Shared/" + name;
        CreateDirectoryWithParents(folder);
        // The temporary string lives until the call returns, so its data pointer stays valid for
        // the write.
        WriteBufferToFile(std::string(size, 'x').data(), size, folder + "/CAB-x");
        // Written after the file it names. Time is in the clock's seconds and decides both expiry
        // and the order of eviction.
        WriteEntryInfo(folder, {"CAB-x"}, time);
        return folder;
    }

    std::string m_Library;
    // Optional so that it can start in SetUp, once the folder it serves is filled, and stop before
    // that folder is torn down.
    std::optional<LoopbackServer> m_Server;
    LogCapture m_Log;
};
}

TEST(CacheEntryName, IsTheDigestOfTheAddressWithoutCredentialsAndQuery)
{
    // The first two share a digest although the second adds a user, a password and a query; the
    // third differs only in its version and gets another one.
    const struct
    {
        const char* url;
        int version;
        const char* name;
    } cases[] = {
        {"http://h/a/b.web", 3, "3e3d73e7a629a7499038c78312321aca3ea65df4"},
        {"http://user:pw@h/a/b.web?x=1", 3, "3e3d73e7a629a7499038c78312321aca3ea65df4"},
        {"http://h/a/b.web", 0, "52d2cd2391f78ff650e9e825f30f68c410d7079e"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCacheEntryName(c.url, c.version), c.name) << c.url;
    // The host is part of the digest: the same path on another server is another entry.
    EXPECT_NE(GetCacheEntryName("http://other/a/b.web", 3), GetCacheEntryName("http://h/a/b.web", 3));
}

TEST_F(CacheTest, AVersionIsDownloadedOnceAndThenLoadedFromTheCache)
{
    for (const char* name : {"cached.web", "cached.raw"})
    {
        SCOPED_TRACE(name);
        // The request count grows over the loop, so it is compared with its value at the start of
        // each round.
        const size_t before = m_Server->Requests().size();
        EXPECT_EQ(DownloadValue(name, 3), 11) << m_Log.Console();
        EXPECT_EQ(m_Server->Requests().size(), before + 1);
        const std::string folder = EntryFolder(name, 3);
        int32_t time = 0;
        std::vector<std::string> names;
        ASSERT_TRUE(ReadEntryInfo(folder, &time, &names));
        // The entry carries the time of the download, as told by the test clock.
        EXPECT_EQ(time, gNow);
        EXPECT_EQ(names, std::vector<std::string>{"CAB-cached"});
        EXPECT_TRUE(IsFileCreated(folder + "/CAB-cached"));
        EXPECT_TRUE(IsVersionCached(m_Server->URL(std::string("/files/") + name), 3));
        EXPECT_FALSE(IsVersionCached(m_Server->URL(std::string("/files/") + name), 4));

        // A second run: a fresh manager finds the entry, and no request is made.
        ReleaseCachingManager();
        GetCachingManager().GetCurrentCache().WaitForScan();
        // One entry in the first round. In the second the web bundle's entry is still on disk, so
        // 1 + 1 = 2.
        EXPECT_EQ(GetCachingManager().GetCurrentCache().GetIndexSize(), names.size() + (name == std::string("cached.raw")));
        // Moves the clock so that the time written by a cache hit can be told from that of the
        // download.
        gNow += 10;
        EXPECT_EQ(DownloadValue(name, 3), 11);
        EXPECT_EQ(m_Server->Requests().size(), before + 1);
        ASSERT_TRUE(ReadEntryInfo(folder, &time, nullptr));
        // Loading from the cache renews the entry's time, which keeps bundles in use away from
        // eviction.
        EXPECT_EQ(time, gNow);
    }
    EXPECT_TRUE(m_Log.Console().find("cached to") != std::string::npos);
}

TEST_F(CacheTest, AWrongCRCGivesNoBundle)
{
    std::string bytes;
    ASSERT_TRUE(ReadWholeFileToString(bytes, m_Folder + "/CAB-cached"));
    // The checksum covers the packed file's plain content, not the bundle around it, so it is
    // computed from the loose CAB-cached.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    // Flipping the lowest bit is enough to make the checksum wrong.
    EXPECT_EQ(DownloadValue("cached.web", 5, crc ^ 1), -1);
    EXPECT_TRUE(m_Log.Contains("CRC Mismatch. Provided")) << m_Log.Console();
    EXPECT_FALSE(IsVersionCached(m_Server->URL("/files/cached.web"), 5));
    m_Log.Clear();
    // Same address and version as the refused download: the refusal left nothing that blocks a
    // second try.
    EXPECT_EQ(DownloadValue("cached.web", 5, crc), 11) << m_Log.Console();
}

TEST_F(CacheTest, FaultsEndWithTheirErrorAndARetrySucceeds)
{
    for (const char* path : {"/missing/cached.web", "/cut/cached.web"})
    {
        SCOPED_TRACE(path);
        WWWCached* download = new WWWCached(m_Server->URL(path).c_str(), 7, 0);
        // A failed download must still become done, or a caller polling it would wait for ever.
        ASSERT_TRUE(Finish(*download));
        EXPECT_NE(download->GetError(), nullptr);
        EXPECT_EQ(GetDownloadAssetBundle(*download), nullptr);
        download->Release();
    }
    // The failures above leave the cache and the connections usable for an ordinary download.
    EXPECT_EQ(DownloadValue("cached.web", 7), 11);
}

TEST_F(CacheTest, ExpiryEvictionAndLimits)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    const int delay = cache.GetExpirationDelay();
    // One second past the delay, while the next entry is exactly at it. The limit itself still
    // counts as fresh.
    const std::string expired = MakeEntry("expired", int32_t(gNow - delay - 1), 10);
    const std::string kept = MakeEntry("kept", int32_t(gNow - delay), 10);
    const std::string old = MakeEntry("old", int32_t(gNow - 100), 1000);
    const std::string recent = MakeEntry("recent", int32_t(gNow - 50), 1000);
    const std::string busy = MakeEntry("busy", int32_t(gNow - 200), 1000);
    // The entries were made behind the manager's back, so a new manager has to scan the disk to
    // learn of them.
    ReleaseCachingManager();
    Cache& scanned = GetCachingManager().GetCurrentCache();
    scanned.WaitForScan();
    EXPECT_FALSE(IsDirectoryCreated(expired));
    EXPECT_TRUE(IsDirectoryCreated(kept));
    // kept, old, recent and busy; the expired one was deleted by the scan.
    EXPECT_EQ(scanned.GetIndexSize(), 4u);

    // Least recently used first; an entry whose files are locked stays.
    const int fd = open((busy + "/CAB-x").c_str(), O_RDONLY);
    // A flock lock belongs to the open file and not to the process, so the cache meets it here
    // even though the test runs in the same process.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const int64_t used = scanned.GetBytesUsed();
    // With the limit equal to the space in use, nothing is free, and asking for one byte already
    // forces an eviction.
    scanned.SetMaximumDiskSpace(used);
    EXPECT_EQ(scanned.GetSpaceFree(), 0);
    EXPECT_TRUE(scanned.FreeSpace(1));
    EXPECT_TRUE(IsDirectoryCreated(busy));
    // Removing kept gives enough for one byte, so the newer old must survive this call.
    EXPECT_FALSE(IsDirectoryCreated(kept));
    EXPECT_TRUE(IsDirectoryCreated(old));
    // busy is older than old but locked, so it is passed over. The file of old alone brings 1000
    // bytes, so recent stays.
    EXPECT_TRUE(scanned.FreeSpace(1000));
    EXPECT_FALSE(IsDirectoryCreated(old));
    EXPECT_TRUE(IsDirectoryCreated(recent));
    close(fd);

    // More used than allowed reads as negative free space.
    scanned.SetMaximumDiskSpace(10);
    EXPECT_LT(scanned.GetSpaceFree(), 0);

    m_Log.Clear();
    scanned.SetExpirationDelay(20000000);
    // A delay above the maximum is cut down to it, with a message.
    EXPECT_EQ(scanned.GetExpirationDelay(), 12960000);
    EXPECT_TRUE(m_Log.Contains("Cache expiration may not be higher then 12960000"));
    scanned.SetExpirationDelay(100);
    scanned.SetExpirationDelay(-1);
    // A negative delay is ignored, so the earlier 100 remains.
    EXPECT_EQ(scanned.GetExpirationDelay(), 100);
}

TEST_F(CacheTest, NamesThatLeaveTheirFolderAreRefused)
{
    const std::string folder = MakeEntry("entry", int32_t(gNow), 1);
    // An entry file that lists one name, ../x, which would lead out of the entry's folder. The
    // length, 12, is that of the text without its final null.
    WriteBufferToFile("-1\n5\n1\n../x\n", 12, folder + "/__info");
    std::vector<std::string> names;
    EXPECT_FALSE(ReadEntryInfo(folder, nullptr, &names));
    // Besides names that climb out or are empty, this covers "Shared/." and "./Shared". They
    // resolve to an existing cache but are refused all the same: only a plain folder name is
    // accepted.
    for (const char* name : {"/", "..", "../Shared", "", ".", "Shared/.", "./Shared"})
        EXPECT_FALSE(CleanNamedCache(name)) << name;
    // Checked before the valid call, to show that the refused names deleted nothing.
    EXPECT_TRUE(IsDirectoryCreated(m_Library + "/NorvaCache/Shared"));
    EXPECT_TRUE(CleanNamedCache("Shared"));
    EXPECT_FALSE(IsDirectoryCreated(m_Library + "/NorvaCache/Shared"));
}

// A cache too small for the bundle: the download decodes into memory instead, the
// bundle still loads, and nothing is cached.
TEST_F(CacheTest, ACacheWithoutRoomFallsBackToMemory)
{
    for (const char* name : {"cached.web", "cached.raw"})
    {
        SCOPED_TRACE(name);
        // Sixteen bytes can't hold the packed file, and the cache is empty, so evicting can't make
        // room either.
        GetCachingManager().GetCurrentCache().SetMaximumDiskSpace(16);
        const size_t before = m_Server->Requests().size();
        EXPECT_EQ(DownloadValue(name, 9), 11) << m_Log.Console();
        EXPECT_FALSE(IsVersionCached(m_Server->URL(std::string("/files/") + name), 9));
        // No half-made entry folder may remain, or a later scan would find it.
        EXPECT_FALSE(IsDirectoryCreated(EntryFolder(name, 9)));
        // Nothing cached: the next run downloads again.
        EXPECT_EQ(DownloadValue(name, 9), 11);
        EXPECT_EQ(m_Server->Requests().size(), before + 2);
    }
}

// Without a Library folder there is no cache: nothing in the engine's working folder
// (the base that relative paths resolve against) is read, written or deleted, and
// downloads decode into memory.
TEST_F(CacheTest, WithoutALibraryFolderNothingOutsideIsTouched)
{
    // The manager is released before the variables go, so that the next use makes a new one
    // without a library folder.
    ReleaseCachingManager();
    unsetenv("NORVA_LIBRARY_PATH");
    const char* home = std::getenv("HOME");
    // Copied because unsetenv may invalidate the pointer that getenv returned.
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("HOME");
    // Bait: these are the paths that cache operations would reach if an empty base folder were
    // joined with a cache name, Temp or Shared.
    for (const char* folder : {"/x", "/Temp/old", "/Shared"})
        CreateDirectoryWithParents(m_Folder + folder);
    // An entry file in the working folder itself, which a scan or a clean of an empty path could
    // take for an entry.
    const std::string cacheInfo = "-1\n1\n0\n";
    WriteBufferToFile(cacheInfo.data(), cacheInfo.size(), m_Folder + "/__info");
    // The server's request log grows beside them.
    const auto listing = [&] {
        std::set<std::string> entries;
        ListDirectory(m_Folder, entries);
        entries.erase(m_Folder + "/requests.log");
        return entries;
    };
    const std::set<std::string> before = listing();

    // An empty path is the sign for no cache, also when a name was given.
    EXPECT_EQ(GetCacheFolderPath("x", false), "");
    EXPECT_EQ(GetCacheFolderPath("", false), "");
    EXPECT_FALSE(CleanNamedCache("x"));
    EXPECT_FALSE(CleanNamedCache("Shared"));
    GetCachingManager().GetCurrentCache().WaitForScan();
    EXPECT_FALSE(GetCachingManager().GetCurrentCache().Clean());
    EXPECT_TRUE(GetCacheList().empty());
    EXPECT_EQ(DownloadValue("cached.web", 3), 11) << m_Log.Console();
    // Nothing was cached by the download, so there is no entry to mark.
    EXPECT_FALSE(MarkAsUsed(m_Server->URL("/files/cached.web"), 3));

    EXPECT_EQ(listing(), before);
    for (const char* folder : {"/x", "/Temp/old", "/Shared"})
        EXPECT_TRUE(IsDirectoryCreated(m_Folder + folder)) << folder;
    // The listing compares paths only, so the content is checked on its own.
    std::string info;
    EXPECT_TRUE(ReadWholeFileToString(info, m_Folder + "/__info"));
    EXPECT_EQ(info, cacheInfo);
    // Empty stands for a variable that was not set, which then stays unset.
    if (!savedHome.empty())
        setenv("HOME", savedHome.c_str(), 1);
    // Drops the manager made without a library, then restores the variable for TearDown.
    ReleaseCachingManager();
    setenv("NORVA_LIBRARY_PATH", m_Library.c_str(), 1);
}

// A bundle refused while it decodes, or once cached, keeps no disk space, and the
// download ends with the reason.
TEST_F(CacheTest, RefusedBundlesLeaveNothingInTheCacheAndSayWhy)
{
    std::vector<uint8_t> large;
    std::string error;
    // One file of 3 << 20 = 3145728 bytes, above the limit of 2097152 bytes set below, so it is
    // refused for its size.
    ASSERT_TRUE(EncodeWebStreamBundle({{"CAB-large", std::vector<uint8_t>(3u << 20, 1)}}, true, large, error)) << error;
    WriteBufferToFile(large.data(), large.size(), m_Folder + "/large.web");
    std::vector<uint8_t> junk;
    // A well-formed container whose file is 5000 equal bytes and no asset data. It decodes without
    // trouble and fails only when the bundle is loaded from it.
    ASSERT_TRUE(EncodeWebStreamBundle({{"CAB-junk", std::vector<uint8_t>(5000, 0x5A)}}, true, junk, error)) << error;
    WriteBufferToFile(junk.data(), junk.size(), m_Folder + "/junk.web");
    // Two is 2 * 1048576 = 2097152 bytes, the figure the message must show. It is set before the
    // downloads so that they run under it.
    ScopedSetting limit("NORVA_DOWNLOAD_LIMIT_MB", "2");
    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        {"large.web", "bytes, more than the limit of 2097152 bytes (NORVA_DOWNLOAD_LIMIT_MB))."},
        {"junk.web", "URL: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WWWCached* download = new WWWCached(m_Server->URL(std::string("/files/") + c.name).c_str(), 4, 0);
        ASSERT_TRUE(Finish(*download));
        EXPECT_EQ(GetDownloadAssetBundle(*download), nullptr);
        // Having no bundle is not enough: the caller must also get a reason, so a null error fails
        // the test.
        ASSERT_NE(download->GetError(), nullptr) << m_Log.Console();
        EXPECT_NE(std::string(download->GetError()).find(c.error), std::string::npos) << download->GetError();
        download->Release();
        EXPECT_FALSE(IsDirectoryCreated(EntryFolder(c.name, 4)));
        std::set<std::string> temporary;
        // Downloads are written under Temp first, so a refused one must be removed there as well
        // as from its final folder.
        ListDirectory(m_Library + "/NorvaCache/Temp", temporary);
        EXPECT_TRUE(temporary.empty());
    }
}

// A directory whose first file starts inside the second, with blocks that end inside
// both: each block is written in one pass and the download ends (the writer once
// wrote the open file's bytes again for ever while the other waited).
TEST_F(CacheTest, OverlappingFilesOfADirectoryEndTheDownload)
{
    std::vector<uint8_t> bundle;
    std::string error;
    // The two files differ in content, and at 300000 bytes each they are large enough to arrive in
    // several blocks.
    ASSERT_TRUE(EncodeWebStreamBundle(
        {{"CAB-first", std::vector<uint8_t>(300000, 1)}, {"CAB-second", std::vector<uint8_t>(300000, 2)}}, false, bundle, error))
        << error;
    const auto offsetOf = [&](const std::string& name) {
        // The directory stores a name with its ending null, directly followed by the file's
        // offset. The null is added as a one-character string, since a literal would end before
        // it.
        const std::string key = name + std::string(1, '\0');
        const auto at = std::search(bundle.begin(), bundle.end(), key.begin(), key.end());
        EXPECT_NE(at, bundle.end()) << name;
        return static_cast<size_t>(at - bundle.begin()) + key.size();
    };
    const size_t first = offsetOf("CAB-first");
    const size_t second = offsetOf("CAB-second");
    // The first file starts ten bytes into the second (big-endian offsets).
    uint32_t begin = (uint32_t(bundle[second]) << 24) | (uint32_t(bundle[second + 1]) << 16) |
                     (uint32_t(bundle[second + 2]) << 8) | bundle[second + 3];
    begin += 10;
    // Writes the highest byte first, with shifts of 24, 16, 8 and 0. Only the offset changes; the
    // first file keeps its length of 300000.
    for (int i = 0; i < 4; ++i)
        bundle[first + i] = static_cast<uint8_t>(begin >> (24 - 8 * i));
    // Starting ten bytes into the second file, the first now ends ten bytes after it, so ten more
    // bytes are added for it to end within the data.
    bundle.resize(bundle.size() + 10, 3);
    WriteBufferToFile(bundle.data(), bundle.size(), m_Folder + "/overlap.raw");

    WWWCached* download = new WWWCached(m_Server->URL("/files/overlap.raw").c_str(), 2, 0);
    // The point of the test is that the download ends. It may end with or without a bundle, so
    // neither is checked, only that Temp is left empty.
    ASSERT_TRUE(Finish(*download));
    download->Release();
    std::set<std::string> temporary;
    ListDirectory(m_Library + "/NorvaCache/Temp", temporary);
    EXPECT_TRUE(temporary.empty());
}
