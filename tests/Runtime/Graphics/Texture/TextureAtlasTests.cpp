// Atlas packing on the recording device: sizes, placement order, formats, the
// block and pixel copies, shrinking, the limit and the apply step.
#include <cstring>
#include <functional>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureAtlas.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The fixture packs into one destination, `atlas`, which starts each test as a 2 x 2 ARGB32
// texture. MakeTex lists every texture in `made`, the atlas included, so the base class's TearDown
// destroys them all.
class TextureAtlasTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it installs the recording device and resets the texture
        // state that MakeTex then works on.
        TextureTest::SetUp();
        // Above Pack's default limit of 2048, so the limit argument decides unless a test lowers
        // this value.
        GetGraphicsCaps().maxTextureSize = 4096;
        atlas = MakeTex(2, 2, kTexFormatARGB32);
    }

    Texture2D* MakeTex(int width, int height, int format, bool mipMaps = false)
    {
        Texture2D* texture = MakeTexture<Texture2D>();
        // Listed before InitTexture is checked, so a texture whose set-up fails is still destroyed
        // in TearDown.
        made.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, format, mipMaps ? kTextureCreateMipMaps : 0, 1));
        return texture;
    }
    // Every byte of the texel data set to its index's low byte plus a seed.
    static void FillBytes(Texture2D& texture, uint8_t seed)
    {
        // 7 is odd, so 256 neighbouring bytes all differ, and a block copied from a nearby wrong
        // offset cannot match by chance.
        for (int i = 0; i < texture.GetCompleteImageSize(); ++i)
            texture.GetRawImageData()[i] = uint8_t(i * 7 + seed);
    }
    bool Pack(std::vector<Texture2D*> textures, std::vector<AtlasRect>& rects, int limit = 2048, int padding = 0,
              bool apply = false)
    {
        // -1 is a mark no packed rect has: a test can tell a rect that PackTextures wrote from one
        // it left alone.
        rects.assign(textures.size(), AtlasRect{-1, -1, -1, -1});
        // The last argument stays false, so the atlas's texels can be read afterwards. The apply
        // test passes true and loses them.
        return PackTextures(*atlas, limit, int(textures.size()), textures.data(), rects.data(), padding, apply, false);
    }

    ScopedGraphicsCaps caps;
    Texture2D* atlas = nullptr;
};

// Compares without a tolerance. Rects are fractions of the atlas size, and with power-of-two sizes
// values such as 12 / 16 are exact floats.
void ExpectRect(const AtlasRect& r, float x, float y, float w, float h)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}
}

TEST_F(TextureAtlasTest, OneTextureFillsItsAtlas)
{
    Texture2D* texture = MakeTex(64, 64, kTexFormatARGB32);
    FillBytes(*texture, 3);
    std::vector<AtlasRect> rects;
    ASSERT_TRUE(Pack({texture}, rects));
    EXPECT_EQ(atlas->GetDataWidth(), 64);
    EXPECT_EQ(atlas->GetDataHeight(), 64);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    ExpectRect(rects[0], 0, 0, 1, 1);
    EXPECT_EQ(std::memcmp(atlas->GetRawImageData(), texture->GetRawImageData(), 64 * 64 * 4), 0);
}

TEST_F(TextureAtlasTest, LargestTexturesArePlacedFirstInTheEstimatedSize)
{
    // Given first although it is the smallest, so that input order and placement order differ.
    Texture2D* small = MakeTex(256, 256, kTexFormatARGB32);
    Texture2D* a = MakeTex(512, 512, kTexFormatARGB32);
    Texture2D* b = MakeTex(512, 512, kTexFormatARGB32);
    std::vector<AtlasRect> rects;
    // 589,824 texels: a 1024 x 1024 atlas at the first attempt.
    ASSERT_TRUE(Pack({small, a, b, nullptr}, rects));
    EXPECT_EQ(atlas->GetDataWidth(), 1024);
    EXPECT_EQ(atlas->GetDataHeight(), 1024);
    // Rects stay in input order whatever the placement order. The two 512 textures share the top
    // row at x = 0 and 512, and the 256 one follows at y = 512, which is 0.5 of 1024.
    ExpectRect(rects[1], 0, 0, 0.5f, 0.5f);
    ExpectRect(rects[2], 0.5f, 0, 0.5f, 0.5f);
    ExpectRect(rects[0], 0, 0.5f, 0.25f, 0.25f);
    // A null source is skipped and gets an all-zero rect, not the -1 mark.
    ExpectRect(rects[3], 0, 0, 0, 0);
}

TEST_F(TextureAtlasTest, DXT1WithDXT5GivesADXT5AtlasAtBlockPositions)
{
    Texture2D* dxt5 = MakeTex(8, 8, kTexFormatDXT5);
    Texture2D* dxt1 = MakeTex(12, 12, kTexFormatDXT1);
    FillBytes(*dxt5, 1);
    FillBytes(*dxt1, 100);
    std::vector<AtlasRect> rects;
    ASSERT_TRUE(Pack({dxt5, dxt1}, rects));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT5);
    // 144 + 64 = 208 texels would fit 16 x 16 by area, but 12 + 8 is more than 16 in both
    // directions, so the atlas has to grow to 32 rows. The block offsets below depend on this
    // size.
    ASSERT_EQ(atlas->GetDataWidth(), 16);
    ASSERT_EQ(atlas->GetDataHeight(), 32);
    // The DXT1 texture at (0, 0), the DXT5 one below it at (0, 12).
    ExpectRect(rects[1], 0, 0, 12.0f / 16.0f, 12.0f / 32.0f);
    ExpectRect(rects[0], 0, 12.0f / 32.0f, 0.5f, 8.0f / 32.0f);
    const uint8_t* data = atlas->GetRawImageData();
    const int blocksPerRow = 4;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // A DXT5 block is 16 bytes, 8 of alpha and then 8 of colour. DXT1 has only the colour
            // half, so the packer must supply the alpha half.
            const uint8_t* block = data + (size_t(row) * blocksPerRow + size_t(column)) * 16;
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(block[i], 0xFF) << "opaque alpha block";
            // The source has 3 blocks of 8 bytes per row, the atlas 4 of 16. Block (row 1, column
            // 2) comes from byte 40 and its colour half lands at byte 6 * 16 + 8 = 104.
            ASSERT_EQ(std::memcmp(block + 8, dxt1->GetRawImageData() + (row * 3 + column) * 8, 8), 0);
        }
    // The 12 texel rows above take 3 block rows, so the DXT5 source starts at block row 3. Its own
    // rows are two blocks, 32 bytes: row 1 goes from byte 32 to byte 256.
    for (int row = 0; row < 2; ++row)
        ASSERT_EQ(std::memcmp(data + (size_t(3 + row) * blocksPerRow) * 16, dxt5->GetRawImageData() + row * 32, 32), 0);

    // DXT1 alone stays DXT1, every position on a block boundary.
    std::vector<Texture2D*> sources = {MakeTex(4, 4, kTexFormatDXT1), MakeTex(12, 8, kTexFormatDXT1),
                                       MakeTex(8, 4, kTexFormatDXT1), MakeTex(4, 12, kTexFormatDXT1)};
    // A padding of 1 would put neighbours at positions like 13 if it were used as it is. Blocks
    // can only be copied to multiples of 4.
    ASSERT_TRUE(Pack(sources, rects, 2048, 1));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatDXT1);
    for (const AtlasRect& r : rects)
    {
        EXPECT_EQ(int(r.x * float(atlas->GetDataWidth())) % 4, 0);
        EXPECT_EQ(int(r.y * float(atlas->GetDataHeight())) % 4, 0);
    }
}

TEST_F(TextureAtlasTest, MixedMipMapsOrFormatsCopyPixelsInstead)
{
    std::vector<AtlasRect> rects;
    // The formats agree but only one source has mip maps, which is enough to rule out the block
    // copy. One source with mip maps also gives the atlas mip maps.
    ASSERT_TRUE(Pack({MakeTex(8, 8, kTexFormatDXT1, true), MakeTex(8, 8, kTexFormatDXT1, false)}, rects));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(atlas->HasMipMap());

    // Sixteen-bit sources keep sixteen bits where the device takes them.
    GetGraphicsCaps().textureFormatSupported[kTexFormatARGB4444] = false;
    GetGraphicsCaps().textureFormatSupported[kTexFormatRGBA4444] = true;
    // With ARGB4444 unsupported, the other sixteen-bit layout is taken even though one source is
    // in ARGB4444.
    ASSERT_TRUE(Pack({MakeTex(8, 8, kTexFormatARGB4444), MakeTex(8, 8, kTexFormatRGBA4444)}, rects));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatRGBA4444);
    GetGraphicsCaps().textureFormatSupported[kTexFormatARGB4444] = true;
    // With both layouts supported ARGB4444 wins, even when the only source is RGBA4444.
    ASSERT_TRUE(Pack({MakeTex(8, 8, kTexFormatRGBA4444)}, rects));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB4444);
    // A single source outside the sixteen-bit formats moves the whole atlas to 32 bits.
    ASSERT_TRUE(Pack({MakeTex(8, 8, kTexFormatRGBA4444), MakeTex(8, 8, kTexFormatRGB24)}, rects));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
}

TEST_F(TextureAtlasTest, ATextureGivenTwiceIsPackedOnce)
{
    Texture2D* texture = MakeTex(64, 64, kTexFormatARGB32);
    std::vector<AtlasRect> rects;
    // Two separate copies could not fit into 64 x 64, so the size below shows that both entries
    // share one area.
    ASSERT_TRUE(Pack({texture, texture}, rects));
    EXPECT_EQ(atlas->GetDataWidth(), 64);
    EXPECT_EQ(atlas->GetDataHeight(), 64);
    ExpectRect(rects[0], 0, 0, 1, 1);
    ExpectRect(rects[1], 0, 0, 1, 1);
}

TEST_F(TextureAtlasTest, AnOversizeTextureIsHalvedAndResampled)
{
    // A 256 x 128 ramp: red = x, green = 2y.
    Texture2D* big = MakeTex(256, 128, kTexFormatARGB32);
    uint8_t* p = big->GetRawImageData();
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x, p += 4)
        {
            // ARGB32 holds alpha in byte 0, so red is byte 1 and green byte 2. The ramps end at
            // 255 and 254 and never wrap.
            p[0] = 255;
            p[1] = uint8_t(x);
            p[2] = uint8_t(2 * y);
            p[3] = 0;
        }
    std::vector<AtlasRect> rects;
    // Each axis is brought under the limit by itself, 256 to 64 and 128 to 64, so the aspect ratio
    // is not kept.
    ASSERT_TRUE(Pack({big}, rects, 64));
    ASSERT_EQ(atlas->GetDataWidth(), 64);
    ASSERT_EQ(atlas->GetDataHeight(), 64);
    ExpectRect(rects[0], 0, 0, 1, 1);
    // Bilinear at the centre of each 4 x 2 source block: 4x + 1.5 and 2 (2y + 0.5).
    const uint8_t* q = atlas->GetRawImageData();
    // Steps of 9 and 7 both end on 63, so the first and last rows and columns are among the
    // samples.
    for (int y = 0; y < 64; y += 9)
        for (int x = 0; x < 64; x += 7)
        {
            const uint8_t* texel = q + (size_t(y) * 64 + size_t(x)) * 4;
            // For x = 7 the source columns are 28 to 31 with a mean of 29.5. The tolerance accepts
            // any value from that block but none from its neighbours.
            EXPECT_NEAR(texel[1], 4 * x + 1.5, 1.5) << x << "," << y;
            EXPECT_NEAR(texel[2], 2 * (2 * y + 0.5), 1.5) << x << "," << y;
        }

    // A DXT source that must shrink is no longer copied by blocks.
    ASSERT_TRUE(Pack({MakeTex(256, 256, kTexFormatDXT5)}, rects, 64));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
}

TEST_F(TextureAtlasTest, HundredShrinksFailAndLeaveTheAtlasAlone)
{
    FillBytes(*atlas, 9);
    // Saved to show that a failed packing changes neither the atlas's size nor its texels.
    const std::vector<uint8_t> before(atlas->GetRawImageData(), atlas->GetRawImageData() + atlas->GetCompleteImageSize());
    // Five textures never fit an 8 x 8 atlas: they shrink to 4 x 4 and stop there.
    std::vector<Texture2D*> sources;
    for (int i = 0; i < 5; ++i)
        sources.push_back(MakeTex(8, 8, kTexFormatARGB32));
    sources.push_back(nullptr);
    std::vector<AtlasRect> rects;
    EXPECT_FALSE(Pack(sources, rects, 8));
    EXPECT_EQ(atlas->GetDataWidth(), 2);
    EXPECT_EQ(atlas->GetDataHeight(), 2);
    EXPECT_EQ(std::vector<uint8_t>(atlas->GetRawImageData(), atlas->GetRawImageData() + before.size()), before);
    // On failure the rects of real sources are not written, so a caller has to look at the return
    // value before using them.
    ExpectRect(rects[0], -1, -1, -1, -1);
    // The null entry gets its zero rect even when the packing fails.
    ExpectRect(rects[5], 0, 0, 0, 0);

    // Four fit after two shrinks, at three quarters twice over.
    sources.resize(4);
    // 8 becomes 6, and two of those are still wider than 8. 6 becomes 4, and four 4 x 4 textures
    // fill the atlas exactly.
    ASSERT_TRUE(Pack(sources, rects, 8));
    EXPECT_EQ(atlas->GetDataWidth(), 8);
    ExpectRect(rects[0], 0, 0, 0.5f, 0.5f);
}

TEST_F(TextureAtlasTest, TheAtlasNeverGrowsPastALimitThatIsNoPowerOfTwo)
{
    std::vector<AtlasRect> rects;
    ASSERT_TRUE(Pack({MakeTex(80, 10, kTexFormatARGB32)}, rects, 100));
    // 64 is too narrow for 80 texels and 128 is over the limit, so the size stops at the limit
    // itself.
    EXPECT_EQ(atlas->GetDataWidth(), 100);
    EXPECT_EQ(atlas->GetDataHeight(), 100);
    ExpectRect(rects[0], 0, 0, 0.8f, 0.1f);
    // The device's own limit counts too.
    GetGraphicsCaps().maxTextureSize = 64;
    // The smaller of the two limits counts, 64 rather than 100, so the 80 x 80 source has to
    // shrink to get in.
    ASSERT_TRUE(Pack({MakeTex(80, 80, kTexFormatARGB32)}, rects, 100));
    EXPECT_EQ(atlas->GetDataWidth(), 64);
    // DXT blocks go into an atlas of such a size row by row.
    GetGraphicsCaps().maxTextureSize = 4096;
    Texture2D* blocks = MakeTex(80, 12, kTexFormatDXT5);
    FillBytes(*blocks, 5);
    ASSERT_TRUE(Pack({blocks}, rects, 100));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT5);
    ASSERT_EQ(atlas->GetDataWidth(), 100);
    // An atlas row is 25 blocks and a source row 20. Row 1 therefore starts at byte 400 in the
    // atlas but at byte 320 in the source, and one copy of the whole image would shear it.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(std::memcmp(atlas->GetRawImageData() + size_t(row) * 25 * 16, blocks->GetRawImageData() + size_t(row) * 20 * 16,
                              20 * 16),
                  0);
}

TEST_F(TextureAtlasTest, AnUnreadableBlockSourceLeavesItsAreaEmpty)
{
    Texture2D* readable = MakeTex(8, 8, kTexFormatDXT1);
    FillBytes(*readable, 1);
    Texture2D* gone = MakeTex(8, 8, kTexFormatDXT1);
    gone->SetName("Gone");
    gone->SetIsReadable(false);
    gone->UploadOnly();
    // With the flag cleared and the upload done, no texels are left in memory. The case means
    // nothing without that, so it is asserted first.
    ASSERT_EQ(gone->GetRawImageData(), nullptr);
    std::vector<AtlasRect> rects;
    LogCapture log;
    // One source without texels does not fail the packing: it still gets a rect, and the atlas
    // keeps the block format.
    ASSERT_TRUE(Pack({readable, gone}, rects));
    EXPECT_TRUE(
        log.Contains("Could not read texture data for texture 'Gone'. Make sure that Read/Write access is enabled in the "
                     "texture importer advanced settings\n"));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatDXT1);
    const int w = atlas->GetDataWidth();
    const int x = int(rects[1].x * float(w)), y = int(rects[1].y * float(atlas->GetDataHeight()));
    // Texel positions divided by 4 give the block, and a DXT1 block is 8 bytes. In an atlas 16
    // wide, x = 8 and y = 0 would give block 2, byte 16.
    const uint8_t* block = atlas->GetRawImageData() + (size_t(y / 4) * size_t(w / 4) + size_t(x / 4)) * 8;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], 0);
}

TEST_F(TextureAtlasTest, ApplyRebuildsMipMapsAndUploads)
{
    Texture2D* texture = MakeTex(16, 16, kTexFormatARGB32, true);
    std::memset(texture->GetRawImageData(), 0x40, size_t(texture->GetCompleteImageSize()));
    std::vector<AtlasRect> rects(1);
    // Drops the calls made while the textures were created, so the count below belongs to the
    // packing alone.
    device->calls.clear();
    Texture2D* sources[] = {texture};
    // Called directly because Pack fixes the last argument to false. With true the atlas gives up
    // its texels after the one upload.
    ASSERT_TRUE(PackTextures(*atlas, 2048, 1, sources, rects.data(), 0, true, true));
    EXPECT_EQ(device->Count("UploadTexture2D"), 1);
    EXPECT_FALSE(atlas->IsReadable());
    EXPECT_EQ(atlas->GetRawImageData(), nullptr);

    // No texture at all: the atlas keeps its size and format and is still applied.
    Texture2D* other = MakeTex(4, 4, kTexFormatRGB24);
    // The first atlas can no longer be read, so another one takes its place. Both are in `made`
    // and are destroyed in TearDown.
    atlas = other;
    device->calls.clear();
    Texture2D* none[] = {nullptr};
    ASSERT_TRUE(PackTextures(*atlas, 2048, 1, none, rects.data(), 0, true, false));
    EXPECT_EQ(atlas->GetDataWidth(), 4);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(device->Count("UploadTexture2D"), 1);
    ExpectRect(rects[0], 0, 0, 0, 0);
}
