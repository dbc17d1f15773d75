// Display surfaces on headless EGL (llvmpipe): which framebuffers a wished
// surface builds, that an unchanged wish rebuilds nothing, and that a frame
// drawn into the rendering framebuffer reaches the screen surface after the
// multisample resolve and the scaled copy; a screenshot taken at present
// renders and reads in the engine's context.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <cstring>
#include <utility>
#include <vector>
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/Norva/GlesHelper.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/GLES/GLESContext.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Player/ScreenCapture.h"
#include "tests/Runtime/Core/Files/TempFolder.h"

namespace
{
// Builds surfaces through one DisplayConnection and compares the GL names, formats and sizes
// recorded in its NorvaDisplaySurfaceGLES with the wish. DrawAndRead covers the drawing path: it
// clears, prepares, presents and reads back one pixel. The fixture's tests share a 64 by 48 screen
// and the process-wide capability flags, which must be set before recreateSurface. The capture
// test has its own setup, because it needs an app controller whose engine context differs from the
// surface's context.
class DisplaySurfaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with main still
        // null. TearDown runs all the same.
        ASSERT_TRUE(GLESContext::OpenDisplay(nullptr)) << GLESContext::LastError();
        InitializeAppEnvironment("8.2", "");
        NorvaRenderingView::InitializeForAPI(apiOpenGLES3);
        screen.width = 64;
        screen.height = 48;
        DisplayManager::Initialize({&screen}, &screen);
        main = DisplayManager::Instance().mainDisplay();
        main->createView(true, false);
        // Set by hand rather than detected, and set again for each test, because the flags outlive
        // a test and one test turns two of them off.
        g_AntiAliasingSupported = g_DiscardSupported = g_PackedDepthStencilSupported = true;
    }
    void TearDown() override
    {
        // The manager goes first, while the EGL display and its contexts still exist for the
        // surfaces' GL objects. The display is closed last, with no context current.
        DisplayManager::Destroy();
        GLESContext::SetCurrent(nullptr);
        GLESContext::CloseDisplay();
    }

    // Clears the rendering framebuffer, presents, and reads the screen's middle pixel.
    std::vector<uint8_t> DrawAndRead(NorvaDisplaySurfaceGLES* s)
    {
        GLESContext::SetCurrent(s->context);
        // Asking for the framebuffer instead of naming a field lets this helper serve plain,
        // scaled and multisampled surfaces alike.
        glBindFramebuffer(GL_FRAMEBUFFER, GetRenderingFramebufferGLES(s));
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        PreparePresentGLES(s);
        PresentGLES(s);
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(ReadSystemSurfaceGLES(s, rgba));
        // The pixels are rows of four bytes each. On the 64 by 48 screen this is (24 * 64 + 32) *
        // 4 = 6272.
        const size_t middle = (size_t(s->systemHeight / 2) * s->systemWidth + s->systemWidth / 2) * 4;
        return std::vector<uint8_t>(rgba.begin() + long(middle), rgba.begin() + long(middle) + 4);
    }

    // The manager is given this object's address, so it is a member: it outlives the Destroy call
    // in TearDown.
    NorvaScreen screen;
    // Borrowed from the DisplayManager and not deleted here.
    DisplayConnection* main = nullptr;
};
}

TEST_F(DisplaySurfaceTest, BuildsTheFramebuffersTheWishNeedsAndPresentsThem)
{
    // All cases run on one connection, so each is also a change from the one before. The last
    // repeats the first to show that the extra framebuffers go away again. A size of -1 leaves the
    // target at the screen's 64 by 48.
    const struct
    {
        int samples, width, height;
        bool target, msaa;
    } cases[] = {
        {0, -1, -1, false, false}, {4, -1, -1, false, true},  {0, 32, 24, true, false},
        {4, 32, 24, true, true},   {0, -1, -1, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.samples << " samples at " << c.width << "x" << c.height);
        main->recreateSurface(RenderingSurfaceParams{c.samples, c.width, c.height, true, true, false});
        NorvaDisplaySurfaceGLES* s = main->surfaceGLES();
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(64u, s->systemWidth);
        EXPECT_EQ(48u, s->systemHeight);
        EXPECT_EQ(c.width > 0 ? 32u : 64u, s->targetWidth);
        EXPECT_NE(0u, s->systemFramebuffer);
        EXPECT_EQ(c.target, s->targetFramebuffer != 0);
        EXPECT_EQ(c.msaa, s->msaaFramebuffer != 0);
        EXPECT_NE(0u, s->depthRenderbuffer);
        // This format goes with g_PackedDepthStencilSupported being on. The test that turns the
        // flag off expects another one.
        EXPECT_EQ(0x88F0u, s->depthFormat);
        EXPECT_NE(nullptr, s->engineColorBuffer);
        // Separate screen handles exist exactly when the engine renders elsewhere.
        EXPECT_EQ(c.target || c.msaa, s->systemColorBuffer != nullptr);
        EXPECT_EQ(s->systemColorBuffer != nullptr, s->systemDepthBuffer != nullptr);

        const std::vector<uint8_t> pixel = DrawAndRead(s);
        // The clear colour scales to 0.25 * 255 = 63.75, 127.5 and 191.25. Three different values
        // would also reveal swapped channels.
        EXPECT_NEAR(64, pixel[0], 2);
        EXPECT_NEAR(128, pixel[1], 2);
        EXPECT_NEAR(191, pixel[2], 2);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

TEST_F(DisplaySurfaceTest, AnUnchangedWishRebuildsNothing)
{
    const RenderingSurfaceParams params{4, 32, 24, true, true, false};
    main->recreateSurface(params);
    // Fetched once and read again after each later recreateSurface, so the connection has to
    // update the surface in place.
    NorvaDisplaySurfaceGLES* s = main->surfaceGLES();
    // Copies, because a rebuild would overwrite the fields they are compared with.
    const unsigned system = s->systemFramebuffer, target = s->targetColorTexture, msaa = s->msaaColorRenderbuffer,
                   depth = s->depthRenderbuffer;
    RenderSurfaceHandle color = s->engineColorBuffer;
    main->recreateSurface(params);
    EXPECT_EQ(system, s->systemFramebuffer);
    EXPECT_EQ(target, s->targetColorTexture);
    EXPECT_EQ(msaa, s->msaaColorRenderbuffer);
    EXPECT_EQ(depth, s->depthRenderbuffer);
    EXPECT_EQ(color, s->engineColorBuffer);
    // Anti-aliasing alone rebuilds colour and depth but keeps the screen surface and the handle.
    main->recreateSurface(RenderingSurfaceParams{2, 32, 24, true, true, false});
    EXPECT_EQ(system, s->systemFramebuffer);
    // Going from 4 samples to 2 proves that the wish was acted on, so the equal values around it
    // are not just a skipped rebuild.
    EXPECT_EQ(2, s->sampleCount);
    EXPECT_EQ(color, s->engineColorBuffer);
}

TEST_F(DisplaySurfaceTest, WithoutAntiAliasingSupportSamplesAreIgnoredAndDepthIsUnpacked)
{
    g_AntiAliasingSupported = false;
    g_PackedDepthStencilSupported = false;
    main->recreateSurface(RenderingSurfaceParams{4, -1, -1, false, true, false});
    NorvaDisplaySurfaceGLES* s = main->surfaceGLES();
    EXPECT_EQ(0, s->sampleCount);
    EXPECT_EQ(0u, s->msaaFramebuffer);
    EXPECT_EQ(0x81A6u, s->depthFormat);
    EXPECT_EQ(0x8D62u, s->colorFormat);
    const std::vector<uint8_t> pixel = DrawAndRead(s);
    // Accepts 59 to 69, a wider margin than the 2 allowed in the case table.
    EXPECT_NEAR(64, pixel[0], 5);
}

TEST_F(DisplaySurfaceTest, ExternalResolutionRequestWaitsForPresent)
{
    main->recreateSurface(RenderingSurfaceParams{0, -1, -1, true, true, false});
    main->requestRenderingResolution(16, 12);
    NorvaDisplaySurfaceGLES* s = main->surfaceGLES();
    // The request alone changes nothing: the target keeps its 64 pixels until present applies the
    // new size.
    EXPECT_EQ(64u, s->targetWidth);
    main->present();
    EXPECT_EQ(16u, s->targetWidth);
    EXPECT_FALSE(main->needRecreateSurface());
    float w = 0, h = 0;
    // The requested size can still be read after present has used it.
    main->requestedRenderingSize(w, h);
    EXPECT_EQ(16.0f, w);
    EXPECT_EQ(12.0f, h);
}

namespace
{
// Notes the current context and the bound framebuffer at each render and read-back.
class ContextRecordingCapture : public ScreenCaptureRenderer
{
public:
    void GetWindowRect(float& x, float& y, float& width, float& height) override
    {
        // A 4 by 4 rectangle at the origin fits inside the 32 by 24 target and keeps the capture
        // small.
        x = y = 0.0f;
        width = height = 4.0f;
    }
    bool CaptureScreenshot(int, int, int width, int height, uint8_t* rgba32) override
    {
        Record();
        std::memset(rgba32, 0, size_t(width) * size_t(height) * 4);
        return true;
    }
    void BeginSuperSize(int) override {}
    void RenderJittered(float, float) override { Record(); }
    void EndSuperSize() override {}

    std::vector<std::pair<GLESContext*, unsigned>> seen;

private:
    void Record()
    {
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        seen.emplace_back(GLESContext::GetCurrent(), unsigned(framebuffer));
    }
};
}

// The super-size renders go through the engine's device: its programs and
// vertex arrays are current only in the context it renders in, not in the
// display surface's shared one.
TEST(DisplaySurfaceCaptureTest, SuperSizedScreenshotRendersInTheEngineContext)
{
    ASSERT_TRUE(GLESContext::OpenDisplay(nullptr)) << GLESContext::LastError();
    InitializeAppEnvironment("8.2", "");
    NorvaScreen screen;
    screen.width = 64;
    screen.height = 48;
    NorvaAppController app(&screen, "unused");
    app.selectRenderingAPI();
    GLESContext* engine = GetMainEAGLContext();
    ASSERT_NE(nullptr, engine);
    NorvaRenderingView::InitializeForAPI(app.renderingAPI());
    DisplayManager::Initialize({&screen}, &screen);
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    main->createView(true, false);
    g_AntiAliasingSupported = g_DiscardSupported = g_PackedDepthStencilSupported = true;
    // Multisampled and scaled: the capture reads the resolved target, the engine draws elsewhere.
    main->recreateSurface(RenderingSurfaceParams{4, 32, 24, true, true, false});
    NorvaDisplaySurfaceGLES* s = main->surfaceGLES();
    ASSERT_NE(nullptr, s);
    // If both contexts were the same, the recorded ones could not tell where the renders ran.
    ASSERT_NE(engine, s->context);
    ASSERT_NE(0u, s->msaaFramebuffer);
    s->allowScreenshot = 1;

    TempFolder documents;
    SetUserDocumentsDirectory(documents.Path());
    ContextRecordingCapture capture;
    ScreenCaptureRendererSlot().Fill(&capture);
    // Puts the engine's context and framebuffer in place as a drawn frame would. The checks after
    // the capture expect PreparePresentGLES to leave both as they were here.
    ASSERT_TRUE(GLESContext::SetCurrent(engine));
    glBindFramebuffer(GL_FRAMEBUFFER, GetRenderingFramebufferGLES(s));
    // This only queues the request. The renders and read-backs happen inside PreparePresentGLES,
    // and the wait must come before the checks on the pending flag and the file.
    QueueScreenshot("super.png", 2);
    PreparePresentGLES(s);
    WaitForScreenshotSave();

    EXPECT_FALSE(IsScreenshotPending());
    ASSERT_EQ(8u, capture.seen.size()); // four renders, four read-backs
    for (const auto& [context, framebuffer] : capture.seen)
    {
        EXPECT_EQ(engine, context);
        // Read-backs need the resolved target, since glReadPixels cannot read a multisampled
        // framebuffer.
        EXPECT_EQ(s->targetFramebuffer, framebuffer);
    }
    EXPECT_EQ(engine, GLESContext::GetCurrent());
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GetRenderingFramebufferGLES(s), unsigned(bound));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(IsFileCreated(documents / "super.png"));

    // The slot holds the address of a local object, so it is emptied before that object goes out
    // of scope.
    ScreenCaptureRendererSlot().Clear();
    SetUserDocumentsDirectory("");
    DisplayManager::Destroy();
    ResetRenderingSelection();
    GLESContext::CloseDisplay();
    g_AntiAliasingSupported = g_DiscardSupported = g_PackedDepthStencilSupported = false;
}
