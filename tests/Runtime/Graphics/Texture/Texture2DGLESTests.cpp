// Texture2D uploads drawn for real on the OpenGL ES 2.0 device (Mesa llvmpipe,
// headless) with non-power-of-two support turned off: the scaled main texture,
// the padded second one, usage mode 6 and the master texture limit.
#include <GLES2/gl2.h>
#include <cmath>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineStart.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"

namespace
{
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
uint8_t RampGreen(int y) { return uint8_t(4 * y); }

class Texture2DGLESTest : public GLES20Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngine()); }
    static void TearDownTestSuite() { CleanupEngine(); }

    void SetUp() override
    {
        GLES20Test::SetUp();
        if (IsSkipped() || device == nullptr)
            return;
        saved = GetGraphicsCaps();
        GetGraphicsCaps().npotSupport = 0;
    }
    void TearDown() override
    {
        for (Texture2D* texture : made)
            DestroyObject(texture);
        if (device != nullptr)
            GetGraphicsCaps() = saved;
        Texture::SetMasterTextureLimit(0, false);
        GLES20Test::TearDown();
    }

    Texture2D* MakeRamp()
    {
        Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
        AllocateAndAssignInstanceID(texture);
        texture->Reset();
        made.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(100, 60, kTexFormatARGB32, 0, 1));
        uint8_t* p = texture->GetRawImageData();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x, p += 4)
            {
                p[0] = 255;
                p[1] = RampRed(x);
                p[2] = RampGreen(y);
                p[3] = 50;
            }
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
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);

    const std::vector<uint8_t> scaled = Draw(texture->GetMainTextureID());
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
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 128; x += 3)
            ExpectPixel(&padded[size_t(y * 128 + x) * 4], RampRed(std::min(x, 99)), RampGreen(std::min(y, 59)), 50, 255);
}

TEST_F(Texture2DGLESTest, UsageModeSixUploadsOnlyThePaddedImage)
{
    Texture2D* texture = MakeRamp();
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
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipMaps, 1));
    // Each level one colour: level i has red 40 i.
    for (int level = 0; level < 5; ++level)
    {
        std::vector<ColorRGBA32> colors(size_t(std::max(1, 16 >> level) * std::max(1, 16 >> level)), ColorRGBA32(uint8_t(40 * level), 9, 9, 255));
        texture->SetPixels32(level, colors.data(), int(colors.size()));
    }
    texture->SetFilterMode(kTexFilterNearest);
    Texture::SetMasterTextureLimit(2, false);
    texture->UploadOnly();
    ExpectPixel(&Draw(texture->GetTextureID())[0], 80, 9, 9, 255);
}
