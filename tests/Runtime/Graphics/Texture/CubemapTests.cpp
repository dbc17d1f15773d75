// Cubemaps on the recording device: creation refusals, face storage, the upload
// and its refusal, mip maps and the seam smoothing computed from the faces.
#include <algorithm>
#include <cmath>
#include <random>
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/ImagePixels.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The fixture makes initialised cubes, fills them with repeatable noise and finds single texels in
// a face's level. Most tests copy or compute the expected bytes first, run one operation, then
// compare texel by texel. The seam test at the end needs no cube and works on plain float buffers.
class CubemapTest : public TextureTest
{
protected:
    Cubemap* MakeCube(int side, int format = kTexFormatRGBA32, bool mipMaps = true)
    {
        Cubemap* cube = MakeTexture<Cubemap>();
        made.push_back(cube);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(cube->InitTexture(side, side, format, mipMaps ? kTextureCreateMipMaps : 0));
        return cube;
    }

    // The texel bytes of a face's level, as written.
    static uint8_t* Texel(Cubemap& cube, int face, int level, int x, int y)
    {
        ImageReference image;
        EXPECT_TRUE(cube.GetImageReference(&image, face, level));
        // The 4 is the texel size, so this works only for four-byte formats. Rows advance by
        // rowBytes: with 32 bytes a row, texel (1, 2) lies at 2 * 32 + 4 = 68.
        return image.pixels + size_t(y) * size_t(image.rowBytes) + size_t(x) * 4;
    }

    static void FillRandom(Cubemap& cube, unsigned seed)
    {
        // The standard fixes this generator's sequence, so one seed gives the same texels in each
        // run and on each platform.
        std::mt19937 random(seed);
        uint8_t* data = cube.GetRawImageData();
        // The complete image size covers one face with its whole mip chain, so the smaller levels
        // get noise of their own and are not reductions of level 0.
        for (int i = 0; i < cube.GetCompleteImageSize() * Cubemap::kFaceCount; ++i)
            data[i] = uint8_t(random());
    }
};

// The byte a float channel is written back as.
uint8_t ToByte(float v) { return FloatToByteColor(v); }
}

TEST_F(CubemapTest, FacesMustBeSquareAndPowersOfTwo)
{
    struct Case
    {
        int width, height;
        const char* error;
    };
    // Each case isolates a check: 64 x 32 has power-of-two sides but is not square, 48 x 48 is
    // square but no power of two, and 0 x 0 is square yet must fall to the size check.
    for (const Case c : {Case{64, 32, "Cubemap faces must be square"}, Case{48, 48, "Texture has non-power of two size"},
                         Case{0, 0, "Texture has non-power of two size"}})
    {
        Cubemap* cube = MakeTexture<Cubemap>();
        made.push_back(cube);
        // A capture for each case, so the count of one below cannot include an earlier case's
        // message.
        LogCapture log;
        EXPECT_FALSE(cube->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 1));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].message, c.error);
        EXPECT_EQ(log.Entries()[0].context, cube->GetInstanceID());
        // A refused size must leave no face storage behind.
        EXPECT_EQ(cube->GetRawImageData(), nullptr);
    }
}

TEST_F(CubemapTest, SixFacesWithTheirChainsAndTheDimensionOfACube)
{
    // The image count given is ignored: always six faces.
    Cubemap* cube = MakeCube(16, kTexFormatARGB32);
    EXPECT_EQ(cube->GetImageCount(), 6);
    // One face's chain is 256 + 64 + 16 + 4 + 1 = 341 texels, at four bytes each 1364 bytes.
    EXPECT_EQ(cube->GetCompleteImageSize(), 1364);
    EXPECT_EQ(cube->GetDimension(), kTexDimCube);
    EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
    EXPECT_EQ(cube->GetClassID(), kClassCubemap);
}

TEST_F(CubemapTest, UploadSendsAllFacesAndClampsTheWrapMode)
{
    Cubemap* cube = MakeCube(16, kTexFormatARGB32);
    FillRandom(*cube, 3);
    // Repeat is set on purpose, so that finding clamp afterwards proves the upload changed it.
    cube->SetWrapMode(kTexWrapRepeat);
    // Creating the cube and setting its wrap mode may record calls too; clearing them makes
    // calls[0] the first call of the upload.
    device->calls.clear();
    cube->UploadOnly();
    ASSERT_EQ(device->Count("UploadTextureCube"), 1);
    // Texture, bytes, bytes per face, side, format, levels, flag, colour space.
    const std::vector<double> expected = {double(cube->GetMainTextureID()), 6 * 1364, 1364, 16, kTexFormatARGB32, 5, 1, 0};
    EXPECT_EQ(device->calls[0].args, expected);
    // Equal bytes show that the faces go out in storage order with their mip levels, with nothing
    // converted or left out.
    EXPECT_EQ(device->lastUpload, std::vector<uint8_t>(cube->GetRawImageData(), cube->GetRawImageData() + 6 * 1364));
    EXPECT_EQ(cube->GetWrapMode(), kTexWrapClamp);
    EXPECT_TRUE(cube->IsUploaded());
    EXPECT_EQ(FindTextureByID(cube->GetMainTextureID()), cube);
    // A second upload is no reload; an unreadable cube drops its texels afterwards.
    cube->SetWrapMode(kTexWrapRepeat);
    // Readability is taken away before the upload, since it is the upload that releases the
    // texels.
    cube->SetIsReadable(false);
    device->calls.clear();
    cube->UploadOnly();
    ASSERT_EQ(device->Count("UploadTextureCube"), 1);
    // Argument 6 is the flag that was 1 for the first upload and must be 0 for a repeated one.
    EXPECT_EQ(device->calls[0].args[6], 0);
    EXPECT_EQ(cube->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(cube->GetRawImageData(), nullptr);
    EXPECT_EQ(cube->GetCompleteImageSize(), 0);
}

TEST_F(CubemapTest, FacesThatAreNoCubeAreReportedAndNotUploaded)
{
    // Only the 2D initialisation can give a cubemap another shape.
    Cubemap* cube = MakeTexture<Cubemap>();
    made.push_back(cube);
    // The qualified call bypasses the cubemap's own checks. It gives a 16 x 8 shape with one
    // image, which breaks both halves of the condition reported below.
    ASSERT_TRUE(cube->Texture2D::InitTexture(16, 8, kTexFormatRGBA32, kTextureCreateMipMaps, 1));
    device->calls.clear();
    LogCapture log;
    cube->UploadOnly();
    EXPECT_TRUE(log.Contains("GetGLWidth() != GetGLHeight() || m_ImageCount != 6"));
    EXPECT_EQ(device->Count("UploadTextureCube"), 0);
    EXPECT_FALSE(cube->IsUploaded());
    // Emptied so that the next check can only be met by a message from RebuildMipMap.
    log.Clear();
    cube->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Cubemap must have 6 faces"));

    // This cube has its six faces, so the rebuild gets past the face check and must stop at the
    // format.
    Cubemap* compressed = MakeCube(16, kTexFormatDXT1);
    log.Clear();
    compressed->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported"));
}

TEST_F(CubemapTest, MipMapsAreRebuiltPerFace)
{
    Cubemap* cube = MakeCube(4);
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                uint8_t* t = Texel(*cube, face, 0, x, y);
                // Values 0, 40, up to 200 differ per face, so a rebuild that mixed faces would
                // show in this channel.
                t[0] = uint8_t(40 * face);
                t[1] = uint8_t(x < 2 ? 0 : 200);
                t[2] = t[3] = 100;
            }
    cube->RebuildMipMap();
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_EQ(Texel(*cube, face, 2, 0, 0)[0], 40 * face);
        // Level 2 of a side of 4 is a single texel. Half the source is 0 and half 200, so it must
        // be 100, give or take one for rounding at the two reductions.
        EXPECT_NEAR(Texel(*cube, face, 2, 0, 0)[1], 100, 1);
    }
}

TEST_F(CubemapTest, SmoothEdgesLeavesACubeWithoutMipMapsAlone)
{
    Cubemap* cube = MakeCube(8, kTexFormatRGBA32, false);
    FillRandom(*cube, 7);
    // Without mip maps a face is 8 * 8 * 4 = 256 bytes, so the copy holds 1536.
    const std::vector<uint8_t> before(cube->GetRawImageData(), cube->GetRawImageData() + 6 * cube->GetCompleteImageSize());
    cube->SmoothEdges(2);
    EXPECT_EQ(std::vector<uint8_t>(cube->GetRawImageData(), cube->GetRawImageData() + before.size()), before);

    // A compressed cube has no image to draw into.
    Cubemap* compressed = MakeCube(8, kTexFormatDXT1);
    LogCapture log;
    // This cube has mip maps, so the smoothing does not stop for lack of them and reaches the
    // drawing refusal.
    compressed->SmoothEdges(1);
    EXPECT_TRUE(log.Contains("Can't draw into cubemap"));
}

TEST_F(CubemapTest, ASingleTexelLevelBecomesTheMeanOfTheSixFaces)
{
    Cubemap* cube = MakeCube(4);
    FillRandom(*cube, 11);
    // Holds sums until the comparison divides by 6. They must be read before SmoothEdges, which
    // overwrites these texels.
    float mean[4] = {};
    for (int face = 0; face < 6; ++face)
        for (int c = 0; c < 4; ++c)
            mean[c] += float(Texel(*cube, face, 2, 0, 0)[c]) / 255.0f;
    cube->SmoothEdges(1);
    for (int face = 0; face < 6; ++face)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Texel(*cube, face, 2, 0, 0)[c], ToByte(mean[c] / 6.0f)) << "face " << face << " channel " << c;
}

TEST_F(CubemapTest, SmoothingOfOneTexelChangesOnlyEdgesAndCorners)
{
    const int n = 8;
    Cubemap* cube = MakeCube(n);
    FillRandom(*cube, 5);
    const std::vector<uint8_t> before(cube->GetRawImageData(), cube->GetRawImageData() + 6 * cube->GetCompleteImageSize());
    // Reads the untouched copy with the layout written out: a face's chain is 85 * 4 = 340 bytes
    // and level 0 comes first, so face 1, texel (2, 3) starts at 340 + 26 * 4 = 444.
    auto original = [&](int face, int x, int y, int c) {
        return before[size_t(face) * size_t(cube->GetCompleteImageSize()) + (size_t(y) * n + size_t(x)) * 4 + size_t(c)];
    };
    cube->SmoothEdges(1);
    // The loops leave out the outermost ring, the only part of level 0 that a width of one may
    // touch.
    for (int face = 0; face < 6; ++face)
        for (int y = 1; y < n - 1; ++y)
            for (int x = 1; x < n - 1; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(Texel(*cube, face, 0, x, y)[c], original(face, x, y, c)) << face << " " << x << "," << y;

    // Face 0's left column meets face 4's right column, walked the same way.
    for (int i = 1; i < n - 1; ++i)
        for (int c = 0; c < 4; ++c)
        {
            // Both texels of a seam get this one mean, computed in floats and rounded once.
            // Averaging rounded bytes could differ by one.
            const float m = (float(original(0, 0, i, c)) / 255.0f + float(original(4, n - 1, i, c)) / 255.0f) * 0.5f;
            EXPECT_EQ(Texel(*cube, 0, 0, 0, i)[c], ToByte(m));
            EXPECT_EQ(Texel(*cube, 4, 0, n - 1, i)[c], ToByte(m));
        }
    // Face 0's top row meets face 2's right column, walked the other way (sides 2 and 1 add up to 3).
    for (int i = 1; i < n - 1; ++i)
        EXPECT_EQ(Texel(*cube, 0, 0, i, 0)[0], Texel(*cube, 2, 0, n - 1, n - 1 - i)[0]);
    // Cube corner 7: face 0 at (0, 0), face 2 at (n-1, n-1), face 4 at (n-1, 0).
    for (int c = 0; c < 4; ++c)
    {
        const float sum = float(original(0, 0, 0, c)) / 255.0f + float(original(2, n - 1, n - 1, c)) / 255.0f +
                          float(original(4, n - 1, 0, c)) / 255.0f;
        // A corner is shared by three faces, so it takes a mean of three; this is why the edge
        // loops above skip the first and last index.
        const uint8_t expected = ToByte(sum * 0.33333334f);
        EXPECT_EQ(Texel(*cube, 0, 0, 0, 0)[c], expected);
        EXPECT_EQ(Texel(*cube, 2, 0, n - 1, n - 1)[c], expected);
        EXPECT_EQ(Texel(*cube, 4, 0, n - 1, 0)[c], expected);
    }
}

TEST_F(CubemapTest, WiderSmoothingBlendsInwardWithAnEasedWeight)
{
    // Faces of one colour each, so every edge pair has a known mean.
    const int n = 8;
    Cubemap* cube = MakeCube(n);
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                uint8_t* t = Texel(*cube, face, 0, x, y);
                // The largest value is 5 * 50 = 250, which still fits a byte.
                t[0] = t[1] = t[2] = t[3] = uint8_t(face * 50);
            }
    cube->SmoothEdges(3);
    // Face 1's right column meets face 4's left column: mean of 50 and 200.
    const float m = (50.0f / 255.0f + 200.0f / 255.0f) * 0.5f;
    const float v = 50.0f / 255.0f;
    // Row 3 lies outside the three-texel bands along the top and bottom edges, so only the right
    // seam acts on it.
    EXPECT_EQ(Texel(*cube, 1, 0, n - 1, 3)[0], ToByte(m));
    for (int k = 1; k < 3; ++k)
    {
        const float t = float(3 - k) / 3.0f;
        // The weight falls smoothly from 1 at the seam to 0 at three steps. For k = 1, t is 2/3
        // and s is 20/27, giving about 105.6 of 255; for k = 2, s is 7/27, giving about 69.4.
        const float s = t * t * (3.0f - 2.0f * t);
        EXPECT_EQ(Texel(*cube, 1, 0, n - 1 - k, 3)[0], ToByte(v - s * (v - m))) << "step " << k;
    }
    // Three steps in, nothing changed.
    EXPECT_EQ(Texel(*cube, 1, 0, n - 4, 3)[0], 50);
}

TEST(CubemapSeams, SideTwoChangesOnlyCornersAndEveryCornerMeetsThreeFaces)
{
    // With side 2 every texel is a corner; each cube corner's three texels agree.
    std::vector<float> buffers[6];
    float* faces[6];
    for (int f = 0; f < 6; ++f)
    {
        buffers[f].resize(2 * 2 * 4);
        // No two floats in the six buffers are equal at the start, so matching corners can only
        // come from the smoothing.
        for (size_t i = 0; i < buffers[f].size(); ++i)
            buffers[f][i] = float(f * 16 + int(i)) / 100.0f;
        faces[f] = buffers[f].data();
    }
    SmoothCubemapFaceEdges(faces, 2, 4);
    // For each face, the cube corner at its texels (0, 0), (1, 0), (0, 1) and (1, 1). Corner 7 is
    // texel 0 of face 0, texel 3 of face 2 and texel 1 of face 4, as in the test above.
    const int corners[6][4] = {{7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0}};
    for (int corner = 0; corner < 8; ++corner)
    {
        std::vector<float> reds;
        for (int f = 0; f < 6; ++f)
            for (int i = 0; i < 4; ++i)
                if (corners[f][i] == corner)
                    reds.push_back(faces[f][i * 4]);
        // Checks the table itself: each corner number must appear on exactly three faces before
        // the values are compared.
        ASSERT_EQ(reds.size(), 3u);
        EXPECT_EQ(reds[0], reds[1]);
        EXPECT_EQ(reds[1], reds[2]);
    }
}
