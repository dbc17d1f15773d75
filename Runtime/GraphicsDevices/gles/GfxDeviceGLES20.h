// The OpenGL ES 2.0 device: GL state with redundant-call filtering, transforms,
// lighting, material and fog records, render surfaces with a framebuffer cache,
// and screenshots, read-back and grabs.
#pragma once

#include <memory>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxRenderStateCache.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionProgramGLES.h"

class GlslGpuProgramGLES;
class GpuProgramParameters;
struct GLES20ImmediateData;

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

class GfxDeviceGLES20 : public GfxThreadableDevice
{
public:
    enum { kTextureUnitCount = 32 };

    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    // Plug-ins draw into the bound framebuffer: the pending targets are bound
    // first, and every cache is forgotten afterwards.
    void BeforePluginRender() override { ApplyRenderTargets(); }
    void AfterPluginRender() override { InvalidateState(); }
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool) override {}

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return m_States.CreateBlendState(state); }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override { return m_States.CreateDepthState(state); }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { return m_States.CreateStencilState(state); }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { return m_States.CreateRasterState(state); }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_BuiltinParamValues.GetMatrix(kShaderMatView); }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetNormalizationBackface(int mode, bool backface) override;
    void SetFixedFunctionLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    GfxRect GetViewport() const override { return m_Viewport; }
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    GfxRect GetScissorRect() const override { return m_Scissor; }

    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension, float bias) override;
    void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
    // Null when the stages and the three fixed attributes would not fit the vertex inputs.
    TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerStage* stages, const Tintscript::PropertySheet* sheet) override;
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const TexEnvBinding* bindings, const Vector4f* colors) override;
    const TextureUnitState& GetTextureUnit(int unit) const { return m_TextureUnits[unit]; }
    int GetActiveTextureUnit() const { return m_ActiveTextureUnit; }
    bool IsShaderActive(ShaderType stage) const override;
    // A GLSL program of the GLES kind in the vertex slot becomes the current
    // program with a copy of its values; anything else leaves fixed function.
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override;
    // Builds the entry program's variant for the fog mode with the mode's
    // parameters (mode 0's for a negative mode); the fog mode built, else 0.
    int CreateShaderParameters(ProgramKindEntry& entry, int fogMode) override;
    void DestroyShaderParameters(GpuProgramParameters* parameters) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    const GfxFogParams& GetFogParams() const { return m_Fog; }
    // Programs draw with the parameter set of the fog mode's variant.
    int GetProgramVariantIndex() const override { return m_Fog.mode; }
    int GetLightCount() const { return m_LightCount; }

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                 int dimension, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                 int dimension, int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override { return index == 0 ? m_ActiveColor : nullptr; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) override;
    void DeleteTexture(TextureID texture) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps, int colorSpace) override;
    void SetTextureName(TextureID, const char*) override {}
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format,
                         int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width,
                                int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format,
                           int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t) override;
    void* GetNativeTexturePointer(TextureID texture) override { return reinterpret_cast<void*>(uintptr_t(GetGLTextureName(texture))); }
    int GetTextureUnitsInUse() const { return m_UnitsInUse; }
    // The alpha test of the last blend state (function 0: none) and its reference.
    int GetAlphaTestFunc() const { return m_AlphaFunc; }
    float GetAlphaTestReference() const { return m_AlphaRef; }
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
    bool IsValidState() const override { return true; }
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // Mode 0 triangles, 1 triangle strip, 2 quads, 3 lines. A batch reaching
    // 2044 vertices at a primitive boundary is drawn and a new one begun.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(int mode) override;
    void ImmediateEnd() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height) override;
    // Binds the pending targets, publishes the fixed-function values, binds the
    // current program (or the generated fixed-function one), uploads the builtin
    // matrices it uses and applies the pending property block.
    void BeforeDrawCall() override;
    bool IsPositionRequiredForTexGenUnit(int unit) const override;
    bool IsNormalRequiredForTexGenUnit(int unit) const override;
    bool IsPositionRequiredForTexGen() const override { return m_TexGenPositionMask != 0 && m_Program == nullptr; }
    bool IsNormalRequiredForTexGen() const override { return m_TexGenNormalMask != 0 && m_Program == nullptr; }
    int GetCurrentTargetWidth() const override { return m_TargetWidth; }
    int GetCurrentTargetHeight() const override { return m_TargetHeight; }
    void ReloadResources() override;
    // The active colour surface's format (else the back buffer's) when it is a
    // supported render-texture format, else 0; HDR: 2 when supported.
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    // Render-texture format of the default frame buffer from its colour bits.
    int GetBackBufferColorFormat() const;

    // The program and parameters the next draw uses (draw preparation binds them).
    // The values are a packed stream of the parameters (PrepareValues); null takes
    // the builtin values only.
    void SetProgram(GlslGpuProgramGLES* program, GpuProgramParameters* params, const uint8_t* values = nullptr)
    {
        m_Program = program;
        m_ProgramParams = params;
        m_ProgramValues = values;
    }
    // Called after each present: the platform shows the frame on its displays.
    void SetPresentHandler(void (*handler)()) { m_PresentHandler = handler; }
    // Size of the default frame buffer (from the platform context).
    void SetBackBufferSize(int width, int height);
    // Platform hooks: making the app layer's context current on the calling thread
    // and making none current; asking whether the context was lost (-1 the query
    // failed, 0 no reload needed, 1 resources must be reloaded).
    void SetContextHandlers(void (*makeCurrent)(), void (*release)(), int (*queryReload)())
    {
        m_MakeContextCurrent = makeCurrent;
        m_ReleaseContext = release;
        m_QueryContextReload = queryReload;
    }
    // Binds the active target set, viewport and scissor when they are pending, and
    // runs the clears the newly bound surfaces still owe.
    void ApplyRenderTargets();
    bool AreRenderTargetsApplied() const { return m_TargetsApplied; }
    // The frame buffer bound for the back buffer (read from GL on first use).
    unsigned GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }
    // Native GL name of a texture ID (0 when none).
    unsigned GetGLTextureName(TextureID texture) const { return unsigned(GetNativeTextureID(texture)); }
    // The state the next fixed-function key is built from.
    FixedFunctionDeviceState GetFixedFunctionDeviceState() const;
    FixedFunctionProgramCache& GetFixedFunctionCache() { return m_FixedFunctionCache; }
    // The program the last draw preparation bound (0 when none).
    unsigned GetBoundProgramForDraw() const { return m_DrawProgram; }

private:
    unsigned GetFramebuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int mip = 0, int face = 0);
    void ApplyFrontFace();
    void ResetGLStateCaches();
    void CaptureDefaultFramebuffer();
    void BindActiveFramebuffer();
    void DiscardBackBufferDepth();
    // The fixed-function values the programs read, written to the builtin block
    // before each draw.
    void PublishFixedFunctionValues();
    // Discards attachments of the bound framebuffer: bit 1 colour, 2 depth and stencil.
    void DiscardAttachments(int which);
    void RunPendingDiscards();
    void FinishBeforeReupload(TextureID texture);
    void UpdateTexGenBits(int unit);
    // Chooses and binds the draw's program; answers its builtin location table.
    const BuiltinInstanceParams& BindProgramForDraw();
    void UploadBuiltinMatrices(const BuiltinInstanceParams& slots);

    TextureUnitState m_TextureUnits[kTextureUnitCount];
    int m_ActiveTextureUnit = -1;
    int m_UnitsInUse = 0;
    uint32_t m_TexGenPositionMask = 0, m_TexGenNormalMask = 0;
    bool m_FinishedThisFrame = false;
    bool m_VertexBuffersMissingReported = false;

    GfxRenderStateCache m_States;
    // GL-side caches (-1: unknown, the next set always reaches GL).
    int m_ColorMask, m_BlendEnabled, m_BlendFactors[4], m_BlendEquations[2];
    int m_CullMode, m_DepthTest, m_DepthFunc, m_DepthWrite;
    float m_PolygonOffset[2];
    int m_ScissorEnabled;
    int m_FrontFace;
    int m_AlphaFunc;
    float m_AlphaRef;
    int m_StencilRef;

    Matrix4x4f m_World, m_Projection;
    mutable Matrix4x4f m_WorldView;
    mutable unsigned m_TransformDirty;
    GfxRect m_Viewport, m_Scissor;
    // The last rectangles given, bound again whenever the targets are applied.
    GfxRect m_ViewportCache{}, m_ScissorCache{};
    bool m_UserBackface, m_NegativeScale;
    int m_NormalizationMode;
    bool m_Lighting, m_SeparateSpecular;
    int m_ColorMaterial;
    int m_LightCount;
    int m_LightTypes[kMaxSupportedVertexLights];
    // Ambient, diffuse, specular, emission.
    float m_MaterialColors[4][4];
    float m_Ambient[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float m_Shininess;
    float m_ConstantColor[4];
    GfxFogParams m_Fog;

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
    std::unique_ptr<GLES20ImmediateData> m_Immediate;
    FixedFunctionProgramCache m_FixedFunctionCache;
    // The last key and its program: runs of draws in one state skip the lookup.
    FixedFunctionState m_LastFixedFunctionKey{};
    FixedFunctionProgramGLES* m_LastFixedFunctionProgram = nullptr;
    UniformValueCache* m_DrawUniformCache = nullptr;
    unsigned m_DrawProgram = 0;

    GlslGpuProgramGLES* m_Program;
    GpuProgramParameters* m_ProgramParams;
    const uint8_t* m_ProgramValues = nullptr;
    // Values handed over by SetShadersThreadable, kept for the draws that follow.
    std::vector<uint8_t> m_ProgramValueCopy;
    void (*m_PresentHandler)() = nullptr;
    void (*m_MakeContextCurrent)() = nullptr;
    void (*m_ReleaseContext)() = nullptr;
    int (*m_QueryContextReload)() = nullptr;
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
