// The OpenGL ES 3.0 device core: capabilities, state reset, clears, viewport and
// scissor, the frame, blend state, texture units and uploads, draw preparation.
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/DataBufferGLES30.h"
#include "Runtime/GraphicsDevices/gles/FramebuffersGLES30.h"
#include "Runtime/GraphicsDevices/gles/GLES3VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevices/gles/ImmediateGLES30.h"
#include "Runtime/GraphicsDevices/gles/TexturesGLES.h"
#include "Runtime/GraphicsDevices/gles/TexturesGLES3.h"
#include "Runtime/GraphicsDevices/gles/TransformFeedbackSkinning.h"
#include "Runtime/GraphicsDevices/gles/DisplayBuffersGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Texture dimension -> bind target (0 none, 1 any).
GLenum TextureTarget(int dimension)
{
    switch (dimension)
    {
    case 2:
        return GL_TEXTURE_2D;
    case 3:
        return GL_TEXTURE_3D;
    case 4:
        return GL_TEXTURE_CUBE_MAP;
    default:
        // Callers read 0 as "nothing to bind": SetTexture skips glBindTexture and SetTextureParams
        // stops before it sets any parameter.
        return 0;
    }
}

// Detection has to come first, because the constructor publishes the capabilities and later
// methods read the same table.
GfxDevice* CreateGfxDeviceGLES30()
{
    DetectCapsGLES30(GetGLESCapabilities());
    return new GfxDeviceGLES30();
}

// glGetIntegerv leaves its output alone when it fails, so the preloaded value comes back. Passing
// -1 lets the caller tell a failed query from a real 0.
int QueryInteger(GLenum name, int unset)
{
    GLint value = unset;
    GLES_CALL(glGetIntegerv(name, &value));
    return int(value);
}
}

// Registration hands over only a function pointer; capability detection waits until that factory
// is called, when a context has to be current.
void RegisterGfxDeviceGLES30()
{
    RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES30, &CreateGfxDeviceGLES30);
    RegisterGlslGpuProgramGLES3();
}

// Makes no GL calls: the result follows from the limits and from what caps already holds. The
// extension and renderer strings, isAdreno and bufferDataInsteadOfSubData must therefore be filled
// in beforehand.
void ApplyGLES3CapabilitySettings(GfxCapabilitiesGLES& caps, const GLES3Limits& limits)
{
    const std::string& ext = caps.extensions;
    auto has = [&](const char* name) { return HasGLExtension(ext, name); };
    caps.shaderLevel = 30;
    caps.maxFixedFunctionLights = 4;
    caps.hasAnisotropicFiltering = has("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisotropy = caps.hasAnisotropicFiltering ? std::max(1, limits.maxAnisotropy) : 1;
    // A failed query (-1) counts as 32 units, while a real answer is held to 1..32: 96 becomes 32
    // and 0 becomes 1.
    const int units = limits.combinedTextureImageUnits < 0 ? 32 : std::clamp(limits.combinedTextureImageUnits, 1, 32);
    caps.maxTextureUnits = caps.maxTextureImageUnits = caps.maxTextureCoordSets = units;
    // Here a failed query means no render targets instead of a default: -1 gives 0, and 8
    // attachments give 4.
    caps.maxRenderTargets = std::min(limits.maxColorAttachments < 0 ? 0 : limits.maxColorAttachments, 4);
    caps.maxTextureSize = limits.maxTextureSize;
    caps.maxCubeMapSize = limits.maxCubeMapSize;
    caps.maxRenderTextureSize = limits.maxRenderbufferSize;
    caps.hasMipLodBias = caps.hasTextureMaxLevel = true;
    caps.hasCrossColorBlendFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = caps.hasBlendMinMax = true;
    caps.hasRenderTextureMipmaps = false;
    caps.has3DTextures = true;
    caps.npotSupport = caps.npotRenderTextureSupport = 2;
    caps.hasRenderToTexture = caps.hasRenderToCubeMap = true;

    // The table is cleared first so that a format missing from the lists below ends up
    // unsupported, whatever it held before.
    for (bool& supported : caps.formatSupported)
        supported = false;
    for (int f : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGBFloat, kTexFormatRGB565, kTexFormatRGBA4444})
        caps.formatSupported[f] = true;
    // Without 16-bit storage the 16-bit texel would be read as its high byte
    // (luminance-alpha bytes): 8-bit texels, rounded, serve better then.
    caps.hasTextureNorm16 = has("GL_EXT_texture_norm16");
    caps.formatSupported[kTexFormatAlphaLum16] = caps.hasTextureNorm16;
    caps.formatSupported[kTexFormatBGRA32] =
        has("GL_APPLE_texture_format_BGRA8888") || has("GL_EXT_texture_format_BGRA8888") || has("GL_IMG_texture_format_BGRA8888");
    // The S3TC extension covers all three DXT formats. Without it each one is looked up under its
    // own extension names, so a device may end up with only some of them.
    const bool s3tc = has("GL_EXT_texture_compression_s3tc");
    caps.formatSupported[kTexFormatDXT1] = s3tc || has("GL_EXT_texture_compression_dxt1");
    caps.formatSupported[kTexFormatDXT3] =
        s3tc || has("GL_CHROMIUM_texture_compression_dxt3") || has("GL_ANGLE_texture_compression_dxt3");
    caps.formatSupported[kTexFormatDXT5] =
        s3tc || has("GL_CHROMIUM_texture_compression_dxt5") || has("GL_ANGLE_texture_compression_dxt5");
    for (int f = kTexFormatPVRTC_RGB2; f <= kTexFormatPVRTC_RGBA4; ++f)
        caps.formatSupported[f] = has("GL_IMG_texture_compression_pvrtc");
    // ES 3.0 requires ETC2 and EAC decoding, and an ETC2 decoder also reads ETC1 data, so none of
    // these formats needs an extension check.
    caps.formatSupported[kTexFormatETC_RGB4] = true;
    for (int f = kTexFormatEAC_R; f <= kTexFormatETC2_RGBA8; ++f)
        caps.formatSupported[f] = true;
    caps.formatSupported[kTexFormatATC_RGB4] = caps.formatSupported[kTexFormatATC_RGBA8] =
        has("GL_AMD_compressed_ATC_texture") || has("GL_ATI_texture_compression_atitc");
    // Like the PVRTC and EAC/ETC2 loops, this one relies on the enumerators being contiguous: a
    // format inserted between the two ends would be switched on with them.
    for (int f = kTexFormatASTC_RGB_4x4; f <= kTexFormatASTC_RGBA_12x12; ++f)
        caps.formatSupported[f] = has("GL_KHR_texture_compression_astc_ldr");

    // Core ES 3.0 can sample floating-point textures but does not have to render to them; the
    // formats in the second list below depend on this extension.
    const bool floatTargets = has("GL_EXT_color_buffer_float");
    for (bool& supported : caps.renderTextureFormatSupported)
        supported = false;
    for (int f : {0, 1, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19})
        caps.renderTextureFormatSupported[f] = true;
    for (int f : {2, 9, 11, 12, 13, 14, 15})
        caps.renderTextureFormatSupported[f] = floatTargets;

    caps.hasStencil = caps.hasPackedDepthStencilTexture = caps.hasDepthTexture = caps.hasDepthCubeMap = true;
    caps.hasShadowSamplers = caps.hasSeparateStencil = caps.hasHalfFloatVertices = true;
    caps.hasSRGB = false;
    caps.shadowsUnsupported = false;
    // Adreno maps buffers only when bufferDataInsteadOfSubData is set; every other GPU maps
    // unconditionally.
    caps.bufferUpdatesByMapping = caps.isAdreno ? caps.bufferDataInsteadOfSubData : true;
    caps.hasTransformFeedbackSkinning = true;
    caps.allowUniformBufferSkinning = !caps.isAdreno;
    caps.isMaliEmulator = caps.rendererString.find("Mali OpenGL ES Emulator") != std::string::npos;
    caps.maxUniformBlockSize = limits.maxUniformBlockSize;
    caps.maxVertexUniformComponents = limits.maxVertexUniformComponents;
}

// FinishGLES3Capabilities runs before anything here reads caps. The two limits queried with -1 are
// those whose failure ApplyGLES3CapabilitySettings treats specially; the others fall back to 0.
void DetectCapsGLES30(GfxCapabilitiesGLES& caps)
{
    FinishGLES3Capabilities(caps);
    GLES3Limits limits;
    limits.combinedTextureImageUnits = QueryInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, -1);
    limits.maxColorAttachments = QueryInteger(GL_MAX_COLOR_ATTACHMENTS, -1);
    limits.maxTextureSize = QueryInteger(GL_MAX_TEXTURE_SIZE, 0);
    limits.maxCubeMapSize = QueryInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 0);
    limits.maxRenderbufferSize = QueryInteger(GL_MAX_RENDERBUFFER_SIZE, 0);
    limits.maxUniformBlockSize = QueryInteger(GL_MAX_UNIFORM_BLOCK_SIZE, 0);
    limits.maxVertexUniformComponents = QueryInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS, 0);
    // The anisotropy enum exists only with the extension; querying it without would raise a GL
    // error. The limit is a float in GL and is truncated, so 16.0 becomes 16.
    if (HasGLExtension(caps.extensions, "GL_EXT_texture_filter_anisotropic"))
    {
        GLfloat anisotropy = 1.0f;
        GLES_CALL(glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy));
        limits.maxAnisotropy = int(anisotropy);
    }
    ApplyGLES3CapabilitySettings(caps, limits);
}

GfxDeviceGLES30::GfxDeviceGLES30()
    : GfxDeviceGLESImmediate(300, GL_NEVER)
{
    // Must exist before InvalidateState below, which resets it through the pointer without a null
    // check.
    m_Immediate = std::make_unique<GLES30ImmediateData>();
    PrintConsole("Creating OpenGL ES 3.0 graphics device\n");
    PublishGraphicsCaps();
    // Both values are read before the resets change GL state. The viewport found here is set again
    // at the end, so that m_Viewport and GL start out equal.
    GLint depthBits = 0, viewport[4] = {};
    GLES_CALL(glGetIntegerv(GL_DEPTH_BITS, &depthBits));
    GLES_CALL(glGetIntegerv(GL_VIEWPORT, viewport));
    ResetBaseState();
    // 16 bits give format 1, any other non-zero count such as 24 gives 2, and no depth buffer
    // gives 0.
    m_BackBufferDepthFormat = depthBits == 16 ? 1 : depthBits != 0 ? 2 : 0;
    InvalidateState();
    m_Renderer = kGfxRendererOpenGLES30;
    m_UsesOpenGLTextureCoords = true;
    m_MaxBufferedFrames = 1;
    m_DeviceSwitchB = true;
    // The device owns these two surfaces and registers them as the back buffer's colour and depth,
    // so they have to live as long as the device uses them.
    m_BackBufferColorDummy.reset(CreateBackBufferColorDummyGLES30());
    m_BackBufferDepthDummy.reset(CreateBackBufferDepthDummyGLES30());
    SetBackBufferColorSurface(m_BackBufferColorDummy.get());
    SetBackBufferDepthSurface(m_BackBufferDepthDummy.get());
    SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Buffers, caches and immediate data are released by hand because members are otherwise destroyed
// after this body, which would be after the pool has deleted its names.
GfxDeviceGLES30::~GfxDeviceGLES30()
{
    ClearTransformFeedbackPrograms();
    m_LastFixedFunctionProgram = nullptr;
    m_FixedFunctionCache.Clear();
    m_UniformBuffers.Clear();
    m_DynamicVBO.reset();
    m_FramebufferCache.reset();
    m_Immediate.reset();
    // The context goes with the device: pooled names would outlive it.
    DataBufferPoolGLES30::Get().DeleteAll();
    // The dummies are still alive at this point; their owning pointers free them once the body has
    // ended, when nothing should refer to them any more.
    ForgetBackBufferDummiesGLES30(m_BackBufferColorDummy.get(), m_BackBufferDepthDummy.get());
}

void GfxDeviceGLES30::InvalidateState()
{
    ResetSharedState();
    // The current blend object survives: it is applied again so that GL and the
    // caches agree and the next set of the same object costs nothing. The
    // stencil object needs its reference again; the raster object is forgotten.
    m_States.ChangeStencilState(m_States.GetCurrentStencilState(), -1);
    m_States.ChangeRasterState(nullptr);
    m_Immediate->Reset();
    BindDefaultFramebuffer();
    DisableAllVertexAttributesGLES3();
    ResetDepthAndBuiltins();
    // The full write mask is used, without SetBlendState's test for a missing colour attachment,
    // because the default framebuffer was bound above. With no current blend object nothing is
    // applied.
    if (const DeviceBlendState* blend = m_States.GetCurrentBlendState())
        ApplyBlendDescription(blend->sourceState, blend->sourceState.renderTargetWriteMask, blend->sourceState.alphaTest,
                              m_States.GetCurrentAlphaRef(), true);
}

void GfxDeviceGLES30::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    // A null m_ActiveFramebuffer stands for the default framebuffer, which keeps its colour clear.
    // On a depth-only target a request for colour and depth is reduced to depth.
    if (m_ActiveFramebuffer != nullptr && !m_ActiveFramebuffer->HasColorAttachment())
        clearFlags &= ~uint32_t(kGfxClearColor);
    ClearTargets(clearFlags, color, depth, stencil);
}

void GfxDeviceGLES30::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // An unchanged state ends here without GL work. A null state is still recorded by the call,
    // but there is no description to apply.
    if (!m_States.ChangeBlendState(state, alphaRef) || state == nullptr)
        return;
    const GfxBlendState& d = state->sourceState;
    // With no colour attachment the mask is forced to 0, whatever the blend object asks for.
    const bool noColor = m_ActiveFramebuffer != nullptr && !m_ActiveFramebuffer->HasColorAttachment();
    ApplyBlendDescription(d, noColor ? 0 : d.renderTargetWriteMask, d.alphaTest, alphaRef, true);
}

void GfxDeviceGLES30::SetViewport(int x, int y, int width, int height)
{
    // The rectangle is remembered because BeginFrame changes the GL viewport directly and restores
    // it from here.
    m_Viewport = GfxRect{x, y, width, height};
    GLES_CALL(glViewport(x, y, width, height));
}

void GfxDeviceGLES30::SetScissorRect(int x, int y, int width, int height)
{
    // The flag is compared with 1 rather than used as a boolean, so any other value leads to an
    // enable call.
    if (m_ScissorEnabled != 1)
    {
        GLES_CALL(glEnable(GL_SCISSOR_TEST));
        m_ScissorEnabled = 1;
    }
    m_Scissor = GfxRect{x, y, width, height};
    GLES_CALL(glScissor(x, y, width, height));
}

// Only makes sure a buffer of this id and size exists; BeforeDrawCall applies the buffers.
void GfxDeviceGLES30::SetConstantBufferInfo(int id, int size) { m_UniformBuffers.GetOrCreate(id, size); }

void GfxDeviceGLES30::BeginFrame()
{
    m_InsideFrame = true;
    if (!GetGLESCapabilities().clearOnLoad)
        return;
    // glClear acts on whatever is bound, so a render texture left active from earlier would be
    // wiped instead of the back buffer.
    if (m_ActiveFramebuffer != nullptr)
        BindDefaultFramebuffer();
    // The scissor rectangle limits glClear, so it is switched off for a full clear.
    // m_ScissorEnabled deliberately stays 1, which is how the end of the method knows to switch
    // the test on again.
    if (m_ScissorEnabled == 1)
        GLES_CALL(glDisable(GL_SCISSOR_TEST));
    // The back buffer's old contents are never loaded.
    GLES_CALL(glViewport(0, 0, 4096, 4096));
    GLES_CALL(glClearColor(0.0f, 0.0f, 0.0f, 1.0f));
    GLES_CALL(glClearStencil(0));
    GLES_CALL(glClearDepthf(1.0f));
    GLES_CALL(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    // The direct glViewport call above left m_Viewport alone, so it still holds the caller's
    // rectangle.
    GLES_CALL(glViewport(m_Viewport.x, m_Viewport.y, m_Viewport.width, m_Viewport.height));
    if (m_ScissorEnabled == 1)
        GLES_CALL(glEnable(GL_SCISSOR_TEST));
}

void GfxDeviceGLES30::EndFrame()
{
    // Tiled GPUs need not store a depth buffer nobody reads again.
    if (m_ActiveFramebuffer == nullptr)
    {
        // GL names the attachment differently for framebuffer 0 and for a framebuffer object, and
        // rejects the wrong name. The back buffer can be either. With a render texture active this
        // is skipped, since its depth may still be needed.
        const GLenum depth = GetDefaultFramebufferNameGLES30(&GetFramebufferCache()) == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        GLES_CALL_RECORDED(glInvalidateFramebuffer, GLenum(GL_FRAMEBUFFER), GLsizei(1), &depth);
    }
    DataBufferPoolGLES30::Get().OnFrameEnd();
    m_InsideFrame = false;
}

void GfxDeviceGLES30::PresentFrame()
{
    // The hook is optional: without one, presenting does nothing.
    if (void (*present)() = GLESPresentHooksSlot().Table().present)
        present();
}

// Names are forgotten before anything is rebuilt, so that new buffers do not pick up stale ones
// from the pool. InvalidateState comes last, because reloading binds objects of its own and the
// framebuffer cache must be emptied before the default framebuffer is bound again.
void GfxDeviceGLES30::ReloadResources()
{
    DataBufferPoolGLES30::Get().ForgetAll();
    RecreateVertexBuffers();
    GetDynamicVBO().Recreate();
    ReloadGraphicsResources(kReloadRenderTextures | kReloadShaders | kReloadTextures);
    m_LastFixedFunctionProgram = nullptr;
    m_FixedFunctionCache.Clear();
    if (m_FramebufferCache)
        m_FramebufferCache->ForgetAll();
    InvalidateState();
}

void GfxDeviceGLES30::SetTexture(ShaderType, int unit, int, TextureID texture, int dimension, float bias)
{
    if (unit < 0 || unit >= kTextureUnitCount)
        return;
    // A texture without a GL name, or dimension 1, leaves the unit as it was: the earlier binding
    // is kept, not cleared.
    const int name = int(GetGLTextureName(texture));
    if (dimension == 1 || name == 0)
        return;
    TextureUnitState& state = m_TextureUnits[unit];
    // Entries at or above m_UnitsInUse are not trusted, so the first use of such a unit always
    // binds, even if the stored name happens to match.
    if (unit < m_UnitsInUse && state.bound == name)
        return;
    ActivateTextureUnit(unit);
    if (const GLenum target = TextureTarget(dimension))
        GLES_CALL_RECORDED(glBindTexture, target, GLuint(name));
    // The count covers the highest unit used, gaps included: binding unit 3 while one unit is in
    // use raises it to 4.
    if (unit >= m_UnitsInUse)
        m_UnitsInUse = unit + 1;
    state.bound = name;
    state.dimension = dimension;
    if (state.texGen == -1)
        state.texGen = 0;
    UpdateTexGenBits(unit);
    // Infinity means "leave the bias alone"; SetTextureParams passes it because it binds only to
    // set parameters.
    if (bias != std::numeric_limits<float>::infinity())
        state.cachedFloat = bias;
}

void GfxDeviceGLES30::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                                       int)
{
    // The name must be created first, since SetTexture returns early for a texture without one.
    // Binding goes through SetTexture so that the cache for unit 0 records the replacement and a
    // later draw binds its own texture again.
    FindOrCreateGLTextureName(texture);
    SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
    const GLenum target = TextureTarget(dimension);
    if (target == 0)
        return;
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    // The request is capped by the device limit: 16 on a device allowing 8 sets 8.
    if (caps.hasAnisotropicFiltering)
        GLES_CALL(glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(caps.maxAnisotropy, anisoLevel)));
    const GLint wrapMode = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    GLES_CALL(glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode));
    GLES_CALL(glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode));
    if (filter == 2 && !hasMipMaps)
        filter = 1;
    const GLint mag = filter == 0 ? GL_NEAREST : GL_LINEAR;
    // The minifying filter may name mipmaps only when the texture has them; otherwise GL treats
    // the texture as incomplete. Filter 1 with mipmaps gives LINEAR_MIPMAP_NEAREST, while filter 2
    // without them gives plain LINEAR.
    GLint min = mag;
    if (hasMipMaps)
        min = filter == 0 ? GL_NEAREST_MIPMAP_NEAREST : filter == 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    GLES_CALL_RECORDED(glTexParameteri, target, GLenum(GL_TEXTURE_MAG_FILTER), mag);
    GLES_CALL_RECORDED(glTexParameteri, target, GLenum(GL_TEXTURE_MIN_FILTER), min);
}

void GfxDeviceGLES30::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                                      int format, int mipCount, uint32_t, int skipMipLevels, int, int colorSpace)
{
    // UploadTexture2DGLES3 is not given dataSize, so this check is what bounds its reads. The full
    // chain from level 0 is required even when skipMipLevels is set.
    if (CheckUploadSize(data, dataSize, CalculateMipMapOffset(width, height, format, mipCount)))
        UploadTexture2DGLES3(texture, dimension, data, width, height, format, mipCount, skipMipLevels, colorSpace);
}

void GfxDeviceGLES30::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                             int width, int height, int format, int)
{
    // Only the updated rectangle is measured, not the whole level.
    if (CheckUploadSize(data, dataSize, GetTextureLevelSize(width, height, format)))
        UploadTextureSubData2DGLES3(texture, data, mipLevel, x, y, width, height, format);
}

void GfxDeviceGLES30::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                        int format, int mipCount, uint32_t, int colorSpace)
{
    const int faceLevels = CalculateMipMapOffset(size, size, format, mipCount);
    // Faces lie faceDataSize bytes apart, and the last needs only its levels, not a full stride.
    // With 64 bytes of levels and a stride of 80, the data must hold 5 * 80 + 64 = 464 bytes. The
    // 64-bit product keeps large strides from overflowing.
    if (CheckUploadSize(data, faceDataSize, faceLevels) &&
        CheckUploadSize(data, dataSize, 5 * int64_t(faceDataSize) + faceLevels))
        UploadTextureCubeGLES3(texture, data, faceDataSize, size, format, mipCount, colorSpace);
}

void GfxDeviceGLES30::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                                      int format, int mipCount, uint32_t)
{
    int64_t needed = 0;
    // Depth halves along with width and height, and no side drops below 1. For 4x4x4 at four bytes
    // a texel, three levels need 64 * 4 + 16 * 2 + 4 * 1 = 292 bytes. A mipCount of 0 is measured
    // as one level.
    for (int level = 0; level < std::max(mipCount, 1); ++level)
        needed += int64_t(CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format)) *
                  std::max(1, depth >> level);
    if (CheckUploadSize(data, dataSize, needed))
        UploadTexture3DGLES3(texture, data, width, height, depth, format, mipCount);
}

// The order matters: binding the program yields the slots and blocks that the matrix upload needs,
// and the uniform buffers are applied last so that values written by the earlier steps are
// included in this draw.
void GfxDeviceGLES30::BeforeDrawCall()
{
    PublishFixedFunctionValues();
    const GpuProgramParameters* blocks = nullptr;
    const BuiltinInstanceParams& slots = BindProgramForDraw(&m_UniformBuffers, blocks);
    // Kept as a pointer, not a copy, so the bound program's parameters must stay alive while the
    // device can still use them.
    m_StageInstanceParams[kShaderVertex] = &slots;
    UploadBuiltinMatrices(slots, blocks);
    ApplyPendingProperties();
    m_UniformBuffers.Apply();
}

VBO* GfxDeviceGLES30::CreateVBO()
{
    VBO* vbo = new GLES3VBO();
    // Registration lets ReloadResources rebuild the buffer through RecreateVertexBuffers.
    RegisterVertexBuffer(*vbo);
    return vbo;
}

DynamicVBO& GfxDeviceGLES30::GetDynamicVBO()
{
    // Created on first use, which may also be ReloadResources asking for it.
    if (!m_DynamicVBO)
        m_DynamicVBO.reset(new DynamicGLES3VBO());
    return *m_DynamicVBO;
}

GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
{
    // Null tells the caller that GPU skinning is unavailable. The methods below accept that null,
    // so it can be passed on without a check.
    if (!GetGLESCapabilities().hasTransformFeedbackSkinning)
        return nullptr;
    return new TransformFeedbackSkinningInfo();
}

void GfxDeviceGLES30::DeleteGPUSkinningInfo(GPUSkinningInfo* info) { delete info; }

void GfxDeviceGLES30::SkinOnGPU(GPUSkinningInfo* info, bool last)
{
    if (info)
        info->Skin(last);
}

void GfxDeviceGLES30::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences, bool force)
{
    if (info)
        info->UpdateSourceData(vertices, influences, force);
}

void GfxDeviceGLES30::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (info)
        info->UpdateBonePoses(boneCount, poses);
}
