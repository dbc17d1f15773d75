// Engine surfaces and frame state of the Metal display surfaces.
#include "Runtime/GraphicsDevices/metal/DisplayBuffersMTL.h"

#include <atomic>
#include <string>

namespace
{
// Keeps the current frame's state in file-level variables: the back buffer pair, the target pair,
// the queue, the command buffer being filled and the last completed frame number. The platform
// layer builds surfaces and sets the queue first; BeginFrameMTL then picks the target and opens a
// buffer, blits encode into it, and TakeCurrentCommandBufferMTL hands it over. The surface pairs
// are plain handles that own nothing, so destroying a surface also clears them. Only the completed
// frame number is atomic; everything else needs callers that don't overlap.
RenderSurfaceHandle s_BackColor = nullptr, s_BackDepth = nullptr;
RenderSurfaceHandle s_TargetColor = nullptr, s_TargetDepth = nullptr;
MetalRef<MetalCommandQueue> s_Queue;
MetalRef<MetalCommandBuffer> s_CurrentBuffer;
std::atomic<uint32_t> s_LastCompleted{0};

RenderSurfaceMTL* Prepare(RenderSurfaceHandle old, bool color, const EngineSurfaceDescMTL* desc)
{
    // Reusing the old object keeps its address, so handles already stored as back buffer or target
    // stay valid after a resize.
    RenderSurfaceMTL* s = old ? static_cast<RenderSurfaceMTL*>(old) : new RenderSurfaceMTL();
    // All three references are dropped first, so a rebuilt surface can't keep a texture that its
    // new kind doesn't set, such as a stencil left on a dummy surface.
    s->texture = nullptr;
    s->resolveTexture = nullptr;
    s->stencilTexture = nullptr;
    s->Describe(0, int(desc->width), int(desc->height), int(desc->sampleCount), 1, 2, 0, desc->flag, color);
    return s;
}

void Forget(RenderSurfaceHandle handle)
{
    // The four tests are independent because one surface can be back buffer and target at once.
    if (s_BackColor == handle)
        s_BackColor = nullptr;
    if (s_BackDepth == handle)
        s_BackDepth = nullptr;
    if (s_TargetColor == handle)
        s_TargetColor = nullptr;
    if (s_TargetDepth == handle)
        s_TargetDepth = nullptr;
}

std::string LabelOf(const RenderSurfaceHandle handle)
{
    const RenderSurfaceMTL* s = static_cast<const RenderSurfaceMTL*>(handle);
    return s && s->texture ? s->texture->label() : std::string("none");
}
}

RenderSurfaceHandle CreateEngineColorBufferMTL(RenderSurfaceHandle old, MetalTexture* texture, MetalTexture* resolve,
                                               const EngineSurfaceDescMTL* desc)
{
    RenderSurfaceMTL* s = Prepare(old, true, desc);
    s->texture = texture;
    s->resolveTexture = resolve;
    return s;
}

RenderSurfaceHandle CreateEngineDepthBufferMTL(RenderSurfaceHandle old, MetalTexture* depth, MetalTexture* stencil,
                                               const EngineSurfaceDescMTL* desc)
{
    RenderSurfaceMTL* s = Prepare(old, false, desc);
    s->texture = depth;
    s->stencilTexture = stencil;
    return s;
}

RenderSurfaceHandle CreateEngineDummyBufferMTL(RenderSurfaceHandle old, bool color, const EngineSurfaceDescMTL* desc)
{
    return Prepare(old, color, desc);
}

void DestroyEngineBufferMTL(RenderSurfaceHandle handle)
{
    if (handle == nullptr)
        return;
    // Must come before the delete, or LabelOf could later read a freed surface through
    // s_TargetColor.
    Forget(handle);
    delete static_cast<RenderSurfaceMTL*>(handle);
}

void SetBackBufferMTL(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    s_BackColor = color;
    s_BackDepth = depth;
}

void SetRenderTargetMTL(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    s_TargetColor = color;
    s_TargetDepth = depth;
}

void GetBackBufferMTL(RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    color = s_BackColor;
    depth = s_BackDepth;
}

void GetRenderTargetMTL(RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    color = s_TargetColor;
    depth = s_TargetDepth;
}

void BlitToScreenMTL(MetalTexture* texture, int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight)
{
    if (!s_CurrentBuffer || texture == nullptr)
        return;
    // The target is read at call time. A 1280x720 texture labelled "scene", with no target
    // texture, gives "blit scene 1280x720 onto none 1920x1080" for a 1920x1080 destination.
    s_CurrentBuffer->encode("blit " + texture->label() + " " + std::to_string(sourceWidth) + "x" + std::to_string(sourceHeight) +
                            " onto " + LabelOf(s_TargetColor) + " " + std::to_string(destinationWidth) + "x" +
                            std::to_string(destinationHeight));
}

void SetCommandQueueMTL(MetalCommandQueue* queue) { s_Queue = queue; }

void BeginFrameMTL(RenderSurfaceHandle color, RenderSurfaceHandle depth, uint32_t frameNumber)
{
    // The target changes even when there is no queue and so no new buffer.
    SetRenderTargetMTL(color, depth);
    if (!s_Queue)
        return;
    s_CurrentBuffer = MetalRef<MetalCommandBuffer>::Adopt(s_Queue->commandBuffer());
    s_CurrentBuffer->encode("frame " + std::to_string(frameNumber) + " into " + LabelOf(color));
}

MetalCommandBuffer* GetCurrentCommandBufferMTL() { return s_CurrentBuffer.get(); }

MetalCommandBuffer* TakeCurrentCommandBufferMTL()
{
    MetalCommandBuffer* buffer = s_CurrentBuffer.get();
    // The caller's reference is taken before the static one is dropped, so the buffer survives the
    // hand-over. A second call returns null until another frame begins.
    if (buffer)
        buffer->retain();
    s_CurrentBuffer = nullptr;
    return buffer;
}

// The release store pairs with the acquire load below: a thread that reads this number also sees
// what was written before the frame was reported.
void FrameCompletedMTL(uint32_t frameNumber) { s_LastCompleted.store(frameNumber, std::memory_order_release); }
uint32_t GetLastCompletedFrameMTL() { return s_LastCompleted.load(std::memory_order_acquire); }

void ResetFrameStateMTL()
{
    // Surfaces are only forgotten here, not deleted; their handles still need
    // DestroyEngineBufferMTL.
    s_BackColor = s_BackDepth = s_TargetColor = s_TargetDepth = nullptr;
    s_CurrentBuffer = nullptr;
    s_Queue = nullptr;
    s_LastCompleted.store(0);
}
