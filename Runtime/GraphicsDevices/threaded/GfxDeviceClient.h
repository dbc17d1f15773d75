// The client device: a GfxDevice in front of a real device that either calls
// the real device at once or turns each call into a command of a byte stream,
// which the render worker replays on the real device on its own thread; the
// same commands, written into a recording, become display lists.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GraphicsDevices/threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevices/threaded/CommandStream.h"
#include "Runtime/GraphicsDevices/threaded/ThreadedDisplayList.h"
#include "Runtime/GraphicsDevices/threaded/WorkerCommands.h"

class GfxDeviceWorker;
class ThreadedDynamicVBO;
class ThreadedVBO;

// Mode flags of CreateClientGfxDevice.
enum GfxClientDeviceFlags : uint32_t
{
    kGfxClientThreaded = 1,        // commands go to a worker with a thread of its own
    kGfxClientDeviceFlag = 2,      // passed on to the real device's creation
    kGfxClientDirect = 4,          // no client: the real device itself
    kGfxClientProcess = 8,         // the stream's reader is another process: no worker, no real device here
    kGfxClientNoWorkerThread = 16, // with kGfxClientThreaded: the worker runs on the threads that wait for it
};

enum
{
    kGfxClientDefaultStreamSize = 8388608,
    // Blocks of data travel through the stream in chunks of this size.
    kGfxClientStreamChunk = 4096,
    // A client-process read-back gives up after this long without an answer.
    kGfxClientReadbackTimeoutMs = 2000,
};

// The new device, or null (renderer without a real device). A stream size of 0
// means kGfxClientDefaultStreamSize; streamMemory is the caller's block of
// streamSize bytes in client-process mode (its head holds the two sides'
// position records).
GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags, uint32_t streamSize, void* streamMemory);
// How long a client-process read-back waits for the other side (tests shorten it).
void SetClientProcessReadbackTimeout(int milliseconds);

class GfxDeviceClient : public GfxDevice
{
public:
    GfxDeviceClient(bool threaded, bool clientProcess, uint32_t streamSize, void* streamMemory);
    ~GfxDeviceClient() override;

    void SetRealDevice(GfxDevice* device);
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker.get(); }
    bool IsThreaded() const { return m_Threaded; }
    // Calls are written as commands (threaded outside thread ownership, or recording).
    bool IsSerializing() const { return m_Serialize; }
    bool IsClientProcess() const { return m_ClientProcess; }
    StreamRingBuffer& GetCurrentStream() { return *m_CurrentStream; }
    // The stream shared with the worker (threaded and client-process modes).
    StreamRingBuffer& GetLiveStream() { return m_Contexts[0].stream; }
    DisplayListContext& GetCurrentContext() { return *m_CurrentContext; }

    // A data block into the current stream: above half the stream's size (and
    // outside a recording) in chunks, else in place.
    void WriteBufferData(const void* data, int32_t length);
    // Reads the other side's answer to the last request: chunks of chunkSize
    // until a short one. False when no answer came (client process: in time).
    bool ReadbackData(std::vector<uint8_t>& out, int32_t chunkSize);
    // Client-process mode: the capability record from the other side.
    void QueryGraphicsCaps();

    // Display lists. Recording does not nest: a second BeginRecording answers false.
    bool BeginRecording();
    bool EndRecording(ThreadedDisplayList** outList);
    bool IsRecordingList() const { return m_RecordingDepth != 0; }

    // Mirrors brought in line by display-list playback.
    void ClearFogRecord();
    void SetFogRecord(const GfxFogParams& fog);
    void SetShadersActive(const bool active[kShaderTypeCount]);
    const GfxFogParams& GetFogRecord() const { return m_Fog; }
    uint32_t GetTexGenPositionMask() const { return m_TexGenPositionMask; }
    uint32_t GetTexGenNormalMask() const { return m_TexGenNormalMask; }
    void UpdateTexGenMasks(int unit, int texGen);

    // Render-target restore tracking (tile-based targets): the client marks
    // what each surface holds.
    void SetSurfaceRestoreTracking(bool track) { m_TrackSurfaceRestore = track; }
    bool IsSurfaceRestoreTracking() const { return m_TrackSurfaceRestore; }

    // Blocks until the worker has executed every command written so far, when
    // the worker owns the real device; afterwards the calling thread may look
    // at real objects until it writes the next command.
    void SyncWithWorker();
    // Makes the parameters of the entry for the fog mode (waits for the worker).
    void CreateShaderParameters(ProgramKindEntry& entry, int fogMode);
    int GetPresentCount() const { return m_PresentCount; }
    bool IsPresentPending() const { return m_PresentPending; }
    int GetThreadOwnershipCount() const { return m_ThreadOwnershipCount; }

    // --- GfxDevice ---
    void InvalidateState() override;
    void BeforePluginRender() override {}
    void AfterPluginRender() override {}
    void SetMaxBufferedFrames(int frames) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    // The size of colour target 0 (else the depth target, else the back buffer)
    // as the client's records hold it. The base answer, 0, made every clear look
    // partial, so cameras cleared through a quad instead of the device.
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    void SetInvertProjectionMatrix(bool enable) override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void RecordSetBlendState(const DeviceBlendState* state, const ShaderFloatValue& alphaRef,
                             const Tintscript::PropertySheet* sheet) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_BuiltinParamValues.GetMatrix(kShaderMatView); }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_BuiltinParamValues.GetMatrix(kShaderMatProj); }
    void SetInverseScale(float invScale) override;
    void SetNormalizationBackface(int mode, bool backface) override;
    void SetFixedFunctionLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void RecordSetFixedFunctionMaterial(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse,
                                        const ShaderVectorValue& specular, const ShaderVectorValue& emissive,
                                        const ShaderFloatValue& shininess, const Tintscript::PropertySheet* sheet) override;
    void SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess) override;
    void RecordSetColor(const ShaderVectorValue& color, const Tintscript::PropertySheet* sheet) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    GfxRect GetViewport() const override { return m_Viewport; }
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    GfxRect GetScissorRect() const override { return m_ScissorRect; }

    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension, float bias) override;
    void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
    void SetMaterialProperties(const GfxMaterialProperties& properties) override;
    TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerStage* stages,
                                             const Tintscript::PropertySheet* sheet) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    void SetTextureCombiners(TextureCombiners* combiners, const Tintscript::PropertySheet* sheet) override;
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(ProgramKindEntry* const programs[kShaderTypeCount],
                              const Tintscript::PropertySheet* properties) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyShaderParameters(GpuProgramParameters* parameters) override;
    void SetConstantBufferInfo(int id, int size) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void RecordEnableFog(int fogMode, const ShaderFloatValue& start, const ShaderFloatValue& end, const ShaderFloatValue& density,
                         const ShaderVectorValue& color, const Tintscript::PropertySheet* sheet) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    void BeginSkinning(int maxSkinCount) override;
    bool SkinMesh(const SkinMeshInfo& info, VBO* vbo) override;
    void EndSkinning() override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool last) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences, bool force) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

    bool BeginStaticBatching(const ChannelAssigns& channels, int topology) override;
    bool StaticBatchMesh(unsigned firstVertex, unsigned vertexCount, const uint16_t* indices, unsigned firstIndexByte,
                         unsigned indexCount) override;
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType) override;
    bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, int maxVertices, int maxIndices,
                              int topology) override;
    bool DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices, int firstVertex, int vertexCount,
                          const uint16_t* indices, int firstIndex, int indexCount) override;
    int DynamicBatchSprite(const Matrix4x4f& matrix, const void* spriteVertices, int vertexCount, const uint16_t* indices,
                           int indexCount, ColorRGBA32 color) override;
    void EndDynamicBatching(int transformType) override;
    void AddBatchingStats(int primitives, int vertices, int drawCalls) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                 int dimension, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, int dimension,
                                                 int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face) override;
    void SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face,
                                   uint32_t flags) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void MarkActiveSurfacesRestoreExpected() override;
    void MarkSurfaceRestoreExpected(RenderSurfaceHandle surface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepthSurface; }
    bool IsRenderTargetConfigValid(int width, int height, int colorFormat, int depthFormat) const override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) override;

    TextureID RegisterNativeTexture(TextureID native) const override;
    void UpdateExternalTexture(TextureID texture, NativeTextureHandle native) override;
    void DeleteTexture(TextureID texture) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                          int colorSpace) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format,
                         int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width,
                                int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format,
                           int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format,
                         int mipCount, uint32_t uploadFlags) override;
    SparseTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                       int colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize,
                                 int pitch) override;

    bool PresentsAtEndOfFrame() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    // The record is 40 bytes (kPresentRecordSize), sent by value.
    void PresentFrameWithParams(const void* params) override;
    bool IsValidState() const override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(int topology) override;
    void ImmediateEnd() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;

    bool IsPositionRequiredForTexGenUnit(int unit) const override;
    bool IsNormalRequiredForTexGenUnit(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SyncFrameStats() override;
    void ReloadResources() override {}
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeDevicePointer() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    NativeTextureHandle GetNativeTextureID(TextureID texture) const override;
    int64_t GetTextureMemoryBytes() const override;

    void IssuePluginEvent(int eventID) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers) override;
    void DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t bindMask, size_t dataSize,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;
    void UpdateComputeResources(int textureCount, const uint32_t* textures, const int32_t* textureBindPoints, int samplerCount,
                                const uint32_t* samplers, int inputCount, const uint32_t* inputBuffers,
                                const int32_t* inputBindPoints, int outputCount, const uint32_t* outputBuffers,
                                const uint32_t* outputTextures, const uint32_t* outputBindPoints) override;
    void DispatchComputeProgram(ComputeProgram* program, int x, int y, int z) override;
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(int topology, ComputeBufferID argumentBuffer, uint32_t offset) override;
    void SetStereoTarget(int eye) override;

    enum
    {
        kPresentRecordSize = 40
    };

private:
    friend class ThreadedVBO;
    friend class ThreadedDynamicVBO;

    // Writing into the current stream.
    void WriteCommand(WorkerCommand::Id id) { CommandStream::Write<int32_t>(*m_CurrentStream, id); }
    template<class T>
    void Write(const T& value)
    {
        CommandStream::Write(*m_CurrentStream, value);
    }
    void WriteByte(uint8_t value) { CommandStream::WriteByte(*m_CurrentStream, value); }
    void Submit() { m_CurrentStream->WriteSubmitData(); }
    // Commands the client waits for go to the live stream, also during a recording.
    void WriteLiveCommand(WorkerCommand::Id id) { CommandStream::Write<int32_t>(GetLiveStream(), id); }
    template<class T>
    void WriteLive(const T& value)
    {
        CommandStream::Write(GetLiveStream(), value);
    }
    void SubmitLiveAndWait();
    // A call whose answer the calling thread waits for reaches the worker; in a
    // client without one it goes to the real device, recording or not.
    bool WaitsThroughWorker() const { return m_Threaded && m_Serialize; }

    RenderSurfaceHandle RealSurface(RenderSurfaceHandle surface) const;
    void TrackSurfaceRestoreOnSwitch(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth);
    void UpdateCurrentTargetSize(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth);
    void SetRenderTargetsImpl(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face,
                              const uint32_t* flags);
    void MarkBackBufferRestoreNone();
    // The back-buffer records take the real back buffer's size.
    void FollowRealBackBuffer();
    const ClientDeviceRenderSurface* CurrentTargetRecord() const;
    void WriteFogRecord(const GfxFogParams& fog);
    void ResetTransforms();
    ClientDeviceConstantBuffer* FindConstantBuffer(ComputeBufferID id) const;

    std::unique_ptr<GfxDeviceWorker> m_Worker;
    GfxDevice* m_RealDevice;
    bool m_Threaded;
    bool m_Serialize;
    bool m_ClientProcess;
    int m_RecordingDepth;
    int m_RecordingLevels;
    StreamRingBuffer* m_CurrentStream;
    std::unique_ptr<DisplayListContext[]> m_Contexts;
    DisplayListContext* m_CurrentContext;
    std::unique_ptr<ThreadedDynamicVBO> m_DynamicVBO;
    ClientStateMap<GfxBlendState, ClientDeviceBlendState> m_BlendStates;
    ClientStateMap<GfxDepthState, ClientDeviceDepthState> m_DepthStates;
    ClientStateMap<GfxStencilState, ClientDeviceStencilState> m_StencilStates;
    ClientStateMap<GfxRasterState, ClientDeviceRasterState> m_RasterStates;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable uint32_t m_TransformDirty;
    GfxRect m_Viewport;
    GfxRect m_ScissorRect;
    int m_ScissorEnabled;
    ClientDeviceRenderSurface* m_ActiveColorSurfaces[kWorkerMaxColorTargets];
    ClientDeviceRenderSurface* m_ActiveDepthSurface;
    std::unique_ptr<ClientDeviceRenderSurface> m_BackBufferColorRecord;
    std::unique_ptr<ClientDeviceRenderSurface> m_BackBufferDepthRecord;
    int m_ThreadOwnershipCount;
    uint32_t m_CPUFenceCount;
    int m_PresentCount;
    bool m_PresentPending;
    bool m_Wireframe;
    bool m_SRGBWrite;
    bool m_TrackSurfaceRestore = false;
    std::vector<uint8_t> m_ReadbackBuffer;
    uint32_t m_TexGenPositionMask;
    uint32_t m_TexGenNormalMask;
    GfxFogParams m_Fog;
    // Constant buffers handed out by ID (the engine's handles are integers).
    std::unordered_map<ComputeBufferID, ClientDeviceConstantBuffer*> m_ConstantBuffers;
    // Meshes of the dynamic batch the worker is filling.
    int m_DynamicBatchMeshes = 0;
    // The stream's writer wait time when the frame's statistics began.
    double m_WriterWaitAtFrameStart = 0.0;
};
