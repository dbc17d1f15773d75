// Procedural textures on the recording device: the placeholder, computed
// outputs with their mip chains, the CPU copy of readable raw outputs and
// GetPixels32's limits.
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "tests/Runtime/Images/Procedural/ProceduralTestSupport.h"

namespace
{
// UploadTexture2D's recorded arguments.
enum
{
    kArgSize = 2,
    kArgWidth = 3,
    kArgHeight = 4,
    kArgFormat = 5,
    kArgMips = 6,
    kArgFlags = 7,
};

class ProceduralTextureTest : public ProceduralTest
{
protected:
    ProceduralTexture* MakeTexture(ProceduralMaterial* material, int format)
    {
        // The runtime format is worked out from the format, so UpdateRuntimeFormat has to follow
        // SetFormat. AwakeFromLoad isn't called here; a test uploads its own output instead.
        ProceduralTexture* texture = Make<ProceduralTexture>();
        texture->SetFormat(format);
        texture->UpdateRuntimeFormat();
        texture->SetSubstanceMaterial(material);
        return texture;
    }
};
}

TEST_F(ProceduralTextureTest, WithoutStoredPixelsAnOpaquePlaceholderIsShown)
{
    ProceduralTexture* texture = Make<ProceduralTexture>();
    // Calls recorded while the texture was made are dropped, so the single upload counted below
    // comes from AwakeFromLoad.
    device->calls.clear();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    const auto uploads = TakeUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0][kArgWidth], 1);
    EXPECT_EQ(uploads[0][kArgFormat], 5);
    EXPECT_EQ(uploads[0][kArgMips], 1);
    EXPECT_EQ(uploads[0][kArgFlags], 1);
    EXPECT_EQ(device->lastUpload, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(texture->GetUploadState(), kProceduralPlaceholderUploaded);
    EXPECT_FALSE(texture->HasBeenGenerated());
}

TEST_F(ProceduralTextureTest, AnOutputWithoutMipCountUploadsTheFullChain)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    ProceduralTexture* texture = MakeTexture(material, 1);
    // Twice the top level is room enough for a full chain: the nine levels take 87388 bytes and
    // the buffer holds 131072.
    std::vector<uint8_t> pixels(256 * 64 * 4 * 2, 7);
    // mipCount keeps its initial value, which is the case under test.
    SubstanceTextureOutput output;
    output.pixels = pixels.data();
    output.width = 256;
    output.height = 64;
    device->calls.clear();
    texture->UploadSubstanceOutput(output);
    auto uploads = TakeUploads();
    ASSERT_EQ(uploads.size(), 1u);
    // The longer side decides: 256 halves eight times to reach 1, which makes nine levels. The
    // height is down to 1 at level 6 and stays there.
    EXPECT_EQ(uploads[0][kArgMips], 9);
    int expected = 0;
    for (int i = 0; i < 9; ++i)
        expected += std::max(1, 256 >> i) * std::max(1, 64 >> i) * 4;
    EXPECT_EQ(uploads[0][kArgSize], expected);
    // The first upload at this size carries 1 and the repeat below carries 0, which is how the
    // test tells creating from updating.
    EXPECT_EQ(uploads[0][kArgFlags], 1);
    EXPECT_TRUE(texture->HasBeenGenerated());
    EXPECT_EQ(texture->CountMipmaps(), 9);
    // The same size again updates the device texture in place.
    texture->UploadSubstanceOutput(output);
    uploads = TakeUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0][kArgFlags], 0);
    // Not readable: no CPU copy.
    EXPECT_TRUE(texture->GetBakedData().empty());
}

TEST_F(ProceduralTextureTest, ReadableRawOutputsKeepTheirTopLevel)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    // Readability belongs to the material. The four textures share this one, so their format is
    // what decides whether pixels are kept.
    material->SetReadable(true);
    struct Case
    {
        int format;
        size_t kept;
    };
    // A 3 x 2 image of four bytes a texel keeps 24 bytes in formats 1 and 3 and nothing in 0 and
    // 2.
    const Case cases[] = {{1, 3 * 2 * 4}, {3, 3 * 2 * 4}, {0, 0}, {2, 0}};
    for (const Case& c : cases)
    {
        ProceduralTexture* texture = MakeTexture(material, c.format);
        // The buffer holds 256 bytes, more than the image needs, so a kept size of 24 must come
        // from the width and height.
        std::vector<uint8_t> pixels(64 * 4, 0x40);
        SubstanceTextureOutput output;
        output.pixels = pixels.data();
        output.width = 3;
        output.height = 2;
        output.mipCount = 1;
        texture->UploadSubstanceOutput(output);
        EXPECT_EQ(texture->GetBakedData().size(), c.kept) << c.format;
    }
}

TEST_F(ProceduralTextureTest, FormatsAboveThreeReadAsCompressedWithAlpha)
{
    ProceduralTexture* texture = Make<ProceduralTexture>();
    texture->SetFormat(7);
    // The 7 reads back as 0, and the runtime format and alpha checked below follow from that
    // value.
    EXPECT_EQ(texture->GetFormat(), 0);
    texture->UpdateRuntimeFormat();
    EXPECT_EQ(texture->GetRuntimeFormat(), 33);
    EXPECT_TRUE(texture->HasAlpha());
}

TEST_F(ProceduralTextureTest, GetPixels32AsksForRawAndReadable)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    ProceduralTexture* rawWithoutAlpha = MakeTexture(material, 3);
    // The block asked for is one texel and the destination holds one, so space is not the reason
    // for the refusals below.
    ColorRGBA32 one;
    EXPECT_FALSE(rawWithoutAlpha->GetPixels32(0, 0, 1, 1, &one, 1));
    ProceduralTexture* raw = MakeTexture(material, 1);
    EXPECT_FALSE(raw->GetPixels32(0, 0, 1, 1, &one, 1)); // not readable
    material->SetReadable(true);
    EXPECT_FALSE(raw->GetPixels32(0, 0, 1, 1, &one, 1)); // nothing stored yet
}

TEST_F(ProceduralTextureTest, GetPixels32WritesNoMoreThanTheDestinationHolds)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    material->SetReadable(true);
    ProceduralTexture* texture = MakeTexture(material, 1);
    std::vector<uint8_t> pixels(4 * 3 * 4);
    // Each byte holds its own index, so texel i has red i * 4, from 0 to 44. A shifted or repeated
    // texel shows, and no red equals the 0xAA filler.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i);
    SubstanceTextureOutput output;
    output.pixels = pixels.data();
    output.width = 4;
    output.height = 3;
    output.mipCount = 1;
    texture->UploadSubstanceOutput(output);

    // The image has 12 texels in rows of four: 1 stops inside the first row, 5 stops one texel
    // into the second, and 12 takes the whole image.
    for (size_t capacity : {size_t(1), size_t(5), size_t(12)})
    {
        // Four extra texels behind the capacity act as a guard that must keep its filler.
        std::vector<ColorRGBA32> destination(capacity + 4);
        for (ColorRGBA32& c : destination)
            c = ColorRGBA32(0xAA, 0xAA, 0xAA, 0xAA);
        // A width of 0 and a height of -5 are accepted and stand for the whole image: with room
        // for 12, the 12 texels arrive in upload order.
        ASSERT_TRUE(texture->GetPixels32(0, 0, 0, -5, destination.data(), capacity)) << capacity;
        for (size_t i = 0; i < capacity; ++i)
            EXPECT_EQ(destination[i].r, pixels[i * 4]) << capacity << " " << i;
        for (size_t i = capacity; i < destination.size(); ++i)
            EXPECT_EQ(destination[i].r, 0xAA) << "written past " << capacity;
    }
}
