// Render surfaces, framebuffers and the framebuffer cache of the OpenGL ES 3.0
// device, and the application layer's entry points for its back buffer.
#include "Runtime/GraphicsDevices/gles/FramebuffersGLES30.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <limits>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Manages what the OpenGL ES 3.0 device renders into. Each kind of surface attaches itself to the
// bound framebuffer, and a key of surface pointers and a cube face picks a framebuffer from the
// cache, which builds it on first use. BindFramebufferGLES30 then binds it, sets its draw buffers
// and spends the surfaces' discard marks. The application's entry points wrap its own GL objects,
// register its framebuffers and choose the back buffer through the statics below. Keys compare
// surfaces by address, so a surface's framebuffers have to leave the cache before the surface is
// freed or rebuilt.
RenderSurfaceGLES30* s_BackBufferColorDummy = nullptr;
RenderSurfaceGLES30* s_BackBufferDepthDummy = nullptr;
// The application's back buffer, found in the device's cache by its surfaces.
bool s_HasBackBuffer = false;
// Holds raw surface pointers and counts only while s_HasBackBuffer is set; DestroyExternalSurface
// clears that flag when one of the two surfaces goes.
FramebufferKeyGLES30 s_BackBufferKey;

// Registrations made before a GLES 3 device exists; its cache takes them.
struct Registration
{
    FramebufferKeyGLES30 key;
    unsigned framebuffer;
};
// Holds at most one entry a key, since registering the same pair again overwrites the framebuffer
// name.
std::vector<Registration> s_PendingRegistrations;

// Null before a device exists or while another renderer runs; the renderer check is what makes the
// downcast valid.
GfxDeviceGLES30* GetDeviceGLES30()
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    return device.GetRenderer() == kGfxRendererOpenGLES30 ? static_cast<GfxDeviceGLES30*>(&device) : nullptr;
}

// The six face targets are consecutive GL values, so face 2 gives the positive Y target. Values
// outside 0 to 5 are clamped, so -1 means positive X.
GLenum FaceTarget(int face) { return GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(face, 0, 5)); }

// The colour count is 1 even for a null colour, so such a key differs from a depth-only key with
// count 0. Registration and back buffer lookup both build their keys here and therefore meet in
// the cache.
FramebufferKeyGLES30 PairKey(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    FramebufferKeyGLES30 key;
    key.colorCount = 1;
    key.colors[0] = static_cast<RenderSurfaceGLES30*>(color);
    key.depth = static_cast<RenderSurfaceGLES30*>(depth);
    return key;
}

// Equality is derived from the map's own order, so the pending list and the cache agree on which
// keys are the same.
bool SameKey(const FramebufferKeyGLES30& a, const FramebufferKeyGLES30& b)
{
    const FramebufferKeyGLES30Less less;
    return !less(a, b) && !less(b, a);
}

const char* StatusText(GLenum status)
{
    switch (status)
    {
    case 0x8CD6:
        return "INCOMPLETE_ATTACHMENT";
    case 0x8CD7:
        return "INCOMPLETE_MISSING_ATTACHMENT";
    case 0x8CD9:
        return "INCOMPLETE_DIMENSIONS";
    case 0x8CDD:
        return "UNSUPPORTED";
    default:
        return "unknown error";
    }
}
}

RenderSurfaceGLES30::RenderSurfaceGLES30(SurfaceKindGLES30 kind, unsigned internalFormat, int width, int height, int samples)
    : m_Kind(kind)
    , m_InternalFormat(internalFormat)
{
    // These members belong to a base class, so they are assigned in the body; the parameters hide
    // them, hence the explicit this.
    this->width = width;
    this->height = height;
    this->samples = samples;
}

// Decided by the format alone: the AttachDepth methods ask it whether the same image also goes to
// the stencil attachment.
bool RenderSurfaceGLES30::HasStencil() const
{
    return m_InternalFormat == GL_DEPTH24_STENCIL8 || m_InternalFormat == GL_DEPTH32F_STENCIL8;
}

RenderTextureGLES30::RenderTextureGLES30(TextureID texture, unsigned internalFormat, int width, int height, bool cube)
    : RenderSurfaceGLES30(cube ? kSurfaceTextureCubeGLES30 : kSurfaceTexture2DGLES30, internalFormat, width, height, 1)
{
    textureID = texture;
    dimension = cube ? 4 : 2;
    GfxDevice& device = GetRealGfxDevice();
    // An ID that already has a GL texture keeps it and only gets new storage below; otherwise a
    // fresh name is registered under the ID, where Attach later looks it up.
    if (device.GetNativeTextureID(texture) == 0)
    {
        GLuint name = 0;
        GLES_CALL(glGenTextures(1, &name));
        device.UpdateExternalTexture(texture, name);
    }
    // glTexImage2D fills the texture bound to the active unit, so the bind has to come before the
    // storage calls.
    device.SetTexture(kShaderFragment, 0, 0, texture, cube ? 4 : 2, std::numeric_limits<float>::infinity());
    unsigned format = 0, type = 0;
    GetTexImageFormatAndTypeGLES30(internalFormat, format, type);
    if (cube)
    {
        // A cube map can be rendered to or sampled only with storage for its faces, so all six get
        // level 0 at the same size. The null data pointer leaves the contents undefined.
        for (int face = 0; face < 6; ++face)
            GLES_CALL(glTexImage2D(FaceTarget(face), 0, GLint(internalFormat), width, height, 0, format, type, nullptr));
    }
    else
    {
        GLES_CALL(glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, type, nullptr));
    }
}

RenderTextureGLES30::~RenderTextureGLES30()
{
    // A surface can outlive the device; there is then no device left to delete the texture
    // through.
    if (textureID != 0 && IsGfxDevice())
        GetRealGfxDevice().DeleteTexture(textureID);
}

void RenderTextureGLES30::Attach(unsigned attachment, int face) const
{
    // The name is looked up from the ID at each attach instead of being stored. Without a device
    // it is 0, which in GL detaches whatever was at that attachment point.
    const unsigned name = IsGfxDevice() ? unsigned(GetRealGfxDevice().GetNativeTextureID(textureID)) : 0u;
    const GLenum target = m_Kind == kSurfaceTextureCubeGLES30 ? FaceTarget(face) : GLenum(GL_TEXTURE_2D);
    GLES_CALL(glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, name, 0));
}

void RenderTextureGLES30::AttachColor(int index, int face) { Attach(GL_COLOR_ATTACHMENT0 + unsigned(index), face); }

void RenderTextureGLES30::AttachDepth(int face)
{
    Attach(GL_DEPTH_ATTACHMENT, face);
    // A packed format holds both depth and stencil, so one texture fills both attachment points.
    if (HasStencil())
        Attach(GL_STENCIL_ATTACHMENT, face);
}

// An existing name of 0 asks for a new render buffer that this object owns. Any other name is
// borrowed: no storage is allocated, and the destructor leaves it alone.
RenderBufferGLES30::RenderBufferGLES30(unsigned internalFormat, int width, int height, int samples, unsigned existingName)
    : RenderSurfaceGLES30(kSurfaceRenderBufferGLES30, internalFormat, width, height, samples)
    , m_Name(existingName)
    , m_Owned(existingName == 0)
{
    if (existingName != 0)
        return;
    GLES_CALL(glGenRenderbuffers(1, &m_Name));
    GLES_CALL(glBindRenderbuffer(GL_RENDERBUFFER, m_Name));
    // Sample counts 0 and 1 both mean a plain buffer; from 2 up the multisample call is used.
    if (samples < 2)
        GLES_CALL_RECORDED(glRenderbufferStorage, GLenum(GL_RENDERBUFFER), GLenum(internalFormat), GLsizei(width),
                           GLsizei(height));
    else
        GLES_CALL_RECORDED(glRenderbufferStorageMultisample, GLenum(GL_RENDERBUFFER), GLsizei(samples), GLenum(internalFormat),
                           GLsizei(width), GLsizei(height));
}

RenderBufferGLES30::~RenderBufferGLES30()
{
    // The application's render buffer stays alive.
    if (m_Name != 0 && m_Owned)
        GLES_CALL(glDeleteRenderbuffers(1, &m_Name));
}

void RenderBufferGLES30::AttachColor(int index, int)
{
    GLES_CALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + unsigned(index), GL_RENDERBUFFER, m_Name));
}

void RenderBufferGLES30::AttachDepth(int)
{
    GLES_CALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Name));
    if (HasStencil())
        GLES_CALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Name));
}

RenderBufferCubeGLES30::RenderBufferCubeGLES30(unsigned internalFormat, int width, int height, int samples)
    : RenderSurfaceGLES30(kSurfaceRenderBufferCubeGLES30, internalFormat, width, height, samples)
{
    dimension = 4;
    // GL has no cube render buffer, so six separate ones stand in for the faces, each owned by
    // this surface.
    for (std::unique_ptr<RenderBufferGLES30>& face : m_Faces)
        face.reset(new RenderBufferGLES30(internalFormat, width, height, samples, 0));
}

// The face picks the buffer here. The -1 passed on has no effect, because a plain render buffer
// ignores its face argument.
void RenderBufferCubeGLES30::AttachColor(int index, int face) { m_Faces[std::clamp(face, 0, 5)]->AttachColor(index, -1); }

void RenderBufferCubeGLES30::AttachDepth(int face) { m_Faces[std::clamp(face, 0, 5)]->AttachDepth(-1); }

ApplicationSurfaceGLES30::ApplicationSurfaceGLES30(unsigned texture, unsigned renderbuffer, unsigned internalFormat, int width,
                                                   int height, int samples)
    : RenderSurfaceGLES30(kSurfaceRenderBufferGLES30, internalFormat, width, height, samples)
{
    // Rebuild sets every field again, including the kind, so a new surface and a remade one go
    // through the same code.
    Rebuild(texture, renderbuffer, internalFormat, width, height, samples);
}

ApplicationSurfaceGLES30::~ApplicationSurfaceGLES30()
{
    // The GL texture belongs to the application, so the device is asked to erase its entry, not to
    // delete the texture as for a RenderTextureGLES30.
    if (textureID != 0 && IsGfxDevice())
        GetRealGfxDevice().EraseNativeTexture(textureID);
}

void ApplicationSurfaceGLES30::Rebuild(unsigned texture, unsigned renderbuffer, unsigned internalFormat, int width, int height,
                                       int samples)
{
    // A texture takes precedence over a render buffer. With texture 7, render buffer 9 and 4
    // samples the surface keeps texture 7, render buffer 0 and 1 sample; with texture 0 and 0
    // samples it keeps render buffer 9 and 1 sample.
    m_Kind = texture != 0 ? kSurfaceTexture2DGLES30 : kSurfaceRenderBufferGLES30;
    m_InternalFormat = internalFormat;
    m_Texture = texture;
    m_Renderbuffer = texture != 0 ? 0 : renderbuffer;
    this->width = width;
    this->height = height;
    this->samples = texture != 0 ? 1 : std::max(samples, 1);
    // A discard mark set for the old GL object must not invalidate the contents of the new one.
    m_DiscardMark = 0;
    // The texture gets an ID of its own (kept across rebuilds) once a device exists.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDeviceRaw();
    if (texture == 0)
    {
        // Only the device's entry goes. The ID number is kept, so a later rebuild with a texture
        // registers under the same ID.
        if (textureID != 0)
            device.EraseNativeTexture(textureID);
        return;
    }
    if (textureID == 0)
        textureID = device.CreateTextureID();
    device.UpdateExternalTexture(textureID, texture);
}

void ApplicationSurfaceGLES30::Attach(unsigned attachment) const
{
    // Works from the application's GL names and not from the texture ID, so a surface made before
    // the device, which has no ID yet, can still be attached.
    if (m_Texture != 0)
        GLES_CALL(glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, m_Texture, 0));
    else
        GLES_CALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, m_Renderbuffer));
}

void ApplicationSurfaceGLES30::AttachColor(int index, int) { Attach(GL_COLOR_ATTACHMENT0 + unsigned(index)); }

void ApplicationSurfaceGLES30::AttachDepth(int)
{
    Attach(GL_DEPTH_ATTACHMENT);
    if (HasStencil())
        Attach(GL_STENCIL_ATTACHMENT);
}

// Has no GL object, hence format 0. As a colour it is skipped when a framebuffer is built and when
// the first real colour attachment is searched.
DummyRenderSurfaceGLES30::DummyRenderSurfaceGLES30(int width, int height, bool color)
    : RenderSurfaceGLES30(kSurfaceDummyGLES30, 0, width, height, 1)
{
    colorSurface = color;
}

bool FramebufferKeyGLES30::References(const RenderSurfaceGLES30* surface) const
{
    // Empty slots of a key are null too; without this test a null surface would match every key
    // that has no depth.
    if (surface == nullptr)
        return false;
    for (int i = 0; i < std::min(colorCount, 4); ++i)
        if (colors[i] == surface)
            return true;
    return depth == surface;
}

// Strict order for the cache's map. Slots past colorCount are ignored, so leftovers there cannot
// split equal keys. Addresses are compared as integers because the built-in less-than on unrelated
// pointers has no specified result.
bool FramebufferKeyGLES30Less::operator()(const FramebufferKeyGLES30& a, const FramebufferKeyGLES30& b) const
{
    if (a.colorCount != b.colorCount)
        return a.colorCount < b.colorCount;
    if (a.depth != b.depth)
        return uintptr_t(a.depth) < uintptr_t(b.depth);
    if (a.face != b.face)
        return a.face < b.face;
    for (int i = 0; i < std::min(a.colorCount, 4); ++i)
        if (a.colors[i] != b.colors[i])
            return uintptr_t(a.colors[i]) < uintptr_t(b.colors[i]);
    return false;
}

// Only -1 asks for a new GL framebuffer. Name 0 is a valid existing one, the window system's, and
// is borrowed like any other name from outside.
FramebufferGLES30::FramebufferGLES30(const FramebufferKeyGLES30& key, int existingName)
    : m_Name(0)
    , m_Owned(existingName == -1)
    , m_Key(key)
{
    if (existingName != -1)
    {
        m_Name = unsigned(existingName);
        return;
    }
    // A framebuffer may be built in the middle of other work, even by a mere name lookup, so the
    // current binding is saved here and restored at the end.
    GLint previous = 0;
    GLES_CALL(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
    GLES_CALL(glGenFramebuffers(1, &m_Name));
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, m_Name));
    // Null slots and dummies have nothing to attach. The others keep their slot number: a colour
    // in slot 2 goes to colour attachment 2 even when slot 1 is empty.
    for (int i = 0; i < std::min(key.colorCount, 4); ++i)
        if (key.colors[i] != nullptr && !key.colors[i]->IsDummy())
            key.colors[i]->AttachColor(i, key.face);
    if (key.depth != nullptr)
        key.depth->AttachDepth(key.face);
    const GLenum status = GLES_CALL(glCheckFramebufferStatus(GL_FRAMEBUFFER));
    // An incomplete framebuffer is reported but kept, so the message comes when it is built and
    // not at each later lookup.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ErrorString(FormatString("Framebuffer is not complete: %s", StatusText(status)));
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous)));
}

FramebufferGLES30::~FramebufferGLES30()
{
    // The application's framebuffer stays alive.
    if (m_Name != 0 && m_Owned)
        GLES_CALL(glDeleteFramebuffers(1, &m_Name));
}

// Makes the entry stand for a framebuffer of the application. If the cache had built name 5 and
// the application registers 9, then 5 is deleted and 9 is held without ownership. Callers keep
// their pointer to this object.
void FramebufferGLES30::Wrap(unsigned name)
{
    if (m_Name == name)
        return;
    if (m_Name != 0 && m_Owned)
        GLES_CALL(glDeleteFramebuffers(1, &m_Name));
    m_Name = name;
    m_Owned = false;
}

RenderSurfaceGLES30* FramebufferGLES30::GetColorAttachment(int index) const
{
    return index >= 0 && index < std::min(m_Key.colorCount, 4) ? m_Key.colors[index] : nullptr;
}

// Returns -1 when the key has no colours or only null and dummy ones.
int FramebufferGLES30::FindFirstColorAttachment() const
{
    for (int i = 0; i < std::min(m_Key.colorCount, 4); ++i)
        if (m_Key.colors[i] != nullptr && !m_Key.colors[i]->IsDummy())
            return i;
    return -1;
}

// The existing name counts only on a miss. A hit returns the entry with the name it already has,
// which is why the registering callers follow up with Wrap.
FramebufferGLES30* FramebufferCacheGLES30::GetFramebuffer(const FramebufferKeyGLES30& key, int existingName)
{
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second.get();
    FramebufferGLES30* framebuffer = new FramebufferGLES30(key, existingName);
    m_Framebuffers.emplace(key, std::unique_ptr<FramebufferGLES30>(framebuffer));
    return framebuffer;
}

// Buffers are shared by format and size: two requests for the same triple get the same
// single-sampled buffer, so contents written for one use may be overwritten by another. The cache
// keeps ownership.
RenderBufferGLES30* FramebufferCacheGLES30::GetRenderBuffer(unsigned internalFormat, int width, int height)
{
    const auto key = std::make_tuple(internalFormat, width, height);
    auto found = m_RenderBuffers.find(key);
    if (found != m_RenderBuffers.end())
        return found->second.get();
    RenderBufferGLES30* buffer = new RenderBufferGLES30(internalFormat, width, height, 1, 0);
    m_RenderBuffers.emplace(key, std::unique_ptr<RenderBufferGLES30>(buffer));
    return buffer;
}

FramebufferGLES30* FramebufferCacheGLES30::GetScratchFramebuffer(unsigned colorFormat, unsigned depthFormat, int width,
                                                                 int height)
{
    // A format of 0 leaves that attachment out. Since equal arguments give the same render
    // buffers, they also give the same key, and repeated calls return one framebuffer.
    FramebufferKeyGLES30 key;
    if (colorFormat != 0)
    {
        key.colors[0] = GetRenderBuffer(colorFormat, width, height);
        key.colorCount = 1;
    }
    if (depthFormat != 0)
        key.depth = GetRenderBuffer(depthFormat, width, height);
    return GetFramebuffer(key, -1);
}

void FramebufferCacheGLES30::RemoveSurface(const RenderSurfaceGLES30* surface)
{
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        // erase returns the next valid iterator; advancing the erased one would be undefined.
        // Erasing deletes the GL framebuffer if the entry owns it, but not the surfaces.
        if (it->first.References(surface))
            it = m_Framebuffers.erase(it);
        else
            ++it;
    }
}

void FramebufferCacheGLES30::Clear()
{
    // Framebuffers go first, because scratch framebuffers have the render buffers attached and
    // hold their addresses in their keys.
    m_Framebuffers.clear();
    m_RenderBuffers.clear();
}

void FramebufferCacheGLES30::ForgetAll()
{
    // Forget has to reach each object before Clear destroys it, since the destructors delete
    // whatever GL names they still own.
    for (auto& entry : m_Framebuffers)
        entry.second->Forget();
    for (auto& entry : m_RenderBuffers)
        entry.second->Forget();
    Clear();
}

void FramebufferCacheGLES30::AdoptPendingRegistrations()
{
    // If the key is already cached, GetFramebuffer ignores the name, and Wrap then puts the
    // registered one in. If it is new, the entry is created with that name and Wrap returns at
    // once.
    for (const Registration& registration : s_PendingRegistrations)
        GetFramebuffer(registration.key, int(registration.framebuffer))->Wrap(registration.framebuffer);
    s_PendingRegistrations.clear();
}

void BindFramebufferGLES30(FramebufferGLES30& framebuffer)
{
    GLenum drawBuffers[4];
    // Room for the largest case: four colours, depth and stencil.
    GLenum invalidations[6];
    int drawCount = 0, invalidateCount = 0;
    const FramebufferKeyGLES30& key = framebuffer.GetKey();
    // Name 0 is the window system's framebuffer, whose buffers GL invalidates as GL_COLOR,
    // GL_DEPTH and GL_STENCIL and not by attachment point.
    const bool windowSystem = framebuffer.GetName() == 0;
    for (int k = 0; k < std::min(key.colorCount, 4); ++k)
    {
        RenderSurfaceGLES30* color = key.colors[k];
        if (color == nullptr)
            continue;
        drawBuffers[drawCount++] = GLenum(GL_COLOR_ATTACHMENT0 + k);
        if (color->IsDiscardMarked())
        {
            invalidations[invalidateCount++] = windowSystem ? GLenum(GL_COLOR) : GLenum(GL_COLOR_ATTACHMENT0 + k);
            // The mark is spent by this bind. Left set, it would throw away at the next bind what
            // is about to be drawn.
            color->SetDiscardMark(false);
        }
    }
    RenderSurfaceGLES30* depth = key.depth;
    if (depth != nullptr && depth->IsDiscardMarked() && !depth->IsDummy())
    {
        invalidations[invalidateCount++] = windowSystem ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT);
        // Stencil goes along without a look at the format; GL ignores an invalidated attachment
        // that the framebuffer does not have.
        invalidations[invalidateCount++] = windowSystem ? GLenum(GL_STENCIL) : GLenum(GL_STENCIL_ATTACHMENT);
        depth->SetDiscardMark(false);
    }
    // Draw buffers and invalidation act on the bound framebuffer, so the bind has to precede both.
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_FRAMEBUFFER), GLuint(framebuffer.GetName()));
    // The window system's framebuffer draws into its back buffer.
    if (windowSystem && drawCount > 0)
    {
        // GL accepts a single entry here, GL_BACK or none, so a key with two colours is still
        // reduced to one. With no colours the count stays 0 and colour output is off.
        drawCount = 1;
        drawBuffers[0] = GL_BACK;
    }
    GLES_CALL_RECORDED(glDrawBuffers, GLsizei(drawCount), static_cast<const GLenum*>(drawBuffers));
    if (invalidateCount > 0)
        GLES_CALL_RECORDED(glInvalidateFramebuffer, GLenum(GL_FRAMEBUFFER), GLsizei(invalidateCount),
                           static_cast<const GLenum*>(invalidations));
}

unsigned GetDefaultFramebufferNameGLES30(FramebufferCacheGLES30* cache)
{
    if (!s_HasBackBuffer || cache == nullptr)
        return 0;
    // Finds the framebuffer the application registered for this pair of surfaces; if there is
    // none, a new one is built from the surfaces and its name returned.
    return cache->GetFramebuffer(s_BackBufferKey, -1)->GetName();
}

void BindDefaultFramebufferGLES30(FramebufferCacheGLES30* cache)
{
    const unsigned name = GetDefaultFramebufferNameGLES30(cache);
    // The name picks the draw buffer below: GL_BACK is valid only for framebuffer 0, and colour
    // attachments only for the others.
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_FRAMEBUFFER), GLuint(name));
    // Without a framebuffer of the application: the window system's back buffer.
    const GLenum buffer = name == 0 ? GLenum(GL_BACK) : GLenum(GL_COLOR_ATTACHMENT0);
    GLES_CALL_RECORDED(glDrawBuffers, GLsizei(1), &buffer);
}

unsigned GetColorFormatGLES30(int format)
{
    static const GLenum kFormats[20] = {
        GL_RGBA8, 0,          GL_RGBA16F, 0,        GL_RGB565, GL_RGBA4, GL_RGB5_A1, GL_RGBA8,   GL_RGB10_A2, GL_R11F_G11F_B10F,
        GL_RGBA8, GL_RGBA32F, GL_RG32F,   GL_RG16F, GL_R32F,   GL_R16F,  GL_R8,      GL_RGBA32I, GL_RG32I,    GL_R32I};
    // Formats outside the table fall back to GL_RGBA8, while 1 and 3 lie inside it and return 0,
    // meaning no GL format. Format 4, for example, gives GL_RGB565.
    return format >= 0 && format < 20 ? kFormats[format] : GL_RGBA8;
}

unsigned GetDepthTextureFormatGLES30(int depthFormat)
{
    switch (depthFormat)
    {
    case 1:
        return GL_DEPTH_COMPONENT16;
    case 2:
        return GL_DEPTH_COMPONENT24;
    default:
        return 0;
    }
}

// Differs from the texture variant: depth formats 1 and 2 both become the packed 24-bit depth with
// 8-bit stencil, where a texture gets 16 or 24 bits of depth alone. Values without a case give 0.
unsigned GetDepthRenderbufferFormatGLES30(int depthFormat)
{
    switch (depthFormat)
    {
    case 0:
        return GL_STENCIL_INDEX8;
    case 1:
    case 2:
        return GL_DEPTH24_STENCIL8;
    default:
        return 0;
    }
}

void GetTexImageFormatAndTypeGLES30(unsigned internalFormat, unsigned& format, unsigned& type)
{
    struct Row
    {
        GLenum internalFormat, format, type;
    };
    // glTexImage2D in OpenGL ES 3.0 accepts only certain combinations of internal format, format
    // and type, so a new internal format needs a row with a matching pair.
    static const Row kRows[] = {
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_R16F, GL_RED, GL_HALF_FLOAT},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT},
        {GL_RG32F, GL_RG, GL_FLOAT},
        {GL_RGB32F, GL_RGB, GL_FLOAT},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
        {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV},
        {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
        {GL_R8_SNORM, GL_RED, GL_BYTE},
        {GL_RG8_SNORM, GL_RG, GL_BYTE},
        {GL_RGB8_SNORM, GL_RGB, GL_BYTE},
        {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
        {GL_R8I, GL_RED_INTEGER, GL_BYTE},
        {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
        {GL_R16I, GL_RED_INTEGER, GL_SHORT},
        {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
        {GL_R32I, GL_RED_INTEGER, GL_INT},
        {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
        {GL_RG8I, GL_RG_INTEGER, GL_BYTE},
        {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RG16I, GL_RG_INTEGER, GL_SHORT},
        {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RG32I, GL_RG_INTEGER, GL_INT},
        {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
        {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE},
        {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT},
        {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGB32I, GL_RGB_INTEGER, GL_INT},
        {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT},
        {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
        {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
        {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
        {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
        {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
    };
    // An internal format without a row leaves both outputs 0.
    format = type = 0;
    for (const Row& row : kRows)
    {
        if (row.internalFormat == internalFormat)
        {
            format = row.format;
            type = row.type;
            return;
        }
    }
}

unsigned GetBackBufferColorFormatGLES30()
{
    GLint bits[4] = {};
    // These queries describe the framebuffer bound at the time of the call, so the back buffer has
    // to be bound for the result to be about it.
    GLES_CALL(glGetIntegerv(GL_RED_BITS, &bits[0]));
    GLES_CALL(glGetIntegerv(GL_GREEN_BITS, &bits[1]));
    GLES_CALL(glGetIntegerv(GL_BLUE_BITS, &bits[2]));
    GLES_CALL(glGetIntegerv(GL_ALPHA_BITS, &bits[3]));
    auto is = [&](int r, int g, int b, int a) { return bits[0] == r && bits[1] == g && bits[2] == b && bits[3] == a; };
    if (is(4, 4, 4, 4))
        return GL_RGBA4;
    if (is(5, 5, 5, 1))
        return GL_RGB5_A1;
    if (is(5, 6, 5, 0))
        return GL_RGB565;
    if (is(8, 8, 8, 0))
        return GL_RGB8;
    if (is(8, 8, 8, 8))
        return GL_RGBA8;
    // All four depths have to match exactly: 10, 10, 10 and 2 bits, for instance, end here with 0,
    // as no listed format fits.
    return 0;
}

// Starts at size 0 by 0 and gets its real size from SetBackBufferSurfacesGLES30. The static only
// remembers the address, so ForgetBackBufferDummiesGLES30 has to be called before the dummy is
// freed.
RenderSurfaceGLES30* CreateBackBufferColorDummyGLES30()
{
    DummyRenderSurfaceGLES30* dummy = new DummyRenderSurfaceGLES30(0, 0, true);
    dummy->backBuffer = true;
    s_BackBufferColorDummy = dummy;
    return dummy;
}

RenderSurfaceGLES30* CreateBackBufferDepthDummyGLES30()
{
    DummyRenderSurfaceGLES30* dummy = new DummyRenderSurfaceGLES30(0, 0, false);
    dummy->backBuffer = true;
    s_BackBufferDepthDummy = dummy;
    return dummy;
}

void ForgetBackBufferDummiesGLES30(const RenderSurfaceGLES30* color, const RenderSurfaceGLES30* depth)
{
    // Cleared only if it is still the same dummy, so one created later keeps its registration when
    // an earlier one is given up.
    if (s_BackBufferColorDummy == color)
        s_BackBufferColorDummy = nullptr;
    if (s_BackBufferDepthDummy == depth)
        s_BackBufferDepthDummy = nullptr;
}

namespace
{
// No framebuffer or pending registration may keep the surface's old GL objects.
void ForgetExternalSurface(RenderSurfaceGLES30* surface)
{
    if (GfxDeviceGLES30* device = GetDeviceGLES30())
        device->ForgetSurface(surface);
    // Pending keys hold raw pointers too. An entry left behind would later be adopted under the
    // address of a surface that is gone or has other GL objects.
    s_PendingRegistrations.erase(std::remove_if(s_PendingRegistrations.begin(), s_PendingRegistrations.end(),
                                                [&](const Registration& r) { return r.key.References(surface); }),
                                 s_PendingRegistrations.end());
}

void DestroyExternalSurface(RenderSurfaceHandle handle)
{
    ApplicationSurfaceGLES30* surface = static_cast<ApplicationSurfaceGLES30*>(handle);
    if (surface == nullptr)
        return;
    // Comes before the delete, because the cache and the pending list find the surface by its
    // address.
    ForgetExternalSurface(surface);
    if (s_HasBackBuffer && s_BackBufferKey.References(surface))
        s_HasBackBuffer = false;
    delete surface;
}

// A surface made again keeps its handle (the application holds it).
RenderSurfaceHandle CreateExternalSurface(RenderSurfaceHandle old, unsigned texture, unsigned renderbuffer, int width, int height,
                                          unsigned internalFormat, int samples, bool backBuffer, bool color)
{
    ApplicationSurfaceGLES30* surface = static_cast<ApplicationSurfaceGLES30*>(old);
    if (surface != nullptr)
    {
        // The address, and so the key, stays the same after a rebuild. The cache could not tell
        // that the GL objects changed and would return a framebuffer with the old ones attached,
        // so its entries are dropped first.
        ForgetExternalSurface(surface);
        surface->Rebuild(texture, renderbuffer, internalFormat, width, height, samples);
    }
    else
    {
        surface = new ApplicationSurfaceGLES30(texture, renderbuffer, internalFormat, width, height, samples);
    }
    surface->backBuffer = backBuffer;
    surface->colorSurface = color;
    return surface;
}
}

RenderSurfaceHandle CreateExternalColorSurfaceGLES30(RenderSurfaceHandle surface, unsigned texture, unsigned renderbuffer,
                                                     int width, int height, bool color32Bit, int samples, bool backBuffer)
{
    // Only two colour formats are possible, chosen by the flag: GL_RGBA8 for 32 bits, otherwise
    // GL_RGB565.
    return CreateExternalSurface(surface, texture, renderbuffer, width, height, color32Bit ? GL_RGBA8 : GL_RGB565, samples,
                                 backBuffer, true);
}

RenderSurfaceHandle CreateExternalDepthSurfaceGLES30(RenderSurfaceHandle surface, unsigned texture, unsigned renderbuffer,
                                                     int width, int height, bool, int samples, bool backBuffer)
{
    // The unnamed flag is ignored. The format is always the packed one, so AttachDepth fills the
    // stencil attachment as well.
    return CreateExternalSurface(surface, texture, renderbuffer, width, height, GL_DEPTH24_STENCIL8, samples, backBuffer, false);
}

void DestroyExternalColorSurfaceGLES30(RenderSurfaceHandle handle) { DestroyExternalSurface(handle); }
void DestroyExternalDepthSurfaceGLES30(RenderSurfaceHandle handle) { DestroyExternalSurface(handle); }

void RegisterExternalFramebufferGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth, unsigned framebuffer)
{
    const FramebufferKeyGLES30 key = PairKey(color, depth);
    if (GfxDeviceGLES30* device = GetDeviceGLES30())
    {
        // Wrap covers the case where the cache already has an entry for this pair, be it built
        // here or registered earlier under another name.
        device->GetFramebufferCache().GetFramebuffer(key, int(framebuffer))->Wrap(framebuffer);
        return;
    }
    for (Registration& registration : s_PendingRegistrations)
        if (SameKey(registration.key, key))
        {
            // The latest registration for a pair wins, as it does when a device exists.
            registration.framebuffer = framebuffer;
            return;
        }
    s_PendingRegistrations.push_back(Registration{key, framebuffer});
}

void SetBackBufferSurfacesGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    s_BackBufferKey = PairKey(color, depth);
    // One surface is enough; passing null for both goes back to the window system's framebuffer.
    s_HasBackBuffer = color != nullptr || depth != nullptr;
    if (s_BackBufferColorDummy != nullptr && color != nullptr)
    {
        // The dummies stand for the back buffer without GL objects of their own, so they take over
        // the size of the real surfaces. A null surface leaves its dummy's size as it was.
        s_BackBufferColorDummy->width = color->width;
        s_BackBufferColorDummy->height = color->height;
    }
    if (s_BackBufferDepthDummy != nullptr && depth != nullptr)
    {
        s_BackBufferDepthDummy->width = depth->width;
        s_BackBufferDepthDummy->height = depth->height;
    }
}

void SetBackBufferSurfacesAndBindGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    // The key has to be set before the bind, which resolves the framebuffer from it. Without an
    // OpenGL ES 3.0 device the surfaces are only recorded.
    SetBackBufferSurfacesGLES30(color, depth);
    if (GfxDeviceGLES30* device = GetDeviceGLES30())
        device->BindDefaultFramebuffer();
}
