/*
 * Turns format numbers into byte counts and device sizes, and does the CPU work on texels and
 * blocks. Image and chain sizes go through LevelSize, which counts in 64 bits, and are narrowed to
 * int by SaturatedSize. CreateMipMap lays levels out back to back, in the order
 * CalculateMipMapOffset adds them up. The two block copies address data in 4x4 blocks instead of
 * texels. Device limits enter only through the caps that GetGLTextureSize reads.
 */
#include "Runtime/GfxDevice/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Indexed by format number; the zeros at 10 to 12 are the DXT formats, which have no whole byte
// count per texel. GetBytesFromTextureFormat bounds the index by kTexFormatBGRA32, so a longer
// table needs that check changed too.
const int8_t kBytesPerTexel[15] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2, 4};

// Sizes beyond an int saturate, so a size check against them fails instead of
// passing on a wrapped value; negative extents count as empty.
int SaturatedSize(int64_t bytes) { return bytes > INT32_MAX ? INT32_MAX : int(bytes); }

int64_t LevelSize(int64_t w, int64_t h, int format)
{
    w = std::max<int64_t>(w, 0);
    h = std::max<int64_t>(h, 0);
    // Partly covered blocks count in full: 5x5 texels take 2x2 blocks, and a 1x1 level still takes
    // one.
    const int64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    auto astc = [&](int64_t side) { return ((w + side - 1) / side) * ((h + side - 1) / side) * 16; };
    switch (format)
    {
    case 11:
    case 12:
    case 36:
        return blocks * 16;
    case 10:
    case 35:
        return blocks * 8;
    case 30:
    case 31:
        // Counted in bits, then rounded up to bytes. Rows narrower than 16 texels count as 16 and
        // heights below 8 as 8, so a 4x4 level takes 32 * 8 / 8 = 32 bytes.
        return ((w < 16 ? 32 : 2 * w) * std::max<int64_t>(h, 8) + 7) / 8;
    case 32:
    case 33:
        return ((w < 8 ? 32 : 4 * w) * std::max<int64_t>(h, 8) + 7) / 8;
    case 34:
    case 41:
    case 42:
    case 45:
    case 46:
        // The floor is one 4x4 block: a 2x2 level gives (16 * 4 + 7) / 8 = 8 bytes.
        return ((w < 4 ? 16 : 4 * w) * std::max<int64_t>(h, 4) + 7) / 8;
    case 43:
    case 44:
    case 47:
        return ((w < 4 ? 32 : 8 * w) * std::max<int64_t>(h, 4) + 7) / 8;
    case 38:
    case 39:
    case 40:
        // These numbers pass IsValidTextureFormat and IsCompressedTextureFormat, yet their levels
        // have size zero.
        return 0;
    case 48:
    case 54:
        return blocks * 16;
    case 49:
    case 55:
        return astc(5);
    case 50:
    case 56:
        return astc(6);
    case 51:
    case 57:
        return astc(8);
    case 52:
    case 58:
        return astc(10);
    case 53:
    case 59:
        return astc(12);
    default:
        return h * w * GetBytesFromTextureFormat(format);
    }
}

// A power of two comes back unchanged, and zero or a negative value gives 1. The cap at 1 << 30
// keeps the shift from overflowing, so a larger input gets a result below itself.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// The test for zero is needed because __builtin_clz is undefined there. 256 and 300 both give 8.
int HighestBit(int v) { return v <= 0 ? 0 : 31 - __builtin_clz(unsigned(v)); }
}

int GetBytesFromTextureFormat(int format) { return format >= 0 && format <= kTexFormatBGRA32 ? kBytesPerTexel[format] : 0; }

int GetRowBytesFromWidthAndFormat(int width, int format) { return width * GetBytesFromTextureFormat(format); }

bool IsValidTextureFormat(int format)
{
    return (format >= 1 && format <= 14) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

bool IsCompressedTextureFormat(int format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
           (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatATC_RGBA8) || (format >= 38 && format <= 59);
}

int GetTextureSizeAllowedMultiple(int format)
{
    return (format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47) ? 4 : 1;
}

int GetMinimumDecompressedSize(int format)
{
    // PVRTC has a minimum size here rather than a multiple; 16 and 8 are the widths below which
    // LevelSize stops shrinking a row.
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return 8;
    return GetTextureSizeAllowedMultiple(format);
}

int CalculateImageSize(int w, int h, int format) { return SaturatedSize(LevelSize(w, h, format)); }

int GetTextureLevelSize(int w, int h, int format) { return CalculateImageSize(w, h, format); }

int CalculateDeviceImageSize(int w, int h, int format)
{
    return CalculateImageSize(w, h, format == kTexFormatRGB24 || format == kTexFormatBGR24 ? kTexFormatARGB32 : format);
}

// The sum is also the byte offset of level levelCount. For 4x2 RGBA32 and three levels it is 32 +
// 8 + 4 = 44.
int CalculateMipMapOffset(int width, int height, int format, int levelCount)
{
    if (width <= 0 || height <= 0 || levelCount <= 0)
        return 0;
    int64_t total = 0;
    for (int i = 0; i < levelCount && total <= INT32_MAX; ++i)
    {
        // Shifting an int by 32 or more is undefined. At 31 each side is already 0 and is raised
        // to 1.
        const int shift = std::min(i, 31);
        total += LevelSize(std::max(1, width >> shift), std::max(1, height >> shift), format);
    }
    return SaturatedSize(total);
}

int CalculateImageMipMapSize(int width, int height, int format)
{
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

// The longest side decides: 256x64x1 gives 8 + 1 = 9 levels.
int CalculateMipMapCount3D(int width, int height, int depth) { return HighestBit(std::max(std::max(width, height), depth)) + 1; }

int CalculateMipLevelForSize(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    // Sizes are compared as exponents after rounding up to powers of two. From 1024x1024 to
    // 200x200 that is 10 - 8 = level 2, which is 256x256; a target larger than the source gives
    // level 0.
    const int sw = HighestBit(NextPowerOfTwo(sourceWidth)), sh = HighestBit(NextPowerOfTwo(sourceHeight));
    const int tw = HighestBit(NextPowerOfTwo(targetWidth)), th = HighestBit(NextPowerOfTwo(targetHeight));
    const int level = std::max(sw - tw, sh - th);
    return level < 1 ? 0 : level;
}

int GetGLTextureSize(int size, bool hasMipMaps, int format)
{
    const int multiple = GetTextureSizeAllowedMultiple(format);
    // Widths come from files: rounding up near the top of int saturates like the level sizes.
    size = int(std::min<int64_t>((int64_t(size) + multiple - 1) / multiple * multiple, INT32_MAX));
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Compressed formats can be held to powers of two even where plain ones are not; only
    // npotSupport 2 lifts this.
    if (caps.compressedTexturesNeedPOT && IsCompressedTextureFormat(format) && caps.npotSupport < 2)
        return NextPowerOfTwo(size);
    // Mip maps need npotSupport 2, while a single level needs any support above 0. With support 1,
    // a plain texture of size 100 stays 100 without mips and becomes 128 with them.
    if (hasMipMaps ? caps.npotSupport == 2 : caps.npotSupport > 0)
        return size;
    return NextPowerOfTwo(size);
}

// The caller's buffer must already have room for the whole chain, as each level is written
// straight after the one it is made from.
void CreateMipMap(uint8_t* data, int width, int height, int depth, int format)
{
    if (data == nullptr || !IsPlainImageFormat(format))
        return;
    const int bpp = GetBytesFromTextureFormat(format);
    std::vector<uint8_t> slice;
    int w = width, h = height, d = depth;
    // Depth counts too, so a 4x4x16 volume gets five levels, more than CalculateImageMipMapSize
    // allows for from width and height alone.
    const int levels = CalculateMipMapCount3D(width, height, depth);
    for (int level = 0; level + 1 < levels; ++level)
    {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2), nd = std::max(1, d / 2);
        const size_t sliceBytes = size_t(bpp) * size_t(w) * size_t(h);
        const size_t nextSliceBytes = size_t(bpp) * size_t(nw) * size_t(nh);
        uint8_t* next = data + sliceBytes * size_t(std::max(d, 1));
        ImageReference source, destination;
        if (d < 2)
        {
            InitImageReference(source, w, h, w * bpp, format, data);
            InitImageReference(destination, nw, nh, nw * bpp, format, next);
            BlitImage(destination, source, kImageBlitBilinearScale);
        }
        else
        {
            // Scratch for the second of each pair of slices. The first is scaled directly into the
            // target, then the scratch is averaged into it. At depth 5 the pairs are 0,1 and 2,3,
            // and slice 4 is not read.
            slice.resize(nextSliceBytes);
            for (int j = 0; j < nd; ++j)
            {
                uint8_t* target = next + nextSliceBytes * size_t(j);
                const int second = std::min(2 * j + 1, d - 1);
                InitImageReference(source, w, h, w * bpp, format, data + sliceBytes * size_t(2 * j));
                InitImageReference(destination, nw, nh, nw * bpp, format, target);
                BlitImage(destination, source, kImageBlitBilinearScale);
                InitImageReference(source, w, h, w * bpp, format, data + sliceBytes * size_t(second));
                InitImageReference(destination, nw, nh, nw * bpp, format, slice.data());
                BlitImage(destination, source, kImageBlitBilinearScale);
                for (size_t i = 0; i < nextSliceBytes; ++i)
                    target[i] = uint8_t((unsigned(target[i]) + unsigned(slice[i])) / 2);
            }
        }
        data = next;
        w = nw;
        h = nh;
        d = nd;
    }
}

void CopyCompressedBlocksPadded(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                                int destinationWidth, int destinationHeight, bool zeroFill)
{
    const bool small =
        format == 10 || format == 34 || format == 35 || format == 41 || format == 42 || format == 45 || format == 46;
    const size_t blockBytes = small ? 8 : 16;
    const size_t sourceRow = blockBytes * size_t((sourceWidth + 3) / 4);
    const size_t destinationRow = blockBytes * size_t((destinationWidth + 3) / 4);
    const int sourceRows = (sourceHeight + 3) / 4, destinationRows = (destinationHeight + 3) / 4;
    // The smaller row length is copied, so a narrower destination crops. An 8-byte format going
    // from 12 to 16 texels copies 24 bytes of each 32-byte row; without zeroFill the other 8 keep
    // their old contents.
    const size_t copied = std::min(sourceRow, destinationRow);
    for (int row = 0; row < sourceRows && row < destinationRows; ++row)
    {
        uint8_t* target = destination + destinationRow * size_t(row);
        std::memcpy(target, source + sourceRow * size_t(row), copied);
        if (zeroFill)
            std::memset(target + copied, 0, destinationRow - copied);
    }
    if (zeroFill)
        for (int row = sourceRows; row < destinationRows; ++row)
            std::memset(destination + destinationRow * size_t(row), 0, destinationRow);
}

// Source blocks are read tightly packed, while destination rows are spaced by destinationWidth.
// That must cover at least as many blocks as width, or rows overwrite each other.
void WidenDXT1BlocksToDXT5(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    const int columns = (width + 3) / 4, rows = (height + 3) / 4;
    const size_t destinationRow = size_t((destinationWidth + 3) / 4) * 16;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            uint8_t* target = destination + destinationRow * size_t(row) + size_t(column) * 16;
            // Both alpha endpoints become 255 and each 3-bit index 7, which DXT5 decodes as 255
            // when the first endpoint is not the greater.
            std::memset(target, 0xFF, 8);
            std::memcpy(target + 8, source, 8);
            source += 8;
        }
}

void ReplicateImageBorder(const ImageReference& image, int validWidth, int validHeight)
{
    if (image.pixels == nullptr || validWidth <= 0 || validHeight <= 0)
        return;
    const int bpp = GetBytesFromTextureFormat(image.format);
    validWidth = std::min(validWidth, image.width);
    validHeight = std::min(validHeight, image.height);
    // Columns go first, so the last valid row is already full width when it is copied to the rows
    // after it; the corner then repeats the corner texel.
    for (int y = 0; y < validHeight; ++y)
    {
        uint8_t* row = image.pixels + size_t(y) * size_t(image.rowBytes);
        const uint8_t* last = row + size_t(validWidth - 1) * bpp;
        for (int x = validWidth; x < image.width; ++x)
            std::memcpy(row + size_t(x) * bpp, last, size_t(bpp));
    }
    const uint8_t* lastRow = image.pixels + size_t(validHeight - 1) * size_t(image.rowBytes);
    for (int y = validHeight; y < image.height; ++y)
        std::memcpy(image.pixels + size_t(y) * size_t(image.rowBytes), lastRow, size_t(image.width) * bpp);
}

bool IsDepthRenderTextureFormat(int format) { return format == 1 || format == 3; }

// Both formats that IsDepthRenderTextureFormat accepts are in this set as well.
bool IsUnfilterableRenderTextureFormat(int format)
{
    return format == 1 || format == 2 || format == 3 || format == 13 || format == 15;
}
