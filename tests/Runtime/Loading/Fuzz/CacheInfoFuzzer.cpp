// libFuzzer target: any bytes as the disk cache's "__info" files, read back by the
// real cache: an entry's file list and last use (the index scan, version queries,
// marking as used, eviction) and the cache's own expiry record (opening the cache
// and listing the caches). The first byte says where the entry's bytes end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Loading/CachingManager.h"

namespace
{
const char kURL[] = "http://fuzz.invalid/bundles/pet.web";
const int kVersion = 3;

std::string LibraryFolder()
{
    static const std::string folder = [] {
        const std::string path = "/tmp/norva-cache-info-fuzz-" + std::to_string(getpid());
        setenv("NORVA_LIBRARY_PATH", path.c_str(), 1);
        return path;
    }();
    return folder;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    WriteBufferToFile(size != 0 ? data : reinterpret_cast<const uint8_t*>(""), size, path);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string library = LibraryFolder();
    DeleteFileOrDirectory(library);
    const size_t split = size == 0 ? 0 : 1 + size_t(data[0]) * (size - 1) / 255;
    const uint8_t* entryInfo = data + (size == 0 ? 0 : 1);
    const size_t entrySize = split == 0 ? 0 : split - 1;

    const std::string cacheFolder = GetCacheFolderPath("Shared", true);
    const std::string entry = AppendPathName(cacheFolder, GetCacheEntryName(kURL, kVersion));
    CreateDirectoryWithParents(entry);
    WriteFile(AppendPathName(entry, "__info"), entryInfo, entrySize);
    WriteFile(AppendPathName(entry, "CAB-pet"), entryInfo, entrySize);
    WriteFile(AppendPathName(cacheFolder, "__info"), data + split, size - split);

    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitForScan();
    IsVersionCached(kURL, kVersion);
    IsVersionCached(std::string(kURL) + "?query", kVersion);
    MarkAsUsed(kURL, kVersion);
    GetCacheList();
    // One byte more than is free; an unlimited cache has no byte more to ask for.
    const int64_t free = cache.GetSpaceFree();
    cache.FreeSpace(free < INT64_MAX ? free + 1 : free);
    ReleaseCachingManager();
    DeleteFileOrDirectory(library);
    return 0;
}
