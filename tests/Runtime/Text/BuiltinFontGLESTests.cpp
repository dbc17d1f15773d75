// The builtin default font as the player loads it from the builtin resource
// file the build writes, drawn on the OpenGL ES 2.0 device (Mesa llvmpipe,
// headless): "Hello world" through the text layout cache with the font's own
// material, every screen pixel compared with the coverage FreeType gives the
// same glyphs of Liberation Sans, placed by FreeType's own advances.
#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"
#include "tests/Runtime/Text/FontTestSupport.h"

namespace
{
constexpr int kWidth = 160;
constexpr int kHeight = 48;
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

class BuiltinFontGLESTest : public ::testing::Test
{
protected:
    // The shaders of the file are built for the device present when it loads.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(InitializeEngine());
        saved = GetGLESCapabilities();
        started = host.Start(2, kWidth, kHeight);
        if (!started)
            return;
        InitializeBuiltinTextures();
        InitializeBuiltinResourcePaths(NORVA_BUILD_FOLDER);
        InitializeBuiltinResources();
    }
    static void TearDownTestSuite()
    {
        ClearTextMeshCache();
        if (started)
            host.Stop();
        GetGLESCapabilities() = saved;
        CleanupEngine();
    }

    void SetUp() override
    {
        if (!started)
            GTEST_SKIP() << "no GLES 2 context";
        device = &GetGfxDevice();
        g_PlayerLoopFrameCount = 1;
    }

    static Font* BuiltinFont() { return static_cast<Font*>(GetBuiltinResourceManager().GetResource(kClassFont, "Arial.ttf")); }

    static inline GLESDeviceHost host;
    static inline GfxCapabilitiesGLES saved;
    static inline bool started = false;
    GfxDevice* device = nullptr;
};

TEST_F(BuiltinFontGLESTest, TheResourceFileHoldsADynamicFontEmbeddingLiberationSans)
{
    Font* font = BuiltinFont();
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->GetFontSize(), 16);
    ASSERT_FALSE(font->GetFontNames().empty());
    EXPECT_EQ(font->GetFontNames().front(), "Liberation Sans"); // the embedded face leads
    Material* material = font->GetMaterial().Resolve();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_EQ(material->GetShader()->GetShaderName(), "GUI/Text Shader");
    EXPECT_EQ(material->GetTexture(GetFastPropertyNameID("_MainTex")), font->GetTexture());
    EXPECT_EQ(GetBuiltinResourceManager().GetResource(kClassMaterial, "Arial.ttf"), material);

    // The default text material: the same shader over the same glyph texture.
    Material* fontMat = static_cast<Material*>(GetBuiltinResourceManager().GetResource(kClassMaterial, "Font.mat"));
    ASSERT_NE(fontMat, nullptr);
    EXPECT_NE(fontMat, material);
    EXPECT_EQ(fontMat->GetName(), std::string("Font.mat"));
    EXPECT_EQ(fontMat->GetShader(), material->GetShader());
    EXPECT_EQ(fontMat->GetTexture(GetFastPropertyNameID("_MainTex")), font->GetTexture());
}

// The expected frame: each glyph's FreeType bitmap at the pen, the pen moving by
// FreeType's rounded advance, white text over black.
std::vector<int> ExpectedCoverage(const std::u16string& text, int size, int x0, int baseline)
{
    ReferenceFace face(kLiberationSans);
    std::vector<int> image(size_t(kWidth) * kHeight, 0);
    float pen = float(x0);
    for (char16_t c : text)
    {
        const ReferenceGlyph glyph = face.Render(c, size);
        for (int r = 0; r < glyph.rows; ++r)
            for (int k = 0; k < glyph.width; ++k)
            {
                const int x = int(pen) + glyph.left + k;
                const int y = baseline - glyph.top + r; // rows downward from the top of the frame
                if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
                    image[size_t(y) * kWidth + x] =
                        std::max(image[size_t(y) * kWidth + x], int(glyph.pixels[size_t(r) * glyph.width + k]));
            }
        pen += glyph.advance;
    }
    return image;
}

TEST_F(BuiltinFontGLESTest, HelloWorldCoversThePixelsFreeTypeGivesItsGlyphs)
{
    Font* font = BuiltinFont();
    ASSERT_NE(font, nullptr);
    Material* material = font->GetMaterial().Resolve();
    ASSERT_NE(material, nullptr);
    const std::u16string text = u"Hello world";
    const UTF16String string = UTF16String::FromUTF8("Hello world");
    CachedTextMesh* laid =
        GetCachedTextMesh(string, font, 0, 0, 0.0f, 4.0f, 1.0f, false, true, ColorRGBA32(255, 255, 255, 255), 0, 0);
    ASSERT_NE(laid, nullptr);

    // Pixel space, y upward; the layout runs y downward from the block's top,
    // which goes 8 pixels below the frame's top, 10 pixels in.
    const int left = 10, top = 8;
    Matrix4x4f projection, view, identity;
    projection.SetOrtho(0.0f, float(kWidth), 0.0f, float(kHeight), -1.0f, 100.0f);
    view.SetTranslate(Vector3f(float(left), float(kHeight - top), 0.0f));
    view.Scale(Vector3f(1.0f, -1.0f, 1.0f));
    identity.SetIdentity();
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(identity);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ShaderChannelBinding* channels = material->SetPass(pass))
            laid->Draw(*channels);
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    device->CaptureScreenshot(0, 0, kWidth, kHeight, frame.data());

    // The baseline sits the font's rounded ascent below the block's top.
    const int baseline = top + int(std::floor(font->GetAscent() + 0.5f));
    const std::vector<int> expected = ExpectedCoverage(text, 16, left, baseline);
    int covered = 0, worst = 0, worstX = 0, worstY = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Rows are read back bottom first.
            const uint8_t* pixel = &frame[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
            const int want = expected[size_t(y) * kWidth + x];
            covered += want > 0;
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(int(pixel[channel]) - want) > worst)
                {
                    worst = std::abs(int(pixel[channel]) - want);
                    worstX = x;
                    worstY = y;
                }
        }
    EXPECT_GT(covered, 200); // the text is really there
    EXPECT_LE(worst, 1) << "at (" << worstX << ", " << worstY << ") from the top";
}
}
