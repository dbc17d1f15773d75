/*
 * Reads and writes single texels and rectangles of raw image memory as colours, and samples it
 * bilinearly. Single-texel calls bring coordinates into range by clamping or repeating, while
 * rectangle calls refuse anything out of bounds. ReadPlain and WritePixel hold the byte order of
 * the formats, and ReadFloat narrows the readable ones for bilinear and rectangle reads. DXT data
 * is read by decompressing 4 x 4 blocks and cannot be written. Calls that take a bare pointer
 * derive the row stride from width and format; SetImagePixel uses the image's own.
 */
#include "Runtime/GfxDevice/ImagePixels.h"

#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
const char kWriteFormats[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
const char kReadFormats[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";

bool IsDXT(int format) { return format >= kTexFormatDXT1 && format <= kTexFormatDXT5; }

// Block-compressed formats the pixel kernels never read.
bool IsOtherCompressed(int format) { return (format >= 30 && format <= 36) || (format >= 38 && format <= 59); }

// Copied with memcpy because p need not be aligned for a 16-bit load.
inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Multiplying by 17 repeats the four bits, so 0xA gives 0xAA and 15 gives 255. The mask lets
// callers pass a shifted value with higher bits still set.
inline uint8_t Expand4(unsigned n) { return uint8_t((n & 15) * 17); }
// The top bits are repeated at the bottom so the full range is reached: 31 gives 248 | 7 = 255,
// and 16 gives 128 | 4 = 132.
inline uint8_t Expand5(unsigned n)
{
    n &= 31;
    return uint8_t((n << 3) | (n >> 2));
}
// Same scheme for six bits: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
inline uint8_t Expand6(unsigned n)
{
    n &= 63;
    return uint8_t((n << 2) | (n >> 4));
}

// Plain-format texel at p; false for formats without a read here.
bool ReadPlain(const uint8_t* p, int format, ColorRGBA32& c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        // There is no colour to read, so the texel counts as white with the stored alpha.
        c = ColorRGBA32(255, 255, 255, p[0]);
        return true;
    case kTexFormatARGB4444:
    {
        const unsigned v = Load16(p);
        // The value 0x8F20 reads as alpha 0x88, red 0xFF, green 0x22 and blue 0.
        c = ColorRGBA32(Expand4(v >> 8), Expand4(v >> 4), Expand4(v), Expand4(v >> 12));
        return true;
    }
    case kTexFormatRGB24:
        c = ColorRGBA32(p[0], p[1], p[2], 255);
        return true;
    case kTexFormatRGBA32:
        c = ColorRGBA32(p[0], p[1], p[2], p[3]);
        return true;
    case kTexFormatARGB32:
        c = ColorRGBA32(p[1], p[2], p[3], p[0]);
        return true;
    case kTexFormatRGB565:
    {
        const unsigned v = Load16(p);
        c = ColorRGBA32(Expand5(v >> 11), Expand6(v >> 5), Expand5(v), 255);
        return true;
    }
    case kTexFormatRGBA4444:
    {
        const unsigned v = Load16(p);
        c = ColorRGBA32(Expand4(v >> 12), Expand4(v >> 8), Expand4(v >> 4), Expand4(v));
        return true;
    }
    case kTexFormatBGRA32:
        c = ColorRGBA32(p[2], p[1], p[0], p[3]);
        return true;
    // BGR24 and ARGBFloat end here too, although the blitter has layouts for them. The colour is
    // left untouched.
    default:
        return false;
    }
}

// The byte formats the bilinear and block reads take directly (block reads add RGB565).
bool ReadFloat(const uint8_t* p, int format, bool with565, ColorRGBAf& out)
{
    ColorRGBA32 c;
    // The 4444 formats, which ReadPlain could read, are refused here.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        break;
    case kTexFormatRGB565:
        if (!with565)
            return false;
        break;
    default:
        return false;
    }
    // Its result needs no test, since ReadPlain handles each format let through above.
    ReadPlain(p, format, c);
    out = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    return true;
}

// Clamping keeps a channel from spilling into its neighbour's bits. A mid grey of 0.5 gives 16, 32
// and 16, packed as 0x8410.
uint16_t PackRGB565(const ColorRGBAf& c)
{
    auto channel = [](float v, int maximum) {
        if (v < 0.0f)
            return 0;
        if (v > 1.0f)
            return maximum;
        return int(v * float(maximum) + 0.5f);
    };
    return uint16_t((channel(c.r, 31) << 11) | (channel(c.g, 63) << 5) | channel(c.b, 31));
}

// Writes one colour at p; false for formats without a write.
bool WritePixel(uint8_t* p, int format, const ColorRGBAf& c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        // Only alpha is stored; the colour is dropped. RGB24 and RGB565 below drop alpha instead.
        p[0] = FloatToByteColor(c.a);
        return true;
    case kTexFormatRGB24:
        p[0] = FloatToByteColor(c.r);
        p[1] = FloatToByteColor(c.g);
        p[2] = FloatToByteColor(c.b);
        return true;
    case kTexFormatRGBA32:
        p[0] = FloatToByteColor(c.r);
        p[1] = FloatToByteColor(c.g);
        p[2] = FloatToByteColor(c.b);
        p[3] = FloatToByteColor(c.a);
        return true;
    case kTexFormatARGB32:
        p[0] = FloatToByteColor(c.a);
        p[1] = FloatToByteColor(c.r);
        p[2] = FloatToByteColor(c.g);
        p[3] = FloatToByteColor(c.b);
        return true;
    case kTexFormatRGB565:
    {
        const uint16_t v = PackRGB565(c);
        std::memcpy(p, &v, 2);
        return true;
    }
    default:
        return false;
    }
}

int DXTBlockBytes(int format) { return format == kTexFormatDXT1 ? 8 : 16; }

// Decodes the DXT block holding (x, y); false when the decoder has no DXT.
bool ReadDXTTexel(const uint8_t* pixels, int width, int format, int x, int y, ColorRGBA32& out)
{
    const int perRow = std::max(1, width / 4);
    // Blocks are stored row by row. In a DXT1 image 16 wide, texel (5, 6) lies in block 1 * 4 + 1
    // = 5, at byte 40.
    const uint8_t* block = pixels + size_t((y / 4) * perRow + x / 4) * size_t(DXTBlockBytes(format));
    uint8_t texels[64] = {};
    if (!DecompressTextureImage(format, 4, 4, block, 4, 4, texels))
        return false;
    // The decoded block is 4 x 4 texels of R, G, B, A bytes. Texel (5, 6) is (1, 2) within its
    // block, index 9, byte 36.
    const uint8_t* t = texels + ((y % 4) * 4 + (x % 4)) * 4;
    out = ColorRGBA32(t[0], t[1], t[2], t[3]);
    return true;
}
}

uint8_t FloatToByteColor(float v)
{
    if (v < 0.0f)
        return 0;
    if (v > 1.0f)
        return 255;
    // Adding 0.5 rounds to nearest: 0.5 becomes 128.
    return uint8_t(int(v * 255.0f + 0.5f));
}

void WrapImageCoordinates(int& x, int& y, int width, int height, bool clamp)
{
    if (x >= 0 && x < width && y >= 0 && y < height)
        return;
    auto wrap = [clamp](int v, int size) {
        if (clamp)
            return (size <= 0 || v < 0) ? 0 : std::min(v, size - 1);
        // Guards the division and remainder below against a size of zero.
        if (size <= 0)
            return 0;
        // C++ remainders of negative numbers are negative, so v is first raised by enough whole
        // sizes. With size 4, -1 becomes 3, and -5 becomes -5 + 8 = 3.
        if (v < 0)
            v += (1 - v / size) * size;
        return v % size;
    };
    x = wrap(x, width);
    y = wrap(y, height);
}

void SetImagePixel(const ImageReference& image, int x, int y, bool clamp, const ColorRGBAf& color)
{
    WrapImageCoordinates(x, y, image.width, image.height, clamp);
    // An image without pixels is ignored with no error message, unlike an unsupported format.
    if (image.pixels == nullptr)
        return;
    uint8_t* p = image.pixels + size_t(x) * size_t(GetBytesFromTextureFormat(image.format)) + size_t(y) * size_t(image.rowBytes);
    if (!WritePixel(p, image.format, color))
        ErrorString(kWriteFormats);
}

ColorRGBA32 GetImagePixel32(const uint8_t* pixels, int width, int height, int format, bool clamp, int x, int y)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    WrapImageCoordinates(x, y, width, height, clamp);
    // Missing pixels give white silently; an unsupported format gives white with an error.
    if (pixels == nullptr)
        return white;
    if (IsDXT(format))
    {
        ColorRGBA32 c;
        if (ReadDXTTexel(pixels, width, format, x, y, c))
            return c;
        ErrorString(kReadFormats);
        return white;
    }
    ColorRGBA32 c;
    // Compressed formats are tested first, so a byte offset for single texels is not worked out
    // for them.
    if (IsOtherCompressed(format) || !ReadPlain(pixels + size_t(x) * size_t(GetBytesFromTextureFormat(format)) +
                                                    size_t(y) * size_t(GetRowBytesFromWidthAndFormat(width, format)),
                                                format, c))
    {
        ErrorString(kReadFormats);
        return white;
    }
    return c;
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* pixels, int width, int height, int format, bool clamp, float u, float v)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    const float fx = u * float(width), fy = v * float(height);
    // floor, unlike a cast, rounds down below zero, which keeps the weights within 0 to 1. At
    // width 4, u = 0.375 gives 1.5: half texel 1 and half texel 2. u = -0.125 gives texel -1 with
    // weight 0.5, and -1 is then clamped or repeated.
    const float flx = std::floor(fx), fly = std::floor(fy);
    const int ix = int(flx), iy = int(fly);
    const float wx = fx - flx, wy = fy - fly;
    ColorRGBAf corners[4];
    if (pixels == nullptr)
        return white;
    if (IsDXT(format))
    {
        // Inside the image one 2 x 2 rectangle read fetches all corners. At the edges it would be
        // refused as out of bounds, so each corner is fetched with its own wrapped coordinates.
        if (ix >= 0 && iy >= 0 && ix + 1 < width && iy + 1 < height)
        {
            if (!GetImagePixelBlock(pixels, width, height, format, ix, iy, 2, 2, corners))
                return white;
        }
        else
            for (int i = 0; i < 4; ++i)
            {
                // Bit 0 of i steps in x and bit 1 in y, the same row order GetImagePixelBlock
                // fills in. The blend below depends on it.
                const ColorRGBA32 c = GetImagePixel32(pixels, width, height, format, clamp, ix + (i & 1), iy + (i >> 1));
                corners[i] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
            }
    }
    else
    {
        const int rowBytes = GetRowBytesFromWidthAndFormat(width, format), bpp = GetBytesFromTextureFormat(format);
        for (int i = 0; i < 4; ++i)
        {
            int x = ix + (i & 1), y = iy + (i >> 1);
            WrapImageCoordinates(x, y, width, height, clamp);
            // Passing false refuses RGB565 here, though rectangle reads accept it.
            if (IsOtherCompressed(format) ||
                !ReadFloat(pixels + size_t(x) * bpp + size_t(y) * rowBytes, format, false, corners[i]))
            {
                ErrorString(kReadFormats);
                return white;
            }
        }
    }
    ColorRGBAf result;
    float* out = result.GetPtr();
    for (int c = 0; c < 4; ++c)
    {
        const float* p00 = corners[0].GetPtr();
        const float* p10 = corners[1].GetPtr();
        const float* p01 = corners[2].GetPtr();
        const float* p11 = corners[3].GetPtr();
        // Blends along x in both rows, then along y between them; the four weights add up to 1.
        out[c] = (p00[c] * (1.0f - wx) + p10[c] * wx) * (1.0f - wy) + (p01[c] * (1.0f - wx) + p11[c] * wx) * wy;
    }
    return result;
}

bool CheckImagePixelBlock(int width, int height, int x, int y, int blockWidth, int blockHeight)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The sums are taken in 64 bits, so a large x plus blockWidth cannot overflow and pass as
    // inside.
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        // The last check that applies names the problem.
        std::string message;
        if (x < 0)
            message = FormatString("Texture rectangle is out of bounds (%d < 0)", x);
        if (y < 0)
            message = FormatString("Texture rectangle is out of bounds (%d < 0)", y);
        if (int64_t(x) + blockWidth > width)
            message = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
        if (int64_t(y) + blockHeight > height)
            message = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
        ErrorString(message);
        return false;
    }
    return true;
}

bool GetImagePixelBlock(const uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                        ColorRGBAf* result)
{
    if (!CheckImagePixelBlock(width, height, x, y, blockWidth, blockHeight))
        return false;
    // Returns false without a message, whereas the other failures of this function report one.
    // result must have room for blockWidth * blockHeight colours, filled row by row.
    if (pixels == nullptr)
        return false;
    if (IsDXT(format))
    {
        // Whole block rows decoded into a temporary buffer; a decoder without DXT refuses.
        const int left = x / 4 * 4, top = y / 4 * 4;
        // The rectangle is widened to whole blocks. With x 3 and blockWidth 6, left is 0 and right
        // is 12 / 4 * 4 = 12, so three blocks cover columns 3 to 8.
        const int right = (x + blockWidth + 3) / 4 * 4, bottom = (y + blockHeight + 3) / 4 * 4;
        const int rowWidth = right - left;
        const int perRow = std::max(1, width / 4);
        std::vector<uint8_t> rows(size_t(rowWidth) * size_t(bottom - top) * 4);
        for (int by = top; by < bottom; by += 4)
        {
            // Starts at the block holding the left edge; the blocks of one row follow each other
            // in memory, so a single call decodes the whole strip.
            const uint8_t* first = pixels + size_t((by / 4) * perRow + left / 4) * size_t(DXTBlockBytes(format));
            if (!DecompressTextureImage(format, rowWidth, 4, first, rowWidth, 4,
                                        rows.data() + size_t(by - top) * size_t(rowWidth) * 4))
            {
                ErrorString(kReadFormats);
                return false;
            }
        }
        for (int j = 0; j < blockHeight; ++j)
            for (int i = 0; i < blockWidth; ++i)
            {
                // Offsets by y - top and x - left skip the texels decoded only because blocks are
                // whole.
                const uint8_t* t = rows.data() + (size_t(y - top + j) * size_t(rowWidth) + size_t(x - left + i)) * 4;
                result[size_t(j) * blockWidth + i] = ColorRGBAf(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
            }
        return true;
    }
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format), bpp = GetBytesFromTextureFormat(format);
    ColorRGBAf probe;
    // Reading the first texel settles whether the format is supported, so the loops below need not
    // test each read. The bounds check has already shown that at least one texel exists.
    if (IsOtherCompressed(format) || !ReadFloat(pixels, format, true, probe))
    {
        ErrorString(kReadFormats);
        return false;
    }
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            ReadFloat(pixels + size_t(y + j) * rowBytes + size_t(x + i) * bpp, format, true, result[size_t(j) * blockWidth + i]);
    return true;
}

bool SetImagePixelBlock(uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                        int colorCount, const ColorRGBAf* colors)
{
    if (IsDXT(format) || IsOtherCompressed(format))
    {
        ErrorString(kWriteFormats);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Compared in 64 bits so the product cannot overflow. A longer array is accepted and its extra
    // colours are ignored.
    if (int64_t(colorCount) < int64_t(blockWidth) * blockHeight)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // A trial write tests the format before the image is touched, so a refused call changes
    // nothing. Four bytes are enough, the most WritePixel stores for one texel.
    uint8_t probe[4];
    if (pixels == nullptr || !WritePixel(probe, format, ColorRGBAf()))
    {
        ErrorString(kWriteFormats);
        return false;
    }
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format), bpp = GetBytesFromTextureFormat(format);
    // Colours are taken row by row, with blockWidth as their stride, while the image advances by
    // its own rowBytes.
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            WritePixel(pixels + size_t(y + j) * rowBytes + size_t(x + i) * bpp, format, colors[size_t(j) * blockWidth + i]);
    return true;
}
