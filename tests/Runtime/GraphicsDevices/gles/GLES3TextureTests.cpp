// The OpenGL ES 3.0 texture uploads on a GLES 3 context (Mesa llvmpipe, driven by
// the GLES2 device): plain, converted, decompressed and native compressed
// formats drawn and read back, level skipping, sRGB, cube faces, volume slices
// and the refusals.
#include <GLES3/gl3.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/TexturesGLES.h"
#include "Runtime/GraphicsDevices/gles/TexturesGLES3.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"

namespace
{
// texelFetch of level 0 of the 2D texture on unit 0 into the 128x64 back buffer:
// pixel (x, y) shows texel (x, y) where the texture has one.
const char kVertex[] = "#version 300 es\nin vec2 pos;\nvoid main() { gl_Position = vec4(pos, 0.0, 1.0); }\n";
// The size test keeps texelFetch inside the texture, where its result is defined. Pixels beyond it
// draw as zero, so a 2x2 texture fills only pixels (0,0) to (1,1). Fetching also bypasses
// filtering, which lets the tests compare exact bytes.
const char kFragment[] =
    "#version 300 es\nprecision highp float;\nuniform highp sampler2D tex;\nout vec4 color;\n"
    "void main() { ivec2 size = textureSize(tex, 0); ivec2 p = ivec2(gl_FragCoord.xy);\n"
    "  color = (p.x < size.x && p.y < size.y) ? texelFetch(tex, p, 0) : vec4(0.0); }\n";

// Runs the texture tests on an ES 3 context while the device itself is the GLES 2 one. The
// capabilities are global and several tests overwrite them, so the fixture keeps a copy and puts
// it back.
class GLES3TextureTest : public GLES20Test
{
protected:
    void SetUp() override
    {
        // The final 0 keeps a platform the caller has already set. This has to come before the
        // context is made, since EGL picks its platform when the display is opened.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context.reset(new HeadlessGLContext(3, 128, 64));
        if (!context->IsValid())
            GTEST_SKIP() << "no EGL context: " << context->Error();
        // The device type must be registered and chosen before InitializeGfxDevice, which creates
        // the device that the cast below takes to be a GfxDeviceGLES20.
        RegisterGfxDeviceGLES20();
        SetChosenRenderingInterface(2);
        ASSERT_TRUE(InitializeGfxDevice());
        device = static_cast<GfxDeviceGLES20*>(&GetGfxDevice());
        // Copied after initialization, so TearDown restores what the device detected on this
        // context.
        caps = GetGLESCapabilities();
    }
    void TearDown() override
    {
        // Without a device, SetUp stopped before filling caps, and restoring would write values
        // that were never detected.
        if (device != nullptr)
            GetGLESCapabilities() = caps;
        GLES20Test::TearDown();
    }

    // Returns the whole back buffer as RGBA bytes in rows of 128 pixels, the layout Pixel expects.
    // The shader's sampler is not set here: a sampler uniform starts at 0, the unit the texture is
    // bound to.
    std::vector<uint8_t> Draw(TextureID id)
    {
        device->SetTexture(kShaderFragment, 0, 0, id, 2, 0.0f);
        DrawFullScreenQuad(kVertex, kFragment);
        return ReadPixels(0, 0, 128, 64);
    }

    TextureID NewID() { return device->CreateTextureID(); }

    GfxCapabilitiesGLES caps;
};

// Cuts one RGBA pixel out of an image returned by Draw. The row length is fixed at 128, so (1, 1)
// starts at byte (128 + 1) * 4 = 516; smaller images need their own indexing.
std::vector<uint8_t> Pixel(const std::vector<uint8_t>& image, int x, int y)
{
    return std::vector<uint8_t>(image.begin() + (y * 128 + x) * 4, image.begin() + (y * 128 + x) * 4 + 4);
}
}

TEST_F(GLES3TextureTest, FormatsReachGLPlainOrConverted)
{
    // Each case gives the bytes of one texel as stored, the RGBA bytes expected on screen, and the
    // conversion warning, null where the format goes to GL as it is. Formats without alpha draw
    // with 255.
    const struct
    {
        int format;
        std::vector<uint8_t> texel;
        std::vector<uint8_t> drawn;
        const char* warning;
    } cases[] = {
        {kTexFormatRGBA32, {10, 20, 30, 40}, {10, 20, 30, 40}, nullptr},
        {kTexFormatRGB24, {10, 20, 30}, {10, 20, 30, 255}, nullptr},
        {kTexFormatARGB32,
         {40, 10, 20, 30},
         {10, 20, 30, 40},
         "WARNING: no native support for texture format 5, converting to 4!\n"},
        {kTexFormatBGR24, {30, 20, 10}, {10, 20, 30, 255}, "WARNING: no native support for texture format 8, converting to 3!\n"},
        {kTexFormatBGRA32,
         {30, 20, 10, 40},
         {10, 20, 30, 40},
         "WARNING: no native support for texture format 14, converting to 4!\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        std::vector<uint8_t> data;
        // All four texels are equal, so the check at (1, 1) depends on the channel order alone.
        for (int i = 0; i < 4; ++i)
            data.insert(data.end(), c.texel.begin(), c.texel.end());
        // Made anew for each case, so the count below covers this upload's messages only.
        LogCapture log;
        const TextureID id = NewID();
        UploadTexture2DGLES3(id, 2, data.data(), 2, 2, c.format, 1, 0, 0);
        EXPECT_EQ(Pixel(Draw(id), 1, 1), c.drawn);
        const std::vector<std::string> prints = log.Prints();
        if (c.warning != nullptr)
        {
            ASSERT_EQ(prints.size(), 1u);
            EXPECT_EQ(prints[0], c.warning);
        }
        else
            EXPECT_TRUE(prints.empty());
        // The recorded size is that of the uploaded texels: 12 bytes for the three-byte formats
        // and 16 for the others. These conversions only reorder channels, so they leave the size
        // unchanged.
        EXPECT_EQ(GetRecordedTextureMemory(id), 2 * 2 * (c.format == kTexFormatRGB24 || c.format == kTexFormatBGR24 ? 3 : 4));
        device->DeleteTexture(id);
    }
}

TEST_F(GLES3TextureTest, FormatsWithoutARowAreRefused)
{
    LogCapture log;
    std::vector<uint8_t> data(64, 1);
    const TextureID id = NewID();
    UploadTexture2DGLES3(id, 2, data.data(), 2, 2, 20, 1, 0, 0);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Format not supported: 20!");
    // A refused format must leave the name without a GL texture behind it.
    EXPECT_EQ(device->GetNativeTextureID(id), 0u);
}

// Format 9 holds 16-bit little-endian values. With 16-bit storage each channel
// reads the whole value (0x12FF / 65535 draws as 19 of 255); as luminance-alpha
// bytes alpha is the high byte (18) and the colour the low one. A later upload
// of the name in another format reads its own channels again.
TEST_F(GLES3TextureTest, SixteenBitTexelsAreReadWholeWithNorm16)
{
    const std::vector<uint8_t> data = {0xFF, 0x12, 0xFF, 0x12, 0xFF, 0x12, 0xFF, 0x12};
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const struct
    {
        bool norm16;
        std::vector<uint8_t> drawn;
    } cases[] = {{true, {19, 19, 19, 19}}, {false, {255, 255, 255, 18}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.norm16 ? "norm16" : "luminance-alpha");
        // Forcing the capability on without the extension would send GL a format it does not know.
        // The luminance-alpha case needs no extension and runs on every driver.
        if (c.norm16 && extensions.find("GL_EXT_texture_norm16") == std::string::npos)
            continue;
        // Set before the upload, which chooses the storage from it. TearDown puts the detected
        // value back.
        GetGLESCapabilities().hasTextureNorm16 = c.norm16;
        const TextureID id = NewID();
        UploadTexture2DGLES3(id, 2, data.data(), 2, 2, kTexFormatAlphaLum16, 1, 0, 0);
        EXPECT_EQ(Pixel(Draw(id), 1, 1), c.drawn);
        EXPECT_EQ(GetRecordedTextureMemory(id), 8);
        std::vector<uint8_t> texels;
        for (int i = 0; i < 4; ++i)
            texels.insert(texels.end(), {10, 20, 30, 40});
        // The same name is uploaded again on purpose. If all channels still read the first one, as
        // 16-bit storage needs, this texel would draw as 10, 10, 10, 10.
        UploadTexture2DGLES3(id, 2, texels.data(), 2, 2, kTexFormatRGBA32, 1, 0, 0);
        EXPECT_EQ(Pixel(Draw(id), 1, 1), (std::vector<uint8_t>{10, 20, 30, 40}));
        device->DeleteTexture(id);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES3TextureTest, SkippedLevelsAreClampedToTheLast)
{
    // 4x4 RGBA32 with three levels of red 10, 20, 30.
    std::vector<uint8_t> data;
    // The levels lie one after another without padding: 16, 4 and 1 texels, 84 bytes in all. The
    // red value tells which level was drawn.
    for (int level = 0; level < 3; ++level)
        for (int i = 0; i < (4 >> level) * (4 >> level); ++i)
            data.insert(data.end(), {uint8_t(10 * (level + 1)), 0, 0, 255});
    // Pairs of skipped levels and expected red. Skipping 1 shows the 2x2 level; skipping 7 of
    // three levels is clamped to 2 and still shows the 1x1 level.
    for (const auto& c : std::vector<std::pair<int, int>>{{1, 20}, {2, 30}, {7, 30}})
    {
        const TextureID id = NewID();
        UploadTexture2DGLES3(id, 2, data.data(), 4, 4, kTexFormatRGBA32, 3, c.first, 0);
        // The shader fetches level 0, so the first level kept must have become level 0 of the GL
        // texture.
        EXPECT_EQ(Pixel(Draw(id), 0, 0)[0], c.second) << "skip " << c.first;
        device->DeleteTexture(id);
    }
}

TEST_F(GLES3TextureTest, SRGBTexturesAreReadLinear)
{
    std::vector<uint8_t> data(16, 128);
    const TextureID id = NewID();
    UploadTexture2DGLES3(id, 2, data.data(), 2, 2, kTexFormatRGBA32, 1, 0, 1);
    const std::vector<uint8_t> drawn = Pixel(Draw(id), 0, 0);
    // The sRGB decode of 128/255, alpha untouched.
    const double c = 128.0 / 255.0;
    // For 128 the formula gives about 0.216, or 55 of 255, far from the 128 an undecoded read
    // would draw. The tolerance of 1.5 allows for rounding in the driver.
    EXPECT_NEAR(drawn[0], 255.0 * std::pow((c + 0.055) / 1.055, 2.4), 1.5);
    EXPECT_EQ(drawn[3], 128);
}

TEST_F(GLES3TextureTest, ETC2DecodedOnTheCPUOrNatively)
{
    // 8x8 of random-looking blocks, first through the CPU decoder, then native.
    std::vector<uint8_t> blocks(4 * 16);
    // The pattern is the same on every run, and as 97 is odd the 64 bytes all differ, so the four
    // blocks are distinct and a misplaced one would show.
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint8_t(i * 97 + 13);
    std::vector<uint8_t> expected(8 * 8 * 4);
    // One decode serves as the reference for both paths: it checks how the CPU path uploads its
    // result, and compares the decoder with the driver's own.
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, 8, 8, 0, blocks.data(), 8, 8, expected.data()));

    // Switching the capability off forces the CPU path even where the driver can read ETC2.
    GetGLESCapabilities().formatSupported[kTexFormatETC2_RGBA8] = false;
    LogCapture log;
    const TextureID decoded = NewID();
    UploadTexture2DGLES3(decoded, 2, blocks.data(), 8, 8, kTexFormatETC2_RGBA8, 1, 0, 0);
    ASSERT_EQ(log.Prints().size(), 1u);
    EXPECT_EQ(log.Prints()[0], "WARNING: ETC2 compressed texture format not supported, decompressing!\n");
    const std::vector<uint8_t> cpu = Draw(decoded);

    GetGLESCapabilities().formatSupported[kTexFormatETC2_RGBA8] = true;
    const TextureID native = NewID();
    UploadTexture2DGLES3(native, 2, blocks.data(), 8, 8, kTexFormatETC2_RGBA8, 1, 0, 0);
    // Native storage keeps the blocks: four of 16 bytes make 64, where the decoded texture would
    // take 8 * 8 * 4 = 256.
    EXPECT_EQ(GetRecordedTextureMemory(native), 64);
    const std::vector<uint8_t> gpu = Draw(native);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // The reference has rows of 8 pixels, unlike the screen images with their rows of 128.
            const std::vector<uint8_t> want(expected.begin() + (y * 8 + x) * 4, expected.begin() + (y * 8 + x) * 4 + 4);
            EXPECT_EQ(Pixel(cpu, x, y), want) << x << "," << y;
            EXPECT_EQ(Pixel(gpu, x, y), want) << x << "," << y;
        }
    // A 2x2 level of a decoded texture is the top left of its 4x4 decode.
    const TextureID small = NewID();
    GetGLESCapabilities().formatSupported[kTexFormatETC2_RGBA8] = false;
    // Even a 2x2 level occupies a whole 16-byte block. Texel (1, 1) is number 1 * 4 + 1 = 5 of the
    // decoded block; copying with rows of two would wrongly show number 3.
    UploadTexture2DGLES3(small, 2, blocks.data(), 2, 2, kTexFormatETC2_RGBA8, 1, 0, 0);
    std::vector<uint8_t> block(4 * 4 * 4);
    DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, 4, 4, 0, blocks.data(), 4, 4, block.data());
    EXPECT_EQ(Pixel(Draw(small), 1, 1),
              std::vector<uint8_t>(block.begin() + (1 * 4 + 1) * 4, block.begin() + (1 * 4 + 1) * 4 + 4));
}

TEST_F(GLES3TextureTest, CubeFacesAndVolumeSlices)
{
    // Six 1x1 ARGB32 faces, converted: each face keeps its own colour.
    std::vector<uint8_t> faces;
    // Stored as alpha, red, green, blue, with red running from 0 to 200 in steps of 40.
    for (int f = 0; f < 6; ++f)
        faces.insert(faces.end(), {255, uint8_t(40 * f), 0, 0});
    LogCapture log;
    const TextureID cube = NewID();
    UploadTextureCubeGLES3(cube, faces.data(), 4, 1, kTexFormatARGB32, 1, 0);
    EXPECT_EQ(GetRecordedTextureMemory(cube), 24);
    GLint name = 0;
    // The upload leaves its cube map bound, so the binding can be compared with the GL name the
    // device holds for this texture.
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &name);
    EXPECT_EQ(GLuint(name), GLuint(device->GetNativeTextureID(cube)));

    // A 2x2x2 ARGB32 volume converts slice by slice.
    std::vector<uint8_t> volume;
    for (int i = 0; i < 8; ++i)
        volume.insert(volume.end(), {255, uint8_t(i * 30), 1, 2});
    const TextureID id = NewID();
    UploadTexture3DGLES3(id, volume.data(), 2, 2, 2, kTexFormatARGB32, 1);
    EXPECT_EQ(GetRecordedTextureMemory(id), 32);
    // Read before the compressed upload, so it covers the cube and the converted volume.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const TextureID compressed = NewID();
    UploadTexture3DGLES3(compressed, volume.data(), 4, 4, 1, kTexFormatETC2_RGB, 1);
    EXPECT_EQ(GetRecordedTextureMemory(compressed), 0);
    // The log also holds messages from the uploads above, so the refusal is searched for instead
    // of being expected at a fixed place.
    bool reported = false;
    for (const CapturedLogEntry& entry : log.Entries())
        reported |= entry.message == "Compressed 3D textures are not supported!";
    EXPECT_TRUE(reported);
}

TEST_F(GLES3TextureTest, FamilyNames)
{
    // The last pair checks the fallback name for a format that belongs to none of the families.
    const std::pair<int, const char*> names[] = {{30, "PVRTC"}, {12, "DXT"},  {34, "ETC1"},   {36, "ATC"},
                                                 {43, "EAC"},   {46, "ETC2"}, {50, "UNKNOWN"}};
    for (const auto& n : names)
        EXPECT_STREQ(CompressedFormatFamilyName(n.first), n.second);
}
