// The immediate-mode GUI's drawing on the OpenGL ES 2.0 and 3.0 devices (Mesa
// llvmpipe, headless): the clip texture and matrix, and clipped, tinted,
// nine-sliced texture quads read back pixel by pixel against what the
// rectangles and the clip mask say each pixel centre shows.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/Drawing/GUIDrawing.h"
#include "Runtime/IMGUI/Drawing/GUIStyleDrawing.h"
#include "Runtime/IMGUI/TextLayout/UTF16String.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/GUI/GUITexture.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"
#include "tests/Runtime/Text/FontTestSupport.h"

namespace
{
// The frame is small enough to check every pixel: 96 * 64 = 6144 of them, 24576 bytes as RGBA.
const int kWidth = 96;
const int kHeight = 64;

struct Pixel
{
    // Ints rather than bytes, so comparisons with a tolerance cannot wrap around.
    int r, g, b, a;
};

// CTest runs each case in a process of its own: the builtin shaders keep the
// programs of the first device that built them.
class GUIDrawingGLESTest : public ::testing::TestWithParam<int>
{
protected:
    // The engine starts once for the suite's process, while the device is made and dropped around
    // each test by SetUp and TearDown.
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngine()); }
    static void TearDownTestSuite() { CleanupEngine(); }

    void SetUp() override
    {
        // Saved before the host starts, because a device changes these global capabilities;
        // TearDown puts them back.
        saved = GetGLESCapabilities();
        // A skip leaves SetUp at once. gtest then omits the test body but still runs TearDown,
        // which therefore has to work with no device started.
        if (!host.Start(GetParam(), kWidth, kHeight))
            GTEST_SKIP() << "no GLES " << GetParam() << " context";
        device = &GetGfxDevice();
        InitializeBuiltinTextures();
        InitializeBuiltinResourcePaths(NORVA_BUILD_FOLDER);
        InitializeBuiltinResources();
        // GUI space: pixels, y downward from the top edge.
        Matrix4x4f identity, projection;
        identity.SetIdentity();
        // Bottom is given as 64 and top as 0, which turns y downward. One unit is one pixel, so
        // pixel (x, y) has its centre at (x + 0.5, y + 0.5).
        projection.SetOrtho(0.0f, float(kWidth), float(kHeight), 0.0f, -1.0f, 100.0f);
        device->SetWorldMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetProjectionMatrix(projection);
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
    }
    void TearDown() override
    {
        // The objects go while the device still exists, since their textures live on it; the host
        // stops only after that.
        for (Object* object : made)
            DestroyObject(object);
        made.clear();
        // Each test's device is a new one: its textures go with it.
        CleanupGUIDrawing();
        host.Stop();
        GetGLESCapabilities() = saved;
    }

    // The pixel in GUI coordinates (row 0 at the top).
    Pixel At(const std::vector<uint8_t>& frame, int x, int y) const
    {
        // The captured rows run from the bottom up. GUI pixel (0, 0) is in row 63, at byte (63 *
        // 96 + 0) * 4 = 24192. There is no range check, so x and y must lie inside the frame.
        const uint8_t* p = &frame[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4];
        return Pixel{p[0], p[1], p[2], p[3]};
    }
    std::vector<uint8_t> Frame()
    {
        // Each call reads what the device shows at that moment into a new buffer, so a frame taken
        // earlier does not change with later draws.
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        device->CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data());
        return pixels;
    }

    // A dynamic DejaVu Sans 16 font (line spacing 19), its glyphs rasterised by the engine's FreeType path.
    Font* MakeDejaVuFont()
    {
        std::ifstream in(DejaVuSansPath(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (data.empty())
        {
            // Records the failure but does not stop the test; callers must check for null before
            // using the font.
            ADD_FAILURE() << "no " << DejaVuSansPath();
            return nullptr;
        }
        Font* font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
        AllocateAndAssignInstanceID(font);
        font->Reset();
        // Registered as soon as it exists, so TearDown destroys it even when a later step returns
        // early.
        made.push_back(font);
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(16);
        font->SetLineSpacing(19.0f);
        // FreeType is opened here only to read the ascender; the font gets the file's bytes
        // separately through SetFontData.
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        FT_Init_FreeType(&library);
        if (FT_New_Face(library, DejaVuSansPath().c_str(), 0, &face) != 0)
        {
            FT_Done_FreeType(library);
            ADD_FAILURE() << "FreeType cannot open " << DejaVuSansPath();
            return nullptr;
        }
        // The ascender as a fraction of the em, taken before FT_Done_Face frees the face. A ratio
        // of 0.93 at size 16 gives 14.88, which rounds to an ascent of 15. The text tests place
        // their baseline by this value.
        const double ascender = double(face->ascender) / double(face->units_per_EM);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        font->SetAscent(float(std::floor(ascender * 16.0 + 0.5)));
        font->SetSerializedFontNames({"DejaVu Sans"});
        font->SetFontData(data);
        Texture2D* glyphs = ::MakeTexture<Texture2D>();
        made.push_back(glyphs);
        font->SetTexture(PPtr<Texture>(glyphs));
        // Comes last, after the size, names, data and texture are set, so that the font wakes with
        // all of them.
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }

    GLESDeviceHost host;
    GfxDevice* device = nullptr;
    GfxCapabilitiesGLES saved;
    // Everything a test creates and must have destroyed. Built-in textures are not added, as the
    // tests do not own them.
    std::vector<Object*> made;
};

// Turns the parameter into the test's suffix, so 2 becomes GLES2.
std::string VersionName(const testing::TestParamInfo<int>& info) { return "GLES" + std::to_string(info.param); }

// Left and top edges count as inside, right and bottom ones do not, so two adjoining rectangles
// never claim the same pixel. With x 20 and width 50, the centre 69.5 is inside and 70.5 is not.
bool Inside(const Rectf& r, float x, float y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

// Texel (x, y) of the 8 x 8 nine-slice texture, y counted from the top row;
// each texel's colour names its place.
void SliceTexel(Texture2D*, uint8_t* pixel, int x, int y, int, int height)
{
    // The callback's y runs upward from the bottom row, so for a height of 8, y = 7 is row 0 from
    // the top.
    const int fromTop = height - 1 - y;
    // Steps of 32 keep all eight columns apart within a byte, up to 7 * 32 = 224. Column 3, row 5
    // from the top reads as red 96, green 160.
    pixel[0] = uint8_t(x * 32);
    pixel[1] = uint8_t(fromTop * 32);
    pixel[2] = 200;
    pixel[3] = 255;
}

// An 8 x 8 background: a red two-texel frame around blue.
void FramedTexel(Texture2D*, uint8_t* pixel, int x, int y, int width, int height)
{
    // The frame is the same on all sides, so the direction of y does not matter. For 8 x 8 it
    // leaves a 4 x 4 centre.
    const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
    pixel[0] = frame ? 255 : 0;
    pixel[1] = 0;
    pixel[2] = frame ? 0 : 200;
    pixel[3] = 255;
}
}

// Every test below runs twice, with 2 and 3 as the version SetUp asks the host for.
INSTANTIATE_TEST_SUITE_P(Devices, GUIDrawingGLESTest, ::testing::Values(2, 3), VersionName);

TEST_P(GUIDrawingGLESTest, ClipTextureIsOpaqueButForItsBorder)
{
    InitializeGUIClipTexture();
    Texture2D* clip = GetGUIClipTexture();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetDataWidth(), 16);
    EXPECT_EQ(clip->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(clip->GetHideFlags(), 13);
    const uint8_t* data = clip->GetRawImageData();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // A one-texel rim of zero alpha around 14 x 14 opaque texels. Alpha8 is one byte per
            // texel, hence the index y * 16 + x.
            const bool border = x == 0 || y == 0 || x == 15 || y == 15;
            EXPECT_EQ(data[y * 16 + x], border ? 0 : 255) << x << ", " << y;
        }
    // Made once for the process.
    InitializeGUIClipTexture();
    // A second initialisation must keep the texture, or whatever already refers to it would be
    // left with a stale one.
    EXPECT_EQ(GetGUIClipTexture(), clip);
    EXPECT_EQ(GetGUIClipMaterial(), GetGUIClipMaterial());
    ASSERT_NE(GetGUIBlitMaterial(), nullptr);
    ASSERT_NE(GetGUIClipTextMaterial(), nullptr);
    EXPECT_EQ(GetGUIClipMaterial()->GetShader()->GetShaderName(), "Hidden/Internal-GUITextureClip");
    EXPECT_EQ(GetGUIClipTextMaterial()->GetShader()->GetShaderName(), "Hidden/Internal-GUITextureClipText");
    EXPECT_EQ(GetGUIBlitMaterial()->GetShader()->GetShaderName(), "Hidden/Internal-GUITextureBlit");
    EXPECT_TRUE(GetGUIClipMaterial()->GetShader()->IsSupported());
}

TEST_P(GUIDrawingGLESTest, TintedQuadShowsOnlyInsideTheClipRectangle)
{
    // The clip rectangle lies wholly within the quad, so what shows is exactly 50 x 22 pixels, and
    // each clip edge is tested against a quad that goes on beyond it.
    const Rectf quad(8, 6, 64, 40), clip(20, 14, 50, 22);
    SetGUIClipRect(clip);
    // The four zeros are the border widths, so the quad is drawn plainly, without slices.
    DrawGUITextureClipped(quad, GetWhiteTexture(), ColorRGBAf(1.0f, 0.5f, 0.0f, 0.5f), 0, 0, 0, 0);
    const std::vector<uint8_t> frame = Frame();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const float cx = x + 0.5f, cy = y + 0.5f;
            const bool shown = Inside(quad, cx, cy) && Inside(clip, cx, cy);
            // Half of the tint over black.
            const Pixel expected = shown ? Pixel{128, 64, 0, 0} : Pixel{0, 0, 0, 0};
            const Pixel got = At(frame, x, y);
            // Red is 255 * 1.0 * 0.5 = 127.5 and green 255 * 0.5 * 0.5 = 63.75, so a tolerance of
            // 1 covers the rounding. Alpha is not compared. ASSERT stops at the first wrong pixel
            // instead of reporting thousands.
            ASSERT_NEAR(got.r, expected.r, 1) << x << ", " << y;
            ASSERT_NEAR(got.g, expected.g, 1) << x << ", " << y;
            ASSERT_NEAR(got.b, expected.b, 1) << x << ", " << y;
        }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(GUIDrawingGLESTest, EmptyClipRectangleShowsNothing)
{
    // Dividing by this width of 0 would give no finite scale for the clip. The quad drawn below
    // covers the whole frame, so a leak anywhere would show.
    SetGUIClipRect(Rectf(10, 10, 0, 20));
    DrawGUITextureClipped(Rectf(0, 0, 96, 64), GetWhiteTexture(), ColorRGBAf(1, 1, 1, 1), 0, 0, 0, 0);
    const std::vector<uint8_t> frame = Frame();
    // Red alone is enough, since a white quad would raise all three colours together.
    for (size_t i = 0; i < frame.size(); i += 4)
        ASSERT_EQ(frame[i], 0) << i / 4;
}

TEST_P(GUIDrawingGLESTest, NineSliceKeepsItsCornersUnscaled)
{
    Texture2D* texture = BuildTextureFromCallback(8, 8, kTexFormatRGBA32, SliceTexel, false);
    made.push_back(texture);
    // The corners are compared exactly, so a blend of neighbouring texels would fail.
    // ApplySettings follows to pass the filter mode on.
    texture->SetFilterMode(0);
    texture->ApplySettings();
    const int border = 2;
    // Scaling 8 x 8 to 40 x 30 stretches the middle from 4 texels to 36 pixels across and 26 down,
    // while the two-texel borders must stay two pixels wide.
    const Rectf quad(10, 8, 40, 30);
    // The clip spans the frame, so only the slicing is tested here.
    SetGUIClipRect(Rectf(0, 0, kWidth, kHeight));
    DrawGUITextureClipped(quad, texture, ColorRGBAf(1, 1, 1, 1), border, border, border, border);
    const std::vector<uint8_t> frame = Frame();
    // Corners: texel for texel; top-left shows texels (0..1, 0..1) from the top.
    for (int j = 0; j < border; ++j)
        for (int i = 0; i < border; ++i)
        {
            // Pairs of frame pixel and texel for the four corners. For i = 1, j = 0 the top-right
            // one is pixel (10 + 40 - 2 + 1, 8) = (49, 8) and texel (7, 0), so red must be 7 * 32
            // = 224.
            const struct
            {
                int x, y, tx, ty;
            } corners[] = {
                {10 + i, 8 + j, i, j},
                {10 + 40 - border + i, 8 + j, 8 - border + i, j},
                {10 + i, 8 + 30 - border + j, i, 8 - border + j},
                {10 + 40 - border + i, 8 + 30 - border + j, 8 - border + i, 8 - border + j},
            };
            for (const auto& c : corners)
            {
                const Pixel got = At(frame, c.x, c.y);
                EXPECT_EQ(got.r, c.tx * 32) << c.x << ", " << c.y;
                EXPECT_EQ(got.g, c.ty * 32) << c.x << ", " << c.y;
                EXPECT_EQ(got.b, 200);
            }
        }
    // Outside the quad nothing is drawn.
    EXPECT_EQ(At(frame, 9, 20).b, 0);
    // Every texel has blue 200, so blue 0 means not drawn. Column 50 = 10 + 40 and row 38 = 8 + 30
    // are the first ones past the quad.
    EXPECT_EQ(At(frame, 50, 20).b, 0);
    EXPECT_EQ(At(frame, 20, 38).b, 0);
    EXPECT_EQ(At(frame, 20, 7).b, 0);
    EXPECT_EQ(At(frame, 20, 20).b, 200);
}

TEST_P(GUIDrawingGLESTest, StyleDrawsItsBackgroundAndTextInsideThePadding)
{
    Texture2D* background = BuildTextureFromCallback(8, 8, kTexFormatRGBA32, FramedTexel, false);
    made.push_back(background);
    background->SetFilterMode(0);
    background->ApplySettings();
    GUIStyle style;
    // The style names its texture by instance ID, so the texture must stay alive until the draw is
    // done.
    style.m_States[0].m_Background = background->GetInstanceID();
    style.m_States[0].m_TextColor = ColorRGBAf(1, 1, 1, 1);
    // The hover look has no background: under the mouse the normal one shows.
    style.m_States[1].m_TextColor = ColorRGBAf(0, 1, 0, 1);
    style.m_Border = RectOffset{2, 2, 2, 2};
    style.m_Padding = RectOffset{4, 4, 3, 3};
    style.m_Alignment = 4;
    GUIDrawContext context;
    context.visibleRect = Rectf(0, 0, kWidth, kHeight);
    // Fractional on purpose, to show that the rectangle is snapped to whole pixels before drawing.
    const Rectf rect(10.3f, 8.2f, 60, 30);
    DrawStyle(style, rect, UTF16String::FromUTF8("Hi"), nullptr, true, false, false, false, context);
    const std::vector<uint8_t> frame = Frame();
    // Snapped to (10, 8, 60, 30); the frame keeps its two texels at every edge.
    for (const auto& at : {std::pair<int, int>{10, 8}, {11, 9}, {69, 37}, {68, 36}, {40, 8}, {10, 20}})
        EXPECT_EQ(At(frame, at.first, at.second).r, 255) << at.first << ", " << at.second;
    // The first pixel inside the two-texel frame on both axes, already blue.
    EXPECT_EQ(At(frame, 12, 10).b, 200);
    EXPECT_EQ(At(frame, 9, 20).r, 0);
    EXPECT_EQ(At(frame, 70, 20).r, 0);
    // Text: white over blue, so green shows only where glyphs cover; all of it
    // inside the content rectangle (the rectangle less the padding).
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (At(frame, x, y).g > 0)
            {
                // The limits are the snapped rectangle less the padding: 10 + 4 = 14 to 70 - 4 =
                // 66 across, 8 + 3 = 11 to 38 - 3 = 35 down.
                ++covered;
                EXPECT_TRUE(x >= 14 && x < 66 && y >= 11 && y < 35) << x << ", " << y;
                // White text raises red and green equally over a blue that has neither. The hover
                // state's green text would leave red at 0, so this also shows that the normal
                // state's text colour was used.
                EXPECT_EQ(At(frame, x, y).r, At(frame, x, y).g) << "white text, " << x << ", " << y;
            }
    // Without a minimum the loop would pass if no text were drawn at all.
    EXPECT_GT(covered, 10);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(GUIDrawingGLESTest, DisabledStyleDrawsAtHalfAlpha)
{
    GUIStyle style;
    style.m_States[0].m_Background = GetWhiteTexture()->GetInstanceID();
    GUIDrawContext context;
    context.visibleRect = Rectf(0, 0, kWidth, kHeight);
    context.enabled = false;
    context.backgroundColor = ColorRGBAf(0, 1, 0, 1);
    DrawStyle(style, Rectf(0, 0, 20, 20), UTF16String(), nullptr, false, false, false, true, context);
    const std::vector<uint8_t> frame = Frame();
    // Full green at half alpha over black is 127.5, so 128 within 1. The pixel at x = 30 lies
    // beyond the 20-pixel rectangle and stays black.
    EXPECT_NEAR(At(frame, 10, 10).g, 128, 1);
    EXPECT_EQ(At(frame, 30, 10).g, 0);
}

TEST_P(GUIDrawingGLESTest, LabelTextIsFreeTypeCoverageTimesItsColour)
{
    Font* font = MakeDejaVuFont();
    ASSERT_NE(font, nullptr);
    GUIStyle style;
    style.m_Font = font->GetInstanceID();
    // Fractions of 255, so a fully covered pixel shows exactly 255, 160 and 64, the values in
    // `channels` below.
    style.m_States[0].m_TextColor = ColorRGBAf(1.0f, 160.0f / 255.0f, 64.0f / 255.0f, 1.0f);
    GUIDrawContext context;
    context.visibleRect = Rectf(0, 0, kWidth, kHeight);
    const char16_t text[] = u"Feed me";
    DrawStyle(style, Rectf(4, 10, 90, 30), UTF16String::FromUTF8("Feed me"), nullptr, false, false, false, false, context);
    const std::vector<uint8_t> frame = Frame();

    // FreeType's own coverage at the pen, the block's top at the rectangle's
    // top and the baseline the font's ascent below it.
    ReferenceFace reference(DejaVuSansPath());
    // One coverage value from 0 to 255 per pixel, with rows from the top down as in At.
    std::vector<int> coverage(size_t(kWidth) * kHeight, 0);
    float pen = 4.0f;
    // The label's top is at y = 10, so an ascent of 15 puts the baseline at 25.
    const int baseline = 10 + int(font->GetAscent());
    for (const char16_t* c = text; *c != 0; ++c)
    {
        const ReferenceGlyph glyph = reference.Render(*c, 16);
        for (int r = 0; r < glyph.rows; ++r)
            for (int k = 0; k < glyph.width; ++k)
            {
                // glyph.left is counted from the pen and glyph.top upward from the baseline. With
                // the baseline at 25 and a top of 12, the bitmap's first row is y = 13.
                const int x = int(pen) + glyph.left + k, y = baseline - glyph.top + r;
                // Parts outside the frame are dropped, as they are on screen. Where two glyph
                // boxes overlap, the larger coverage counts, not the sum.
                if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
                    coverage[size_t(y) * kWidth + size_t(x)] =
                        std::max(coverage[size_t(y) * kWidth + size_t(x)], int(glyph.pixels[size_t(r) * glyph.width + k]));
            }
        // The pen stays a float and is truncated only when a glyph is placed, so fractions of
        // advances are not lost along the line.
        pen += glyph.advance;
    }
    const int channels[3] = {255, 160, 64};
    int worst = 0, covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const int cover = coverage[size_t(y) * kWidth + size_t(x)];
            covered += cover > 0;
            const Pixel got = At(frame, x, y);
            const int values[3] = {got.r, got.g, got.b};
            // The error in whole steps, with the first half step forgiven as rounding. Coverage
            // 128 on channel 160 expects 80.3; a reading of 82 is off by 1.7, which counts as
            // ceil(1.2) = 2 and just passes.
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, int(std::ceil(std::fabs(float(values[c]) - float(cover * channels[c]) / 255.0f) - 0.5f)));
        }
    // Makes sure the reference drew something, or two empty images would agree.
    EXPECT_GT(covered, 100);
    EXPECT_LE(worst, 2);
}

TEST_P(GUIDrawingGLESTest, TextFieldDrawsItsCursorAndSelectionAtTheGlyphAdvances)
{
    Font* font = MakeDejaVuFont();
    ASSERT_NE(font, nullptr);
    GUIStyle style;
    style.m_Font = font->GetInstanceID();
    style.m_States[0].m_TextColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    GUIDrawContext context;
    context.visibleRect = Rectf(0, 0, kWidth, kHeight);
    const char16_t text[] = u"Feed me";
    const UTF16String content = UTF16String::FromUTF8("Feed me");
    const Rectf field(4, 10, 90, 30);

    // FreeType's advances give the cursor's place before "Feed" ends; the
    // line is the font's 19 pixels; red text pixels are told apart by green.
    ReferenceFace reference(DejaVuSansPath());
    // Only marks which pixels a glyph touches, 0 or 1. The checks below skip those, since text and
    // cursor or selection mix there.
    std::vector<int> coverage(size_t(kWidth) * kHeight, 0);
    std::vector<float> penAt;
    float pen = 4.0f;
    const int baseline = 10 + int(font->GetAscent());
    for (const char16_t* c = text; *c != 0; ++c)
    {
        // Stored before the advance, so penAt[i] is the pen in front of character i, and penAt[4]
        // is the place between "Feed" and the space.
        penAt.push_back(pen);
        const ReferenceGlyph glyph = reference.Render(*c, 16);
        for (int r = 0; r < glyph.rows; ++r)
            for (int k = 0; k < glyph.width; ++k)
            {
                const int x = int(pen) + glyph.left + k, y = baseline - glyph.top + r;
                if (x >= 0 && x < kWidth && y >= 0 && y < kHeight && glyph.pixels[size_t(r) * glyph.width + k] > 0)
                    coverage[size_t(y) * kWidth + size_t(x)] = 1;
            }
        pen += glyph.advance;
    }
    const int cursorX = int(penAt[4]);

    GUITextSelection cursor;
    // Equal ends make a cursor without a selection.
    cursor.first = cursor.last = 4;
    cursor.cursorColor = ColorRGBAf(1, 1, 1, 1);
    DrawStyleWithTextSelection(style, field, content, nullptr, false, false, false, true, cursor, context);
    std::vector<uint8_t> frame = Frame();
    int checked = 0;
    // Rows 8 to 31 and one column on each side, 72 pixels, so the cursor's ends and its width of
    // one pixel are checked as well.
    for (int y = 8; y < 32; ++y)
        for (int x = cursorX - 1; x <= cursorX + 1; ++x)
        {
            if (coverage[size_t(y) * kWidth + size_t(x)] != 0)
                continue;
            // The 19 rows of the line, 10 to 28.
            const bool onCursor = x == cursorX && y >= 10 && y < 29;
            // The text is pure red and adds no green, so green 255 can come only from the white
            // cursor.
            EXPECT_EQ(At(frame, x, y).g, onCursor ? 255 : 0) << "cursor pixel " << x << ", " << y;
            ++checked;
        }
    // More than 40 of the 72 pixels must remain after the glyphs are skipped, so the check cannot
    // pass by looking at almost nothing.
    EXPECT_GT(checked, 40);

    const float black[4] = {0, 0, 0, 1};
    // The first drawing would otherwise still be in the frame when the selection is read back.
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    GUITextSelection selection;
    selection.first = 0;
    // The range covers characters 0 to 3, "Feed", and ends at the same place as the cursor did.
    selection.last = 4;
    selection.selectionColor = ColorRGBAf(0, 0, 1, 1);
    DrawStyleWithTextSelection(style, field, content, nullptr, false, false, false, true, selection, context);
    frame = Frame();
    // From the cursor before "F" to one pixel past the cursor before " ".
    for (int y = 10; y < 29; ++y)
        for (int x = 2; x < cursorX + 4; ++x)
        {
            if (coverage[size_t(y) * kWidth + size_t(x)] != 0)
                continue;
            // Both ends count, so the selection is cursorX - 4 + 1 pixels wide.
            const bool selected = x >= 4 && x <= cursorX;
            EXPECT_EQ(At(frame, x, y).b, selected ? 255 : 0) << "selection pixel " << x << ", " << y;
        }

    // Without the keyboard focus, or with the GUI disabled, neither shows.
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    DrawStyleWithTextSelection(style, field, content, nullptr, false, false, false, false, selection, context);
    context.enabled = false;
    // Here the focus flag is set again and only the disabled context hides the selection. Both
    // draws go into one cleared frame, so a single reading covers the two.
    DrawStyleWithTextSelection(style, field, content, nullptr, false, false, false, true, selection, context);
    frame = Frame();
    // The first column and last row of the earlier selection. The text has no blue, so any blue
    // here would be the selection.
    EXPECT_EQ(At(frame, 4, 28).b, 0);
}
