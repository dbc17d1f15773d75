// The OpenGL ES 2.0 device: render targets bound when something draws, clears
// or reads, render surfaces with a framebuffer cache, texture binding and
// upload, screenshots, read-back and grabs (the state both GLES devices keep is
// GfxDeviceGLES's).
#pragma once

#include <memory>
#include <vector>
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevices/gles/ImmediateGLES.h"
#include "Runtime/GraphicsDevices/gles/ImmediateGLES20.h"

// A colour or depth surface: a texture or a renderbuffer.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    unsigned textureName = 0;
    unsigned renderbuffer = 0;
    // The names belong to the platform layer (display surfaces): never deleted here.
    bool external = false;
    bool packedDepthStencil = false;
    // Cleared when first bound (set for the back buffer at the start of a frame).
    bool clearPending = false;
    // Contents given up: not stored when the targets next change.
    bool discardPending = false;
};

// Surface creation flags.
enum
{
    kSurfaceMipmaps = 2,
    kSurfaceSRGB = 4,
    kSurfaceShadowCompare = 8,
    kSurfaceAutoMipmaps = 128,
};

class GfxDeviceGLES20 : public GfxDeviceGLESImmediate<GLES20ImmediateData>
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    // Plug-ins draw into the bound framebuffer: the pending targets are bound
    // first, and every cache is forgotten afterwards.
    void BeforePluginRender() override { ApplyRenderTargets(); }
    void AfterPluginRender() override { InvalidateState(); }
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;

    void SetViewport(int x, int y, int width, int height) override;
    void SetScissorRect(int x, int y, int width, int height) override;

    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension, float bias) override;

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                 int dimension, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, int dimension,
                                                 int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override { return index == 0 ? m_ActiveColor : nullptr; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                          int colorSpace) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format,
                         int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width,
                                int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format,
                           int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t) override;
    int GetFramebufferCacheSize() const { return int(m_Framebuffers.size()); }
    // Draws the pair through a framebuffer the platform layer made (not deleted here).
    // Drops the framebuffers made for a surface and unbinds it; the surface stays.
    void ForgetRenderSurface(RenderSurfaceHandle surface);
    void RegisterExternalFramebuffer(RenderSurfaceHandle color, RenderSurfaceHandle depth, unsigned framebuffer);
    // The platform's display pair becomes the back buffer (null: the device's own
    // surface) and the active target, cleared when first bound; the default frame
    // buffer counts as captured from then on.
    void SetBackBufferSurfacesAndActivate(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    // A platform surface about to go: the device's own surface stands in for it
    // as the back buffer.
    void ForgetBackBufferSurface(RenderSurfaceHandle surface);

    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;

    // Mode 0 triangles, 1 triangle strip, 2 quads, 3 lines. A batch reaching
    // 2044 vertices at a primitive boundary is drawn and a new one begun.
    void ImmediateEnd() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    // Binds the pending targets, publishes the fixed-function values, binds the
    // current program (or the generated fixed-function one), uploads the builtin
    // matrices it uses and applies the pending property block.
    void BeforeDrawCall() override;
    int GetCurrentTargetWidth() const override { return m_TargetWidth; }
    int GetCurrentTargetHeight() const override { return m_TargetHeight; }
    void ReloadResources() override;
    // The active colour surface's format (else the back buffer's) when it is a
    // supported render-texture format, else 0; HDR: 2 when supported.
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    // Render-texture format of the default frame buffer from its colour bits.
    int GetBackBufferColorFormat() const;

    // Size of the default frame buffer (from the platform context).
    void SetBackBufferSize(int width, int height);
    // Binds the active target set, viewport and scissor when they are pending, and
    // runs the clears the newly bound surfaces still owe.
    void ApplyRenderTargets();
    bool AreRenderTargetsApplied() const { return m_TargetsApplied; }
    // The frame buffer bound for the back buffer (read from GL on first use).
    unsigned GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }

private:
    unsigned GetFramebuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int mip = 0, int face = 0);
    void CaptureDefaultFramebuffer();
    void BindActiveFramebuffer();
    void DiscardBackBufferDepth();
    // Discards attachments of the bound framebuffer: bit 1 colour, 2 depth and stencil.
    void DiscardAttachments(int which);
    void RunPendingDiscards();
    void FinishBeforeReupload(TextureID texture);

    bool m_FinishedThisFrame = false;
    bool m_VertexBuffersMissingReported = false;

    // The last rectangles given, bound again whenever the targets are applied.
    GfxRect m_ViewportCache{}, m_ScissorCache{};
    RenderSurfaceHandle m_ActiveColor;
    RenderSurfaceHandle m_ActiveDepth;
    // What GL has bound; applied lags active until something draws, clears or reads.
    bool m_TargetsApplied = false;
    RenderSurfaceHandle m_AppliedColor = nullptr;
    RenderSurfaceHandle m_AppliedDepth = nullptr;
    bool m_DefaultFramebufferCaptured = false;
    unsigned m_DefaultFramebuffer = 0;
    int m_BackBufferColorFormat = 0;
    int m_TargetWidth, m_TargetHeight;
    int m_ActiveMip = 0, m_ActiveFace = 0;
    int m_BackBufferWidth, m_BackBufferHeight;
    struct FramebufferEntry
    {
        RenderSurfaceGLES* color;
        RenderSurfaceGLES* depth;
        int mip;
        int face;
        unsigned framebuffer;
        bool external;
    };
    std::vector<FramebufferEntry> m_Framebuffers;
    std::unique_ptr<RenderSurfaceGLES> m_BackBufferColorSurface, m_BackBufferDepthSurface;
    std::unique_ptr<DynamicVBO> m_DynamicVBO;
};

// Render-texture format of a frame buffer with these colour bits: 5 for 4/4/4/4,
// 6 for 5/5/5/1, 4 for 5/6/5/0, else 0.
int RenderTextureFormatForColorBits(int red, int green, int blue, int alpha);

struct GfxCapabilitiesGLES;
// Probes which render-texture formats make complete framebuffers.
void DetectRenderTextureFormatsGLES2(GfxCapabilitiesGLES& caps);

// Registers the GLES 2.0 device for renderer type 8 and its program kind; the
// platform layer makes its GL context current before the device is created.
void RegisterGfxDeviceGLES20();
