// The temporary render-texture pool on the recording device, with a stand-in
// for the cameras' module: sizes from the camera, refusals, reuse, release and
// the per-frame collection, stepped by hand.
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureHooks.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Drives a pool of temporary render textures through requests, releases, frame-by-frame collection
// and final cleanup. The tests ask through Get, which fixes the colour format, and check which
// pointer, name or instance ID comes back. The fake camera reads two globals, which SetUp resets
// and a test may change before a request. The order of releases and StepFrames calls matters,
// since reuse goes by release order and age is counted in pool frames.
bool s_HasCamera = true;
ScreenRect s_CameraRect;

bool FakeCameraPixelRect(ScreenRect& rect)
{
    rect = s_CameraRect;
    return s_HasCamera;
}

class RenderBufferManagerTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        EnableRenderTextureCaps(GetGraphicsCaps());
        s_HasCamera = true;
        s_CameraRect = ScreenRect{0.0f, 0.0f, 1024.0f, 768.0f};
        RenderTextureCameraHooks hooks;
        hooks.getCurrentCameraPixelRect = &FakeCameraPixelRect;
        RenderTextureCameraHooksSlot().Fill(hooks);
    }
    void TearDown() override
    {
        // The pool is a member and outlives TearDown, so its textures have to go here, while the
        // base class's set-up still stands.
        pool.Cleanup();
        RenderTextureCameraHooksSlot().Clear();
        TextureTest::TearDown();
    }

    RenderTexture* Get(int width, int height, int depthFormat = kDepthFormat24, uint32_t flags = 0, int antiAliasing = 1)
    {
        return pool.GetTempBuffer(width, height, depthFormat, kRTFormatARGB32, flags, kRTReadWriteDefault, antiAliasing);
    }
    void StepFrames(int count)
    {
        // Each collection also moves the pool's frame on by one, so count calls age a free texture
        // by count frames.
        for (int i = 0; i < count; ++i)
            pool.GarbageCollect(RenderBufferManager::kMaxUnusedFrames);
    }

    ScopedGraphicsCaps caps;
    RenderBufferManager pool;
};
}

TEST_F(RenderBufferManagerTest, SizesBelowOneComeFromTheCurrentCamera)
{
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // If either side is below one, both come from the camera's 1024 x 768: a side of 0 or more
    // takes the full length, a negative one divides it. So -3 x 5 gives 1024 / 3 = 341, cut to
    // whole pixels, by 768.
    const Case cases[] = {
        {0, 0, 1024, 768}, {-2, -2, 512, 384}, {256, 0, 1024, 768},  // a positive width is replaced too
        {-3, 5, 341, 768}, {0, -4, 1024, 192}, {200, 100, 200, 100}, // both given: the camera is not asked
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        RenderTexture* rt = Get(c.width, c.height);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->GetWidth(), c.expectedWidth);
        EXPECT_EQ(rt->GetHeight(), c.expectedHeight);
        // The pool hands out a texture with settings only; its surfaces are made later, by Create
        // or the first activation.
        EXPECT_FALSE(rt->IsCreated());
    }
    // The camera's rectangle is rounded to whole pixels from its edges.
    s_CameraRect = ScreenRect{10.4f, 0.6f, 100.2f, 50.0f};
    // 10.4 and 10.4 + 100.2 = 110.6 round to 10 and 111, so the width is 101, where rounding 100.2
    // by itself would give 100.
    RenderTexture* rounded = Get(0, 0);
    EXPECT_EQ(rounded->GetWidth(), 111 - 10);
    EXPECT_EQ(rounded->GetHeight(), 51 - 1);
    // Without a camera there is no size.
    s_HasCamera = false;
    EXPECT_EQ(Get(0, 64), nullptr);
    RenderTextureCameraHooksSlot().Clear();
    EXPECT_EQ(Get(0, 0), nullptr);
}

TEST_F(RenderBufferManagerTest, InvalidRequestsGiveNothingSilently)
{
    LogCapture log;
    // A cube map must be square with a power-of-two side: 256 x 128 fails the first rule, 96 x 96
    // the second, and 0 x 0 becomes the camera's 1024 x 768, which is not square.
    EXPECT_EQ(Get(256, 128, kDepthFormat24, kRBCubemap), nullptr);
    EXPECT_EQ(Get(96, 96, kDepthFormat24, kRBCubemap), nullptr);
    EXPECT_EQ(Get(0, 0, kDepthFormat24, kRBCubemap), nullptr);
    EXPECT_EQ(Get(64, 64, kDepthFormat24, 0, 3), nullptr);
    EXPECT_EQ(Get(64, 64, kDepthFormat24, 0, 16), nullptr);
    EXPECT_EQ(Get(64, 64, kDepthFormat24, 0, 0), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    RenderTexture* cube = Get(128, 128, kDepthFormat24, kRBCubemap);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCube);
}

TEST_F(RenderBufferManagerTest, ReleasedTexturesAreHandedOutAgainOnAnExactMatch)
{
    RenderTexture* first = Get(64, 64);
    ASSERT_NE(first, nullptr);
    // The number counts the textures the pool has made, so a name tells a new texture from a
    // reused one.
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_EQ(first->GetHideFlags(), 4);
    // Two requests without a release give two textures.
    RenderTexture* second = Get(64, 64);
    EXPECT_NE(second, first);
    EXPECT_STREQ(second->GetName(), "TempBuffer 2");
    // Second goes back before first, which makes it the older release and the one handed out next.
    pool.ReleaseTempBuffer(second);
    pool.ReleaseTempBuffer(first);
    EXPECT_EQ(pool.GetFreeCount(), 2);
    EXPECT_EQ(pool.GetTakenCount(), 0);

    // The oldest release that matches comes back, with its sampler settings reset.
    second->SetFilterMode(kTexFilterNearest);
    second->SetWrapMode(kTexWrapRepeat);
    EXPECT_EQ(Get(64, 64), second);
    EXPECT_EQ(second->GetFilterMode(), kTexFilterBilinear);
    EXPECT_EQ(second->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(second->GetAnisoLevel(), 0);
    // Any other setting makes a new texture.
    RenderTexture* shallow = Get(64, 64, kDepthFormat16);
    EXPECT_NE(shallow, first);
    EXPECT_STREQ(shallow->GetName(), "TempBuffer 3");
    RenderTexture* sampled = Get(64, 64, kDepthFormat24, 0, 2);
    EXPECT_NE(sampled, first);
    EXPECT_EQ(Get(64, 64), first);
}

TEST_F(RenderBufferManagerTest, ReuseWithDiscardDiscardsTheContents)
{
    RenderTexture* rt = Get(32, 32);
    ASSERT_TRUE(rt->Create());
    pool.ReleaseTempBuffer(rt);
    device->calls.clear();
    EXPECT_EQ(Get(32, 32, kDepthFormat24, kRBDiscardContents), rt);
    EXPECT_TRUE(rt->GetDiscardOnCreate());
    // One call for each of the two surfaces. The discard flag is not part of the match, since the
    // same texture serves requests with and without it.
    EXPECT_EQ(device->Count("DiscardContents"), 2);
    pool.ReleaseTempBuffer(rt);
    EXPECT_EQ(Get(32, 32), rt);
    EXPECT_FALSE(rt->GetDiscardOnCreate());
}

TEST_F(RenderBufferManagerTest, FreeTexturesLiveFifteenFramesUnused)
{
    StepFrames(10);
    RenderTexture* kept = Get(64, 64);
    RenderTexture* dropped = Get(32, 32);
    const InstanceID droppedID = dropped->GetInstanceID();
    pool.ReleaseTempBuffer(kept); // both released in frame 10
    pool.ReleaseTempBuffer(dropped);
    StepFrames(15);
    // The age counts from the release: 25 - 10 = 15 is still allowed, but at frame 26 it is 16 and
    // the texture goes.
    ASSERT_EQ(pool.GetFrame(), 25u);
    EXPECT_EQ(Get(64, 64), kept); // still reusable in frame 25
    EXPECT_NE(FindObjectByInstanceID(droppedID), nullptr);
    StepFrames(1); // the update to frame 26 destroys the other
    EXPECT_EQ(FindObjectByInstanceID(droppedID), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(pool.GetTakenCount(), 1);
}

TEST_F(RenderBufferManagerTest, ReleasingWhatThePoolDidNotHandOutIsAnError)
{
    RenderTexture* rt = Get(64, 64);
    pool.ReleaseTempBuffer(rt);
    LogCapture log;
    pool.ReleaseTempBuffer(rt);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Attempting to release RenderTexture that were not gotten as a temp buffer");
    EXPECT_EQ(log.Entries()[0].context, rt->GetInstanceID());
    // A second entry for the same texture would let two later requests share it.
    EXPECT_EQ(pool.GetFreeCount(), 1);

    RenderTexture* own = MakeTexture<RenderTexture>();
    made.push_back(own);
    log.Clear();
    pool.ReleaseTempBuffer(own);
    EXPECT_TRUE(log.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_NE(FindObjectByInstanceID(own->GetInstanceID()), nullptr);
    pool.ReleaseTempBuffer(nullptr);
}

TEST_F(RenderBufferManagerTest, TexturesDestroyedElsewhereDropOut)
{
    RenderTexture* rt = Get(64, 64);
    pool.ReleaseTempBuffer(rt);
    DestroyObject(rt);
    RenderTexture* fresh = Get(64, 64);
    ASSERT_NE(fresh, nullptr);
    // A new number shows that the pool passed over its stale entry and made a texture.
    EXPECT_STREQ(fresh->GetName(), "TempBuffer 2");
}

TEST_F(RenderBufferManagerTest, CleanupDestroysEveryTextureOfThePool)
{
    const InstanceID taken = Get(64, 64)->GetInstanceID();
    RenderTexture* free = Get(32, 32);
    const InstanceID freeID = free->GetInstanceID();
    pool.ReleaseTempBuffer(free);
    pool.Cleanup();
    // Cleanup destroys textures that are still handed out too, so pointers held by callers are
    // dead after it.
    EXPECT_EQ(FindObjectByInstanceID(taken), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(freeID), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(pool.GetTakenCount(), 0);
}

TEST_F(RenderBufferManagerTest, ThePlayerLoopSlotCollectsTheEnginePool)
{
    ASSERT_TRUE(RenderTextureLoopHooksSlot().IsFilled());
    // This is the engine's shared pool, which the fixture's TearDown does not clean, so the test
    // has to get rid of its texture itself.
    RenderBufferManager& engine = GetRenderBufferManager();
    RenderTexture* rt = engine.GetTempBuffer(16, 16, 0, kRTFormatARGB32, 0, kRTReadWriteDefault, 1);
    const InstanceID id = rt->GetInstanceID();
    engine.ReleaseTempBuffer(rt);
    // The level load step asks for a collection of everything unused in this frame.
    RenderTextureLoopHooksSlot().Table().renderBufferUpkeep(0);
    // A limit of 0 leaves no frames of grace.
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}
