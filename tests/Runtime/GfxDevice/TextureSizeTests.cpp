// Format facts, image and chain sizes, device sizes under each non-power-of-two
// support level, CPU mip maps, padded compressed blocks and border replication.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
// Sets the capability record for one test and puts it back after.
class CapsOverride
{
public:
    // The record is copied in the initialiser list, before the body changes the two fields.
    CapsOverride(int npot, bool compressedNeedPOT)
        : m_Saved(GetGraphicsCaps())
    {
        GetGraphicsCaps().npotSupport = npot;
        GetGraphicsCaps().compressedTexturesNeedPOT = compressedNeedPOT;
    }
    // As a destructor this also runs when a fatal check leaves the test early, so no changed
    // capability leaks into the next test.
    ~CapsOverride() { GetGraphicsCaps() = m_Saved; }

private:
    GraphicsCaps m_Saved;
};
}

TEST(TextureSize, OneTexelImagesByFormat)
{
    // Pairs of format number and bytes. A single texel still takes a whole block, 8 or 16 bytes,
    // and formats 30 and 32 take their minimum of four 8-byte blocks. Format 39 counts as valid
    // but has no size.
    const int cases[][2] = {{5, 4},   {10, 8},  {12, 16}, {30, 32}, {32, 32}, {34, 8},
                            {47, 16}, {53, 16}, {39, 0},  {45, 8},  {43, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(CalculateImageSize(1, 1, c[0]), c[1]) << "format " << c[0];
    // On the device a 24-bit texel takes four bytes, so 2x2 is 16 and not 12. A 16-bit texel keeps
    // its two.
    EXPECT_EQ(CalculateDeviceImageSize(2, 2, kTexFormatRGB24), 16);
    EXPECT_EQ(CalculateDeviceImageSize(2, 2, kTexFormatBGR24), 16);
    EXPECT_EQ(CalculateDeviceImageSize(2, 2, kTexFormatRGB565), 8);
}

TEST(TextureSize, FormatFacts)
{
    for (int format = 0; format < 60; ++format)
    {
        // The gaps are 0, 15 to 29 and 37. A new format number has to be entered here as well.
        const bool valid = (format >= 1 && format <= 14) || (format >= 30 && format <= 36) || format >= 38;
        EXPECT_EQ(IsValidTextureFormat(format), valid) << format;
    }
    EXPECT_EQ(GetTextureSizeAllowedMultiple(kTexFormatDXT1), 4);
    EXPECT_EQ(GetTextureSizeAllowedMultiple(kTexFormatETC2_RGBA8), 4);
    EXPECT_EQ(GetTextureSizeAllowedMultiple(kTexFormatPVRTC_RGB4), 1);
    EXPECT_EQ(GetTextureSizeAllowedMultiple(48), 1);
    // The minimum is two blocks across: two of 8 texels at two bits, two of 4 at four bits.
    EXPECT_EQ(GetMinimumDecompressedSize(kTexFormatPVRTC_RGB2), 16);
    EXPECT_EQ(GetMinimumDecompressedSize(kTexFormatPVRTC_RGBA4), 8);
    EXPECT_EQ(GetMinimumDecompressedSize(kTexFormatETC2_RGB), 4);
    EXPECT_EQ(GetMinimumDecompressedSize(kTexFormatARGB32), 1);
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatBGRA32), 4);
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatETC2_RGB), 0);
    EXPECT_TRUE(IsDepthRenderTextureFormat(3));
    EXPECT_FALSE(IsDepthRenderTextureFormat(2));
    EXPECT_TRUE(IsUnfilterableRenderTextureFormat(15));
    EXPECT_FALSE(IsUnfilterableRenderTextureFormat(4));
}

TEST(TextureSize, ChainsAndLevels)
{
    // The longest side sets the count: 256 halves eight times to reach 1, which makes nine levels.
    // Below, a depth of 16 gives five although width and height are 4.
    EXPECT_EQ(CalculateMipMapCount3D(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount3D(4, 4, 16), 5);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatARGB32), 84);
    EXPECT_EQ(CalculateMipMapOffset(4, 4, kTexFormatARGB32, 0), 0);
    EXPECT_EQ(CalculateMipLevelForSize(256, 256, 64, 64), 2);
    // The image is already smaller than the wanted width, so the base level is used.
    EXPECT_EQ(CalculateMipLevelForSize(100, 60, 128, 64), 0);
    // Width needs two halvings and height one; the larger count wins.
    EXPECT_EQ(CalculateMipLevelForSize(256, 16, 64, 8), 2);
    EXPECT_EQ(CalculateMipLevelForSize(16, 16, 16, 16), 0);
}

TEST(TextureSize, DeviceSizeBySupportLevel)
{
    struct Case
    {
        int npot;
        bool compressedPOT;
        int size;
        bool mips;
        int format;
        int expected;
    };
    // At level 2 a size of 100 stays, at level 1 it stays only without mips, and at level 0 it
    // grows to 128. Format 12 also rounds up to whole blocks, 5 or 6 to 8. The compressed
    // power-of-two flag turns 12 into 16 at level 1, but changes nothing at level 2 or for the
    // uncompressed format. INT32_MAX comes back as it is, since rounding it up would overflow.
    const Case cases[] = {
        {2, false, 100, false, 5, 100},
        {1, false, 100, false, 5, 100},
        {0, false, 100, false, 5, 128},
        {1, false, 100, true, 5, 128},
        {2, false, 100, true, 5, 100},
        {2, false, 6, false, 12, 8},
        {0, false, 6, false, 12, 8},
        {2, false, 5, false, 12, 8},
        {1, true, 12, false, 12, 16},
        {2, true, 12, false, 12, 12},
        {1, true, 12, false, 5, 12},
        {0, false, 1, false, 5, 1},
        {2, false, INT32_MAX, false, 12, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        // Made anew for each row and restored at the end of the pass, so no row sees the settings
        // of the one before.
        CapsOverride caps(c.npot, c.compressedPOT);
        EXPECT_EQ(GetGLTextureSize(c.size, c.mips, c.format), c.expected)
            << "npot " << c.npot << " size " << c.size << " mips " << c.mips << " format " << c.format;
    }
}

TEST(TextureSize, MipMapsAverageEachLevelFromTheOneAbove)
{
    // 4x2 RGBA32: columns of 0 and 200 average into 100 at level 1; 3x1 steps to 1x1.
    std::vector<uint8_t> chain(size_t(CalculateImageMipMapSize(4, 2, kTexFormatRGBA32)), 0xAB);
    // The width is even, so an odd texel index is also an odd column in both rows.
    for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 4; ++c)
            chain[size_t(x) * 4 + c] = (x % 2) ? 200 : 0;
    CreateMipMap(chain.data(), 4, 2, 1, kTexFormatRGBA32);
    // Level 1 is 2x1 and follows the 32 bytes of level 0. Each texel averages a 2x2 square: (0 +
    // 200 + 0 + 200) / 4 = 100. Level 2 starts at byte 40.
    for (int i = 32; i < 40; ++i)
        EXPECT_EQ(chain[size_t(i)], 100) << i;
    for (int i = 40; i < 44; ++i)
        EXPECT_EQ(chain[size_t(i)], 100) << i;

    std::vector<uint8_t> thin = {10, 20, 30, 0, 0, 0};
    // The chain is three bytes and then one. The exact average of an odd width is left open, but
    // byte 3 must be written and byte 4, past the chain, must not.
    CreateMipMap(thin.data(), 3, 1, 1, kTexFormatAlpha8);
    EXPECT_NE(thin[3], 0);
    EXPECT_EQ(thin[4], 0);

    // Volume levels average two scaled slices.
    std::vector<uint8_t> volume = {0, 100, 0, 0};
    CreateMipMap(volume.data(), 1, 1, 2, kTexFormatAlpha8);
    // Level 1 is a single texel behind the two slices: (0 + 100) / 2.
    EXPECT_EQ(volume[2], 50);

    // Compressed data is left alone.
    std::vector<uint8_t> blocks(16, 7);
    CreateMipMap(blocks.data(), 4, 4, 1, kTexFormatDXT1);
    EXPECT_EQ(blocks, std::vector<uint8_t>(16, 7));
}

TEST(TextureSize, CompressedBlocksPadIntoWiderRows)
{
    // A 6x6 DXT5 image (2x2 blocks of 16 bytes) into a 16x16 one (4x4 blocks).
    std::vector<uint8_t> source(64);
    // Values run from 1 to 64, so no source byte can be mistaken for the zero fill.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    std::vector<uint8_t> padded(256, 0xEE);
    // Block rows are 32 bytes in the source and 64 in the destination. A plain copy would put the
    // second source row beside the first; the last argument asks for zeros in the blocks without a
    // source.
    CopyCompressedBlocksPadded(kTexFormatDXT5, source.data(), 6, 6, padded.data(), 16, 16, true);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int b = 0; b < 16; ++b)
            {
                const uint8_t got = padded[size_t(row) * 64 + size_t(column) * 16 + size_t(b)];
                const uint8_t want = (row < 2 && column < 2) ? source[size_t(row) * 32 + size_t(column) * 16 + size_t(b)] : 0;
                ASSERT_EQ(got, want) << row << "," << column;
            }
    // 8-byte blocks and no zero fill.
    std::vector<uint8_t> etc(8, 5), wide(32, 0xEE);
    CopyCompressedBlocksPadded(kTexFormatETC2_RGB, etc.data(), 4, 4, wide.data(), 8, 8, false);
    EXPECT_EQ(std::vector<uint8_t>(wide.begin(), wide.begin() + 8), etc);
    // Byte 8 starts the block beside the copied one and keeps its old content, because zero fill
    // was off.
    EXPECT_EQ(wide[8], 0xEE);

    std::vector<uint8_t> dxt1 = {1, 2, 3, 4, 5, 6, 7, 8}, dxt5(32, 0);
    WidenDXT1BlocksToDXT5(dxt1.data(), 4, 4, dxt5.data(), 8);
    // The alpha half comes first in a DXT5 block. With 0xFF throughout, both alpha endpoints are
    // 255 and each index is 7, which decodes to 255, so the widened block is opaque.
    EXPECT_EQ(std::vector<uint8_t>(dxt5.begin(), dxt5.begin() + 8), std::vector<uint8_t>(8, 0xFF));
    EXPECT_EQ(std::vector<uint8_t>(dxt5.begin() + 8, dxt5.begin() + 16), dxt1);
}

TEST(TextureSize, BorderRepeatsTheLastColumnAndRow)
{
    // 3x3 Alpha8 with a valid 2x2 corner.
    std::vector<uint8_t> image = {1, 2, 0, 3, 4, 0, 0, 0, 0};
    ImageReference ref;
    InitImageReference(ref, 3, 3, 3, kTexFormatAlpha8, image.data());
    // Column 2 repeats column 1 and row 2 repeats row 1, so the corner outside both gets 4, the
    // last valid texel. The valid 2x2 is not changed.
    ReplicateImageBorder(ref, 2, 2);
    EXPECT_EQ(image, std::vector<uint8_t>({1, 2, 2, 3, 4, 4, 3, 4, 4}));
}
