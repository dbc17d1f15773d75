// The OpenGL ES 2.0 device core.
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GraphicsDevices/gles/GLSLUtilities.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GraphicsDevices/gles/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/GLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/ImmediateGLES20.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevices/gles/TexturesGLES.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/DisplayBuffersGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Depth and shadow-map render textures.
bool IsDepthRTFormat(int format) { return format == 1 || format == 3; }

GfxDevice* CreateGLES20() { return new GfxDeviceGLES20(); }
}

void RegisterGfxDeviceGLES20()
{
    // This registers two things: the factory that builds the device for the OpenGL ES 2.0
    // renderer, and the GLSL GPU program support that its shaders need. No GL call is made here;
    // GL is first touched in the device constructor.
    RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES20, &CreateGLES20);
    RegisterGlslGpuProgramGLES();
}

// A GL context must be current here, because the constructor queries limits, probes render texture
// formats and reads the viewport. The back buffer surfaces are created before InvalidateState,
// which may apply the render targets and so needs valid active and applied surfaces. GL_ALWAYS is
// what a disabled compare function (0) turns into.
GfxDeviceGLES20::GfxDeviceGLES20()
    : GfxDeviceGLESImmediate(200, GL_ALWAYS)
    , m_ActiveColor(nullptr)
    , m_ActiveDepth(nullptr)
    , m_TargetWidth(0)
    , m_TargetHeight(0)
    , m_BackBufferWidth(0)
    , m_BackBufferHeight(0)
{
    m_Immediate = std::make_unique<GLES20ImmediateData>();
    PrintConsole("Creating OpenGLES2.0 graphics device\n");
    m_Renderer = kGfxRendererOpenGLES20;
    m_UsesOpenGLTextureCoords = true;
    m_MaxBufferedFrames = 1;
    GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    FinishGLES2Capabilities(caps);
    // The value passed as unset survives when glGetIntegerv fails, because GL leaves the output
    // untouched on an error. A failed query for texture units therefore gives -1 and a failed size
    // query gives 0, not stack garbage.
    auto query = [](GLenum name, GLint unset) {
        GLint v = unset;
        GLES_CALL(glGetIntegerv(name, &v));
        return int(v);
    };
    GLES2Limits limits;
    limits.combinedTextureImageUnits = query(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, -1);
    limits.maxTextureSize = query(GL_MAX_TEXTURE_SIZE, 0);
    limits.maxCubeMapSize = query(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 0);
    limits.maxRenderbufferSize = query(GL_MAX_RENDERBUFFER_SIZE, 0);
    // GL_MAX_DRAW_BUFFERS_NV belongs to an extension, so it is queried only when the matching
    // entry point was found. Otherwise the query would raise GL_INVALID_ENUM, and the limit keeps
    // the default from GLES2Limits.
    if (GetGLESEntryPoints().glDrawBuffers != nullptr)
        limits.maxDrawBuffers = query(GL_MAX_DRAW_BUFFERS_NV, 1);
    DetectTextureCapabilitiesGLES2(caps);
    ApplyGLES2CapabilitySettings(caps, limits);
    // The render texture probe reads the extension string, the depth texture flag and the half
    // float type from caps, so it comes after the steps that fill them. PublishGraphicsCaps has to
    // follow it, since the engine-wide record copies the finished formats.
    DetectRenderTextureFormatsGLES2(caps);
    PublishGraphicsCaps();
    // OpenGL ES 2 draws hard shadows only.
    GetGraphicsCaps().disableSoftShadows = true;

    GLint depthBits = 0;
    GLES_CALL(glGetIntegerv(GL_DEPTH_BITS, &depthBits));
    // Depth bits map to the engine's depth formats: 0 bits give 0 (no depth), 16 bits give 1, and
    // any other count, such as 24, gives 2.
    m_BackBufferDepthFormat = depthBits == 16 ? 1 : depthBits != 0 ? 2 : 0;
    GLint viewport[4] = {};
    GLES_CALL(glGetIntegerv(GL_VIEWPORT, viewport));
    m_BackBufferColorSurface.reset(new RenderSurfaceGLES());
    m_BackBufferColorSurface->backBuffer = true;
    m_BackBufferDepthSurface.reset(new RenderSurfaceGLES());
    m_BackBufferDepthSurface->backBuffer = true;
    m_BackBufferDepthSurface->colorSurface = false;
    ResetBaseState();
    m_BackBufferDepthFormat = depthBits == 16 ? 1 : depthBits != 0 ? 2 : 0;
    m_DeviceSwitchB = true;
    SetBackBufferColorSurface(m_BackBufferColorSurface.get());
    SetBackBufferDepthSurface(m_BackBufferDepthSurface.get());
    // m_ActiveColor is still null at this point, so SetBackBufferSize also sets the target size
    // from the viewport and not just the size of the two back buffer surfaces.
    SetBackBufferSize(viewport[2], viewport[3]);
    m_ActiveColor = m_BackBufferColorSurface.get();
    m_ActiveDepth = m_BackBufferDepthSurface.get();
    // The applied pair starts equal to the active pair. ApplyRenderTargets takes m_AppliedColor as
    // the target being left, and equal pointers mean there is no previous target whose mip chain
    // would have to be generated.
    m_AppliedColor = m_ActiveColor;
    m_AppliedDepth = m_ActiveDepth;
    InvalidateState();
    // InvalidateState forgets the rectangles, so the viewport read from GL earlier is put back
    // last.
    SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    // External entries hold names that the platform registered through
    // RegisterExternalFramebuffer. The device deletes just the framebuffers it generated itself in
    // GetFramebuffer.
    for (const FramebufferEntry& entry : m_Framebuffers)
        if (!entry.external)
            GLES_CALL(glDeleteFramebuffers(1, &entry.framebuffer));
}

void GfxDeviceGLES20::SetBackBufferSize(int width, int height)
{
    m_BackBufferWidth = width;
    m_BackBufferHeight = height;
    m_BackBufferColorSurface->width = m_BackBufferDepthSurface->width = width;
    m_BackBufferColorSurface->height = m_BackBufferDepthSurface->height = height;
    // The target size follows the back buffer only while the back buffer is the active colour
    // target, or none is set. When a render texture is active its own size stays in force, and the
    // new back buffer size is picked up when that buffer is activated again.
    if (m_ActiveColor == nullptr || m_ActiveColor == m_BackBufferColorSurface.get())
    {
        m_TargetWidth = width;
        m_TargetHeight = height;
    }
}

// Call this whenever GL state may have changed behind the caches, for example after deleting a
// surface or after a context reload. The caches are marked unknown first, so that the calls which
// follow, and the next state set by the engine, reach GL and are not filtered as redundant.
void GfxDeviceGLES20::InvalidateState()
{
    m_States.Invalidate();
    ResetSharedState();
    GLES_CALL(glUseProgram(0));
    // Nothing may still read from arrays a plug-in or an earlier frame enabled.
    DisableAllVertexAttributesGLES2();
    m_Immediate->Reset();
    if (IsGfxDevice())
        ApplyRenderTargets();
    ResetDepthAndBuiltins();
}

int RenderTextureFormatForColorBits(int red, int green, int blue, int alpha)
{
    // All four channel sizes must match exactly. 5,6,5,0 gives format 4 and 5,5,5,1 gives 6, while
    // 8,8,8,8 and combinations not listed, such as 8,8,8,0, fall back to format 0.
    auto is = [&](int r, int g, int b, int a) { return red == r && green == g && blue == b && alpha == a; };
    return is(4, 4, 4, 4) ? 5 : is(5, 5, 5, 1) ? 6 : is(5, 6, 5, 0) ? 4 : 0;
}

void GfxDeviceGLES20::CaptureDefaultFramebuffer()
{
    // The capture happens once and records whatever framebuffer is bound at that moment, so it has
    // to run before the device binds one of its own. The name is stored because a platform's
    // default framebuffer need not be 0. A later call would mistake a render texture's framebuffer
    // for the default one.
    if (m_DefaultFramebufferCaptured)
        return;
    GLint framebuffer = 0, bits[4] = {}, depthBits = 0;
    GLES_CALL(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer));
    GLES_CALL(glGetIntegerv(GL_RED_BITS, &bits[0]));
    GLES_CALL(glGetIntegerv(GL_GREEN_BITS, &bits[1]));
    GLES_CALL(glGetIntegerv(GL_BLUE_BITS, &bits[2]));
    GLES_CALL(glGetIntegerv(GL_ALPHA_BITS, &bits[3]));
    GLES_CALL(glGetIntegerv(GL_DEPTH_BITS, &depthBits));
    m_DefaultFramebuffer = unsigned(framebuffer);
    m_BackBufferColorFormat = RenderTextureFormatForColorBits(bits[0], bits[1], bits[2], bits[3]);
    m_BackBufferDepthFormat = depthBits == 0 ? 0 : depthBits == 16 ? 1 : 2;
    m_DefaultFramebufferCaptured = true;
}

void GfxDeviceGLES20::BindActiveFramebuffer()
{
    RenderSurfaceGLES* color = static_cast<RenderSurfaceGLES*>(m_ActiveColor);
    RenderSurfaceGLES* depth = static_cast<RenderSurfaceGLES*>(m_ActiveDepth);
    // A null surface counts as back buffer here, so a colour back buffer without depth still
    // qualifies. The second flag, own, separates the device's built-in surfaces from display
    // surfaces supplied by the platform, which are back buffers too but may have a framebuffer of
    // their own.
    const bool backBuffer = (color == nullptr || color->backBuffer) && (depth == nullptr || depth->backBuffer);
    const bool own = color == m_BackBufferColorSurface.get() || (color == nullptr && depth == m_BackBufferDepthSurface.get());
    if (backBuffer && own)
    {
        GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, m_DefaultFramebuffer));
        return;
    }
    // A platform display surface has the frame buffer it registered; anything
    // else gets one made for the pair.
    for (const FramebufferEntry& entry : m_Framebuffers)
        if (entry.external && entry.color == color && entry.depth == depth)
        {
            GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer));
            return;
        }
    // This is reached by a back buffer pair with no registered framebuffer, for instance a
    // platform colour surface combined with the built-in depth surface, or no surfaces at all.
    // Such a pair draws to the default framebuffer.
    if (backBuffer)
    {
        GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, m_DefaultFramebuffer));
        return;
    }
    // When one half of the pair is a back buffer surface it is passed as null. The default
    // framebuffer's buffers cannot be attached to a framebuffer object, so a render texture paired
    // with the back buffer depth is drawn without a depth attachment.
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER,
                                GetFramebuffer(color && !color->backBuffer ? color : nullptr,
                                               depth && !depth->backBuffer ? depth : nullptr, m_ActiveMip, m_ActiveFace)));
}

// This carries out target changes that were only recorded. SetRenderTargets, BeginFrame,
// SetBackBufferSurfacesAndActivate and ForgetRenderSurface clear m_TargetsApplied, and the next
// draw, clear, copy or readback comes through here. A set that is replaced before anything uses it
// therefore costs no framebuffer bind.
void GfxDeviceGLES20::ApplyRenderTargets()
{
    if (m_TargetsApplied)
        return;
    // The flag is set before the work because the clear further down calls ApplyRenderTargets
    // again. With the flag still false that call would recurse.
    m_TargetsApplied = true;
    // The outgoing colour target must be read before m_AppliedColor is overwritten, as it decides
    // below whether a mip chain has to be built. ForgetRenderSurface replaces m_AppliedColor when
    // its surface goes away, so this pointer does not refer to a deleted surface.
    RenderSurfaceGLES* previousColor = static_cast<RenderSurfaceGLES*>(m_AppliedColor);
    m_AppliedColor = m_ActiveColor;
    m_AppliedDepth = m_ActiveDepth;
    CaptureDefaultFramebuffer();
    BindActiveFramebuffer();
    // SetViewport and SetScissorRect only store their rectangles while a target change is pending.
    // They are sent now, after the bind, so both take effect together with the new framebuffer.
    GLES_CALL(glViewport(m_ViewportCache.x, m_ViewportCache.y, m_ViewportCache.width, m_ViewportCache.height));
    GLES_CALL(glScissor(m_ScissorCache.x, m_ScissorCache.y, m_ScissorCache.width, m_ScissorCache.height));

    RenderSurfaceGLES* color = static_cast<RenderSurfaceGLES*>(m_AppliedColor);
    RenderSurfaceGLES* depth = static_cast<RenderSurfaceGLES*>(m_AppliedDepth);
    // Both pending flags are read and then reset even when no clear follows, so a request belongs
    // to one bind. Without clearOnLoad in the capabilities the request is simply dropped and the
    // old contents stay.
    const bool clearColor = color && color->clearPending;
    const bool clearDepth = depth && depth->clearPending;
    if (color)
        color->clearPending = false;
    if (depth)
        depth->clearPending = false;
    if ((clearColor || clearDepth) && GetGLESCapabilities().clearOnLoad)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Clearing to 1.0 depth and 0 stencil gives the surface defined contents, which spares a
        // tiled GPU from loading the old ones into tile memory. The call goes through the device's
        // Clear, so the colour and depth write caches stay in step with GL.
        GetRealGfxDevice().Clear(kGfxClearColor | (clearDepth ? kGfxClearDepth | kGfxClearStencil : 0), black, 1.0f, 0);
    }

    // A texture target left behind gets its mip chain once it is complete.
    if (previousColor && previousColor != color && !previousColor->backBuffer && (previousColor->flags & kSurfaceMipmaps) &&
        (previousColor->flags & kSurfaceAutoMipmaps) && previousColor->textureID != 0)
    {
        // SetTexture makes unit 0 active and binds the texture there, which glGenerateMipmap then
        // works on. This waits until the target has been left, because only then is level 0
        // finished; a surface needs both the mipmap and the auto-mipmap flag.
        GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, previousColor->textureID, previousColor->dimension, 0.0f);
        GLES_CALL(glGenerateMipmap(previousColor->dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D));
    }
}

void GfxDeviceGLES20::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    CaptureDefaultFramebuffer();
    ApplyRenderTargets();
    // A depth texture bound as the colour target has no colour to clear.
    const RenderSurfaceBase* target = m_ActiveColor;
    if (target && !target->backBuffer && IsDepthRTFormat(target->format))
        clearFlags &= ~uint32_t(kGfxClearColor);
    // The flags can be empty by now, as when only colour was asked for on a depth-format target.
    // ClearTargets accepts an empty mask.
    ClearTargets(clearFlags, color, depth, stencil);
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // The cache filters out a state and reference equal to the last ones. A null state is recorded
    // but sends nothing to GL; SetRenderTargets uses that to make the next real state pass this
    // check.
    if (!m_States.ChangeBlendState(state, alphaRef) || state == nullptr)
        return;
    const GfxBlendState& d = state->sourceState;
    // Blending is off when source is taken whole and destination not at all (factors 1 and 0) for
    // both colour and alpha. Such a state keeps its partial colour mask below even on multisampled
    // targets.
    const bool blendOff = d.srcBlend == 1 && d.dstBlend == 0 && d.srcBlendAlpha == 1 && d.dstBlendAlpha == 0;
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    const bool depthOnlyTarget =
        m_ActiveColor == nullptr || (!m_ActiveColor->backBuffer && IsDepthRTFormat(m_ActiveColor->format));
    // A target without colour gets mask 0, whatever the state asks for. Because the mask depends
    // on the active target, the same blend state can need a different mask after a target change.
    // For example, mask 7 with blending on a 4-sample target becomes 15 on the affected drivers,
    // while mask 0 stays 0.
    int mask = depthOnlyTarget ? 0 : d.renderTargetWriteMask;
    // Some drivers corrupt multisampled targets written through a partial mask.
    if (mask != 0 && mask != 15 && !blendOff && caps.partialColorMaskUnsafeWithMSAA && m_ActiveColor &&
        m_ActiveColor->samples > 1)
        mask = 15;
    // A "greater than almost nothing" test only costs on tiled GPUs: dropped there.
    int alphaFunc = d.alphaTest;
    // With function 5 and a reference of 0.01 the test is dropped on these GPUs; with 0.5 it
    // stays. A fragment discard defeats early depth rejection on tiled hardware, so it is kept
    // where it makes a visible difference.
    if (alphaFunc == 5 && caps.isPowerVROrAdreno && alphaRef <= 0.01f)
        alphaFunc = 0;
    ApplyBlendDescription(d, mask, alphaFunc, alphaRef, caps.hasBlendMinMax);
}

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
    // m_Viewport answers GetViewport, and m_ViewportCache is what ApplyRenderTargets sends after
    // binding a framebuffer. While a target change is pending, GL still has the old framebuffer
    // bound and only the stored copies change.
    m_Viewport = m_ViewportCache = GfxRect{x, y, width, height};
    if (m_TargetsApplied)
        GLES_CALL(glViewport(x, y, width, height));
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    // The test m_ScissorEnabled != 1 also covers the unknown value -1 left by a state reset.
    // Enabling the scissor does not depend on the target and is sent at once; just the rectangle
    // waits for a pending target change.
    if (m_ScissorEnabled != 1)
    {
        GLES_CALL(glEnable(GL_SCISSOR_TEST));
        m_ScissorEnabled = 1;
    }
    m_Scissor = m_ScissorCache = GfxRect{x, y, width, height};
    if (m_TargetsApplied)
        GLES_CALL(glScissor(x, y, width, height));
}

void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, int dimension, float)
{
    if (unit < 0 || unit >= kTextureUnitCount)
        return;
    const int name = int(GetGLTextureName(texture));
    // The unit is activated before the redundancy check on purpose. Callers such as
    // SetTextureParams and GrabIntoRenderTexture follow with GL calls that act on the active
    // unit's binding, so the unit must be right even when the bind itself is skipped.
    ActivateTextureUnit(unit);
    TextureUnitState& state = m_TextureUnits[unit];
    // A record is trusted only for units already in use. ForgetTextureBinding and a state reset
    // store -1, which matches no texture name, so the next set reaches GL.
    if (unit < m_UnitsInUse && state.bound == name)
        return;
    if (dimension == 4)
        GLES_CALL(glBindTexture(GL_TEXTURE_CUBE_MAP, GLuint(name)));
    else if (dimension == 2)
        GLES_CALL(glBindTexture(GL_TEXTURE_2D, GLuint(name)));
    // m_UnitsInUse is the highest unit used plus one, not a count of bound textures: setting unit
    // 3 first makes it 4, with units 0 to 2 still empty.
    m_UnitsInUse = std::max(m_UnitsInUse, unit + 1);
    state.bound = name;
    state.dimension = dimension;
    if (state.texGen == -1)
        state.texGen = 0;
    UpdateTexGenBits(unit);
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                                       int)
{
    // The GL name must exist before SetTexture, since that only looks names up and would bind 0
    // for a texture not created yet. The parameters below would then go to the wrong object.
    FindOrCreateGLTextureName(texture);
    SetTexture(kShaderFragment, 0, 0, texture, dimension, 0.0f);
    const GLenum target = dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    // The requested level is capped by the hardware limit: a request for 16 on a device with a
    // maximum of 8 sets 8.
    if (caps.hasAnisotropicFiltering)
        GLES_CALL(glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::min(caps.maxAnisotropy, anisoLevel))));
    const GLint wrapMode = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    GLES_CALL(glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode));
    GLES_CALL(glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode));
    // Trilinear filtering needs mip levels to blend between. Without them filter 2 falls back to
    // bilinear, because a mipmapped minification filter on a texture with one level makes it
    // incomplete, and it would sample as black.
    if (filter == 2 && !hasMipMaps)
        filter = 1;
    const GLint mag = filter == 0 ? GL_NEAREST : GL_LINEAR;
    GLint min = mag;
    // With mips, filter 0 takes the nearest texel of the nearest level, 1 filters linearly within
    // the nearest level, and 2 also blends between two levels. Magnification has no mipmapped
    // modes, so it keeps the plain value.
    if (hasMipMaps)
        min = filter == 0 ? GL_NEAREST_MIPMAP_NEAREST : filter == 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    GLES_CALL(glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag));
    GLES_CALL(glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min));
    // Unit 0 is left with no 2D texture, through SetTexture and not a direct GL call, so that the
    // unit's record agrees with GL.
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, 0, 2, 0.0f);
}

void GfxDeviceGLES20::FinishBeforeReupload(TextureID texture)
{
    // The wait applies to textures that already have a GL name, meaning data the GPU may still be
    // reading. One glFinish per frame is enough for this setting; EndFrame resets the flag. A
    // first upload creates its name later and skips the stall.
    if (GetGLESCapabilities().finishBeforeTextureReupload && !m_FinishedThisFrame && GetGLTextureName(texture) != 0)
    {
        GLES_CALL(glFinish());
        m_FinishedThisFrame = true;
    }
}

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                                      int format, int mipCount, uint32_t, int skipMipLevels, int, int colorSpace)
{
    // The byte count needed for mipCount levels is the offset at which the level after the last
    // would start. The check comes before FinishBeforeReupload so that rejected data does not cost
    // a GPU stall.
    if (!CheckUploadSize(data, dataSize, CalculateMipMapOffset(width, height, format, mipCount)))
        return;
    FinishBeforeReupload(texture);
    UploadTexture2DGLES2(texture, dimension, data, width, height, format, mipCount, skipMipLevels, colorSpace);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                             int width, int height, int format, int colorSpace)
{
    if (!CheckUploadSize(data, dataSize, GetTextureLevelSize(width, height, format)))
        return;
    FinishBeforeReupload(texture);
    UploadTextureSubData2DGLES2(texture, data, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                        int format, int mipCount, uint32_t, int colorSpace)
{
    // Faces lie faceDataSize bytes apart, and each must hold its full mip chain. A smaller stride
    // would make the levels of one face run into the next, so it is rejected before the total is
    // checked.
    const int faceLevels = CalculateMipMapOffset(size, size, format, mipCount);
    if (data != nullptr && faceDataSize < faceLevels)
    {
        ErrorString(FormatString("Texture data of %d bytes is smaller than its levels (%d bytes)", faceDataSize, faceLevels));
        return;
    }
    // The last face needs just its levels, not the padding up to the stride. With a stride of 100
    // bytes and 84 bytes of levels, 5 * 100 + 84 = 584 bytes are enough. The product is computed
    // in 64 bits so that large faces cannot overflow it.
    if (!CheckUploadSize(data, dataSize, 5 * int64_t(faceDataSize) + faceLevels))
        return;
    FinishBeforeReupload(texture);
    UploadTextureCubeGLES2(texture, data, faceDataSize, format, size, mipCount, colorSpace);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

VBO* GfxDeviceGLES20::CreateVBO()
{
    VBO* vbo = new GLES2VBO();
    // Registration lets ResetVertexBuffers reach this buffer in ReloadResources after the context
    // was lost.
    RegisterVertexBuffer(*vbo);
    return vbo;
}

DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
    // The shared dynamic buffer is created on first use, not in the constructor. The device keeps
    // ownership, so callers must not delete the reference they get.
    if (!m_DynamicVBO)
        m_DynamicVBO.reset(new DynamicGLES2VBO());
    return *m_DynamicVBO;
}

namespace
{
// GL format and type of a render-texture format (0 when it has none).
void RenderTextureFormatGLES2(int format, bool srgb, GLenum& glFormat, GLenum& type)
{
    // One GL format serves as both internal format and pixel format, because OpenGL ES 2.0
    // requires the two to match in glTexImage2D. The half float type comes from the capabilities,
    // as its enum value differs between the OES extension and ES 3.0. The sRGB flag matters for
    // format 0 alone.
    const GLenum half = GLenum(GetGLESCapabilities().halfFloatType);
    glFormat = 0;
    type = 0;
    switch (format)
    {
    case 0:
        glFormat = srgb ? GL_SRGB_ALPHA_EXT : GL_RGBA;
        type = GL_UNSIGNED_BYTE;
        break;
    case 2:
        glFormat = GL_RGBA;
        type = half;
        break;
    case 4:
        glFormat = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case 5:
        glFormat = GL_RGBA;
        type = GL_UNSIGNED_SHORT_4_4_4_4;
        break;
    case 6:
        glFormat = GL_RGBA;
        type = GL_UNSIGNED_SHORT_5_5_5_1;
        break;
    case 11:
        glFormat = GL_RGBA;
        type = GL_FLOAT;
        break;
    case 12:
        glFormat = GL_RG_EXT;
        type = GL_FLOAT;
        break;
    case 13:
        glFormat = GL_RG_EXT;
        type = half;
        break;
    case 14:
        glFormat = GL_RED_EXT;
        type = GL_FLOAT;
        break;
    case 15:
        glFormat = GL_RED_EXT;
        type = half;
        break;
    case 16:
        glFormat = GL_RED_EXT;
        type = GL_UNSIGNED_BYTE;
        break;
    default:
        break;
    }
}

typedef void (*RenderbufferStorageMultisampleFn)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);

void RenderbufferStorage(GLenum internalFormat, int samples, int width, int height)
{
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    // Multisampled storage needs more than one sample, the capability and the entry point. If one
    // is missing the storage is single-sampled, with the same internal format and size.
    const void* multisample = GetGLESEntryPoints().glRenderbufferStorageMultisample;
    if (samples > 1 && caps.hasMultisample && multisample)
        GLES_CALL(reinterpret_cast<RenderbufferStorageMultisampleFn>(multisample)(GL_RENDERBUFFER, samples, internalFormat, width,
                                                                                  height));
    else
        GLES_CALL(glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height));
}
}

// Extensions alone do not prove that a format can be rendered to, so the candidates are tried: an
// 8x8 texture of each is attached to a temporary framebuffer along with a 16-bit depth buffer and
// checked for completeness. Formats 0, 1, 3 and 16 are decided from capabilities and extensions
// without a trial.
void DetectRenderTextureFormatsGLES2(GfxCapabilitiesGLES& caps)
{
    const std::string& ext = caps.extensions;
    const bool halfFloat =
        HasGLExtension(ext, "GL_OES_texture_half_float") && HasGLExtension(ext, "GL_EXT_color_buffer_half_float");
    const bool fullFloat = HasGLExtension(ext, "GL_OES_texture_float") && HasGLExtension(ext, "GL_EXT_color_buffer_float");
    const bool rg = HasGLExtension(ext, "GL_EXT_texture_rg");
    bool probe[21] = {};
    probe[2] = halfFloat;
    probe[4] = probe[5] = probe[6] = true;
    probe[11] = fullFloat;
    probe[12] = probe[14] = fullFloat && rg;
    probe[13] = probe[15] = halfFloat && rg;
    for (bool& f : caps.renderTextureFormatSupported)
        f = false;
    caps.renderTextureFormatSupported[0] = true;
    caps.renderTextureFormatSupported[1] = caps.hasDepthTexture;
    caps.renderTextureFormatSupported[3] = HasGLExtension(ext, "GL_EXT_shadow_samplers");
    caps.renderTextureFormatSupported[16] = rg;

    GLint oldFramebuffer = 0, oldRenderbuffer = 0;
    // The current bindings are saved and restored around the probe. The framebuffer matters most:
    // CaptureDefaultFramebuffer later takes the bound one as the default, and that must not be a
    // probe object deleted here.
    GLES_CALL(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer));
    GLES_CALL(glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer));
    GLuint fbo = 0, depth = 0, texture = 0;
    GLES_CALL(glGenFramebuffers(1, &fbo));
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, fbo));
    GLES_CALL(glGenRenderbuffers(1, &depth));
    GLES_CALL(glBindRenderbuffer(GL_RENDERBUFFER, depth));
    GLES_CALL(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8));
    GLES_CALL(glGenTextures(1, &texture));
    for (int format = 0; format < 21; ++format)
    {
        if (!probe[format])
            continue;
        GLenum glFormat = 0, type = 0;
        RenderTextureFormatGLES2(format, false, glFormat, type);
        GLES_CALL(glBindTexture(GL_TEXTURE_2D, texture));
        // The default minification filter expects mipmaps, which would leave this single-level
        // texture incomplete. Some drivers could then report the framebuffer as unusable although
        // the format itself is renderable.
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        GLES_CALL(glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), 8, 8, 0, glFormat, type, nullptr));
        GLES_CALL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0));
        GLES_CALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth));
        caps.renderTextureFormatSupported[format] =
            GLES_CALL(glCheckFramebufferStatus(GL_FRAMEBUFFER)) == GL_FRAMEBUFFER_COMPLETE;
    }
    // A rejected format may leave GL errors queued. They are drained here so that a later error
    // check does not blame an unrelated call.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(oldFramebuffer)));
    GLES_CALL(glBindRenderbuffer(GL_RENDERBUFFER, GLuint(oldRenderbuffer)));
    GLES_CALL(glDeleteTextures(1, &texture));
    GLES_CALL(glDeleteRenderbuffers(1, &depth));
    GLES_CALL(glDeleteFramebuffers(1, &fbo));
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                              int dimension, int format, uint32_t createFlags)
{
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    // The format indexes the support table, so its range is checked first. Callers get null for an
    // unsupported format and must handle it.
    if (!GetGraphicsCaps().hasRenderToTexture || format < 0 || format >= int(sizeof(caps.renderTextureFormatSupported)) ||
        !caps.renderTextureFormatSupported[format])
        return nullptr;
    RenderSurfaceGLES* s = new RenderSurfaceGLES();
    // The sample count is clamped to between 1 and the hardware maximum: with a maximum of 4, a
    // request for 8 gives 4 and a request for 0 gives 1.
    s->Describe(textureID, width, height, std::max(1, std::min(samples, caps.maxSamples)), depth, dimension, format, createFlags,
                true);
    if (textureID != 0)
        s->textureName = FindOrCreateGLTextureName(textureID);
    // Depth and shadow-map formats have no colour storage. The surface is still returned so that
    // size and format are known, and its renderbuffer stays 0, which GetFramebuffer attaches as an
    // empty colour slot.
    if (format == 1 || format == 3)
        return s;
    GLenum glFormat = 0, type = 0;
    RenderTextureFormatGLES2(format, (createFlags & kSurfaceSRGB) != 0, glFormat, type);
    if (textureID != 0)
        GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, textureID, dimension == 4 ? 4 : 2, 0.0f);
    if (dimension == 4)
    {
        for (int face = 0; face < 6; ++face)
            GLES_CALL(glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(glFormat), width, height, 0, glFormat,
                                   type, nullptr));
    }
    else if (textureID == 0)
    {
        // Without a texture ID the colour goes into a renderbuffer, which cannot be sampled.
        // Renderbuffers take sized internal formats, unlike the texture path, and storage is
        // allocated for formats 0 and 4.
        const GLenum internal = format == 0 ? GL_RGBA8_OES : format == 4 ? GL_RGB565 : 0;
        if (internal != 0)
        {
            GLES_CALL(glGenRenderbuffers(1, &s->renderbuffer));
            GLES_CALL(glBindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer));
            RenderbufferStorage(internal, s->samples, width, height);
        }
        return s;
    }
    else
    {
        // Clamping and a filter without mipmaps keep the texture complete for sizes that are not
        // powers of two, which OpenGL ES 2.0 otherwise does not allow to be sampled. Null data
        // allocates storage with undefined contents.
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        GLES_CALL(glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), width, height, 0, glFormat, type, nullptr));
    }
    if (createFlags & kSurfaceMipmaps)
        GLES_CALL(glGenerateMipmap(dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D));
    return s;
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                              int dimension, int depthFormat, uint32_t createFlags)
{
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    if (!GetGraphicsCaps().hasRenderToTexture)
        return nullptr;
    RenderSurfaceGLES* s = new RenderSurfaceGLES();
    s->Describe(textureID, width, height, std::max(1, std::min(samples, caps.maxSamples)), 1, dimension, depthFormat, createFlags,
                false);
    if (textureID != 0)
        s->textureName = FindOrCreateGLTextureName(textureID);
    // 16-bit depth is the base that works everywhere. Format 2 prefers packed 24-bit depth with
    // 8-bit stencil, then 24-bit depth alone, and otherwise stays at 16 bits. packedDepthStencil
    // tells GetFramebuffer to attach the same storage to the stencil slot as well.
    GLenum internal = GL_DEPTH_COMPONENT16, imageFormat = GL_DEPTH_COMPONENT, type = GL_UNSIGNED_SHORT;
    if (depthFormat == 2 && caps.hasSeparateStencil)
    {
        s->packedDepthStencil = true;
        internal = GL_DEPTH24_STENCIL8_OES;
        imageFormat = GL_DEPTH_STENCIL_OES;
        type = GL_UNSIGNED_INT_24_8_OES;
    }
    else if (depthFormat == 2 && caps.hasDepth24)
    {
        internal = GL_DEPTH_COMPONENT24_OES;
        type = GL_UNSIGNED_INT;
    }
    if (s->textureName != 0)
    {
        GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, textureID, 2, 0.0f);
        GLES_CALL(glTexImage2D(GL_TEXTURE_2D, 0, GLint(imageFormat), width, height, 0, imageFormat, type, nullptr));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // Comparison mode makes a shadow sampler return the result of comparing the reference with
        // the stored depth, not the depth itself. With GL_LEQUAL a reference of 0.4 against a
        // stored 0.5 passes and counts as lit.
        if (createFlags & kSurfaceShadowCompare)
        {
            GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT));
            GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL));
        }
        GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, 0, 2, 0.0f);
        return s;
    }
    // Depth format 0 means no depth buffer. The surface stays without storage, and GetFramebuffer
    // attaches nothing for it.
    if (depthFormat == 0)
        return s;
    GLES_CALL(glGenRenderbuffers(1, &s->renderbuffer));
    GLES_CALL(glBindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer));
    RenderbufferStorage(internal, s->samples, width, height);
    return s;
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    RenderSurfaceGLES* s = static_cast<RenderSurfaceGLES*>(surface);
    if (s == nullptr)
        return;
    // Back buffer surfaces are not destroyed through this path. The caller's handle keeps its
    // value, and just the cached state is refreshed.
    if (s->backBuffer)
    {
        InvalidateState();
        return;
    }
    if (s == m_ActiveColor || s == m_ActiveDepth)
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    // This must come before the deletes: it removes cached framebuffers that refer to the surface
    // and points the active and applied targets elsewhere. If that were skipped, a later surface
    // allocated at the same address could match a stale entry.
    ForgetRenderSurface(s);
    if (s->external)
    {
        // The platform layer owns the names.
    }
    else if (s->textureID != 0)
        GetRealGfxDevice().DeleteTexture(s->textureID);
    else if (s->textureName)
        GLES_CALL(glDeleteTextures(1, &s->textureName));
    if (s->renderbuffer && !s->external)
        GLES_CALL(glDeleteRenderbuffers(1, &s->renderbuffer));
    delete s;
    surface = nullptr;
    // Deleting objects changes GL bindings behind the caches: a deleted texture or framebuffer
    // that was bound reverts to 0. The caches are therefore rebuilt.
    InvalidateState();
}

void GfxDeviceGLES20::ForgetRenderSurface(RenderSurfaceHandle surface)
{
    RenderSurfaceGLES* s = static_cast<RenderSurfaceGLES*>(surface);
    for (size_t i = 0; i < m_Framebuffers.size();)
    {
        if (m_Framebuffers[i].color == s || m_Framebuffers[i].depth == s)
        {
            if (!m_Framebuffers[i].external)
                GLES_CALL(glDeleteFramebuffers(1, &m_Framebuffers[i].framebuffer));
            // The index is not advanced after an erase, because the next entry has moved into this
            // position. One surface can appear in several entries, for instance one for each cube
            // face, so the loop runs to the end.
            m_Framebuffers.erase(m_Framebuffers.begin() + long(i));
        }
        else
        {
            ++i;
        }
    }
    // No target set may keep pointing at the surface: the back buffer takes its place.
    const bool active = m_ActiveColor == s || m_ActiveDepth == s;
    const bool applied = m_AppliedColor == s || m_AppliedDepth == s;
    s->discardPending = false;
    // Both active surfaces are replaced even if only one matched, as a mix of back buffer and
    // render texture would not be a useful pair. The target size follows the new colour surface.
    if (active)
    {
        m_ActiveColor = GetBackBufferColorSurface();
        m_ActiveDepth = GetBackBufferDepthSurface();
        m_ActiveMip = m_ActiveFace = 0;
        m_TargetWidth = m_ActiveColor ? m_ActiveColor->width : m_BackBufferWidth;
        m_TargetHeight = m_ActiveColor ? m_ActiveColor->height : m_BackBufferHeight;
    }
    if (applied)
    {
        m_AppliedColor = GetBackBufferColorSurface();
        m_AppliedDepth = GetBackBufferDepthSurface();
    }
    // Applied again at the next draw, clear or read; not here, where the
    // platform may be taking the remaining surfaces down one by one.
    if (active || applied)
        m_TargetsApplied = false;
}

// Framebuffers are cached by surface pair, mip and face, since building and validating one is
// costly. On a hit nothing is bound; on a miss the new framebuffer is left bound to
// GL_FRAMEBUFFER. Callers must therefore bind the returned name themselves and save the old
// binding beforehand if they need it.
unsigned GfxDeviceGLES20::GetFramebuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int mip, int face)
{
    for (const FramebufferEntry& entry : m_Framebuffers)
        if (entry.color == color && entry.depth == depth && entry.mip == mip && entry.face == face)
            return entry.framebuffer;
    GLuint fbo = 0;
    GLES_CALL(glGenFramebuffers(1, &fbo));
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, fbo));
    if (color)
    {
        // Surfaces without a texture attach their renderbuffer. For depth and shadow-map formats
        // that renderbuffer is 0, which leaves the colour slot empty.
        if (color->textureName == 0 || color->format == 1 || color->format == 3)
            GLES_CALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->renderbuffer));
        else if (color->dimension == 4)
            GLES_CALL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(face, 0, 5)), color->textureName,
                                             mip));
        else if (color->samples > 1 && GetGLESCapabilities().hasMultisampleRenderToTexture &&
                 GetGLESEntryPoints().glFramebufferTexture2DMultisample != nullptr)
        {
            // The driver renders multisampled and resolves into the texture itself.
            typedef void (*FramebufferTexture2DMultisampleFn)(GLenum, GLenum, GLenum, GLuint, GLint, GLsizei);
            const auto attach =
                reinterpret_cast<FramebufferTexture2DMultisampleFn>(GetGLESEntryPoints().glFramebufferTexture2DMultisample);
            GLES_CALL(attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->textureName, mip, color->samples));
        }
        else
            GLES_CALL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->textureName, mip));
    }
    if (depth)
    {
        const bool packed = GetGLESCapabilities().hasSeparateStencil && depth->packedDepthStencil;
        if (depth->textureName)
        {
            GLES_CALL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->textureName, 0));
            // Name 0 detaches stencil when the depth texture has no stencil part. Attaching a pure
            // depth format there would make the framebuffer incomplete.
            GLES_CALL(
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, packed ? depth->textureName : 0, 0));
        }
        else if (depth->renderbuffer)
        {
            GLES_CALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer));
            GLES_CALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                packed ? depth->renderbuffer : 0));
        }
    }
    const GLenum status = GLES_CALL(glCheckFramebufferStatus(GL_FRAMEBUFFER));
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ErrorString("OpenGLES: framebuffer is not complete (status " + std::to_string(status) + ")");
    // The entry is stored even when the status check failed, so an unusable pair reports its error
    // once and not at every bind.
    m_Framebuffers.push_back(FramebufferEntry{color, depth, mip, face, fbo, false});
    return fbo;
}

void GfxDeviceGLES20::RegisterExternalFramebuffer(RenderSurfaceHandle color, RenderSurfaceHandle depth, unsigned framebuffer)
{
    RenderSurfaceGLES* c = static_cast<RenderSurfaceGLES*>(color);
    RenderSurfaceGLES* d = static_cast<RenderSurfaceGLES*>(depth);
    // The pair alone is the key here; mip and face are ignored, just as in BindActiveFramebuffer's
    // search for external entries. An existing entry is taken over, and a framebuffer the device
    // made for the pair is deleted first so that its name does not leak.
    for (FramebufferEntry& entry : m_Framebuffers)
    {
        if (entry.color == c && entry.depth == d)
        {
            if (!entry.external)
                GLES_CALL(glDeleteFramebuffers(1, &entry.framebuffer));
            entry.framebuffer = framebuffer;
            entry.external = true;
            return;
        }
    }
    m_Framebuffers.push_back(FramebufferEntry{c, d, 0, 0, framebuffer, true});
}

void GfxDeviceGLES20::SetBackBufferSurfacesAndActivate(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    // A null argument selects the device's built-in surface for that half, so passing two nulls
    // returns to the default back buffer.
    RenderSurfaceHandle backColor = color ? color : m_BackBufferColorSurface.get();
    RenderSurfaceHandle backDepth = depth ? depth : m_BackBufferDepthSurface.get();
    SetBackBufferColorSurface(backColor);
    SetBackBufferDepthSurface(backDepth);
    // The platform layer made the frame buffers: their formats are the surfaces'.
    m_DefaultFramebufferCaptured = true;
    if (color)
        m_BackBufferColorFormat = color->format;
    if (depth)
        m_BackBufferDepthFormat = depth->format;
    static_cast<RenderSurfaceGLES*>(backColor)->clearPending = true;
    static_cast<RenderSurfaceGLES*>(backDepth)->clearPending = true;
    m_ActiveColor = backColor;
    m_ActiveDepth = backDepth;
    m_ActiveMip = m_ActiveFace = 0;
    m_TargetWidth = backColor->width;
    m_TargetHeight = backColor->height;
    m_TargetsApplied = false;
}

void GfxDeviceGLES20::ForgetBackBufferSurface(RenderSurfaceHandle surface)
{
    // This changes the registered back buffer only. When the platform destroys such a surface,
    // call this before ForgetRenderSurface, which takes the registered back buffer as the
    // replacement for the active targets and would otherwise install the dying surface again.
    if (surface == nullptr)
        return;
    if (GetBackBufferColorSurface() == surface)
        SetBackBufferColorSurface(m_BackBufferColorSurface.get());
    if (GetBackBufferDepthSurface() == surface)
        SetBackBufferDepthSurface(m_BackBufferDepthSurface.get());
}

void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mip, int face)
{
    // OpenGL ES 2.0 draws to one colour target here, so entries after colors[0] are not used. A
    // count of 0 selects a depth-only set.
    RenderSurfaceGLES* color = count > 0 ? static_cast<RenderSurfaceGLES*>(colors[0]) : nullptr;
    RenderSurfaceGLES* depthSurface = static_cast<RenderSurfaceGLES*>(depth);
    if (color == m_ActiveColor && depthSurface == m_ActiveDepth && mip == m_ActiveMip && face == m_ActiveFace)
        return;
    CaptureDefaultFramebuffer();
    // Pending discards act on the framebuffer still bound in GL, so they must run before the
    // switch is recorded. Once the new targets are applied, the old contents would already have
    // been written back to memory.
    RunPendingDiscards();
    m_ActiveMip = mip;
    m_ActiveFace = face;
    // GL sees the new set when something next draws, clears or reads.
    m_TargetsApplied = false;
    // The colour mask depends on the target.
    m_States.ChangeBlendState(nullptr, m_AlphaRef);
    m_ActiveColor = color;
    m_ActiveDepth = depthSurface;
    // The colour surface gives the target size, the depth surface does so for a depth-only set,
    // and with neither the size is 0 by 0.
    const RenderSurfaceBase* sized = color ? static_cast<RenderSurfaceBase*>(color) : depthSurface;
    m_TargetWidth = sized ? sized->width : 0;
    m_TargetHeight = sized ? sized->height : 0;
}

void GfxDeviceGLES20::SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags)
{
    if (surface)
        surface->flags = (surface->flags & keepFlags) | flags;
}

// The argument is a bit mask: 1 for colour, 2 for depth together with stencil. A value of 1 passes
// one attachment from index 0, 2 passes two from index 1, and 3 passes all three. The call affects
// the framebuffer bound at that moment and does nothing without the extension.
void GfxDeviceGLES20::DiscardAttachments(int which)
{
    typedef void (*DiscardFramebufferFn)(GLenum, GLsizei, const GLenum*);
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    const void* discard = GetGLESEntryPoints().glDiscardFramebuffer;
    if (!caps.hasDiscardFramebuffer || discard == nullptr || which == 0)
        return;
    GLint bound = 0;
    GLES_CALL(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound));
    // The extension names the buffers of framebuffer 0 differently from the attachments of a
    // framebuffer object. A platform back buffer with a non-zero name is an object too, hence the
    // test of the actual binding and not of the surface alone.
    const bool defaultBuffer = bound == 0 && m_ActiveColor && m_ActiveColor->backBuffer;
    const GLenum attachments[3] = {GLenum(defaultBuffer ? GL_COLOR_EXT : GL_COLOR_ATTACHMENT0),
                                   GLenum(defaultBuffer ? GL_DEPTH_EXT : GL_DEPTH_ATTACHMENT),
                                   GLenum(defaultBuffer ? GL_STENCIL_EXT : GL_STENCIL_ATTACHMENT)};
    const int first = (which & 1) ? 0 : 1;
    const int count = which == 1 ? 1 : which == 2 ? 2 : 3;
    GLES_CALL(reinterpret_cast<DiscardFramebufferFn>(discard)(GL_FRAMEBUFFER, count, attachments + first));
}

void GfxDeviceGLES20::DiscardBackBufferDepth() { DiscardAttachments(2); }

void GfxDeviceGLES20::RunPendingDiscards()
{
    RenderSurfaceGLES* color = static_cast<RenderSurfaceGLES*>(m_AppliedColor);
    RenderSurfaceGLES* depth = static_cast<RenderSurfaceGLES*>(m_AppliedDepth);
    // The applied surfaces are examined, not the active ones, because these are what GL has bound.
    // The flags are reset even if the discard cannot be carried out, so they do not linger until a
    // later bind.
    const int which = (color && color->discardPending ? 1 : 0) | (depth && depth->discardPending ? 2 : 0);
    if (color)
        color->discardPending = false;
    if (depth)
        depth->discardPending = false;
    DiscardAttachments(which);
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& surface)
{
    RenderSurfaceGLES* s = static_cast<RenderSurfaceGLES*>(surface);
    if (s == nullptr)
        return;
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    // Nothing is discarded yet; the mark is carried out by RunPendingDiscards when the targets
    // change. Only a surface in the active set is marked, as the GL call cannot reach any other.
    // The clear request covers the next time the surface is bound.
    s->discardPending = caps.hasDiscardFramebuffer && (s->colorSurface ? s == m_ActiveColor : s == m_ActiveDepth);
    s->clearPending = caps.clearOnLoad;
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceGLES* from = static_cast<RenderSurfaceGLES*>(source);
    RenderSurfaceGLES* to = static_cast<RenderSurfaceGLES*>(destination);
    if (from == nullptr || to == nullptr || !from->colorSurface || !to->colorSurface)
    {
        LogWarning(from && to ? "RenderTexture: Resolving non-color surfaces." : "RenderTexture: Resolving NULL buffers.",
                   __LINE__);
        return;
    }
    // Resolving copies from a multisampled renderbuffer into a texture, so the source must have
    // the former and the destination the latter.
    if (from->renderbuffer == 0 || to->textureName == 0)
    {
        LogWarning("RenderTexture: Resolving NULL buffers.", __LINE__);
        return;
    }
    // Only the vendor multisample path resolves; without it a multisampled surface
    // is never made, so there is nothing to resolve.
    typedef void (*ResolveFn)();
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    const void* resolve = GetGLESEntryPoints().glResolveMultisampleFramebuffer;
    if (!caps.hasMultisampleApple || resolve == nullptr)
        return;
    ApplyRenderTargets();
    GLint bound = 0;
    // The binding is saved before GetFramebuffer, which may bind a newly made framebuffer. The
    // saved source then becomes the read framebuffer and is bound again for both uses after the
    // resolve.
    GLES_CALL(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound));
    const GLenum kReadFramebufferApple = 0x8CA8, kDrawFramebufferApple = 0x8CA9;
    GLES_CALL(glBindFramebuffer(kDrawFramebufferApple, GetFramebuffer(to, nullptr)));
    GLES_CALL(glBindFramebuffer(kReadFramebufferApple, GLuint(bound)));
    GLES_CALL(reinterpret_cast<ResolveFn>(resolve)());
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound)));
    // The multisampled colour is no longer needed once resolved, so it need not be stored. The
    // pending mark is cleared because the discard has just taken place.
    DiscardAttachments(1);
    if (m_AppliedColor)
        static_cast<RenderSurfaceGLES*>(m_AppliedColor)->discardPending = false;
}

void GfxDeviceGLES20::EndFrame()
{
    // Tiled GPUs need not store a depth buffer nobody reads again.
    if (m_AppliedDepth != nullptr && m_AppliedDepth == GetBackBufferDepthSurface())
        DiscardBackBufferDepth();
    if (GetGLESCapabilities().finishBeforeTextureReupload)
        m_FinishedThisFrame = false;
    m_InsideFrame = false;
}

// Each frame starts on the back buffer with base level and face, whatever was active at the end of
// the previous one. The switch is only recorded; the bind and the requested clear follow when
// something first uses the target.
void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
    // The back buffer's old contents are never loaded: it is cleared when first bound.
    RenderSurfaceGLES* color = static_cast<RenderSurfaceGLES*>(GetBackBufferColorSurface());
    RenderSurfaceGLES* depth = static_cast<RenderSurfaceGLES*>(GetBackBufferDepthSurface());
    if (color)
        color->clearPending = true;
    if (depth)
        depth->clearPending = true;
    m_ActiveColor = color;
    m_ActiveDepth = depth;
    m_ActiveMip = m_ActiveFace = 0;
    if (color)
    {
        m_TargetWidth = color->width;
        m_TargetHeight = color->height;
    }
    m_TargetsApplied = false;
}

void GfxDeviceGLES20::PresentFrame()
{
    GLES_CALL(glFlush());
    // The platform hook shows the frame and may be null, in which case the flush is all that
    // happens.
    if (void (*present)() = GLESPresentHooksSlot().Table().present)
        present();
}

bool GfxDeviceGLES20::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    // Reads whatever frame buffer is bound: the platform binds the one it shows.
    GLES_CALL(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GLES_CALL(glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32));
    return true;
}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width, int height)
{
    RenderSurfaceGLES* destination = static_cast<RenderSurfaceGLES*>(color);
    if (destination == nullptr || destination->backBuffer)
        return;
    // The copy reads from the bound framebuffer, so a pending target change has to reach GL first.
    // The destination is then bound on unit 0 and receives the rectangle at its lower left corner
    // in level 0.
    ApplyRenderTargets();
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, destination->textureID, 2, 0.0f);
    GLES_CALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GLES_CALL(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height));
}

void GfxDeviceGLES20::ReloadResources()
{
    ResetVertexBuffers();
    GetDynamicVBO().Recreate();
    // The remembered program belongs to the fixed-function cache, so it is dropped along with it.
    // Otherwise the next draw with an unchanged key would use an entry that the Clear has removed.
    m_LastFixedFunctionProgram = nullptr;
    m_FixedFunctionCache.Clear();
    ReloadGraphicsResources(kReloadRenderTextures | kReloadShaders | kReloadTextures);
    // The context is new: the old framebuffer names are forgotten, not deleted.
    m_Framebuffers.erase(std::remove_if(m_Framebuffers.begin(), m_Framebuffers.end(),
                                        [](const FramebufferEntry& entry) { return !entry.external; }),
                         m_Framebuffers.end());
    InvalidateState();
}

int GfxDeviceGLES20::GetBackBufferColorFormat() const
{
    if (m_DefaultFramebufferCaptured)
        return m_BackBufferColorFormat;
    // A const method cannot fill the captured members, so the sizes are read here from framebuffer
    // 0. The previous binding is restored because the device assumes the applied target stays
    // bound.
    GLint fbo = 0, bits[4] = {};
    GLES_CALL(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo));
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    GLES_CALL(glGetIntegerv(GL_RED_BITS, &bits[0]));
    GLES_CALL(glGetIntegerv(GL_GREEN_BITS, &bits[1]));
    GLES_CALL(glGetIntegerv(GL_BLUE_BITS, &bits[2]));
    GLES_CALL(glGetIntegerv(GL_ALPHA_BITS, &bits[3]));
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(fbo)));
    return RenderTextureFormatForColorBits(bits[0], bits[1], bits[2], bits[3]);
}

int GfxDeviceGLES20::GetDefaultRTFormat() const
{
    const RenderSurfaceGLES* color = static_cast<const RenderSurfaceGLES*>(m_ActiveColor);
    // A render texture passes on its own format, otherwise the back buffer's is used. A 5,6,5 back
    // buffer gives 4 if the probe found that format renderable, and 0 if not.
    const int format = color != nullptr && !color->backBuffer ? color->format : GetBackBufferColorFormat();
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    return format >= 0 && format < int(sizeof(caps.renderTextureFormatSupported)) && caps.renderTextureFormatSupported[format]
               ? format
               : 0;
}

int GfxDeviceGLES20::GetDefaultHDRRTFormat() const
{
    return GetGLESCapabilities().renderTextureFormatSupported[2] ? 2 : GetDefaultRTFormat();
}

bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    ApplyRenderTargets();
    return ReadbackImageGLES2(image, left, bottom, width, height, destX, destY);
}

// Targets come first, since applying them may clear and bind textures. Fixed-function values are
// published before the upload that reads them, which also refreshes a stale world-view product.
// The program must be bound before matrices and properties are sent, because glUniform calls act
// on the current program.
void GfxDeviceGLES20::BeforeDrawCall()
{
    ApplyRenderTargets();
    PublishFixedFunctionValues();
    const GpuProgramParameters* blocks = nullptr;
    // OpenGL ES 2.0 has no uniform buffers, so null is passed and the matrices go out as plain
    // uniforms.
    const BuiltinInstanceParams& slots = BindProgramForDraw(nullptr, blocks);
    m_StageInstanceParams[kShaderVertex] = &slots;
    UploadBuiltinMatrices(slots, blocks);
    ApplyPendingProperties();
}
