// Cache files of generated outputs in the content loader's disk cache: one
// folder per material (its hash), one "<stable ID>.cache" file per texture,
// a 16-byte header and the whole mip chain. A file is used only when its size
// and the size its header's mip chain needs both match what it holds.
#include "Runtime/Images/Procedural/ProceduralCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Images/Procedural/SubstanceSystem.h"
#include "Runtime/Loading/CachingManager.h"

namespace
{
// Saves a material's generated pixels and reads them back, so a later load can do without the kit.
// StartComputation calls LoadFromCache before a run and WriteCache after it, and the stable IDs
// that the first collects tell the second which files to leave alone. Both begin with UsesCache,
// and both keep the folder's list in step with its files: a name is added after a successful write
// and dropped when its file is deleted. OpenValid does all opening for reading.
// IsCachedDataAvailable makes the same file checks without reading pixels.
constexpr size_t kHeaderSize = 16;
// Nothing larger than the kit's largest output with its chain, in four bytes a texel.
constexpr uint64_t kMaxCachePixels = uint64_t(4) * 2 * (1u << 11) * (1u << 11);

// A changed input makes the outputs differ from what the hash folder stands for, so from then on
// the material neither reads nor writes files.
bool UsesCache(const ProceduralMaterial& material)
{
    const int behavior = material.GetLoadingBehavior();
    return (behavior == 4 || behavior == 5) && (material.GetFlags() & kProceduralInputChangedSinceLoad) == 0;
}

// Two hex digits per hash byte, so no two hashes share a folder.
std::string FolderName(const ProceduralMaterial& material)
{
    std::string name;
    char digits[3];
    for (uint8_t byte : material.GetHash())
    {
        // The zero padding keeps names distinct: bytes 01 23 give "0123" and 12 03 give "1203",
        // where unpadded digits would give "123" for both.
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        name += digits;
    }
    return name;
}

// Empty when the folder cannot be made: nothing is then read, written or deleted.
std::string Folder(const ProceduralMaterial& material, bool create)
{
    return GetCacheEntryPath(GetCachingManager().GetCurrentCache(), FolderName(material), create);
}

// The folder's list holds file names inside the folder.
std::string FileName(const ProceduralTexture& texture)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%u.cache", texture.GetStableID());
    return name;
}

std::string FilePath(const std::string& folder, const ProceduralTexture& texture) { return folder + "/" + FileName(texture); }

// The file list of the folder (its "__info"); empty when there is none.
std::vector<std::string> ReadList(const std::string& folder)
{
    std::vector<std::string> names;
    // A failed read may have added some names already, so they are dropped.
    if (!ReadEntryInfo(folder, nullptr, &names))
        names.clear();
    return names;
}

// The list stores bare file names, so callers pass FileName() here; a full path would match
// nothing.
void RemoveName(std::vector<std::string>& names, const std::string& path)
{
    names.erase(std::remove(names.begin(), names.end(), path), names.end());
}

// Leaves the read position where it is. The -1 of a failure cannot equal a header's size plus 16,
// so OpenValid rejects the file.
int64_t FileLength(FILE* file)
{
    struct stat info;
    return fstat(fileno(file), &info) == 0 ? int64_t(info.st_size) : -1;
}

// The first 16 bytes of a file. In the record, bytes 4-5 hold the width and 6-7 the height, low
// byte first, then come pixel format, channel order and mip count; the other bytes are written as
// zero. The size counts the pixel bytes alone.
struct Header
{
    uint8_t record[12];
    uint32_t size;

    uint16_t Width() const { return uint16_t(record[4] | (record[5] << 8)); }
    uint16_t Height() const { return uint16_t(record[6] | (record[7] << 8)); }
    uint8_t MipCount() const { return record[10]; }
};

// The bytes a header's mip chain needs in the texture's runtime format.
uint64_t ChainSize(int width, int height, int mips, int format)
{
    if (width <= 0 || height <= 0)
        return 0;
    // A mip count of 0 stands for the full chain down to one texel: 1024x256 gives 11 levels,
    // counted from the longer side.
    if (mips == 0)
    {
        const uint32_t side = uint32_t(std::max(width, height));
        mips = 1;
        for (uint32_t v = side; v > 1; v >>= 1)
            ++mips;
    }
    uint64_t size = 0;
    // The shorter side stops at 1 while the longer one goes on halving: level 9 of 1024x256 is
    // 2x1.
    for (int i = 0; i < mips; ++i)
        size += uint64_t(CalculateImageSize(std::max(1, width >> i), std::max(1, height >> i), format));
    return size;
}

// Opens a cache file and checks it whole: its length, and the size its header
// declares against the mip chain that header describes.
FILE* OpenValid(const std::string& path, const ProceduralTexture& texture, Header& header)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    const bool read = std::fread(header.record, 1, 12, file) == 12 && std::fread(&header.size, 4, 1, file) == 1;
    // The sum is made in 64 bits so that a huge size in a damaged header cannot wrap round to the
    // real length. The size limit is 33,554,432 bytes.
    if (!read || FileLength(file) != int64_t(header.size) + int64_t(kHeaderSize) || header.size > kMaxCachePixels ||
        ChainSize(header.Width(), header.Height(), header.MipCount(), texture.GetRuntimeFormat()) != header.size)
    {
        std::fclose(file);
        return nullptr;
    }
    // The stream now stands just behind the header, at the first pixel byte, and the caller must
    // close it.
    return file;
}

bool WriteTextureCache(const std::string& path, const ProceduralTexture& texture, const SubstanceTextureOutput& output)
{
    // In these two upload states an existing file is kept and reported as written, so its name
    // stays in the list.
    if (IsFileCreated(path) && (texture.GetUploadState() == 3 || texture.GetUploadState() == 4))
        return true;
    if (output.pixels == nullptr)
        return false;
    const uint64_t size = ChainSize(output.width, output.height, output.mipCount, texture.GetRuntimeFormat());
    if (size == 0 || size > kMaxCachePixels)
        return false;
    if (!GetCachingManager().GetCurrentCache().FreeSpace(int64_t(size + kHeaderSize)))
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    uint8_t record[12] = {};
    record[4] = uint8_t(output.width);
    record[5] = uint8_t(output.width >> 8);
    record[6] = uint8_t(output.height);
    record[7] = uint8_t(output.height >> 8);
    record[8] = output.pixelFormat;
    record[9] = output.channelOrder;
    record[10] = output.mipCount;
    // The cast loses nothing, because the limit above is far below 32 bits.
    const uint32_t n = uint32_t(size);
    // Each later call stands left of "&& ok", so it runs even after a failure. That matters most
    // for fclose, which must release the stream and also reports errors of the last buffered
    // bytes.
    bool ok = std::fwrite(record, 1, 12, file) == 12;
    ok = std::fwrite(&n, 4, 1, file) == 1 && ok;
    ok = std::fwrite(output.pixels, 1, n, file) == n && ok;
    ok = std::fclose(file) == 0 && ok;
    SetNoBackupFlag(path, true);
    return ok;
}
}

bool IsCachedDataAvailable(const ProceduralMaterial& material)
{
    const std::string folder = Folder(material, true);
    if (folder.empty() || ReadList(folder).empty())
        return false;
    for (ProceduralTexture* texture : material.GetTextures())
    {
        // One missing texture or unusable file makes the whole answer false; there is no partial
        // result here.
        if (texture == nullptr)
            return false;
        Header header;
        FILE* file = OpenValid(FilePath(folder, *texture), *texture, header);
        if (file == nullptr)
            return false;
        std::fclose(file);
    }
    return true;
}

bool LoadFromCache(ProceduralMaterial& material, std::set<uint32_t>& loaded)
{
    if (!UsesCache(material))
        return false;
    const std::string folder = Folder(material, false);
    if (folder.empty())
        return false;
    std::vector<std::string> names = ReadList(folder);
    if (names.empty())
        return false;
    std::map<ProceduralTexture*, SubstanceTextureOutput> outputs;
    bool all = true;
    for (ProceduralTexture* texture : material.GetTextures())
    {
        if (texture == nullptr)
            continue;
        const std::string path = FilePath(folder, *texture);
        Header header;
        FILE* file = OpenValid(path, *texture, header);
        // At least one byte is requested, so a null pointer means failure and not an empty chain.
        void* pixels = file != nullptr ? SubstanceSystem::OnMalloc(header.size != 0 ? header.size : 1, 16) : nullptr;
        const bool read = pixels != nullptr && std::fread(pixels, 1, header.size, file) == header.size;
        if (file != nullptr)
            std::fclose(file);
        if (!read)
        {
            // File and list entry go together; the texture stays out of the loaded set and is
            // therefore computed and written anew.
            SubstanceSystem::OnFree(pixels);
            std::remove(path.c_str());
            RemoveName(names, FileName(*texture));
            all = false;
            continue;
        }
        SubstanceTextureOutput& output = outputs[texture];
        output.pixels = pixels;
        output.width = header.Width();
        output.height = header.Height();
        output.pixelFormat = header.record[8];
        output.channelOrder = header.record[9];
        output.mipCount = header.MipCount();
        loaded.insert(texture->GetStableID());
    }
    // Partial results are handed over too. The pixel buffers go with them and are not freed here.
    GetSubstanceSystem()->SetCurrentOutputs(outputs);
    if (names.empty())
    {
        DeleteFileOrDirectory(folder);
        return false;
    }
    // One time value serves both the list on disk and the cache's own entry.
    const int32_t now = int32_t(CacheNow());
    WriteEntryInfo(folder, names, now);
    GetCachingManager().GetCurrentCache().UpdateEntryTime(folder, now);
    return all;
}

void WriteCache(ProceduralMaterial& material, const std::map<ProceduralTexture*, SubstanceTextureOutput>& outputs,
                const std::set<uint32_t>& loaded)
{
    // The written flag limits a material to one successful write.
    if (!UsesCache(material) || (material.GetFlags() & kProceduralCacheWritten) != 0)
        return;
    const std::string folder = Folder(material, true);
    if (folder.empty())
        return;
    std::vector<std::string> names = ReadList(folder);
    for (const auto& [texture, output] : outputs)
    {
        if (loaded.count(texture->GetStableID()) != 0)
            continue;
        const std::string path = FilePath(folder, *texture);
        if (WriteTextureCache(path, *texture, output))
        {
            if (std::find(names.begin(), names.end(), FileName(*texture)) == names.end())
                names.push_back(FileName(*texture));
        }
        else
        {
            // A failed write can leave a truncated file behind.
            std::remove(path.c_str());
            RemoveName(names, FileName(*texture));
        }
    }
    // Nothing could be stored, so the flag stays unset and a later computation tries again.
    if (names.empty())
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    WriteEntryInfo(folder, names, int32_t(CacheNow()));
    material.SetFlags(material.GetFlags() | kProceduralCacheWritten);
}
