// The pixel blitter: clip rectangles, layout lookup, channel arithmetic of the
// fast and generic loops, scaling steps, clears and flips; and every ordered
// pair of twelve layouts against an independent numpy converter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Images/Blitter.h"
#include "tests/Support/LogCapture.h"

namespace
{
const PixelLayout& Standard(int index) { return GetStandardLayouts()[index]; }

// Byte 0 goes into the lowest eight bits, so bytes 0x34, 0x12 read back as 0x1234 whatever the
// machine's own byte order or the address's alignment. The count must be 0 to 4, since a fifth
// byte would shift past 32 bits.
uint32_t Load(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// The inverse of Load, low byte first. Bits above the given count are dropped, and bytes beyond it
// stay as they were, which lets the tests write one pixel into a padded row.
void Store(uint8_t* p, int bytes, uint32_t v)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// One pixel through BlitPixels (1x1 to 1x1, so the conversion loops only).
uint32_t ConvertOne(const PixelLayout& dst, const PixelLayout& src, uint32_t pixel)
{
    // Four bytes hold the widest pixel passed here, and the zero fill gives the bytes that a
    // narrower pixel leaves unused a known value. Load then reads only as many bytes as the
    // destination layout has.
    uint8_t in[4] = {}, out[4] = {};
    Store(in, BytesPerPixel(src), pixel);
    BlitPixels(PixelView(1, 1, 4, dst, out), PixelView(1, 1, 4, src, in), kBlitModeNoScale);
    return Load(out, BytesPerPixel(dst));
}

// Builds a 16-bit layout by hand with eight bits in the low byte, reached through blueMask, and
// alpha in the high byte. The masks have to be set before ComputeChannelBits, which gets nothing
// but the layout to work from.
PixelLayout LuminanceAlpha16()
{
    PixelLayout layout;
    layout.flags = 0x88000010u;
    layout.blueMask = 0xFF;
    layout.alphaMask = 0xFF00;
    ComputeChannelBits(layout);
    return layout;
}
}

TEST(ClipRect, IntersectionWithInclusiveFarEdges)
{
    struct Case
    {
        ClipRect a, b;
        int result;
        ClipRect expected;
    };
    // The first rectangle covers 0 to 3 on both axes. One starting at 3 shares a single pixel, one
    // starting at 4 shares none, and one from -2 with size 4 ends at 1 and leaves 2 x 2. A zero
    // width or height gives no intersection even when the position lies inside.
    const Case cases[] = {
        {{0, 0, 4, 4}, {3, 3, 4, 4}, 1, {3, 3, 1, 1}},
        {{0, 0, 4, 4}, {4, 0, 2, 2}, 0, {}},
        {{0, 0, 4, 4}, {-2, -2, 4, 4}, 1, {0, 0, 2, 2}},
        {{0, 0, 4, 4}, {1, 1, 0, 2}, 0, {}},
        {{0, 0, 4, 4}, {1, 1, 2, 0}, 0, {}},
    };
    for (const Case& c : cases)
    {
        // The -9 values stand for an untouched result: when Intersect returns 0 it must leave the
        // output as it was, so the same four comparisons serve both outcomes.
        ClipRect result(-9, -9, -9, -9);
        EXPECT_EQ(ClipRect::Intersect(result, c.a, c.b), c.result);
        const ClipRect want = c.result ? c.expected : ClipRect(-9, -9, -9, -9);
        EXPECT_EQ(result.x, want.x);
        EXPECT_EQ(result.y, want.y);
        EXPECT_EQ(result.width, want.width);
        EXPECT_EQ(result.height, want.height);
    }
}

TEST(PixelLayout, TextureFormatsFindTheirStandardEntries)
{
    // An entry of -1 means that no standard layout matches. A format can have the same size as a
    // standard one and still miss: RGBA32 and ARGB32 find nothing where BGRA32 finds ARGB8888.
    const struct
    {
        int format, entry;
    } cases[] = {{kTexFormatBGR24, kStandardRGB888},
                 {kTexFormatBGRA32, kStandardARGB8888},
                 {kTexFormatARGB4444, kStandardARGB4444},
                 {kTexFormatRGB565, kStandardRGB565},
                 {kTexFormatRGB24, -1},
                 {kTexFormatRGBA32, -1},
                 {kTexFormatARGB32, -1},
                 {kTexFormatRGBA4444, -1},
                 {kTexFormatAlpha8, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FindStandardLayout(GetPixelLayoutForTextureFormat(c.format)), c.entry) << c.format;
    // Equality must not depend on channelBits: a copy with only channelBits[0] overwritten still
    // counts as the same layout.
    PixelLayout other = Standard(kStandardRGB565);
    other.channelBits[0] = 3;
    EXPECT_TRUE(PixelLayoutsEqual(other, Standard(kStandardRGB565)));
}

TEST(PixelConverter, ChannelArithmetic)
{
    const PixelLayout l8 = Standard(kStandardL8), rgb332 = Standard(kStandardRGB332), rgb565 = Standard(kStandardRGB565),
                      argb1555 = Standard(kStandardARGB1555), argb4444 = Standard(kStandardARGB4444),
                      argb8888 = Standard(kStandardARGB8888);
    const PixelLayout rgba32 = GetPixelLayoutForTextureFormat(kTexFormatRGBA32);
    const PixelLayout alpha8 = GetPixelLayoutForTextureFormat(kTexFormatAlpha8);
    const PixelLayout rgb24 = GetPixelLayoutForTextureFormat(kTexFormatRGB24);
    // The layouts are held by reference. The temporary from LuminanceAlpha16 in the last row lives
    // as long as the array only because brace initialisation of an aggregate extends it; a
    // constructor on this struct would leave that reference dangling.
    const struct
    {
        const char* what;
        const PixelLayout &dst, &src;
        uint32_t in, out;
    } cases[] = {
        {"white to L8", l8, argb8888, 0xFFFFFFFFu, 254},
        {"grey to L8", l8, argb8888, 0xFF808080u, 127},
        {"565 white", argb8888, rgb565, 0xFFFF, 0xFFF8FCF8u},
        {"332 white", argb8888, rgb332, 0xFF, 0xFFE0E0C0u},
        {"to 565", rgb565, argb8888, 0xFF123456u, 2u << 11 | 13u << 5 | 10u},
        {"4444 alpha to 8888", argb8888, argb4444, 0xF000, 0xFF000000u},
        {"4444 alpha to RGBA32", rgba32, argb4444, 0xF000, 0xF0000000u},
        {"4444 replication", argb8888, argb4444, 0x5000, 0x55000000u},
        {"1555 alpha to 8888", argb8888, argb1555, 0x8000, 0xFF000000u},
        {"L8 to 8888", argb8888, l8, 0x5A, 0xFF5A5A5Au},
        {"Alpha8 to RGBA32", rgba32, alpha8, 0x7B, 0x7B000000u},
        {"RGB24 to Alpha8", alpha8, rgb24, 0x123456, 255},
        {"RGBA32 to Alpha8", alpha8, rgba32, 0x9A123456u, 0x9A},
        {"L8 to L8A8", LuminanceAlpha16(), l8, 255, 0xFFFE},
    };
    // Narrow channels are mostly shifted up without filling the low bits: 565 white gives 31 << 3
    // = 0xF8 and 63 << 2 = 0xFC. From ARGB4444 the result depends on the destination: alpha 0xF
    // becomes 0xFF in ARGB8888 but 0xF0 in RGBA32. Going down, 0x123456 to 565 truncates to 0x12
    // >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10. A source without alpha reads as opaque, hence
    // 255 for RGB24 to Alpha8.
    for (const auto& c : cases)
        EXPECT_EQ(ConvertOne(c.dst, c.src, c.in), c.out) << c.what;
}

TEST(PixelConverter, AlphaBitsOfARowAtEitherAlignment)
{
    // ARGB1555 alpha 1, 0 into ARGB4444 from a row starting at 0 and at 2 modulo 4.
    alignas(4) uint8_t in[12] = {}, out[12] = {};
    // Both rows move together, so source and destination have the same alignment in each pass. The
    // output is not cleared in between, but the first pass leaves alpha 0 and 0xF at bytes 2 and
    // 4, the opposite of what the second expects there, so a blit that wrote nothing would still
    // fail.
    for (int offset : {0, 2})
    {
        // Bit 15 is the alpha of ARGB1555. The first two pixels differ in that bit alone, so a
        // difference in the resulting alpha cannot come from the colour bits.
        const uint32_t pixels[3] = {0x8000 | 0x1234, 0x1234, 0xFFFF};
        for (int i = 0; i < 3; ++i)
            Store(in + offset + 2 * i, 2, pixels[i]);
        BlitPixels(PixelView(3, 1, 8, Standard(kStandardARGB4444), out + offset),
                   PixelView(3, 1, 8, Standard(kStandardARGB1555), in + offset), kBlitModeNoScale);
        // The shift leaves just the four alpha bits of ARGB4444. A single source bit must fill all
        // of them or none: 1 becomes 0xF, 0 stays 0.
        EXPECT_EQ(Load(out + offset, 2) >> 12, 0xFu) << offset;
        EXPECT_EQ(Load(out + offset + 2, 2) >> 12, 0u) << offset;
        EXPECT_EQ(Load(out + offset + 4, 2) >> 12, 0xFu) << offset;
    }
    // Scaled conversion keeps the source alpha as the unscaled one does.
    uint8_t src[8] = {}, dst[4] = {};
    // Both source pixels are equal, so the expected value does not depend on which one the nearest
    // mode picks. Alpha 0x40 keeps its top four bits, 0x4.
    Store(src, 4, 0x40FFFFFFu);
    Store(src + 4, 4, 0x40FFFFFFu);
    BlitPixels(PixelView(1, 1, 4, Standard(kStandardARGB4444), dst), PixelView(2, 1, 8, Standard(kStandardARGB8888), src),
               kBlitModeNearest);
    EXPECT_EQ(Load(dst, 2) >> 12, 0x4u);
}

TEST(PixelConverter, BilinearMidpointsAndSteps)
{
    // 565 halfway between 0x0000 and 0xFFFF: 4x1 halved gives the pair means.
    uint8_t src565[8] = {}, dst565[4] = {};
    // Only pixels 1 and 3 are set, so each pair is one black and one white pixel. The means are
    // taken per channel and truncated: 31 / 2 = 15 for the five-bit channels and 63 / 2 = 31 for
    // the six-bit one.
    Store(src565 + 2, 2, 0xFFFF);
    Store(src565 + 6, 2, 0xFFFF);
    BlitPixels(PixelView(2, 1, 4, Standard(kStandardRGB565), dst565), PixelView(4, 1, 8, Standard(kStandardRGB565), src565),
               kBlitModeBilinear);
    EXPECT_EQ(Load(dst565, 2), 15u << 11 | 31u << 5 | 15u);

    // 2x1 to 3x1 samples 0, 0.5 and 1.0.
    uint8_t ramp[2] = {10, 200}, out[3] = {};
    // The outer destination pixels land exactly on the outer source pixels, so 10 and 200 come
    // through unchanged and the middle one is (10 + 200) / 2 = 105.
    BlitPixels(PixelView(3, 1, 3, Standard(kStandardL8), out), PixelView(2, 1, 2, Standard(kStandardL8), ramp),
               kBlitModeBilinear);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>({10, 105, 200}));

    // Nearest 3x3 to 2x2 takes columns and rows 0 and 2.
    uint8_t grid[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, small[4] = {};
    // Each grid value is 3 * row + column + 1, so every output value names the pixel it came from:
    // 7 is row 2, column 0.
    BlitPixels(PixelView(2, 2, 2, Standard(kStandardL8), small), PixelView(3, 3, 3, Standard(kStandardL8), grid),
               kBlitModeNearest);
    EXPECT_EQ(std::vector<uint8_t>(small, small + 4), std::vector<uint8_t>({1, 3, 7, 9}));

    // Mode 0 with other sizes writes only the overlap: 2x8 into 4x4 changes 2x4.
    uint8_t tall[16], square[16] = {};
    std::memset(tall, 7, sizeof(tall));
    BlitPixels(PixelView(4, 4, 4, Standard(kStandardL8), square), PixelView(2, 8, 2, Standard(kStandardL8), tall),
               kBlitModeNoScale);
    // The source is narrower but taller than the destination. Columns 2 and 3 therefore keep their
    // zeros, while all four rows are written and the source's last four are dropped.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(square[i], (i % 4) < 2 ? 7 : 0) << i;
}

TEST(Blitter, ScaledBlitsFromHugeSourcesAreRefused)
{
    LogCapture log;
    // The limit itself is already refused, so this width is the smallest that fails. The later
    // call takes one pixel less but keeps the row size, and can use the same buffer.
    std::vector<uint8_t> wide(kMaxScaledBlitSide);
    // The value 3 differs from the zero-filled source, so a refused blit that still wrote
    // something would show.
    uint8_t out[2] = {3, 3};
    EXPECT_FALSE(BlitPixels(PixelView(2, 1, 2, Standard(kStandardL8), out),
                            PixelView(kMaxScaledBlitSide, 1, kMaxScaledBlitSide, Standard(kStandardL8), wide.data()),
                            kBlitModeBilinear));
    EXPECT_EQ(out[0], 3);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Scaled blits take images below 32768 pixels a side");
    // Just below the limit still scales.
    EXPECT_TRUE(BlitPixels(PixelView(2, 1, 2, Standard(kStandardL8), out),
                           PixelView(kMaxScaledBlitSide - 1, 1, kMaxScaledBlitSide, Standard(kStandardL8), wide.data()),
                           kBlitModeBilinear));
}

TEST(Blitter, FloatLayoutsGiveTheirMessages)
{
    // The capture has to exist before the first blit. The test later relies on the order and the
    // number of the entries, not just on their text.
    LogCapture log;
    const PixelLayout floats = GetPixelLayoutForTextureFormat(kTexFormatARGBFloat);
    float a[4] = {1, 2, 3, 4}, b[4] = {};
    // Equal float layouts of equal size are copied even in bilinear mode, and without a message.
    // The failure starts where a conversion or a clear is needed.
    EXPECT_TRUE(BlitPixels(PixelView(1, 1, 16, floats, reinterpret_cast<uint8_t*>(b)),
                           PixelView(1, 1, 16, floats, reinterpret_cast<uint8_t*>(a)), kBlitModeBilinear));
    EXPECT_EQ(b[2], 3.0f);
    uint8_t bytes[4] = {};
    EXPECT_FALSE(BlitPixels(PixelView(1, 1, 4, Standard(kStandardARGB8888), bytes),
                            PixelView(1, 1, 16, floats, reinterpret_cast<uint8_t*>(a)), kBlitModeNoScale));
    const uint32_t colour = 0xFFFFFFFFu;
    ClearPixels(PixelView(1, 1, 16, floats, reinterpret_cast<uint8_t*>(a)), &colour, 3);
    EXPECT_EQ(a[0], 1.0f);
    // Exactly two entries prove that the plain copy logged nothing: the first belongs to the
    // refused conversion, the second to the refused clear.
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "Float blitting is not supported in the standalone player");
    EXPECT_EQ(log.Entries()[1].message, "Clearing float images not supported in player");
}

TEST(Blitter, ClearFlagsSelectChannels)
{
    const PixelLayout rgba32 = GetPixelLayoutForTextureFormat(kTexFormatRGBA32);
    const PixelLayout alpha8 = GetPixelLayoutForTextureFormat(kTexFormatAlpha8);
    // Flag 1 clears the colour channels, 2 the alpha and 3 both. The colour is given as ARGB, so
    // 0x80FF0000 is red with alpha 0x80. RGBA32 keeps red in its lowest byte, so clearing only the
    // colour of 0x11223344 gives 0x110000FF. Clearing the alpha of a layout that has none changes
    // nothing.
    const struct
    {
        const char* what;
        PixelLayout layout;
        uint32_t colour, before;
        int flags;
        uint32_t after;
    } cases[] = {
        {"RGBA32 colour", rgba32, 0x80FF0000u, 0x11223344u, 1, 0x110000FFu},
        {"RGBA32 alpha", rgba32, 0x80FF0000u, 0x11223344u, 2, 0x80223344u},
        {"RGBA32 both", rgba32, 0x80FF0000u, 0x11223344u, 3, 0x800000FFu},
        {"Alpha8 both", alpha8, 0x80FF0000u, 0x11, 3, 0x80},
        {"Alpha8 colour", alpha8, 0x80FF0000u, 0x11, 1, 0x11},
        {"565 white", Standard(kStandardRGB565), 0xFFFFFFFFu, 0x1234, 3, 0xFFFF},
        {"L8 white", Standard(kStandardL8), 0xFFFFFFFFu, 0x12, 1, 254},
        {"RGB888 alpha only", Standard(kStandardRGB888), 0xFFFFFFFFu, 0x123456, 2, 0x123456},
    };
    for (const auto& c : cases)
    {
        // Two rows of ten bytes: even the 4-byte layouts use only eight of them, so each row ends
        // in padding that the clear must not reach.
        uint8_t pixels[2 * 10] = {};
        const int bytes = BytesPerPixel(c.layout);
        // Pixel i sits in row i / 2 and column i % 2. For a 3-byte layout pixel 3 starts at 10 + 3
        // = 13, which catches a clear that ignores the row size.
        for (int i = 0; i < 4; ++i)
            Store(pixels + (i / 2) * 10 + (i % 2) * bytes, bytes, c.before);
        ClearPixels(PixelView(2, 2, 10, c.layout, pixels), &c.colour, c.flags);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Load(pixels + (i / 2) * 10 + (i % 2) * bytes, bytes), c.after) << c.what << " " << i;
        EXPECT_EQ(pixels[9], 0) << c.what; // row padding stays
    }
}

TEST(Blitter, FlipAndPositionedBlit)
{
    uint8_t rows[3 * 4] = {1, 1, 0, 0, 2, 2, 0, 0, 3, 3, 0, 0};
    // With three rows the outer two swap and the middle one stays in place. The width is two
    // pixels inside a four-byte row.
    FlipPixelsVertically(PixelView(2, 3, 4, Standard(kStandardL8), rows));
    EXPECT_EQ(std::vector<uint8_t>(rows, rows + 12), std::vector<uint8_t>({3, 3, 0, 0, 2, 2, 0, 0, 1, 1, 0, 0}));
    // A single row has no partner, so the call must change nothing; the 3 is the result of the
    // flip before.
    FlipPixelsVertically(PixelView(2, 1, 4, Standard(kStandardL8), rows));
    EXPECT_EQ(rows[0], 3);

    uint8_t target[9] = {}, patch[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // At -1, -1 the first row and column of the patch fall outside. Target pixel 0, 0 takes patch
    // pixel 1, 1, so the lower right block 5, 6, 8, 9 lands in the upper left.
    BlitPixelsAt(PixelView(3, 3, 3, Standard(kStandardL8), target), -1, -1, PixelView(3, 3, 3, Standard(kStandardL8), patch));
    EXPECT_EQ(std::vector<uint8_t>(target, target + 9), std::vector<uint8_t>({5, 6, 0, 8, 9, 0, 0, 0, 0}));
    // Column 3 is the first one past the right edge, so nothing may be written, neither at the end
    // of the row nor wrapped into the next.
    BlitPixelsAt(PixelView(3, 3, 3, Standard(kStandardL8), target), 3, 0, PixelView(3, 3, 3, Standard(kStandardL8), patch));
    EXPECT_EQ(target[2], 0);
}

// Seeded odd-sized, row-padded images of twelve layouts blitted every way; the
// numpy converter recomputes every destination byte from the sources.
TEST(Blitter, EveryLayoutPairMatchesTheNumpyConverter)
{
    struct Named
    {
        const char* name;
        PixelLayout layout;
    };
    const Named layouts[] = {
        {"Alpha8", GetPixelLayoutForTextureFormat(1)},  {"ARGB4444", GetPixelLayoutForTextureFormat(2)},
        {"RGB24", GetPixelLayoutForTextureFormat(3)},   {"RGBA32", GetPixelLayoutForTextureFormat(4)},
        {"ARGB32", GetPixelLayoutForTextureFormat(5)},  {"RGB565", GetPixelLayoutForTextureFormat(7)},
        {"BGR24", GetPixelLayoutForTextureFormat(8)},   {"RGBA4444", GetPixelLayoutForTextureFormat(13)},
        {"BGRA32", GetPixelLayoutForTextureFormat(14)}, {"L8", Standard(kStandardL8)},
        {"RGB332", Standard(kStandardRGB332)},          {"ARGB1555", Standard(kStandardARGB1555)},
    };
    struct Shape
    {
        int mode, width, height;
    };
    // Unscaled same size and overlapping; nearest; bilinear enlarging and reducing.
    const Shape shapes[] = {{0, 7, 5}, {0, 5, 6}, {1, 11, 3}, {2, 11, 9}, {2, 3, 2}};
    const int srcWidth = 7, srcHeight = 5;
    // The fixed seed and the raw engine output, with no distribution in between, give the same
    // bytes on every standard library, so a mismatch can be reproduced.
    std::mt19937 random(1021);
    const std::string path = testing::TempDir() + "/blitter_pairs.bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    auto put = [&](const void* data, size_t bytes) { std::fwrite(data, 1, bytes, file); };
    for (const Named& s : layouts)
        for (const Named& d : layouts)
            for (const Shape& shape : shapes)
            {
                // The odd paddings keep rows from being packed or evenly aligned: an RGBA32 source
                // row takes 7 * 4 + 3 = 31 bytes, so later rows start at odd addresses.
                const int srcRow = srcWidth * BytesPerPixel(s.layout) + 3;
                const int dstRow = shape.width * BytesPerPixel(d.layout) + 5;
                std::vector<uint8_t> src(size_t(srcRow) * srcHeight), dst(size_t(dstRow) * shape.height);
                for (uint8_t& b : src)
                    b = uint8_t(random());
                for (uint8_t& b : dst)
                    b = uint8_t(random());
                // The destination starts out random and is saved before the blit. Padding and
                // pixels outside an unscaled overlap must keep these bytes, and the converter can
                // only check that if it knows them.
                const std::vector<uint8_t> before = dst;
                BlitPixels(PixelView(shape.width, shape.height, dstRow, d.layout, dst.data()),
                           PixelView(srcWidth, srcHeight, srcRow, s.layout, src.data()), shape.mode);
                // The name field always takes 32 bytes in the file, padded with zeros. The longest
                // pair, such as "ARGB4444 RGBA4444", needs 17 characters and the terminator.
                char names[32] = {};
                std::snprintf(names, sizeof(names), "%s %s", s.name, d.name);
                // Seventeen 32-bit values in the machine's byte order. The records have no
                // separators, so the reader must work out the size of the three pixel blocks from
                // the row sizes and heights given here; a change to the order or the count has to
                // be made in the converter too.
                const uint32_t header[] = {s.layout.flags,      s.layout.redMask,   s.layout.greenMask,    s.layout.blueMask,
                                           s.layout.alphaMask,  d.layout.flags,     d.layout.redMask,      d.layout.greenMask,
                                           d.layout.blueMask,   d.layout.alphaMask, uint32_t(shape.mode),  uint32_t(srcWidth),
                                           uint32_t(srcHeight), uint32_t(srcRow),   uint32_t(shape.width), uint32_t(shape.height),
                                           uint32_t(dstRow)};
                put(names, sizeof(names));
                put(header, sizeof(header));
                put(src.data(), src.size());
                put(before.data(), before.size());
                put(dst.data(), dst.size());
            }
    // Closing flushes the buffered records, so it has to come before the converter opens the file.
    std::fclose(file);
    // Both macros must expand to string literals, because they are joined with the spaces at
    // compile time.
    const std::string command = std::string(NORVA_NUMPY_PYTHON " " NORVA_BLITTER_TWIN " ") + path;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
