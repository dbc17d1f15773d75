// Texture2D on the recording device: creation limits, sizes under each
// non-power-of-two support level, what each upload hands the device, pixel
// access and its messages.
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Each test gets the base fixture's recording device, whose calls list and lastUpload bytes are
// what the tests check. Caps and the master texture limit are global, so they are restored after
// each test.
class Texture2DTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        savedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = savedCaps;
        Texture::SetMasterTextureLimit(0, false);
        TextureTest::TearDown();
    }

    // The texture has no usable size or pixels until the test calls InitTexture. It is also added
    // to the base fixture's made list.
    Texture2D* Make2D()
    {
        Texture2D* texture = MakeTexture<Texture2D>();
        made.push_back(texture);
        return texture;
    }

    // Copies the upload calls recorded so far, in the order they were made. The result doesn't
    // grow with later uploads, so tests call this again after each one, or clear device->calls
    // first to count from zero.
    std::vector<RecordedCall> Uploads()
    {
        std::vector<RecordedCall> uploads;
        for (const RecordedCall& call : device->calls)
            if (call.name == "UploadTexture2D")
                uploads.push_back(call);
        return uploads;
    }

    GraphicsCaps savedCaps;
};

// Upload arguments: id, dimension, size, width, height, format, mips, flags, skip, usage, colour space.
enum
{
    // These index RecordedCall::args, so their order has to match the order in which the recording
    // device stores the arguments.
    kId,
    kDim,
    kSize,
    kWidth,
    kHeight,
    kFormat,
    kMips,
    kFlags,
    kSkip,
    kUsage
};
}

TEST_F(Texture2DTest, InitTextureLimits)
{
    struct Case
    {
        int width, height, format;
        bool ok;
        const char* message;
    };
    // 10000 is the largest side accepted, and one side out of range is enough to refuse the
    // texture. The last two rows have a fine size, so it is the format number that is refused.
    const Case cases[] = {
        {10000, 10000, 5, true, nullptr},
        {10001, 1, 5, false, "Texture has out of range width / height"},
        {1, -1, 5, false, "Texture has out of range width / height"},
        {4, 4, 37, false, "TextureFormat is invalid!"},
        {4, 4, 0, false, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture and a fresh texture for each case, so a message from one row can't be
        // counted in the next.
        LogCapture log;
        Texture2D* texture = Make2D();
        EXPECT_EQ(texture->InitTexture(c.width, c.height, c.format, 0, 1), c.ok) << c.width << "x" << c.height << " " << c.format;
        if (c.message != nullptr)
        {
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].message, c.message);
            // The message carries the texture's instance ID, which ties it to the object that
            // refused.
            EXPECT_EQ(log.Entries()[0].context, texture->GetInstanceID());
        }
        else
            EXPECT_TRUE(log.Entries().empty());
    }
    // Byte counts past 32 bits answer false without a message.
    LogCapture log;
    // At 16 bytes a texel one 10000x10000 image is 1.6 billion bytes, which still fits. Six images
    // make 9.6 billion, past the 32-bit limit of 4,294,967,295.
    EXPECT_FALSE(Make2D()->InitTexture(10000, 10000, kTexFormatARGBFloat, 0, 6));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(Texture2DTest, NewTextureDataIsFilledAndSized)
{
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, kTextureCreateMipMaps, 1));
    // The three levels take 4 * 4 * 4 = 64, 2 * 2 * 4 = 16 and 1 * 4 = 4 bytes.
    EXPECT_EQ(texture->GetCompleteImageSize(), 84);
    // 84 bytes plus one texel of slack, all 0xCD.
    for (int i = 0; i < 88; ++i)
        ASSERT_EQ(texture->GetRawImageData()[i], 0xCD) << i;
    EXPECT_EQ(texture->CountDataMipmaps(), 3);
    EXPECT_EQ(texture->GetDimension(), kTexDim2D);
}

TEST_F(Texture2DTest, NonPowerOfTwoSizesFollowTheSupportLevel)
{
    // At level 1 an odd size is kept if the texture has no mipmaps, at the price of clamped
    // wrapping. With mipmaps the size goes up to a power of two and repeat wrapping stays.
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* plain = Make2D();
    ASSERT_TRUE(plain->InitTexture(100, 100, kTexFormatARGB32, 0, 1));
    EXPECT_EQ(plain->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(plain->GetGLWidth(), 100);
    Texture2D* mipmapped = Make2D();
    ASSERT_TRUE(mipmapped->InitTexture(100, 100, kTexFormatARGB32, kTextureCreateMipMaps, 1));
    EXPECT_EQ(mipmapped->GetWrapMode(), kTexWrapRepeat);
    EXPECT_EQ(mipmapped->GetGLWidth(), 128);
    // The texel size follows the size on the device, 128, and not the data width of 100.
    EXPECT_FLOAT_EQ(mipmapped->GetTexelSizeX(), 1.0f / 128.0f);
}

TEST_F(Texture2DTest, ResizeRefusesCompressedFormatsAndUnreadableTextures)
{
    LogCapture log;
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    // A marker byte: it must outlive the refused resize below, which shows the old pixels weren't
    // released before the check.
    texture->GetRawImageData()[0] = 42;
    EXPECT_FALSE(texture->Resize(4, 4, kTexFormatDXT5, false));
    EXPECT_EQ(texture->GetDataWidth(), 2);
    EXPECT_EQ(texture->GetRawImageData()[0], 42);
    // An uncompressed format goes through, even with odd sides, and the last argument adds a mip
    // chain to a texture that had none.
    EXPECT_TRUE(texture->Resize(3, 5, kTexFormatRGB24, true));
    EXPECT_EQ(texture->GetDataWidth(), 3);
    EXPECT_TRUE(texture->HasMipMap());
    texture->SetIsReadable(false);
    EXPECT_FALSE(texture->Resize(4, 4, kTexFormatRGB24, false));
    // Two refusals, two messages; the successful resize in between logs nothing.
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "Can't resize to a compressed texture format");
    EXPECT_EQ(log.Entries()[1].message, "Texture is not readable.");
}

TEST_F(Texture2DTest, PowerOfTwoTexturesUploadTheirOwnData)
{
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, 0, 1));
    texture->UploadOnly();
    const std::vector<RecordedCall> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[kId], texture->GetMainTextureID());
    EXPECT_EQ(uploads[0].args[kWidth], 256);
    // Flag 1 marks the first upload of this texture.
    EXPECT_EQ(uploads[0].args[kFlags], 1);
    // There is no second image for a power-of-two size, so both getters give the same ID.
    EXPECT_EQ(texture->GetTextureID(), texture->GetMainTextureID());
    EXPECT_EQ(FindTextureByID(texture->GetMainTextureID()), texture);
    // A second upload is no longer the first.
    texture->UploadOnly();
    EXPECT_EQ(Uploads()[1].args[kFlags], 0);
}

TEST_F(Texture2DTest, RefusedSizesUploadScaledAndPadded)
{
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatARGB32, 0, 1));
    // The pointer is used again after the upload to compare with the source, which relies on a
    // readable texture keeping its pixels in place.
    uint8_t* data = texture->GetRawImageData();
    // The bytes step by 7 and wrap, so a texel differs from its neighbours and a shift by one
    // column or row would show.
    for (int i = 0; i < 100 * 60 * 4; ++i)
        data[i] = uint8_t(i * 7);
    texture->UploadOnly();
    const std::vector<RecordedCall> uploads = Uploads();
    // The scaled image goes up first under the main ID, the padded one second under its own ID.
    // That order is why lastUpload holds the padded image.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].args[kId], texture->GetMainTextureID());
    EXPECT_EQ(uploads[0].args[kWidth], 128);
    EXPECT_EQ(uploads[0].args[kHeight], 64);
    EXPECT_EQ(uploads[1].args[kId], texture->GetSecondTextureID());
    EXPECT_EQ(uploads[1].args[kFormat], kTexFormatARGB32);
    // The padded image (the last upload) keeps the texels at the top left and
    // repeats the last column and row.
    const std::vector<uint8_t>& padded = device->lastUpload;
    ASSERT_GE(padded.size(), size_t(128 * 64 * 4));
    // The two helpers differ in their row length: 128 texels in the padded image, 100 in the
    // source.
    auto texel = [&](int x, int y) {
        return std::vector<uint8_t>(padded.begin() + (y * 128 + x) * 4, padded.begin() + (y * 128 + x) * 4 + 4);
    };
    auto source = [&](int x, int y) { return std::vector<uint8_t>(data + (y * 100 + x) * 4, data + (y * 100 + x) * 4 + 4); };
    EXPECT_EQ(texel(5, 7), source(5, 7));
    // Column 120 lies beyond the last source column, 99, and row 63 beyond the last source row,
    // 59. The corner (127, 63) is past both.
    EXPECT_EQ(texel(120, 7), source(99, 7));
    EXPECT_EQ(texel(5, 63), source(5, 59));
    EXPECT_EQ(texel(127, 63), source(99, 59));
    // Once a second image exists it is the one GetTextureID hands out, and the texture can be
    // found by that ID too.
    EXPECT_EQ(texture->GetTextureID(), texture->GetSecondTextureID());
    EXPECT_EQ(FindTextureByID(texture->GetSecondTextureID()), texture);
}

TEST_F(Texture2DTest, UsageModeSixUploadsOnlyThePaddedImage)
{
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatARGB32, 0, 1));
    // Set before UploadOnly, which then sends one padded image under the main ID instead of two.
    texture->SetUsageMode(6);
    texture->UploadOnly();
    const std::vector<RecordedCall> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[kId], texture->GetMainTextureID());
    EXPECT_EQ(uploads[0].args[kWidth], 128);
    // The usage mode is also passed on to the device with the upload.
    EXPECT_EQ(uploads[0].args[kUsage], 6);
    EXPECT_EQ(texture->GetGLWidth(), 128);
    // The height of 60 is padded to 64, and the texel size follows the padded height.
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 64.0f);
    EXPECT_FALSE(texture->IsSecondUploaded());
}

TEST_F(Texture2DTest, CompressedTexturesUploadDecodedAndPaddedBlocks)
{
    // Even at support level 2 a 6x6 DXT5 texture isn't a whole number of 4x4 blocks, so its GL
    // width is rounded up to 8.
    GetGraphicsCaps().npotSupport = 2;
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatDXT5, 0, 1));
    EXPECT_EQ(texture->GetGLWidth(), 8);
    // 6x6 texels need 2x2 blocks of 16 bytes, 64 bytes in all.
    std::memset(texture->GetRawImageData(), 0x11, 64);
    texture->UploadOnly();
    std::vector<RecordedCall> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    // The main image is decoded to RGBA32 at the true width of 6, while the second keeps the
    // compressed blocks at the rounded width of 8.
    EXPECT_EQ(uploads[0].args[kFormat], kTexFormatRGBA32);
    EXPECT_EQ(uploads[0].args[kWidth], 6);
    EXPECT_EQ(uploads[1].args[kFormat], kTexFormatDXT5);
    EXPECT_EQ(uploads[1].args[kWidth], 8);
    // The blocks already cover 8x8 texels, so they go up unchanged.
    EXPECT_EQ(device->lastUpload, std::vector<uint8_t>(64, 0x11));

    // Without non-power-of-two support a 12x12 DXT5 texture pads to 16x16 with
    // a fourth block row and column of zeros.
    device->calls.clear();
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* larger = Make2D();
    ASSERT_TRUE(larger->InitTexture(12, 12, kTexFormatDXT5, 0, 1));
    // 12x12 texels are 3x3 blocks of 16 bytes, 144 bytes; the padded 4x4 blocks take 256.
    std::memset(larger->GetRawImageData(), 0x22, 144);
    larger->UploadOnly();
    uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    ASSERT_EQ(device->lastUpload.size(), 256u);
    // Looks at the first byte of each block. A padded block row is 4 * 16 = 64 bytes, so row 1,
    // column 3 starts at byte 112 and has to be zero.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(device->lastUpload[size_t(row * 64 + column * 16)], (row < 3 && column < 3) ? 0x22 : 0)
                << row << "," << column;
}

TEST_F(Texture2DTest, MasterTextureLimitSetsTheBaseLevel)
{
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipMaps, 1));
    // A limit of 2 is used as it is. A limit of 9 is past the end of the five levels and is cut to
    // the last one, 4.
    for (int limit : {2, 9})
    {
        // Cleared for each limit, so the count of one upload below belongs to this round.
        device->calls.clear();
        Texture::SetMasterTextureLimit(limit, false);
        texture->UploadOnly();
        ASSERT_EQ(Uploads().size(), 1u);
        // All five levels are still sent; the limit just changes the skip argument.
        EXPECT_EQ(Uploads()[0].args[kMips], 5);
        EXPECT_EQ(Uploads()[0].args[kSkip], limit == 2 ? 2 : 4);
    }
}

TEST_F(Texture2DTest, UnreadableTexturesDropTheirDataAfterUpload)
{
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatETC2_RGB, kTextureCreateMipMaps, 1));
    // The pixels have to reach the device before they are dropped, since afterwards there is
    // nothing left to send. The single recorded upload and the null data together show that order.
    texture->ApplyScript(true, true);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_EQ(Uploads().size(), 1u);
    // A no-longer-readable texture keeps its device copy unless forced.
    device->calls.clear();
    // With the pixels in memory gone, the device copy is the last one, so an unforced unload
    // leaves it alone.
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(texture->IsUploaded());
    texture->UnloadFromGfxDevice(true);
    EXPECT_FALSE(texture->IsUploaded());
}

TEST_F(Texture2DTest, MipMapsAreRebuiltOnApplyButNotForCompressedFormats)
{
    LogCapture log;
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatAlpha8, kTextureCreateMipMaps, 1));
    std::memset(texture->GetRawImageData(), 80, 4);
    texture->Apply();
    // Level 0 of a 2x2 Alpha8 texture is bytes 0 to 3, so byte 4 is the single texel of level 1.
    // Averaging four texels of 80 gives 80, which Apply must have written.
    EXPECT_EQ(texture->GetRawImageData()[4], 80);
    Texture2D* compressed = Make2D();
    ASSERT_TRUE(compressed->InitTexture(4, 4, kTexFormatETC2_RGB, kTextureCreateMipMaps, 1));
    compressed->RebuildMipMap();
    // Apply on the Alpha8 texture logs nothing, so the one entry comes from the compressed one.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Rebuilding mipmaps of compressed textures is not supported");
}

// Color32 texels land in each level in the texture's own byte order: RGBA32 levels are
// copied whole, other formats converted; neither touches the neighbouring levels.
TEST_F(Texture2DTest, Pixels32WriteOneLevelInItsOwnByteOrder)
{
    struct Case
    {
        int format;
        int level;
        int order[4]; // byte offset of r, g, b, a in a texel; -1: not stored
    };
    // The levels of an 8x4 texture are 8x4, 4x2, 2x1 and 1x1, so level 3 tests the single-texel
    // end of the chain. In ARGB32 red is at byte 1 and alpha at byte 0, hence {1, 2, 3, 0}.
    const Case cases[] = {
        {kTexFormatRGBA32, 0, {0, 1, 2, 3}}, {kTexFormatRGBA32, 1, {0, 1, 2, 3}}, {kTexFormatRGBA32, 3, {0, 1, 2, 3}},
        {kTexFormatARGB32, 1, {1, 2, 3, 0}}, {kTexFormatRGB24, 2, {0, 1, 2, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " level " << c.level);
        Texture2D* texture = Make2D();
        ASSERT_TRUE(texture->InitTexture(8, 4, c.format, kTextureCreateMipMaps, 1));
        ASSERT_EQ(texture->CountDataMipmaps(), 4);
        // The whole chain is set to 0x5A, so a byte written outside the chosen level stands out
        // later.
        std::memset(texture->GetRawImageData(), 0x5A, size_t(texture->GetCompleteImageSize()));
        ImageReference level;
        // The reference points into the texture's own memory, so level.pixels can be compared with
        // the raw data pointer below.
        ASSERT_TRUE(texture->GetImageReference(&level, 0, c.level));
        const int count = level.width * level.height;
        std::vector<ColorRGBA32> texels;
        for (int i = 0; i < count; ++i)
            texels.push_back(ColorRGBA32(uint8_t(i * 4 + 1), uint8_t(i * 4 + 2), uint8_t(i * 4 + 3), uint8_t(i * 4 + 4)));
        texture->SetPixels32(c.level, texels.data(), count);

        const int bpp = GetBytesFromTextureFormat(c.format);
        const uint8_t* begin = texture->GetRawImageData();
        const uint8_t* end = begin + texture->GetCompleteImageSize();
        const uint8_t* first = level.pixels;
        // One past the level's last byte; the rows are taken to be packed without gaps.
        const uint8_t* last = first + size_t(count) * size_t(bpp);
        for (const uint8_t* b = begin; b < end; ++b)
        {
            if (b < first || b >= last)
            {
                ASSERT_EQ(*b, 0x5A) << "byte " << (b - begin) << " outside the level";
            }
        }
        for (int i = 0; i < count; ++i)
        {
            const uint8_t expected[4] = {texels[i].r, texels[i].g, texels[i].b, texels[i].a};
            for (int channel = 0; channel < 4; ++channel)
            {
                if (c.order[channel] >= 0)
                {
                    // In ARGB32 the red of texel 1 is 5 and is expected at byte 1 * 4 + 1 = 5 of
                    // the level.
                    ASSERT_EQ(first[i * bpp + c.order[channel]], expected[channel]) << "texel " << i;
                }
            }
        }
        // One element more than the level holds. It keeps its 9s unless GetPixels32 writes too
        // far, which is checked at the end.
        std::vector<ColorRGBA32> read(size_t(count) + 1, ColorRGBA32(9, 9, 9, 9));
        ASSERT_TRUE(texture->GetPixels32(c.level, read.data()));
        for (int i = 0; i < count; ++i)
        {
            // RGB24 stores no alpha, so it reads back as 255 whatever was passed in.
            const ColorRGBA32 expected = c.order[3] < 0 ? ColorRGBA32(texels[i].r, texels[i].g, texels[i].b, 255) : texels[i];
            ASSERT_EQ(read[i], expected) << "texel " << i;
        }
        EXPECT_EQ(read[count], ColorRGBA32(9, 9, 9, 9));
    }
}

TEST_F(Texture2DTest, PixelAccessChecksReadabilityImageAndLevel)
{
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureCreateMipMaps, 1));
    texture->SetPixel(0, 1, 2, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(texture->GetPixel(0, 1, 2), ColorRGBAf(1, 0, 0, 1));
    {
        LogCapture log;
        texture->SetPixel(1, 0, 0, ColorRGBAf(0, 1, 0, 1));
        // Image 1 doesn't exist, so the write is refused and image 0 still shows the 0xCD fill of
        // new data.
        EXPECT_EQ(texture->GetPixel(0, 0, 0), ColorRGBAf(0xCD / 255.0f, 0xCD / 255.0f, 0xCD / 255.0f, 0xCD / 255.0f));
        ColorRGBAf out[1];
        // A 4x4 texture has levels 0 to 2, so level 3 is the first invalid one.
        EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 3, out, 0));
        ASSERT_EQ(log.Entries().size(), 2u);
        EXPECT_EQ(log.Entries()[0].message, "SetPixel called on an undefined image (valid values are 0 - 0");
        EXPECT_EQ(log.Entries()[1].message, "Invalid mip level");
    }
    // SetPixels32 wants exactly the level's texel count.
    std::vector<ColorRGBA32> level1(4, ColorRGBA32(1, 2, 3, 4));
    texture->SetPixels32(1, level1.data(), 3);
    std::vector<ColorRGBA32> read(4);
    ASSERT_TRUE(texture->GetPixels32(1, read.data()));
    // Three texels for a level of four are refused as a whole; not even the first is written.
    EXPECT_NE(read[0], ColorRGBA32(1, 2, 3, 4));
    texture->SetPixels32(1, level1.data(), 4);
    ASSERT_TRUE(texture->GetPixels32(1, read.data()));
    EXPECT_EQ(read, level1);

    // Width 0 asks nothing, not even readability.
    LogCapture log;
    texture->SetIsReadable(false);
    // Uploading while unreadable drops the pixels. Turning readability back on further down
    // doesn't bring them back, which sets up the "has no data" message.
    texture->UploadOnly();
    // The null pixel pointer is harmless here because a width of 0 returns before anything is
    // looked at.
    texture->SetPixels(0, 0, 0, 4, 0, nullptr, 0, 0);
    EXPECT_TRUE(log.Entries().empty());
    // White is the answer whenever a pixel can't be read: here because the texture is unreadable,
    // and below because it has no data.
    EXPECT_EQ(texture->GetPixel(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    texture->SetIsReadable(true);
    EXPECT_EQ(texture->GetPixel(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_NE(log.Entries()[0].message.find("is not readable, the texture memory can not be accessed from scripts."),
              std::string::npos);
    EXPECT_EQ(log.Entries()[1].message, "Texture '' has no data");
}

TEST_F(Texture2DTest, ReadPixelsChecksAndClips)
{
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGB24, 0, 1));
    // Reading the system frame buffer is meant to happen inside a frame. The calls are cleared
    // afterwards, so the frame's own calls aren't counted.
    device->BeginFrame();
    device->calls.clear();
    texture->ReadPixels(0, -10, 0, 100, 100, 0, 0, false, false);
    ASSERT_EQ(device->calls.size(), 1u);
    // The left edge of -10 is brought up to 0, and 100x100 is cut to the 64x64 texels of the
    // texture. The destination stays at 0, 0.
    EXPECT_EQ(device->calls[0].args, std::vector<double>({0, 0, 64, 64, 0, 0}));

    // Column 64 is one past the last column of a 64-wide texture. The third row asks for a valid
    // rectangle, so its format alone is the reason for the refusal.
    const struct
    {
        int format, destX, width;
        const char* message;
    } refusals[] = {
        {kTexFormatRGB24, 64, 4, "Trying to read pixels out of bounds"},
        {kTexFormatRGB24, 0, -1, "Negative read pixels rectangle width|height"},
        {kTexFormatRGBA32, 0, 4, "Unsupported image format - the texture needs to be ARGB32 or RGB24"},
    };
    for (const auto& r : refusals)
    {
        LogCapture log;
        Texture2D* target = Make2D();
        ASSERT_TRUE(target->InitTexture(64, 64, r.format, 0, 1));
        // An empty list after ReadPixels shows that the request was refused before it reached the
        // device.
        device->calls.clear();
        target->ReadPixels(0, 0, 0, r.width, 4, r.destX, 0, false, false);
        EXPECT_TRUE(device->calls.empty());
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, r.message);
    }
    LogCapture log;
    // Both messages appear, frame first and image second, so being outside a frame is reported but
    // doesn't end the checks.
    device->EndFrame();
    texture->ReadPixels(1, 0, 0, 4, 4, 0, 0, false, false);
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].message,
              "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    EXPECT_EQ(log.Entries()[1].message, "ReadPixels called on undefined image 1 (valid values are 0 - 0");
}

TEST_F(Texture2DTest, BuiltinTexturesAreMadeOnceAndWiredIntoTheDevice)
{
    InitializeBuiltinTextures();
    // The count after the first call is the reference: a second call must upload nothing more.
    const size_t uploads = Uploads().size();
    EXPECT_GE(uploads, 10u);
    InitializeBuiltinTextures();
    EXPECT_EQ(Uploads().size(), uploads);

    Texture2D* falloff = GetFalloffTexture();
    ASSERT_NE(falloff, nullptr);
    EXPECT_EQ(falloff->GetTextureFormat(), kTexFormatAlpha8);
    // The centre of the 64x64 falloff is opaque and its corner is 0. At one byte a texel, (32, 32)
    // is byte 2080.
    EXPECT_EQ(falloff->GetRawImageData()[32 * 64 + 32], 255);
    EXPECT_EQ(falloff->GetRawImageData()[0], 0);
    EXPECT_EQ(falloff->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(falloff->GetAnisoLevel(), 0);
    EXPECT_EQ(falloff->GetHideFlags(), 13);

    // The gray ramp's column 200 is C8 C8 C8 C8 in both rows.
    const int grayIndex = 5; // "grayscaleRamp"
    // The textures are reached through the ID stored in the builtin parameters, so this also
    // checks that the slot is wired up.
    Texture2D* ramp = static_cast<Texture2D*>(FindTextureByID(device->GetBuiltinParamValues().texEnvs[grayIndex].textureID));
    ASSERT_NE(ramp, nullptr);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(std::vector<uint8_t>(ramp->GetRawImageData() + (row * 256 + 200) * 4,
                                       ramp->GetRawImageData() + (row * 256 + 200) * 4 + 4),
                  std::vector<uint8_t>(4, 0xC8));

    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetPixel(0, 3, 3), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(device->GetBuiltinParamValues().texEnvs[0].textureID, int32_t(white->GetTextureID()));
    int texelSize = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("white_TexelSize", texelSize));
    // The vector holds one over the width and height, then the width and height, for a 4x4
    // texture.
    EXPECT_EQ(device->GetBuiltinParamValues().GetVector(texelSize), Vector4f(0.25f, 0.25f, 4.0f, 4.0f));
    EXPECT_EQ(device->GetBuiltinParamValues().texEnvs[9].textureID, int32_t(GetBlackTextureID())); // "norva_Lightmap"
    // The dither mask is a volume texture, so its slot stays 0 here, as does the default for
    // kTexDim3D below.
    EXPECT_EQ(device->GetBuiltinParamValues().texEnvs[12].textureID, 0);                           // "_DitherMaskLOD"

    EXPECT_NE(GetDefaultTextureID(kTexDim2D), 0u);
    // A request for no particular dimension is answered with the 2D default.
    EXPECT_EQ(GetDefaultTextureID(kTexDimAny), GetDefaultTextureID(kTexDim2D));
    EXPECT_EQ(GetDefaultTextureID(kTexDim3D), 0u);
    // Unlike the falloff texture, which is 0 at its first byte, the attenuation texture starts at
    // full strength.
    EXPECT_EQ(GetAttenuationTexture()->GetRawImageData()[0], 255);
}

TEST_F(Texture2DTest, WithVolumeTexturesTheDefault3DAndDitherMaskAreMadeToo)
{
    // The builtins are made once per process: this needs a process of its own.
    if (GetDefaultTextureID(kTexDim2D) != 0)
        GTEST_SKIP() << "builtins already made in this process";
    // The flag has to be set before InitializeBuiltinTextures, which looks at it once to decide
    // whether the volume textures are made.
    GetGraphicsCaps().hasVolumeTextures = true;
    InitializeBuiltinTextures();

    const TextureID cubeID = GetDefaultTextureID(kTexDimCube);
    ASSERT_NE(cubeID, 0u);
    // The dynamic_cast checks that the object behind the ID really is a cubemap; a wrong class
    // gives null.
    Cubemap* cube = dynamic_cast<Cubemap*>(FindTextureByID(cubeID));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetWrapMode(), kTexWrapClamp);
    const uint8_t* faces = cube->GetRawImageData();
    // Reads 4 bytes for each face and expects mid-gray, 0x80, in all four channels.
    EXPECT_EQ(std::vector<uint8_t>(faces, faces + 4 * Cubemap::kFaceCount), std::vector<uint8_t>(4 * Cubemap::kFaceCount, 0x80));

    Texture3D* default3D = dynamic_cast<Texture3D*>(FindTextureByID(GetDefaultTextureID(kTexDim3D)));
    ASSERT_NE(default3D, nullptr);
    EXPECT_EQ(default3D->GetDepth(), 1);
    EXPECT_EQ(std::vector<uint8_t>(default3D->GetRawImageData(), default3D->GetRawImageData() + 4),
              std::vector<uint8_t>(4, 0x80));

    // "_DitherMaskLOD": slice i (0..7) lights texel j where table[j] < i, slice 15 - i
    // where table[j] >= i; rows are stored bottom first.
    const int table[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    const int ditherIndex = 12;
    Texture3D* dither = dynamic_cast<Texture3D*>(FindTextureByID(device->GetBuiltinParamValues().texEnvs[ditherIndex].textureID));
    ASSERT_NE(dither, nullptr);
    EXPECT_EQ(dither->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(dither->GetFilterMode(), kTexFilterNearest);
    EXPECT_EQ(dither->GetAnisoLevel(), 0);
    ASSERT_EQ(dither->GetDepth(), 16);
    // 4 * 4 texels in 16 slices at one byte each, 256 bytes.
    std::vector<uint8_t> expected(4 * 4 * 16);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
        {
            // Flips the row: texel j = 0 in the table's top row goes to byte 12 of its slice, and
            // j = 13 in the bottom row to byte 1.
            const int memory = (3 - j / 4) * 4 + j % 4;
            // Slices i and 15 - i are complements. For i = 3 the entries 0, 2 and 1 are below 3,
            // so slice 3 lights three texels and slice 12 the other thirteen.
            expected[i * 16 + memory] = table[j] < i ? 0xFF : 0x00;
            expected[(15 - i) * 16 + memory] = table[j] >= i ? 0xFF : 0x00;
        }
    EXPECT_EQ(std::vector<uint8_t>(dither->GetRawImageData(), dither->GetRawImageData() + expected.size()), expected);
}
