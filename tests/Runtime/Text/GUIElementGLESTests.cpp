// GUI elements drawn by cameras' GUI layers on the OpenGL ES 2.0 device (Mesa
// llvmpipe, headless) through the render manager, with the builtin resource
// file the build writes. Expected pixels come from the scene: rectangles from
// positions, scales and insets; text from FreeType's coverage of each glyph
// times the text colour, placed by FreeType's advances.
#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/GUI/GUIElement.h"
#include "Runtime/Text/GUI/GUIText.h"
#include "Runtime/Text/GUI/GUITexture.h"
#include "tests/Runtime/Text/FontTestSupport.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/HeadlessGLContext.h"

namespace
{
// Size of both the GL surface and the window rectangle. The pixel numbers in the tests are worked
// out from it, 0.5 meaning 512 across and 384 up, so changing either constant invalidates them.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Shares one GL context and device between the tests, while scene objects belong to a single test:
// the Make helpers note instance IDs and TearDown destroys whatever still exists. A test builds a
// camera and elements, calls RenderFrame and reads pixels with At, or compares the whole frame
// with Coverage through WorstDifference.
class GUIElementGLESTest : public ::testing::Test
{
protected:
    // One device for the suite: the resource file's shaders are built for it.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(InitializeEngineOnce(EngineOptions()));
        // The final 0 keeps a value already set in the environment. It has to run before the
        // context is created, since EGL consults the variable when it opens its display.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context = new HeadlessGLContext(2, kWidth, kHeight);
        // Leaves without a device when no context can be made. SetUp then skips each test, and the
        // suite's teardown checks for a device before cleaning one up.
        if (!context->IsValid())
            return;
        RegisterGfxDeviceGLES20();
        // The device type is registered and chosen first, because the initialization below creates
        // the chosen one.
        SetChosenRenderingInterface(2);
        ASSERT_TRUE(InitializeGfxDevice());
        InitializeBuiltinTextures();
        // Builtin resources come last: their shaders are built for the device, and the folder must
        // be known before the resource file is opened.
        InitializeBuiltinResourcePaths(NORVA_BUILD_FOLDER);
        InitializeBuiltinResources();
    }
    static void TearDownTestSuite()
    {
        // Cached text meshes are dropped while the device still exists. The device goes next and
        // the context last, because releasing GL objects needs a live context.
        ClearTextMeshCache();
        if (IsGfxDevice())
            CleanupGfxDevice();
        delete context;
        context = nullptr;
    }

    void SetUp() override
    {
        if (!context->IsValid())
            GTEST_SKIP() << "no EGL context: " << context->Error();
        // Restores the full window and viewport before each test, so that a viewport left by a
        // partial camera does not carry over.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));
        GetRenderManager().SetCurrentViewPort(RoundRectToInt(GetRenderManager().GetWindowRect()));
        g_PlayerLoopFrameCount = 1;
    }
    void TearDown() override
    {
        // Looks objects up by ID instead of keeping pointers: one that has already been destroyed
        // is no longer found and is passed over. Components are not listed themselves, as they go
        // with their game object.
        for (InstanceID id : made)
            if (Object* object = FindObjectByInstanceID(id))
                DestroyObjectHighLevel(object, true);
        made.clear();
    }

    GameObject& MakeGameObject(const char* name, const std::vector<const char*>& components)
    {
        GameObject* go = CreateGameObject(name, components);
        made.push_back(go->GetInstanceID());
        return *go;
    }

    // A camera with a GUI layer clearing to black; the scene is empty.
    Camera& MakeCamera(const char* name = "Cam")
    {
        GameObject& go = MakeGameObject(name, {"Transform", "Camera", "GUILayer"});
        Camera& camera = *static_cast<Camera*>(go.QueryComponentImplementation(kClassCamera));
        // Clearing to opaque black means that any colour above zero in a frame was put there by an
        // element.
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        return camera;
    }

    // The default scale has zero width and height, so the rectangle comes from the pixel inset
    // alone, or for text from the text block. The class ID used to fetch the component belongs to
    // the same T whose name was used to add it, which is what makes the static_cast valid.
    template<class T>
    T& MakeElement(const char* name, const Vector3f& position, const Vector3f& scale = Vector3f(0.0f, 0.0f, 1.0f), int layer = 0)
    {
        GameObject& go = MakeGameObject(name, {"Transform", T::GetClassStringStatic()});
        Transform& transform = *static_cast<Transform*>(go.QueryTransform());
        transform.SetLocalPosition(position);
        transform.SetLocalScale(scale);
        go.SetLayer(layer);
        return *static_cast<T*>(go.QueryComponentImplementation(T::GetClassIDStatic()));
    }

    // The first row of pixels is the bottom row of the image on screen, which the nine-slice test
    // relies on. The caller supplies width times height colours.
    Texture2D& MakeTexture(int width, int height, const std::vector<ColorRGBA32>& pixels, int filter = 0)
    {
        // The leading :: reaches the free helper; without it the name would find this member
        // function, which takes other arguments.
        Texture2D* texture = ::MakeTexture<Texture2D>();
        made.push_back(texture->GetInstanceID());
        texture->InitTexture(width, height, kTexFormatRGBA32);
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        texture->SetFilterMode(filter);
        texture->Apply();
        return *texture;
    }

    // Rows top to bottom, RGBA.
    std::vector<uint8_t> RenderFrame()
    {
        // A camera covering part of the window clears only its part.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        GetGfxDevice().SetViewport(0, 0, kWidth, kHeight);
        GetGfxDevice().Clear(kGfxClearAll, black, 1.0f, 0);
        // Offscreen cameras go before the window's cameras, so anything they render is ready when
        // the window is drawn.
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();
        std::vector<uint8_t> bottomUp(size_t(kWidth) * kHeight * 4);
        GetGfxDevice().CaptureScreenshot(0, 0, kWidth, kHeight, bottomUp.data());
        std::vector<uint8_t> frame(bottomUp.size());
        // The capture delivers the bottom row first. Row 0 of the result is copied from row 767,
        // and so on, giving the top-down order that Coverage also uses.
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(&bottomUp[size_t(kHeight - 1 - y) * kWidth * 4], kWidth * 4, &frame[size_t(y) * kWidth * 4]);
        return frame;
    }

    // The pixel at (x, y) counted from the bottom left, as the GUI places things.
    static const uint8_t* At(const std::vector<uint8_t>& frame, int x, int y)
    {
        // Undoes the flip for callers that count from below: y = 0 selects row 767, the last one
        // in the frame. The pointer is into the frame, so it is valid only as long as the frame
        // lives.
        return &frame[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
    }

    // A dynamic font embedding DejaVu Sans at 16, drawn by its own text material.
    Font& MakeDejaVuFont()
    {
        std::ifstream in(DejaVuSansPath(), std::ios::binary);
        std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ReferenceFace face(DejaVuSansPath());
        Font* font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
        AllocateAndAssignInstanceID(font);
        // Defaults are set before the setters run; resetting later would discard the values given
        // below.
        font->Reset();
        made.push_back(font->GetInstanceID());
        // The convert case field doubles as the switch that makes a font dynamic.
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(16);
        font->SetLineSpacing(19.0f);
        // Rounds to a whole pixel: an ascender of 0.93 em at size 16 is 14.88, plus 0.5 and
        // floored 15. The tests place baselines with int(GetAscent()), which loses nothing only
        // because this is whole.
        font->SetAscent(float(std::floor(FaceAscender(DejaVuSansPath()) * 16.0 + 0.5)));
        font->SetSerializedFontNames({"DejaVu Sans"});
        font->SetFontData(data);
        Texture2D* texture = ::MakeTexture<Texture2D>();
        made.push_back(texture->GetInstanceID());
        font->SetTexture(PPtr<Texture>(texture));
        Material* material = Material::CreateMaterial(
            static_cast<Shader*>(GetBuiltinResourceManager().GetResource(kClassShader, "Font.shader")), 0);
        made.push_back(material->GetInstanceID());
        // Font and material must share this one texture, or the glyphs the font puts into it would
        // not be the ones the shader samples.
        material->SetTexture(GetFastPropertyNameID("_MainTex"), texture);
        font->SetMaterial(PPtr<Material>(material));
        // Loading comes last because it works from the fields set above, the embedded font data
        // among them.
        font->AwakeFromLoad(kDidLoadFromDisk);
        return *font;
    }

    // Ascender over units per em.
    static double FaceAscender(const std::string& path)
    {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        FT_Init_FreeType(&library);
        double ascender = 0.0;
        // A face is closed only if it was opened, while the library is freed either way. If the
        // file cannot be opened the result is 0.
        if (FT_New_Face(library, path.c_str(), 0, &face) == 0)
        {
            // Both values are integers in font units, so they are converted before dividing;
            // integer division would cut the fraction off.
            ascender = double(face->ascender) / double(face->units_per_EM);
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
        return ascender;
    }

    // Each glyph's FreeType coverage at the pen (rows from the frame's top).
    static std::vector<int> Coverage(const std::u16string& text, int x0, int baseline, int& width)
    {
        ReferenceFace face(DejaVuSansPath());
        std::vector<int> image(size_t(kWidth) * kHeight, 0);
        float pen = float(x0);
        for (char16_t c : text)
        {
            const ReferenceGlyph glyph = face.Render(c, 16);
            for (int r = 0; r < glyph.rows; ++r)
                for (int k = 0; k < glyph.width; ++k)
                {
                    // The pen keeps its fraction between glyphs and is cut to a whole pixel only
                    // for placing. Rows grow downwards, so the glyph's top is subtracted from the
                    // baseline: baseline 209 and top 12 put the first row at 197.
                    const int x = int(pen) + glyph.left + k, y = baseline - glyph.top + r;
                    // Pixels outside the window are dropped, so text may start off screen without
                    // writing beyond the image. Where neighbouring glyphs overlap, the greater
                    // coverage is kept and not the sum.
                    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
                        image[size_t(y) * kWidth + x] =
                            std::max(image[size_t(y) * kWidth + x], int(glyph.pixels[size_t(r) * glyph.width + k]));
                }
            pen += glyph.advance;
        }
        // This is the total advance, not the extent of the inked pixels; the centring test
        // measures the text block with it.
        width = int(pen) - x0;
        return image;
    }

    // Every channel of every pixel against coverage times the colour, over black.
    static int WorstDifference(const std::vector<uint8_t>& frame, const std::vector<int>& coverage, ColorRGBA32 color)
    {
        int worst = 0;
        const int channels[3] = {color.r, color.g, color.b};
        // Walks the whole window, not just the text: where coverage is 0 the frame must be black,
        // so stray drawing counts as a difference too. Frame and coverage must have the same size
        // and both run from the top.
        for (size_t i = 0; i < coverage.size(); ++i)
            for (int c = 0; c < 3; ++c)
            {
                // Coverage 128 with a channel of 160 wants 128 * 160 / 255, about 80.3.
                const float want = float(coverage[i]) * float(channels[c]) / 255.0f;
                // Takes half a step off before rounding up, so the error of storing a fraction in
                // a byte does not count: a gap of 0.3 gives 0 and 0.7 gives 1. A limit of 1
                // therefore accepts gaps up to 1.5.
                worst = std::max(worst, int(std::ceil(std::fabs(float(frame[i * 4 + c]) - want) - 0.5f)));
            }
        return worst;
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline HeadlessGLContext* context = nullptr;
    std::vector<InstanceID> made;
};

std::vector<ColorRGBA32> Solid(int count, ColorRGBA32 color) { return std::vector<ColorRGBA32>(size_t(count), color); }

TEST_F(GUIElementGLESTest, AGUITextureCoversItsInsetAroundItsPosition)
{
    MakeCamera();
    // With zero scale the inset alone sets the size: 0.5 * 1024 - 32 = 480 and 0.5 * 768 - 32 =
    // 352, each 64 long.
    GUITexture& element = MakeElement<GUITexture>("Square", Vector3f(0.5f, 0.5f, 0.0f));
    element.SetPixelInset(Rectf(-32.0f, -32.0f, 64.0f, 64.0f));
    element.SetTexture(&MakeTexture(4, 4, Solid(16, ColorRGBA32(255, 255, 255, 255))));
    EXPECT_EQ(element.GetScreenRect(Rectf(0, 0, kWidth, kHeight)), Rectf(480.0f, 352.0f, 64.0f, 64.0f));
    const std::vector<uint8_t> frame = RenderFrame();
    // Mid-grey at half alpha, doubled by the shader: the texture as it is.
    for (auto [x, y] : {std::pair{480, 352}, {543, 352}, {480, 415}, {543, 415}, {512, 384}})
        EXPECT_EQ(At(frame, x, y)[0], 255) << x << ", " << y;
    // One pixel beyond each edge. The square ends at 480 + 64 = 544 and 352 + 64 = 416, so 543 and
    // 415 are the last covered and 544 and 416 must stay black.
    for (auto [x, y] : {std::pair{479, 360}, {544, 360}, {500, 351}, {500, 416}})
        EXPECT_EQ(At(frame, x, y)[0], 0) << x << ", " << y;
}

TEST_F(GUIElementGLESTest, ScreenRectangleOfAGUITextureFollowsPositionScaleAndInset)
{
    struct Case
    {
        Vector3f position, scale;
        Rectf inset, expected;
    };
    // Scale is a fraction of the window centred on the position, and the inset then shifts and
    // grows it. In the last case the centre is (256, 576) and the size 512 by 384, so the corner
    // is (0, 384). The inset moves that to (10, 374) and adds 20 to the height. The z values of 3
    // and 7 have no effect.
    const Case cases[] = {
        {{0.5f, 0.5f, 0}, {0, 0, 1}, {-32, -32, 64, 64}, {480, 352, 64, 64}},
        {{0.5f, 0.5f, 0}, {1, 1, 1}, {0, 0, 0, 0}, {0, 0, 1024, 768}},
        {{0.25f, 0.75f, 3}, {0.5f, 0.5f, 7}, {10, -10, 0, 20}, {10, 374, 512, 404}},
    };
    for (const Case& c : cases)
    {
        GUITexture& element = MakeElement<GUITexture>("Rect", c.position, c.scale);
        element.SetPixelInset(c.inset);
        EXPECT_EQ(element.GetScreenRect(Rectf(0, 0, kWidth, kHeight)), c.expected);
    }
}

TEST_F(GUIElementGLESTest, NineSliceCornersKeepTheirSizeWhenStretched)
{
    MakeCamera();
    // Each texel tells its column band in red and its row band in green:
    // 255 in the first ten, 128 in the last ten, 0 between.
    std::vector<ColorRGBA32> texels;
    // Bands are as wide as the borders set below: 0 to 9, then 10 to 53, then 54 to 63. Three
    // distinct values let one pixel reveal which cell it came from.
    auto band = [](int v) { return uint8_t(v < 10 ? 255 : v >= 54 ? 128 : 0); };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            texels.push_back(ColorRGBA32(band(x), band(y), 0, 255));
    // Position and scale are zero, so the inset is the rectangle in window pixels: x 100 to 299
    // and y 100 to 199.
    GUITexture& element = MakeElement<GUITexture>("Sliced", Vector3f(0.0f, 0.0f, 0.0f));
    element.SetPixelInset(Rectf(100.0f, 100.0f, 200.0f, 100.0f));
    element.SetBorders(10, 10, 10, 10);
    element.SetTexture(&MakeTexture(64, 64, texels, 1));
    const std::vector<uint8_t> frame = RenderFrame();
    // Corner cells: ten by ten pixels, texel for pixel.
    for (int k = 0; k < 10; ++k)
    {
        // Follows the diagonals of the bottom left, top right and top left corners. Had the
        // borders been stretched with the rest, ten texels would cover about 31 columns and the
        // far bands would not end after ten pixels.
        EXPECT_EQ(At(frame, 100 + k, 100 + k)[0], 255);
        EXPECT_EQ(At(frame, 100 + k, 100 + k)[1], 255);
        EXPECT_EQ(At(frame, 299 - k, 199 - k)[0], 128);
        EXPECT_EQ(At(frame, 299 - k, 199 - k)[1], 128);
        EXPECT_EQ(At(frame, 100 + k, 199 - k)[0], 255);
        EXPECT_EQ(At(frame, 100 + k, 199 - k)[1], 128);
    }
    // The middle cell stretches the middle texels; the edge cells stretch one way.
    EXPECT_EQ(At(frame, 200, 150)[0], 0);
    EXPECT_EQ(At(frame, 200, 150)[1], 0);
    // In the left edge cell red keeps the left band while green is the stretched middle.
    EXPECT_EQ(At(frame, 105, 150)[0], 255);
    EXPECT_EQ(At(frame, 105, 150)[1], 0);
    EXPECT_EQ(At(frame, 200, 195)[0], 0);
    // Row 195 lies in the top ten rows and column 200 in the middle, so green is the top band and
    // red is 0.
    EXPECT_EQ(At(frame, 200, 195)[1], 128);
    EXPECT_EQ(At(frame, 99, 150)[0], 0);
    EXPECT_EQ(At(frame, 300, 150)[0], 0);
}

TEST_F(GUIElementGLESTest, LargerLocalZIsDrawnOnTopAndUnseenLayersAreLeftOut)
{
    Camera& camera = MakeCamera();
    // Clears bit 5 only, so the camera draws all layers except 5.
    camera.SetCullingMask(~(1u << 5));
    const Texture2D& red = MakeTexture(1, 1, Solid(1, ColorRGBA32(255, 0, 0, 255)));
    const Texture2D& green = MakeTexture(1, 1, Solid(1, ColorRGBA32(0, 255, 0, 255)));
    const Texture2D& blue = MakeTexture(1, 1, Solid(1, ColorRGBA32(0, 0, 255, 255)));
    // Made in the order that draws wrongly if the register's order were kept.
    GUITexture& top = MakeElement<GUITexture>("Top", Vector3f(0.5f, 0.5f, 2.0f), Vector3f(0.5f, 0.5f, 1.0f));
    top.SetTexture(const_cast<Texture2D*>(&green));
    GUITexture& below = MakeElement<GUITexture>("Below", Vector3f(0.5f, 0.5f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    below.SetTexture(const_cast<Texture2D*>(&red));
    // Has the greatest z and covers the whole window, so if its layer were not left out, blue
    // would hide both other elements.
    GUITexture& hidden = MakeElement<GUITexture>("Hidden", Vector3f(0.5f, 0.5f, 3.0f), Vector3f(1.0f, 1.0f, 1.0f), 5);
    hidden.SetTexture(const_cast<Texture2D*>(&blue));
    const std::vector<uint8_t> frame = RenderFrame();
    // The centre lies in both remaining elements and must show the one with z 2. The green one
    // spans x 256 to 768 and y 192 to 576, so (10, 10) lies outside it and shows the red one.
    EXPECT_EQ(At(frame, 512, 384)[1], 255);
    EXPECT_EQ(At(frame, 512, 384)[2], 0);
    EXPECT_EQ(At(frame, 10, 10)[0], 255);
    EXPECT_EQ(At(frame, 10, 10)[2], 0);
}

TEST_F(GUIElementGLESTest, ACameraWithoutAnEnabledGUILayerDrawsNoElements)
{
    Camera& camera = MakeCamera();
    GUITexture& element = MakeElement<GUITexture>("Full", Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    element.SetTexture(&MakeTexture(1, 1, Solid(1, ColorRGBA32(255, 255, 255, 255))));
    static_cast<Behaviour*>(camera.GetGameObject().QueryComponentImplementation(kClassGUILayer))->SetEnabled(false);
    // The frame is a temporary that lives to the end of this expression, so the pixel is read at
    // once; a stored pointer would dangle.
    EXPECT_EQ(At(RenderFrame(), 512, 384)[0], 0);
    static_cast<Behaviour*>(camera.GetGameObject().QueryComponentImplementation(kClassGUILayer))->SetEnabled(true);
    // The same scene lights up once the layer is enabled, which shows that the black before came
    // from the layer and not from a badly set up element.
    EXPECT_EQ(At(RenderFrame(), 512, 384)[0], 255);
}

// The hit test sees the register as of the last GUI layer drawing.
TEST_F(GUIElementGLESTest, HitTestFindsTheNearestElementUnderThePoint)
{
    Camera& camera = MakeCamera();
    GUILayer& layer = *static_cast<GUILayer*>(camera.GetGameObject().QueryComponentImplementation(kClassGUILayer));
    // Low spans x 256 to 768 and y 192 to 576, High x 384 to 640 and y 288 to 480. Neither has a
    // texture, and the hit test does not need one.
    GUITexture& low = MakeElement<GUITexture>("Low", Vector3f(0.5f, 0.5f, 1.0f), Vector3f(0.5f, 0.5f, 1.0f));
    GUITexture& high = MakeElement<GUITexture>("High", Vector3f(0.5f, 0.5f, 2.0f), Vector3f(0.25f, 0.25f, 1.0f));
    // Full window and the greatest z, but on layer 2: each hit below would return this element if
    // that layer took part.
    GUITexture& ignored = MakeElement<GUITexture>("Ignored", Vector3f(0.5f, 0.5f, 9.0f), Vector3f(1.0f, 1.0f, 1.0f), 2);
    (void)ignored;
    EXPECT_EQ(layer.HitTest(Vector2f(512.0f, 384.0f)), nullptr); // not drawn yet
    layer.RenderGUILayer();
    EXPECT_EQ(layer.HitTest(Vector2f(512.0f, 384.0f)), &high);
    // x 300 is left of High's edge at 384 and still inside Low.
    EXPECT_EQ(layer.HitTest(Vector2f(300.0f, 384.0f)), &low);
    // Low spans x 256..768: its left edge hits, its right edge misses.
    EXPECT_EQ(layer.HitTest(Vector2f(256.0f, 200.0f)), &low);
    // A rectangle contains its lower bound but not its upper one, so elements that touch do not
    // both claim the shared edge.
    EXPECT_EQ(layer.HitTest(Vector2f(768.0f, 384.0f)), nullptr);
    // The viewport's top and right borders hit nothing.
    EXPECT_EQ(layer.HitTest(Vector2f(1024.0f, 384.0f)), nullptr);
    // Disabled since the last drawing: still found until the next one.
    high.SetEnabled(false);
    EXPECT_EQ(layer.HitTest(Vector2f(512.0f, 384.0f)), &high);
    layer.RenderGUILayer();
    EXPECT_EQ(layer.HitTest(Vector2f(512.0f, 384.0f)), &low);
}

TEST_F(GUIElementGLESTest, EqualDepthsHitTheSmallerInstanceID)
{
    Camera& camera = MakeCamera();
    GUILayer& layer = *static_cast<GUILayer*>(camera.GetGameObject().QueryComponentImplementation(kClassGUILayer));
    GUITexture& a = MakeElement<GUITexture>("A", Vector3f(0.5f, 0.5f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    GUITexture& b = MakeElement<GUITexture>("B", Vector3f(0.5f, 0.5f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    layer.RenderGUILayer();
    // The two rectangles and depths are identical, leaving only the IDs to decide. The expected
    // element is chosen at run time because the test does not assume which of the two gets the
    // smaller ID.
    EXPECT_EQ(layer.HitTest(Vector2f(512.0f, 384.0f)), a.GetInstanceID() < b.GetInstanceID() ? &a : &b);
}

TEST_F(GUIElementGLESTest, APartialCameraHitsWhereItDrawsTheElement)
{
    Camera& camera = MakeCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    GUILayer& layer = *static_cast<GUILayer*>(camera.GetGameObject().QueryComponentImplementation(kClassGUILayer));
    // Positions are fractions of the camera's view, not of the window: centre 0.25 * 512 = 128 and
    // width 256 give 0 to 256 in the view, which starts at window x 512.
    GUITexture& element = MakeElement<GUITexture>("Quarter", Vector3f(0.25f, 0.5f, 0.0f), Vector3f(0.5f, 1.0f, 1.0f));
    element.SetTexture(&MakeTexture(1, 1, Solid(1, ColorRGBA32(255, 255, 255, 255))));
    const std::vector<uint8_t> frame = RenderFrame();
    // The camera's left half of its own 512-wide view: window x 512..768.
    EXPECT_EQ(At(frame, 600, 384)[0], 255);
    EXPECT_EQ(At(frame, 800, 384)[0], 0);
    // The points are window coordinates, the same as for the pixels above, so the test ties
    // hitting to drawing.
    EXPECT_EQ(layer.HitTest(Vector2f(600.0f, 384.0f)), &element);
    EXPECT_EQ(layer.HitTest(Vector2f(800.0f, 384.0f)), nullptr);
    EXPECT_EQ(layer.HitTest(Vector2f(400.0f, 384.0f)), nullptr); // outside the camera
}

TEST_F(GUIElementGLESTest, PixelCorrectTextShowsFreeTypeCoverageTimesItsColour)
{
    MakeCamera();
    Font& font = MakeDejaVuFont();
    GUIText& text = MakeElement<GUIText>("Label", Vector3f(0.25f, 0.75f, 0.0f));
    text.SetFont(PPtr<Font>(&font));
    text.SetText("Hello, world");
    // Three different channel values, so swapped channels would not pass as the right colour.
    const ColorRGBA32 color(255, 160, 64, 255);
    text.SetColor(color);
    text.SetPixelOffset(Vector2f(3.0f, -2.0f));
    const std::vector<uint8_t> frame = RenderFrame();
    // Anchor upper left at (256 + 3, 576 - 2) from the bottom: the block's top
    // row, counted from the top, is 768 - 574; the baseline the ascent below.
    int width = 0;
    const int top = kHeight - 574;
    const std::vector<int> coverage = Coverage(u"Hello, world", 259, top + int(font.GetAscent()), width);
    // Makes sure the reference holds real text; an empty one would agree with an empty frame in
    // the comparison below.
    EXPECT_GT(std::count_if(coverage.begin(), coverage.end(), [](int v) { return v > 0; }), 300);
    // One step is allowed for rounding when coverage is multiplied by the colour on the device.
    EXPECT_LE(WorstDifference(frame, coverage, color), 1);
}

TEST_F(GUIElementGLESTest, MiddleCentreAnchorPutsTheBlockCentreOnTheWholePixel)
{
    MakeCamera();
    Font& font = MakeDejaVuFont();
    // 0.5004 of 1024 rounds to the same pixel as 0.5.
    GUIText& text = MakeElement<GUIText>("Centre", Vector3f(0.5004f, 0.5f, 0.0f));
    text.SetFont(PPtr<Font>(&font));
    text.SetText("Hello, world");
    text.SetAnchor(4);
    text.SetAlignment(1);
    const std::vector<uint8_t> frame = RenderFrame();
    int w = 0;
    // Only the width is wanted here; the image is discarded and drawn again once the start is
    // known.
    Coverage(u"Hello, world", 0, 0, w);
    const Rectf rect = text.GetScreenRect(Rectf(0, 0, kWidth, kHeight));
    const float h = rect.height;
    // Half sizes are rounded to whole pixels. A width of 85 starts at 512 - 43 = 469, and a height
    // of 19 runs from 384 + 10 - 19 = 375 up to 394. The line start below rounds the negative half
    // instead, which for an odd width lands one pixel further right, at 470.
    EXPECT_EQ(rect, Rectf(512.0f - std::floor(float(w) * 0.5f + 0.5f), 384.0f + std::floor(h * 0.5f + 0.5f) - h, float(w), h));
    // The centred line starts half its width left of 512; the block's top
    // half its height above 384.
    const int x0 = 512 + int(std::floor(-float(w) * 0.5f + 0.5f));
    // Counted from the frame's top: a height of 19 gives 384 - 10 = 374, the same edge as 394 from
    // below, since 768 - 394 = 374.
    const int top = 384 - int(std::floor(h * 0.5f + 0.5f));
    const std::vector<int> coverage = Coverage(u"Hello, world", x0, top + int(font.GetAscent()), w);
    EXPECT_LE(WorstDifference(frame, coverage, ColorRGBA32(255, 255, 255, 255)), 1);
}

TEST_F(GUIElementGLESTest, WithoutAFontTheBuiltinDefaultFontDraws)
{
    MakeCamera();
    GUIText& text = MakeElement<GUIText>("Default", Vector3f(0.1f, 0.9f, 0.0f));
    text.SetText("Hello world");
    auto [font, material] = text.GetFontAndMaterial();
    ASSERT_NE(font, nullptr);
    // Compares pointers, so the fallback has to be the shared builtin font itself and not another
    // font that looks the same.
    EXPECT_EQ(font, GetBuiltinResourceManager().GetResource(kClassFont, "Arial.ttf"));
    EXPECT_EQ(material, font->GetMaterial().Resolve());
    const std::vector<uint8_t> frame = RenderFrame();
    int lit = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        lit += frame[i] > 0;
    // Only a rough count of lit pixels, since no FreeType reference is drawn for this font; it
    // shows that text appeared, not that its glyphs are right.
    EXPECT_GT(lit, 200);
}

TEST_F(GUIElementGLESTest, EmptyTextDrawsNothingAndHasAnEmptyRectangle)
{
    MakeCamera();
    GUIText& text = MakeElement<GUIText>("Empty", Vector3f(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(text.GetScreenRect(Rectf(0, 0, kWidth, kHeight)), Rectf(0, 0, 0, 0));
    const std::vector<uint8_t> frame = RenderFrame();
    // Cleared pixels hold 0 in the colours and 255 in alpha, so both values are allowed. Smoothed
    // glyph edges would bring values in between, and the centre check below rules out a solid fill
    // there.
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [&](uint8_t v) { return v == 0 || v == 255; }));
    EXPECT_EQ(At(frame, 512, 384)[0], 0);
}
}
