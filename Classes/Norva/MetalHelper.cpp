// Metal probe and display surfaces.
#include "Classes/Norva/MetalHelper.h"

#include <dlfcn.h>
#include <atomic>
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/CVTextureCache.h"
#include "Classes/Norva/GlesHelper.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/GraphicsDevices/metal/DisplayBuffersMTL.h"

namespace
{
// Finds the Metal device at run time and manages the textures, engine handles and drawable of each
// Metal display surface. Surfaces are built in the order system, target, depth, engine buffers,
// with the textures kept in the surface record. Each frame, StartFrameRenderingMTL fetches a
// drawable and puts its texture into the engine handles, PreparePresentMTL copies a separate
// target onto it, PresentMTL schedules it and TeardownMainDisplayMTL commits the command buffer.
// The device and the frame counter are shared by all surfaces.
MetalRef<MetalDevice> s_MetalDevice;
std::atomic<uint32_t> s_FrameCounter{0};

// Always one sample: the drawable's texture is not multisampled, whatever the surface's
// sampleCount says.
EngineSurfaceDescMTL ScreenDesc(const NorvaDisplaySurfaceMTL* s) { return {s->systemWidth, s->systemHeight, 1, 1}; }
EngineSurfaceDescMTL TargetDesc(const NorvaDisplaySurfaceMTL* s)
{
    return {s->targetWidth, s->targetHeight, uint32_t(s->sampleCount), 1};
}

// A BGRA colour target of the target size, one level, one slice.
MetalTextureDescriptor TargetColorDescriptor(const NorvaDisplaySurfaceMTL* s, unsigned textureType)
{
    MetalTextureDescriptor d;
    d.textureType = textureType;
    d.width = s->targetWidth;
    d.height = s->targetHeight;
    d.depth = 1;
    d.pixelFormat = kMetalPixelFormatBGRA8Unorm;
    d.arrayLength = 1;
    d.mipmapLevelCount = 1;
    return d;
}

MetalRef<MetalTexture> NewTexture(MetalDevice* device, const MetalTextureDescriptor& d)
{
    // A missing device gives an empty reference instead of a call through null, so callers test
    // the result before using it.
    return MetalRef<MetalTexture>::Adopt(device ? device->newTextureWithDescriptor(d) : nullptr);
}

void SendFrameResolved()
{
    if (RenderPluginDelegate* delegate = GetRenderDelegate())
        if (delegate->RespondsTo(kRenderDelegateOnFrameResolved))
            delegate->onFrameResolved();
}
}

bool ProbeMetalDevice()
{
    // A null path opens the running program itself, so the symbol is found only if Metal is
    // loaded, and no link-time dependency on it is needed.
    void* self = dlopen(nullptr, RTLD_LOCAL | RTLD_LAZY);
    void* entry = self ? dlsym(self, "MTLCreateSystemDefaultDevice") : nullptr;
    // The entry point stays valid after this, because closing the handle does not unload the main
    // program.
    if (self)
        dlclose(self);
    if (entry == nullptr)
        return false;
    typedef MetalDevice* (*CreateDevice)();
    s_MetalDevice = MetalRef<MetalDevice>::Adopt(reinterpret_cast<CreateDevice>(entry)());
    // The function can exist on hardware without Metal support and then returns null, so the
    // device itself decides the result.
    return bool(s_MetalDevice);
}

MetalDevice* GetMetalDevice() { return s_MetalDevice.get(); }
void ForgetMetalDevice() { s_MetalDevice = nullptr; }

// Sets the flag defined beside the GLES code; the other two flags are not touched.
void InitRenderingMTL() { g_AntiAliasingSupported = true; }

void CreateSystemSurfaceMTL(NorvaDisplaySurfaceMTL* s)
{
    s->systemColorTexture = nullptr;
    MetalLayer* layer = s->layer;
    // PresentMTL schedules the drawable through the command buffer, so presentation is not tied to
    // a Core Animation transaction.
    layer->setPresentsWithTransaction(false);
    layer->setDrawsAsynchronously(true);
    layer->setBackgroundColor(0.0f, 0.0f, 0.0f, 1.0f);
    layer->setDevice(s->device);
    layer->setPixelFormat(kMetalPixelFormatBGRA8Unorm);
    // Lets the drawable's texture be read or copied from as well as rendered to, which Metal
    // otherwise does not allow.
    layer->setFramebufferOnly(false);
    s->colorFormat = kMetalPixelFormatBGRA8Unorm;
}

void DestroySystemSurfaceMTL(NorvaDisplaySurfaceMTL* s) { s->systemColorTexture = nullptr; }

void CreateTargetSurfaceMTL(NorvaDisplaySurfaceMTL* s)
{
    DestroyTargetSurfaceMTL(s);
    // With equal sizes and no video cache, targetColorRT stays empty. The later functions take
    // that as the sign that frames go straight to the drawable.
    if (s->targetWidth != s->systemWidth || s->targetHeight != s->systemHeight || s->useVideoCache)
    {
        if (s->useVideoCache)
            s->videoTextureCache = CreateVideoTextureCache();
        // If the cache could not be created, the else branch makes an ordinary texture instead.
        if (s->videoTextureCache)
        {
            s->videoCacheTexture = CreateVideoPixelBufferTexture(s->videoTextureCache, int(s->targetWidth), int(s->targetHeight),
                                                                 &s->videoPixelBuffer);
            s->targetColorRT = GetMetalTextureFromCVTextureCache(s->videoCacheTexture);
        }
        else
        {
            s->targetColorRT = NewTexture(s->device, TargetColorDescriptor(s, kMetalTextureType2D));
        }
        if (s->targetColorRT)
            s->targetColorRT->setLabel("targetColorRT");
    }
    if (s->sampleCount > 1)
    {
        // Independent of the branch above: with 4 samples and equal sizes this is the only texture
        // made, and it resolves into the drawable.
        MetalTextureDescriptor d = TargetColorDescriptor(s, kMetalTextureType2DMultisample);
        d.sampleCount = unsigned(s->sampleCount);
        s->targetAAColorRT = NewTexture(s->device, d);
        if (s->targetAAColorRT)
            s->targetAAColorRT->setLabel("targetAAColorRT");
    }
}

void DestroyTargetSurfaceMTL(NorvaDisplaySurfaceMTL* s)
{
    s->targetColorRT = nullptr;
    s->targetAAColorRT = nullptr;
    ReleaseVideoCacheObjects(s);
}

void CreateDepthSurfaceMTL(NorvaDisplaySurfaceMTL* s)
{
    s->depthTexture = nullptr;
    s->stencilTexture = nullptr;
    // Depth and stencil are two separate textures here, unlike the packed GLES format, and both
    // must match the colour target's size and sample count.
    for (unsigned format : {unsigned(kMetalPixelFormatDepth32Float), unsigned(kMetalPixelFormatStencil8)})
    {
        MetalTextureDescriptor d = MetalTextureDescriptor::texture2DDescriptor(format, s->targetWidth, s->targetHeight, false);
        if (s->sampleCount >= 2)
        {
            d.textureType = kMetalTextureType2DMultisample;
            d.sampleCount = unsigned(s->sampleCount);
        }
        (format == kMetalPixelFormatDepth32Float ? s->depthTexture : s->stencilTexture) = NewTexture(s->device, d);
    }
}

void DestroyDepthSurfaceMTL(NorvaDisplaySurfaceMTL* s)
{
    s->depthTexture = nullptr;
    s->stencilTexture = nullptr;
}

void CreateEngineBuffersMTL(NorvaDisplaySurfaceMTL* s)
{
    const EngineSurfaceDescMTL screen = ScreenDesc(s), target = TargetDesc(s);
    // A multisampled texture is passed together with its resolve texture. That one is still null
    // when there is no separate target; StartFrameRenderingMTL supplies the drawable's texture
    // each frame.
    if (s->targetAAColorRT)
        s->engineColorBuffer =
            CreateEngineColorBufferMTL(s->engineColorBuffer, s->targetAAColorRT.get(), s->targetColorRT.get(), &target);
    else if (s->targetColorRT)
        s->engineColorBuffer = CreateEngineColorBufferMTL(s->engineColorBuffer, s->targetColorRT.get(), nullptr, &target);
    else
        s->engineColorBuffer = CreateEngineDummyBufferMTL(s->engineColorBuffer, true, &screen);
    // Described with the target size and samples even when colour is only a dummy, because the
    // depth textures were created that way.
    s->engineDepthBuffer =
        CreateEngineDepthBufferMTL(s->engineDepthBuffer, s->depthTexture.get(), s->stencilTexture.get(), &target);
    if (s->targetColorRT)
    {
        // Placeholders with the screen's size, as no drawable exists yet. The colour one is
        // replaced at the start of each frame.
        s->systemColorBuffer = CreateEngineDummyBufferMTL(s->systemColorBuffer, true, &screen);
        s->systemDepthBuffer = CreateEngineDummyBufferMTL(s->systemDepthBuffer, false, &screen);
    }
    else
    {
        // Handles of an earlier scaled surface are not needed any more.
        DestroyEngineBufferMTL(s->systemColorBuffer);
        DestroyEngineBufferMTL(s->systemDepthBuffer);
        s->systemColorBuffer = s->systemDepthBuffer = nullptr;
    }
}

void DestroyEngineBuffersMTL(NorvaDisplaySurfaceMTL* s)
{
    for (RenderSurfaceHandle* handle :
         {&s->engineColorBuffer, &s->engineDepthBuffer, &s->systemColorBuffer, &s->systemDepthBuffer})
    {
        DestroyEngineBufferMTL(*handle);
        *handle = nullptr;
    }
}

void StartFrameRenderingMTL(NorvaDisplaySurfaceMTL* s)
{
    // The old drawable is let go before a new one is requested: a layer has only a few, and
    // nextDrawable can wait until one is free.
    s->drawable = nullptr;
    s->drawable = MetalRef<MetalDrawable>::Adopt(s->layer ? s->layer->nextDrawable() : nullptr);
    // Without a drawable the texture is null, and the engine handle below is updated with null
    // too.
    s->systemColorTexture = s->drawable ? s->drawable->texture() : nullptr;
    MetalTexture* drawableTexture = s->systemColorTexture.get();
    if (s->targetColorRT)
    {
        const EngineSurfaceDescMTL screen = ScreenDesc(s);
        s->systemColorBuffer = CreateEngineColorBufferMTL(s->systemColorBuffer, drawableTexture, nullptr, &screen);
    }
    else
    {
        const EngineSurfaceDescMTL target = TargetDesc(s);
        MetalTexture* aa = s->targetAAColorRT.get();
        // The drawable is the resolve destination when multisampling and the colour target itself
        // otherwise. With a separate target, the branch above ties it to the system buffer
        // instead.
        s->engineColorBuffer =
            CreateEngineColorBufferMTL(s->engineColorBuffer, aa ? aa : drawableTexture, aa ? drawableTexture : nullptr, &target);
    }
}

// Drops the references so that the drawable can return to the layer's pool.
void EndFrameRenderingMTL(NorvaDisplaySurfaceMTL* s)
{
    s->systemColorTexture = nullptr;
    s->drawable = nullptr;
}

void PrepareMainDisplayMTL(NorvaDisplaySurfaceMTL* s)
{
    // fetch_add returns the value before the increment, so adding 1 gives this frame's own number;
    // the first frame is 1.
    const uint32_t frame = s_FrameCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (s->engineColorBuffer && s->engineDepthBuffer)
        BeginFrameMTL(s->engineColorBuffer, s->engineDepthBuffer, frame);
    else
        BeginFrameMTL(s->systemColorBuffer, s->systemDepthBuffer, frame);
}

// Ends the frame and must come after PresentMTL, because a drawable cannot be scheduled on a
// buffer that is already committed.
void TeardownMainDisplayMTL(NorvaDisplaySurfaceMTL*)
{
    MetalCommandBuffer* buffer = TakeCurrentCommandBufferMTL();
    if (buffer == nullptr)
        return;
    const uint32_t frame = s_FrameCounter.load(std::memory_order_seq_cst);
    // The frame number is captured by value, since the counter may have moved on by the time the
    // GPU finishes. Metal requires handlers to be added before commit.
    buffer->addCompletedHandler([frame](MetalCommandBuffer*) { FrameCompletedMTL(frame); });
    buffer->commit();
    buffer->release();
}

void PreparePresentMTL(NorvaDisplaySurfaceMTL* s)
{
    if (s->allowScreenshot && IsScreenshotPending())
    {
        // The capture reads the rendered image, so the engine's buffers are made current before
        // the screen copy switches to the system pair.
        if (s->engineColorBuffer && s->engineDepthBuffer)
            SetRenderTargetMTL(s->engineColorBuffer, s->engineDepthBuffer);
        else
            SetRenderTargetMTL(s->systemColorBuffer, s->systemDepthBuffer);
        CaptureScreenshotNow();
    }
    // The frame was drawn or resolved directly into the drawable, so no copy is needed and only
    // the notification remains.
    if (!s->targetColorRT)
    {
        SendFrameResolved();
        return;
    }
    if (s->systemColorBuffer == nullptr || s->systemDepthBuffer == nullptr)
        ShellAssertionFailed("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0", "Classes/Norva/MetalHelper",
                             __LINE__);
    SetBackBufferMTL(s->systemColorBuffer, s->systemDepthBuffer);
    SetRenderTargetMTL(s->systemColorBuffer, s->systemDepthBuffer);
    BlitToScreenMTL(s->targetColorRT.get(), int(s->targetWidth), int(s->targetHeight), int(s->systemWidth), int(s->systemHeight));
    // Sent after the screen copy, whereas the GLES path sends it before.
    SendFrameResolved();
}

void PresentMTL(NorvaDisplaySurfaceMTL* s)
{
    // No drawable was obtained this frame, so the frame is skipped on screen.
    if (!s->drawable)
        return;
    if (MetalCommandBuffer* buffer = GetCurrentCommandBufferMTL())
        buffer->presentDrawable(s->drawable.get());
}

// Gives the number of frames begun so far, not the number completed by the GPU.
uint32_t GetMetalFrameCounter() { return s_FrameCounter.load(); }
