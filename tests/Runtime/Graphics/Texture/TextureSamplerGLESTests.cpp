// A texture's sampler settings drawn for real on the OpenGL ES 2.0 device (Mesa
// llvmpipe, headless): point against bilinear filtering, repeat against clamp.
#include <GLES2/gl2.h>
#include <vector>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"

namespace
{
// A 2 by 2 texture uploaded from fixed texels, bottom row first: red, green / blue, white.
class CheckerTexture : public Texture
{
public:
    CheckerTexture(MemLabelId label, ObjectCreationMode mode)
        : Texture(label, mode)
    {
    }
    ~CheckerTexture() override { UnloadFromGfxDevice(true); }

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return 2; }
    int GetDataHeight() const override { return 2; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override
    {
        if (m_Uploaded && IsGfxDevice())
            GetGfxDevice().DeleteTexture(GetTextureID());
        m_Uploaded = false;
    }
    void UploadToGfxDevice() override
    {
        static const uint8_t kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        GetGfxDevice().UploadTexture2D(GetTextureID(), 2, kTexels, sizeof(kTexels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        RegisterTextureID(GetTextureID(), this);
        m_Uploaded = true;
        ApplySettings();
        SetTexelSize(0.5f, 0.5f);
    }

private:
    bool m_Uploaded = false;
};

const char kVertex[] =
    "attribute vec2 pos;\n"
    "varying vec2 uv;\n"
    "uniform float uvScale;\n"
    "void main() { uv = (pos * 0.5 + 0.5) * uvScale - 0.5 * (uvScale - 1.0); gl_Position = vec4(pos, 0.0, 1.0); }\n";
const char kFragment[] =
    "precision mediump float;\n"
    "varying vec2 uv;\n"
    "uniform sampler2D tex;\n"
    "void main() { gl_FragColor = texture2D(tex, uv); }\n";

class TextureSamplerGLESTest : public GLES20Test
{
protected:
    void SetUp() override
    {
        GLES20Test::SetUp();
        if (IsSkipped() || device == nullptr)
            return;
        texture = static_cast<CheckerTexture*>(NewObjectForFactory<CheckerTexture>(kMemTexture, kCreateObjectDefault));
        texture->UploadToGfxDevice();
    }
    void TearDown() override
    {
        if (texture != nullptr)
            DeleteObjectStorage(texture);
        GLES20Test::TearDown();
    }

    // Draws the texture over the 128 by 64 back buffer with coordinates stretched
    // around the centre by uvScale, and reads the pixels back.
    std::vector<uint8_t> Draw(float uvScale)
    {
        device->SetTexture(kShaderFragment, 0, 0, texture->GetTextureID(), 2, 0.0f);
        DrawFullScreenQuad(kVertex, kFragment,
                           [&](GLuint program) { glUniform1f(glGetUniformLocation(program, "uvScale"), uvScale); });
        return ReadPixels(0, 0, 128, 64);
    }

    static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y) { return &pixels[(size_t(y) * 128 + x) * 4]; }

    CheckerTexture* texture = nullptr;
};
}

TEST_F(TextureSamplerGLESTest, PointFilteringKeepsTexelsAndBilinearBlendsThem)
{
    texture->SetWrapMode(1);
    texture->SetFilterMode(0);
    std::vector<uint8_t> pixels = Draw(1.0f);
    ExpectPixel(At(pixels, 63, 31), 255, 0, 0, 255); // just left of and below the centre: red
    ExpectPixel(At(pixels, 64, 31), 0, 255, 0, 255); // right of the centre: green
    ExpectPixel(At(pixels, 63, 32), 0, 0, 255, 255); // above: blue
    ExpectPixel(At(pixels, 64, 32), 255, 255, 255, 255);

    texture->SetFilterMode(1);
    pixels = Draw(1.0f);
    // At the centre all four texels weigh about the same.
    const uint8_t* centre = At(pixels, 64, 32);
    EXPECT_NEAR(centre[0], (255 + 0 + 0 + 255) / 4, 12);
    EXPECT_NEAR(centre[1], (0 + 255 + 0 + 255) / 4, 12);
    EXPECT_NEAR(centre[2], (0 + 0 + 255 + 255) / 4, 12);
    // The corners are still the corner texels (clamped at the edge).
    ExpectPixel(At(pixels, 0, 0), 255, 0, 0, 255);
    ExpectPixel(At(pixels, 127, 63), 255, 255, 255, 255);
}

TEST_F(TextureSamplerGLESTest, RepeatWrapsAroundAndClampHoldsTheEdge)
{
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    // Coordinates -0.5 .. 1.5: the left quarter lies below 0.
    std::vector<uint8_t> pixels = Draw(2.0f);
    ExpectPixel(At(pixels, 4, 4), 255, 0, 0, 255);        // clamped to the bottom-left texel
    ExpectPixel(At(pixels, 123, 59), 255, 255, 255, 255); // clamped to the top-right texel

    texture->SetWrapMode(0);
    pixels = Draw(2.0f);
    // u = -0.44 wraps to 0.56 and v likewise: the top-right texel.
    ExpectPixel(At(pixels, 4, 4), 255, 255, 255, 255);
    ExpectPixel(At(pixels, 123, 59), 255, 0, 0, 255);
}
