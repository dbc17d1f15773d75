// Image references, owning images, scaling blits, flips, clears and the
// pixel-format descriptors.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "tests/Support/LogCapture.h"

// Width, height and format are recorded even when the pixel pointer is dropped, so a null pointer,
// not a zero size, is what marks a reference as having no accessible pixels. The last two cases
// have a usable format and lose the pointer because of a zero width or a negative height.
TEST(ImageReference, PixelsOnlyForPlainFormatsAndPositiveSizes)
{
    uint8_t bytes[64] = {};
    const struct
    {
        int format, width, height;
        bool kept;
    } cases[] = {{9, 2, 2, false}, {10, 4, 4, false}, {12, 4, 4, false}, {15, 2, 2, false}, {13, 2, 2, true},
                 {14, 2, 2, true}, {8, 2, 2, true},   {5, 0, 2, false},  {5, 2, -1, false}};
    for (const auto& c : cases)
    {
        ImageReference image;
        InitImageReference(image, c.width, c.height, 8, c.format, bytes);
        EXPECT_EQ(image.pixels != nullptr, c.kept) << c.format;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.format, c.format);
    }
}

TEST(ImageReference, ClipKeepsTheOverlap)
{
    uint8_t bytes[4 * 4 * 4] = {};
    ImageReference source;
    InitImageReference(source, 4, 4, 16, kTexFormatRGBA32, bytes);
    // Columns -5..4 cut against 0..3 leave width 4, and the two rows from y = 1 both fit. The
    // clipped reference points into the same memory, one 16-byte row further on.
    ImageReference clipped = ClipImageReference(source, -5, 1, 10, 2);
    EXPECT_EQ(clipped.width, 4);
    EXPECT_EQ(clipped.height, 2);
    EXPECT_EQ(clipped.pixels, bytes + 16);
    // Column 6 lies past the width of 4, so nothing overlaps. The result is an empty reference
    // with a null pointer rather than one pointing outside the image.
    clipped = ClipImageReference(source, 6, 0, 3, 3);
    EXPECT_EQ(clipped.width, 0);
    EXPECT_EQ(clipped.pixels, nullptr);
    // Five rows from y = 2 are cut to rows 2 and 3. The pointer moves by two rows of 16 bytes plus
    // one texel of 4 bytes, 36 in all.
    clipped = ClipImageReference(source, 1, 2, 2, 5);
    EXPECT_EQ(clipped.height, 2);
    EXPECT_EQ(clipped.pixels, bytes + 2 * 16 + 4);
    ImageReference empty;
    InitImageReference(empty, 4, 4, 16, kTexFormatDXT1, bytes);
    // The rectangle lies inside 4x4, yet a source without pixels clips to an empty result. The
    // format is still carried over.
    clipped = ClipImageReference(empty, 0, 0, 2, 2);
    EXPECT_EQ(clipped.width, 0);
    EXPECT_EQ(clipped.rowBytes, 0);
    EXPECT_EQ(clipped.format, kTexFormatDXT1);
}

TEST(Image, SetImageKeepsABigEnoughBuffer)
{
    struct Case
    {
        int fromW, fromH, toW, toH;
        bool exact, kept;
    };
    // What counts is the byte size, not the shape. Going from 8x8 (256 bytes) to 4x4 (64 bytes)
    // keeps the buffer unless an exact size is asked for. 4x4 and 2x8 both take 64 bytes, so even
    // the exact request keeps it. 2x2 has 16 bytes and must grow for 4x4.
    const Case cases[] = {{8, 8, 4, 4, false, true},
                          {8, 8, 4, 4, true, false},
                          {4, 4, 2, 8, false, true},
                          {4, 4, 2, 8, true, true},
                          {2, 2, 4, 4, false, false}};
    for (const Case& c : cases)
    {
        Image image(c.fromW, c.fromH, kTexFormatRGBA32);
        const uint8_t* before = image.pixels;
        // A stand-in allocation that stays alive, so a new buffer cannot reuse the address.
        Image other(c.toW, c.toH, kTexFormatRGBA32);
        image.SetImage(c.toW, c.toH, kTexFormatRGBA32, c.exact);
        EXPECT_EQ(image.pixels == before, c.kept)
            << c.fromW << "x" << c.fromH << " -> " << c.toW << "x" << c.toH << " exact " << c.exact;
        // The row stride follows the new width even in a kept buffer; 8x8 shrunk to 4x4 has rows
        // of 16 bytes, not 32.
        EXPECT_EQ(image.rowBytes, c.toW * 4);
        EXPECT_EQ(image.width, c.toW);
    }
    // An owning image in a compressed format gets no pixel memory, matching what references do.
    Image compressed(4, 4, kTexFormatDXT5);
    EXPECT_EQ(compressed.pixels, nullptr);
}

TEST(Image, ReformatConvertsFromItself)
{
    Image image(2, 1, kTexFormatARGB32);
    const uint8_t argb[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::copy(argb, argb + 8, image.pixels);
    // The image is both source and destination, so the old pixels must stay readable until the
    // conversion is done. Alpha moves from first to last: 10, 20, 30, 40 becomes 20, 30, 40, 10.
    image.ReformatIfChanged(2, 1, kTexFormatRGBA32, kImageBlitCopy);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 8), std::vector<uint8_t>({20, 30, 40, 10, 60, 70, 80, 50}));
    const uint8_t* same = image.pixels;
    // With size and format unchanged the call must leave the buffer in place, so pointers taken
    // earlier remain valid.
    image.ReformatIfChanged(2, 1, kTexFormatRGBA32);
    EXPECT_EQ(image.pixels, same);
}

TEST(Image, ScalingBlitsSampleTexelCentres)
{
    // A 2x1 Alpha8 ramp (0, 200) scaled to 4x1 and back.
    uint8_t source[2] = {0, 200};
    ImageReference src;
    InitImageReference(src, 2, 1, 2, kTexFormatAlpha8, source);
    uint8_t point[4] = {}, bilinear[4] = {};
    ImageReference dst;
    InitImageReference(dst, 4, 1, 4, kTexFormatAlpha8, point);
    // The four destination centres fall at 0.25, 0.75, 1.25 and 1.75 in source texels, so two of
    // them pick texel 0 and two pick texel 1.
    ASSERT_TRUE(BlitImage(dst, src, kImageBlitPointScale));
    EXPECT_EQ(std::vector<uint8_t>(point, point + 4), std::vector<uint8_t>({0, 0, 200, 200}));
    InitImageReference(dst, 4, 1, 4, kTexFormatAlpha8, bilinear);
    // Results are truncated, not rounded: 200 * 21845 / 65536 = 66.7 is stored as 66, and the
    // third sample, 133.3, as 133.
    ASSERT_TRUE(BlitImage(dst, src, kImageBlitBilinearScale));
    // Enlarging maps the end texels onto each other in steps of 65536 / 3, so the
    // last sample stops one 16.16 unit short of the second texel.
    EXPECT_EQ(std::vector<uint8_t>(bilinear, bilinear + 4), std::vector<uint8_t>({0, 66, 133, 199}));
    uint8_t half[1] = {};
    ImageReference down;
    InitImageReference(down, 1, 1, 1, kTexFormatAlpha8, half);
    // Shrinking two texels to one samples midway between their centres, giving (0 + 200) / 2 =
    // 100.
    ASSERT_TRUE(BlitImage(down, src, kImageBlitBilinearScale));
    EXPECT_EQ(half[0], 100);
}

TEST(Image, FlipClearAndBlitAt)
{
    uint8_t bytes[3 * 2] = {1, 2, 3, 4, 5, 6};
    ImageReference image;
    InitImageReference(image, 2, 3, 2, kTexFormatAlpha8, bytes);
    // Whole rows of two bytes trade places from the outside in. With three rows the middle one, 3
    // and 4, stays where it is.
    FlipImageY(image);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), std::vector<uint8_t>({5, 6, 3, 4, 1, 2}));

    uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ImageReference colour;
    InitImageReference(colour, 2, 1, 8, kTexFormatRGBA32, rgba);
    const uint8_t red[4] = {255, 0, 0, 9};
    // Flag 1 writes the colour channels and leaves alpha, so 4 and 8 survive although the clear
    // colour carries 9.
    ClearImage(colour, red, 1);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), std::vector<uint8_t>({255, 0, 0, 4, 255, 0, 0, 8}));
    // Flag 2 covers alpha, which now takes the 9.
    ClearImage(colour, red, 2);
    EXPECT_EQ(rgba[3], 9);

    uint8_t target[9] = {};
    ImageReference to, from;
    InitImageReference(to, 3, 3, 3, kTexFormatAlpha8, target);
    uint8_t patch[4] = {1, 2, 3, 4};
    InitImageReference(from, 2, 2, 2, kTexFormatAlpha8, patch);
    // At (2, -1) the first patch row falls above the target and its second column falls right of
    // it. What remains is the first texel of the second row, value 3, at target column 2 of row 0.
    BlitImageAt(to, 2, -1, from);
    EXPECT_EQ(std::vector<uint8_t>(target, target + 9), std::vector<uint8_t>({0, 0, 3, 0, 0, 0, 0, 0, 0}));
}

TEST(Image, FloatLayoutsAreOnlyCopied)
{
    LogCapture log;
    float source[4] = {1, 2, 3, 4}, copy[4] = {};
    ImageReference src, dst;
    InitImageReference(src, 1, 1, 16, kTexFormatARGBFloat, source);
    InitImageReference(dst, 1, 1, 16, kTexFormatARGBFloat, copy);
    // Identical float formats need no conversion, so the 16 bytes of the texel are copied as they
    // are and nothing is logged.
    EXPECT_TRUE(BlitImage(dst, src));
    EXPECT_EQ(copy[3], 4.0f);
    uint8_t bytes[4] = {};
    InitImageReference(dst, 1, 1, 4, kTexFormatRGBA32, bytes);
    // A different destination format would need a conversion from float, which is refused with a
    // false result and the first log entry. The clear that follows adds the second.
    EXPECT_FALSE(BlitImage(dst, src));
    ClearImage(src, bytes, 3);
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "Float blitting is not supported in the standalone player");
    EXPECT_EQ(log.Entries()[1].message, "Clearing float images not supported in player");
}

TEST(PixelLayoutForTextureFormat, LayoutsByFormat)
{
    const PixelLayout alpha = GetPixelLayoutForTextureFormat(kTexFormatAlpha8);
    // The low part of the flags is the number of bits per pixel: 8 here, 32 for ARGB32 and 128 for
    // four 32-bit floats.
    EXPECT_EQ(alpha.flags, 0x88000008u);
    EXPECT_EQ(alpha.channelBits[3], 8);
    // The top bit is the position of a channel's highest bit, so 8 alpha bits starting at bit 0
    // end at 7. A channel the format lacks has -1.
    EXPECT_EQ(alpha.channelTopBit[3], 7);
    EXPECT_EQ(alpha.channelTopBit[0], -1);
    const PixelLayout argb = GetPixelLayoutForTextureFormat(kTexFormatARGB32);
    EXPECT_EQ(argb.flags, 32u | 0x80000000u | 0x10000000u);
    // The masks apply to the pixel loaded as a little-endian word. Alpha is the first byte in
    // memory and so the lowest one, with red just above it.
    EXPECT_EQ(argb.redMask, 0xFF00u);
    EXPECT_EQ(argb.alphaMask, 0xFFu);
    const PixelLayout rgb565 = GetPixelLayoutForTextureFormat(kTexFormatRGB565);
    EXPECT_EQ(rgb565.channelBits[1], 6);    // green
    // Red takes the five highest bits of the word, 11 to 15, so its top bit is 15.
    EXPECT_EQ(rgb565.channelTopBit[2], 15); // red
    EXPECT_EQ(rgb565.channelTopBit[3], -1); // no alpha
    EXPECT_EQ(GetPixelLayoutForTextureFormat(kTexFormatARGBFloat).flags, 128u | 0x20000000u | 0x10000000u);
    // Block-compressed formats have no per-pixel layout, and zero flags signal that.
    EXPECT_EQ(GetPixelLayoutForTextureFormat(kTexFormatDXT1).flags, 0u);
}
