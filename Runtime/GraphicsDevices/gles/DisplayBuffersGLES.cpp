// Engine render surfaces over the platform's display buffers.
#include "Runtime/GraphicsDevices/gles/DisplayBuffersGLES.h"

#include "Platform/GLES/GLESContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/FramebuffersGLES30.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Returns the device only when one exists and it is the 2.0 renderer, because the static_cast
// itself checks nothing. Callers treat null as a reason to skip the device step, so surfaces can
// be made and deleted without a device.
GfxDeviceGLES20* GetDeviceGLES()
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    return device.GetRenderer() == kGfxRendererOpenGLES20 ? static_cast<GfxDeviceGLES20*>(&device) : nullptr;
}

// Builds a 2.0 surface around GL names supplied by the caller. When old is given, the same object
// is refilled, so handles held elsewhere stay valid while size, format and names change under
// them.
RenderSurfaceHandle MakeSurface(RenderSurfaceHandle old, unsigned texture, unsigned renderbuffer, int width, int height,
                                int samples, int format, int flag, bool color)
{
    RenderSurfaceGLES* s = static_cast<RenderSurfaceGLES*>(old);
    if (s == nullptr)
        s = new RenderSurfaceGLES();
    else if (GfxDeviceGLES20* device = GetDeviceGLES())
        device->ForgetRenderSurface(s);
    // A rebuilt surface keeps its texture ID. A new ID is requested only when there is a GL
    // texture, no ID yet and a device to ask. With a renderbuffer alone, texture is 0 and the
    // surface is described with ID 0.
    TextureID textureID = s->textureID;
    if (texture != 0 && textureID == 0 && IsGfxDevice())
        textureID = GetRealGfxDevice().CreateTextureID();
    s->Describe(texture ? textureID : 0, width, height, samples, 1, 2, format, 0, color);
    s->backBuffer = flag != 0;
    s->textureName = texture;
    s->renderbuffer = renderbuffer;
    s->external = true;
    // Runs on each rebuild too, since the GL name may have changed while the engine's texture ID
    // stayed the same.
    if (texture != 0 && IsGfxDevice())
        GetRealGfxDevice().UpdateExternalTexture(textureID, texture);
    return s;
}

// The device calls must come before the delete, since they still use the object or its texture ID.
// The GL texture and renderbuffer names are not deleted here. A null handle is ignored.
void DestroySurface(RenderSurfaceHandle handle)
{
    if (handle == nullptr)
        return;
    RenderSurfaceGLES* s = static_cast<RenderSurfaceGLES*>(handle);
    if (GfxDeviceGLES20* device = GetDeviceGLES())
    {
        device->ForgetBackBufferSurface(s);
        if (s->textureID != 0)
            device->UpdateExternalTexture(s->textureID, 0);
        device->ForgetRenderSurface(s);
    }
    delete s;
}

typedef void (*BlitFramebufferFunc)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

// The functions below compare api with this value alone; any other number takes the 2.0 path.
const int kAPIOpenGLES3 = 3;
}

RenderSurfaceHandle CreateEngineColorBufferGLES(int api, RenderSurfaceHandle old, unsigned texture, unsigned renderbuffer,
                                                int width, int height, bool color32Bit, int samples, int flag)
{
    if (api == kAPIOpenGLES3)
        return CreateExternalColorSurfaceGLES30(old, texture, renderbuffer, width, height, color32Bit, samples, flag != 0);
    // Render-texture format: 0 ARGB32, 4 RGB565.
    return MakeSurface(old, texture, renderbuffer, width, height, samples, color32Bit ? 0 : 4, flag, true);
}

RenderSurfaceHandle CreateEngineDepthBufferGLES(int api, RenderSurfaceHandle old, unsigned texture, unsigned renderbuffer,
                                                int width, int height, bool depth24Bit, int samples, int flag)
{
    if (api == kAPIOpenGLES3)
        return CreateExternalDepthSurfaceGLES30(old, texture, renderbuffer, width, height, depth24Bit, samples, flag != 0);
    // Depth format: 1 16-bit, 2 24-bit (with stencil where packed).
    return MakeSurface(old, texture, renderbuffer, width, height, samples, depth24Bit ? 2 : 1, flag, false);
}

void DestroyEngineColorBufferGLES(int api, RenderSurfaceHandle handle)
{
    if (api == kAPIOpenGLES3)
        DestroyExternalColorSurfaceGLES30(handle);
    else
        DestroySurface(handle);
}

void DestroyEngineDepthBufferGLES(int api, RenderSurfaceHandle handle)
{
    if (api == kAPIOpenGLES3)
        DestroyExternalDepthSurfaceGLES30(handle);
    else
        DestroySurface(handle);
}

void RegisterEngineFramebufferGLES(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth, unsigned framebuffer)
{
    if (api == kAPIOpenGLES3)
        RegisterExternalFramebufferGLES30(color, depth, framebuffer);
    else if (GfxDeviceGLES20* device = GetDeviceGLES())
        device->RegisterExternalFramebuffer(color, depth, framebuffer);
}

void SetRenderTargetGLES(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (api == kAPIOpenGLES3)
    {
        // The target is set only if the running device really is the 3.0 renderer; otherwise the
        // call does nothing, like the 2.0 branch when GetDeviceGLES returns null.
        if (IsGfxDevice() && GetRealGfxDevice().GetRenderer() == kGfxRendererOpenGLES30)
            GetRealGfxDevice().SetRenderTargets(1, &color, depth, 0, -1);
    }
    else if (GfxDeviceGLES20* device = GetDeviceGLES())
    {
        device->SetRenderTargets(1, &color, depth, 0, 0);
    }
}

void SetMainDisplayBackBuffer(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (api == kAPIOpenGLES3)
        SetBackBufferSurfacesAndBindGLES30(color, depth);
    else if (GfxDeviceGLES20* device = GetDeviceGLES())
        device->SetBackBufferSurfacesAndActivate(color, depth);
}

// Attaches the texture to a temporary framebuffer and blits from that into the framebuffer bound
// on entry. A 1280x720 source on a 1920x1080 target is stretched 1.5 times each way. Nothing is
// drawn if the blit function is not found or texture is 0.
void BlitToScreenGLES(unsigned texture, int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight)
{
    // Looked up on the first call only, and the result is kept, even a null one.
    static BlitFramebufferFunc blit = reinterpret_cast<BlitFramebufferFunc>(GetGLESProcAddress("glBlitFramebuffer"));
    if (blit == nullptr || texture == 0)
        return;
    GLint drawFramebuffer = 0;
    GLES_CALL(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawFramebuffer));
    // The scissor test also clips blits, so leaving it on could keep part of the target from being
    // written.
    const GLboolean scissor = GLES_CALL(glIsEnabled(GL_SCISSOR_TEST));
    if (scissor)
        GLES_CALL(glDisable(GL_SCISSOR_TEST));
    GLuint source = 0;
    GLES_CALL(glGenFramebuffers(1, &source));
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, source));
    GLES_CALL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0));
    // GL_READ_FRAMEBUFFER / GL_DRAW_FRAMEBUFFER of OpenGL ES 3.
    GLES_CALL(glBindFramebuffer(0x8CA8, source));
    // Binding GL_FRAMEBUFFER above moved both the read and the draw binding to source, so the draw
    // side must return to the caller's framebuffer before the blit.
    GLES_CALL(glBindFramebuffer(0x8CA9, GLuint(drawFramebuffer)));
    blit(0, 0, sourceWidth, sourceHeight, 0, 0, destinationWidth, destinationHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Must precede the delete: deleting a framebuffer that is still bound makes GL fall back to
    // framebuffer 0.
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawFramebuffer)));
    GLES_CALL(glDeleteFramebuffers(1, &source));
    if (scissor)
        GLES_CALL(glEnable(GL_SCISSOR_TEST));
}

NORVA_DEFINE_HOOK_SLOT(GLESPresentHooksSlot, GLESPresentHooks, "GLESPresentHooks", "appshell")

unsigned GetEngineSurfaceTextureGLES(RenderSurfaceHandle handle)
{
    // The cast is unchecked, so a non-null handle must be a RenderSurfaceGLES, the type
    // MakeSurface creates.
    return handle ? static_cast<RenderSurfaceGLES*>(handle)->textureName : 0;
}

unsigned GetEngineSurfaceRenderbufferGLES(RenderSurfaceHandle handle)
{
    return handle ? static_cast<RenderSurfaceGLES*>(handle)->renderbuffer : 0;
}
