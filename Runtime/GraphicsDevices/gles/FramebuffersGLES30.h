// Render surfaces and framebuffers of the OpenGL ES 3.0 device: colour and depth
// targets that are textures (2D or cube) or render buffers (single or
// multisampled), a cache that makes one GL framebuffer per distinct set of
// surfaces, single-sample scratch framebuffers for resolves, and the entry
// points through which the application layer wraps its own back buffer.
#pragma once

#include <map>
#include <memory>
#include <tuple>
#include "Runtime/GfxDevice/GfxDevice.h"

enum SurfaceKindGLES30
{
    kSurfaceTexture2DGLES30 = 0,
    kSurfaceTextureCubeGLES30 = 1,
    kSurfaceRenderBufferGLES30 = 2,
    kSurfaceRenderBufferCubeGLES30 = 3,
    kSurfaceDummyGLES30 = 4,
};

class RenderSurfaceGLES30 : public RenderSurfaceBase
{
public:
    virtual ~RenderSurfaceGLES30() = default;
    // Attach to the framebuffer bound to GL_FRAMEBUFFER; face -1 for none (a cube
    // surface clamps it to 0..5).
    virtual void AttachColor(int index, int face) = 0;
    virtual void AttachDepth(int face) = 0;

    SurfaceKindGLES30 GetKind() const { return m_Kind; }
    unsigned GetInternalFormat() const { return m_InternalFormat; }
    bool IsDummy() const { return m_Kind == kSurfaceDummyGLES30; }
    // Set while the contents are given up and the surface is not bound: the next
    // binding of a framebuffer holding it invalidates it.
    bool IsDiscardMarked() const { return (m_DiscardMark & 1u) != 0; }
    void SetDiscardMark(bool marked) { m_DiscardMark = marked ? 1u : 0u; }
    // Depth formats that carry stencil too.
    bool HasStencil() const;

protected:
    RenderSurfaceGLES30(SurfaceKindGLES30 kind, unsigned internalFormat, int width, int height, int samples);

    SurfaceKindGLES30 m_Kind;
    unsigned m_InternalFormat;
    uint32_t m_DiscardMark = 0;
};

// A 2D or cube texture target behind a texture ID.
class RenderTextureGLES30 : public RenderSurfaceGLES30
{
public:
    // Makes the texture's storage, binding it on unit 0 through the real device.
    RenderTextureGLES30(TextureID texture, unsigned internalFormat, int width, int height, bool cube);
    // The texture is deleted through the real device.
    ~RenderTextureGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;

private:
    void Attach(unsigned attachment, int face) const;
};

class RenderBufferGLES30 : public RenderSurfaceGLES30
{
public:
    // Wraps a name the application owns when one is given, else makes the
    // storage (multisampled for 2 samples or more).
    RenderBufferGLES30(unsigned internalFormat, int width, int height, int samples, unsigned existingName);
    // Deletes a name made here; an application's name stays alive.
    ~RenderBufferGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;
    unsigned GetName() const { return m_Name; }
    // The context is gone: nothing is deleted.
    void Forget() { m_Name = 0; }

private:
    unsigned m_Name;
    bool m_Owned;
};

// One render buffer per cube face (+X, -X, +Y, -Y, +Z, -Z).
class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderBufferCubeGLES30(unsigned internalFormat, int width, int height, int samples);
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;

private:
    std::unique_ptr<RenderBufferGLES30> m_Faces[6];
};

// A texture or render buffer of the application (its back buffer), rebuilt in
// place when the application makes its buffers again; its GL objects are the
// application's and stay alive when the surface goes.
class ApplicationSurfaceGLES30 : public RenderSurfaceGLES30
{
public:
    ApplicationSurfaceGLES30(unsigned texture, unsigned renderbuffer, unsigned internalFormat, int width, int height,
                             int samples);
    // Only the texture ID stops naming the texture.
    ~ApplicationSurfaceGLES30() override;
    void Rebuild(unsigned texture, unsigned renderbuffer, unsigned internalFormat, int width, int height, int samples);
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;
    unsigned GetTextureName() const { return m_Texture; }
    unsigned GetRenderbufferName() const { return m_Renderbuffer; }

private:
    void Attach(unsigned attachment) const;
    unsigned m_Texture = 0;
    unsigned m_Renderbuffer = 0;
};

// A size without storage: the back-buffer stand-ins and surfaces asked for with
// the dummy flag.
class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
public:
    DummyRenderSurfaceGLES30(int width, int height, bool color);
    void AttachColor(int, int) override {}
    void AttachDepth(int) override {}
};

// A framebuffer's identity: colour count, colour surfaces (only the first count
// matter), depth surface and cube face (-1 none).
struct FramebufferKeyGLES30
{
    int colorCount = 0;
    RenderSurfaceGLES30* colors[4] = {};
    RenderSurfaceGLES30* depth = nullptr;
    int face = -1;

    bool References(const RenderSurfaceGLES30* surface) const;
};

struct FramebufferKeyGLES30Less
{
    bool operator()(const FramebufferKeyGLES30& a, const FramebufferKeyGLES30& b) const;
};

class FramebufferGLES30
{
public:
    // Wraps an existing name (not deleted here), or makes the framebuffer and
    // attaches the key's surfaces; GL_FRAMEBUFFER keeps its binding.
    FramebufferGLES30(const FramebufferKeyGLES30& key, int existingName);
    ~FramebufferGLES30();
    FramebufferGLES30(const FramebufferGLES30&) = delete;
    FramebufferGLES30& operator=(const FramebufferGLES30&) = delete;

    unsigned GetName() const { return m_Name; }
    const FramebufferKeyGLES30& GetKey() const { return m_Key; }
    RenderSurfaceGLES30* GetColorAttachment(int index) const;
    RenderSurfaceGLES30* GetDepthAttachment() const { return m_Key.depth; }
    // The first colour attachment with storage (not a dummy), -1 when none.
    int FindFirstColorAttachment() const;
    bool HasColorAttachment() const { return FindFirstColorAttachment() >= 0; }
    // The context is gone: nothing is deleted.
    void Forget() { m_Name = 0; }
    // The application's framebuffer takes this key (ours, if any, is deleted).
    void Wrap(unsigned name);

private:
    unsigned m_Name;
    bool m_Owned;
    FramebufferKeyGLES30 m_Key;
};

class FramebufferCacheGLES30
{
public:
    FramebufferCacheGLES30() = default;
    ~FramebufferCacheGLES30() { Clear(); }
    FramebufferCacheGLES30(const FramebufferCacheGLES30&) = delete;
    FramebufferCacheGLES30& operator=(const FramebufferCacheGLES30&) = delete;

    // The framebuffer of the key, made on first use (wrapping the name when one
    // is given, -1 for none).
    FramebufferGLES30* GetFramebuffer(const FramebufferKeyGLES30& key, int existingName = -1);
    // Single-sample render buffer of the format and size, made on first use.
    RenderBufferGLES30* GetRenderBuffer(unsigned internalFormat, int width, int height);
    // The framebuffer of cached render buffers of these formats (0: none) and size.
    FramebufferGLES30* GetScratchFramebuffer(unsigned colorFormat, unsigned depthFormat, int width, int height);
    // Deletes every framebuffer that uses the surface.
    void RemoveSurface(const RenderSurfaceGLES30* surface);
    void Clear();
    // The context is gone: every record goes without GL calls.
    void ForgetAll();
    // Framebuffers the application registered before a GLES 3 device existed.
    void AdoptPendingRegistrations();

    int GetFramebufferCount() const { return int(m_Framebuffers.size()); }
    int GetRenderBufferCount() const { return int(m_RenderBuffers.size()); }

private:
    std::map<FramebufferKeyGLES30, std::unique_ptr<FramebufferGLES30>, FramebufferKeyGLES30Less> m_Framebuffers;
    std::map<std::tuple<unsigned, int, int>, std::unique_ptr<RenderBufferGLES30>> m_RenderBuffers;
};

// Binding for drawing: draw buffers of the present colour attachments and
// invalidation of the marked ones.
void BindFramebufferGLES30(FramebufferGLES30& framebuffer);
// The platform's back-buffer framebuffer, found in the cache by the surfaces
// the application set (the window system's, name 0, when it set none).
void BindDefaultFramebufferGLES30(FramebufferCacheGLES30* cache);
unsigned GetDefaultFramebufferNameGLES30(FramebufferCacheGLES30* cache);

// Format helpers: render-texture format -> sized colour format (GL_RGBA8 past the
// table); depth format 0-2 -> shadow-map texture or depth-stencil render buffer format.
unsigned GetColorFormatGLES30(int format);
unsigned GetDepthTextureFormatGLES30(int depthFormat);
unsigned GetDepthRenderbufferFormatGLES30(int depthFormat);
// The format and type glTexImage2D takes for a sized internal format (0, 0 when unknown).
void GetTexImageFormatAndTypeGLES30(unsigned internalFormat, unsigned& format, unsigned& type);
// The sized colour format of the bound framebuffer's colour bits (0 when none fits).
unsigned GetBackBufferColorFormatGLES30();

// The device constructor's back-buffer surfaces (process-wide).
RenderSurfaceGLES30* CreateBackBufferColorDummyGLES30();
RenderSurfaceGLES30* CreateBackBufferDepthDummyGLES30();
// The device that made them goes.
void ForgetBackBufferDummiesGLES30(const RenderSurfaceGLES30* color, const RenderSurfaceGLES30* depth);

// Entry points of the application layer for its own GL objects.
RenderSurfaceHandle CreateExternalColorSurfaceGLES30(RenderSurfaceHandle surface, unsigned texture, unsigned renderbuffer,
                                                     int width, int height, bool color32Bit, int samples, bool backBuffer);
RenderSurfaceHandle CreateExternalDepthSurfaceGLES30(RenderSurfaceHandle surface, unsigned texture, unsigned renderbuffer,
                                                     int width, int height, bool depth24Bit, int samples, bool backBuffer);
void DestroyExternalColorSurfaceGLES30(RenderSurfaceHandle handle);
void DestroyExternalDepthSurfaceGLES30(RenderSurfaceHandle handle);
// The pair is drawn through the application's framebuffer (kept for a device
// made later when none exists yet).
void RegisterExternalFramebufferGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth, unsigned framebuffer);
// The pair's framebuffer becomes the back buffer; the AndBind form binds it too.
void SetBackBufferSurfacesGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth);
void SetBackBufferSurfacesAndBindGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth);
