// The display surface record shared by both rendering interfaces, and the
// description of a wished surface.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

class GLESContext;
class GLESLayer;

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
    void* videoTextureCache;
    void* videoCacheTexture;
    void* videoPixelBuffer;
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
    GLESLayer* layer;       // not owned
    GLESContext* context;   // owned
    unsigned systemFramebuffer, systemColorRenderbuffer;
    unsigned targetFramebuffer, targetColorTexture;
    unsigned msaaFramebuffer, msaaColorRenderbuffer;
    unsigned depthRenderbuffer;
    unsigned colorFormat, depthFormat;
};

struct NorvaDisplaySurfaceMTL : NorvaDisplaySurfaceBase
{
    void* layer;
    void* device;
    void* commandQueue;
    void* drawable;
    void* systemColorTexture;
    void* targetColorRT;
    void* targetAAColorRT;
    void* depthTexture;
    void* stencilTexture;
    unsigned colorFormat, colorFormatSecond;
};

struct RenderingSurfaceParams
{
    int sampleCount;
    int renderWidth;    // 0 or less: the screen's width
    int renderHeight;   // 0 or less: the screen's height
    bool color32Bit;
    bool depth24Bit;
    bool useVideoCache;
};
