// Render textures and cube maps on the OpenGL ES 2.0 device (Mesa llvmpipe,
// headless): created, activated, cleared, drawn into with a depth test, grabbed
// and read back; cube faces rendered and uploaded, read back through raw GL.
#include <GLES2/gl2.h>
#include <vector>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureHooks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"

namespace
{
const char kFlatVertex[] =
    "attribute vec3 pos;\n"
    "void main() { gl_Position = vec4(pos, 1.0); }\n";
const char kFlatFragment[] =
    "precision mediump float;\n"
    "uniform vec4 color;\n"
    "void main() { gl_FragColor = color; }\n";

class RenderTextureGLESTest : public GLES20Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngine()); }
    static void TearDownTestSuite() { CleanupEngine(); }

    void TearDown() override
    {
        if (device != nullptr)
            RenderTexture::SetActive(nullptr);
        for (Object* object : made)
            DestroyObject(object);
        GLES20Test::TearDown();
    }

    template<class T>
    T* Make()
    {
        T* object = static_cast<T*>(NewObjectForFactory<T>(kMemTexture, kCreateObjectDefault));
        AllocateAndAssignInstanceID(object);
        object->Reset();
        made.push_back(object);
        return object;
    }

    // Raw GL: a rectangle from (x0, y0) to (x1, y1) in clip space at depth z, in
    // one colour, into whatever target the device has bound, with or without a
    // less-than depth test that writes depth.
    void DrawRect(float x0, float y0, float x1, float y1, float z, const float color[4], int width, int height,
                  bool depthTest = false)
    {
        const float quad[12] = {x0, y0, z, x1, y0, z, x0, y1, z, x1, y1, z};
        DrawQuad(kFlatVertex, kFlatFragment, quad, 3, width, height, [&](GLuint program) {
            glUniform4fv(glGetUniformLocation(program, "color"), 1, color);
            glDisable(GL_BLEND);
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_CULL_FACE);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            if (depthTest)
            {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LESS);
                glDepthMask(GL_TRUE);
            }
            else
                glDisable(GL_DEPTH_TEST);
        });
        device->InvalidateState();
    }

    // One face of a device cube texture, read through a framebuffer of our own.
    std::vector<uint8_t> ReadCubeFace(TextureID id, int face, int side)
    {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                               device->GetGLTextureName(id), 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::vector<uint8_t> pixels(size_t(side) * size_t(side) * 4);
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        glDeleteFramebuffers(1, &fbo);
        device->InvalidateState();
        return pixels;
    }

    std::vector<Object*> made;
};

const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kBlue[4] = {0, 0, 1, 1};

// The texture a grab published under the property, or null.
RenderTexture* GrabbedTexture(const char* property)
{
    Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(GetFastPropertyNameID(property));
    return env != nullptr ? static_cast<RenderTexture*>(static_cast<Texture*>(env->GetTexture())) : nullptr;
}
}

TEST_F(RenderTextureGLESTest, ATextureWithDepthIsDrawnIntoGrabbedAndReadBack)
{
    RenderTexture* rt = Make<RenderTexture>();
    rt->SetWidth(64);
    rt->SetHeight(32);
    rt->SetDepthFormat(kDepthFormat24);
    rt->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(rt->Create());
    EXPECT_EQ(device->GetFrameStats().GetRenderTextureBytes(), 64 * 32 * 4 * 2);

    ASSERT_TRUE(RenderTexture::SetActive(rt));
    EXPECT_EQ(device->GetViewport(), (GfxRect{0, 0, 64, 32}));
    EXPECT_EQ(device->GetCurrentTargetWidth(), 64);
    const float clear[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device->Clear(kGfxClearAll, clear, 1.0f, 0);
    // Red in front on the left half, then green behind it over everything: the
    // depth buffer keeps red on the left and lets green through on the right.
    DrawRect(-1, -1, 0, 1, 0.0f, kRed, 64, 32, true);
    DrawRect(-1, -1, 1, 1, 0.5f, kGreen, 64, 32, true);
    std::vector<uint8_t> pixels = ReadPixels(0, 0, 64, 32);
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 64; x += 3)
        {
            const uint8_t* p = &pixels[(size_t(y) * 64 + size_t(x)) * 4];
            if (x < 32)
                ExpectPixel(p, 255, 0, 0, 255);
            else
                ExpectPixel(p, 0, 255, 0, 255);
        }

    // The back buffer, cleared to the clear colour with a red square, grabbed into
    // the texture's lower-left corner.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(device->GetViewport(), (GfxRect{0, 0, 128, 64}));
    device->Clear(kGfxClearAll, clear, 1.0f, 0);
    DrawRect(-1, -1, -0.5f, -0.5f, 0.0f, kRed, 128, 64); // pixels 0..31 x 0..15
    RenderTexture::GrabPixels(rt, 16, 8, 24, 12);
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kRenderTextureGrabs), 1);
    RenderTexture::SetActive(rt);
    pixels = ReadPixels(0, 0, 64, 32);
    auto at = [&](int x, int y) { return &pixels[(size_t(y) * 64 + size_t(x)) * 4]; };
    ExpectPixel(at(0, 0), 255, 0, 0, 255);     // back buffer (16, 8): red square
    ExpectPixel(at(15, 7), 255, 0, 0, 255);    // (31, 15)
    ExpectPixel(at(16, 7), 64, 128, 191, 255); // (32, 15): the clear colour
    ExpectPixel(at(23, 11), 64, 128, 191, 255);
    ExpectPixel(at(24, 11), 255, 0, 0, 255); // past the grab: what was drawn before
    ExpectPixel(at(40, 20), 0, 255, 0, 255);

    // Releasing everything leaves the back buffer active.
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    EXPECT_EQ(device->GetFrameStats().GetRenderTextureBytes(), 0);
    device->Clear(kGfxClearColor, kGreen, 1.0f, 0);
    pixels = ReadPixels(100, 50, 1, 1);
    ExpectPixel(pixels.data(), 0, 255, 0, 255);
}

TEST_F(RenderTextureGLESTest, CubeRenderTextureFacesAreRenderedOneByOne)
{
    RenderTexture* rt = Make<RenderTexture>();
    rt->SetWidth(16);
    rt->SetHeight(16);
    rt->SetDimension(kTexDimCube);
    rt->SetDepthFormat(kDepthFormatNone);
    rt->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(rt->Create());
    for (int face = 0; face < 6; ++face)
    {
        // The same surfaces on another face: bound, though nothing else changes.
        EXPECT_EQ(RenderTexture::SetActive(rt, 0, face), face == 0);
        const float color[4] = {float(face) / 5.0f, 1.0f - float(face) / 5.0f, 0.5f, 1.0f};
        device->Clear(kGfxClearColor, color, 1.0f, 0);
    }
    RenderTexture::SetActive(nullptr);
    for (int face = 0; face < 6; ++face)
    {
        const std::vector<uint8_t> pixels = ReadCubeFace(rt->GetTextureID(), face, 16);
        ExpectPixel(&pixels[(5 * 16 + 9) * 4], int(face * 51), 255 - face * 51, 128, 255);
    }
}

TEST_F(RenderTextureGLESTest, UploadedCubemapFacesReadBack)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatARGB32, 0, 6));
    // Face f: ARGB bytes (255, 40f, 255 - 40f, x * 60 + y).
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* p = cube->GetRawImageData() + size_t(face) * size_t(cube->GetCompleteImageSize());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x, p += 4)
            {
                p[0] = 255;
                p[1] = uint8_t(40 * face);
                p[2] = uint8_t(255 - 40 * face);
                p[3] = uint8_t(x * 60 + y);
            }
    }
    cube->SetWrapMode(kTexWrapRepeat);
    cube->UploadOnly();
    EXPECT_EQ(cube->GetWrapMode(), kTexWrapClamp);
    for (int face = 0; face < 6; ++face)
    {
        const std::vector<uint8_t> pixels = ReadCubeFace(cube->GetMainTextureID(), face, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ExpectPixel(&pixels[(size_t(y) * 4 + size_t(x)) * 4], 40 * face, 255 - 40 * face, x * 60 + y, 255);
    }
}

// Grab passes on the real device: the camera's render rectangle of the back
// buffer lands in a pooled texture of the camera's pixel size, published as a
// global texture, and reads back through that texture. A named grab is taken
// once until the grabs are released; the unnamed one every time.
TEST_F(RenderTextureGLESTest, GrabPassesCopyTheCamerasRectangleOfTheBackBuffer)
{
    RenderTextureCameraHooks hooks;
    hooks.getCurrentCameraPixelRect = [](ScreenRect& rect) {
        rect = ScreenRect{32.0f, 16.0f, 64.0f, 32.0f};
        return true;
    };
    hooks.getCurrentCameraRenderRect = [] { return ScreenRect{32.0f, 16.0f, 64.0f, 32.0f}; };
    RenderTextureCameraHooksSlot().Fill(hooks);

    // Blue back buffer (128 x 64) with red over clip x -1..-0.25, y -1..-0.25:
    // pixels 0..47 x 0..23.
    device->Clear(kGfxClearAll, kBlue, 1.0f, 0);
    DrawRect(-1, -1, -0.25f, -0.25f, 0.0f, kRed, 128, 64);

    Tintscript::RuntimePass* unnamed = new Tintscript::RuntimePass(Tintscript::kPassGrab);
    Tintscript::RuntimePass* named = new Tintscript::RuntimePass(Tintscript::kPassGrab);
    named->grabTextureID = GetFastPropertyNameID("_NamedGrab");
    ASSERT_TRUE(unnamed->IsSupported(nullptr));
    EXPECT_EQ(unnamed->ApplyPass(0, nullptr, nullptr), nullptr);
    EXPECT_EQ(named->ApplyPass(0, nullptr, nullptr), nullptr);
    RenderTexture* grabbed = GrabbedTexture("_GrabTexture");
    RenderTexture* namedTexture = GrabbedTexture("_NamedGrab");
    ASSERT_NE(grabbed, nullptr);
    ASSERT_NE(namedTexture, nullptr);
    ASSERT_NE(grabbed, namedTexture);
    EXPECT_EQ(grabbed->GetWidth(), 64);
    EXPECT_EQ(grabbed->GetHeight(), 32);
    // GL keeps render textures upright: no flip, and the projection (identity
    // here) maps to texture space with +0.5 on y.
    EXPECT_GT(grabbed->GetTexelSizeY(), 0.0f);
    const Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(GetFastPropertyNameID("_GrabTexture"));
    EXPECT_EQ(env->GetTexGen(), 3);
    EXPECT_EQ(env->GetMatrix().Get(1, 1), 0.5f);
    EXPECT_EQ(env->GetMatrix().Get(1, 3), 0.5f);

    // Texel (x, y) holds back-buffer pixel (32 + x, 16 + y): red below 16 x 8.
    const auto expectRedCorner = [&](RenderTexture* texture, const uint8_t other[3]) {
        ASSERT_TRUE(RenderTexture::SetActive(texture));
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, 64, 32);
        for (int y = 0; y < 32; y += 3)
            for (int x = 0; x < 64; x += 5)
            {
                const uint8_t* p = &pixels[(size_t(y) * 64 + size_t(x)) * 4];
                if (x < 16 && y < 8)
                    ExpectPixel(p, 255, 0, 0, 255);
                else
                    ExpectPixel(p, other[0], other[1], other[2], 255);
            }
        ExpectPixel(&pixels[(7 * 64 + 15) * 4], 255, 0, 0, 255);
        ExpectPixel(&pixels[(8 * 64 + 15) * 4], other[0], other[1], other[2], 255);
        ExpectPixel(&pixels[(7 * 64 + 16) * 4], other[0], other[1], other[2], 255);
        RenderTexture::SetActive(nullptr);
    };
    const uint8_t blue[3] = {0, 0, 255};
    const uint8_t green[3] = {0, 255, 0};
    expectRedCorner(grabbed, blue);
    expectRedCorner(namedTexture, blue);

    // Green back buffer now: the unnamed grab takes it again, the named one
    // keeps what it grabbed first.
    device->Clear(kGfxClearAll, kGreen, 1.0f, 0);
    DrawRect(-1, -1, -0.25f, -0.25f, 0.0f, kRed, 128, 64);
    unnamed->ApplyPass(0, nullptr, nullptr);
    named->ApplyPass(0, nullptr, nullptr);
    EXPECT_EQ(GrabbedTexture("_NamedGrab"), namedTexture);
    expectRedCorner(GrabbedTexture("_GrabTexture"), green);
    expectRedCorner(namedTexture, blue);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 2);

    Tintscript::ReleaseGrabTextures();
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
    unnamed->Release();
    named->Release();
    GetRenderBufferManager().Cleanup();
    RenderTextureCameraHooksSlot().Clear();
}
