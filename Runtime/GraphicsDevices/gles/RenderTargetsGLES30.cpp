// Render-target slots of the OpenGL ES 3.0 device: surfaces created and
// destroyed, framebuffers bound as soon as targets are set, resolves and discards.
#include <GLES3/gl3.h>
#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GraphicsDevices/gles/FramebuffersGLES30.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Surface creation flags of this device.
enum
{
    kFlagSRGB = 4,
    kFlagShadowCompare = 8,
    kFlagDummy = 0x40,
};

// A reported limit of 0 still gives 1, which also keeps the bounds in the order std::clamp
// requires. With a limit of 4, asking for 8 gives 4 and asking for 0 gives 1.
int ClampSamples(int samples) { return std::clamp(samples, 1, std::max(1, GetGLESCapabilities().maxSamples)); }

// Dimension 4 makes a cube and 2 a flat buffer. Other values give null, which the creating methods
// return to their caller.
RenderSurfaceGLES30* MakeRenderBuffer(unsigned internalFormat, int width, int height, int samples, int dimension)
{
    if (dimension == 4)
        return new RenderBufferCubeGLES30(internalFormat, width, height, ClampSamples(samples));
    if (dimension == 2)
        return new RenderBufferGLES30(internalFormat, width, height, ClampSamples(samples), 0);
    return nullptr;
}

FramebufferKeyGLES30 SingleColorKey(RenderSurfaceGLES30* color)
{
    FramebufferKeyGLES30 key;
    key.colorCount = 1;
    key.colors[0] = color;
    return key;
}
}

// Created on first use, when the pending registrations are adopted once. ForgetSurface tests the
// pointer itself, so that destroying a surface doesn't create a cache just to remove something
// from it.
FramebufferCacheGLES30& GfxDeviceGLES30::GetFramebufferCache()
{
    if (!m_FramebufferCache)
    {
        m_FramebufferCache.reset(new FramebufferCacheGLES30());
        m_FramebufferCache->AdoptPendingRegistrations();
    }
    return *m_FramebufferCache;
}

// A null m_ActiveFramebuffer stands for the default framebuffer, so the binding and the pointer
// have to change together.
void GfxDeviceGLES30::BindDefaultFramebuffer()
{
    BindDefaultFramebufferGLES30(&GetFramebufferCache());
    m_ActiveFramebuffer = nullptr;
}

// Must run before a surface is deleted, because framebuffer keys hold its address. A framebuffer
// using the surface is left first, so m_ActiveFramebuffer doesn't keep pointing at it once the
// cache has dropped the surface.
void GfxDeviceGLES30::ForgetSurface(RenderSurfaceGLES30* surface)
{
    if (m_ActiveFramebuffer != nullptr && m_ActiveFramebuffer->GetKey().References(surface))
        BindDefaultFramebuffer();
    if (m_FramebufferCache)
        m_FramebufferCache->RemoveSurface(surface);
}

// Picks the storage: a dummy on request or without a colour format, the texture itself when there
// is one and fewer than 2 samples are asked for, otherwise a renderbuffer. A texture with 4
// samples thus gets a separate renderbuffer, while its ID is still recorded in the surface.
RenderSurfaceHandle GfxDeviceGLES30::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                              int dimension, int format, uint32_t createFlags)
{
    const unsigned internalFormat = (createFlags & kFlagSRGB) ? GL_SRGB8_ALPHA8 : GetColorFormatGLES30(format);
    RenderSurfaceGLES30* surface = nullptr;
    // Depth formats have no colour storage.
    if ((createFlags & kFlagDummy) || internalFormat == 0)
        surface = new DummyRenderSurfaceGLES30(width, height, true);
    else if (textureID != 0 && samples < 2)
        surface = dimension == 4 || dimension == 2
                      ? new RenderTextureGLES30(textureID, internalFormat, width, height, dimension == 4)
                      : nullptr;
    else
        surface = MakeRenderBuffer(internalFormat, width, height, samples, dimension);
    if (surface == nullptr)
        return nullptr;
    // Passes on the sample count the surface itself holds, since the requested one may have been
    // clamped.
    surface->Describe(textureID, width, height, surface->samples, depth, dimension, format, createFlags, true);
    return surface;
}

// Depth format 0 gives a dummy. A shadow surface takes its format from the depth texture formats
// and the others from the renderbuffer formats, even when the result is attached as a texture.
RenderSurfaceHandle GfxDeviceGLES30::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                              int dimension, int depthFormat, uint32_t createFlags)
{
    RenderSurfaceGLES30* surface = nullptr;
    const bool shadow = (createFlags & kFlagShadowCompare) != 0;
    const unsigned internalFormat =
        shadow ? GetDepthTextureFormatGLES30(depthFormat) : GetDepthRenderbufferFormatGLES30(depthFormat);
    if (depthFormat == 0 || (createFlags & kFlagDummy) || internalFormat == 0)
        surface = new DummyRenderSurfaceGLES30(width, height, false);
    else if (textureID == 0 || samples >= 2)
        surface = MakeRenderBuffer(internalFormat, width, height, samples, dimension);
    else if (dimension == 4 || dimension == 2)
    {
        surface = new RenderTextureGLES30(textureID, internalFormat, width, height, dimension == 4);
        if (shadow)
        {
            // The texture is bound on unit 0 by its construction.
            const GLenum target = dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
            // Sampling now returns the result of a comparison instead of the depth: it passes when
            // the reference value is less than or equal to the stored one.
            GLES_CALL(glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE));
            GLES_CALL(glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL));
        }
    }
    if (surface == nullptr)
        return nullptr;
    surface->Describe(textureID, width, height, surface->samples, 1, dimension, depthFormat, createFlags, false);
    return surface;
}

void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES30* surface = static_cast<RenderSurfaceGLES30*>(handle);
    // The back-buffer stand-ins belong to the device.
    if (surface == nullptr || surface == m_BackBufferColorDummy.get() || surface == m_BackBufferDepthDummy.get())
        return;
    ForgetSurface(surface);
    delete surface;
    handle = nullptr;
}

void GfxDeviceGLES30::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int, int face)
{
    const RenderSurfaceHandle firstColor = count > 0 && colors != nullptr ? colors[0] : nullptr;
    // Colour and depth must both be the back buffer's; a mixed pair takes the general path below.
    if (firstColor == GetBackBufferColorSurface() && depth == GetBackBufferDepthSurface())
    {
        if (m_ActiveFramebuffer == nullptr)
            return;
        BindDefaultFramebuffer();
        GetFrameStats().AddToCounter(GfxDeviceStats::kRenderTargetChanges, 1);
        return;
    }
    FramebufferKeyGLES30 key;
    // The key is filled with at most four colours: a count of 6 is cut to 4, and a negative one
    // becomes 0.
    key.colorCount = std::clamp(count, 0, 4);
    for (int i = 0; i < key.colorCount; ++i)
        key.colors[i] = static_cast<RenderSurfaceGLES30*>(colors[i]);
    key.depth = static_cast<RenderSurfaceGLES30*>(depth);
    // Only cube surfaces have faces: every other set is one framebuffer whatever face is asked.
    key.face = -1;
    // One cube surface in any slot puts the face into the key, so faces 0 and 3 of a cube are told
    // apart. For a purely 2D set both calls keep -1 and ask for the same framebuffer.
    for (const RenderSurfaceGLES30* surface : {key.colors[0], key.colors[1], key.colors[2], key.colors[3], key.depth})
        if (surface != nullptr &&
            (surface->GetKind() == kSurfaceTextureCubeGLES30 || surface->GetKind() == kSurfaceRenderBufferCubeGLES30))
            key.face = face;
    FramebufferGLES30* framebuffer = GetFramebufferCache().GetFramebuffer(key, -1);
    if (framebuffer == m_ActiveFramebuffer)
        return;
    BindFramebufferGLES30(*framebuffer);
    m_ActiveFramebuffer = framebuffer;
    GetFrameStats().AddToCounter(GfxDeviceStats::kRenderTargetChanges, 1);
}

// Wraps both surfaces in one-colour framebuffers and blits between them, which resolves a
// multisampled source. The destination's size serves for both rectangles, so nothing is scaled.
void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    FramebufferCacheGLES30& cache = GetFramebufferCache();
    FramebufferGLES30* from = cache.GetFramebuffer(SingleColorKey(static_cast<RenderSurfaceGLES30*>(source)), -1);
    FramebufferGLES30* to = cache.GetFramebuffer(SingleColorKey(static_cast<RenderSurfaceGLES30*>(destination)), -1);
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_READ_FRAMEBUFFER), GLuint(from->GetName()));
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_DRAW_FRAMEBUFFER), GLuint(to->GetName()));
    const int w = destination->width, h = destination->height;
    GLES_CALL_RECORDED(glBlitFramebuffer, 0, 0, w, h, 0, 0, w, h, GLbitfield(GL_COLOR_BUFFER_BIT), GLenum(GL_NEAREST));
    // The binds above bypass m_ActiveFramebuffer, so it still tells which framebuffer to bind
    // again.
    const unsigned bound = m_ActiveFramebuffer ? m_ActiveFramebuffer->GetName() : GetDefaultFramebufferNameGLES30(&cache);
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_FRAMEBUFFER), GLuint(bound));
}

// A surface attached to the active framebuffer is invalidated at once, and its contents are
// undefined afterwards. GL does this through a bound framebuffer, so a surface that isn't attached
// there just gets a mark.
void GfxDeviceGLES30::DiscardContents(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES30* surface = static_cast<RenderSurfaceGLES30*>(handle);
    if (surface == nullptr)
        return;
    if (m_ActiveFramebuffer != nullptr)
    {
        GLenum attachments[5];
        int count = 0;
        const FramebufferKeyGLES30& key = m_ActiveFramebuffer->GetKey();
        for (int i = 0; i < std::min(key.colorCount, 4); ++i)
            if (key.colors[i] == surface)
                attachments[count++] = GLenum(GL_COLOR_ATTACHMENT0 + i);
        if (key.depth == surface)
            attachments[count++] = GL_DEPTH_STENCIL_ATTACHMENT;
        if (count > 0)
        {
            GLES_CALL_RECORDED(glInvalidateFramebuffer, GLenum(GL_FRAMEBUFFER), GLsizei(count),
                               static_cast<const GLenum*>(attachments));
            return;
        }
    }
    surface->SetDiscardMark(true);
}

// Null is also the answer while the default framebuffer is bound, so it doesn't by itself mean
// that nothing is being drawn to.
RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderColorSurface(int index) const
{
    return m_ActiveFramebuffer ? m_ActiveFramebuffer->GetColorAttachment(index) : nullptr;
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderDepthSurface() const
{
    return m_ActiveFramebuffer ? m_ActiveFramebuffer->GetDepthAttachment() : nullptr;
}

namespace
{
// The first colour surface gives the size. Depth-only targets, such as a shadow map, have none
// there, so the depth surface is used, and the default framebuffer is measured by the back
// buffer's colour surface.
const RenderSurfaceBase* SizedTarget(const GfxDeviceGLES30& device)
{
    if (device.GetActiveFramebuffer() == nullptr)
        return device.GetBackBufferColorSurface();
    const RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0);
    return color != nullptr ? color : device.GetActiveRenderDepthSurface();
}
}

// Gives 0 when the active framebuffer has neither a first colour nor a depth surface.
int GfxDeviceGLES30::GetCurrentTargetWidth() const
{
    const RenderSurfaceBase* surface = SizedTarget(*this);
    return surface != nullptr ? surface->width : 0;
}

int GfxDeviceGLES30::GetCurrentTargetHeight() const
{
    const RenderSurfaceBase* surface = SizedTarget(*this);
    return surface != nullptr ? surface->height : 0;
}
