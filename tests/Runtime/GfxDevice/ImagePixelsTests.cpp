// Pixel kernels: wrapping, per-format reads and writes, bilinear samples, blocks
// and their refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/ImagePixels.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "tests/Support/LogCapture.h"

namespace
{
// 4x4 RGBA32 whose texel (x, y) is (x, y, 10x + y, 255).
std::vector<uint8_t> Numbered()
{
    // Four rows of four texels at 4 bytes make 64 bytes with no padding between rows. The blue
    // value tells the texels apart: (3, 2) holds 32 and (2, 3) holds 23, so swapped coordinates
    // show up in a failed check.
    std::vector<uint8_t> image(64);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint8_t* p = image.data() + (y * 4 + x) * 4;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(10 * x + y);
            p[3] = 255;
        }
    return image;
}
}

TEST(ImagePixels, WrappingClampsOrRepeats)
{
    const std::vector<uint8_t> image = Numbered();
    // With repeat, coordinates come back into 0..3 even from below zero: -1 becomes 3, -5 becomes
    // 3, -4 becomes 0 and 9 becomes 1. With clamp they stop at the nearest edge, so -1 becomes 0
    // and 7 becomes 3. Red and green of the texel read back name the column and row that were
    // chosen.
    const struct
    {
        int x, y;
        bool clamp;
        int wantX, wantY;
    } cases[] = {{-1, 0, false, 3, 0}, {-1, 0, true, 0, 0},   {9, 2, false, 1, 2},
                 {9, 2, true, 3, 2},   {-5, -4, false, 3, 0}, {2, 7, true, 2, 3}};
    for (const auto& c : cases)
    {
        const ColorRGBA32 got = GetImagePixel32(image.data(), 4, 4, kTexFormatRGBA32, c.clamp, c.x, c.y);
        EXPECT_EQ(got.r, c.wantX) << c.x << "," << c.y << " clamp " << c.clamp;
        EXPECT_EQ(got.g, c.wantY) << c.x << "," << c.y << " clamp " << c.clamp;
    }
    // A zero extent has no valid texel, and a remainder by zero is undefined in C++, so the wrap
    // has to answer (0, 0) without dividing. Repeat mode is used here because that is the mode
    // that needs the remainder.
    int x = 5, y = -3;
    WrapImageCoordinates(x, y, 0, 0, false);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(ImagePixels, ReadsEachLayout)
{
    // The 16-bit formats are little-endian words. Bytes 0x21, 0x43 form 0x4321, which ARGB4444
    // reads as a=4, r=3, g=2, b=1 and RGBA4444 as r=4, g=3, b=2, a=1; multiplying by 17 takes 15
    // to 255. For RGB565, 0x8420 holds red 16 and green 33. Repeating the high bits in the low
    // ones widens them to 128 + 4 = 132 and 132 + 2 = 134. Formats without alpha read as 255, and
    // Alpha8 reads as white.
    const struct
    {
        int format;
        std::vector<uint8_t> bytes;
        ColorRGBA32 want;
    } cases[] = {
        {kTexFormatAlpha8, {77}, ColorRGBA32(255, 255, 255, 77)},
        {kTexFormatARGB4444, {0xFF, 0xFF}, ColorRGBA32(255, 255, 255, 255)},
        {kTexFormatARGB4444, {0x00, 0x00}, ColorRGBA32(0, 0, 0, 0)},
        {kTexFormatARGB4444, {0x21, 0x43}, ColorRGBA32(3 * 17, 2 * 17, 1 * 17, 4 * 17)},
        {kTexFormatRGB24, {1, 2, 3}, ColorRGBA32(1, 2, 3, 255)},
        {kTexFormatARGB32, {4, 1, 2, 3}, ColorRGBA32(1, 2, 3, 4)},
        {kTexFormatBGRA32, {3, 2, 1, 4}, ColorRGBA32(1, 2, 3, 4)},
        {kTexFormatRGB565, {0x1F, 0xF8}, ColorRGBA32(255, 0, 255, 255)},
        {kTexFormatRGB565, {0x20, 0x84}, ColorRGBA32(132, 134, 0, 255)},
        {kTexFormatRGBA4444, {0x21, 0x43}, ColorRGBA32(4 * 17, 3 * 17, 2 * 17, 1 * 17)},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = c.bytes;
        // The inputs are 1 to 4 bytes long. Padding them to 8 keeps a load wider than the texel
        // inside the vector.
        bytes.resize(8, 0);
        EXPECT_EQ(GetImagePixel32(bytes.data(), 1, 1, c.format, true, 0, 0), c.want) << c.format;
    }
}

TEST(ImagePixels, WritesFloatsAsRoundedBytes)
{
    uint8_t rgba[4] = {}, argb[4] = {}, alpha[1] = {}, rgb565[2] = {};
    ImageReference image;
    InitImageReference(image, 1, 1, 4, kTexFormatRGBA32, rgba);
    // Channels are clamped to 0..1 before scaling, so 1.5 gives 255 and -0.2 gives 0. Rounding is
    // to nearest: 0.5 * 255 = 127.5 is stored as 128.
    SetImagePixel(image, 0, 0, true, ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f));
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 4), std::vector<uint8_t>({255, 0, 128, 255}));
    InitImageReference(image, 1, 1, 4, kTexFormatARGB32, argb);
    // On a 1x1 image, repeat brings (3, -2) back to (0, 0). The bytes go out alpha first: 0.8 *
    // 255 = 204, then 51, 102 and 153.
    SetImagePixel(image, 3, -2, false, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(std::vector<uint8_t>(argb, argb + 4), std::vector<uint8_t>({204, 51, 102, 153}));
    InitImageReference(image, 1, 1, 1, kTexFormatAlpha8, alpha);
    // Alpha8 stores the alpha channel and drops the colour; 0.25 * 255 = 63.75 rounds to 64.
    SetImagePixel(image, 0, 0, true, ColorRGBAf(0, 0, 0, 0.25f));
    EXPECT_EQ(alpha[0], 64);
    InitImageReference(image, 1, 1, 2, kTexFormatRGB565, rgb565);
    // The clamp matters more for packed formats, because a value over the field maximum would
    // spill into the neighbouring channel. Clamped to 1, the fields are 31, 63 and 31, which fill
    // the word.
    SetImagePixel(image, 0, 0, true, ColorRGBAf(2.0f, 2.0f, 2.0f, 1.0f));
    EXPECT_EQ(rgb565[0] | (rgb565[1] << 8), 0xFFFF);

    // BGRA32 can be read by GetImagePixel32 but not written. The capture starts after the
    // supported writes, so the single entry belongs to the refused one, which also leaves the byte
    // at zero.
    LogCapture log;
    uint8_t bgra[4] = {};
    InitImageReference(image, 1, 1, 4, kTexFormatBGRA32, bgra);
    SetImagePixel(image, 0, 0, true, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(bgra[0], 0);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8");
}

TEST(ImagePixels, BilinearBlendsTheFourCorners)
{
    const std::vector<uint8_t> image = Numbered();
    // There is no half-texel shift in these coordinates: (0, 0) lands exactly on the first texel
    // and returns it unblended.
    const ColorRGBAf origin = GetImagePixelBilinear(image.data(), 4, 4, kTexFormatRGBA32, false, 0.0f, 0.0f);
    EXPECT_EQ(origin, ColorRGBAf(0, 0, 0, 1));
    // u = 0.5 / 4: halfway between texels 0 and 1 of row 0 (wy = 0).
    const ColorRGBAf half = GetImagePixelBilinear(image.data(), 4, 4, kTexFormatRGBA32, false, 0.5f / 4.0f, 0.0f);
    // Red goes from 0 to 1 and blue from 0 to 10 between the two texels, so the midpoints are 0.5
    // and 5, divided by 255 for the float result.
    EXPECT_FLOAT_EQ(half.r, 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(half.b, 5.0f / 255.0f);
    // Past the right edge with repeat: column 3 blends into column 0.
    const ColorRGBAf wrapped = GetImagePixelBilinear(image.data(), 4, 4, kTexFormatRGBA32, false, 3.5f / 4.0f, 0.0f);
    // Column 3 has red 3 and column 0 has red 0, giving 1.5. Clamping would blend column 3 with
    // itself and give 3.
    EXPECT_FLOAT_EQ(wrapped.r, 1.5f / 255.0f);

    LogCapture log;
    uint8_t word[2] = {};
    // RGB565 is readable texel by texel but refused by the bilinear path, as is ETC2. Both calls
    // answer opaque white and log one message, hence two entries.
    EXPECT_EQ(GetImagePixelBilinear(word, 1, 1, kTexFormatRGB565, true, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(GetImagePixelBilinear(word, 1, 1, kTexFormatETC2_RGB, true, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Entries().size(), 2u);
}

TEST(ImagePixels, BlockReadsAndTheirMessages)
{
    const std::vector<uint8_t> image = Numbered();
    // The value 9 lies outside the 0..1 range of decoded bytes, so an entry that was not written
    // stands out.
    std::vector<ColorRGBAf> out(4, ColorRGBAf(9, 9, 9, 9));
    // The result is packed row by row at the width of the rectangle, not of the image. The four
    // entries are texels (2, 1), (3, 1), (2, 2) and (3, 2), so out[1] has red 3 and out[2] has
    // green 2.
    ASSERT_TRUE(GetImagePixelBlock(image.data(), 4, 4, kTexFormatRGBA32, 2, 1, 2, 2, out.data()));
    EXPECT_FLOAT_EQ(out[1].r, 3 / 255.0f);
    EXPECT_FLOAT_EQ(out[2].g, 2 / 255.0f);

    // Size is checked before position. When both origins are negative the message names y, and the
    // overrun message spells out the sum: 3 + 2 = 5 exceeds the width of 4.
    const struct
    {
        int x, y, w, h;
        const char* message;
    } refusals[] = {
        {0, 0, 0, 1, "Width and height must be positive"},
        {-1, -2, 1, 1, "Texture rectangle is out of bounds (-2 < 0)"},
        {-1, 0, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {3, 0, 2, 1, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {3, 3, 2, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
    };
    for (const auto& r : refusals)
    {
        LogCapture log;
        std::vector<ColorRGBAf> untouched(4, ColorRGBAf(9, 9, 9, 9));
        EXPECT_FALSE(GetImagePixelBlock(image.data(), 4, 4, kTexFormatRGBA32, r.x, r.y, r.w, r.h, untouched.data()));
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, r.message);
        // A refused read must leave the caller's array alone, so callers can keep defaults in it.
        EXPECT_EQ(untouched[0], ColorRGBAf(9, 9, 9, 9));
    }
}

TEST(ImagePixels, BlockWritesAndTheirRefusals)
{
    std::vector<uint8_t> image(16, 0);
    const ColorRGBAf colors[2] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 0.5f)};
    // Row 1 of a 2x2 RGBA32 image starts at byte 8. The last number before the colours is the
    // length of the array, here exactly 2 * 1. The half alpha is rounded up to 128.
    ASSERT_TRUE(SetImagePixelBlock(image.data(), 2, 2, kTexFormatRGBA32, 0, 1, 2, 1, 2, colors));
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 8, image.end()), std::vector<uint8_t>({255, 0, 0, 255, 0, 255, 0, 128}));

    // The third row supplies one colour where 2 * 1 are needed, and the fourth reaches column 1 +
    // 2 = 3 in an image 2 wide. Unlike the read path, the bounds message carries no numbers.
    const struct
    {
        int format, x, y, w, h, count;
        const char* message;
    } refusals[] = {
        {kTexFormatDXT5, 0, 0, 1, 1, 1, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
        {kTexFormatRGBA32, 0, 0, 0, 1, 1, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 2, 1, 1, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 1, 1, 2, 1, 2, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 1, 1, 1, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
    };
    for (const auto& r : refusals)
    {
        LogCapture log;
        std::vector<uint8_t> untouched(16, 7);
        EXPECT_FALSE(SetImagePixelBlock(untouched.data(), 2, 2, r.format, r.x, r.y, r.w, r.h, r.count, colors));
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, r.message);
        // Comparing all 16 bytes also rules out a partial write before the refusal.
        EXPECT_EQ(untouched, std::vector<uint8_t>(16, 7));
    }
}

// The decoder has no DXT: reads report it and answer white or false, never
// the zeroed scratch block.
TEST(ImagePixels, DXTReadsReportTheMissingDecoder)
{
    LogCapture log;
    // One DXT1 block is 8 bytes and covers 4x4 texels, so this buffer is large enough for the 2x2
    // and the 4x4 read alike.
    std::vector<uint8_t> blocks(8, 0x55);
    EXPECT_EQ(GetImagePixel32(blocks.data(), 2, 2, kTexFormatDXT1, true, 1, 1), ColorRGBA32(255, 255, 255, 255));
    std::vector<ColorRGBAf> out(1, ColorRGBAf(9, 9, 9, 9));
    EXPECT_FALSE(GetImagePixelBlock(blocks.data(), 4, 4, kTexFormatDXT1, 1, 1, 1, 1, out.data()));
    EXPECT_EQ(out[0], ColorRGBAf(9, 9, 9, 9));
    // The single-texel read and the block read log one entry apiece.
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT");
}
