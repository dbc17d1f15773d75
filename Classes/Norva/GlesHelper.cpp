// OpenGL ES display surfaces: screen renderbuffer, scaled target texture,
// multisampled framebuffer and depth, resolved, copied and presented per frame.
#include "Classes/Norva/GlesHelper.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <cstdio>
#include "Classes/EngineHooks.h"
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/CVTextureCache.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Platform/GLES/GLESContext.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/GraphicsDevices/gles/DisplayBuffersGLES.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"

// Builds the GL objects that a display surface draws through and moves each finished frame from
// them to the screen. The system surface is built first, then the target, the depth and the engine
// handles, because later steps use formats and GL names that earlier ones store in the shared
// surface record. Per frame, PreparePresentGLES resolves the multisampled image, takes a pending
// screenshot, copies a separate target to the screen framebuffer and discards spent attachments.
// PresentGLES then shows the result, and PrepareMainDisplayGLES points the device back at the
// rendering framebuffer. The global flags, derived from the API and extension list, choose between
// these paths.
bool g_DiscardSupported = false;
bool g_AntiAliasingSupported = false;
bool g_PackedDepthStencilSupported = false;

namespace
{
// GL names of the Part-free formats: RGBA8 and 24-bit depth of the OES extensions.
const GLenum kColorFormat32 = 0x8058;      // GL_RGBA8_OES
const GLenum kColorFormat16 = 0x8D62;      // GL_RGB565
const GLenum kDepthFormat16 = 0x81A5;      // GL_DEPTH_COMPONENT16
const GLenum kDepthFormat24 = 0x81A6;      // GL_DEPTH_COMPONENT24_OES
const GLenum kDepthStencilFormat = 0x88F0; // GL_DEPTH24_STENCIL8_OES

void CheckGLError(const char* file, int line)
{
    // glGetError also reports errors left by earlier unchecked calls, so the printed line is where
    // the error was noticed, not always where it arose.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), file, line);
}
// The do/while(0) wrapper makes the call and its check one statement, so the macro can be the body
// of an if without braces and still be followed by else. __LINE__ expands at the place of use.
#define GLES_CHK(call)                                          \
    do                                                          \
    {                                                           \
        call;                                                   \
        CheckGLError("Classes/Norva/GlesHelper.cpp", __LINE__); \
    } while (0)

// Makes a context current for the scope when it is not already.
class ContextGuard
{
public:
    // Only the current context is saved and restored. Framebuffer, renderbuffer and texture
    // bindings changed inside the scope stay changed in that context, which is why callers rebind
    // what they need.
    explicit ContextGuard(GLESContext* context)
        : m_Previous(GLESContext::GetCurrent())
        , m_Changed(context != m_Previous)
    {
        if (m_Changed)
            GLESContext::SetCurrent(context);
    }
    ~ContextGuard()
    {
        if (m_Changed)
            GLESContext::SetCurrent(m_Previous);
    }

private:
    // Must stay declared before m_Changed: members are initialised in declaration order, and
    // m_Changed is computed from this one.
    GLESContext* m_Previous;
    bool m_Changed;
};

typedef void (*DiscardFunc)(GLenum, GLsizei, const GLenum*);

// Tells the driver that the listed attachments of the framebuffer bound to target need not be
// kept, which spares tile-based GPUs from writing them to memory. The caller binds that
// framebuffer first.
void DiscardAttachments(const NorvaDisplaySurfaceGLES* surface, GLenum target, int count, const GLenum* attachments)
{
    if (surface->context->GetAPI() > 2)
    {
        GLES_CHK(glInvalidateFramebuffer(target, count, attachments));
        return;
    }
    // Looked up once, on the first call that gets past the version check, and kept for the whole
    // run. If the lookup gives null, discarding is silently skipped; the frame is still correct,
    // as a discard is only a hint.
    static DiscardFunc discard = reinterpret_cast<DiscardFunc>(GetGLESProcAddress("glDiscardFramebufferEXT"));
    if (discard)
        GLES_CHK(discard(target, count, attachments));
}

void StorageMultisample(const NorvaDisplaySurfaceGLES* surface, int samples, GLenum format)
{
    // The 2.0 path would take the APPLE entry, which only exists where its extension does.
    GLES_CHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, GLsizei(surface->targetWidth),
                                              GLsizei(surface->targetHeight)));
}

// Both tests are needed: there may be no delegate, and a delegate may not implement this callback.
void SendFrameResolved()
{
    if (RenderPluginDelegate* delegate = GetRenderDelegate())
        if (delegate->RespondsTo(kRenderDelegateOnFrameResolved))
            delegate->onFrameResolved();
}
}

// Needs a current GL context, since the extension string is read from it, and must run before
// surfaces are created because their layout depends on the flags.
void InitRenderingGLES()
{
    const int api = GetSelectedRenderingAPI();
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
        ShellAssertionFailed("api == apiOpenGLES2 || api == apiOpenGLES3", "Classes/Norva/GlesHelper", __LINE__);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString returns null on failure, for example without a current context. The empty list
    // then leaves all flags false on ES 2, while on ES 3 they are true regardless, because those
    // features are core there.
    const std::string list = extensions ? extensions : "";
    const bool gles3 = api == apiOpenGLES3;
    g_DiscardSupported = gles3 || HasGLExtension(list, "GL_EXT_discard_framebuffer");
    g_AntiAliasingSupported = gles3 || HasGLExtension(list, "GL_APPLE_framebuffer_multisample");
    g_PackedDepthStencilSupported = gles3 || HasGLExtension(list, "GL_OES_packed_depth_stencil");
}

GLESContext* CreateSharedContextGLES(GLESContext* share)
{
    // Contexts can only share objects within one API version, so the version is taken from the
    // given context instead of being negotiated again.
    if (share)
        return GLESContext::Create(share->GetAPI(), share);
    GLESContext* context = nullptr;
    if (g_iOS70OrLater && IsRenderingAPIAllowed(apiOpenGLES3))
        context = GLESContext::Create(apiOpenGLES3, nullptr);
    // Reached with null both when ES 3 was not permitted and when creating it failed, so ES 2
    // serves as the fallback for either case.
    if (context == nullptr && IsRenderingAPIAllowed(apiOpenGLES2))
        context = GLESContext::Create(apiOpenGLES2, nullptr);
    return context;
}

void MakeContextCurrentGLES(GLESContext* context) { GLESContext::SetCurrent(context); }

// GL name 0 counts as "not created". The answer changes whenever surfaces are rebuilt, so callers
// ask again each time instead of keeping the value. The depth attachment, the engine registration
// and the per-frame rebinds all go through here and so agree on one framebuffer.
unsigned GetRenderingFramebufferGLES(const NorvaDisplaySurfaceGLES* surface)
{
    return surface->msaaFramebuffer     ? surface->msaaFramebuffer
           : surface->targetFramebuffer ? surface->targetFramebuffer
                                        : surface->systemFramebuffer;
}

// Also serves to rebuild: the old objects are destroyed first. That may take the depth buffer
// along, so CreateDepthSurfaceGLES has to follow.
void CreateSystemSurfaceGLES(NorvaDisplaySurfaceGLES* surface)
{
    ContextGuard guard(surface->context);
    DestroySystemSurfaceGLES(surface);
    // The layer's properties are set before RenderbufferStorage is called, since the storage it
    // provides follows them.
    surface->layer->opaque = true;
    surface->layer->retainedBacking = false;
    surface->layer->color32Bit = surface->color32Bit != 0;
    // Kept in the record because CreateTargetSurfaceGLES allocates the multisampled colour buffer
    // with it; a resolve needs matching colour formats on both sides.
    surface->colorFormat = surface->color32Bit ? kColorFormat32 : kColorFormat16;
    GLES_CHK(glGenRenderbuffers(1, &surface->systemColorRenderbuffer));
    // RenderbufferStorage is given no renderbuffer name, so the one meant to receive the layer's
    // storage has to be bound here first.
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
    surface->layer->RenderbufferStorage(*surface->context, true);
    GLES_CHK(glGenFramebuffers(1, &surface->systemFramebuffer));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFramebuffer));
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRenderbuffer));
}

void DestroySystemSurfaceGLES(NorvaDisplaySurfaceGLES* surface)
{
    ContextGuard guard(surface->context);
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    if (surface->systemColorRenderbuffer)
    {
        // The renderbuffer is bound once more so that the layer's storage can be detached from it
        // before its name is deleted.
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
        surface->layer->RenderbufferStorage(*surface->context, false);
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        GLES_CHK(glDeleteRenderbuffers(1, &surface->systemColorRenderbuffer));
        surface->systemColorRenderbuffer = 0;
    }
    // Depth hangs on the system framebuffer when nothing else renders.
    if (!surface->targetFramebuffer && !surface->msaaFramebuffer && surface->depthRenderbuffer)
    {
        // With the target and multisampled framebuffers both absent, depth was attached to the
        // system framebuffer deleted below. Zeroing the name makes a later DestroyDepthSurfaceGLES
        // do nothing.
        GLES_CHK(glDeleteRenderbuffers(1, &surface->depthRenderbuffer));
        surface->depthRenderbuffer = 0;
    }
    if (surface->systemFramebuffer)
        GLES_CHK(glDeleteFramebuffers(1, &surface->systemFramebuffer));
    surface->systemFramebuffer = 0;
}

// Builds up to two independent stages. With a 2048x1536 screen, a 1024x768 target and 4 samples,
// it makes a 1024x768 texture framebuffer and a 4-sample framebuffer of the same size that
// resolves into it. With equal sizes, no video cache and 4 samples, only the multisampled one is
// made, and it resolves straight into the system framebuffer. With equal sizes and 1 sample,
// nothing is made and drawing goes to the screen.
void CreateTargetSurfaceGLES(NorvaDisplaySurfaceGLES* surface)
{
    ContextGuard guard(surface->context);
    DestroyTargetSurfaceGLES(surface);
    const GLsizei width = GLsizei(surface->targetWidth), height = GLsizei(surface->targetHeight);
    if (surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight || surface->useVideoCache)
    {
        if (surface->useVideoCache)
            surface->videoTextureCache = CreateVideoTextureCache();
        // Tests the cache itself, not useVideoCache, so a cache that could not be created falls
        // back to an ordinary texture.
        if (surface->videoTextureCache)
        {
            surface->videoCacheTexture =
                CreateVideoPixelBufferTexture(surface->videoTextureCache, width, height, &surface->videoPixelBuffer);
            surface->targetColorTexture = GetGLTextureFromCVTextureCache(surface->videoCacheTexture);
        }
        else
            GLES_CHK(glGenTextures(1, &surface->targetColorTexture));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, surface->targetColorTexture));
        // The texture has only level 0, and GL's default minifying filter expects mipmaps, which
        // would leave it incomplete. Clamping is what ES 2 requires for sizes that are not powers
        // of two.
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // Storage is allocated only for a texture made here; one from the video cache is already
        // backed by its pixel buffer.
        if (surface->videoTextureCache == nullptr && surface->color32Bit)
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
        else if (surface->videoTextureCache == nullptr)
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr));
        GLES_CHK(glGenFramebuffers(1, &surface->targetFramebuffer));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFramebuffer));
        GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorTexture, 0));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    }
    // CreateDepthSurfaceGLES tests the same condition in reverse. The two must stay in step,
    // because colour and depth with different sample counts make the framebuffer incomplete.
    if (g_AntiAliasingSupported && surface->sampleCount > 1)
    {
        GLES_CHK(glGenRenderbuffers(1, &surface->msaaColorRenderbuffer));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRenderbuffer));
        GLES_CHK(glGenFramebuffers(1, &surface->msaaFramebuffer));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFramebuffer));
        // Works on the renderbuffer bound just above, and takes its size from the target, not the
        // screen.
        StorageMultisample(surface, surface->sampleCount, surface->colorFormat);
        GLES_CHK(
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRenderbuffer));
    }
}

void DestroyTargetSurfaceGLES(NorvaDisplaySurfaceGLES* surface)
{
    ContextGuard guard(surface->context);
    // A texture from the video cache belongs to that cache and must not be deleted by name. The
    // test reads videoTextureCache, so it has to come before ReleaseVideoCacheObjects.
    if (surface->targetColorTexture && surface->videoTextureCache == nullptr)
        GLES_CHK(glDeleteTextures(1, &surface->targetColorTexture));
    surface->targetColorTexture = 0;
    ReleaseVideoCacheObjects(surface);
    if (surface->targetFramebuffer)
        GLES_CHK(glDeleteFramebuffers(1, &surface->targetFramebuffer));
    if (surface->msaaColorRenderbuffer)
        GLES_CHK(glDeleteRenderbuffers(1, &surface->msaaColorRenderbuffer));
    if (surface->msaaFramebuffer)
        GLES_CHK(glDeleteFramebuffers(1, &surface->msaaFramebuffer));
    // Zeroed names make a second call harmless and let GetRenderingFramebufferGLES fall back to
    // the system framebuffer.
    surface->targetFramebuffer = surface->msaaColorRenderbuffer = surface->msaaFramebuffer = 0;
}

// Must run after the system and target surfaces exist, because it attaches depth to whichever
// framebuffer GetRenderingFramebufferGLES picks at that moment.
void CreateDepthSurfaceGLES(NorvaDisplaySurfaceGLES* surface)
{
    ContextGuard guard(surface->context);
    DestroyDepthSurfaceGLES(surface);
    // Stencil exists only in the packed format. Without 24-bit depth the result is 16-bit depth
    // and no stencil; with it but without packed support, it is 24-bit depth and again no stencil.
    surface->depthFormat = !surface->depth24Bit            ? kDepthFormat16
                           : g_PackedDepthStencilSupported ? kDepthStencilFormat
                                                           : kDepthFormat24;
    GLES_CHK(glGenRenderbuffers(1, &surface->depthRenderbuffer));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer));
    if (!g_AntiAliasingSupported || surface->sampleCount <= 1)
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, GLsizei(surface->targetWidth),
                                       GLsizei(surface->targetHeight)));
    else
        StorageMultisample(surface, surface->sampleCount, surface->depthFormat);
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GetRenderingFramebufferGLES(surface)));
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRenderbuffer));
    // The same renderbuffer is attached a second time because the packed format holds depth and
    // stencil together. The condition matches the one that chose the packed format.
    if (g_PackedDepthStencilSupported && surface->depth24Bit)
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRenderbuffer));
}

void DestroyDepthSurfaceGLES(NorvaDisplaySurfaceGLES* surface)
{
    ContextGuard guard(surface->context);
    if (surface->depthRenderbuffer)
        GLES_CHK(glDeleteRenderbuffers(1, &surface->depthRenderbuffer));
    surface->depthRenderbuffer = 0;
}

// Hands the GL names to the engine, so it has to run again after surfaces are rebuilt; otherwise
// the handles would still refer to deleted objects. Each old handle is passed in and replaced by
// the one returned.
void CreateEngineBuffersGLES(NorvaDisplaySurfaceGLES* surface)
{
    const int api = surface->context->GetAPI();
    const int w = int(surface->targetWidth), h = int(surface->targetHeight);
    unsigned texture = 0, renderbuffer = 0;
    // Same order of preference as GetRenderingFramebufferGLES, so the colour buffer described to
    // the engine is the one attached to the framebuffer registered below.
    if (surface->msaaFramebuffer)
        renderbuffer = surface->msaaColorRenderbuffer;
    else if (surface->targetFramebuffer)
        texture = surface->targetColorTexture;
    else
        renderbuffer = surface->systemColorRenderbuffer;
    surface->engineColorBuffer = CreateEngineColorBufferGLES(api, surface->engineColorBuffer, texture, renderbuffer, w, h,
                                                             surface->color32Bit != 0, surface->sampleCount, 1);
    surface->engineDepthBuffer = CreateEngineDepthBufferGLES(api, surface->engineDepthBuffer, 0, surface->depthRenderbuffer, w, h,
                                                             surface->depth24Bit != 0, surface->sampleCount, 1);
    RegisterEngineFramebufferGLES(api, surface->engineColorBuffer, surface->engineDepthBuffer,
                                  GetRenderingFramebufferGLES(surface));
    if (surface->msaaFramebuffer || surface->targetFramebuffer)
    {
        // A second pair describes the screen itself, with screen size and one sample, since the
        // frame is rendered elsewhere and reaches the system framebuffer later. Its depth buffer
        // has no GL object behind it.
        const int sw = int(surface->systemWidth), sh = int(surface->systemHeight);
        surface->systemColorBuffer = CreateEngineColorBufferGLES(
            api, surface->systemColorBuffer, 0, surface->systemColorRenderbuffer, sw, sh, surface->color32Bit != 0, 1, 1);
        surface->systemDepthBuffer =
            CreateEngineDepthBufferGLES(api, surface->systemDepthBuffer, 0, 0, sw, sh, surface->depth24Bit != 0, 1, 1);
        RegisterEngineFramebufferGLES(api, surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFramebuffer);
    }
    else
    {
        // Handles of an earlier scaled or multisampled surface are not needed any more.
        DestroyEngineColorBufferGLES(api, surface->systemColorBuffer);
        DestroyEngineDepthBufferGLES(api, surface->systemDepthBuffer);
        surface->systemColorBuffer = surface->systemDepthBuffer = nullptr;
    }
}

void DestroyEngineBuffersGLES(NorvaDisplaySurfaceGLES* surface)
{
    // The handles may outlive the context, so an API value is still chosen when the context is
    // already gone.
    const int api = surface->context ? surface->context->GetAPI() : apiOpenGLES2;
    DestroyEngineColorBufferGLES(api, surface->engineColorBuffer);
    DestroyEngineColorBufferGLES(api, surface->systemColorBuffer);
    DestroyEngineDepthBufferGLES(api, surface->engineDepthBuffer);
    DestroyEngineDepthBufferGLES(api, surface->systemDepthBuffer);
    surface->engineColorBuffer = surface->systemColorBuffer = nullptr;
    surface->engineDepthBuffer = surface->systemDepthBuffer = nullptr;
}

// Runs after the frame is drawn and before PresentGLES. The order matters: resolving fills the
// single-sampled image that the screenshot and the screen copy read, and colour is discarded only
// after both.
void PreparePresentGLES(NorvaDisplaySurfaceGLES* surface)
{
    const int api = surface->context->GetAPI();
    {
        ContextGuard guard(surface->context);
        if (surface->sampleCount >= 2 && g_AntiAliasingSupported && surface->msaaFramebuffer)
        {
            // Only colour is resolved, so depth and stencil are given up before the blit instead
            // of being stored for nothing.
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFramebuffer));
            GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER,
                                       surface->targetFramebuffer ? surface->targetFramebuffer : surface->systemFramebuffer));
            if (g_DiscardSupported)
                DiscardAttachments(surface, GL_READ_FRAMEBUFFER, 2, depthStencil);
            const GLint w = GLint(surface->targetWidth), h = GLint(surface->targetHeight);
            // A multisample resolve cannot scale, so both rectangles are the same. Without a
            // target framebuffer, target and system sizes are equal, so this also fits the screen.
            GLES_CHK(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
        }
    }
    if (surface->allowScreenshot && IsScreenshotPending())
    {
        // A super-sized capture renders the cameras again through the engine's
        // device, whose current program, vertex arrays and cached bindings live
        // in the context it renders in: drawn in the surface's context, only
        // the first clear reached the picture.
        GLESContext* engine = GetMainEAGLContext();
        ContextGuard guard(engine != nullptr ? engine : surface->context);
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER,
                                   surface->targetFramebuffer ? surface->targetFramebuffer : surface->systemFramebuffer));
        CaptureScreenshotNow();
        // The device goes on with the framebuffer it believes bound.
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GetRenderingFramebufferGLES(surface)));
    }
    // Sent after the resolve and any screenshot, but before a separate target is copied to the
    // screen.
    SendFrameResolved();
    if (surface->targetColorTexture)
    {
        ContextGuard guard(GetMainContextGLES());
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
            ShellAssertionFailed("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0", "Classes/Norva/GlesHelper",
                                 __LINE__);
        // The device is told about the system buffers first, and the framebuffer is then bound
        // explicitly so that the copy lands on the screen.
        SetRenderTargetGLES(api, surface->systemColorBuffer, surface->systemDepthBuffer);
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFramebuffer));
        // This is where scaling happens: a 1024x768 target on a 2048x1536 screen is stretched by
        // two in each direction.
        BlitToScreenGLES(surface->targetColorTexture, int(surface->targetWidth), int(surface->targetHeight),
                         int(surface->systemWidth), int(surface->systemHeight));
    }
    if (g_DiscardSupported)
    {
        ContextGuard guard(surface->context);
        // The order of entries matters, because the last call below skips the first one to leave
        // colour out.
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFramebuffer)
        {
            GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFramebuffer));
            DiscardAttachments(surface, GL_READ_FRAMEBUFFER, 3, all);
        }
        if (surface->targetFramebuffer)
        {
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFramebuffer));
            DiscardAttachments(surface, GL_FRAMEBUFFER, 3, all);
        }
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFramebuffer));
        // Starting at all + 1 with a count of 2 names depth and stencil only. The system colour
        // must survive, since PresentGLES has yet to show it.
        DiscardAttachments(surface, GL_FRAMEBUFFER, 2, all + 1);
    }
}

void PresentGLES(NorvaDisplaySurfaceGLES* surface)
{
    // Nothing to show before CreateSystemSurfaceGLES has run or after the surface was destroyed.
    if (surface->context == nullptr || surface->systemColorRenderbuffer == 0)
        return;
    ContextGuard guard(surface->context);
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
    surface->layer->PresentFramebuffer(*surface->context, surface->systemFramebuffer);
}

void PrepareMainDisplayGLES(NorvaDisplaySurfaceGLES* surface)
{
    // The device's own record of the target is set first; the explicit bind that follows makes the
    // real GL state match it.
    SetRenderTargetGLES(surface->context->GetAPI(), surface->engineColorBuffer, surface->engineDepthBuffer);
    // Present bound other framebuffers behind the device's back.
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GetRenderingFramebufferGLES(surface)));
}

// Looks the context up on each call instead of caching it, so a rebuilt main surface is picked up.
// Gives null while the manager, the main display or its surface does not exist.
GLESContext* GetMainContextGLES()
{
    if (!DisplayManager::Exists())
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main && main->surface() ? main->surfaceGLES()->context : nullptr;
}

bool ReadSystemSurfaceGLES(NorvaDisplaySurfaceGLES* surface, std::vector<uint8_t>& rgba)
{
    if (surface == nullptr || surface->systemFramebuffer == 0)
        return false;
    ContextGuard guard(surface->context);
    // The cast comes first so that the whole product is computed as size_t. A 3x2 surface needs 3
    // * 2 * 4 = 24 bytes.
    rgba.assign(size_t(surface->systemWidth) * surface->systemHeight * 4, 0);
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFramebuffer));
    // Rows must be packed to fit the buffer. For a width of 3 a row is 12 bytes, and an alignment
    // of 8 left by other code would pad it to 16 and write past the end.
    GLES_CHK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GLES_CHK(glReadPixels(0, 0, GLsizei(surface->systemWidth), GLsizei(surface->systemHeight), GL_RGBA, GL_UNSIGNED_BYTE,
                          rgba.data()));
    return true;
}
