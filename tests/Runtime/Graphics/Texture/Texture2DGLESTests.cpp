// Texture2D uploads drawn for real on the OpenGL ES 2.0 device (Mesa llvmpipe,
// headless) with non-power-of-two support turned off: the scaled main texture,
// the padded second one, usage mode 6 and the master texture limit; and a
// texture written by the data writer, loaded, uploaded and drawn.
#include <GLES2/gl2.h>
#include <cmath>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"
#include "tests/Runtime/Serialization/SerializedFile/SerializedFileTestSupport.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
// The quad's corners at -1 and 1 become uv 0 and 1, so texture row 0 lands on the bottom pixel
// row, which is also the first row read back.
const char kVertex[] =
    "attribute vec2 pos;\n"
    "varying vec2 uv;\n"
    "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";
const char kFragment[] =
    "precision mediump float;\n"
    "varying vec2 uv;\n"
    "uniform sampler2D tex;\n"
    "void main() { gl_FragColor = texture2D(tex, uv); }\n";

// A 100x60 ARGB32 ramp: red 2x, green 4y, blue 50, alpha 255.
uint8_t RampRed(int x) { return uint8_t(2 * x); }
// The last row gives 4 * 59 = 236 and the last column 2 * 99 = 198, so neither ramp wraps in a
// byte.
uint8_t RampGreen(int y) { return uint8_t(4 * y); }

class Texture2DGLESTest : public GLES20Test
{
protected:
    // The engine is started once for a suite, not for each test, so whatever a test changes
    // globally has to be put back in TearDown.
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngine()); }
    static void TearDownTestSuite() { CleanupEngine(); }

    void SetUp() override
    {
        GLES20Test::SetUp();
        if (IsSkipped() || device == nullptr)
            return;
        saved = GetGraphicsCaps();
        // With support level 0 the 100x60 ramp can't be uploaded at its own size, which is what
        // forces the scaled and padded images.
        GetGraphicsCaps().npotSupport = 0;
    }
    void TearDown() override
    {
        // The textures are destroyed while the changed caps are still in force and before the base
        // fixture is torn down.
        for (Texture2D* texture : made)
            DestroyObject(texture);
        if (device != nullptr)
            GetGraphicsCaps() = saved;
        // The limit is static state of Texture, so without this reset it would carry over into
        // later tests.
        Texture::SetMasterTextureLimit(0, false);
        GLES20Test::TearDown();
    }

    Texture2D* MakeRamp()
    {
        Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
        AllocateAndAssignInstanceID(texture);
        texture->Reset();
        // Recorded before InitTexture, so the texture is destroyed in TearDown even if the
        // expectation below fails.
        made.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(100, 60, kTexFormatARGB32, 0, 1));
        uint8_t* p = texture->GetRawImageData();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x, p += 4)
            {
                // ARGB32 keeps alpha in the first byte, then red, green and blue. The pointer
                // moves on 4 bytes a texel with no gap between rows.
                p[0] = 255;
                p[1] = RampRed(x);
                p[2] = RampGreen(y);
                p[3] = 50;
            }
        // Nearest filtering keeps each pixel to one texel; blending with neighbours would spoil
        // the exact comparisons.
        texture->SetFilterMode(kTexFilterNearest);
        return texture;
    }

    // The texture drawn over the whole 128x64 back buffer, one texel per pixel.
    std::vector<uint8_t> Draw(TextureID id)
    {
        device->SetTexture(kShaderFragment, 0, 0, id, 2, 0.0f);
        DrawFullScreenQuad(kVertex, kFragment);
        return ReadPixels(0, 0, 128, 64);
    }

    GraphicsCaps saved;
    std::vector<Texture2D*> made;
};

// The ramp value at a scaled texel centre: source position (d + 0.5) * s / D - 0.5, clamped.
double ScaledRamp(int d, int source, int destination, double slope)
{
    // For x from 100 to 128, d = 64 gives 64.5 * 100 / 128 - 0.5 = 49.89, so red is about 99.8. At
    // d = 0 the position is -0.11 and clamps to 0; at d = 127 it is 99.11 and clamps to 99.
    double position = (d + 0.5) * source / destination - 0.5;
    position = std::min(std::max(position, 0.0), double(source - 1));
    return slope * position;
}
}

TEST_F(Texture2DGLESTest, RefusedSizeUploadsScaledAndPaddedTextures)
{
    Texture2D* texture = MakeRamp();
    texture->UploadOnly();
    ASSERT_TRUE(texture->IsSecondUploaded());
    // The GL size is the next power of two for each side: 100 becomes 128 and 60 becomes 64.
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);

    const std::vector<uint8_t> scaled = Draw(texture->GetMainTextureID());
    // A grid of sample pixels is enough for a smooth ramp. The tolerance of 2 leaves room for
    // rounding in the scaler and on the device.
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 128; x += 5)
        {
            const uint8_t* p = &scaled[size_t(y * 128 + x) * 4];
            EXPECT_NEAR(p[0], ScaledRamp(x, 100, 128, 2.0), 2) << x << "," << y;
            EXPECT_NEAR(p[1], ScaledRamp(y, 60, 64, 4.0), 2) << x << "," << y;
            EXPECT_NEAR(p[2], 50, 1);
            EXPECT_NEAR(p[3], 255, 1);
        }

    const std::vector<uint8_t> padded = Draw(texture->GetTextureID());
    // Inside 100x60 the texels are unscaled copies; beyond it the last column and row repeat.
    // Pixel (120, 63) must therefore show red 198 and green 236.
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 128; x += 3)
            ExpectPixel(&padded[size_t(y * 128 + x) * 4], RampRed(std::min(x, 99)), RampGreen(std::min(y, 59)), 50, 255);
}

TEST_F(Texture2DGLESTest, UsageModeSixUploadsOnlyThePaddedImage)
{
    Texture2D* texture = MakeRamp();
    // The mode has to be set before the upload, because it decides which images are sent. The
    // padded image then takes the main texture's ID.
    texture->SetUsageMode(6);
    texture->UploadOnly();
    EXPECT_FALSE(texture->IsSecondUploaded());
    EXPECT_EQ(texture->GetTextureID(), texture->GetMainTextureID());
    const std::vector<uint8_t> padded = Draw(texture->GetTextureID());
    for (int y = 0; y < 64; y += 5)
        for (int x = 0; x < 128; x += 5)
            ExpectPixel(&padded[size_t(y * 128 + x) * 4], RampRed(std::min(x, 99)), RampGreen(std::min(y, 59)), 50, 255);
}

TEST_F(Texture2DGLESTest, MasterTextureLimitStartsAtALowerLevel)
{
    Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    made.push_back(texture);
    // 16x16 with mipmaps has five levels: 16, 8, 4, 2 and 1 texels wide.
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipMaps, 1));
    // Each level one colour: level i has red 40 i.
    for (int level = 0; level < 5; ++level)
    {
        std::vector<ColorRGBA32> colors(size_t(std::max(1, 16 >> level) * std::max(1, 16 >> level)),
                                        ColorRGBA32(uint8_t(40 * level), 9, 9, 255));
        texture->SetPixels32(level, colors.data(), int(colors.size()));
    }
    texture->SetFilterMode(kTexFilterNearest);
    // A limit of 2 makes level 2, the 4x4 one, the largest level sampled. Its red is 40 * 2 = 80,
    // while level 0 would have drawn red 0.
    Texture::SetMasterTextureLimit(2, false);
    texture->UploadOnly();
    // The vector returned by Draw is a temporary, so this pointer is good for this one statement.
    ExpectPixel(&Draw(texture->GetTextureID())[0], 80, 9, 9, 255);
}

namespace
{
// A Texture2D written by the data writer, loaded through the persistent
// manager, uploaded and drawn.
class Texture2DFileTest : public Texture2DGLESTest
{
protected:
    void SetUp() override
    {
        Texture2DGLESTest::SetUp();
        if (IsSkipped() || device == nullptr)
            return;
        // Undoes the base fixture's npotSupport = 0, so these tests run with the caps the device
        // reported.
        GetGraphicsCaps() = saved;
        folder = sftest::MakeScratchFolder();
        SetBaseDirectory(folder);
    }
    void TearDown() override
    {
        // The folder is empty when SetUp returned early. Otherwise the loaded objects go first and
        // the folder they came from last.
        if (!folder.empty())
        {
            UnloadFileObjects();
            ClearBaseDirectory();
            sftest::RemoveScratchFolder(folder);
        }
        Texture2DGLESTest::TearDown();
    }

    // Writes the description into the scratch folder, then loads the object with local ID 1. Gives
    // null when nothing loads or the object isn't a Texture2D, so callers have to check.
    Texture2D* WriteAndLoad(const std::string& description)
    {
        std::string error;
        EXPECT_TRUE(WriteDataFolder(description, folder, error)) << error;
        Object* object = DereferencePPtr(GetPersistentManager().GetInstanceIDFromPathAndLocalID("sharedassets0.assets", 1));
        return object != nullptr && object->GetClassID() == kClassTexture2D ? static_cast<Texture2D*>(object) : nullptr;
    }

    std::string folder;
};
}

TEST_F(Texture2DFileTest, AWrittenTextureLoadsUploadsAndDraws)
{
    // 2x2 RGBA32, bottom row red and green, top row blue and white.
    Texture2D* texture = WriteAndLoad(
        "file sharedassets0.assets\n"
        "object Texture2D Checker id 1\n"
        "  m_Width = 2\n  m_Height = 2\n  m_CompleteImageSize = 16\n  m_TextureFormat = 4\n"
        "  m_ImageCount = 1\n  m_TextureSettings = {m_FilterMode = 0}\n"
        "  \"image data\" = [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255]\n");
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Checker");
    // The test makes no upload call itself; loading the object has already put the texture on the
    // device.
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetPixel(0, 1, 1), ColorRGBAf(1, 1, 1, 1));
    const std::vector<uint8_t> drawn = Draw(texture->GetTextureID());
    // Each texel covers a 64x32 quarter of the back buffer.
    ExpectPixel(&drawn[size_t(10 * 128 + 10) * 4], 255, 0, 0, 255);
    // Pixel (100, 10) has uv (0.79, 0.16), which is texel (1, 0), the second one in the data.
    ExpectPixel(&drawn[size_t(10 * 128 + 100) * 4], 0, 255, 0, 255);
    ExpectPixel(&drawn[size_t(50 * 128 + 10) * 4], 0, 0, 255, 255);
    ExpectPixel(&drawn[size_t(50 * 128 + 100) * 4], 255, 255, 255, 255);
}

TEST_F(Texture2DFileTest, ImageDataOfTheWrongSizeIsAnError)
{
    // The writer checks its objects by reading them back, so it refuses the
    // short data itself ...
    std::string error;
    LogCapture log;
    const std::string shortData =
        "file sharedassets0.assets\n"
        "object Texture2D Short id 1\n"
        "  m_Width = 2\n  m_Height = 2\n  m_CompleteImageSize = 16\n  m_TextureFormat = 4\n"
        "  m_ImageCount = 1\n"
        "  \"image data\" = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]\n";
    EXPECT_FALSE(WriteDataFolder(shortData, folder, error));
    // ... and a file whose byte count was changed afterwards loads without data.
    std::string description = shortData;
    // The 7 characters replaced are "11, 12]", which brings the array up to the 16 bytes that
    // m_CompleteImageSize promises.
    description.replace(description.find("11, 12]"), 7, "11, 12, 13, 14, 15, 16]");
    ASSERT_TRUE(WriteDataFolder(description, folder, error)) << error;
    const std::string path = folder + "/sharedassets0.assets";
    std::string bytes;
    ASSERT_TRUE(ReadWholeFileToString(bytes, path));
    // The array as stored: a 4-byte little-endian count of 16, then the bytes 1 to 16. The
    // explicit length 20 is needed because the literal contains zero bytes.
    const std::string blob("\x10\0\0\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 20);
    const size_t at = bytes.find(blob);
    ASSERT_NE(at, std::string::npos);
    // The low byte of the count goes from 16 to 12. The file keeps its length, so just the count
    // disagrees with the expected size.
    bytes[at] = 12;
    ASSERT_TRUE(WriteBufferToFile(bytes.data(), bytes.size(), path));
    // Drops what the writes above logged, so the message looked for below can only come from the
    // load.
    log.Clear();
    Object* object = DereferencePPtr(GetPersistentManager().GetInstanceIDFromPathAndLocalID("sharedassets0.assets", 1));
    ASSERT_NE(object, nullptr);
    Texture2D* texture = static_cast<Texture2D*>(object);
    // The object itself still loads; it has no pixel memory and nothing was sent to the device.
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_FALSE(texture->IsUploaded());
    bool reported = false;
    for (const CapturedLogEntry& entry : log.Entries())
        reported |= entry.message == "Texture2D 'Short' has image data of 12 bytes, expected 16";
    EXPECT_TRUE(reported);
}
