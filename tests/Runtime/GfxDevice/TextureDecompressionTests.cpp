// The ETC2 and EAC decoder against Mesa: a GLES 3 context takes the same blocks
// with glCompressedTexImage2D and reads them back through a framebuffer; every
// byte must agree. Random blocks and blocks built for each mode. The other
// compressed formats are refused.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <random>
#include <vector>
#include "tests/Support/HeadlessGLContext.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
// Replaces bits high down to low, both included and counted from bit 0 of the 64-bit word, and
// keeps the rest. SetBits(0, 58, 56, 3) builds the mask 7 << 56 and returns 3 << 56; value bits
// that do not fit the range are masked off. The range may span at most 63 bits, as a shift by 64
// is undefined.
uint64_t SetBits(uint64_t v, int high, int low, uint64_t value)
{
    const uint64_t mask = ((uint64_t(1) << (high - low + 1)) - 1) << low;
    return (v & ~mask) | ((value << low) & mask);
}

// Writes eight bytes with bits 63 to 56 in out[0], the order in which ETC2 and EAC store a block,
// so the bit numbers used by ColorBlock hold whatever the host's byte order.
void StoreBigEndian(uint64_t v, uint8_t* out)
{
    for (int i = 7; i >= 0; --i, v >>= 8)
        out[i] = uint8_t(v);
}

// T, H and planar have no field of their own in a block. With bit 33 set, a decoder adds a signed
// 3-bit delta to each 5-bit base, and the first of red, green and blue whose sum leaves 0 to 31
// picks T, H or planar in that order; no overflow means differential.
enum class Mode
{
    Random,
    Individual,
    Differential,
    T,
    H,
    Planar,
    PunchAll
};

// A colour block forced into one mode; the rest of its bits random.
uint64_t ColorBlock(std::mt19937_64& random, Mode mode)
{
    uint64_t v = random();
    switch (mode)
    {
    case Mode::Random:
        break;
    case Mode::Individual:
        v = SetBits(v, 33, 33, 0);
        break;
    case Mode::Differential:
        // The three bases are kept between 8 and 23. Deltas run from -4 to 3, so the sums stay
        // between 4 and 26 and no channel can overflow into another mode.
        v = SetBits(v, 33, 33, 1);
        v = SetBits(v, 63, 59, 8 + (random() % 16));
        v = SetBits(v, 55, 51, 8 + (random() % 16));
        v = SetBits(v, 47, 43, 8 + (random() % 16));
        break;
    case Mode::T:
        // Red overflows: base 31 plus delta 3 is 34. Red is tested first, so the random green and
        // blue cannot change the mode.
        v = SetBits(SetBits(SetBits(v, 33, 33, 1), 63, 59, 31), 58, 56, 3);
        break;
    case Mode::H:
        // Red must stay in range here (0 + 0), or the block would be T; green then overflows with
        // 31 + 3.
        v = SetBits(SetBits(SetBits(v, 33, 33, 1), 63, 59, 0), 58, 56, 0);
        v = SetBits(SetBits(v, 55, 51, 31), 50, 48, 3);
        break;
    case Mode::Planar:
        // Red and green both sum to 4 and stay in range, so the test reaches blue, which overflows
        // with 31 + 3.
        v = SetBits(SetBits(SetBits(v, 33, 33, 1), 63, 59, 4), 58, 56, 0);
        v = SetBits(SetBits(v, 55, 51, 4), 50, 48, 0);
        v = SetBits(SetBits(v, 47, 43, 31), 42, 40, 3);
        break;
    case Mode::PunchAll:
        // Not opaque, every index 2 (most significant plane set, least clear).
        v = SetBits(v, 33, 33, 0);
        v = SetBits(SetBits(v, 31, 16, 0xFFFF), 15, 0, 0);
        break;
    }
    return v;
}

// Ties the engine's format number to the GL enum for the same data, so both decoders read
// identical bytes. blockBytes is 16 where an alpha block precedes the colour block, else 8.
struct FormatCase
{
    int format;
    GLenum internal;
    int blockBytes;
};

class ETC2DecodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a platform already set in the environment. It has to come
        // before the context is made, since EGL reads the variable when it picks its display.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context.reset(new HeadlessGLContext(3, 16, 16));
        // A skip in SetUp also keeps the test body from running, so tests of this fixture can
        // count on a valid context.
        if (!context->IsValid())
            GTEST_SKIP() << "no EGL context: " << context->Error();
    }

    // Mesa's decode of a width x height image of blocks, as RGBA bytes: each texel
    // fetched exactly into an RGBA8 target of the same size.
    std::vector<uint8_t> MesaDecode(GLenum internal, const std::vector<uint8_t>& blocks, int width, int height)
    {
        // The quad covers the viewport and the shader fetches at gl_FragCoord, whose centre (x +
        // 0.5, y + 0.5) truncates to texel (x, y). No filtering, scaling or flip takes place, so
        // row 0 of the blocks comes back as row 0 of the pixels, and an 8-bit value survives the
        // trip through float unchanged.
        GLuint texture = 0, target = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GLsizei(blocks.size()), blocks.data());
        // The checks here are EXPECT and not ASSERT because a fatal gtest check can only be used
        // in a function that returns void.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The default minifying filter wants mip levels. With level 0 alone the texture would be
        // incomplete and the fetch would not give its texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

        static const char* const kVertex = "#version 300 es\nin vec2 pos;\nvoid main() { gl_Position = vec4(pos, 0.0, 1.0); }\n";
        static const char* const kFragment =
            "#version 300 es\nprecision highp float;\nuniform highp sampler2D tex;\nout vec4 color;\n"
            "void main() { color = texelFetch(tex, ivec2(gl_FragCoord.xy), 0); }\n";
        const GLuint program = glCreateProgram();
        for (const auto& stage :
             {std::make_pair(GLenum(GL_VERTEX_SHADER), kVertex), std::make_pair(GLenum(GL_FRAGMENT_SHADER), kFragment)})
        {
            const GLuint shader = glCreateShader(stage.first);
            glShaderSource(shader, 1, &stage.second, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            // A shader attached to a program is only flagged for deletion here; it lives until the
            // program is deleted below.
            glDeleteShader(shader);
        }
        // An attribute binding takes effect at the next link, so it has to come before
        // glLinkProgram. Index 0 matches the vertex pointer set up further down.
        glBindAttribLocation(program, 0, "pos");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        // The target was bound to this unit when it was created. Without binding the source again
        // the shader would sample the very texture it draws into.
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(glGetUniformLocation(program, "tex"), 0);
        static const float kQuad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // With no buffer bound, the pointer below is read as client memory at draw time; kQuad is
        // static, so it is still there.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
        glEnableVertexAttribArray(0);
        glViewport(0, 0, width, height);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glDisableVertexAttribArray(0);
        glUseProgram(0);
        glDeleteProgram(program);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glDeleteTextures(1, &texture);
        return pixels;
    }

    // Decodes the same blocks both ways and stops at the first texel that differs. The ASSERTs
    // leave this helper only, so the caller's loop goes on with its next mode.
    void ExpectSameAsMesa(const FormatCase& c, const std::vector<uint8_t>& blocks, int width, int height)
    {
        const std::vector<uint8_t> mesa = MesaDecode(c.internal, blocks, width, height);
        // Filled with 0xEE so that a texel the decoder forgot to write is unlikely to match.
        std::vector<uint8_t> ours(mesa.size(), 0xEE);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, width, height, 0, blocks.data(), width, height, ours.data()));
        for (size_t i = 0; i < mesa.size(); i += 4)
        {
            // For the message: in a 64-wide image texel 300 is at 44,4, which lies in block (4 /
            // 4) * 16 + 44 / 4 = 27. The block formula relies on a width that is a multiple of 4.
            const int texel = int(i / 4);
            ASSERT_EQ(std::vector<uint8_t>(ours.begin() + long(i), ours.begin() + long(i) + 4),
                      std::vector<uint8_t>(mesa.begin() + long(i), mesa.begin() + long(i) + 4))
                << "format " << c.format << " texel " << texel % width << "," << texel / width << " block "
                << (texel / width / 4) * (width / 4) + (texel % width) / 4;
        }
    }

    std::unique_ptr<HeadlessGLContext> context;
};

// The RGB format stores no alpha. GL samples it as 1, which reads back as 255, so the decoder has
// to write 255 there to agree.
const FormatCase kFormats[] = {
    {kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 8},
    {kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8},
    {kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 16},
};
}

TEST_F(ETC2DecodeTest, EveryModeDecodesAsMesaDoes)
{
    // PunchAll makes transparent texels in the punch-through format alone. For the other two
    // formats a clear bit 33 means individual mode, so the same block is an individual one with a
    // constant index.
    const Mode modes[] = {Mode::Individual, Mode::Differential, Mode::T, Mode::H, Mode::Planar, Mode::PunchAll, Mode::Random};
    for (const FormatCase& c : kFormats)
    {
        SCOPED_TRACE(c.format);
        // The seed depends on the format alone, so a failing block comes up again on the next run.
        std::mt19937_64 random(uint64_t(c.format) * 7919);
        // 16x16 blocks per mode (a 64x64 image), then a random one of 256 blocks.
        for (Mode mode : modes)
        {
            // Bit 33 is the opaque flag in that format, so clearing it would not select a mode.
            if (mode == Mode::Individual && c.format == kTexFormatETC2_RGBA1)
                continue; // punch-through blocks have no individual mode
            std::vector<uint8_t> blocks;
            for (int b = 0; b < 256; ++b)
            {
                uint8_t bytes[16];
                if (c.blockBytes == 16)
                {
                    uint64_t alpha = random();
                    // This hits the first block in each row of sixteen and leaves the other
                    // fifteen with a random multiplier.
                    if (b % 16 == 0)
                        alpha = SetBits(alpha, 55, 52, 0); // multiplier 0: the base everywhere
                    StoreBigEndian(alpha, bytes);
                }
                // The colour half is the last eight bytes: offset 0 in an 8-byte block, offset 8
                // behind the alpha half in a 16-byte one.
                StoreBigEndian(ColorBlock(random, mode), bytes + c.blockBytes - 8);
                blocks.insert(blocks.end(), bytes, bytes + c.blockBytes);
            }
            ExpectSameAsMesa(c, blocks, 64, 64);
        }
    }
}

TEST_F(ETC2DecodeTest, PunchThroughIndexTwoIsTransparentBlack)
{
    // The fixed seed gives the same base colours on each run; none of them may show in the output.
    std::mt19937_64 random(3);
    uint8_t block[8];
    StoreBigEndian(ColorBlock(random, Mode::PunchAll), block);
    std::vector<uint8_t> out(64, 0xEE);
    DecompressETC2RGBA1(out.data(), block, 4, 4, 4, 4);
    // The colour bytes must be 0 along with alpha. The 0xEE fill tells a written zero from a texel
    // left alone.
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0));
}

TEST(ETC2Decode, ImagesAreClippedToTheDestination)
{
    // A 6x6 image has 2x2 blocks; only the 6x6 texels land, rows 6 apart.
    std::vector<uint8_t> blocks(32, 0);
    // Four spare bytes follow the 144 of the image, so a write past the last texel can be seen.
    std::vector<uint8_t> out(6 * 6 * 4 + 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 6, 6, 0, blocks.data(), 6, 6, out.data()));
    // Zero blocks are valid opaque ones, so an alpha of 255 shows that the texel was written; one
    // that was skipped would still hold 0xEE.
    for (size_t i = 0; i < 6 * 6 * 4; i += 4)
        EXPECT_EQ(out[i + 3], 255) << i / 4;
    EXPECT_EQ(out[6 * 6 * 4], 0xEE);
}

TEST(ETC2Decode, OtherCompressedFormatsAreRefused)
{
    // One output buffer serves the whole loop, since a refusal must leave it untouched and that is
    // checked after each format.
    std::vector<uint8_t> blocks(64, 0x33), out(64, 0xEE);
    for (int format : {int(kTexFormatDXT1), int(kTexFormatDXT5), int(kTexFormatETC_RGB4), 48, int(kTexFormatATC_RGB4),
                       int(kTexFormatEAC_R), int(kTexFormatRGBA32)})
    {
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, 0, blocks.data(), 4, 4, out.data())) << format;
        EXPECT_EQ(out, std::vector<uint8_t>(64, 0xEE));
    }
}

namespace
{
// The PVRTC decoder against the independent Python reference decoder.
class PVRTCDecodeTest : public ::testing::Test
{
protected:
    // mkdtemp writes the unique name over the X characters, so pattern has to be a writable array
    // and is copied to folder only afterwards.
    void SetUp() override
    {
        char pattern[] = "/tmp/norva-pvrtc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // Passes the blocks to the script in a file and reads its RGBA bytes back from another. Both
    // names are the same for each call, so later cases overwrite earlier ones; the folder goes in
    // TearDown.
    std::vector<uint8_t> Reference(int bits, int width, int height, const std::vector<uint8_t>& blocks)
    {
        const std::string in = folder + "/blocks", out = folder + "/rgba";
        FILE* file = std::fopen(in.c_str(), "wb");
        std::fwrite(blocks.data(), 1, blocks.size(), file);
        // Closing flushes the buffered bytes; the script started below would otherwise find a
        // short or empty file.
        std::fclose(file);
        const std::string command = std::string(NORVA_PYTHON) + " " + NORVA_PVRTC_REFERENCE + " " + std::to_string(bits) + " " +
                                    std::to_string(width) + " " + std::to_string(height) + " " + in + " " + out;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        file = std::fopen(out.c_str(), "rb");
        if (file == nullptr)
            return {};
        // A short read fails the test, which catches a script that worked with a different size.
        EXPECT_EQ(std::fread(rgba.data(), 1, rgba.size(), file), rgba.size());
        std::fclose(file);
        return rgba;
    }

    std::string folder;
};
}

TEST_F(PVRTCDecodeTest, BlocksDecodeAsTheReferenceDoes)
{
    const struct
    {
        int format, bits, width, height;
    } cases[] = {{kTexFormatPVRTC_RGBA4, 4, 8, 8},  {kTexFormatPVRTC_RGB4, 4, 4, 4},   {kTexFormatPVRTC_RGBA4, 4, 16, 8},
                 {kTexFormatPVRTC_RGBA2, 2, 16, 8}, {kTexFormatPVRTC_RGB2, 2, 16, 16}, {kTexFormatPVRTC_RGBA2, 2, 32, 8}};
    std::mt19937_64 random(42);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // A PVRTC block is 8 bytes either way: 8x4 texels at two bits each, 4x4 at four.
        const int blockWidth = c.bits == 2 ? 8 : 4;
        // Colours are blended between neighbouring blocks, so an image holds at least 2x2 of them.
        // The 4x4 case at four bits would fit in one block but takes four, 32 bytes.
        const int count = std::max(2, c.width / blockWidth) * std::max(2, c.height / 4);
        // The reference gets this many blocks, so the engine's own size rule has to agree before
        // its decoder reads them.
        ASSERT_EQ(count * 8, CalculateImageSize(c.width, c.height, c.format));
        std::vector<uint8_t> blocks(size_t(count) * 8);
        for (int b = 0; b < count; ++b)
        {
            const uint64_t v = random();
            // The lowest byte goes first by shifting, which gives the same blocks on a host of
            // either byte order.
            for (int i = 0; i < 8; ++i)
                blocks[size_t(b) * 8 + size_t(i)] = uint8_t(v >> (8 * i));
        }
        // The first block: punch-through mode, translucent colours, all modulation 2.
        blocks[0] = blocks[1] = blocks[2] = blocks[3] = 0xAA;
        // Bit 0 of byte 4 is the block's modulation mode flag. The bytes of 0xAA before it hold 2
        // in each two-bit field.
        blocks[4] |= 1;
        // The top bits of bytes 5 and 7 are the opaque flags of the block's two colours; clearing
        // them selects the layouts that carry alpha.
        blocks[5] &= 0x7F;
        blocks[7] &= 0x7F;
        const std::vector<uint8_t> expected = Reference(c.bits, c.width, c.height, blocks);
        std::vector<uint8_t> ours(expected.size(), 0xEE);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, c.width, c.height, 0, blocks.data(), c.width, c.height, ours.data()));
        for (size_t i = 0; i < ours.size(); i += 4)
        {
            ASSERT_EQ(std::vector<uint8_t>(ours.begin() + long(i), ours.begin() + long(i) + 4),
                      std::vector<uint8_t>(expected.begin() + long(i), expected.begin() + long(i) + 4))
                << "texel " << (i / 4) % size_t(c.width) << "," << (i / 4) / size_t(c.width);
        }
        // At four bits per texel the mode flag turns modulation 2 into a transparent texel. At two
        // bits the same flag selects interpolated modulation, so there is no punch-through to
        // check.
        if (c.bits == 4)
        {
            EXPECT_EQ(ours[3], 0); // punched through
        }
    }
}
