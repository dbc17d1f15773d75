// Render surfaces and framebuffers of the OpenGL ES 3.0 device on Mesa: the
// framebuffer cache, target binding, discards, screenshots and grabs from
// single- and multisampled sources, and the application's own back buffer.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/FramebuffersGLES30.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"

namespace
{
// Passed as the last argument of CreateRenderColorSurface. A surface made with it fills a colour
// slot of a key but puts nothing on the GL framebuffer, as the binding test below checks.
const int kSurfaceDummy = 0x40;

// A framebuffer the application made for itself, with render buffers of the
// given sample count, wrapped and registered as the engine's back buffer.
struct ApplicationBackBuffer
{
    // These GL names belong to this struct, which makes them with raw GL and deletes them itself.
    GLuint framebuffer = 0;
    GLuint color = 0, depth = 0;
    // The engine's wrappers around the two render buffers. They refer to the GL objects without
    // owning them.
    RenderSurfaceHandle colorSurface = nullptr, depthSurface = nullptr;

    // Raw GL builds a complete framebuffer first, then the engine wraps its two buffers, learns
    // which framebuffer the pair stands for, and binds it as the back buffer. The device must
    // already be running, and the new framebuffer is left bound.
    ApplicationBackBuffer(int width, int height, int samples)
    {
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // The sample count has to equal the colour buffer's, or GL reports the framebuffer as
        // incomplete. The packed format lets one buffer serve both depth and stencil.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        colorSurface = CreateExternalColorSurfaceGLES30(nullptr, 0, color, width, height, true, samples, true);
        depthSurface = CreateExternalDepthSurfaceGLES30(nullptr, 0, depth, width, height, true, samples, true);
        // Comes before the pair is made the back buffer, so that binding the pair selects the
        // application's framebuffer name. The multisample test compares the GL binding with it.
        RegisterExternalFramebufferGLES30(colorSurface, depthSurface, framebuffer);
        SetBackBufferSurfacesAndBindGLES30(colorSurface, depthSurface);
    }
    // The wrappers go first, while the GL objects they refer to still exist. Destroying them
    // leaves the application's objects alive, so the GL names need their own deletes.
    ~ApplicationBackBuffer()
    {
        DestroyExternalColorSurfaceGLES30(colorSurface);
        DestroyExternalDepthSurfaceGLES30(depthSurface);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
    }
};

// Blue everywhere, red in the rectangle.
void PaintBoundTarget(int x, int y, int w, int h)
{
    // glClear obeys the scissor rectangle, so a test left enabled would keep the blue from
    // covering the whole target.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The rectangle is in GL window coordinates, counted from the lower left. With (30, 25, 20,
    // 10), columns 30 to 49 and rows 25 to 34 turn red.
    glScissor(x, y, w, h);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// Asks GL itself rather than the device, so the tests can compare the real binding with what the
// device believes is active.
GLint BoundFramebuffer()
{
    // Starts at -1 so that a failed query can't pass for 0, the default framebuffer.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

// Adds short surface makers to the device fixture. Their default sizes agree, so a colour and a
// depth surface can go into one framebuffer without further arguments. Each test destroys the
// surfaces it makes.
class GLES3FramebufferTest : public GLES30Test
{
protected:
    // Always hands over a fresh texture ID, yet the surface is backed by a texture only when
    // single-sampled; with more samples it becomes a render buffer.
    RenderSurfaceHandle Color(int width = 16, int height = 16, int format = 0, int samples = 1)
    {
        return device->CreateRenderColorSurface(device->CreateTextureID(), width, height, samples, 1, 2, format, 0);
    }
    // Passes 0 as the texture ID, unlike the shadow map further down, which passes a created one.
    RenderSurfaceHandle Depth(int width = 16, int height = 16)
    {
        return device->CreateRenderDepthSurface(0, width, height, 1, 2, 2, 0);
    }
    FramebufferCacheGLES30& Cache() { return device->GetFramebufferCache(); }
    // An unchecked downcast, valid only for handles that the GLES 3.0 code made.
    static RenderSurfaceGLES30* Surface(RenderSurfaceHandle h) { return static_cast<RenderSurfaceGLES30*>(h); }
};
}

// Works on the cache directly with hand-made keys, without binding any of them. The cached count
// then shows which records each destroyed surface takes along.
TEST_F(GLES3FramebufferTest, KeysCompareOverTheirColourCountAndShareFramebuffers)
{
    RenderSurfaceHandle a = Color(), b = Color(), depth = Depth();
    FramebufferKeyGLES30 one, other;
    one.colorCount = other.colorCount = 1;
    one.colors[0] = other.colors[0] = Surface(a);
    // This entry lies beyond a colour count of 1, so it must not influence the comparison: both
    // keys still find the same framebuffer.
    one.colors[1] = Surface(b);
    one.depth = other.depth = Surface(depth);
    EXPECT_EQ(Cache().GetFramebuffer(one), Cache().GetFramebuffer(other));
    // The first colour and the depth are unchanged; the larger count alone makes this a different
    // key and adds a second framebuffer.
    other.colorCount = 2;
    EXPECT_NE(Cache().GetFramebuffer(one), Cache().GetFramebuffer(other));

    // Destroying a surface drops exactly the framebuffers that use it.
    FramebufferKeyGLES30 onlyB;
    onlyB.colorCount = 1;
    onlyB.colors[0] = Surface(b);
    Cache().GetFramebuffer(onlyB);
    // The three are a with depth, a with an empty second slot and depth, and b alone.
    ASSERT_EQ(Cache().GetFramebufferCount(), 3);
    // Two of the three use a, so 3 falls to 1. The one left holds b alone, which is why destroying
    // depth next changes nothing.
    device->DestroyRenderSurface(a);
    EXPECT_EQ(Cache().GetFramebufferCount(), 1);
    device->DestroyRenderSurface(depth);
    EXPECT_EQ(Cache().GetFramebufferCount(), 1);
    device->DestroyRenderSurface(b);
    EXPECT_EQ(Cache().GetFramebufferCount(), 0);
    // DestroyRenderSurface also clears the caller's handle.
    EXPECT_EQ(a, nullptr);
}

// Counts the GL calls of a bind, first for a framebuffer whose single colour is a dummy, then for
// four colours and depth that were all discarded beforehand.
TEST_F(GLES3FramebufferTest, BindingListsDrawBuffersAndInvalidatesMarkedAttachmentsOnce)
{
    RenderSurfaceHandle dummy = device->CreateRenderColorSurface(0, 16, 16, 1, 1, 2, 0, kSurfaceDummy);
    RenderSurfaceHandle depth = Depth();
    FramebufferKeyGLES30 key;
    key.colorCount = 1;
    key.colors[0] = Surface(dummy);
    key.depth = Surface(depth);
    FramebufferGLES30* depthOnly = Cache().GetFramebuffer(key);
    glBindFramebuffer(GL_FRAMEBUFFER, depthOnly->GetName());
    GLint type = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // The dummy left the colour attachment empty, and the framebuffer is complete through its
    // depth buffer alone.
    EXPECT_EQ(type, GL_NONE);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // Empties the call record so that just the calls of the next bind are counted, not those that
    // built the framebuffer.
    ClearRecentGLESCalls();
    BindFramebufferGLES30(*depthOnly);
    std::vector<GLESCallRecord> drawBuffers = RecordedCalls("glDrawBuffers");
    ASSERT_EQ(drawBuffers.size(), 1u);
    // The first argument of glDrawBuffers is the list length. The dummy still counts as one slot
    // although nothing is attached there.
    EXPECT_EQ(drawBuffers[0].arguments[0], 1);

    RenderSurfaceHandle colors[4] = {Color(), Color(), Color(), Color()};
    FramebufferKeyGLES30 full;
    full.colorCount = 4;
    for (int i = 0; i < 4; ++i)
    {
        full.colors[i] = Surface(colors[i]);
        // None of these surfaces is in the active framebuffer, so a discard only marks them; the
        // invalidation waits for the bind below.
        device->DiscardContents(colors[i]);
    }
    full.depth = Surface(depth);
    device->DiscardContents(depth);
    FramebufferGLES30* framebuffer = Cache().GetFramebuffer(full);
    ClearRecentGLESCalls();
    BindFramebufferGLES30(*framebuffer);
    drawBuffers = RecordedCalls("glDrawBuffers");
    std::vector<GLESCallRecord> invalidations = RecordedCalls("glInvalidateFramebuffer");
    ASSERT_EQ(drawBuffers.size(), 1u);
    EXPECT_EQ(drawBuffers[0].arguments[0], 4);
    ASSERT_EQ(invalidations.size(), 1u);
    // The second argument of glInvalidateFramebuffer is the number of attachments: 4 colours plus
    // depth and stencil, listed separately, make 6 in a single call.
    EXPECT_EQ(invalidations[0].arguments[1], 6);
    ClearRecentGLESCalls();
    // The first bind used up the marks. A second invalidation here would throw away whatever had
    // been drawn in between.
    BindFramebufferGLES30(*framebuffer);
    EXPECT_TRUE(RecordedCalls("glInvalidateFramebuffer").empty());
    EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));
    // Iterates by reference because DestroyRenderSurface changes the handle it is given.
    for (RenderSurfaceHandle& c : colors)
        device->DestroyRenderSurface(c);
    device->DestroyRenderSurface(depth);
    device->DestroyRenderSurface(dummy);
}

// Asks twice for the same thing in both halves: the second request must return the same record
// instead of building another.
TEST_F(GLES3FramebufferTest, ScratchFramebuffersAndIncompleteOnesAreKept)
{
    FramebufferGLES30* depthOnly = Cache().GetScratchFramebuffer(0, GL_DEPTH24_STENCIL8, 64, 64);
    // A colour format of 0 asks for no colour buffer, so the key holds depth only.
    EXPECT_EQ(depthOnly->GetKey().colorCount, 0);
    ASSERT_NE(depthOnly->GetDepthAttachment(), nullptr);
    EXPECT_EQ(Cache().GetScratchFramebuffer(0, GL_DEPTH24_STENCIL8, 64, 64), depthOnly);
    // The repeated request made no second depth buffer either.
    EXPECT_EQ(Cache().GetRenderBufferCount(), 1);

    LogCapture log;
    // A default key has no attachments, which GL reports as incomplete. The cache logs that and
    // keeps the record, so the pointer compared below is the same.
    FramebufferGLES30* empty = Cache().GetFramebuffer(FramebufferKeyGLES30());
    EXPECT_TRUE(log.Contains("Framebuffer is not complete: INCOMPLETE_MISSING_ATTACHMENT"));
    EXPECT_EQ(Cache().GetFramebuffer(FramebufferKeyGLES30()), empty);
}

// Follows the active framebuffer through GL's own binding, the device's getters and the change
// counter. A null active framebuffer stands for the default one.
TEST_F(GLES3FramebufferTest, SettingTargetsBindsAtOnceAndCountsChanges)
{
    RenderSurfaceHandle back[2] = {device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface()};
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), nullptr);
    RenderSurfaceHandle color = Color(), depth = Depth();
    // Taken as a baseline, since the device may have counted changes before this point.
    const int changes = device->GetFrameStats().GetCounter(GfxDeviceStats::kRenderTargetChanges);
    device->SetRenderTargets(1, &color, depth, 0, 0);
    ASSERT_NE(device->GetActiveFramebuffer(), nullptr);
    EXPECT_EQ(BoundFramebuffer(), GLint(device->GetActiveFramebuffer()->GetName()));
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);
    device->SetRenderTargets(1, &color, depth, 0, 0);
    device->SetRenderTargets(1, &back[0], back[1], 0, 0);
    device->SetRenderTargets(1, &back[0], back[1], 0, 0);
    EXPECT_EQ(BoundFramebuffer(), 0);
    // Four calls but two changes: default to the new target, and back again. The repeated call
    // after each one isn't counted.
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kRenderTargetChanges), changes + 2);

    // Destroying a surface of the active framebuffer falls back to the default one.
    device->SetRenderTargets(1, &color, depth, 0, 0);
    // The depth surface is part of the active framebuffer here. Once the device has fallen back to
    // the default one, the colour surface is no longer active and can be destroyed as well.
    device->DestroyRenderSurface(depth);
    EXPECT_EQ(device->GetActiveFramebuffer(), nullptr);
    EXPECT_EQ(BoundFramebuffer(), 0);
    device->DestroyRenderSurface(color);
}

// Covers how a surface's storage is chosen, how engine format numbers map to GL formats, and how a
// depth texture for shadows is set up.
TEST_F(GLES3FramebufferTest, SurfacesAreTexturesOrRenderBuffersBySamplesAndFormat)
{
    RenderSurfaceHandle texture = Color(8, 8);
    EXPECT_EQ(Surface(texture)->GetKind(), kSurfaceTexture2DGLES30);
    {
        // Lowers the limit to 4 so that the result doesn't depend on the driver: a request for 4
        // samples is met, and one for 8 is cut to 4.
        ScopedCapability samples(&GfxCapabilitiesGLES::maxSamples, 4);
        RenderSurfaceHandle four = Color(8, 8, 0, 4);
        RenderSurfaceHandle eight = Color(8, 8, 0, 8);
        EXPECT_EQ(Surface(four)->GetKind(), kSurfaceRenderBufferGLES30);
        EXPECT_EQ(four->samples, 4);
        EXPECT_EQ(eight->samples, 4);
        device->DestroyRenderSurface(four);
        device->DestroyRenderSurface(eight);
    }
    const struct
    {
        int format;
        unsigned gl;
    } formats[] = {{0, GL_RGBA8}, {2, GL_RGBA16F}, {4, GL_RGB565}, {9, GL_R11F_G11F_B10F}, {16, GL_R8}, {25, GL_RGBA8}};
    for (const auto& f : formats)
        EXPECT_EQ(GetColorFormatGLES30(f.format), f.gl) << f.format;
    EXPECT_EQ(GetDepthRenderbufferFormatGLES30(0), unsigned(GL_STENCIL_INDEX8));
    EXPECT_EQ(GetDepthTextureFormatGLES30(1), unsigned(GL_DEPTH_COMPONENT16));
    unsigned format = 0, type = 0;
    // Fills both outputs by reference. A packed 10-bit format can't be uploaded as plain bytes, so
    // the type matters as much as the format.
    GetTexImageFormatAndTypeGLES30(GL_RGB10_A2, format, type);
    EXPECT_EQ(type, unsigned(GL_UNSIGNED_INT_2_10_10_10_REV));

    // A shadow map is a depth texture that compares.
    RenderSurfaceHandle shadow = device->CreateRenderDepthSurface(device->CreateTextureID(), 8, 8, 1, 2, 2, 8);
    GLint compare = 0;
    // Reads the texture bound to the active unit, so it relies on the creation of the shadow map
    // having left its texture bound.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
    EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);
    EXPECT_EQ(Surface(shadow)->GetInternalFormat(), unsigned(GL_DEPTH_COMPONENT24));
    device->DestroyRenderSurface(shadow);
    device->DestroyRenderSurface(texture);
}

// The same request takes two paths: a surface in the active framebuffer is invalidated
// immediately, while any other is marked and invalidated when it is next bound.
TEST_F(GLES3FramebufferTest, DiscardInvalidatesAnActiveSurfaceAtOnceAndMarksOthers)
{
    RenderSurfaceHandle color = Color(), depth = Depth(), elsewhere = Depth();
    device->SetRenderTargets(1, &color, depth, 0, 0);
    ClearRecentGLESCalls();
    device->DiscardContents(depth);
    std::vector<GLESCallRecord> calls = RecordedCalls("glInvalidateFramebuffer");
    ASSERT_EQ(calls.size(), 1u);
    // Only depth is given up, and the colour target keeps its contents. One entry covers the
    // surface here, where the list sent during a bind takes two for depth and stencil.
    EXPECT_EQ(calls[0].arguments[1], 1);
    EXPECT_FALSE(Surface(depth)->IsDiscardMarked());
    ClearRecentGLESCalls();
    device->DiscardContents(elsewhere);
    EXPECT_TRUE(RecordedCalls("glInvalidateFramebuffer").empty());
    EXPECT_TRUE(Surface(elsewhere)->IsDiscardMarked());
    // Binding the marked surface sends the postponed invalidation and clears the mark.
    device->SetRenderTargets(1, &color, elsewhere, 0, 0);
    EXPECT_FALSE(Surface(elsewhere)->IsDiscardMarked());
    EXPECT_EQ(RecordedCalls("glInvalidateFramebuffer").size(), 1u);
    for (RenderSurfaceHandle* s : {&color, &depth, &elsewhere})
        device->DestroyRenderSurface(*s);
}

// GL doesn't allow a float colour buffer to be read as unsigned bytes, so the device has to refuse
// before it touches the output.
TEST_F(GLES3FramebufferTest, AScreenshotOfAFloatTargetIsRefused)
{
    RenderSurfaceHandle half = Color(16, 16, 2);
    ASSERT_EQ(Surface(half)->GetInternalFormat(), unsigned(GL_RGBA16F));
    device->SetRenderTargets(1, &half, nullptr, 0, 0);
    // Filled with 7 so that any write to the buffer would show.
    std::vector<uint8_t> pixels(16 * 16 * 4, 7);
    LogCapture log;
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 16, 16, pixels.data()));
    EXPECT_TRUE(log.Contains("Active FBO is not compatible with screenshots"));
    EXPECT_EQ(pixels[0], 7);
    device->DestroyRenderSurface(half);
}

// glReadPixels can't read a multisampled framebuffer, so the screenshot must first blit into a
// single-sampled one and read from there. The back buffer is 80 rows high because the captured
// area reaches row 69, beyond the fixture's 64.
TEST_F(GLES3FramebufferTest, AMultisampledBackBufferIsResolvedBeforeItIsRead)
{
    ApplicationBackBuffer back(128, 80, 4);
    EXPECT_EQ(BoundFramebuffer(), GLint(back.framebuffer));
    PaintBoundTarget(30, 25, 20, 10);
    std::vector<uint8_t> pixels(100 * 50 * 4);
    ClearRecentGLESCalls();
    ASSERT_TRUE(device->CaptureScreenshot(10, 20, 100, 50, pixels.data()));
    const std::vector<GLESCallRecord> blits = RecordedCalls("glBlitFramebuffer");
    ASSERT_EQ(blits.size(), 1u);
    // Source corners, then the destination origin. The blit runs from (0, 0) to (10 + 100, 20 +
    // 50) = (110, 70), so positions stay the same and the read still starts at (10, 20).
    const int64_t resolved[6] = {0, 0, 110, 70, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(blits[0].arguments[i], resolved[i]);
    const std::vector<GLESCallRecord> reads = RecordedCalls("glReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].arguments[0], 10);
    EXPECT_EQ(reads[0].arguments[1], 20);
    // Output (x, y) is target (x + 10, y + 20): red inside the painted rectangle.
    ExpectPixel(&pixels[(size_t(10) * 100 + 25) * 4], 255, 0, 0, 255);
    // Row 10, column 5 is target (15, 30), left of the rectangle that starts at column 30. The
    // pixel before it, column 25, is target (35, 30) and lies inside.
    ExpectPixel(&pixels[(size_t(10) * 100 + 5) * 4], 0, 0, 255, 255);
    // The last output pixel is target (109, 69), the far corner of the resolved area, so a blit
    // that was too small would show up here.
    ExpectPixel(&pixels[(size_t(49) * 100 + 99) * 4], 0, 0, 255, 255);
    // The detour through the resolve framebuffer must not change what the caller had bound.
    EXPECT_EQ(BoundFramebuffer(), GLint(back.framebuffer));
    EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));
}

// Reads the same 4 by 4 red square into a 32-bit image and a 24-bit one, each time at an offset
// within the image.
TEST_F(GLES3FramebufferTest, ReadbackGoesStraightIntoMatchingImagesAndConvertsOthers)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    PaintBoundTarget(0, 0, 4, 4);
    std::vector<uint8_t> rgba(8 * 4 * 4, 0);
    ImageReference image;
    InitImageReference(image, 8, 4, 8 * 4, kTexFormatRGBA32, rgba.data());
    ClearRecentGLESCalls();
    // Takes 8 by 2 pixels from target (2, 2) and stores them from image row 1 on. A row is 8 * 4 =
    // 32 bytes, so the output begins at byte 32.
    ASSERT_TRUE(device->ReadbackImage(image, 2, 2, 8, 2, 0, 1));
    std::vector<GLESCallRecord> reads = RecordedCalls("glReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].arguments[2], 8);
    ExpectPixel(&rgba[size_t(1) * 32], 255, 0, 0, 255);
    // Image column 2 comes from target column 4, the first one past the red square.
    ExpectPixel(&rgba[size_t(1) * 32 + 2 * 4], 0, 0, 255, 255);

    std::vector<uint8_t> rgb(8 * 4 * 3, 0);
    ImageReference image24;
    InitImageReference(image24, 8, 4, 8 * 3, kTexFormatRGB24, rgb.data());
    // Stores target column 0 at image column 4, so the first red pixel lands at byte 4 * 3 = 12,
    // and byte 0 keeps its initial zero.
    ASSERT_TRUE(device->ReadbackImage(image24, 0, 0, 4, 4, 4, 0));
    EXPECT_EQ(rgb[4 * 3], 255);
    EXPECT_EQ(rgb[4 * 3 + 2], 0);
    EXPECT_EQ(rgb[0], 0);
}

// Tells the copy paths apart by the GL calls they record, then reads both targets back to check
// that each path delivered the same picture.
TEST_F(GLES3FramebufferTest, GrabsCopyDirectlyBlitOnceOrResolveFirst)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    PaintBoundTarget(0, 0, 8, 8);
    // A texture target with the default framebuffer single-sampled: a texture copy.
    RenderSurfaceHandle texture = Color(16, 16);
    ClearRecentGLESCalls();
    device->GrabIntoRenderTexture(texture, nullptr, 0, 0, 16, 16);
    EXPECT_EQ(RecordedCalls("glCopyTexSubImage2D").size(), 1u);
    EXPECT_TRUE(RecordedCalls("glBlitFramebuffer").empty());

    // A render buffer of the back buffer's format at (0, 0): one blit; at (1, 0)
    // through a scratch framebuffer first.
    RenderSurfaceHandle buffer = device->CreateRenderColorSurface(0, 16, 16, 1, 1, 2, 0, 0);
    // Single-sampled, yet a render buffer, because it was created with texture ID 0.
    ASSERT_EQ(Surface(buffer)->GetKind(), kSurfaceRenderBufferGLES30);
    for (int x : {0, 1})
    {
        ClearRecentGLESCalls();
        device->GrabIntoRenderTexture(buffer, nullptr, x, 0, 16, 16);
        EXPECT_EQ(RecordedCalls("glBlitFramebuffer").size(), x == 0 ? 1u : 2u) << x;
        // Grabbing binds other framebuffers on the way and must return to the default one.
        EXPECT_EQ(BoundFramebuffer(), 0);
        for (RenderSurfaceHandle target : {texture, buffer})
        {
            device->SetRenderTargets(1, &target, nullptr, 0, 0);
            const std::vector<uint8_t> pixels = ReadPixels(0, 0, 16, 16);
            // Pixel (4, 4) comes from source column 4 or 5 depending on x, red either way; (12,
            // 12) is blue for both offsets.
            ExpectPixel(&pixels[(size_t(4) * 16 + 4) * 4], 255, 0, 0, 255);
            ExpectPixel(&pixels[(size_t(12) * 16 + 12) * 4], 0, 0, 255, 255);
            RenderSurfaceHandle back[2] = {device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface()};
            // Back to the default framebuffer, because the next grab reads from whichever target
            // is active.
            device->SetRenderTargets(1, &back[0], back[1], 0, 0);
        }
    }
    EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));
    device->DestroyRenderSurface(texture);
    device->DestroyRenderSurface(buffer);
}

// Requests that can't be carried out must end in a log message, and the last one must issue no
// copy or blit.
TEST_F(GLES3FramebufferTest, GrabsAndDepthResolvesWithoutASourceDoNothing)
{
    RenderSurfaceHandle target = Color(), depth = Depth();
    {
        ScopedCapability samples(&GfxCapabilitiesGLES::maxSamples, 4);
        RenderSurfaceHandle multisampled = Color(16, 16, 0, 4);
        LogCapture log;
        ClearRecentGLESCalls();
        device->GrabIntoRenderTexture(multisampled, nullptr, 0, 0, 16, 16);
        EXPECT_TRUE(log.Contains("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported"));
        device->DestroyRenderSurface(multisampled);
    }
    LogCapture log;
    device->ResolveDepthIntoTexture(target, depth);
    EXPECT_EQ(log.Count(), 1);
    // With a null colour and a depth surface as targets, the active framebuffer has no colour to
    // grab from.
    RenderSurfaceHandle none = nullptr;
    device->SetRenderTargets(1, &none, depth, 0, 0);
    ClearRecentGLESCalls();
    device->GrabIntoRenderTexture(target, nullptr, 0, 0, 16, 16);
    // The depth resolve logged one message and this grab adds the second.
    EXPECT_EQ(log.Count(), 2);
    EXPECT_TRUE(RecordedCalls("glBlitFramebuffer").empty());
    EXPECT_TRUE(RecordedCalls("glCopyTexSubImage2D").empty());
    device->DestroyRenderSurface(target);
    device->DestroyRenderSurface(depth);
}

// Checks ownership across the device's lifetime: surfaces and a registration made without a device
// are taken over by the next one, and destroying the surfaces deletes none of the application's GL
// objects.
TEST_F(GLES3FramebufferTest, TheApplicationsObjectsOutliveItsSurfacesAndAWaitingRegistration)
{
    // Registered before the device exists: the new device's cache takes it.
    CleanupGfxDevice();
    // The old pointer dangles from here on. The host's GL context is still alive, so the raw GL
    // calls below work without a device.
    device = nullptr;
    GLuint renderbuffer = 0, texture = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 32, 32);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // This reserves a name only. The framebuffer object comes into being when it is first bound,
    // through SetBackBufferSurfacesAndBindGLES30, and glIsFramebuffer is true at the end because
    // of that bind.
    glGenFramebuffers(1, &framebuffer);
    // Colour wraps a texture and passes 0 for the render buffer; depth does the opposite, so both
    // kinds of external surface are covered.
    RenderSurfaceHandle color = CreateExternalColorSurfaceGLES30(nullptr, texture, 0, 32, 32, true, 1, true);
    RenderSurfaceHandle depth = CreateExternalDepthSurfaceGLES30(nullptr, 0, renderbuffer, 32, 32, true, 1, true);
    RegisterExternalFramebufferGLES30(color, depth, framebuffer);
    SetChosenRenderingInterface(3);
    ASSERT_TRUE(InitializeGfxDevice());
    device = static_cast<GfxDeviceGLES30*>(&GetGfxDevice());
    SetBackBufferSurfacesAndBindGLES30(color, depth);
    EXPECT_EQ(BoundFramebuffer(), GLint(framebuffer));
    // The width is the application's 32, not the 128 of the fixture's own window.
    EXPECT_EQ(device->GetBackBufferColorSurface()->width, 32);

    // Made again in place: the handle stays, the old framebuffer record goes.
    EXPECT_EQ(CreateExternalColorSurfaceGLES30(color, texture, 0, 32, 32, true, 1, true), color);
    DestroyExternalColorSurfaceGLES30(color);
    DestroyExternalDepthSurfaceGLES30(depth);
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_TRUE(glIsRenderbuffer(renderbuffer));
    EXPECT_TRUE(glIsFramebuffer(framebuffer));
    // Destroying the surfaces also drops the cache's record of the registered framebuffer, though
    // the GL framebuffer itself remains.
    EXPECT_EQ(device->GetFramebufferCache().GetFramebufferCount(), 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    glDeleteRenderbuffers(1, &renderbuffer);
}
