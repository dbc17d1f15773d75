#include "Runtime/GfxDevice/Image.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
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
    case kTexFormatAlpha8:
        return RGBA8{255, 255, 255, p[0]};
    case kTexFormatARGB4444:
    {
        const unsigned v = Load16(p);
        return RGBA8{Expand4(v >> 8), Expand4(v >> 4), Expand4(v), Expand4(v >> 12)};
    }
    case kTexFormatRGB24:
        return RGBA8{p[0], p[1], p[2], 255};
    case kTexFormatRGBA32:
        return RGBA8{p[0], p[1], p[2], p[3]};
    case kTexFormatARGB32:
        return RGBA8{p[1], p[2], p[3], p[0]};
    case kTexFormatRGB565:
    {
        const unsigned v = Load16(p);
        return RGBA8{Expand5(v >> 11), Expand6(v >> 5), Expand5(v), 255};
    }
    case kTexFormatBGR24:
        return RGBA8{p[2], p[1], p[0], 255};
    case kTexFormatRGBA4444:
    {
        const unsigned v = Load16(p);
        return RGBA8{Expand4(v >> 12), Expand4(v >> 8), Expand4(v >> 4), Expand4(v)};
    }
    default:
        return RGBA8{p[2], p[1], p[0], p[3]}; // BGRA32
    }
}

void WriteTexel(uint8_t* p, int format, RGBA8 c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = c.a;
        break;
    case kTexFormatARGB4444:
        Store16(p, Reduce(c.a, 4) << 12 | Reduce(c.r, 4) << 8 | Reduce(c.g, 4) << 4 | Reduce(c.b, 4));
        break;
    case kTexFormatRGB24:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        break;
    case kTexFormatRGBA32:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        break;
    case kTexFormatARGB32:
        p[0] = c.a;
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
        break;
    case kTexFormatRGB565:
        Store16(p, Reduce(c.r, 5) << 11 | Reduce(c.g, 6) << 5 | Reduce(c.b, 5));
        break;
    case kTexFormatBGR24:
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        break;
    case kTexFormatRGBA4444:
        Store16(p, Reduce(c.r, 4) << 12 | Reduce(c.g, 4) << 8 | Reduce(c.b, 4) << 4 | Reduce(c.a, 4));
        break;
    default:
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = c.a;
        break; // BGRA32
    }
}

// Byte offsets of red, green, blue and alpha in the byte formats; -1 when absent.
bool ByteChannelOffsets(int format, int offsets[4])
{
    switch (format)
    {
    case kTexFormatAlpha8:
        offsets[0] = offsets[1] = offsets[2] = -1;
        offsets[3] = 0;
        return true;
    case kTexFormatRGB24:
        offsets[0] = 0;
        offsets[1] = 1;
        offsets[2] = 2;
        offsets[3] = -1;
        return true;
    case kTexFormatRGBA32:
        offsets[0] = 0;
        offsets[1] = 1;
        offsets[2] = 2;
        offsets[3] = 3;
        return true;
    case kTexFormatARGB32:
        offsets[0] = 1;
        offsets[1] = 2;
        offsets[2] = 3;
        offsets[3] = 0;
        return true;
    case kTexFormatBGR24:
        offsets[0] = 2;
        offsets[1] = 1;
        offsets[2] = 0;
        offsets[3] = -1;
        return true;
    case kTexFormatBGRA32:
        offsets[0] = 2;
        offsets[1] = 1;
        offsets[2] = 0;
        offsets[3] = 3;
        return true;
    default:
        return false;
    }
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
    case 1:
        PermuteRow<SrcBpp, 1>(src, dst, width, s, d);
        return true;
    case 3:
        PermuteRow<SrcBpp, 3>(src, dst, width, s, d);
        return true;
    case 4:
        PermuteRow<SrcBpp, 4>(src, dst, width, s, d);
        return true;
    default:
        return false;
    }
}

bool PermuteBytes(const uint8_t* src, int srcBpp, uint8_t* dst, int dstBpp, int width, const int s[4], const int d[4])
{
    switch (srcBpp)
    {
    case 1:
        return PermuteRowTo<1>(dstBpp, src, dst, width, s, d);
    case 3:
        return PermuteRowTo<3>(dstBpp, src, dst, width, s, d);
    case 4:
        return PermuteRowTo<4>(dstBpp, src, dst, width, s, d);
    default:
        return false;
    }
}

// One row of width texels from src (srcFormat) into dst (dstFormat).
void ConvertRow(const uint8_t* src, int srcFormat, uint8_t* dst, int dstFormat, int width)
{
    const int srcBpp = GetBytesFromTextureFormat(srcFormat);
    const int dstBpp = GetBytesFromTextureFormat(dstFormat);
    if (srcFormat == dstFormat)
    {
        std::memmove(dst, src, size_t(width) * size_t(srcBpp));
        return;
    }
    if (SwizzleWords(srcFormat, dstFormat, src, dst, width))
        return;
    int s[4], d[4];
    if (ByteChannelOffsets(srcFormat, s) && ByteChannelOffsets(dstFormat, d) &&
        PermuteBytes(src, srcBpp, dst, dstBpp, width, s, d))
        return;
    for (int x = 0; x < width; ++x)
        WriteTexel(dst + size_t(x) * dstBpp, dstFormat, ReadTexel(src + size_t(x) * srcBpp, srcFormat));
}

bool HasPixels(const ImageReference& image)
{
    return image.pixels != nullptr && image.width > 0 && image.height > 0 && IsPlainImageFormat(image.format);
}

// Float layouts are only ever copied as they are.
bool CheckFloatBlit(const ImageReference& destination, const ImageReference& source, bool scaling)
{
    const bool floats = destination.format == kTexFormatARGBFloat || source.format == kTexFormatARGBFloat;
    if (floats && (scaling || destination.format != source.format))
    {
        ErrorString("Float blitting is not supported in the standalone player");
        return false;
    }
    return true;
}

// 16.16 fixed-point source positions of destination texel centres.
inline uint32_t ScaleStep(int source, int destination)
{
    return uint32_t((uint64_t(uint32_t(source)) << 16) / uint32_t(destination));
}

void BlitPoint(const ImageReference& dst, const ImageReference& src)
{
    const int srcBpp = GetBytesFromTextureFormat(src.format);
    const uint32_t stepX = ScaleStep(src.width, dst.width), stepY = ScaleStep(src.height, dst.height);
    std::vector<uint8_t> row(size_t(dst.width) * size_t(srcBpp));
    uint32_t posY = stepY / 2;
    for (int y = 0; y < dst.height; ++y, posY += stepY)
    {
        const int sy = std::min(int(posY >> 16), src.height - 1);
        const uint8_t* srcRow = src.pixels + size_t(sy) * size_t(src.rowBytes);
        uint32_t posX = stepX / 2;
        for (int x = 0; x < dst.width; ++x, posX += stepX)
        {
            const int sx = std::min(int(posX >> 16), src.width - 1);
            std::memcpy(row.data() + size_t(x) * srcBpp, srcRow + size_t(sx) * srcBpp, size_t(srcBpp));
        }
        ConvertRow(row.data(), src.format, dst.pixels + size_t(y) * size_t(dst.rowBytes), dst.format, dst.width);
    }
}

// Sample positions and weights of one axis: the texel centre mapped into the
// source, clamped at the edges.
struct AxisSample
{
    int first, second;
    uint32_t weight; // of the second, 0..65536
};

std::vector<AxisSample> AxisSamples(int source, int destination)
{
    std::vector<AxisSample> samples(static_cast<size_t>(destination));
    const int64_t step = int64_t(ScaleStep(source, destination));
    for (int i = 0; i < destination; ++i)
    {
        int64_t pos = int64_t(i) * step + step / 2 - 0x8000;
        if (pos < 0)
            pos = 0;
        int first = int(pos >> 16);
        uint32_t weight = uint32_t(pos & 0xFFFF);
        if (first >= source - 1)
        {
            first = source - 1;
            weight = 0;
        }
        samples[size_t(i)] = AxisSample{first, std::min(first + 1, source - 1), weight};
    }
    return samples;
}

inline uint8_t Lerp(uint32_t a, uint32_t b, uint32_t w) { return uint8_t((a * (65536 - w) + b * w + 32768) >> 16); }

void BlitBilinear(const ImageReference& dst, const ImageReference& src)
{
    const int srcBpp = GetBytesFromTextureFormat(src.format);
    const std::vector<AxisSample> xs = AxisSamples(src.width, dst.width);
    const std::vector<AxisSample> ys = AxisSamples(src.height, dst.height);
    // Source rows widened to RGBA once per row used.
    std::vector<RGBA8> row0(size_t(src.width)), row1(size_t(src.width)), out(size_t(dst.width));
    std::vector<uint8_t> packed(size_t(dst.width) * 4);
    int loaded0 = -1, loaded1 = -1;
    auto load = [&](std::vector<RGBA8>& row, int y) {
        const uint8_t* p = src.pixels + size_t(y) * size_t(src.rowBytes);
        for (int x = 0; x < src.width; ++x)
            row[size_t(x)] = ReadTexel(p + size_t(x) * srcBpp, src.format);
    };
    for (int y = 0; y < dst.height; ++y)
    {
        const AxisSample& sy = ys[size_t(y)];
        if (loaded0 != sy.first)
        {
            if (loaded1 == sy.first)
            {
                row0.swap(row1);
                std::swap(loaded0, loaded1);
            }
            else
            {
                load(row0, sy.first);
                loaded0 = sy.first;
            }
        }
        if (loaded1 != sy.second)
        {
            load(row1, sy.second);
            loaded1 = sy.second;
        }
        for (int x = 0; x < dst.width; ++x)
        {
            const AxisSample& sx = xs[size_t(x)];
            const RGBA8 a = row0[size_t(sx.first)], b = row0[size_t(sx.second)];
            const RGBA8 c = row1[size_t(sx.first)], d = row1[size_t(sx.second)];
            const RGBA8 top{Lerp(a.r, b.r, sx.weight), Lerp(a.g, b.g, sx.weight), Lerp(a.b, b.b, sx.weight),
                            Lerp(a.a, b.a, sx.weight)};
            const RGBA8 bottom{Lerp(c.r, d.r, sx.weight), Lerp(c.g, d.g, sx.weight), Lerp(c.b, d.b, sx.weight),
                               Lerp(c.a, d.a, sx.weight)};
            uint8_t* o = packed.data() + size_t(x) * 4;
            o[0] = Lerp(top.r, bottom.r, sy.weight);
            o[1] = Lerp(top.g, bottom.g, sy.weight);
            o[2] = Lerp(top.b, bottom.b, sy.weight);
            o[3] = Lerp(top.a, bottom.a, sy.weight);
        }
        ConvertRow(packed.data(), kTexFormatRGBA32, dst.pixels + size_t(y) * size_t(dst.rowBytes), dst.format, dst.width);
    }
}
}

bool IsPlainImageFormat(int format) { return (format >= 1 && format <= 8) || format == 13 || format == 14; }

void InitImageReference(ImageReference& image, int width, int height, int rowBytes, int format, void* pixels)
{
    image.format = format;
    image.width = width;
    image.height = height;
    image.rowBytes = rowBytes;
    const bool keep = pixels != nullptr && width > 0 && height > 0 && IsPlainImageFormat(format);
    image.pixels = keep ? static_cast<uint8_t*>(pixels) : nullptr;
}

ImageReference ClipImageReference(const ImageReference& source, int x, int y, int width, int height)
{
    ImageReference clipped;
    if (source.pixels == nullptr)
    {
        InitImageReference(clipped, 0, 0, 0, source.format, nullptr);
        return clipped;
    }
    const int cx = x < 0 ? 0 : std::min(x, source.width);
    const int cy = y < 0 ? 0 : std::min(y, source.height);
    const int cw = std::max(0, int(std::min<int64_t>(int64_t(cx) + width, source.width)) - cx);
    const int ch = std::max(0, int(std::min<int64_t>(int64_t(cy) + height, source.height)) - cy);
    uint8_t* pixels =
        source.pixels + size_t(cx) * size_t(GetBytesFromTextureFormat(source.format)) + size_t(cy) * size_t(source.rowBytes);
    InitImageReference(clipped, cw, ch, source.rowBytes, source.format, pixels);
    return clipped;
}

bool BlitImage(const ImageReference& destination, const ImageReference& source, int blitMode)
{
    if (!HasPixels(destination) || !HasPixels(source))
        return false;
    const bool sameSize = destination.width == source.width && destination.height == source.height;
    if (blitMode == kImageBlitCopy || sameSize)
    {
        if (!CheckFloatBlit(destination, source, false))
            return false;
        const int width = std::min(destination.width, source.width);
        const int height = std::min(destination.height, source.height);
        for (int y = 0; y < height; ++y)
            ConvertRow(source.pixels + size_t(y) * size_t(source.rowBytes), source.format,
                       destination.pixels + size_t(y) * size_t(destination.rowBytes), destination.format, width);
        return true;
    }
    if (!CheckFloatBlit(destination, source, true))
        return false;
    if (blitMode == kImageBlitPointScale)
        BlitPoint(destination, source);
    else
        BlitBilinear(destination, source);
    return true;
}

void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (!HasPixels(destination) || !HasPixels(source))
        return;
    // The part of source that lands inside destination.
    const int sx = x < 0 ? -x : 0, sy = y < 0 ? -y : 0;
    const ImageReference from =
        ClipImageReference(source, sx, sy, destination.width - std::max(x, 0), destination.height - std::max(y, 0));
    const ImageReference to = ClipImageReference(destination, std::max(x, 0), std::max(y, 0), from.width, from.height);
    BlitImage(to, from, kImageBlitCopy);
}

void FlipImageY(const ImageReference& image)
{
    if (!HasPixels(image))
        return;
    const size_t bytes = size_t(image.width) * size_t(GetBytesFromTextureFormat(image.format));
    std::vector<uint8_t> swap(bytes);
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = image.pixels + size_t(top) * size_t(image.rowBytes);
        uint8_t* b = image.pixels + size_t(bottom) * size_t(image.rowBytes);
        std::memcpy(swap.data(), a, bytes);
        std::memcpy(a, b, bytes);
        std::memcpy(b, swap.data(), bytes);
    }
}

void ClearImage(const ImageReference& image, const uint8_t rgba[4], int channelMask)
{
    if (!HasPixels(image))
        return;
    if (image.format == kTexFormatARGBFloat)
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const int bpp = GetBytesFromTextureFormat(image.format);
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.pixels + size_t(y) * size_t(image.rowBytes);
        for (int x = 0; x < image.width; ++x, p += bpp)
        {
            RGBA8 c = ReadTexel(p, image.format);
            if (channelMask & 1)
            {
                c.r = rgba[0];
                c.g = rgba[1];
                c.b = rgba[2];
            }
            if (channelMask & 2)
                c.a = rgba[3];
            WriteTexel(p, image.format, c);
        }
    }
}

uint8_t* Image::Allocate(int width, int height, int format)
{
    if (width <= 0 || height <= 0 || !IsPlainImageFormat(format))
        return nullptr;
    const size_t bytes = size_t(height) * size_t(width) * size_t(GetBytesFromTextureFormat(format)) + 16;
    return static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemTexture, bytes, 16));
}

Image::Image(int width, int height, int format)
{
    InitImageReference(*this, width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                       Allocate(width, height, format));
}

Image::~Image()
{
    if (pixels != nullptr)
        NORVA_FREE(kMemTexture, pixels);
}

void Image::SetImage(int newWidth, int newHeight, int newFormat, bool exactSize)
{
    const int64_t oldSize = int64_t(height) * rowBytes + GetBytesFromTextureFormat(format);
    const int newRowBytes = GetRowBytesFromWidthAndFormat(newWidth, newFormat);
    const int64_t newSize = int64_t(newHeight) * newRowBytes + GetBytesFromTextureFormat(newFormat);
    uint8_t* buffer = pixels;
    const bool keep = buffer != nullptr && (exactSize ? oldSize == newSize : oldSize >= newSize);
    if (!keep)
    {
        if (buffer != nullptr)
            NORVA_FREE(kMemTexture, buffer);
        buffer = Allocate(newWidth, newHeight, newFormat);
    }
    // A kept buffer stays owned even when the new description cannot show it.
    format = newFormat;
    width = newWidth;
    height = newHeight;
    rowBytes = newRowBytes;
    pixels = buffer;
    if (buffer != nullptr && (newWidth <= 0 || newHeight <= 0 || !IsPlainImageFormat(newFormat)))
    {
        NORVA_FREE(kMemTexture, buffer);
        pixels = nullptr;
    }
}

void Image::ReformatImage(const ImageReference& source, int newWidth, int newHeight, int newFormat, int blitMode)
{
    ImageReference target;
    uint8_t* buffer = Allocate(newWidth, newHeight, newFormat);
    InitImageReference(target, newWidth, newHeight, GetRowBytesFromWidthAndFormat(newWidth, newFormat), newFormat, buffer);
    BlitImage(target, source, blitMode);
    if (pixels != nullptr)
        NORVA_FREE(kMemTexture, pixels);
    static_cast<ImageReference&>(*this) = target;
    pixels = buffer;
}

void Image::ReformatIfChanged(int newWidth, int newHeight, int newFormat, int blitMode)
{
    if (newWidth != width || newHeight != height || newFormat != format)
        ReformatImage(*this, newWidth, newHeight, newFormat, blitMode);
}

namespace
{
uint8_t CountBits(uint32_t mask) { return uint8_t(__builtin_popcount(mask)); }

uint8_t TopBit(uint32_t mask) { return mask == 0 ? 255 : uint8_t(31 - __builtin_clz(mask)); }

PixelFormatDesc FromMasks(uint32_t bits, uint32_t kind, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    PixelFormatDesc desc;
    desc.flags = bits | kind | kPixelFormatFromMasks;
    desc.redMask = r;
    desc.greenMask = g;
    desc.blueMask = b;
    desc.alphaMask = a;
    const uint32_t masks[4] = {b, g, r, a};
    for (int i = 0; i < 4; ++i)
    {
        desc.bitCounts[i] = CountBits(masks[i]);
        desc.topBits[i] = TopBit(masks[i]);
    }
    return desc;
}
}

PixelFormatDesc GetPixelFormatDesc(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    {
        PixelFormatDesc desc;
        desc.flags = 0x88000008u;
        desc.alphaMask = 0xFF;
        desc.bitCounts[3] = 8;
        desc.topBits[0] = desc.topBits[1] = desc.topBits[2] = 255;
        desc.topBits[3] = 7;
        return desc;
    }
    case kTexFormatARGB4444:
        return FromMasks(16, kPixelFormatInteger, 0x0F00, 0x00F0, 0x000F, 0xF000);
    case kTexFormatRGB24:
        return FromMasks(24, kPixelFormatInteger, 0xFF, 0xFF00, 0xFF0000, 0);
    case kTexFormatRGBA32:
        return FromMasks(32, kPixelFormatInteger, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u);
    case kTexFormatARGB32:
        return FromMasks(32, kPixelFormatInteger, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF);
    case kTexFormatARGBFloat:
        return FromMasks(128, kPixelFormatFloat, 2, 4, 8, 1);
    case kTexFormatRGB565:
        return FromMasks(16, kPixelFormatInteger, 0xF800, 0x07E0, 0x001F, 0);
    case kTexFormatBGR24:
        return FromMasks(24, kPixelFormatInteger, 0xFF0000, 0xFF00, 0xFF, 0);
    case kTexFormatRGBA4444:
        return FromMasks(16, kPixelFormatInteger, 0xF000, 0x0F00, 0x00F0, 0x000F);
    case kTexFormatBGRA32:
        return FromMasks(32, kPixelFormatInteger, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
    default:
        return PixelFormatDesc();
    }
}
