// Metal display surfaces against the recording Metal stand-in: this test
// program offers the system's device entry, so the rendering-interface probe
// finds a device and picks Metal. Surfaces are built, resized and presented
// frame by frame; the stand-in records what reached the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "Classes/EngineHooks.h"
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/Norva/GlesHelper.h"
#include "Classes/Norva/MetalHelper.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/App/NotificationCenter.h"
#include "Runtime/GraphicsDevices/metal/DisplayBuffersMTL.h"

// The system's device entry, found by the probe through the process's symbols.
extern "C" __attribute__((visibility("default"))) MetalDevice* MTLCreateSystemDefaultDevice()
{
    // Handing out the recording device lets selectRenderingAPI settle on Metal, which the
    // fixture's setup insists on.
    return CreateRecordingMetalDevice();
}

namespace
{
struct FrameCounter : RenderPluginDelegate
{
    int resolved = 0;
    // Claims a single callback, so the delegate is asked about resolved frames and no other event.
    bool RespondsTo(RenderDelegateCallback c) const override { return c == kRenderDelegateOnFrameResolved; }
    void onFrameResolved() override { ++resolved; }
};

// Matches the whole recorded text, so a call logged with arguments has to be given with them, as
// in "layer.setPixelFormat 80".
int CountCalls(const std::string& call)
{
    const std::vector<std::string> calls = MetalRecorder::Calls();
    return int(std::count(calls.begin(), calls.end(), call));
}

// The cast holds only for handles made by the Metal backend. The result is a borrowed pointer,
// null for a null handle or when no texture is bound.
MetalTexture* TextureOf(RenderSurfaceHandle handle)
{
    return handle ? static_cast<RenderSurfaceMTL*>(handle)->texture.get() : nullptr;
}
// Gives the texture that multisampled rendering resolves into, or null when the surface has none.
MetalTexture* ResolveOf(RenderSurfaceHandle handle)
{
    return handle ? static_cast<RenderSurfaceMTL*>(handle)->resolveTexture.get() : nullptr;
}

class MetalSurfaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before anything is created, as the baseline for the leak check in TearDown.
        liveAtStart = MetalRecorder::LiveObjects();
        MetalRecorder::Clear();
        InitializeAppEnvironment("8.2", "");
        ResetEngineHooks();
        app.reset(new NorvaAppController(&screen, "unused"));
        app->selectRenderingAPI();
        // Fatal because the rest of the setup calls Metal functions and would make no sense with
        // another interface selected.
        ASSERT_EQ(apiMetal, app->renderingAPI());
        NorvaRenderingView::InitializeForAPI(apiMetal);
        // The tests' expected drawable sizes come from this 64x48 screen.
        screen.width = 64;
        screen.height = 48;
        DisplayManager::Initialize({&screen}, &screen);
        main = DisplayManager::Instance().mainDisplay();
        main->createView(true, false);
        int width = 0, height = 0;
        InitializeMainDisplayRendering(width, height);
        InitRenderingMTL();
        app->setRenderDelegate(&frames);
    }
    void TearDown() override
    {
        // Detached while the controller still exists, so that nothing later in the teardown can
        // call back into the counter.
        app->setRenderDelegate(nullptr);
        DisplayManager::Destroy();
        ResetFrameStateMTL();
        app.reset();
        ResetRenderingSelection();
        ResetEngineHooks();
        g_AntiAliasingSupported = false;
        // Command buffers may finish on their own time and hold objects until then; counting
        // before the recorder is idle could report those as leaks.
        MetalRecorder::WaitUntilIdle();
        EXPECT_EQ(liveAtStart, MetalRecorder::LiveObjects()) << "Metal objects leaked";
    }

    // A width and height of -1 ask for the screen's own size. The returned pointer belongs to the
    // display connection, and the resize test keeps using it across later builds.
    NorvaDisplaySurfaceMTL* Build(int samples, int width, int height)
    {
        main->recreateSurface(RenderingSurfaceParams{samples, width, height, true, true, false});
        return main->surfaceMTL();
    }

    // One frame as the frame tick runs it; check runs while the frame's drawable is held.
    template<class F>
    void Frame(F check)
    {
        DisplayManager::Instance().prepareRendering();
        // Fetched once the frame has been prepared, and null when there is no command queue. The
        // extra reference keeps the buffer alive past present and teardown, so that it can still
        // be waited on.
        MetalCommandBuffer* buffer = GetCurrentCommandBufferMTL();
        if (buffer)
            buffer->retain();
        check();
        DisplayManager::Instance().present();
        DisplayManager::Instance().teardownRendering();
        if (buffer)
        {
            // Waiting here settles the completed-frame number and the presented counts before the
            // test looks at them.
            buffer->waitUntilCompleted();
            buffer->release();
        }
    }
    void Frame()
    {
        Frame([] {});
    }

    int liveAtStart = 0;
    NorvaScreen screen;
    std::unique_ptr<NorvaAppController> app;
    DisplayConnection* main = nullptr;
    FrameCounter frames;
};
}

TEST_F(MetalSurfaceTest, ScreenSizedSurfaceRendersIntoEachFramesDrawable)
{
    NorvaDisplaySurfaceMTL* s = Build(0, -1, -1);
    MetalLayer* layer = s->layer;
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(GetMetalDevice(), layer->device());
    EXPECT_EQ(80u, layer->pixelFormat());
    EXPECT_FALSE(layer->framebufferOnly());
    EXPECT_TRUE(layer->drawsAsynchronously());
    EXPECT_FALSE(layer->presentsWithTransaction());
    EXPECT_EQ(1.0f, layer->backgroundColor()[3]);
    EXPECT_EQ(64u, layer->drawableWidth());
    // A surface of the screen's size without antialiasing renders straight into the drawable, so
    // it needs no colour texture of its own and, further down, no system handles.
    EXPECT_FALSE(s->targetColorRT);
    EXPECT_FALSE(s->targetAAColorRT);
    ASSERT_TRUE(s->depthTexture);
    EXPECT_EQ(252u, s->depthTexture->pixelFormat());
    EXPECT_EQ(253u, s->stencilTexture->pixelFormat());
    EXPECT_EQ(2u, s->depthTexture->textureType());
    EXPECT_EQ(nullptr, s->systemColorBuffer);
    EXPECT_EQ(nullptr, TextureOf(s->engineColorBuffer)) << "bound per frame";

    MetalTexture* firstDrawable = nullptr;
    Frame([&] {
        // Stops only this callback when it fails; Frame still presents and tears the frame down.
        ASSERT_TRUE(s->drawable);
        firstDrawable = s->drawable->texture();
        EXPECT_EQ(firstDrawable, TextureOf(s->engineColorBuffer));
        EXPECT_EQ(nullptr, ResolveOf(s->engineColorBuffer));
        RenderSurfaceHandle color = nullptr, depth = nullptr;
        // Preparing the frame has already made the engine's buffers the current render target.
        GetRenderTargetMTL(color, depth);
        EXPECT_EQ(s->engineColorBuffer, color);
        EXPECT_EQ(s->engineDepthBuffer, depth);
    });
    EXPECT_FALSE(s->drawable) << "no drawable is held between frames";
    EXPECT_FALSE(s->systemColorTexture);
    EXPECT_EQ(1, layer->presentedCount());
    // The two agree because Frame waited for its command buffer to complete.
    EXPECT_EQ(GetMetalFrameCounter(), GetLastCompletedFrameMTL());
    EXPECT_EQ(1, frames.resolved);
    // Read between frames, when no texture is bound to it, to show that the next drawable is
    // attached to the same handle.
    const RenderSurfaceHandle handle = s->engineColorBuffer;
    Frame([&] {
        EXPECT_EQ(handle, s->engineColorBuffer) << "the handle is re-pointed, not replaced";
        EXPECT_EQ(s->drawable->texture(), TextureOf(s->engineColorBuffer));
    });
    EXPECT_EQ(2, layer->presentedCount());
    EXPECT_EQ(2, CountCalls("commit"));
    EXPECT_EQ(2, CountCalls("presentDrawable"));
    // The engine drew directly into the drawable, so presenting has nothing to copy.
    for (const std::string& call : MetalRecorder::Calls())
        EXPECT_EQ(std::string::npos, call.find("blit")) << call;
}

TEST_F(MetalSurfaceTest, TargetsForAntiAliasingAndScaling)
{
    // The flags follow from the request: a size other than the screen's needs targetColorRT, and
    // more than one sample needs targetAAColorRT. With both, the 4-sample texture resolves into
    // the 32x24 target, which is then drawn onto the 64x48 drawable.
    const struct
    {
        int samples, width, height;
        bool target, aa;
    } cases[] = {
        {4, -1, -1, false, true},
        {0, 32, 24, true, false},
        {4, 32, 24, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.samples << " samples at " << c.width << "x" << c.height);
        // Forgets the earlier rows' calls, so that the search for a blit below sees this surface's
        // frame alone.
        MetalRecorder::Clear();
        NorvaDisplaySurfaceMTL* s = Build(c.samples, c.width, c.height);
        EXPECT_EQ(c.target, bool(s->targetColorRT));
        EXPECT_EQ(c.aa, bool(s->targetAAColorRT));
        // Depth and colour targets share the rendering size: 32 when scaled, otherwise the
        // screen's 64.
        const unsigned width = c.width > 0 ? 32u : 64u;
        if (c.target)
        {
            EXPECT_EQ("targetColorRT", s->targetColorRT->label());
            EXPECT_EQ(2u, s->targetColorRT->textureType());
            EXPECT_EQ(width, s->targetColorRT->width());
        }
        if (c.aa)
        {
            EXPECT_EQ("targetAAColorRT", s->targetAAColorRT->label());
            EXPECT_EQ(4u, s->targetAAColorRT->textureType());
            EXPECT_EQ(4u, s->targetAAColorRT->sampleCount());
            EXPECT_EQ(4u, s->depthTexture->textureType());
            EXPECT_EQ(4u, s->stencilTexture->sampleCount());
        }
        EXPECT_EQ(width, s->depthTexture->width());
        // System handles exist only for a scaled surface, where the drawable is a separate target
        // from the one the engine renders to.
        EXPECT_EQ(c.target, s->systemColorBuffer != nullptr);
        EXPECT_EQ(s->systemColorBuffer != nullptr, s->systemDepthBuffer != nullptr);
        Frame([&] {
            MetalTexture* drawable = s->drawable->texture();
            if (c.target)
            {
                EXPECT_EQ(drawable, TextureOf(s->systemColorBuffer));
                // The engine draws into the multisampled texture if there is one, and then
                // resolves into targetColorRT; without antialiasing it draws into targetColorRT
                // and has nothing to resolve.
                EXPECT_EQ(c.aa ? s->targetAAColorRT.get() : s->targetColorRT.get(), TextureOf(s->engineColorBuffer));
                EXPECT_EQ(c.aa ? s->targetColorRT.get() : nullptr, ResolveOf(s->engineColorBuffer));
            }
            else
            {
                EXPECT_EQ(s->targetAAColorRT.get(), TextureOf(s->engineColorBuffer));
                EXPECT_EQ(drawable, ResolveOf(s->engineColorBuffer)) << "the drawable is the resolve target";
            }
        });
        // A scaled frame is drawn onto the drawable at present, through the system handles.
        const std::vector<std::string> calls = MetalRecorder::Calls();
        const bool blitted =
            std::find(calls.begin(), calls.end(), "encode blit targetColorRT 32x24 onto drawable 64x48") != calls.end();
        EXPECT_EQ(c.target, blitted);
        if (c.target)
        {
            // After a scaled present the back buffer is the system side, the one bound to the
            // drawable, not the engine's.
            RenderSurfaceHandle color = nullptr, depth = nullptr;
            GetBackBufferMTL(color, depth);
            EXPECT_EQ(s->systemColorBuffer, color);
        }
    }
    // Back to screen size: the scaled surface's extra handles go.
    NorvaDisplaySurfaceMTL* s = Build(0, -1, -1);
    EXPECT_FALSE(s->targetColorRT);
    EXPECT_EQ(nullptr, s->systemColorBuffer);
}

TEST_F(MetalSurfaceTest, ResizeRebuildsAtTheNewSizeAndEveryRebuildRedoesTheLayer)
{
    NorvaDisplaySurfaceMTL* s = Build(0, -1, -1);
    const RenderSurfaceHandle depthHandle = s->engineDepthBuffer;
    // The first build has already set the format, so the rebuild is measured as one more than this
    // count.
    const int setUps = CountCalls("layer.setPixelFormat 80");
    // Between frames the drawable texture is gone, so an unchanged wish still redoes the layer.
    Build(0, -1, -1);
    EXPECT_EQ(setUps + 1, CountCalls("layer.setPixelFormat 80"));

    NorvaView* view = app->norvaView();
    view->setBounds(48, 64);
    // Layout resizes the layer and marks the view for rebuilding, but the surface and its depth
    // texture keep the old size until the next Build.
    view->layoutSubviews();
    EXPECT_TRUE(view->needsRecreate());
    EXPECT_EQ(48u, s->layer->drawableWidth()) << "the view sizes the layer's drawables";
    Build(0, -1, -1);
    EXPECT_EQ(48u, s->systemWidth);
    EXPECT_EQ(64u, s->targetHeight);
    EXPECT_EQ(48u, s->depthTexture->width());
    EXPECT_EQ(depthHandle, s->engineDepthBuffer) << "the engine handle is rebuilt in place";
    // The handle keeps its address while its contents change, so whoever stored it sees the new
    // width.
    EXPECT_EQ(48u, static_cast<RenderSurfaceMTL*>(s->engineDepthBuffer)->width);
    Frame([&] { EXPECT_EQ(64u, s->drawable->texture()->height()); });
}

TEST_F(MetalSurfaceTest, FrameWithoutDrawableOrCommandBuffer)
{
    NorvaDisplaySurfaceMTL* s = Build(0, -1, -1);
    // Every drawable in use: the layer has none to give this frame.
    std::vector<MetalRef<MetalDrawable>> held;
    // Taking as many drawables as the layer may hand out leaves none for the frame. They have to
    // be let go before the fixture counts live objects, which is what held.clear() does.
    for (int i = 0; i < MetalLayer::kMaximumDrawableCount; ++i)
        held.push_back(MetalRef<MetalDrawable>::Adopt(s->layer->nextDrawable()));
    Frame([&] {
        EXPECT_FALSE(s->drawable);
        EXPECT_EQ(nullptr, TextureOf(s->engineColorBuffer));
    });
    EXPECT_EQ(0, CountCalls("presentDrawable"));
    EXPECT_EQ(1, CountCalls("commit")) << "the frame's work is still committed";
    EXPECT_EQ(0, s->layer->presentedCount());
    held.clear();

    // A frame in which the device recorded no command buffer commits nothing.
    SetCommandQueueMTL(nullptr);
    // Remembered so that the frame without a queue can be shown to leave the completed-frame
    // number where it was.
    const uint32_t completed = GetLastCompletedFrameMTL();
    Frame();
    // The recorder has not been cleared since the frame before, so this 1 is that frame's commit
    // and the new frame added none.
    EXPECT_EQ(1, CountCalls("commit"));
    EXPECT_EQ(completed, GetLastCompletedFrameMTL());
    EXPECT_EQ(0, CountCalls("presentDrawable"));
}

TEST(MetalProbe, GraphicsSettingBelowMetalSkipsTheProbe)
{
    // This test does not use the Metal fixture: the controller ends up on OpenGL ES, so it needs
    // an open display, which is closed again at the end.
    ASSERT_TRUE(GLESContext::OpenDisplay(nullptr)) << GLESContext::LastError();
    InitializeAppEnvironment("8.2", "");
    ResetEngineHooks();
    MetalRecorder::Clear();
    GetAppDisplaySettings().targetIOSGraphics = 3;
    NorvaScreen screen;
    {
        // The inner scope destroys the controller before the rendering selection is reset and the
        // display is closed.
        NorvaAppController app(&screen, "unused");
        app.selectRenderingAPI();
        EXPECT_EQ(apiOpenGLES3, app.renderingAPI());
        EXPECT_EQ(0, CountCalls("createDevice")) << "Metal is skipped without probing";
    }
    ResetRenderingSelection();
    ResetEngineHooks();
    GLESContext::CloseDisplay();
}

TEST_F(MetalSurfaceTest, ExternalScreenGetsItsSurfaceOnFirstUseAndPresentsWithTheMain)
{
    Build(0, -1, -1);
    // The screen's address identifies the display in every later call, so the object has to stay
    // alive until it is disconnected below.
    NorvaScreen external{40, 30, 1.0f, 0.0f, 0};
    NotificationCenter::Default().Post("UIScreenDidConnectNotification", &external);
    ASSERT_EQ(2, GetDisplayCount());
    DisplayConnection* second = DisplayManager::Instance().display(&external);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(nullptr, second->surface()) << "no surface until the engine asks";
    Frame();
    EXPECT_EQ(1, CountCalls("presentDrawable")) << "a display without a surface is skipped";

    Frame([&] {
        int width = 0, height = 0;
        // Asking for the size is what builds the missing surface, even though the frame has
        // already been prepared.
        GetDisplaySize(&external, width, height);
        EXPECT_EQ(40, width);
        EXPECT_EQ(30, height);
        NorvaDisplaySurfaceMTL* s = second->surfaceMTL();
        EXPECT_NE(nullptr, s->layer);
        EXPECT_TRUE(s->drawable) << "readied in mid-frame, it gets this frame's drawable";
        EXPECT_EQ(s->drawable->texture(), TextureOf(s->engineColorBuffer));
    });
    // One present from the earlier frame, and two from this one, for the main display and the
    // external one.
    EXPECT_EQ(3, CountCalls("presentDrawable"));
    EXPECT_EQ(1, second->surfaceMTL()->layer->presentedCount());

    // A resolution request waits for that display's next present.
    SetDisplayRenderingResolution(&external, 20, 15);
    // The request has only been recorded at this point; the surface is still at the external
    // screen's 40.
    EXPECT_EQ(40u, second->surface()->targetWidth);
    Frame();
    EXPECT_EQ(20u, second->surface()->targetWidth);
    // 20x15 differs from the screen's 40x30, so the surface now renders into a separate target and
    // is scaled up.
    EXPECT_TRUE(second->surfaceMTL()->targetColorRT);

    NotificationCenter::Default().Post("UIScreenDidDisconnectNotification", &external);
    EXPECT_EQ(1, GetDisplayCount());
    NotificationCenter::Default().Post("UIScreenDidDisconnectNotification", &external);
    EXPECT_EQ(1, GetDisplayCount()) << "an unknown screen is ignored";
    // One more frame runs through prepare, present and teardown with the external display gone.
    Frame();
}
