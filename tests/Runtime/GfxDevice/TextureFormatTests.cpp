// Texture format sizes and the converting image copy, and the device base's
// texture, sparse, compute, plug-in and reload behaviours on the recording device.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "tests/Support/RecordingGfxDevice.h"

TEST(TextureFormat, LevelSizesByFormat)
{
    struct Case
    {
        int width, height, format, bytes;
    };
    // Block formats round each side up to whole blocks: 5x5 takes 2x2, so 32 bytes at 8 per block
    // and 64 at 16. PVRTC sides are first raised to a minimum, 16x8 at two bits and 8x8 at four,
    // which makes both 8x8 and 4x4 come to 32. Format 38 has no size and gives 0.
    const Case cases[] = {
        {3, 5, kTexFormatAlpha8, 15},
        {3, 5, kTexFormatRGB24, 45},
        {2, 2, kTexFormatARGB32, 16},
        {4, 1, kTexFormatRGB565, 8},
        {1, 1, kTexFormatBGRA32, 4},
        {5, 5, kTexFormatDXT1, 32},
        {5, 5, kTexFormatDXT5, 64},
        {1, 1, kTexFormatDXT1, 8},
        {4, 4, kTexFormatETC_RGB4, 8},
        {2, 2, kTexFormatETC_RGB4, 8},
        {8, 8, kTexFormatPVRTC_RGB2, 32},
        {32, 8, kTexFormatPVRTC_RGB2, 64},
        {4, 4, kTexFormatPVRTC_RGBA4, 32},
        {6, 6, 49, 64},
        {1, 1, 38, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTextureLevelSize(c.width, c.height, c.format), c.bytes) << c.format << " " << c.width << "x" << c.height;
    // The offset of level 3 is the sum of levels 0 to 2.
    EXPECT_EQ(CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 3), 64 + 16 + 4);
    // Sides stop at 1, so asking for more levels than the chain has adds further 1x1 levels: 4x2,
    // 2x1, 1x1 and 1x1 again.
    EXPECT_EQ(CalculateMipMapOffset(4, 2, kTexFormatRGBA32, 4), 32 + 8 + 4 + 4);
    EXPECT_EQ(CalculateMipMapOffset(0, 4, kTexFormatRGBA32, 3), 0);
    EXPECT_TRUE(IsCompressedTextureFormat(kTexFormatDXT3));
    EXPECT_TRUE(IsCompressedTextureFormat(59));
    EXPECT_FALSE(IsCompressedTextureFormat(kTexFormatBGRA32));
    EXPECT_FALSE(IsCompressedTextureFormat(37));
}

// Extents from a file can make sizes an int cannot hold: they saturate, so no
// data size passes a check against a wrapped (small or negative) value.
TEST(TextureFormat, LevelSizesPastAnIntSaturate)
{
    // The true size is 2^34 bytes, which would wrap to 0 in 32 bits.
    EXPECT_EQ(GetTextureLevelSize(65536, 65536, kTexFormatRGBA32), INT32_MAX);
    EXPECT_EQ(GetTextureLevelSize(INT32_MAX, INT32_MAX, kTexFormatDXT5), INT32_MAX);
    EXPECT_EQ(GetTextureLevelSize(INT32_MAX, 8, kTexFormatPVRTC_RGB2), INT32_MAX);
    // A negative side gives an empty level, not a negative size.
    EXPECT_EQ(GetTextureLevelSize(-4, 4, kTexFormatRGBA32), 0);
    EXPECT_EQ(CalculateMipMapOffset(32768, 32768, kTexFormatRGBA32, 2), INT32_MAX);
    // 46341 squared is 2147488281, just 4634 above INT32_MAX. Level 0 saturates and the eleven
    // levels after it must not wrap the sum.
    EXPECT_EQ(CalculateMipMapOffset(46341, 46341, kTexFormatAlpha8, 12), INT32_MAX);
}

TEST(TextureFormat, BlitConvertsBetweenLayouts)
{
    // One texel (r 255, g 128, b 0, a 64) as each format stores it in memory.
    struct Case
    {
        int format;
        std::vector<uint8_t> bytes;
    };
    // Narrow channels keep the high bits: 128 becomes 32 in six bits and 8 in four. Formats
    // without alpha drop it, and Alpha8 keeps nothing else.
    const Case cases[] = {
        {kTexFormatRGBA32, {255, 128, 0, 64}},
        {kTexFormatARGB32, {64, 255, 128, 0}},
        {kTexFormatBGRA32, {0, 128, 255, 64}},
        {kTexFormatRGB24, {255, 128, 0}},
        {kTexFormatAlpha8, {64}},
        {kTexFormatRGB565, {0x00, 0xFC}},   // r 31, g 32, b 0 -> 0xFC00
        {kTexFormatRGBA4444, {0x04, 0xF8}}, // r 15, g 8, b 0, a 4 -> 0xF804
        {kTexFormatARGB4444, {0x80, 0x4F}}, // a 4, r 15, g 8, b 0 -> 0x4F80
    };
    uint8_t source[4] = {255, 128, 0, 64};
    ImageReference src;
    InitImageReference(src, 1, 1, 4, kTexFormatRGBA32, source);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // One byte more than the texel needs, to catch a conversion that writes too wide.
        std::vector<uint8_t> out(c.bytes.size() + 1, 0xEE);
        ImageReference dst;
        InitImageReference(dst, 1, 1, int(c.bytes.size()), c.format, out.data());
        ASSERT_TRUE(BlitImage(dst, src));
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.bytes);
        EXPECT_EQ(out.back(), 0xEE);
    }
    // A plain copy covers the overlapping top-left area only; float layouts are
    // never converted.
    uint8_t big[16] = {};
    ImageReference other;
    InitImageReference(other, 2, 2, 8, kTexFormatRGBA32, big);
    // The sizes differ and the blit still succeeds: one texel lands and the next one in the row
    // keeps its zeros.
    EXPECT_TRUE(BlitImage(other, src));
    EXPECT_EQ(std::vector<uint8_t>(big, big + 8), std::vector<uint8_t>({255, 128, 0, 64, 0, 0, 0, 0}));
    InitImageReference(other, 1, 1, 16, kTexFormatARGBFloat, big);
    EXPECT_FALSE(BlitImage(other, src));
    // A compressed format has no addressable texels, so setting up the reference leaves its pixels
    // null.
    InitImageReference(other, 1, 1, 4, kTexFormatDXT1, big);
    EXPECT_EQ(other.pixels, nullptr);
}

TEST(TextureFormat, BlitHonoursRowBytes)
{
    // Source rows are tight at 8 bytes. Destination rows are 7: two 3-byte texels and one byte of
    // padding.
    uint8_t source[2 * 8] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t dest[2 * 7] = {};
    ImageReference src, dst;
    InitImageReference(src, 2, 2, 8, kTexFormatRGBA32, source);
    InitImageReference(dst, 2, 2, 7, kTexFormatRGB24, dest);
    ASSERT_TRUE(BlitImage(dst, src));
    // The zeros at positions 6 and 13 are the padding, which the blit must step over without
    // writing. Each fourth source byte, the alpha, is dropped.
    const uint8_t expected[14] = {1, 2, 3, 5, 6, 7, 0, 9, 10, 11, 13, 14, 15, 0};
    EXPECT_EQ(0, std::memcmp(dest, expected, sizeof(dest)));
}

namespace
{
// The callbacks below capture nothing, so they need somewhere outside the test to record their
// calls. Each phase clears it first.
std::string s_Events;
}

TEST(GfxDeviceBase, SparseComputeSkinningPluginAndReloadDefaults)
{
    RecordingGfxDevice device;
    const SparseTileSize tile = device.CreateSparseTexture(1, 256, 256, kTexFormatRGBA32, 1, 0);
    EXPECT_EQ(tile.width, 1);
    EXPECT_EQ(tile.height, 1);
    EXPECT_EQ(device.CreateComputeProgram(nullptr, 0), nullptr);
    EXPECT_EQ(device.CreateGPUSkinningInfo(), nullptr);

    s_Events.clear();
    device.IssuePluginEvent(3); // no dispatcher: nothing
    SetPluginEventDispatcher([](int id) { s_Events += std::to_string(id); });
    device.IssuePluginEvent(7);
    // The dispatcher is set for the process, not for this device, so it is removed before other
    // tests run.
    SetPluginEventDispatcher(nullptr);
    EXPECT_EQ(s_Events, "7");

    s_Events.clear();
    RenderTextureReloaderSlot().Fill([] { s_Events += "R"; });
    TextureReloaderSlot().Fill([] { s_Events += "T"; });
    ReloadGraphicsResources(0);
    EXPECT_EQ(s_Events, "");
    // The order is fixed by the reload function, not by the order of the flags or of the Fill
    // calls: textures come first although render textures were registered first.
    ReloadGraphicsResources(kReloadRenderTextures | kReloadShaders | kReloadTextures); // no shader reloader: skipped
    EXPECT_EQ(s_Events, "TR");
    ReloadGraphicsResources(kReloadRenderTextures);
    EXPECT_EQ(s_Events, "TRR");
    // The slots outlive the test, so they are emptied to keep later reloads from reaching these
    // lambdas.
    RenderTextureReloaderSlot().Clear();
    TextureReloaderSlot().Clear();
}

TEST(GfxDeviceBase, RecordingDeviceKeepsTextureCallsInOrder)
{
    RecordingGfxDevice device;
    const uint8_t texels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    device.SetTextureParams(5, 2, 1, 0, 4, true, 1);
    device.UploadTexture2D(5, 2, texels, 8, 2, 1, kTexFormatRGBA32, 1, 0, 0, 0, 1);
    device.SetTextureName(5, "Lightmap");
    // Null entries are enough here, as the test looks only at the recorded call.
    ProgramKindEntry* programs[kShaderTypeCount] = {};
    device.SetShadersMainThread(programs, nullptr);
    // An ASSERT, because the lines below index the list.
    ASSERT_EQ(device.calls.size(), 4u);
    EXPECT_EQ(device.calls[0].name, "SetTextureParams");
    // Arguments are kept as doubles, so the flag true is recorded as 1.
    EXPECT_EQ(device.calls[0].args, (std::vector<double>{5, 2, 1, 0, 4, 1, 1}));
    EXPECT_EQ(device.calls[1].name, "UploadTexture2D");
    // The data pointer is not among the arguments, so index 2 is the byte count. The bytes are
    // checked through lastUpload.
    EXPECT_EQ(device.calls[1].args[2], 8);
    EXPECT_EQ(device.lastUpload, std::vector<uint8_t>(texels, texels + 8));
    EXPECT_EQ(device.lastTextureName, "Lightmap");
    EXPECT_EQ(device.calls[3].name, "SetShadersMainThread");
}
