// PNG and JPEG through textures, checked against outside tools: pngcheck and
// PIL read what the encoders write, PIL and cjpeg make the files the loader
// reads, djpeg gives the pixels a JPEG must load as.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>
#include "Runtime/GfxDevice/ImageCodecs.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/ImageConversion.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// A file that cannot be opened gives an empty vector, not an error. Callers notice through the
// size check or the failed load that follows.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces what was there. The stream closes on return, so an outside tool started next sees the
// whole file.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// PIL writes no gamma chunk: add_gamma inserts one after the header.
const char kAddGamma[] =
    "import struct, zlib\n"
    "from PIL import Image\n"
    "def add_gamma(path, gamma):\n"
    "    data = open(path, 'rb').read()\n"
    "    body = b'gAMA' + struct.pack('>I', int(round(gamma * 100000)))\n"
    "    chunk = struct.pack('>I', 4) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)\n"
    "    open(path, 'wb').write(data[:33] + chunk + data[33:])\n";

// Fixture for tests that exchange files with outside tools. Each test gets a folder of its own,
// where scripts and images are written, tools run by relative name and results are read back; the
// folder goes away with the test.
class ImageConversionTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // A writable array, because mkdtemp puts the final name over the X characters in place.
        char pattern[] = "/tmp/norva-images-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // Removes the scripts and images together, so tests need not track the files they made.
        std::system(("rm -rf '" + folder + "'").c_str());
        TextureTest::TearDown();
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // Runs a Python script with PIL in the test's folder; its exit code.
    int Python(const std::string& script)
    {
        // Each call overwrites the same script, so calls in one test must follow one another; the
        // images they made stay in the folder.
        WriteFile(Path("script.py"), std::vector<uint8_t>(script.begin(), script.end()));
        // Lets the environment choose an interpreter that has PIL. Unset and empty both fall back
        // to python3.
        const char* python = std::getenv("NORVA_IMAGE_PYTHON");
        const std::string interpreter = python != nullptr && *python != 0 ? python : "python3";
        // Output is thrown away, so the status is the only signal: a failed assert in the script
        // makes it nonzero. Callers should compare with 0 only, since std::system returns a wait
        // status.
        return std::system(("cd '" + folder + "' && " + interpreter + " script.py >/dev/null 2>&1").c_str());
    }

    // The texture has no size yet. Tests either initialise it themselves or let a load do so.
    Texture2D* Make2D()
    {
        Texture2D* texture = MakeTexture<Texture2D>();
        made.push_back(texture);
        return texture;
    }

    // Texel (x, y) counted from the top row, as files count them.
    const uint8_t* FromTop(Texture2D* texture, int x, int y)
    {
        const int bpp = GetBytesFromTextureFormat(texture->GetTextureFormat());
        // Rows are stored bottom first, so y is turned round. In a 5 x 3 texture of four bytes a
        // texel, (1, 0) from the top is stored row 2, at (2 * 5 + 1) * 4 = 44.
        return texture->GetRawImageData() + (size_t(texture->GetDataHeight() - 1 - y) * texture->GetDataWidth() + x) * bpp;
    }

    bool Load(Texture2D* texture, const std::vector<uint8_t>& bytes)
    {
        // The last argument 0 keeps the texels in memory, which FromTop needs; passing 1 drops
        // them, as a later test shows.
        return LoadImageBytesIntoTexture(*texture, bytes.data(), bytes.size(), false, 0);
    }

    // Path, Python and the clean-up put this between single quotes in shell commands or in front
    // of file names, so it has no trailing slash.
    std::string folder;
};
}

TEST_F(ImageConversionTest, EncodedPNGPassesPngcheckAndReadsBackInPIL)
{
    Texture2D* texture = Make2D();
    // Unequal odd sides make swapped axes or a wrong row length visible.
    ASSERT_TRUE(texture->InitTexture(5, 3, kTexFormatARGB32, 0, 1));
    uint8_t* p = texture->GetRawImageData();
    // Each channel follows its own rule, so a swapped channel or a shifted texel cannot pass. The
    // last texel, i = 14, has alpha 114, red 140, green 42 and blue 241.
    for (int i = 0; i < 15; ++i, p += 4)
    {
        p[0] = uint8_t(100 + i); // alpha
        p[1] = uint8_t(i * 10);
        p[2] = uint8_t(i * 3);
        p[3] = uint8_t(255 - i);
    }
    std::vector<uint8_t> png;
    // The second argument picks the file type: 0 here for PNG, 1 in the JPEG test.
    ASSERT_TRUE(texture->EncodeImage(png, 0));
    WriteFile(Path("out.png"), png);
    // An independent check of the file's structure and checksums, before PIL looks at the pixels.
    ASSERT_EQ(std::system(("pngcheck -q '" + Path("out.png") + "' >/dev/null 2>&1").c_str()), 0);
    // PIL's pixels, top row first, each compared with the texture's stored rows.
    ASSERT_EQ(Python("from PIL import Image\n"
                     "im = Image.open('out.png')\n"
                     "assert im.mode == 'RGBA', im.mode\n"
                     "open('out.rgba', 'wb').write(im.tobytes())\n"),
              0);
    const std::vector<uint8_t> rgba = ReadFile(Path("out.rgba"));
    // 5 * 3 texels of four bytes. The assertion also guards the indexing below.
    ASSERT_EQ(rgba.size(), 60u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const uint8_t* texel = FromTop(texture, x, y);
            const uint8_t* file = &rgba[size_t(y * 5 + x) * 4];
            // The texture stores A, R, G, B and the file R, G, B, A, hence the order 1, 2, 3, 0.
            EXPECT_EQ(std::vector<uint8_t>(file, file + 4), std::vector<uint8_t>({texel[1], texel[2], texel[3], texel[0]}))
                << x << "," << y;
        }
}

TEST_F(ImageConversionTest, EncodedColourTypeFollowsTheFormat)
{
    const struct
    {
        int format;
        const char* mode;
    } cases[] = {{kTexFormatRGB565, "RGB"}, {kTexFormatRGB24, "RGB"}, {kTexFormatAlpha8, "RGBA"}, {kTexFormatRGBA32, "RGBA"}};
    // Formats without alpha must give a file without it. Alpha8 has no colour, yet it is written
    // as full RGBA.
    for (const auto& c : cases)
    {
        Texture2D* texture = Make2D();
        ASSERT_TRUE(texture->InitTexture(2, 2, c.format, 0, 1));
        std::vector<uint8_t> png;
        ASSERT_TRUE(texture->EncodeImage(png, 0));
        WriteFile(Path("mode.png"), png);
        EXPECT_EQ(Python(std::string("from PIL import Image\nassert Image.open('mode.png').mode == '") + c.mode + "'\n"), 0)
            << c.format;
    }
    // Starts after the loop, so the single entry expected below belongs to the refused format.
    LogCapture log;
    Texture2D* compressed = Make2D();
    // Creating a compressed texture succeeds; only encoding it is refused.
    ASSERT_TRUE(compressed->InitTexture(4, 4, kTexFormatETC2_RGB, 0, 1));
    std::vector<uint8_t> png;
    EXPECT_FALSE(compressed->EncodeImage(png, 0));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8");
}

TEST_F(ImageConversionTest, PILMadePNGsLoadAsARGB32)
{
    // Each kind of file and the top-left pixel (r, g, b, a) it must load as.
    const struct
    {
        // Serves as trace label and as file name without its ending, so it must match the name
        // saved by the Python text beside it.
        const char* name;
        const char* make;
        int r, g, b, a;
    } cases[] = {
        {"palette",
         "im = Image.new('P', (3, 2)); im.putpalette([10, 20, 30, 200, 100, 50]); im.putpixel((0, 0), 1);"
         " im.save('palette.png', transparency=bytes([255, 90]))",
         200, 100, 50, 90},
        {"rgb", "Image.new('RGB', (3, 2), (1, 2, 3)).save('rgb.png')", 1, 2, 3, 255},
        {"deep", "im = Image.new('I;16', (3, 2)); im.putpixel((0, 0), 0x8000); im.save('deep.png')", 128, 128, 128, 255},
        {"grey", "Image.new('L', (3, 2), 77).save('grey.png')", 77, 77, 77, 255},
        {"greyalpha", "Image.new('LA', (3, 2), (60, 30)).save('greyalpha.png')", 60, 60, 60, 30},
        {"interlaced",
         "im = Image.new('RGBA', (9, 9), (5, 6, 7, 8)); im.putpixel((0, 0), (9, 8, 7, 6));"
         " im.save('interlaced.png', interlace=1)",
         9, 8, 7, 6},
        // A file gamma of 0.5 against the screen gamma 2.0: the product 1 needs no correction.
        {"gamma", "Image.new('RGB', (3, 2), (100, 150, 200)).save('gamma.png'); add_gamma('gamma.png', 0.5)", 100, 150, 200, 255},
    };
    // One interpreter run makes every file.
    std::string script = kAddGamma;
    // The script starts with add_gamma because the gamma case calls it. That helper cuts at byte
    // 33: the 8-byte signature plus the 25-byte header chunk.
    for (const auto& c : cases)
        script += std::string(c.make) + "\n";
    ASSERT_EQ(Python(script), 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = Make2D();
        ASSERT_TRUE(Load(texture, ReadFile(Path(std::string(c.name) + ".png"))));
        // Palette, grey and RGB files end up as ARGB32 too; missing alpha is filled with 255. The
        // 16-bit value 0x8000 comes down to its high byte, 128.
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
        const uint8_t* texel = FromTop(texture, 0, 0);
        EXPECT_EQ(std::vector<int>({texel[1], texel[2], texel[3], texel[0]}), std::vector<int>({c.r, c.g, c.b, c.a}));
    }
    // The palette's second pixel uses entry 0 with the first transparency value.
    Texture2D* texture = Make2D();
    // The script set only pixel (0, 0), so its neighbour keeps index 0, whose transparency value
    // is 255.
    ASSERT_TRUE(Load(texture, ReadFile(Path("palette.png"))));
    const uint8_t* second = FromTop(texture, 1, 0);
    EXPECT_EQ(std::vector<int>({second[1], second[2], second[3], second[0]}), std::vector<int>({10, 20, 30, 255}));
}

TEST_F(ImageConversionTest, PNGGammaIsCorrectedAgainstScreenGamma2)
{
    // File gamma 1/2.2 against 2.0: a mid value moves the way the power law says.
    ASSERT_EQ(
        Python(std::string(kAddGamma) + "Image.new('RGB', (1, 1), (128, 128, 128)).save('g.png')\nadd_gamma('g.png', 1 / 2.2)\n"),
        0);
    Texture2D* texture = Make2D();
    ASSERT_TRUE(Load(texture, ReadFile(Path("g.png"))));
    // The exponent is 1 / (2.0 / 2.2) = 1.1, which takes 128 to about 119.5. Left uncorrected, 128
    // would miss the tolerance of 1.5.
    const double expected = 255.0 * std::pow(128.0 / 255.0, 1.0 / (2.0 / 2.2));
    EXPECT_NEAR(FromTop(texture, 0, 0)[1], expected, 1.5);
}

TEST_F(ImageConversionTest, CjpegFilesLoadWithinTwoOfDjpeg)
{
    // Written as PPM, which cjpeg reads directly. The colours change sharply between neighbours,
    // so the decoders have real detail to agree on.
    ASSERT_EQ(Python("from PIL import Image\n"
                     "im = Image.new('RGB', (16, 8))\n"
                     "im.putdata([((x * 37) % 256, (y * 29) % 256, (x * y * 5) % 256) for y in range(8) for x in range(16)])\n"
                     "im.save('in.ppm')\n"),
              0);
    // Both sides decode the same in.jpg, so the loss from compressing cancels out and only the
    // difference between decoders is measured.
    ASSERT_EQ(std::system(("cd '" + folder + "' && cjpeg -quality 90 in.ppm > in.jpg && djpeg -pnm in.jpg > out.ppm").c_str()),
              0);
    ASSERT_EQ(Python("from PIL import Image\nopen('out.rgb', 'wb').write(Image.open('out.ppm').convert('RGB').tobytes())\n"), 0);
    const std::vector<uint8_t> reference = ReadFile(Path("out.rgb"));
    // 16 * 8 pixels of three bytes, 384 in all; PIL has stripped the PPM header.
    ASSERT_EQ(reference.size(), 16u * 8 * 3);
    Texture2D* texture = Make2D();
    ASSERT_TRUE(Load(texture, ReadFile(Path("in.jpg"))));
    // A JPEG has no alpha and loads as RGB24, unlike the PNGs above, so FromTop steps three bytes
    // here.
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(FromTop(texture, x, y)[c], reference[size_t(y * 16 + x) * 3 + size_t(c)], 2) << x << "," << y;

    // A one-row greyscale JPEG loads as grey RGB.
    ASSERT_EQ(Python("from PIL import Image\nImage.new('L', (4, 1), 140).save('grey.jpg', quality=100)\n"), 0);
    Texture2D* grey = Make2D();
    ASSERT_TRUE(Load(grey, ReadFile(Path("grey.jpg"))));
    // The smallest height there is: the loader must also manage a file whose top and bottom row
    // are the same.
    EXPECT_EQ(grey->GetDataHeight(), 1);
    EXPECT_NEAR(grey->GetRawImageData()[0], 140, 1);
    // Red and blue being equal shows the single grey channel was copied out to all three.
    EXPECT_EQ(grey->GetRawImageData()[0], grey->GetRawImageData()[2]);
}

TEST_F(ImageConversionTest, EncodedJPEGStartsWithTheTopRow)
{
    Texture2D* texture = Make2D();
    ASSERT_TRUE(texture->InitTexture(3, 2, kTexFormatRGB24, 0, 1));
    // Row 0 (bottom) black, row 1 (top) white.
    std::memset(texture->GetRawImageData(), 0, 9);
    // A row is 3 texels of 3 bytes, so the second row starts at byte 9.
    std::memset(texture->GetRawImageData() + 9, 255, 9);
    std::vector<uint8_t> jpg;
    // Quality 100 keeps the loss small, but it is not exact, so the script compares with wide
    // margins. An upside-down file would fail both of its checks.
    ASSERT_TRUE(texture->EncodeImage(jpg, 1, 100));
    WriteFile(Path("rows.jpg"), jpg);
    ASSERT_EQ(Python("from PIL import Image\nim = Image.open('rows.jpg')\nassert im.getpixel((0, 0))[0] > 200\n"
                     "assert im.getpixel((0, 1))[0] < 55\n"),
              0);
}

TEST_F(ImageConversionTest, BadBytesLeaveTheErrorImageAndAnswerFalse)
{
    ASSERT_EQ(Python("from PIL import Image\n"
                     "Image.new('RGB', (32, 32), (1, 2, 3)).save('whole.png')\n"
                     "im = Image.new('RGB', (64, 64))\n"
                     "im.putdata([((x * 91) % 256, (y * 53) % 256, (x ^ y) * 4 % 256) for y in range(64) for x in range(64)])\n"
                     "im.save('whole.jpg', quality=95)\n"
                     "Image.new('L', (20000, 1), 5).save('wide.png')\n"
                     "Image.new('L', (20000, 1), 5).save('wide.jpg')\n"),
              0);
    const std::vector<uint8_t> png = ReadFile(Path("whole.png"));
    // The inputs fail at different stages: no data, no known signature, a PNG cut off midway, a
    // PNG with nothing after its signature, and complete files that are too wide.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs = {
        {"empty", {}},
        {"garbage", std::vector<uint8_t>(100, 0x5A)},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2))},
        {"signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"wide png", ReadFile(Path("wide.png"))},
        {"wide jpg", ReadFile(Path("wide.jpg"))},
    };
    for (const auto& input : inputs)
    {
        SCOPED_TRACE(input.first);
        Texture2D* texture = Make2D();
        // Starts at 2 x 2 in ARGB32, so the width of 8 and the RGB24 format below can only come
        // from the error image.
        ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32, 0, 1));
        LogCapture log;
        EXPECT_FALSE(LoadImageBytesIntoTexture(*texture, input.second.data(), input.second.size(), false, 0));
        // Fatal, because the reads below rely on this width and on three-byte texels.
        ASSERT_EQ(texture->GetDataWidth(), 8);
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
        // Bottom row: W W W R R W W W.
        const uint8_t* row = texture->GetRawImageData();
        // Bytes 9 to 11 are the fourth texel, the first red one; bytes 6 to 8 are the white texel
        // just before it.
        EXPECT_EQ(std::vector<int>({row[9], row[10], row[11]}), std::vector<int>({255, 0, 0}));
        EXPECT_EQ(std::vector<int>({row[6], row[7], row[8]}), std::vector<int>({255, 255, 255}));
    }
    // A truncated JPEG is completed with an end marker and decodes partially.
    const std::vector<uint8_t> jpg = ReadFile(Path("whole.jpg"));
    Texture2D* partial = Make2D();
    // Cutting at two thirds leaves the headers whole and loses only picture data, so the full
    // width of 64 is still known.
    const std::vector<uint8_t> half(jpg.begin(), jpg.begin() + long(jpg.size() * 2 / 3));
    EXPECT_TRUE(Load(partial, half));
    EXPECT_EQ(partial->GetDataWidth(), 64);
}

TEST_F(ImageConversionTest, LoadingKeepsMipMapsAndCanDropReadability)
{
    ASSERT_EQ(Python("from PIL import Image\nImage.new('RGBA', (4, 4), (10, 20, 30, 40)).save('small.png')\n"), 0);
    const std::vector<uint8_t> bytes = ReadFile(Path("small.png"));
    Texture2D* texture = Make2D();
    // Mip maps are asked for before loading, and the 4 x 4 file replaces the 2 x 2 image, so the
    // setting must survive a change of size.
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32, kTextureCreateMipMaps, 1));
    // The last argument 1 makes the texture unreadable. The texels are gone afterwards, so the
    // image must already be on the device, which the last check confirms.
    ASSERT_TRUE(LoadImageBytesIntoTexture(*texture, bytes.data(), bytes.size(), false, 1));
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_TRUE(texture->IsUploaded());
}

TEST(ImageCodecs, LibraryVersionsComeFromTheHeaders)
{
    EXPECT_EQ(std::string(GetPNGLibraryVersion()).substr(0, 3), "1.6");
    // 62 is the number libjpeg 6b reports, and later interfaces count upwards from there.
    EXPECT_GE(GetJPEGLibraryVersion(), 62);
}

namespace
{
// One PNG chunk: length, type, data, CRC.
void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data, uint32_t declared)
{
    // Big-endian, as PNG requires. The length comes from the caller and not from the data, so a
    // chunk can claim more than it carries.
    const uint8_t length[4] = {uint8_t(declared >> 24), uint8_t(declared >> 16), uint8_t(declared >> 8), uint8_t(declared)};
    png.insert(png.end(), length, length + 4);
    // Marks where the type begins: the checksum covers type and data but not the length.
    const size_t body = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uint32_t crc = uint32_t(crc32(0, png.data() + body, uInt(png.size() - body)));
    const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    png.insert(png.end(), tail, tail + 4);
}

// Gives only the signature and the header chunk, 8 + 25 = 33 bytes. Callers append the chunks that
// follow.
std::vector<uint8_t> PNGHeader(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width and height, 8-bit grey, no interlace.
    std::vector<uint8_t> header;
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(uint8_t(value >> shift));
    header.insert(header.end(), {8, 0, 0, 0, 0});
    AppendChunk(png, "IHDR", header, 13);
    return png;
}
}

TEST_F(ImageConversionTest, DeclaredSizesBeyondTheLimitsAreRefusedBeforeAnyPixelIsAsked)
{
    // A text chunk that declares 2 GiB in a file of 141 bytes.
    std::vector<uint8_t> textBomb = PNGHeader(1, 1);
    AppendChunk(textBomb, "tEXt", std::vector<uint8_t>(100, 'a'), 0x7FFFFFF0u);
    // The chunk adds 4 + 4 + 100 + 4 bytes to the 33, making 145. Cutting to 141 removes its
    // checksum, so the file ends right after the text.
    textBomb.resize(141);
    // 8192 is the largest side accepted, so the files sit on the limit and one past it.
    ASSERT_EQ(Python("from PIL import Image\n"
                     "Image.new('L', (8193, 1), 5).save('side.png')\n"
                     "Image.new('L', (1, 8193), 5).save('side.jpg')\n"
                     "Image.new('L', (8192, 1), 5).save('edge.png')\n"),
              0);
    const struct
    {
        const char* name;
        // Left empty for the case whose file is put together inside the loop.
        std::vector<uint8_t> bytes;
        bool decodes;
    } cases[] = {
        {"text chunk of 2 GiB", textBomb, false},
        {"2 MiB text chunk, present", {}, true},
        {"side 8193 png", ReadFile(Path("side.png")), false},
        {"side 8193 jpg", ReadFile(Path("side.jpg")), false},
        {"side 8192 png", ReadFile(Path("edge.png")), true},
    };
    std::vector<uint8_t> bigText = PNGHeader(1, 1);
    // Here the declared 2 MiB is really present, so the size of a text chunk alone must not make
    // the file fail.
    AppendChunk(bigText, "tEXt", std::vector<uint8_t>(2u << 20, 'a'), 2u << 20);
    // One grey pixel after the oversized text, which is skipped.
    const uint8_t row[2] = {0, 200};
    std::vector<uint8_t> pixel(64);
    // On entry the room available, 64 bytes; compress replaces it with the length it wrote.
    uLongf packed = pixel.size();
    ASSERT_EQ(compress(pixel.data(), &packed, row, sizeof(row)), Z_OK);
    // Trimmed, or the chunk would carry unused zero bytes after the compressed data.
    pixel.resize(packed);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bytes;
        if (bytes.empty())
        {
            // The header and the text are already in place; the pixel data and the end chunk
            // complete a valid 1 x 1 file.
            bytes = bigText;
            AppendChunk(bytes, "IDAT", pixel, uint32_t(pixel.size()));
            AppendChunk(bytes, "IEND", {}, 0);
        }
        int asked = 0;
        // Lives outside the callback, since the decoder goes on writing through the returned
        // pointer after the callback is done.
        std::vector<uint8_t> pixels;
        const ImageDestination destination = [&](int width, int height, int format) {
            ++asked;
            // Four bytes a pixel is enough for either format; rowBytes below tells the decoder how
            // much of it a row uses.
            pixels.assign(size_t(width) * size_t(height) * 4, 0);
            ImageReference target;
            target.width = width;
            target.height = height;
            target.format = format;
            target.rowBytes = width * (format == kTexFormatARGB32 ? 4 : 3);
            target.pixels = pixels.data();
            return target;
        };
        // The JPEG decoder goes first and PNG is tried only when it refuses. Both share the
        // counter, so a decoder that asked for memory and then failed would be noticed.
        const bool decoded =
            DecodeJPEGImage(bytes.data(), bytes.size(), destination) || DecodePNGImage(bytes.data(), bytes.size(), destination);
        EXPECT_EQ(decoded, c.decodes);
        // A refused file must never reach the callback, so its declared size cannot cause an
        // allocation here; an accepted one asks exactly once.
        EXPECT_EQ(asked, c.decodes ? 1 : 0);
    }
}
