// The display surface record shared by both rendering interfaces, and the
// description of a wished surface.
#pragma once

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class GLESContext;
class GLESLayer;
class VideoCacheTexture;
class VideoPixelBuffer;
class VideoTextureCache;

enum
{
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

struct NorvaDisplaySurfaceBase
{
    RenderSurfaceHandle engineColorBuffer;
    RenderSurfaceHandle engineDepthBuffer;
    RenderSurfaceHandle systemColorBuffer;
    RenderSurfaceHandle systemDepthBuffer;
    VideoTextureCache* videoTextureCache; // owned, with the two below
    VideoCacheTexture* videoCacheTexture;
    VideoPixelBuffer* videoPixelBuffer;
    unsigned targetWidth, targetHeight;
    unsigned systemWidth, systemHeight;
    int sampleCount;
    int useVideoCache;
    int color32Bit;
    int depth24Bit;
    int allowScreenshot;
    int api;
};

struct NorvaDisplaySurfaceGLES : NorvaDisplaySurfaceBase
{
    GLESLayer* layer;     // not owned
    GLESContext* context; // owned
    unsigned systemFramebuffer, systemColorRenderbuffer;
    unsigned targetFramebuffer, targetColorTexture;
    unsigned msaaFramebuffer, msaaColorRenderbuffer;
    unsigned depthRenderbuffer;
    unsigned colorFormat, depthFormat;
};

// The Metal objects are strong references: assigning releases the previous one.
struct NorvaDisplaySurfaceMTL : NorvaDisplaySurfaceBase
{
    MetalLayer* layer;   // not owned
    MetalDevice* device; // not owned
    MetalRef<MetalCommandQueue> commandQueue;
    MetalRef<MetalDrawable> drawable;
    MetalRef<MetalTexture> systemColorTexture;
    MetalRef<MetalTexture> targetColorRT;
    MetalRef<MetalTexture> targetAAColorRT;
    MetalRef<MetalTexture> depthTexture;
    MetalRef<MetalTexture> stencilTexture;
    unsigned colorFormat, colorFormatSecond;
};

struct RenderingSurfaceParams
{
    int sampleCount;
    int renderWidth;  // 0 or less: the screen's width
    int renderHeight; // 0 or less: the screen's height
    bool color32Bit;
    bool depth24Bit;
    bool useVideoCache;
};
