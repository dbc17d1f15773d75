// Video texture caches and video sampling on headless EGL (llvmpipe): a
// cache-backed display target, frames turned into textures through the cache
// and, without one, through two GL textures in turn; pixels read back.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <cstdint>
#include <vector>
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/CMVideoSampling.h"
#include "Classes/Norva/CVTextureCache.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/Norva/GlesHelper.h"
#include "Classes/Norva/MetalHelper.h"
#include "Classes/Norva/VideoPlayer.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/GLES/GLESContext.h"

namespace
{
class VideoTextureCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GLESContext::OpenDisplay(nullptr)) << GLESContext::LastError();
        InitializeAppEnvironment("8.2", "");
        NorvaRenderingView::InitializeForAPI(apiOpenGLES3);
        screen.width = 32;
        screen.height = 16;
        DisplayManager::Initialize({&screen}, &screen);
        main = DisplayManager::Instance().mainDisplay();
        main->createView(true, false);
        g_AntiAliasingSupported = g_DiscardSupported = g_PackedDepthStencilSupported = true;
        main->recreateSurface(RenderingSurfaceParams{0, -1, -1, true, true, false});
        GLESContext::SetCurrent(main->surfaceGLES()->context);
        liveAtStart = VideoObject::LiveObjects();
    }
    void TearDown() override
    {
        DisplayManager::Destroy();
        EXPECT_EQ(liveAtStart, VideoObject::LiveObjects()) << "video objects leaked or released twice";
        InitializeAppEnvironment("8.2", "");
        GLESContext::SetCurrent(nullptr);
        GLESContext::CloseDisplay();
    }

    // A BGRA frame whose pixel i is (blue i*10, green 100, red 200, alpha 255).
    static VideoSampleBuffer* Frame(int width, int height, uint8_t red)
    {
        VideoPixelBuffer* image = CreateVideoPixelBuffer(width, height);
        uint8_t* p = image->Lock();
        for (int i = 0; i < width * height; ++i)
        {
            p[i * 4 + 0] = uint8_t(i * 10);
            p[i * 4 + 1] = 100;
            p[i * 4 + 2] = red;
            p[i * 4 + 3] = 255;
        }
        image->Unlock();
        VideoSampleBuffer* sample = VideoSampleBuffer::Create(image, 0.0);
        image->Release();
        return sample;
    }

    // The RGBA texels of a 2D texture.
    static std::vector<uint8_t> ReadTexture(unsigned texture, int width, int height)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return rgba;
    }

    NorvaScreen screen;
    DisplayConnection* main = nullptr;
    int liveAtStart = 0;
};
}

TEST_F(VideoTextureCacheTest, CacheBackedTargetAtScreenSizeDrawsAndIsReleasedOnce)
{
    main->recreateSurface(RenderingSurfaceParams{0, -1, -1, true, true, true});
    NorvaDisplaySurfaceGLES* s = main->surfaceGLES();
    ASSERT_NE(nullptr, s->videoTextureCache);
    ASSERT_NE(nullptr, s->videoPixelBuffer);
    ASSERT_NE(nullptr, s->videoCacheTexture);
    EXPECT_EQ(s->videoCacheTexture->glName(), s->targetColorTexture);
    EXPECT_NE(0u, s->targetFramebuffer) << "a cache-backed target exists at screen size";
    EXPECT_NE(nullptr, s->systemColorBuffer);
    EXPECT_EQ(32, s->videoPixelBuffer->width());
    EXPECT_TRUE(s->videoPixelBuffer->attributes().openGLESCompatible);

    glBindFramebuffer(GL_FRAMEBUFFER, GetRenderingFramebufferGLES(s));
    glClearColor(1.0f, 0.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    PreparePresentGLES(s);
    PresentGLES(s);
    GLESContext::SetCurrent(s->context);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadSystemSurfaceGLES(s, rgba));
    EXPECT_NEAR(255, rgba[0], 1);
    EXPECT_NEAR(0, rgba[1], 1);
    EXPECT_NEAR(128, rgba[2], 2);

    // Rebuilding the target twice: each rebuild lets go of the last cache objects.
    const int live = VideoObject::LiveObjects();
    CreateTargetSurfaceGLES(s);
    CreateTargetSurfaceGLES(s);
    EXPECT_EQ(live, VideoObject::LiveObjects());
    // Turning the cache off releases its objects and keeps a plain target only when scaled.
    main->recreateSurface(RenderingSurfaceParams{0, -1, -1, true, true, false});
    EXPECT_EQ(nullptr, s->videoTextureCache);
    EXPECT_EQ(0u, s->targetFramebuffer);
    EXPECT_EQ(live - 3, VideoObject::LiveObjects());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(VideoTextureCacheTest, SamplingThroughTheCacheGivesTheFramesPixels)
{
    CMVideoSampling sampling;
    InitVideoSampling(&sampling);
    ASSERT_NE(nullptr, sampling.cvTextureCache);
    VideoSampleBuffer* first = Frame(4, 2, 200);
    int w = 0, h = 0;
    const uintptr_t texture = SampleVideoBuffer(&sampling, first, &w, &h);
    ASSERT_NE(0u, texture);
    EXPECT_EQ(4, w);
    EXPECT_EQ(2, h);
    EXPECT_EQ(texture, GetSampledTexture(&sampling));
    const std::vector<uint8_t> rgba = ReadTexture(unsigned(texture), 4, 2);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(200, rgba[size_t(i) * 4 + 0]) << i;
        EXPECT_EQ(100, rgba[size_t(i) * 4 + 1]) << i;
        EXPECT_EQ(i * 10, rgba[size_t(i) * 4 + 2]) << i;
    }
    EXPECT_EQ(0, sampling.cvTextureCache->flushCount());
    // The next frame releases the last texture and flushes the cache first.
    VideoSampleBuffer* second = Frame(4, 2, 50);
    ASSERT_NE(0u, SampleVideoBuffer(&sampling, second, &w, &h));
    EXPECT_EQ(1, sampling.cvTextureCache->flushCount());
    EXPECT_EQ(50, ReadTexture(unsigned(GetSampledTexture(&sampling)), 4, 2)[0]);
    EXPECT_EQ(second->imageBuffer(), sampling.cvImageBuffer);
    EXPECT_EQ(2, second->imageBuffer()->RetainCount()) << "the sample and the sampling hold it";
    first->Release();
    second->Release();
    ReleaseVideoSampling(&sampling);
    EXPECT_EQ(nullptr, sampling.cvTextureCache);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(VideoTextureCacheTest, FailedCacheTextureGivesNoTextureButKeepsTheImage)
{
    // Without a display there is no main context, so the cache cannot be made.
    testing::internal::CaptureStdout();
    VideoTextureCache* none = nullptr;
    {
        DisplayManager::Destroy();
        none = CreateVideoTextureCache();
        DisplayManager::Initialize({&screen}, &screen);
    }
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ("Error at CVOpenGLESTextureCacheCreate: -6661\n", testing::internal::GetCapturedStdout());

    CMVideoSampling sampling{};
    VideoSampleBuffer* frame = Frame(2, 2, 9);
    int w = 0, h = 0;
    EXPECT_EQ(0u, SampleVideoBuffer(&sampling, frame, &w, &h));
    EXPECT_EQ(frame->imageBuffer(), sampling.cvImageBuffer);
    EXPECT_EQ(2, frame->imageBuffer()->RetainCount());
    frame->Release();
    ReleaseVideoSampling(&sampling);
}

TEST_F(VideoTextureCacheTest, WithoutACacheFramesAlternateBetweenTwoTextures)
{
    InitializeAppEnvironment("4.3", "");
    ASSERT_FALSE(IsVideoTextureCacheSupported());
    CMVideoSampling sampling;
    InitVideoSampling(&sampling);
    EXPECT_EQ(nullptr, sampling.cvTextureCache);
    const unsigned a = sampling.glTex[0], b = sampling.glTex[1];
    ASSERT_NE(0u, a);
    ASSERT_NE(0u, b);
    std::vector<uintptr_t> returned;
    for (uint8_t red : {10, 20, 30})
    {
        VideoSampleBuffer* frame = Frame(2, 2, red);
        int w = 0, h = 0;
        const uintptr_t texture = SampleVideoBuffer(&sampling, frame, &w, &h);
        returned.push_back(texture);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        EXPECT_EQ(red, ReadTexture(unsigned(texture), 2, 2)[0]) << "the texture returned is the one just uploaded";
        frame->Release();
    }
    EXPECT_EQ(b, returned[0]);
    EXPECT_EQ(a, returned[1]);
    EXPECT_EQ(b, returned[2]);
    ReleaseVideoSampling(&sampling);
    EXPECT_EQ(0u, sampling.glTex[0]);
    EXPECT_FALSE(glIsTexture(a));
}

TEST(VideoBuffers, PixelBufferRefusesBadFormatsAndSizes)
{
    const struct
    {
        uint32_t format;
        int width, height, status;
    } cases[] = {
        {kVideoPixelFormatBGRA, 4, 4, kVideoReturnSuccess},
        {0x52474241, 4, 4, kVideoReturnInvalidPixelFormat},
        {kVideoPixelFormatBGRA, 0, 4, kVideoReturnInvalidSize},
        {kVideoPixelFormatBGRA, 4, -1, kVideoReturnInvalidSize},
        {kVideoPixelFormatBGRA, 1 << 20, 1 << 20, kVideoReturnInvalidSize},
    };
    for (const auto& c : cases)
    {
        VideoPixelBufferAttributes attributes;
        attributes.pixelFormat = c.format;
        attributes.width = c.width;
        attributes.height = c.height;
        VideoPixelBuffer* buffer = nullptr;
        EXPECT_EQ(c.status, VideoPixelBuffer::Create(attributes, &buffer)) << c.width << "x" << c.height;
        EXPECT_EQ(c.status == kVideoReturnSuccess, buffer != nullptr);
        if (buffer)
            buffer->Release();
    }
}

double s_PlayerClock = 0.0;
double PlayerClock() { return s_PlayerClock; }

struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0, finished = 0;
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
};

// The test movie: red, green, blue frames at 0, 0.1 and 0.2 s, 64 x 48, lasting 0.3 s.
TEST_F(VideoTextureCacheTest, ThePlayersTextureHoldsTheFrameDueAtItsTime)
{
    s_PlayerClock = 0.0;
    RecordingDelegate delegate;
    {
        VideoPlayer player(&PlayerClock);
        player.setDelegate(&delegate);
        ASSERT_TRUE(player.loadVideo(NORVA_TEST_MOVIE));
        EXPECT_EQ(1, delegate.ready);
        EXPECT_NEAR(0.3f, player.durationSeconds(), 0.01f);
        EXPECT_EQ(0u, player.curFrameTexture());
        ASSERT_TRUE(player.playToTexture());
        EXPECT_TRUE(player.isPlaying());
        const struct
        {
            double time;
            uint8_t r, g, b;
        } cases[] = {{0.0, 255, 0, 0}, {0.05, 255, 0, 0}, {0.1, 0, 255, 0}, {0.19, 0, 255, 0}, {0.25, 0, 0, 255}};
        for (const auto& c : cases)
        {
            s_PlayerClock = c.time;
            const uintptr_t texture = player.curFrameTexture();
            ASSERT_NE(0u, texture) << c.time;
            const int read = player.samplesRead();
            EXPECT_EQ(texture, player.curFrameTexture()) << c.time;
            EXPECT_EQ(read, player.samplesRead()) << "a second call at one time reads nothing";
            const std::vector<uint8_t> rgba = ReadTexture(unsigned(texture), 64, 48);
            for (size_t texel : {size_t(0), size_t(64 * 48 - 1)})
            {
                EXPECT_EQ(c.r, rgba[texel * 4 + 0]) << c.time;
                EXPECT_EQ(c.g, rgba[texel * 4 + 1]) << c.time;
                EXPECT_EQ(c.b, rgba[texel * 4 + 2]) << c.time;
            }
        }
        EXPECT_EQ(64, player.videoWidth());
        player.update();
        EXPECT_EQ(0, delegate.finished);
        s_PlayerClock = 0.5;
        player.update();
        player.update();
        EXPECT_EQ(1, delegate.finished);
        player.pause();
        EXPECT_FALSE(player.isPlaying());
        player.unloadPlayer();
        EXPECT_FALSE(player.readyToPlay());
        EXPECT_EQ(0.0f, player.durationSeconds());
        EXPECT_EQ(0u, player.curFrameTexture());
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// The sampling record answers no texture of its own without a cache; the player
// keeps answering the last frame's until the next is due.
TEST_F(VideoTextureCacheTest, WithoutACacheThePlayerKeepsTheLastFramesTexture)
{
    InitializeAppEnvironment("4.3", "");
    ASSERT_FALSE(IsVideoTextureCacheSupported());
    s_PlayerClock = 0.0;
    VideoPlayer player(&PlayerClock);
    ASSERT_TRUE(player.loadVideo(NORVA_TEST_MOVIE));
    ASSERT_TRUE(player.playToTexture());
    const uintptr_t first = player.curFrameTexture();
    ASSERT_NE(0u, first);
    s_PlayerClock = 0.05;
    EXPECT_EQ(first, player.curFrameTexture());
    EXPECT_EQ(255, ReadTexture(unsigned(first), 64, 48)[0]);
    s_PlayerClock = 0.1;
    const uintptr_t second = player.curFrameTexture();
    ASSERT_NE(0u, second);
    EXPECT_EQ(255, ReadTexture(unsigned(second), 64, 48)[1]);
}

TEST_F(VideoTextureCacheTest, ThePlayerRefusesProtocolsOutsideTheWhitelist)
{
    VideoPlayer player(&PlayerClock);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(player.loadVideo("concat:" NORVA_TEST_MOVIE "|" NORVA_TEST_MOVIE));
    EXPECT_EQ("[prepareAsset]Error: protocol not allowed: concat\n", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_FALSE(player.playToTexture());
    EXPECT_EQ(0u, player.curFrameTexture());
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("https://example.org/movie.mkv"));
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///movie.mkv"));
}

TEST(MetalProbe, ThisBuildHasNoSystemDevice)
{
    EXPECT_FALSE(ProbeMetalDevice());
    EXPECT_EQ(nullptr, GetMetalDevice());
}
