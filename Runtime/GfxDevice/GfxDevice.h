// The abstract graphics device every renderer talks to, with the state and
// behaviours its base gives all concrete devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/ShaderProperties/ShaderValues.h"

class GpuProgram;
struct CreateGpuProgramOutput;
class VBO;
class DynamicVBO;
class RenderTexture;
struct VertexStreamSource;
struct ImageReference;
namespace Tintscript
{
class PropertySheet;
}
class GPUSkinningInfo;
class ComputeProgram;
class GpuProgramParameters;
class ShaderChannelBinding;

// The shader system's record of one program kind of a pass: the program, its
// parameters per fog mode (0-3) and its vertex channel binding.
struct ProgramKindEntry
{
    GpuProgram* program = nullptr;
    GpuProgramParameters* parameters[4] = {};
    ShaderChannelBinding* channels = nullptr;
};

// A device-owned colour or depth surface of a render texture (or the back buffer).
struct RenderSurfaceBase
{
    TextureID textureID = 0;
    int width = 0;
    int height = 0;
    int samples = 1;
    int depth = 1;
    int dimension = 2;
    int format = 0;
    uint32_t flags = 0;
    bool colorSurface = true;
    bool backBuffer = false;

    // The description a device's Create*Surface was given.
    void Describe(TextureID id, int w, int h, int sampleCount, int volumeDepth, int dim, int fmt, uint32_t createFlags,
                  bool color)
    {
        textureID = id;
        width = w;
        height = h;
        samples = sampleCount;
        depth = volumeDepth;
        dimension = dim;
        format = fmt;
        flags = createFlags;
        colorSurface = color;
    }
};
typedef RenderSurfaceBase* RenderSurfaceHandle;

// Pending material values (4-byte words) and textures, as a property block gives them.
struct GfxMaterialProperties
{
    // One property: its ID, value kind (1 vector, 4 matrix), a texture dimension
    // (not 0 for a texture, whose ID is then the word at the value index) and
    // where its value starts in the words.
    struct Entry
    {
        int32_t nameID = -1;
        uint8_t kind = 1;
        uint8_t textureDimension = 0;
        int32_t valueIndex = 0;
    };
    std::vector<Entry> entries;
    std::vector<uint32_t> values;
    std::vector<TextureID> textures;
};

// One fixed-function texture stage as a shader pass describes it.
struct TextureCombinerStage
{
    int textureNameID = -1;
    int textureNameExtra = 0;
    uint32_t colorCombiner = 0;
    uint32_t alphaCombiner = 0;
    // The stage's constant colour: one vector property, or per component a literal
    // or a float property; set only when the source gives one.
    ShaderVectorValue constantColor;
    bool hasConstantColor = false;
};

// A device's fixed-function texture stages; the stages stay the caller's.
struct TextureCombiners
{
    int count = 0;
    const TextureCombinerStage* stages = nullptr;
};

enum ImmediateShapeKind
{
    kImmediateShapeBox = 0,
    kImmediateShapeSphere = 1,
};

enum
{
    kStaticBatchIndexCapacity = 0x18000 / 2
}; // 49,152 16-bit indices

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();

    virtual void InvalidateState() = 0;
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    virtual void SetMaxBufferedFrames(int frames) { m_MaxBufferedFrames = frames; }
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable);
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }

    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    // The Record* forms are written into a display list while one is recorded:
    // values that come from properties are noted there, so every play takes
    // their values of the moment. Only the client device records.
    virtual void RecordSetBlendState(const DeviceBlendState* state, const ShaderFloatValue& alphaRef,
                                     const Tintscript::PropertySheet* sheet);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // World matrix, then normalisation mode type & 3 and negative scale (type >> 2) & 1.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int type);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetWorldViewMatrix(Matrix4x4f& out) const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    virtual void SetInverseScale(float invScale);
    virtual void SetNormalizationBackface(int mode, bool backface) = 0;
    virtual void SetFixedFunctionLighting(bool on, bool separateSpecular, int colorMaterial) = 0;
    virtual void RecordSetFixedFunctionMaterial(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse,
                                                const ShaderVectorValue& specular, const ShaderVectorValue& emissive,
                                                const ShaderFloatValue& shininess, const Tintscript::PropertySheet* sheet);
    virtual void SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                          const float emissive[4], float shininess) = 0;
    virtual void RecordSetColor(const ShaderVectorValue& color, const Tintscript::PropertySheet* sheet);
    virtual void SetColor(const float color[4]) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual GfxRect GetViewport() const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual GfxRect GetScissorRect() const = 0;

    virtual void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension, float bias) = 0;
    virtual void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) = 0;
    virtual void SetMaterialProperties(const GfxMaterialProperties& properties);
    // Null when the stages cannot be expressed (too many for the device).
    virtual TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerStage* stages,
                                                     const Tintscript::PropertySheet* sheet);
    virtual void DeleteTextureCombiners(TextureCombiners*& combiners);
    virtual void SetTextureCombiners(TextureCombiners* combiners, const Tintscript::PropertySheet* sheet) {}
    virtual GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
    // The programs of a pass, one entry per stage (null: none), with their
    // parameter records, whose values are taken from the sheet.
    virtual void SetShadersMainThread(ProgramKindEntry* const programs[kShaderTypeCount],
                                      const Tintscript::PropertySheet* properties) = 0;
    virtual bool IsShaderActive(ShaderType stage) const = 0;
    // Destroys a per-program parameter object (null is ignored).
    virtual void DestroyShaderParameters(GpuProgramParameters* parameters) = 0;
    // Deletes the program (null is ignored) and clears the pointer.
    virtual void DestroySubProgram(GpuProgram*& program);
    virtual void SetConstantBufferInfo(int, int) {}

    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;
    virtual void RecordEnableFog(int fogMode, const ShaderFloatValue& start, const ShaderFloatValue& end,
                                 const ShaderFloatValue& density, const ShaderVectorValue& color,
                                 const Tintscript::PropertySheet* sheet);
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    // Every implementation registers the new buffer (RegisterVertexBuffer) and
    // unregisters it on delete.
    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    virtual DynamicVBO& GetDynamicVBO() = 0;

    virtual void BeginSkinning(int maxSkinCount);
    virtual bool SkinMesh(const SkinMeshInfo& info, VBO* vbo);
    virtual void EndSkinning();
    // GPU skinning: a device without it gives no object. The last flag marks
    // the pass's last skinned mesh, which runs the queued skinning.
    virtual GPUSkinningInfo* CreateGPUSkinningInfo() { return nullptr; }
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo*) {}
    virtual void SkinOnGPU(GPUSkinningInfo*, bool) {}
    virtual void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const void*, bool) {}
    virtual void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) {}

    virtual bool BeginStaticBatching(const ChannelAssigns& channels, int topology);
    // False (reported, nothing appended) when the sub-mesh would pass the index limit.
    virtual bool StaticBatchMesh(unsigned firstVertex, unsigned vertexCount, const uint16_t* indices, unsigned firstIndexByte,
                                 unsigned indexCount);
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType);
    virtual bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, int maxVertices, int maxIndices,
                                      int topology);
    virtual bool DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices, int firstVertex, int vertexCount,
                                  const uint16_t* indices, int firstIndex, int indexCount);
    virtual int DynamicBatchSprite(const Matrix4x4f& matrix, const void* spriteVertices, int vertexCount, const uint16_t* indices,
                                   int indexCount, ColorRGBA32 color);
    virtual void EndDynamicBatching(int transformType);
    virtual void AddBatchingStats(int primitives, int vertices, int drawCalls);

    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                         int dimension, int format, uint32_t createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, int dimension,
                                                         int depthFormat, uint32_t createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face) = 0;
    virtual void SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                                           int face, uint32_t flags);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    virtual void MarkActiveSurfacesRestoreExpected() {}
    virtual void MarkSurfaceRestoreExpected(RenderSurfaceHandle) {}
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() const { return m_BackBufferColor; }
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() const { return m_BackBufferDepth; }
    virtual void SetBackBufferColorSurface(RenderSurfaceHandle surface) { m_BackBufferColor = surface; }
    virtual void SetBackBufferDepthSurface(RenderSurfaceHandle surface) { m_BackBufferDepth = surface; }
    virtual bool IsRenderTargetConfigValid(int width, int height, int colorFormat, int depthFormat) const;
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) = 0;

    // Process-wide, first value 1, never reused.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID) {}
    virtual TextureID RegisterNativeTexture(TextureID native) const { return native; }
    virtual void UpdateExternalTexture(TextureID texture, NativeTextureHandle native);
    virtual void DeleteTexture(TextureID texture) = 0;
    // Sampler settings: filter 0 point, 1 bilinear, 2 trilinear; wrap 0 repeat, 1 clamp.
    virtual void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                                  int colorSpace) = 0;
    virtual void SetTextureName(TextureID texture, const char* name) = 0;
    // Level data follows level 0 in the source format; colour space 1 or 2 asks for sRGB.
    virtual void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                                 int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode,
                                 int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                        int width, int height, int format, int colorSpace) = 0;
    // Six faces (+X, -X, +Y, -Y, +Z, -Z), each faceDataSize bytes with its levels.
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format,
                                   int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                                 int format, int mipCount, uint32_t uploadFlags) = 0;
    // Tile size of the new sparse texture; the base has no tiles (1 by 1).
    virtual SparseTileSize CreateSparseTexture(TextureID, int, int, int, int, int) { return SparseTileSize{1, 1}; }
    virtual void UploadSparseTextureTile(TextureID, int, int, int, const uint8_t*, int, int) {}

    virtual bool PresentsAtEndOfFrame() const { return true; }
    // The same question under the name the devices answer it by.
    bool IsReadyToRender() const { return PresentsAtEndOfFrame(); }
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrameWithParams(const void*) { PresentFrame(); }
    virtual bool IsValidState() const = 0;
    virtual bool HandleInvalidState() { return true; }
    // Reserved slots: no device gives them behaviour.
    virtual void ReservedHookA(int) {}
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t) {}
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // A box (0) or a dodecahedron (1) through the immediate operations.
    virtual void ImmediateShape(float x, float y, float z, float size, int shape);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(int topology) = 0;
    virtual void ImmediateEnd() = 0;

    // 8-bit RGBA of the frame buffer, bottom row first.
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    // Reads the current target into the image at (destX, destY), converting to its format.
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                       int height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void ReservedHookB(int) {}

    virtual bool IsPositionRequiredForTexGenUnit(int unit) const = 0;
    virtual bool IsNormalRequiredForTexGenUnit(int unit) const = 0;
    virtual bool IsPositionRequiredForTexGen() const = 0;
    virtual bool IsNormalRequiredForTexGen() const = 0;
    virtual void ReservedHookC(int) {}

    virtual void ResetFrameStats() { m_Stats.ResetFrameCounters(); }
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveStats() { m_SavedStats.CopyFrameData(m_Stats); }
    virtual void RestoreStats() { m_Stats.CopyFrameData(m_SavedStats); }
    virtual void SyncFrameStats() {}
    virtual int GetCurrentTargetWidth() const { return 0; }
    virtual int GetCurrentTargetHeight() const { return 0; }
    virtual void ReservedHookD(int) {}
    virtual void ReservedHookE(int) {}
    virtual void ReloadResources() = 0;
    virtual int GetDefaultRTFormat() const { return 0; }
    virtual int GetDefaultHDRRTFormat() const { return 2; }
    virtual void* GetNativeDevicePointer() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID) { return nullptr; }
    // The native handle registered for the ID; 0 when none.
    virtual NativeTextureHandle GetNativeTextureID(TextureID texture) const;
    // Bytes the device's textures take (render textures not included; the
    // statistics count those); 0 on a device that does not count them.
    virtual int64_t GetTextureMemoryBytes() const { return 0; }
    // Drops the ID from the texture-ID map (devices deleting their native texture).
    void EraseNativeTexture(TextureID texture);
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID) {}
    // Runs the native plug-in event dispatcher (SetPluginEventDispatcher) with the ID.
    virtual void IssuePluginEvent(int eventID);
    // Compute: the base (and every GLES device) has none of it.
    virtual void SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
    virtual void GetComputeBufferData(ComputeBufferID, void*, size_t) {}
    virtual void CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) {}
    virtual void SetRandomWriteTargetTexture(int, TextureID) {}
    virtual void SetRandomWriteTargetBuffer(int, ComputeBufferID) {}
    virtual void ClearRandomWriteTargets() {}
    virtual ComputeProgram* CreateComputeProgram(const uint8_t*, size_t) { return nullptr; }
    virtual void DestroyComputeProgram(ComputeProgram*&) {}
    // Constant buffers of a dispatch, sizes in bytes; the base makes none and
    // answers handle 0 for each.
    virtual void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers);
    virtual void DestroyComputeConstantBuffers(int, const ComputeBufferID*) {}
    virtual void CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) {}
    virtual void DestroyComputeBuffer(ComputeBufferID) {}
    // Buffers, the mask of those to bind, the data and per buffer its size, its
    // offset into the data and its bind point.
    virtual void UpdateComputeConstantBuffers(int, const ComputeBufferID*, uint32_t, size_t, const uint8_t*, const uint32_t*,
                                              const uint32_t*, const int*)
    {
    }
    // The resources of a dispatch: textures with their bind points, packed samplers
    // (bind point | sampler << 16), input buffers with their bind points, and
    // outputs (buffer or texture, bind point with bit 31 set for a texture).
    virtual void UpdateComputeResources(int textureCount, const uint32_t* textures, const int32_t* textureBindPoints,
                                        int samplerCount, const uint32_t* samplers, int inputCount, const uint32_t* inputBuffers,
                                        const int32_t* inputBindPoints, int outputCount, const uint32_t* outputBuffers,
                                        const uint32_t* outputTextures, const uint32_t* outputBindPoints)
    {
    }
    virtual void DispatchComputeProgram(ComputeProgram*, int, int, int) {}
    virtual void DrawNullGeometry(int, int, int) {}
    virtual void DrawNullGeometryIndirect(int, ComputeBufferID, uint32_t) {}
    virtual void SetStereoTarget(int) {}
    virtual int ReservedQueryA() const { return 0; }
    // A camera's platform handle, passed on when the platform accepts such
    // handles; the base takes none (0).
    virtual int SetCameraPlatformHandle(const void*) { return 0; }

    // Base state.
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    // The builtin values as property resolution reads them (vectors, matrices and
    // the builtin textures' environments).
    const Tintscript::BuiltinPropertyValues& GetBuiltinPropertyValues() const { return m_BuiltinPropertyValues; }
    Tintscript::TexEnv& GetBuiltinTexEnv(int index) { return m_BuiltinTexEnvs[index]; }
    // Devices driven through prepared programs and parameter buffers answer themselves.
    virtual class GfxThreadableDevice* AsThreadableDevice() { return nullptr; }
    // Which of a program's per-variant parameter sets draws use now (the GLES
    // devices: the fog mode); 0 for devices without variants.
    virtual int GetProgramVariantIndex() const { return 0; }
    int GetRenderer() const { return m_Renderer; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    // A display list is being recorded: callers use the Record* forms.
    bool IsRecording() const { return m_IsRecording; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    // 0 none, 1 16-bit, 2 24-bit.
    int GetBackBufferDepthFormat() const { return m_BackBufferDepthFormat; }
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* rt) { m_ActiveRenderTexture = rt; }
    const GfxMaterialProperties& GetPendingMaterialProperties() const { return m_PendingProperties; }
    const BuiltinInstanceParams& GetInstanceParams(int stage) const { return *m_StageInstanceParams[stage]; }

    // The device's vertex buffers, for registration and the walks after a lost context.
    void RegisterVertexBuffer(VBO& vbo);
    static void UnregisterVertexBuffer(VBO& vbo);
    void RecreateVertexBuffers();
    void ResetVertexBuffers();
    int CountVertexBuffers() const;

    // Monotonic ticks in nanoseconds for batch and frame times; tests step their own.
    typedef uint64_t (*TickSource)();
    static void SetTickSource(TickSource source);
    static uint64_t GetTicks();

protected:
    // Clears statistics, frame flag, switches, active texture, invert flag and
    // back-buffer depth format; points the stage tables at the device's own slots.
    void ResetBaseState();

    BuiltinShaderParamValues m_BuiltinParamValues;
    Tintscript::TexEnv m_BuiltinTexEnvs[BuiltinShaderParamNames::kTexEnvCount];
    Tintscript::BuiltinPropertyValues m_BuiltinPropertyValues;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    bool m_IsRecording = false;
    bool m_DeviceSwitchA;
    bool m_DeviceSwitchB;
    RenderTexture* m_ActiveRenderTexture;
    const BuiltinInstanceParams* m_StageInstanceParams[kShaderTypeCount];
    BuiltinInstanceParams m_OwnInstanceParams;
    GfxMaterialProperties m_PendingProperties;
    bool m_InvertProjectionMatrix;
    int m_Renderer;
    bool m_UsesOpenGLTextureCoords;
    bool m_DeviceSwitchC;
    int m_MaxBufferedFrames;
    int m_BackBufferDepthFormat;
    RenderSurfaceHandle m_BackBufferColor;
    RenderSurfaceHandle m_BackBufferDepth;

private:
    struct BatchState;
    VBO* m_VertexBufferList;
    BatchState* m_Batch;
    uint16_t* m_StaticBatchIndices;
};

// A device that a render worker thread can drive (the GLES and Metal devices).
class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice* AsThreadableDevice() override { return this; }
    // Programs reach a threadable device through SetShadersThreadable: misuse is reported.
    void SetShadersMainThread(ProgramKindEntry* const programs[kShaderTypeCount],
                              const Tintscript::PropertySheet* properties) override;
    // The worker announces itself when it starts driving the device.
    virtual void SetWorkerThreadActive(bool) {}
    // Every combiner a stage can hold is expressed by the devices' generated programs.
    virtual bool IsCombineModeSupported(uint32_t) const { return true; }
    bool IsCombinerSupported(uint32_t combiner) const { return IsCombineModeSupported(combiner); }
    // Resolves each stage's texture and constant colour from the sheet, then binds
    // them through SetTextureCombinersThreadable.
    void SetTextureCombiners(TextureCombiners* combiners, const Tintscript::PropertySheet* sheet) override;
    // Binds fixed-function stages from resolved data (one binding and one colour per stage).
    virtual void SetTextureCombinersThreadable(TextureCombiners* combiners, const TexEnvBinding* bindings, const Vector4f* colors)
    {
    }
    // Binds the programs per stage with their parameter objects and packed
    // parameter values (each buffer holds its parameters' GetValuesSize bytes).
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                      GpuProgramParameters* const parameters[kShaderTypeCount],
                                      const uint8_t* const values[kShaderTypeCount])
    {
    }
    // Makes the entry's parameters for the fog mode ready; the answer is the
    // device's (the fog mode whose program variant exists on GLES); the base has
    // nothing to make and answers 0.
    virtual int CreateShaderParameters(ProgramKindEntry&, int) { return 0; }
    // Binds a native texture to a texture ID in a device's own table; 0 when it has none.
    virtual int SetNativeTextureForID(TextureID, NativeTextureHandle) { return 0; }
};

// Fills the four builtin vectors of light `index` from a light and the view matrix
// held in the device's builtin block.
void SetLightBuiltinValues(GfxDevice& device, int index, const GfxVertexLight& light);
// Binds one texture unit for the fragment stage, with its texture transform for units 0-7.
void SetTextureForUnit(GfxDevice& device, int unit, int samplerUnit, const TexEnvBinding& binding);
// The projection in the convention of the graphics interface: unchanged for OpenGL
// style; otherwise row 1 negated when invertY, and depth mapped from -1..1 to 0..1.
// The native plug-in event dispatcher of the platform; null runs nothing.
typedef void (*PluginEventDispatcher)(int eventID);
void SetPluginEventDispatcher(PluginEventDispatcher dispatcher);

// The shared step of every ReloadResources: bit 4 re-uploads textures, bit 2
// reloads shaders, bit 1 releases render textures, in that order, each through the
// slot of its module (absent or empty slots are skipped).
enum
{
    kReloadRenderTextures = 1,
    kReloadShaders = 2,
    kReloadTextures = 4,
};
typedef void (*GraphicsResourceReloader)();
HookSlot<GraphicsResourceReloader>& TextureReloaderSlot();       // "textures"
HookSlot<GraphicsResourceReloader>& ShaderReloaderSlot();        // "shaders"
HookSlot<GraphicsResourceReloader>& RenderTextureReloaderSlot(); // "rendertextures"
void ReloadGraphicsResources(int flags);

void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool openGLStyle, bool invertY);
