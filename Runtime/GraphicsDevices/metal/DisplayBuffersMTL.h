// The engine's side of the platform's Metal display surfaces: engine render
// surfaces wrapping Metal textures (or none, bound per frame), the back buffer
// and current target, the full-target draw of a scaled frame, and the command
// buffer each frame encodes into.
#pragma once

#include <cstdint>
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// What the platform layer says about a surface: size, samples, and a flag (1).
struct EngineSurfaceDescMTL
{
    uint32_t width;
    uint32_t height;
    uint32_t sampleCount;
    uint32_t flag;
};

// An engine surface of a display: the texture drawn into, the texture a
// multisampled one resolves into, the stencil of a depth surface.
struct RenderSurfaceMTL : RenderSurfaceBase
{
    MetalRef<MetalTexture> texture;
    MetalRef<MetalTexture> resolveTexture;
    MetalRef<MetalTexture> stencilTexture;
};

// Each creates a surface, or rebuilds old in place (same handle).
RenderSurfaceHandle CreateEngineColorBufferMTL(RenderSurfaceHandle old, MetalTexture* texture, MetalTexture* resolve,
                                               const EngineSurfaceDescMTL* desc);
RenderSurfaceHandle CreateEngineDepthBufferMTL(RenderSurfaceHandle old, MetalTexture* depth, MetalTexture* stencil,
                                               const EngineSurfaceDescMTL* desc);
// A surface without a texture (bound later, frame by frame).
RenderSurfaceHandle CreateEngineDummyBufferMTL(RenderSurfaceHandle old, bool color, const EngineSurfaceDescMTL* desc);
void DestroyEngineBufferMTL(RenderSurfaceHandle handle);
void SetBackBufferMTL(RenderSurfaceHandle color, RenderSurfaceHandle depth);
void SetRenderTargetMTL(RenderSurfaceHandle color, RenderSurfaceHandle depth);
void GetBackBufferMTL(RenderSurfaceHandle& color, RenderSurfaceHandle& depth);
void GetRenderTargetMTL(RenderSurfaceHandle& color, RenderSurfaceHandle& depth);
// Draws texture (source size) over the whole current target (destination size)
// in the frame's command buffer.
void BlitToScreenMTL(MetalTexture* texture, int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);

// The queue frames are submitted on (the platform layer's main display queue).
void SetCommandQueueMTL(MetalCommandQueue* queue);
// Starts a frame into the pair: a new command buffer from the queue.
void BeginFrameMTL(RenderSurfaceHandle color, RenderSurfaceHandle depth, uint32_t frameNumber);
MetalCommandBuffer* GetCurrentCommandBufferMTL();
// Hands over the frame's command buffer (the caller owns it) and forgets it; null when none.
MetalCommandBuffer* TakeCurrentCommandBufferMTL();
// Any thread: the frame's work finished.
void FrameCompletedMTL(uint32_t frameNumber);
uint32_t GetLastCompletedFrameMTL();
// Forgets the frame state (tests and shut-down).
void ResetFrameStateMTL();
