// The OpenGL ES 3.0 device: framebuffers bound as soon as render targets are
// set, resolves and read-back through framebuffer blits, pooled buffer objects,
// builtin matrices in uniform blocks, 3D textures and transform-feedback
// skinning. The state it shares with the 2.0 device is GfxDeviceGLES's.
#pragma once

#include <memory>
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevices/gles/ImmediateGLES.h"
#include "Runtime/GraphicsDevices/gles/ImmediateGLES30.h"

class DynamicGLES3VBO;
class FramebufferCacheGLES30;
class FramebufferGLES30;
class RenderSurfaceGLES30;
struct GfxCapabilitiesGLES;

class GfxDeviceGLES30 : public GfxDeviceGLESImmediate<GLES30ImmediateData>
{
public:
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    void InvalidateState() override;
    void BeforePluginRender() override {}
    void AfterPluginRender() override { InvalidateState(); }
    // Colour is dropped while a framebuffer without colour is active.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    // No GPU workarounds; no colour writes into a framebuffer without colour.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetViewport(int x, int y, int width, int height) override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void SetConstantBufferInfo(int id, int size) override;

    // Binds only when the unit does not hold the texture; 3D textures too.
    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension, float bias) override;
    // Sampling parameters on the texture object, which stays bound on unit 0.
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                          int colorSpace) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format,
                         int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width,
                                int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format,
                           int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format,
                         int mipCount, uint32_t uploadFlags) override;

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                 int dimension, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, int dimension,
                                                 int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    // Resolves the active framebuffer's depth into the depth surface's texture.
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    // The bound framebuffer's size, or the back buffer's: a clear of less than
    // all of it draws a quad instead.
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool last) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences, bool force) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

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
    // Publishes the fixed-function values, binds the current program (or the
    // generated fixed-function one), writes the builtin matrices it reads and
    // the pending property block, and uploads the changed uniform buffers.
    void BeforeDrawCall() override;
    void ReloadResources() override;

    const GLES30ImmediateData& GetImmediateData() const { return *m_Immediate; }
    // Null while the platform's default framebuffer is bound.
    FramebufferGLES30* GetActiveFramebuffer() const { return m_ActiveFramebuffer; }
    FramebufferCacheGLES30& GetFramebufferCache();
    // The application layer drops one of its surfaces: framebuffers using it go,
    // and the default framebuffer is bound when the active one used it.
    void ForgetSurface(RenderSurfaceGLES30* surface);
    // The platform's default framebuffer is bound and made current.
    void BindDefaultFramebuffer();

private:
    // The default framebuffer counts as multisampled (GL_SAMPLE_BUFFERS, GL_SAMPLES).
    bool IsDefaultFramebufferMultisampled() const;

    std::unique_ptr<DynamicGLES3VBO> m_DynamicVBO;
    std::unique_ptr<FramebufferCacheGLES30> m_FramebufferCache;
    FramebufferGLES30* m_ActiveFramebuffer = nullptr;
    std::unique_ptr<RenderSurfaceGLES30> m_BackBufferColorDummy, m_BackBufferDepthDummy;
};

// The limits the OpenGL ES 3.0 settings read (queried by the device; -1 for a
// query that left its value unset).
struct GLES3Limits
{
    int combinedTextureImageUnits = -1;
    int maxColorAttachments = -1;
    int maxTextureSize = 0;
    int maxCubeMapSize = 0;
    int maxRenderbufferSize = 0;
    int maxAnisotropy = 1;
    int maxUniformBlockSize = 0;
    int maxVertexUniformComponents = 0;
};
// The OpenGL ES 3.0 device's capability settings from the extension string and limits.
void ApplyGLES3CapabilitySettings(GfxCapabilitiesGLES& caps, const GLES3Limits& limits);
// The shared GLES 3 detection, then the device's own settings from GL's limits.
void DetectCapsGLES30(GfxCapabilitiesGLES& caps);

// Registers the GLES 3.0 device for renderer type 11 and its program kind; the
// platform layer makes its GL context current before the device is created.
void RegisterGfxDeviceGLES30();
