// Volume and sparse textures on the recording device: creation refusals, sizes,
// uploads with and without device support, pixel access per level, and the
// checked tile uploads with the device's tile size.
#include <cstring>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/SparseTexture.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Each test starts from a scoped caps object and textures tracked by the base fixture. Support
// flags are switched by writing straight into GetGraphicsCaps(), and results are read back from
// the calls recorded by `device`, where args[i] counts from the texture id at 0.
class VolumeTextureTest : public TextureTest
{
protected:
    // Each texture is also put in the inherited `made` list, so the tests in this file never
    // delete one themselves.
    Texture3D* Make3D()
    {
        Texture3D* texture = MakeTexture<Texture3D>();
        made.push_back(texture);
        return texture;
    }

    ScopedGraphicsCaps caps;
};

// The sparse tests share one setup: support switched on, a handful of formats allowed and a 128 x
// 128 tile. A test that needs something else changes the caps or the tile size itself before it
// calls Create.
class SparseTextureTest : public TextureTest
{
protected:
    // The base SetUp has to run first, because the tile size is written into `device`. ARGB4444 is
    // left out of the format list, and CreationRefusals relies on that to reach the refusal for a
    // format the device lacks.
    void SetUp() override
    {
        TextureTest::SetUp();
        GetGraphicsCaps().hasSparseTextures = true;
        for (int format : {kTexFormatAlpha8, kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB565, kTexFormatDXT1})
            GetGraphicsCaps().sparseTextureFormatSupported[format] = true;
        device->sparseTileSize = SparseTileSize{128, 128};
    }

    SparseTexture* MakeSparse()
    {
        SparseTexture* texture = MakeTexture<SparseTexture>();
        made.push_back(texture);
        return texture;
    }

    ScopedGraphicsCaps caps;
};

// Folds "exactly one message, with this text" into one comparison. With no entry or several it
// returns for example "0 messages", which matches no expected text and shows the count in the
// failure, and Entries()[0] is not touched on an empty log.
std::string OnlyMessage(const LogCapture& log)
{
    return log.Count() == 1 ? log.Entries()[0].message : std::to_string(log.Count()) + " messages";
}
}

TEST_F(VolumeTextureTest, InitTextureSizesFormatsAndFill)
{
    Texture3D* texture = Make3D();
    // Alpha8 takes one byte per texel, so 4 x 4 x 16 without a mip chain gives 256 bytes. Each of
    // them must hold the fill value until pixels are set.
    ASSERT_TRUE(texture->InitTexture(4, 4, 16, kTexFormatAlpha8, false));
    ASSERT_EQ(texture->GetDataSize(), 256u);
    for (uint32_t i = 0; i < texture->GetDataSize(); ++i)
        ASSERT_EQ(texture->GetRawImageData()[i], 0xCD);
    EXPECT_EQ(texture->CountMipmaps(), 1);
    EXPECT_EQ(texture->GetDimension(), kTexDim3D);
    EXPECT_EQ(texture->GetTexelSizeX(), 0.25f);

    // A second InitTexture on the same object replaces size, format and chain. The levels hold 64,
    // 8 and 1 texels of 4 bytes, which makes 256 + 32 + 4 = 292 bytes.
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatARGB32, true));
    EXPECT_EQ(texture->GetDataSize(), 256u + 32u + 4u);
    EXPECT_EQ(texture->CountMipmaps(), 3);
    EXPECT_EQ(texture->GetMemorySize(), 292);

    struct Case
    {
        int width, height, depth, format;
        const char* error;
    };
    // Every row breaks one rule. 2048 is a power of two, so only the range check can refuse it.
    // The last width is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int literal; it must end in the range message too.
    const Case refused[] = {
        {4, 4, 12, kTexFormatAlpha8, "Texture3D has non-power of two size"},
        {4, 4, 4, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {4, 4, 4, 0, "Invalid texture format for Texture3D"},
        {2048, 1, 1, kTexFormatAlpha8, "Texture3D has out of range width / height / depth"},
        {-2147483647 - 1, 1, 1, kTexFormatAlpha8, "Texture3D has out of range width / height / depth"},
    };
    for (const Case& c : refused)
    {
        // A new capture for each row keeps the message of one refusal out of the count of the
        // next.
        LogCapture log;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_EQ(OnlyMessage(log), c.error);
        EXPECT_EQ(log.Entries()[0].context, texture->GetInstanceID());
        // The previous texels stay.
        EXPECT_EQ(texture->GetDataSize(), 292u);
    }
}

TEST_F(VolumeTextureTest, UploadNeedsVolumeSupport)
{
    Texture3D* texture = Make3D();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatARGB32, true));
    GetGraphicsCaps().hasVolumeTextures = false;
    // Later checks index calls[0], so whatever InitTexture may have recorded has to go first.
    device->calls.clear();
    // Without volume support the upload reports false and the device sees no call, so the texture
    // must not count as uploaded either.
    EXPECT_FALSE(texture->UploadTexture(false));
    EXPECT_FALSE(texture->IsUploaded());
    EXPECT_EQ(device->Count("UploadTexture3D"), 0);

    GetGraphicsCaps().hasVolumeTextures = true;
    texture->Apply(false);
    // ASSERT rather than EXPECT, because the next check reads the arguments of a call that has to
    // exist.
    ASSERT_EQ(device->Count("UploadTexture3D"), 1);
    // Texture, bytes, sides, format, levels, flag.
    EXPECT_EQ(device->calls[0].args,
              (std::vector<double>{double(texture->GetTextureID()), 292, 4, 4, 4, kTexFormatARGB32, 3, 1}));
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(FindTextureByID(texture->GetTextureID()), texture);
    // The texels stay; a second upload is no reload, and the unload deletes the device texture.
    EXPECT_NE(texture->GetRawImageData(), nullptr);
    device->calls.clear();
    texture->Apply(false);
    // Index 7 is the trailing flag, after id, bytes, three sides, format and levels. It was 1 for
    // the first upload and is 0 once the texture is already on the device.
    EXPECT_EQ(device->calls[0].args[7], 0);
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(device->Count("DeleteTexture"), 1);
    EXPECT_FALSE(texture->IsUploaded());
}

TEST_F(VolumeTextureTest, PixelsPerLevelWithSlicesStacked)
{
    Texture3D* texture = Make3D();
    ASSERT_TRUE(texture->InitTexture(4, 2, 2, kTexFormatRGBA32, true));
    // 4 x 2 x 2 texels make 16 colours. Red is i / 255, so the stored red byte equals the texel's
    // index and a misplaced texel shows up as a wrong number.
    std::vector<ColorRGBAf> colors(16);
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = ColorRGBAf(float(i) / 255.0f, 0.0f, 1.0f, 1.0f);
    texture->SetPixels(16, colors.data(), 0);
    // Slice 1 starts after the 4 x 2 texels of slice 0.
    EXPECT_EQ(texture->GetRawImageData()[8 * 4], 8);
    std::vector<ColorRGBAf> back(16);
    ASSERT_TRUE(texture->GetPixels(back.data(), 0));
    EXPECT_EQ(back[15].r, 15.0f / 255.0f);

    // Level 1 is 2 x 1 x 1 and starts after the 64 bytes of level 0.
    texture->RebuildMipMap();
    // Level 0 takes 16 texels x 4 bytes = 64 bytes, which is the offset used for `stored` below.
    // Level 1 needs room for two colours.
    std::vector<ColorRGBAf> level1(2);
    ASSERT_TRUE(texture->GetPixels(level1.data(), 1));
    const uint8_t* stored = texture->GetRawImageData() + 64;
    EXPECT_EQ(level1[0].r, float(stored[0]) / 255.0f);
    // The first texel of level 1 averages a 2 x 2 x 2 block: indices 0, 1, 4, 5 from slice 0 and
    // 8, 9, 12, 13 from slice 1. The sum is 52 and the mean 6.5, so the tolerance of one byte step
    // accepts rounding either way.
    EXPECT_NEAR(level1[0].r, ((0 + 1 + 4 + 5 + 8 + 9 + 12 + 13) / 8.0f) / 255.0f, 1.0f / 255.0f);

    LogCapture log;
    // The chain is 4 x 2 x 2, 2 x 1 x 1, 1 x 1 x 1, so levels 0 to 2 exist and 3 is the first one
    // past the end.
    EXPECT_FALSE(texture->GetPixels(back.data(), 3));
    EXPECT_EQ(OnlyMessage(log), "Invalid mip level");
    log.Clear();
    texture->SetPixels(16, colors.data(), -1);
    EXPECT_EQ(OnlyMessage(log), "Invalid mip level");
    log.Clear();
    // A null output or a count of zero leaves nothing to do, and that is decided before the level
    // is checked: level 7 does not exist, yet GetPixels returns true and neither call logs.
    EXPECT_TRUE(texture->GetPixels(nullptr, 7));
    texture->SetPixels(0, colors.data(), 7);
    EXPECT_EQ(log.Count(), 0u);

    // A texture that never went through InitTexture has no texels. Even level 0 is refused, with a
    // message of its own.
    Texture3D* empty = Make3D();
    EXPECT_FALSE(empty->GetPixels(back.data(), 0));
    EXPECT_EQ(OnlyMessage(log), "Texture has no data");
}

TEST_F(VolumeTextureTest, FiveLevelsDownIsNoLevelOfAFourCube)
{
    Texture3D* texture = Make3D();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatARGB32, true));
    std::vector<ColorRGBAf> out(1);
    LogCapture log;
    // The cube has three levels. 4 shifted right by 5 is 0, which a clamp to one texel would turn
    // into a believable size, so the refusal must come from the level count and not from the size.
    EXPECT_FALSE(texture->GetPixels(out.data(), 5));
    EXPECT_EQ(OnlyMessage(log), "Invalid mip level");
}

TEST_F(SparseTextureTest, MipCountsAreClampedToTheFullChain)
{
    struct Case
    {
        int requested, expected;
    };
    // 1024 x 512 halves down to 1 x 1 in 11 levels, counted on the longer side. -1 asks for the
    // full chain, 20 is cut to 11, and both 0 and -7 end up as a single level.
    for (const Case c : {Case{0, 1}, Case{-1, 11}, Case{20, 11}, Case{-7, 1}, Case{4, 4}})
    {
        SparseTexture* texture = MakeSparse();
        // Cleared after the texture is made and before Create, so that calls[0] below is the
        // creation call.
        device->calls.clear();
        ASSERT_TRUE(texture->Create(1024, 512, kTexFormatRGBA32, c.requested, true));
        EXPECT_EQ(texture->CountMipmaps(), c.expected) << c.requested;
        EXPECT_TRUE(texture->IsCreated());
        EXPECT_EQ(texture->GetTileWidth(), 128);
        EXPECT_EQ(texture->GetTileHeight(), 128);
        ASSERT_EQ(device->Count("CreateSparseTexture"), 1);
        // The device is given the clamped level count, not the requested one.
        EXPECT_EQ(device->calls[0].args,
                  (std::vector<double>{double(texture->GetTextureID()), 1024, 512, kTexFormatRGBA32, double(c.expected), 0}));
    }
}

TEST_F(SparseTextureTest, CreationRefusals)
{
    struct Case
    {
        const char* what;
        int width, height, format;
        const char* error;
    };
    // The rows follow one another through format, width, height and device support, with the other
    // values kept valid. 16385 is one more than 2 to the 14th, and ARGB4444 is a known format that
    // the fixture did not allow.
    const Case cases[] = {
        {"format", 64, 64, 15, "Invalid texture format for SparseTexture"},
        {"width", 0, 64, kTexFormatRGBA32, "SparseTexture has out of range width / height"},
        {"height", 64, 16385, kTexFormatRGBA32, "SparseTexture has out of range width / height"},
        {"format on the device", 64, 64, kTexFormatARGB4444, "SparseTexture format is not supported on this platform"},
    };
    for (const Case& c : cases)
    {
        SparseTexture* texture = MakeSparse();
        LogCapture log;
        EXPECT_FALSE(texture->Create(c.width, c.height, c.format, 1, false)) << c.what;
        EXPECT_EQ(OnlyMessage(log), c.error) << c.what;
        EXPECT_FALSE(texture->IsCreated());
    }
    // 64 x 64 in RGBA32 is acceptable to the fixture's device, so the only reason left to refuse
    // is the missing sparse support.
    GetGraphicsCaps().hasSparseTextures = false;
    SparseTexture* texture = MakeSparse();
    LogCapture log;
    EXPECT_FALSE(texture->Create(64, 64, kTexFormatRGBA32, 1, false));
    EXPECT_EQ(OnlyMessage(log), "Sparse textures are not supported");
}

TEST_F(SparseTextureTest, TilesAreCheckedAgainstLevelZerosTileCounts)
{
    SparseTexture* texture = MakeSparse();
    LogCapture log;
    // Before Create there are no tile counts or levels to check against, so the call must stop at
    // the "not initialized" message, whatever its arguments are.
    texture->UpdateTileRaw(0, 0, 0, nullptr, 0);
    EXPECT_EQ(OnlyMessage(log), "Uploading sparse texture tile before the texture is initialized!");

    // 1000 / 128 is 7.8, rounded up to 8 tiles per side, so indices run from 0 to 7. The full
    // chain of 1000 has 10 levels, 0 to 9. The rows below sit on both sides of these limits.
    ASSERT_TRUE(texture->Create(1000, 1000, kTexFormatRGBA32, -1, false));
    struct Case
    {
        int x, y, level;
        const char* error; // null: uploaded
    };
    const Case cases[] = {
        {7, 7, 0, nullptr},
        {8, 0, 0, "Invalid tile X index for sparse texture tile upload"},
        {0, 8, 0, "Invalid tile Y index for sparse texture tile upload"},
        {7, 7, 9, nullptr}, // the counts of level 0 hold at every level
        {8, 0, 9, "Invalid tile X index for sparse texture tile upload"},
        {-1, 0, 0, "Invalid tile X index for sparse texture tile upload"},
        {0, 0, 10, "Invalid mip level for sparse texture tile upload"},
        {0, 0, -1, "Invalid mip level for sparse texture tile upload"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " level " << c.level);
        log.Clear();
        // Both recorders are emptied for each row, since the checks count messages and uploads
        // from this one call only.
        device->calls.clear();
        // Null data with size 0 passes the size check, so an accepted row still reaches the
        // device.
        texture->UpdateTileRaw(c.x, c.y, c.level, nullptr, 0);
        if (c.error == nullptr)
        {
            EXPECT_EQ(log.Count(), 0u);
            EXPECT_EQ(device->Count("UploadSparseTextureTile"), 1);
        }
        else
        {
            EXPECT_EQ(OnlyMessage(log), c.error);
            EXPECT_EQ(log.Entries()[0].context, texture->GetInstanceID());
            EXPECT_EQ(device->Count("UploadSparseTextureTile"), 0);
        }
    }
}

TEST_F(SparseTextureTest, TileSizesShrinkWithTheLevel)
{
    SparseTexture* texture = MakeSparse();
    ASSERT_TRUE(texture->Create(1024, 1024, kTexFormatRGBA32, -1, false));
    // At level 9 the texture is 2 texels wide: the tile is 2 x 2, 16 bytes.
    std::vector<uint8_t> bytes(16, 7);
    LogCapture log;
    // 2 x 2 texels x 4 bytes need 16, so 15 is one byte short and must be refused.
    texture->UpdateTileRaw(0, 0, 9, bytes.data(), 15);
    EXPECT_EQ(OnlyMessage(log), "Not enough data passed for sparse texture tile upload");
    device->calls.clear();
    texture->UpdateTileRaw(0, 0, 9, bytes.data(), 16);
    ASSERT_EQ(device->Count("UploadSparseTextureTile"), 1);
    // Texture, tile, level, data given, bytes, row pitch.
    EXPECT_EQ(device->calls[0].args, (std::vector<double>{double(texture->GetTextureID()), 0, 0, 9, 1, 16, 8}));
    device->calls.clear();
    // Tile 3, 1 is within the 8 x 8 tiles, but at level 0 a tile is 128 x 128 x 4 = 65536 bytes.
    // The 16 bytes that were enough at level 9 are refused here.
    texture->UpdateTileRaw(3, 1, 0, bytes.data(), 16);
    EXPECT_EQ(device->Count("UploadSparseTextureTile"), 0);
}

TEST_F(SparseTextureTest, ColoursAreConvertedToTheTexturesFormat)
{
    // With a 2 x 2 tile the whole texture is one tile and four colours fill it exactly.
    device->sparseTileSize = SparseTileSize{2, 2};
    SparseTexture* texture = MakeSparse();
    ASSERT_TRUE(texture->Create(2, 2, kTexFormatARGB32, 1, false));
    const ColorRGBA32 colors[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12),
                                   ColorRGBA32(13, 14, 15, 16)};
    device->calls.clear();
    texture->UpdateTile(0, 0, 0, colors, 4);
    ASSERT_EQ(device->Count("UploadSparseTextureTile"), 1);
    // ARGB32 stores alpha first, so the colour 1, 2, 3, 4 arrives as the bytes 4, 1, 2, 3.
    EXPECT_EQ(device->lastUpload, (std::vector<uint8_t>{4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11, 16, 13, 14, 15}));
    // Row pitch: 2 texels x 4 bytes.
    EXPECT_EQ(device->calls[0].args[6], 8);

    LogCapture log;
    texture->UpdateTile(0, 0, 0, colors, 3);
    EXPECT_EQ(OnlyMessage(log), "Not enough data passed for sparse texture tile upload");
    // No colours drop the tile.
    device->calls.clear();
    texture->UpdateTile(0, 0, 0, nullptr, 0);
    ASSERT_EQ(device->Count("UploadSparseTextureTile"), 1);
    // Index 4 tells whether data was given. 0 means the tile is dropped, although the device call
    // itself is still made.
    EXPECT_EQ(device->calls[0].args[4], 0);

    SparseTexture* rgba = MakeSparse();
    ASSERT_TRUE(rgba->Create(2, 2, kTexFormatRGBA32, 1, false));
    device->calls.clear();
    rgba->UpdateTile(0, 0, 0, colors, 4);
    // Byte 4 is the first byte of the second colour. In RGBA order that is red, 5; the ARGB order
    // above would have put alpha, 8, there.
    EXPECT_EQ(device->lastUpload[4], 5);
    EXPECT_EQ(device->calls[0].args[5], 16);

    SparseTexture* compressed = MakeSparse();
    ASSERT_TRUE(compressed->Create(8, 8, kTexFormatDXT1, 1, false));
    log.Clear();
    // Four colours would fill a 2 x 2 tile, so the count is not what stops this call. The
    // block-compressed format is.
    compressed->UpdateTile(0, 0, 0, colors, 4);
    EXPECT_EQ(OnlyMessage(log), "Can't upload color data into a compressed sparse texture");
}
