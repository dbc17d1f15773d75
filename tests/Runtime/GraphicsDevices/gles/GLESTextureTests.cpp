// Textures on the OpenGL ES 2.0 device, drawn for real on Mesa llvmpipe: uploads
// in native and converted formats, level skipping, cube maps, sub-rectangles,
// sampler settings, the texture-unit cache and read-back into images.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/GLESCallCounter.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevices/gles/TexturesGLES.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"

namespace
{
// Clip positions from -1 to 1 become uv from 0 to 1, so the first uploaded row of a texture
// appears at the bottom of the target and in the first rows read back.
const char kVertex[] =
    "attribute vec2 pos;\n"
    "varying vec2 uv;\n"
    "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";
const char kFragment2D[] =
    "precision mediump float;\n"
    "varying vec2 uv;\n"
    "uniform sampler2D tex;\n"
    "void main() { gl_FragColor = texture2D(tex, uv); }\n";
// Six columns, one per cube face direction (+X, -X, +Y, -Y, +Z, -Z).
const char kFragmentCube[] =
    "precision mediump float;\n"
    "varying vec2 uv;\n"
    "uniform samplerCube tex;\n"
    "void main() {\n"
    "  float i = floor(uv.x * 6.0);\n"
    "  vec3 d = i < 1.0 ? vec3(1,0,0) : i < 2.0 ? vec3(-1,0,0) : i < 3.0 ? vec3(0,1,0) :\n"
    "           i < 4.0 ? vec3(0,-1,0) : i < 5.0 ? vec3(0,0,1) : vec3(0,0,-1);\n"
    "  gl_FragColor = textureCube(tex, d);\n"
    "}\n";

// The tests share one path: NewTexture makes an ID with exact sampling, the test uploads to it,
// Bind puts it on unit 0, and DrawAndRead returns the picture for At or ExpectQuadrants to pick
// from. Dimensions are plain numbers, 2 for a 2D texture and 4 for a cube map. Pixel positions
// assume a 128x64 target with four bytes per pixel, so another size means changing the constants
// in these helpers and in the tests.
class GLESTextureTest : public GLES20Test
{
protected:
    // Draws a quad over the whole back buffer sampling unit 0 and reads it back.
    std::vector<uint8_t> DrawAndRead(bool cube)
    {
        DrawFullScreenQuad(kVertex, cube ? kFragmentCube : kFragment2D);
        // Makes the device forget its cached bindings after the draw. A test that draws again has
        // to call Bind again, and that bind then reaches GL even for the same texture.
        device->InvalidateState();
        return ReadPixels(0, 0, 128, 64);
    }
    // Row 0 is the bottom row. At(pixels, 96, 48) is byte (48 * 128 + 96) * 4 = 24960 of 32768.
    // The pointer is into the vector, so a temporary vector may be used only within the same full
    // expression.
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y) { return &pixels[(size_t(y) * 128 + x) * 4]; }

    TextureID NewTexture(int dimension)
    {
        const TextureID id = device->CreateTextureID();
        // Filter 0 and wrap 1 without mips give nearest sampling clamped to the edge. Texel
        // colours then reach the target unblended, and a texture that has just its first level is
        // still complete for GL.
        device->SetTextureParams(id, dimension, 0, 1, 1, false, 0);
        return id;
    }
    void Bind(TextureID id, int dimension) { device->SetTexture(kShaderFragment, 0, 0, id, dimension, 0.0f); }
};

// Red, green, blue, white texels (bottom row first) in RGBA32.
const uint8_t kQuadrantsRGBA[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// A 2x2 texture stretched over 128x64 gives each texel a 64x32 area. The four sample points are
// the centres of those areas, well away from the borders, so rounding at an edge can't change the
// result. Red is bottom left, green bottom right, blue top left and white top right.
void ExpectQuadrants(const std::vector<uint8_t>& pixels)
{
    ExpectPixel(&pixels[(size_t(16) * 128 + 32) * 4], 255, 0, 0, 255);
    ExpectPixel(&pixels[(size_t(16) * 128 + 96) * 4], 0, 255, 0, 255);
    ExpectPixel(&pixels[(size_t(48) * 128 + 32) * 4], 0, 0, 255, 255);
    ExpectPixel(&pixels[(size_t(48) * 128 + 96) * 4], 255, 255, 255, 255);
}

// Converts the texels as a single row, whatever shape they are uploaded in. That suits a 2x2
// upload because its two rows follow each other without padding: four RGB565 texels are 8 bytes
// either way.
std::vector<uint8_t> Encode(const uint8_t* rgba, int texels, int format)
{
    std::vector<uint8_t> out(size_t(GetTextureLevelSize(texels, 1, format)));
    ImageReference src, dst;
    // The image reference takes a writable pointer, hence the cast. The texels stay unchanged
    // because src is the source of the blit, its second argument.
    InitImageReference(src, texels, 1, texels * 4, kTexFormatRGBA32, const_cast<uint8_t*>(rgba));
    InitImageReference(dst, texels, 1, GetRowBytesFromWidthAndFormat(texels, format), format, out.data());
    EXPECT_TRUE(BlitImage(dst, src));
    return out;
}
}

TEST_F(GLESTextureTest, UploadedTextureDrawsInEveryUncompressedFormat)
{
    struct Case
    {
        int format;
        std::vector<uint8_t> bytes;
    };
    // The hand-written bytes spell out the order in memory: red is 255,255,0,0 with alpha first,
    // but 0,0,255,255 in BGRA. The RGB24 rows are 6 bytes long, which isn't a multiple of GL's
    // default unpack alignment of 4. With that alignment the second row would be read from byte 8
    // instead of 6, and the blue quadrant would come out white.
    const std::vector<Case> cases = {
        {kTexFormatRGBA32, std::vector<uint8_t>(kQuadrantsRGBA, kQuadrantsRGBA + 16)},
        // Converted on the CPU to RGBA32: the driver has no ARGB form.
        {kTexFormatARGB32, {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255}},
        {kTexFormatBGRA32, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}},
        {kTexFormatRGB24, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}},
        {kTexFormatRGB565, Encode(kQuadrantsRGBA, 4, kTexFormatRGB565)},
        {kTexFormatRGBA4444, Encode(kQuadrantsRGBA, 4, kTexFormatRGBA4444)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const TextureID id = NewTexture(2);
        // Taken after NewTexture, so the difference measured below comes from the upload alone.
        const int64_t before = device->GetTextureMemoryBytes();
        device->UploadTexture2D(id, 2, c.bytes.data(), int(c.bytes.size()), 2, 2, c.format, 1, 0, 0, 0, 0);
        // The size counted is that of the source format: 16 bytes for ARGB32, 12 for RGB24 and 8
        // for RGB565.
        EXPECT_EQ(GetRecordedTextureMemory(id), GetTextureLevelSize(2, 2, c.format));
        // The device's running total follows the upload and the deletion.
        EXPECT_EQ(device->GetTextureMemoryBytes(), before + GetTextureLevelSize(2, 2, c.format));
        Bind(id, 2);
        ExpectQuadrants(DrawAndRead(false));
        device->DeleteTexture(id);
        // Deletion has to clear the GL name, the recorded size and the share in the running total
        // together, or the next pass of the loop would start from a wrong total.
        EXPECT_EQ(device->GetGLTextureName(id), 0u);
        EXPECT_EQ(GetRecordedTextureMemory(id), 0);
        EXPECT_EQ(device->GetTextureMemoryBytes(), before);
    }
}

TEST_F(GLESTextureTest, SkippedAndOversizedLevelsMakeTheNextLevelTheFirst)
{
    // Level 0 (4x4) black, level 1 (2x2) the quadrants, level 2 (1x1) black.
    std::vector<uint8_t> data(size_t(CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 3)), 0);
    // Level 1 starts after the 4 * 4 * 4 = 64 bytes of level 0. The whole chain is 64 + 16 + 4 =
    // 84 bytes. With the other levels black, a picture of the quadrants can come from level 1
    // alone.
    std::memcpy(&data[64], kQuadrantsRGBA, 16);
    struct Case
    {
        int skip;
        int maxTextureSize;
    };
    // A reference to the shared capabilities, not a copy: changing the limit here affects the
    // device and any later test. That is why the real limit is put back straight after the upload,
    // before the checks.
    GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    const int realMax = caps.maxTextureSize;
    // The first case skips a level on request. The second requests no skip but lowers the size
    // limit to 2, so the 4x4 level is too large and the 2x2 level has to take its place.
    for (const Case& c : {Case{1, realMax}, Case{0, 2}})
    {
        SCOPED_TRACE(c.skip);
        caps.maxTextureSize = c.maxTextureSize;
        const TextureID id = NewTexture(2);
        device->UploadTexture2D(id, 2, data.data(), int(data.size()), 4, 4, kTexFormatRGBA32, 3, 0, c.skip, 0, 0);
        caps.maxTextureSize = realMax;
        // Every source level counts in the recorded size, uploaded or not.
        EXPECT_EQ(GetRecordedTextureMemory(id), 64 + 16 + 4);
        Bind(id, 2);
        ExpectQuadrants(DrawAndRead(false));
        device->DeleteTexture(id);
    }
}

TEST_F(GLESTextureTest, CubeFacesDrawInTheirDirections)
{
    const uint8_t faces[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                 {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    const TextureID id = NewTexture(4);
    // Each face is a single RGBA texel, so a face takes 4 bytes and the six, stored one after
    // another in the shader's column order, take 24.
    device->UploadTextureCube(id, &faces[0][0], 24, 4, 1, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(GetRecordedTextureMemory(id), 24);
    Bind(id, 4);
    const std::vector<uint8_t> pixels = DrawAndRead(true);
    for (int f = 0; f < 6; ++f)
    {
        SCOPED_TRACE(f);
        // The columns are about 21.3 pixels wide, so the integer start plus 10 falls near the
        // middle of each: 10, 31, 52, 74, 95 and 116. The row doesn't matter, since the shader
        // picks the face from uv.x alone.
        ExpectPixel(At(pixels, f * 128 / 6 + 10, 32), faces[f][0], faces[f][1], faces[f][2], 255);
    }
    device->DeleteTexture(id);
}

TEST_F(GLESTextureTest, SubRectangleUpdateConvertsAndKeepsTheRest)
{
    const TextureID id = NewTexture(2);
    device->UploadTexture2D(id, 2, kQuadrantsRGBA, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // Alpha comes first, so these bytes are opaque yellow. Uploaded without reordering they would
    // read as white with zero alpha, which the check below would catch.
    const uint8_t yellowARGB[4] = {255, 255, 255, 0};
    // Replaces the one texel at x 1, y 1, the top right one that was white. It shows at pixel (96,
    // 48), while red at (32, 16) proves that the rest of the level was kept.
    device->UploadTextureSubData2D(id, yellowARGB, 4, 0, 1, 1, 1, 1, kTexFormatARGB32, 0);
    Bind(id, 2);
    const std::vector<uint8_t> pixels = DrawAndRead(false);
    ExpectPixel(At(pixels, 32, 16), 255, 0, 0, 255);
    ExpectPixel(At(pixels, 96, 48), 255, 255, 0, 255);
    // A texture ID that was never uploaded has no name: nothing happens.
    const TextureID unknown = device->CreateTextureID();
    device->UploadTextureSubData2D(unknown, yellowARGB, 4, 0, 0, 0, 1, 1, kTexFormatARGB32, 0);
    EXPECT_EQ(device->GetGLTextureName(unknown), 0u);
    device->DeleteTexture(id);
}

TEST_F(GLESTextureTest, RefusedUploadsReportAndLeaveNoTexture)
{
    // Created without NewTexture on purpose: setting parameters already gives an ID a GL name, and
    // the check for name 0 after each refusal would then fail.
    const TextureID id = device->CreateTextureID();
    const uint8_t texels[16] = {};
    struct Case
    {
        const char* message;
        // Lambdas without captures convert to plain function pointers, so the device, the ID and
        // the texels are passed in as arguments.
        void (*upload)(GfxDevice&, TextureID, const uint8_t*);
    };
    // The first two cases pass exactly the 16 bytes their sizes need, so the dimension is the sole
    // reason to refuse them. The cube case needs 6 faces of 4 bytes, 24 in all, and is given 16.
    const Case cases[] = {
        {"3D textures are not supported by OpenGLES!",
         [](GfxDevice& d, TextureID t, const uint8_t* p) { d.UploadTexture3D(t, p, 16, 1, 1, 4, kTexFormatRGBA32, 1, 0); }},
        {"Incorrect texture dimension! (dimension = 3)",
         [](GfxDevice& d, TextureID t, const uint8_t* p) {
             d.UploadTexture2D(t, 3, p, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
         }},
        // Two levels of 2x2 RGBA need 20 bytes; 16 would be read past.
        {"smaller than its levels",
         [](GfxDevice& d, TextureID t, const uint8_t* p) {
             d.UploadTexture2D(t, 2, p, 16, 2, 2, kTexFormatRGBA32, 2, 0, 0, 0, 0);
         }},
        {"smaller than its levels",
         [](GfxDevice& d, TextureID t, const uint8_t* p) { d.UploadTextureCube(t, p, 16, 4, 1, kTexFormatRGBA32, 1, 0, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A new capture for each case, because two cases expect the same text and an earlier
        // message must not satisfy a later one.
        LogCapture log;
        c.upload(*device, id, texels);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(device->GetGLTextureName(id), 0u);
    }
}

TEST_F(GLESTextureTest, CompressedTextureUploadsNativelyOrWarnsOfItsFamily)
{
    // One DXT1 block: colour 0 pure red (5:6:5), every texel index 0.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const TextureID id = NewTexture(2);
    LogCapture log;
    device->UploadTexture2D(id, 2, block, 8, 4, 4, kTexFormatDXT1, 1, 0, 0, 0, 0);
    // The size is that of the 8-byte block even when the driver can't take DXT1 and the texture is
    // decompressed, so this check stands before the branch.
    EXPECT_EQ(GetRecordedTextureMemory(id), 8);
    if (!GetGLESCapabilities().formatSupported[kTexFormatDXT1])
    {
        EXPECT_TRUE(log.Contains("WARNING: DXT texture format is not supported, decompressing texture"));
        // Skipping returns from the test here, so the warning has to be checked first and the
        // drawing below runs just on drivers with native DXT1.
        GTEST_SKIP() << "driver without S3TC: decompression path only";
    }
    Bind(id, 2);
    ExpectPixel(At(DrawAndRead(false), 64, 32), 255, 0, 0, 255);
    device->DeleteTexture(id);
}

TEST_F(GLESTextureTest, UnitCacheSkipsRepeatedBindsUntilInvalidatedOrDeleted)
{
    const TextureID a = NewTexture(2);
    device->UploadTexture2D(a, 2, kQuadrantsRGBA, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // The same texture goes on units 0 and 3, which leaves unit 3 selected. Repeating unit 3 then
    // needs no GL call, and going back to unit 0 needs one, as the texture is still bound there.
    device->SetTexture(kShaderFragment, 0, 0, a, 2, 0.0f);
    device->SetTexture(kShaderFragment, 3, 0, a, 2, 0.0f);
    uint64_t before = GetGLESCallCount();
    device->SetTexture(kShaderFragment, 3, 0, a, 2, 0.0f);
    EXPECT_EQ(GetGLESCallCount(), before);
    device->SetTexture(kShaderFragment, 0, 0, a, 2, 0.0f);
    EXPECT_EQ(GetGLESCallCount(), before + 1); // the unit change only
    // The count is the highest used unit plus one, so units 0 and 3 give 4 although two units hold
    // a texture.
    EXPECT_EQ(device->GetTextureUnitsInUse(), 4);

    device->InvalidateState();
    EXPECT_EQ(device->GetTextureUnitsInUse(), 0);
    before = GetGLESCallCount();
    device->SetTexture(kShaderFragment, 0, 0, a, 2, 0.0f);
    // With the cache forgotten, neither the selected unit nor its texture is taken as known: one
    // call selects the unit and one binds.
    EXPECT_EQ(GetGLESCallCount(), before + 2);

    // Deleting resets every unit that held it: a new texture with the same GL name binds again.
    device->SetTexture(kShaderFragment, 3, 0, a, 2, 0.0f);
    // GL unbinds a deleted texture from the current context and may give its name to the next one.
    // If unit 3 still remembered the old name, binding b could be skipped as a repeat and the unit
    // would stay empty.
    device->DeleteTexture(a);
    const TextureID b = NewTexture(2);
    device->SetTexture(kShaderFragment, 3, 0, b, 2, 0.0f);
    GLint bound = 0;
    // This query reads the selected unit, which the SetTexture call above has left at unit 3.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), device->GetGLTextureName(b));
    device->DeleteTexture(b);
}

TEST_F(GLESTextureTest, SamplerSettingsFollowFilterWrapMipsAndAnisotropy)
{
    // Filter 0 is nearest, 1 bilinear and 2 trilinear; wrap 0 repeats and 1 clamps. Mips change
    // the minifying filter alone: 0 and 1 take the nearest level, and 2 blends between two levels.
    struct Case
    {
        int filter, wrap;
        bool mips;
        GLint min, mag, wrapMode;
    };
    const Case cases[] = {
        {0, 0, false, GL_NEAREST, GL_NEAREST, GL_REPEAT},
        {2, 1, false, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE}, // trilinear without mips is bilinear
        {0, 1, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE},
        {1, 0, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
        {2, 0, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT},
    };
    for (const Case& c : cases)
    {
        const TextureID id = device->CreateTextureID();
        device->SetTextureParams(id, 2, c.filter, c.wrap, 16, c.mips, 0);
        // Starts at -1 so that a query that wrote nothing could not pass for the expected 0.
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0); // unit 0 ends with no texture
        // Bound with a raw GL call because the parameter queries below read whatever texture is
        // bound to the selected unit.
        glBindTexture(GL_TEXTURE_2D, device->GetGLTextureName(id));
        GLint min = 0, mag = 0, wrapS = 0, wrapT = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(mag, c.mag);
        EXPECT_EQ(wrapS, c.wrapMode);
        EXPECT_EQ(wrapT, c.wrapMode);
        const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
        if (caps.hasAnisotropicFiltering)
        {
            GLfloat aniso = 0.0f;
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &aniso);
            // The 16 asked for above is cut to the driver's limit: with a limit of 8, the texture
            // holds 8.
            EXPECT_EQ(int(aniso), std::min(16, caps.maxAnisotropy));
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        // The raw binds above went past the device's cache, so the cache is dropped before the
        // device is used again.
        device->InvalidateState();
        device->DeleteTexture(id);
    }
}

TEST_F(GLESTextureTest, ReadbackConvertsIntoTheImageAtItsOffset)
{
    // The cleared colour is stored in 8-bit channels as about 64, 128 and 191, the numbers
    // compared below.
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    struct Case
    {
        int format;
        int width;
        int destX, destY;
    };
    // The first image is exactly as wide as the 4x4 rectangle. The others are 6 wide with an
    // offset, so the rows of the rectangle don't follow each other in memory and a wrong stride or
    // offset shows.
    for (const Case& c : {Case{kTexFormatRGBA32, 4, 0, 0}, Case{kTexFormatRGB24, 6, 1, 2}, Case{kTexFormatRGB565, 6, 2, 1},
                          Case{kTexFormatAlpha8, 6, 1, 1}, Case{kTexFormatARGB32, 6, 2, 2}})
    {
        SCOPED_TRACE(c.format);
        const int bpp = GetBytesFromTextureFormat(c.format);
        // The 0xAA fill marks bytes that were not written, which is how the check at the left of
        // the rectangle works.
        std::vector<uint8_t> pixels(size_t(c.width) * 6 * bpp, 0xAA);
        ImageReference image;
        InitImageReference(image, c.width, 6, c.width * bpp, c.format, pixels.data());
        ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 4, 4, c.destX, c.destY));
        // Back to RGBA to compare; the texel before the rectangle is untouched.
        std::vector<uint8_t> rgba(size_t(c.width) * 6 * 4);
        ImageReference asRGBA;
        InitImageReference(asRGBA, c.width, 6, c.width * 4, kTexFormatRGBA32, rgba.data());
        ASSERT_TRUE(BlitImage(asRGBA, image));
        // The far corner of the rectangle, which is right only if offset, size and row length all
        // are. For RGB24 at offset (1, 2) it is column 4 of row 5, so byte (5 * 6 + 4) * 4 = 136.
        const uint8_t* inside = &rgba[(size_t(c.destY + 3) * c.width + c.destX + 3) * 4];
        if (c.format == kTexFormatAlpha8)
        {
            // Alpha8 keeps just the alpha channel, which was cleared to 1, so the colour channels
            // say nothing here.
            EXPECT_EQ(inside[3], 255);
        }
        else
        {
            // Widening 565 fills the new low bits with zeros: up to one 5-bit
            // (6-bit) step below the stored value.
            EXPECT_NEAR(inside[0], 64, c.format == kTexFormatRGB565 ? 8 : 1);
            EXPECT_NEAR(inside[1], 128, c.format == kTexFormatRGB565 ? 4 : 1);
            // The widest gap is in this channel: 191 is stored as 23 in five bits and widens to 23
            // * 8 = 184, which is 7 below and within the tolerance of 8.
            EXPECT_NEAR(inside[2], 191, c.format == kTexFormatRGB565 ? 8 : 1);
        }
        if (c.destX > 0)
        {
            // Looks at the image in its own format, before conversion. For RGB24 at offset (1, 2)
            // it is byte 2 * 6 * 3 = 36, the start of the texel left of the rectangle's first row.
            EXPECT_EQ(pixels[size_t(c.destY) * c.width * bpp + size_t(c.destX - 1) * bpp], 0xAA);
        }
    }
    // Formats without a read form and rectangles outside the image are refused, nothing written.
    std::vector<uint8_t> pixels(4 * 4 * 2, 0xAA);
    ImageReference image;
    InitImageReference(image, 4, 4, 8, kTexFormatRGBA4444, pixels.data());
    EXPECT_FALSE(device->ReadbackImage(image, 0, 0, 4, 4, 0, 0));
    // Reuses the same buffer as a 2x2 RGBA32 image of 16 bytes, too small for the 4x4 rectangle.
    // The count below covers all 32 bytes and so both refusals.
    InitImageReference(image, 2, 2, 8, kTexFormatRGBA32, pixels.data());
    EXPECT_FALSE(device->ReadbackImage(image, 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xAA), 32);
}

TEST_F(GLESTextureTest, ThreadableDeviceRefusesMainThreadShadersAndReloadsAllKinds)
{
    ProgramKindEntry* programs[kShaderTypeCount] = {};
    {
        LogCapture log;
        device->SetShadersMainThread(programs, nullptr);
        EXPECT_TRUE(log.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    }
    // Static so that the hooks can append to it without capturing anything. It outlives the test,
    // so it is emptied first in case the test runs more than once in a process.
    static std::string order;
    order.clear();
    TextureReloaderSlot().Fill([] { order += "T"; });
    ShaderReloaderSlot().Fill([] { order += "S"; });
    RenderTextureReloaderSlot().Fill([] { order += "R"; });
    device->ReloadResources();
    // The order is part of the contract checked here: textures, then shaders, then render
    // textures.
    EXPECT_EQ(order, "TSR");
    // The slots are reached through global functions and outlive the test, so the hooks are
    // removed to keep later reloads from calling them.
    for (HookSlot<GraphicsResourceReloader>* slot : {&TextureReloaderSlot(), &ShaderReloaderSlot(), &RenderTextureReloaderSlot()})
        slot->Clear();
    EXPECT_EQ(device->CreateGPUSkinningInfo(), nullptr);
    EXPECT_EQ(device->CreateComputeProgram(nullptr, 0), nullptr);
}

TEST_F(GLESTextureTest, CubeRenderSurfaceFacesAreRenderedAndSampled)
{
    const uint8_t faces[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    const TextureID id = device->CreateTextureID();
    RenderSurfaceHandle cube = device->CreateRenderColorSurface(id, 8, 8, 1, 1, 4, 0, 0);
    ASSERT_NE(cube, nullptr);
    RenderSurfaceHandle noDepth = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 0, 0);
    for (int f = 0; f < 6; ++f)
    {
        // The last argument picks the cube face. Each face needs its own framebuffer, so the six
        // passes leave six entries in the cache.
        device->SetRenderTargets(1, &cube, noDepth, 0, f);
        device->ApplyRenderTargets();
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        const float color[4] = {faces[f][0] / 255.0f, faces[f][1] / 255.0f, faces[f][2] / 255.0f, 1.0f};
        device->Clear(kGfxClearColor, color, 1.0f, 0);
    }
    EXPECT_EQ(device->GetFramebufferCacheSize(), 6);
    // Face numbers outside 0-5 attach the nearest face.
    device->SetRenderTargets(1, &cube, noDepth, 0, 9);
    const float magenta[4] = {1, 0, 1, 1};
    device->Clear(kGfxClearColor, magenta, 1.0f, 0);

    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    // The cube has to stop being the render target before it is sampled: GL leaves reading a
    // texture that is attached to the current framebuffer undefined.
    device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, 0);
    Bind(id, 4);
    // This ID never went through NewTexture. GL's initial minifying filter needs mip levels, and a
    // cube with just its first level would count as incomplete and sample as black. The call acts
    // on the cube that Bind has just put on the selected unit, so it must follow Bind.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    const std::vector<uint8_t> pixels = DrawAndRead(true);
    for (int f = 0; f < 6; ++f)
    {
        SCOPED_TRACE(f);
        ExpectPixel(At(pixels, f * 128 / 6 + 10, 32), faces[f][0], faces[f][1], faces[f][2], 255);
    }
    device->DestroyRenderSurface(cube);
    device->DestroyRenderSurface(noDepth);
    // Destroying the surfaces also drops the framebuffers that referred to them, so no cached
    // entry is left pointing at a deleted texture.
    EXPECT_EQ(device->GetFramebufferCacheSize(), 0);
    EXPECT_EQ(device->GetGLTextureName(id), 0u);
}

TEST_F(GLESTextureTest, DepthTextureSurfaceIsClearedAndSampled)
{
    if (!GetGLESCapabilities().hasDepthTexture)
        GTEST_SKIP() << "driver without depth textures";
    const TextureID colorID = device->CreateTextureID();
    const TextureID depthID = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(colorID, 16, 16, 4, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(depthID, 16, 16, 4, 2, 2, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    // Four samples are requested for both surfaces, and the result is cut to the driver's limit
    // but never below 1: a limit of 0 still gives 1.
    EXPECT_EQ(color->samples, std::max(1, std::min(4, GetGLESCapabilities().maxSamples)));
    device->SetRenderTargets(1, &color, depth, 0, 0);
    device->ApplyRenderTargets();
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    device->SetViewport(0, 0, 16, 16);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 0.25f, 0);

    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, 0);
    Bind(depthID, 2);
    const std::vector<uint8_t> pixels = DrawAndRead(false);
    // Sampling the depth texture returns the depth in red, and 0.25 * 255 is about 64. The
    // tolerance of 2 leaves room for the rounding of the stored depth.
    EXPECT_NEAR(At(pixels, 64, 32)[0], 64, 2);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    EXPECT_EQ(device->GetGLTextureName(depthID), 0u);
}

TEST_F(GLESTextureTest, RenderTextureFormatsFollowTheProbe)
{
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    // Render texture formats are plain numbers, passed as the seventh argument of
    // CreateRenderColorSurface: 0 is ARGB32 and 4 is RGB565. Format 8 is reported as unsupported
    // here, which is why it serves for the refused surface below.
    EXPECT_TRUE(caps.renderTextureFormatSupported[0]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[4]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[8]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[10]);
    // An unsupported format gives no surface.
    EXPECT_EQ(device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 1, 2, 8, 0), nullptr);
    RenderSurfaceHandle rgb565 = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 1, 2, 4, 0);
    ASSERT_NE(rgb565, nullptr);
    RenderSurfaceHandle back = device->GetBackBufferDepthSurface();
    device->SetRenderTargets(1, &rgb565, back, 0, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    device->DestroyRenderSurface(rgb565);
}

TEST_F(GLESTextureTest, ProgramValuesAndTexturesComeFromThePackedStream)
{
    const char program[] =
        "!!GLES\n"
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "uniform mat4 glstate_matrix_mvp;\n"
        "varying vec2 uv;\n"
        "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "varying vec2 uv;\n"
        "uniform sampler2D _MainTex;\n"
        "uniform vec4 _Tint;\n"
        "void main() { gl_FragColor = texture2D(_MainTex, uv) * _Tint; }\n"
        "#endif\n";
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> gpu(device->CreateGpuProgram(program, output));
    ASSERT_NE(gpu, nullptr);
    GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(*gpu);
    GpuProgramParameters& params = *output.parameters;
    ASSERT_EQ(params.GetTextureParams().size(), 1u);

    const TextureID id = NewTexture(2);
    device->UploadTexture2D(id, 2, kQuadrantsRGBA, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    Tintscript::PropertySheet sheet;
    // Green is halved by the tint, so green 255 becomes 128 and white becomes 255, 128, 255, while
    // red is unchanged. This tells the tint's effect apart from the plain texture.
    sheet.SetVector(GetFastPropertyNameID("_Tint"), Vector4f(1.0f, 0.5f, 1.0f, 1.0f));
    sheet.SetTextureFromHandle(GetFastPropertyNameID("_MainTex"), id, 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
    std::vector<uint8_t> values(size_t(params.GetValuesSize()));
    // The returned pointer is the end of what was written. It has to match the buffer's end
    // exactly, since the buffer was sized by GetValuesSize: a shorter stream would leave gaps and
    // a longer one would overrun.
    EXPECT_EQ(params.PrepareValues(&sheet, values.data(), values.data(), nullptr), values.data() + values.size());

    device->SetTexture(kShaderFragment, 0, 0, 0, 2, 0.0f); // unit 0 empty until the draw binds it
    device->SetProgram(&glsl, &params, values.data());
    device->BeforeDrawCall();
    const GLint position = glGetAttribLocation(glsl.GetGLProgram(0), "_glesVertex");
    ASSERT_GE(position, 0);
    // The corners are already clip positions and the test sets no matrix, so the expected
    // quadrants also depend on glstate_matrix_mvp being the identity.
    static const float quad[16] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
    // With no array buffer bound, GL takes the attribute pointer as an address in client memory.
    // With one bound, the same value would be read as an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLuint(position), 4, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(GLuint(position));
    glViewport(0, 0, 128, 64);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(GLuint(position));
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, 128, 64);
    ExpectPixel(At(pixels, 32, 16), 255, 0, 0, 255);
    ExpectPixel(At(pixels, 96, 16), 0, 128, 0, 255);
    ExpectPixel(At(pixels, 96, 48), 255, 128, 255, 255);
    // Takes the program, its parameters and the value stream out of the device before the locals
    // that own them go out of scope.
    device->SetProgram(nullptr, nullptr);
    device->InvalidateState();
    device->DeleteTexture(id);
}

TEST_F(GLESTextureTest, DefaultRenderTextureFormatsFollowTheTargetAndSupport)
{
    // The headless back buffer has 8-bit channels: ARGB32 (0).
    EXPECT_EQ(device->GetBackBufferColorFormat(), 0);
    EXPECT_EQ(device->GetDefaultRTFormat(), 0);
    // HDR uses format 2 where the driver can render to it, and otherwise falls back to the
    // ordinary default, 0.
    EXPECT_EQ(device->GetDefaultHDRRTFormat(), GetGLESCapabilities().renderTextureFormatSupported[2] ? 2 : 0);
    RenderSurfaceHandle rgb565 = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 1, 2, 4, 0);
    ASSERT_NE(rgb565, nullptr);
    device->SetRenderTargets(1, &rgb565, device->GetBackBufferDepthSurface(), 0, 0);
    // The default follows the current colour target, so rendering to the RGB565 surface changes it
    // to 4. Destroying that surface while it is the target brings the default back to 0, as
    // checked last.
    EXPECT_EQ(device->GetDefaultRTFormat(), 4);
    device->DestroyRenderSurface(rgb565);
    EXPECT_EQ(device->GetDefaultRTFormat(), 0);
}

TEST_F(GLESTextureTest, TextureCombinersBindStagesFromTheSheetAndDropTheProgram)
{
    // The stages and the three fixed inputs must fit the vertex attributes.
    const int attributes = GetGLESCapabilities().maxVertexAttribs;
    const std::vector<TextureCombinerStage> many(static_cast<size_t>(attributes));
    // The limit is strict: stages plus three must stay below the attribute count. With 16
    // attributes 13 stages are refused, although 13 + 3 = 16, and 12 is the most allowed. The
    // check for ten stages further down follows the same rule.
    TextureCombiners* tooMany = device->CreateTextureCombiners(attributes - 3, many.data(), nullptr);
    EXPECT_EQ(tooMany, nullptr);

    const TextureID first = NewTexture(2);
    const TextureID second = NewTexture(2);
    device->UploadTexture2D(first, 2, kQuadrantsRGBA, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    device->UploadTexture2D(second, 2, kQuadrantsRGBA, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    Tintscript::PropertySheet sheet;
    sheet.SetTextureFromHandle(GetFastPropertyNameID("_StageA"), first, 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
    sheet.SetTextureFromHandle(GetFastPropertyNameID("_StageB"), second, 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
    sheet.SetVector(GetFastPropertyNameID("_StageColor"), Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    sheet.SetFloat(GetFastPropertyNameID("_StageAlpha"), 0.125f);

    TextureCombinerStage stages[2];
    stages[0].textureNameID = GetFastPropertyNameID("_StageA");
    stages[0].colorCombiner = 0x1234;
    stages[0].alphaCombiner = 0x56;
    // A constant colour can come from the sheet as a whole vector, as here, or component by
    // component. Stage 1 below mixes a fixed 1.0 in component 0 with a named float in component 3,
    // and the components it leaves unset resolve to 0.
    stages[0].constantColor.nameID = GetFastPropertyNameID("_StageColor");
    stages[1].textureNameID = GetFastPropertyNameID("_StageB");
    stages[1].colorCombiner = 7;
    stages[1].constantColor.components[0].constant = 1.0f;
    stages[1].constantColor.components[3].nameID = GetFastPropertyNameID("_StageAlpha");
    TextureCombiners* combiners = device->CreateTextureCombiners(2, stages, &sheet);
    ASSERT_NE(combiners, nullptr);

    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> gpu(
        device->CreateGpuProgram("!!GLES\n#ifdef VERTEX\nvoid main(){gl_Position=vec4(0.0);}\n#endif\n"
                                 "#ifdef FRAGMENT\nvoid main(){gl_FragColor=vec4(1.0);}\n#endif\n",
                                 output));
    // A program is made active first so that setting the combiners has something to drop. Unit 3
    // is touched for a similar reason: the units in use must shrink to the two stages.
    device->SetProgram(static_cast<GlslGpuProgramGLES*>(gpu.get()), output.parameters.get());
    device->SetTexture(kShaderFragment, 3, 3, 0, 2, 0.0f);
    device->SetTextureCombiners(combiners, &sheet);

    EXPECT_FALSE(device->IsShaderActive(kShaderFragment));
    EXPECT_EQ(device->GetTextureUnitsInUse(), 2);
    EXPECT_EQ(device->GetActiveTextureUnit(), 0);
    for (int unit = 0; unit < 2; ++unit)
    {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), device->GetGLTextureName(unit == 0 ? first : second));
    }
    // Goes back to the unit the device believes is selected. Left on unit 1, a later SetTexture
    // for unit 0 could skip the unit change and bind to the wrong unit.
    glActiveTexture(GL_TEXTURE0);
    const TextureUnitState& a = device->GetTextureUnit(0);
    const TextureUnitState& b = device->GetTextureUnit(1);
    EXPECT_EQ(a.colorCombiner, 0x1234);
    EXPECT_EQ(a.alphaCombiner, 0x56);
    EXPECT_FLOAT_EQ(a.envColor[2], 0.75f);
    EXPECT_EQ(b.colorCombiner, 7);
    EXPECT_FLOAT_EQ(b.envColor[0], 1.0f);
    EXPECT_FLOAT_EQ(b.envColor[1], 0.0f);
    EXPECT_FLOAT_EQ(b.envColor[3], 0.125f);

    // The pointer is passed by reference and set to null, so the variable can be used again below.
    device->DeleteTextureCombiners(combiners);
    EXPECT_EQ(combiners, nullptr);

    // More stages than fit the resolver's stack arrays.
    std::vector<TextureCombinerStage> ten(10);
    for (size_t i = 0; i < ten.size(); ++i)
    {
        // Textures alternate and each stage has its own combiner number and constant, so a stage
        // resolved into the wrong place gives a wrong value.
        ten[i].textureNameID = GetFastPropertyNameID(i % 2 ? "_StageB" : "_StageA");
        ten[i].colorCombiner = uint32_t(100 + i);
        ten[i].constantColor.components[1].constant = float(i);
    }
    combiners = device->CreateTextureCombiners(int(ten.size()), ten.data(), &sheet);
    EXPECT_EQ(combiners != nullptr, attributes > 13);
    if (combiners != nullptr)
    {
        device->SetTextureCombiners(combiners, &sheet);
        // Stages beyond the driver's texture units are not applied. With 8 units the last one is
        // unit 7, with combiner 107 and a constant of 7.
        const int units = std::min(10, GetGLESCapabilities().maxTextureUnits);
        EXPECT_EQ(device->GetTextureUnitsInUse(), units);
        EXPECT_EQ(device->GetTextureUnit(units - 1).colorCombiner, 100 + units - 1);
        EXPECT_FLOAT_EQ(device->GetTextureUnit(units - 1).envColor[1], float(units - 1));
        device->DeleteTextureCombiners(combiners);
    }
    device->DeleteTexture(first);
    device->DeleteTexture(second);
}
