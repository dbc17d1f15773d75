#include "Runtime/GfxDevice/TextureFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
const int8_t kBytesPerTexel[15] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2, 4};

struct RGBA8
{
    uint8_t r, g, b, a;
};

inline uint8_t Expand4(unsigned v) { return uint8_t((v & 15) * 17); }
inline uint8_t Expand5(unsigned v) { return uint8_t(((v & 31) * 255 + 15) / 31); }
inline uint8_t Expand6(unsigned v) { return uint8_t(((v & 63) * 255 + 31) / 63); }
inline unsigned Reduce(uint8_t v, unsigned bits) { return (unsigned(v) * ((1u << bits) - 1) + 127) / 255; }

inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void Store16(uint8_t* p, unsigned v)
{
    const uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}

RGBA8 ReadTexel(const uint8_t* p, int format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return RGBA8{255, 255, 255, p[0]};
    case kTexFormatARGB4444: { const unsigned v = Load16(p); return RGBA8{Expand4(v >> 8), Expand4(v >> 4), Expand4(v), Expand4(v >> 12)}; }
    case kTexFormatRGB24: return RGBA8{p[0], p[1], p[2], 255};
    case kTexFormatRGBA32: return RGBA8{p[0], p[1], p[2], p[3]};
    case kTexFormatARGB32: return RGBA8{p[1], p[2], p[3], p[0]};
    case kTexFormatRGB565: { const unsigned v = Load16(p); return RGBA8{Expand5(v >> 11), Expand6(v >> 5), Expand5(v), 255}; }
    case kTexFormatRGBA4444: { const unsigned v = Load16(p); return RGBA8{Expand4(v >> 12), Expand4(v >> 8), Expand4(v >> 4), Expand4(v)}; }
    default: return RGBA8{p[2], p[1], p[0], p[3]}; // BGRA32
    }
}

void WriteTexel(uint8_t* p, int format, RGBA8 c)
{
    switch (format)
    {
    case kTexFormatAlpha8: p[0] = c.a; break;
    case kTexFormatARGB4444: Store16(p, Reduce(c.a, 4) << 12 | Reduce(c.r, 4) << 8 | Reduce(c.g, 4) << 4 | Reduce(c.b, 4)); break;
    case kTexFormatRGB24: p[0] = c.r; p[1] = c.g; p[2] = c.b; break;
    case kTexFormatRGBA32: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; break;
    case kTexFormatARGB32: p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; break;
    case kTexFormatRGB565: Store16(p, Reduce(c.r, 5) << 11 | Reduce(c.g, 6) << 5 | Reduce(c.b, 5)); break;
    case kTexFormatRGBA4444: Store16(p, Reduce(c.r, 4) << 12 | Reduce(c.g, 4) << 8 | Reduce(c.b, 4) << 4 | Reduce(c.a, 4)); break;
    default: p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; break; // BGRA32
    }
}
}

namespace
{
// Byte offsets of red, green, blue and alpha in the byte formats; -1 when absent.
bool ByteChannelOffsets(int format, int offsets[4])
{
    static const int kOffsets[15][4] = {
        {-1, -1, -1, -1}, {-1, -1, -1, 0}, {-1, -1, -1, -1}, {0, 1, 2, -1}, {0, 1, 2, 3},
        {1, 2, 3, 0},     {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
        {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {2, 1, 0, 3}};
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 && format != kTexFormatARGB32 &&
        format != kTexFormatBGRA32)
        return false;
    for (int c = 0; c < 4; ++c)
        offsets[c] = kOffsets[format][c];
    return true;
}

// Formats made of whole bytes convert by moving bytes; missing colour is white
// and missing alpha opaque, as in the general path.
template<int SrcBpp, int DstBpp>
void PermuteRow(const uint8_t* src, uint8_t* dst, int width, const int srcOffsets[4], const int dstOffsets[4])
{
    int from[DstBpp];
    for (int i = 0; i < DstBpp; ++i)
        from[i] = -1;
    for (int c = 0; c < 4; ++c)
        if (dstOffsets[c] >= 0)
            from[dstOffsets[c]] = srcOffsets[c];
    for (int x = 0; x < width; ++x, src += SrcBpp, dst += DstBpp)
        for (int i = 0; i < DstBpp; ++i)
            dst[i] = from[i] >= 0 ? src[from[i]] : 255;
}

// The common 32-bit swizzles on whole words (compilers vectorise these).
template<class Op>
void MapWords(const uint8_t* src, uint8_t* dst, int width, Op op)
{
    for (int x = 0; x < width; ++x)
    {
        uint32_t v;
        std::memcpy(&v, src + 4 * x, 4);
        v = op(v);
        std::memcpy(dst + 4 * x, &v, 4);
    }
}

bool SwizzleWords(int srcFormat, int dstFormat, const uint8_t* src, uint8_t* dst, int width)
{
    if (srcFormat == kTexFormatARGB32 && dstFormat == kTexFormatRGBA32)
        MapWords(src, dst, width, [](uint32_t v) { return (v >> 8) | (v << 24); });
    else if (srcFormat == kTexFormatRGBA32 && dstFormat == kTexFormatARGB32)
        MapWords(src, dst, width, [](uint32_t v) { return (v << 8) | (v >> 24); });
    else if ((srcFormat == kTexFormatBGRA32 && dstFormat == kTexFormatRGBA32) ||
             (srcFormat == kTexFormatRGBA32 && dstFormat == kTexFormatBGRA32))
        MapWords(src, dst, width, [](uint32_t v) { return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16); });
    else
        return false;
    return true;
}

template<int SrcBpp>
bool PermuteRowTo(int dstBpp, const uint8_t* src, uint8_t* dst, int width, const int s[4], const int d[4])
{
    switch (dstBpp)
    {
    case 1: PermuteRow<SrcBpp, 1>(src, dst, width, s, d); return true;
    case 3: PermuteRow<SrcBpp, 3>(src, dst, width, s, d); return true;
    case 4: PermuteRow<SrcBpp, 4>(src, dst, width, s, d); return true;
    default: return false;
    }
}

bool PermuteBytes(const uint8_t* src, int srcBpp, uint8_t* dst, int dstBpp, int width, const int s[4], const int d[4])
{
    switch (srcBpp)
    {
    case 1: return PermuteRowTo<1>(dstBpp, src, dst, width, s, d);
    case 3: return PermuteRowTo<3>(dstBpp, src, dst, width, s, d);
    case 4: return PermuteRowTo<4>(dstBpp, src, dst, width, s, d);
    default: return false;
    }
}
}

int GetBytesFromTextureFormat(int format)
{
    return format >= 0 && format <= kTexFormatBGRA32 ? kBytesPerTexel[format] : 0;
}

int GetRowBytesFromWidthAndFormat(int width, int format)
{
    return width * GetBytesFromTextureFormat(format);
}

bool IsCompressedTextureFormat(int format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatATC_RGBA8) ||
           (format >= 38 && format <= 59);
}

namespace
{
// Sizes beyond an int saturate, so a size check against them fails instead of
// passing on a wrapped value; negative extents count as empty.
int SaturatedSize(int64_t bytes)
{
    return bytes > INT32_MAX ? INT32_MAX : int(bytes);
}

int64_t LevelSize(int64_t w, int64_t h, int format)
{
    w = std::max<int64_t>(w, 0);
    h = std::max<int64_t>(h, 0);
    const int64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    auto astc = [&](int64_t side) { return ((w + side - 1) / side) * ((h + side - 1) / side) * 16; };
    switch (format)
    {
    case 11: case 12: case 36: return blocks * 16;
    case 10: case 35: return blocks * 8;
    case 30: case 31: return ((w < 16 ? 32 : 2 * w) * std::max<int64_t>(h, 8) + 7) / 8;
    case 32: case 33: return ((w < 8 ? 32 : 4 * w) * std::max<int64_t>(h, 8) + 7) / 8;
    case 34: case 41: case 42: case 45: case 46: return ((w < 4 ? 16 : 4 * w) * std::max<int64_t>(h, 4) + 7) / 8;
    case 43: case 44: case 47: return ((w < 4 ? 32 : 8 * w) * std::max<int64_t>(h, 4) + 7) / 8;
    case 38: case 39: case 40: return 0;
    case 48: case 54: return blocks * 16;
    case 49: case 55: return astc(5);
    case 50: case 56: return astc(6);
    case 51: case 57: return astc(8);
    case 52: case 58: return astc(10);
    case 53: case 59: return astc(12);
    default: return h * w * GetBytesFromTextureFormat(format);
    }
}
}

int GetTextureLevelSize(int w, int h, int format)
{
    return SaturatedSize(LevelSize(w, h, format));
}

int CalculateMipMapOffset(int width, int height, int format, int levelCount)
{
    if (width <= 0 || height <= 0 || levelCount <= 0)
        return 0;
    int64_t total = 0;
    for (int i = 0; i < levelCount && total <= INT32_MAX; ++i)
    {
        const int shift = std::min(i, 31);
        total += LevelSize(std::max(1, width >> shift), std::max(1, height >> shift), format);
    }
    return SaturatedSize(total);
}

void InitImageReference(ImageReference& image, int width, int height, int rowBytes, int format, void* pixels)
{
    image.width = width;
    image.height = height;
    image.rowBytes = rowBytes;
    image.format = format;
    const bool keep = width > 0 && height > 0 && ((format >= 1 && format <= 8) || format == 13 || format == 14);
    image.pixels = keep ? static_cast<uint8_t*>(pixels) : nullptr;
}

bool CanBlitImageFormat(int format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatARGB32) || format == kTexFormatRGB565 ||
           format == kTexFormatRGBA4444 || format == kTexFormatBGRA32;
}

bool BlitImage(const ImageReference& destination, const ImageReference& source)
{
    if (!CanBlitImageFormat(destination.format) || !CanBlitImageFormat(source.format) || destination.pixels == nullptr ||
        source.pixels == nullptr || destination.width != source.width || destination.height != source.height)
        return false;
    const int srcBpp = GetBytesFromTextureFormat(source.format);
    const int dstBpp = GetBytesFromTextureFormat(destination.format);
    int srcOffsets[4], dstOffsets[4];
    const bool bytes = source.format != destination.format && ByteChannelOffsets(source.format, srcOffsets) &&
                       ByteChannelOffsets(destination.format, dstOffsets);
    for (int y = 0; y < source.height; ++y)
    {
        const uint8_t* src = source.pixels + size_t(y) * source.rowBytes;
        uint8_t* dst = destination.pixels + size_t(y) * destination.rowBytes;
        if (source.format == destination.format)
        {
            std::memmove(dst, src, size_t(source.width) * srcBpp);
            continue;
        }
        if (SwizzleWords(source.format, destination.format, src, dst, source.width))
            continue;
        if (bytes && PermuteBytes(src, srcBpp, dst, dstBpp, source.width, srcOffsets, dstOffsets))
            continue;
        for (int x = 0; x < source.width; ++x)
            WriteTexel(dst + x * dstBpp, destination.format, ReadTexel(src + x * srcBpp, source.format));
    }
    return true;
}

bool DecompressTextureImage(int, int, int, const void*, int, int, void*)
{
    return false;
}
