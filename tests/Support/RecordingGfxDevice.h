// Test support: a graphics device that records every call and its arguments, in
// order, for state-level tests of everything above the device. Not a renderer.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxRenderStateCache.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"

// Stands in for a real graphics device by turning calls into a name and a list of numbers,
// appended to one list in the order they arrive. The vertex buffers hold a reference to the device
// and record there too, so draws and state changes form a single sequence a test can compare. What
// callers read back (matrices, viewport, scissor, active surfaces) is stored as it is set. Blend,
// depth, stencil and raster changes first go through a state cache, which decides whether they are
// worth recording. The helpers at the end change the process-wide capability record, which code
// above the device reads separately from the device.
struct RecordedCall
{
    std::string name;
    // Everything is widened to double, which holds any 32-bit integer or float exactly. A float
    // argument keeps its float value: 0.1f is stored as double(0.1f), which does not compare equal
    // to 0.1.
    std::vector<double> args;
};

// The buffers need only a reference here. Their methods that call Record are defined after the
// device class, where it is complete.
class RecordingGfxDevice;

// A buffered vertex buffer whose draws are recorded on its device.
class RecordingVBO : public BufferedVBO
{
public:
    // The buffer does not own the device, which must outlive it.
    explicit RecordingVBO(RecordingGfxDevice& device)
        : m_Device(device)
    {
    }
    // Uploads keep a copy of the vertex streams (BufferedVBO) and of the indices.
    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    // Recorded as "DrawVBO" (first index byte, index count, topology, first vertex, vertex count).
    void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology, uint32_t firstVertex,
              uint32_t vertexCount) override;
    // The answer is a public field, so a test sets it to play a lost buffer; the next
    // UpdateVertexData clears it again.
    bool IsVertexBufferLost() const override { return vertexBufferLost; }
    bool IsUsingSourceVertices() const override { return usingSourceVertices; }
    bool IsUsingSourceIndices() const override { return usingSourceIndices; }
    void DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, int topology,
                           int vertexRangeBegin, int vertexRangeEnd, int drawVertexCount) override;
    // Recreate and Reset are only counted on the buffer and leave no entry in the device's calls.
    void Recreate() override { ++recreated; }
    void Reset() override { ++reset; }
    // Indices of the latest DrawCustomIndexed, kept apart from the uploaded ones below so that a
    // custom draw does not disturb them.
    std::vector<uint16_t> lastIndices;
    std::vector<uint16_t> indices;
    uint32_t topologyMask = 0;
    // Bit c is set when channel c was valid in the latest vertex upload; it is rebuilt on each
    // upload, not accumulated.
    uint32_t uploadedChannels = 0;
    int vertexUploads = 0;
    int indexUploads = 0;
    bool vertexBufferLost = false;
    bool usingSourceVertices = false;
    bool usingSourceIndices = false;
    int recreated = 0;
    int reset = 0;

private:
    RecordingGfxDevice& m_Device;
};

// Streaming buffer backed by plain memory; keeps what the last chunk held.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(RecordingGfxDevice& device)
        : m_Device(device)
    {
    }
    // Hands out this object's own vectors as the memory to fill. The pointers hold until a later,
    // larger request makes a vector grow.
    bool GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int topology, void** outVertices,
                  void** outIndices) override;
    // Keeps the counts really written, which DrawChunk then records. For example GetChunk for up
    // to 100 vertices, then ReleaseChunk(4, 6), makes DrawChunk record 4 and 6. The release itself
    // is not recorded.
    void ReleaseChunk(int actualVertices, int actualIndices) override
    {
        vertexCount = actualVertices;
        indexCount = actualIndices;
    }
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override { ++recreated; }

    // Set by a test to make GetChunk fail; a refused request changes no field and is not recorded.
    bool refuseChunks = false;
    uint32_t channelMask = 0;
    // Stays -1 until a first chunk has been granted.
    int topology = -1;
    int vertexCount = 0;
    int indexCount = 0;
    int recreated = 0;
    // Raw bytes as the caller wrote them. The vector is not cleared between chunks, so bytes past
    // the latest chunk's data may be left from an earlier one.
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;

private:
    RecordingGfxDevice& m_Device;
};

// The dynamic buffer refers back to this object and the active surface pointers may point at its
// members, so a copied device would still refer to the original.
class RecordingGfxDevice : public GfxDevice
{
public:
    // The dynamic buffer receives the device before it is fully constructed, which works because
    // its constructor only stores the reference.
    explicit RecordingGfxDevice(int renderer = kGfxRendererOpenGLES20)
        : m_DynamicVBO(*this)
    {
        m_Renderer = renderer;
        m_UsesOpenGLTextureCoords = true;
        ResetBaseState();
        // The back buffer mark makes DestroyRenderSurface leave these two alone. They are members,
        // so deleting them would be an error.
        m_BackColor.backBuffer = m_BackDepth.backBuffer = true;
        m_BackDepth.colorSurface = false;
        m_BackColor.width = m_BackDepth.width = 64;
        m_BackColor.height = m_BackDepth.height = 64;
        m_BackBufferDepthFormat = 2;
        SetBackBufferColorSurface(&m_BackColor);
        SetBackBufferDepthSurface(&m_BackDepth);
        // Without this the surface getters would answer null until the first SetRenderTargets.
        m_ActiveColor = &m_BackColor;
        m_ActiveDepth = &m_BackDepth;
    }

    // Nothing in the device empties this list; a test that wants only the calls of one step clears
    // it itself beforehand.
    std::vector<RecordedCall> calls;
    // When true, a blend, raster, depth or stencil call is recorded only if the cache reports a
    // change; when false, each such call is recorded.
    bool filterRedundantState = true;
    // What GetTextureMemoryBytes answers.
    int64_t textureMemoryBytes = 0;

    void Record(const char* name, std::initializer_list<double> args = {}) { calls.push_back(RecordedCall{name, args}); }
    // Matches the whole name: "SetTexture" does not count "SetTextureParams".
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const RecordedCall& c : calls)
            n += c.name == name;
        return n;
    }
    // Names without arguments, for tests that check only the order of calls.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const RecordedCall& c : calls)
            names.push_back(c.name);
        return names;
    }
    // The same object GetDynamicVBO returns, but with its concrete type, so a test can reach
    // refuseChunks and the stored vertices.
    RecordingDynamicVBO& GetRecordingDynamicVBO() { return m_DynamicVBO; }

    int64_t GetTextureMemoryBytes() const override { return textureMemoryBytes; }
    void InvalidateState() override
    {
        // The cache must be invalidated with the record, since the state setters below ask it
        // whether anything changed.
        m_States.Invalidate();
        Record("InvalidateState");
    }
    void Clear(uint32_t flags, const float c[4], float depth, int stencil) override
    {
        // Floats widen to double implicitly inside the braces, but integers need the explicit
        // double(): converting a non-constant integer there is narrowing and would not compile.
        Record("Clear", {double(flags), c[0], c[1], c[2], c[3], depth, double(stencil)});
    }
    // The state objects come from the cache, and creating one is not recorded.
    DeviceBlendState* CreateBlendState(const GfxBlendState& s) override { return m_States.CreateBlendState(s); }
    DeviceDepthState* CreateDepthState(const GfxDepthState& s) override { return m_States.CreateDepthState(s); }
    DeviceStencilState* CreateStencilState(const GfxStencilState& s) override { return m_States.CreateStencilState(s); }
    DeviceRasterState* CreateRasterState(const GfxRasterState& s) override { return m_States.CreateRasterState(s); }
    void SetBlendState(const DeviceBlendState* s, float alphaRef) override
    {
        // The cache call must stay on the left of the ||, so that it runs even with filtering off.
        // Swapped, it would be skipped then, and the cache would miss the states set meanwhile.
        if (m_States.ChangeBlendState(s, alphaRef) || !filterRedundantState)
            Record("SetBlendState", {alphaRef});
    }
    void SetRasterState(const DeviceRasterState* s) override
    {
        if (m_States.ChangeRasterState(s) || !filterRedundantState)
            Record("SetRasterState");
    }
    void SetDepthState(const DeviceDepthState* s) override
    {
        if (m_States.ChangeDepthState(s) || !filterRedundantState)
            Record("SetDepthState");
    }
    void SetStencilState(const DeviceStencilState* s, int ref) override
    {
        // Only the reference value is recorded; which stencil state was set does not show in the
        // arguments.
        if (m_States.ChangeStencilState(s, ref) || !filterRedundantState)
            Record("SetStencilState", {double(ref)});
    }
    // Recorded on every call, even when the value stays the same, because this setting does not go
    // through the cache.
    void SetSRGBWrite(bool enable) override
    {
        m_SRGB = enable;
        Record("SetSRGBWrite", {double(enable)});
    }
    bool GetSRGBWrite() override { return m_SRGB; }
    void SetUserBackfaceMode(bool enable) override { Record("SetUserBackfaceMode", {double(enable)}); }
    void SetWireframe(bool wire) override
    {
        m_Wireframe = wire;
        Record("SetWireframe", {double(wire)});
    }
    bool GetWireframe() const override { return m_Wireframe; }

    // Matrix setters record the name only; a test reads the values back through the getters.
    void SetWorldMatrix(const Matrix4x4f& m) override
    {
        m_World = m;
        Record("SetWorldMatrix");
    }
    void SetViewMatrix(const Matrix4x4f& m) override
    {
        m_View = m;
        // View and projection are also copied to the built-in shader parameters, so both places
        // must be written together or they would disagree.
        m_BuiltinParamValues.GetMatrix(kShaderMatView) = m;
        Record("SetViewMatrix");
    }
    void SetProjectionMatrix(const Matrix4x4f& m) override
    {
        m_Projection = m;
        m_BuiltinParamValues.GetMatrix(kShaderMatProj) = m;
        Record("SetProjectionMatrix");
    }
    // Worked out anew from the stored matrices on each call, so it holds whichever of the two was
    // set last. The order matters: it starts from the view and multiplies the world into it.
    void GetWorldViewMatrix(Matrix4x4f& out) const override
    {
        out = m_View;
        out *= m_World;
    }
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    // The same matrix as GetProjectionMatrix: this device applies no conversion of its own.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetNormalizationBackface(int mode, bool backface) override
    {
        Record("SetNormalizationBackface", {double(mode), double(backface)});
    }
    void SetFixedFunctionLighting(bool on, bool separateSpecular, int colorMaterial) override
    {
        Record("SetFixedFunctionLighting", {double(on), double(separateSpecular), double(colorMaterial)});
    }
    // Red of each colour, then the shininess.
    void SetFixedFunctionMaterial(const float* a, const float* d, const float* s, const float* e, float shininess) override
    {
        Record("SetFixedFunctionMaterial", {a[0], d[0], s[0], e[0], shininess});
    }
    void SetColor(const float c[4]) override { Record("SetColor", {c[0], c[1], c[2], c[3]}); }
    void SetViewport(int x, int y, int w, int h) override
    {
        m_Viewport = GfxRect{x, y, w, h};
        Record("SetViewport", {double(x), double(y), double(w), double(h)});
    }
    GfxRect GetViewport() const override { return m_Viewport; }
    // The rectangle is not among the recorded arguments; GetScissorRect returns it.
    void SetScissorRect(int x, int y, int w, int h) override
    {
        m_Scissor = GfxRect{x, y, w, h};
        m_ScissorOn = true;
        Record("SetScissorRect");
    }
    void DisableScissor() override
    {
        // Only the flag is cleared, so GetScissorRect keeps returning the last rectangle.
        m_ScissorOn = false;
        Record("DisableScissor");
    }
    bool IsScissorEnabled() const override { return m_ScissorOn; }
    GfxRect GetScissorRect() const override { return m_Scissor; }

    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID tex, int dim, float bias) override
    {
        Record("SetTexture", {double(stage), double(unit), double(samplerUnit), double(tex), double(dim), bias});
    }
    void SetTextureCombiners(TextureCombiners* combiners, const Tintscript::PropertySheet*) override
    {
        // -1 records a null pointer, which keeps it apart from combiners with a count of 0.
        Record("SetTextureCombiners", {double(combiners ? combiners->count : -1)});
    }
    void SetTextureTransform(int unit, int dim, int texGen, bool identity, const float*) override
    {
        Record("SetTextureTransform", {double(unit), double(dim), double(texGen), double(identity)});
    }
    bool IsShaderActive(ShaderType) const override { return false; }
    // Takes ownership: the parameters are deleted here and the caller must not use them again.
    // Null is accepted and recorded as 0.
    void DestroyShaderParameters(GpuProgramParameters* parameters) override
    {
        Record("DestroyShaderParameters", {parameters ? 1.0 : 0.0});
        delete parameters;
    }
    void DisableLights(int start) override { Record("DisableLights", {double(start)}); }
    void SetLight(int light, const GfxVertexLight& data) override
    {
        // The light's values go to the built-in parameters through this helper; the record carries
        // only the light's index.
        SetLightBuiltinValues(*this, light, data);
        Record("SetLight", {double(light)});
    }
    void SetAmbient(const float*) override { Record("SetAmbient"); }
    void EnableFog(const GfxFogParams& fog) override { Record("EnableFog", {double(fog.mode), fog.density, fog.start, fog.end}); }
    void DisableFog() override { Record("DisableFog"); }

    VBO* CreateVBO() override
    {
        RecordingVBO* vbo = new RecordingVBO(*this);
        // Each buffer made here is registered with the base class, and DeleteVBO must undo that
        // before the delete, or the registration would outlive the buffer. Neither step is
        // recorded.
        RegisterVertexBuffer(*vbo);
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        UnregisterVertexBuffer(*vbo);
        delete vbo;
    }
    DynamicVBO& GetDynamicVBO() override { return m_DynamicVBO; }

    RenderSurfaceHandle CreateRenderColorSurface(TextureID id, int w, int h, int samples, int depth, int dim, int format,
                                                 uint32_t flags) override
    {
        RenderSurfaceBase* s = new RenderSurfaceBase();
        s->Describe(id, w, h, samples, depth, dim, format, flags, true);
        // The recorded order differs from the parameters: width and height come first and the
        // texture ID is the third value.
        Record("CreateRenderColorSurface",
               {double(w), double(h), double(id), double(samples), double(depth), double(dim), double(format), double(flags)});
        return s;
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID id, int w, int h, int samples, int dim, int format,
                                                 uint32_t flags) override
    {
        RenderSurfaceBase* s = new RenderSurfaceBase();
        // A depth surface takes no depth parameter and is described with 1. The record leaves that
        // value out, so dim is at index 4 here but at index 5 for a colour surface.
        s->Describe(id, w, h, samples, 1, dim, format, flags, false);
        Record("CreateRenderDepthSurface",
               {double(w), double(h), double(id), double(samples), double(dim), double(format), double(flags)});
        return s;
    }
    void DestroyRenderSurface(RenderSurfaceHandle& s) override
    {
        // Returns without a record and leaves the caller's handle as it was.
        if (s != nullptr && s->backBuffer)
            return;
        // Losing either active surface puts both targets back to the back buffers, so that no
        // getter returns a deleted surface.
        if (m_ActiveColor == s || m_ActiveDepth == s)
        {
            m_ActiveColor = &m_BackColor;
            m_ActiveDepth = &m_BackDepth;
        }
        delete s;
        // The handle is taken by reference and cleared, so the caller is not left with a dangling
        // pointer.
        s = nullptr;
        Record("DestroyRenderSurface");
    }
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mip, int face) override
    {
        // Only the first colour target is remembered. With a count of 0 the array is not read and
        // the active colour becomes null.
        m_ActiveColor = count > 0 ? colors[0] : nullptr;
        m_ActiveDepth = depth;
        Record("SetRenderTargets", {double(count), double(mip), double(face)});
    }
    void SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mip, int face,
                                   uint32_t flags) override
    {
        // The flags are kept in a field of their own, as the SetRenderTargets record has no place
        // for them.
        lastTargetFlags = flags;
        GfxDevice::SetRenderTargetsWithFlags(count, colors, depth, mip, face, flags);
    }
    bool IsRenderTargetConfigValid(int w, int h, int colorFormat, int depthFormat) const override
    {
        // refuseAllTargets wins over everything; otherwise the base class's own check decides.
        return !refuseAllTargets && GfxDevice::IsRenderTargetConfigValid(w, h, colorFormat, depthFormat);
    }
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override { Record("ResolveColorSurface"); }
    void DiscardContents(RenderSurfaceHandle&) override { Record("DiscardContents"); }
    // The index is ignored: the answer is the first colour target, whichever one is asked for.
    RenderSurfaceHandle GetActiveRenderColorSurface(int) const override { return m_ActiveColor; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t flags, uint32_t keep) override
    {
        Record("SetSurfaceFlags", {double(flags), double(keep)});
    }
    void DeleteTexture(TextureID id) override { Record("DeleteTexture", {double(id)}); }
    void FreeTextureID(TextureID id) override { Record("FreeTextureID", {double(id)}); }
    void SetTextureParams(TextureID id, int dim, int filter, int wrap, int aniso, bool mips, int colorSpace) override
    {
        Record("SetTextureParams",
               {double(id), double(dim), double(filter), double(wrap), double(aniso), double(mips), double(colorSpace)});
    }
    void SetTextureName(TextureID id, const char* name) override
    {
        lastTextureName = name ? name : "";
        Record("SetTextureName", {double(id)});
    }
    void UploadTexture2D(TextureID id, int dim, const uint8_t* data, int size, int w, int h, int format, int mips, uint32_t flags,
                         int skip, int usage, int colorSpace) override
    {
        // Copies the bytes, since the pointer is the caller's. Null data gives an empty range
        // whatever the size: null with size 256 leaves lastUpload empty while the record still
        // says 256. All upload methods share this field, so it must be read before the next
        // upload.
        lastUpload.assign(data, data + (data ? size : 0));
        Record("UploadTexture2D", {double(id), double(dim), double(size), double(w), double(h), double(format), double(mips),
                                   double(flags), double(skip), double(usage), double(colorSpace)});
    }
    void UploadTextureSubData2D(TextureID id, const uint8_t* data, int size, int mip, int x, int y, int w, int h, int format,
                                int colorSpace) override
    {
        lastUpload.assign(data, data + (data ? size : 0));
        Record("UploadTextureSubData2D", {double(id), double(size), double(mip), double(x), double(y), double(w), double(h),
                                          double(format), double(colorSpace)});
    }
    void UploadTextureCube(TextureID id, const uint8_t* data, int size, int faceSize, int edge, int format, int mips,
                           uint32_t flags, int colorSpace) override
    {
        lastUpload.assign(data, data + (data ? size : 0));
        Record("UploadTextureCube", {double(id), double(size), double(faceSize), double(edge), double(format), double(mips),
                                     double(flags), double(colorSpace)});
    }
    void UploadTexture3D(TextureID id, const uint8_t* data, int size, int w, int h, int d, int format, int mips,
                         uint32_t flags) override
    {
        lastUpload.assign(data, data + (data ? size : 0));
        Record("UploadTexture3D",
               {double(id), double(size), double(w), double(h), double(d), double(format), double(mips), double(flags)});
    }
    SparseTileSize CreateSparseTexture(TextureID id, int w, int h, int format, int mips, int colorSpace) override
    {
        Record("CreateSparseTexture", {double(id), double(w), double(h), double(format), double(mips), double(colorSpace)});
        // The tile size is whatever the test put in the field beforehand, not something derived
        // from the format.
        return sparseTileSize;
    }
    void UploadSparseTextureTile(TextureID id, int x, int y, int mip, const uint8_t* data, int size, int pitch) override
    {
        lastUpload.assign(data, data + (data ? size : 0));
        // The fifth value tells whether data was given (1) or null (0), because an empty
        // lastUpload alone could also mean a size of 0.
        Record("UploadSparseTextureTile",
               {double(id), double(x), double(y), double(mip), double(data != nullptr), double(size), double(pitch)});
    }
    void SetShadersMainThread(ProgramKindEntry* const programs[kShaderTypeCount], const Tintscript::PropertySheet*) override
    {
        // Records only whether a vertex and a fragment program are present, as 1 or 0; the other
        // stages and the property sheet are ignored.
        Record("SetShadersMainThread",
               {double(programs[kShaderVertex] != nullptr), double(programs[kShaderFragment] != nullptr)});
    }

    void BeginFrame() override
    {
        m_InsideFrame = true;
        Record("BeginFrame");
    }
    void EndFrame() override
    {
        m_InsideFrame = false;
        Record("EndFrame");
    }
    void PresentFrame() override { Record("PresentFrame"); }
    bool IsValidState() const override { return true; }
    void FinishRendering() override { Record("FinishRendering"); }

    void ImmediateVertex(float x, float y, float z) override { Record("ImmediateVertex", {x, y, z}); }
    void ImmediateNormal(float x, float y, float z) override { Record("ImmediateNormal", {x, y, z}); }
    void ImmediateColor(float r, float g, float b, float a) override { Record("ImmediateColor", {r, g, b, a}); }
    void ImmediateTexCoordAll(float x, float y, float z) override { Record("ImmediateTexCoordAll", {x, y, z}); }
    void ImmediateTexCoord(int unit, float x, float y, float z) override { Record("ImmediateTexCoord", {double(unit), x, y, z}); }
    void ImmediateBegin(int topology) override { Record("ImmediateBegin", {double(topology)}); }
    void ImmediateEnd() override { Record("ImmediateEnd"); }

    // Fails without a record and leaves the caller's buffer untouched.
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int x, int y, int w, int h, int dx, int dy) override
    {
        Record("ReadbackImage", {double(x), double(y), double(w), double(h), double(dx), double(dy)});
        // The request is recorded but reported as failed, since there are no pixels to copy; the
        // image is not written.
        return false;
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int x, int y, int w, int h) override
    {
        Record("GrabIntoRenderTexture", {double(x), double(y), double(w), double(h)});
    }
    void BeforeDrawCall() override { Record("BeforeDrawCall"); }
    bool IsPositionRequiredForTexGenUnit(int) const override { return false; }
    bool IsNormalRequiredForTexGenUnit(int) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    // Answers the public field, not the size of the active surface.
    int GetCurrentTargetWidth() const override { return targetWidth; }
    int GetCurrentTargetHeight() const override { return targetHeight; }
    void ReloadResources() override { Record("ReloadResources"); }
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override
    {
        Record("DrawNullGeometry", {double(topology), double(vertexCount), double(instanceCount)});
    }

    void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t offset) override
    {
        Record("DrawNullGeometryIndirect", {double(topology), double(buffer), double(offset)});
    }

    // Starts equal to the 64 by 64 back buffers. SetRenderTargets does not update these two, so a
    // test that switches to a target of another size sets them itself.
    int targetWidth = 64;
    int targetHeight = 64;
    // Capabilities of a device this machine lacks.
    SparseTileSize sparseTileSize; // the tile a new sparse texture gets
    bool refuseAllTargets = false; // IsRenderTargetConfigValid answers false at every size
    uint32_t lastTargetFlags = 0;
    std::string lastTextureName;
    std::vector<uint8_t> lastUpload;

private:
    GfxRenderStateCache m_States;
    RecordingDynamicVBO m_DynamicVBO;
    Matrix4x4f m_World, m_View, m_Projection;
    GfxRect m_Viewport, m_Scissor;
    RenderSurfaceBase m_BackColor;
    RenderSurfaceBase m_BackDepth;
    // Not owned: points at a member back buffer or at a surface the caller created, or is null.
    RenderSurfaceHandle m_ActiveColor = nullptr;
    RenderSurfaceHandle m_ActiveDepth = nullptr;
    bool m_ScissorOn = false;
    bool m_Wireframe = false;
    bool m_SRGB = false;
};

inline void RecordingVBO::DrawCustomIndexed(const ChannelAssigns&, const void* indices, int indexCount, int topology,
                                            int vertexRangeBegin, int vertexRangeEnd, int drawVertexCount)
{
    // The indices are read as 16-bit values, and indexCount of them must be readable. The
    // parameter hides the member of the same name, so the uploaded indices stay as they were.
    const uint16_t* i = static_cast<const uint16_t*>(indices);
    lastIndices.assign(i, i + indexCount);
    m_Device.Record("DrawCustomIndexed", {double(indexCount), double(topology), double(vertexRangeBegin), double(vertexRangeEnd),
                                          double(drawVertexCount)});
}

inline void RecordingVBO::UpdateVertexData(const VertexBufferData& data)
{
    BufferAllVertexData(data);
    uploadedChannels = 0;
    // One bit per valid channel: with channels 0, 1 and 3 valid the mask is 1 + 2 + 8 = 11.
    for (int c = 0; c < kShaderChannelCount; ++c)
        uploadedChannels |= data.channels[c].IsValid() ? 1u << c : 0u;
    ++vertexUploads;
    // A fresh upload stands for restored contents, so a loss set by a test ends here.
    vertexBufferLost = false;
    m_Device.Record("UpdateVertexData", {double(data.vertexCount), double(data.dataSize), double(uploadedChannels)});
}

inline void RecordingVBO::UpdateIndexData(const IndexBufferData& data)
{
    // Null indices give an empty range, so the stored list is emptied, while the count recorded
    // below stays the one passed in.
    indices.assign(data.indices, data.indices + (data.indices ? data.count : 0));
    topologyMask = data.topologyMask;
    ++indexUploads;
    m_Device.Record("UpdateIndexData", {double(data.count), double(data.topologyMask)});
}

inline void RecordingVBO::Draw(const ChannelAssigns&, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                               uint32_t firstVertex, uint32_t vertexCount)
{
    // The channel assignments are not recorded; uploadedChannels tells which channels the buffer
    // holds.
    m_Device.Record("DrawVBO",
                    {double(firstIndexByte), double(indexCount), double(topology), double(firstVertex), double(vertexCount)});
}

inline bool RecordingDynamicVBO::GetChunk(uint32_t mask, int maxVertices, int maxIndices, int topo, void** outVertices,
                                          void** outIndices)
{
    // Checked before anything else, so the output pointers are left unset and the caller must not
    // use them.
    if (refuseChunks)
        return false;
    channelMask = mask;
    topology = topo;
    // Gives 64 bytes of room per vertex, so a caller's vertex must not be larger. The vector only
    // grows: 100 vertices make it 6400 bytes, and a later request for 10 reuses that memory
    // without shrinking it.
    if (vertices.size() < size_t(maxVertices) * 64)
        vertices.resize(size_t(maxVertices) * 64);
    // The four spare entries keep the index pointer non-null even when no indices are asked for; 6
    // indices get room for 10.
    if (indices.size() < size_t(maxIndices) + 4)
        indices.resize(size_t(maxIndices) + 4);
    *outVertices = vertices.data();
    *outIndices = indices.data();
    // These are the limits asked for; the counts really used appear later in the DrawChunk record.
    m_Device.Record("GetChunk", {double(mask), double(maxVertices), double(maxIndices), double(topo)});
    return true;
}

inline void RecordingDynamicVBO::DrawChunk(const ChannelAssigns&)
{
    // Uses the counts from the latest ReleaseChunk, so the calls must run GetChunk, ReleaseChunk,
    // DrawChunk. Drawing before the release would record the previous chunk's counts.
    m_Device.Record("DrawChunk", {double(vertexCount), double(indexCount)});
}

// Capability overrides for a scope: the shared record is saved and put back, and
// the test sets what the device it stands for would report (limits and features
// this machine's Mesa lacks: small sizes, multisampling, volumes, sparse tiles).
class ScopedGraphicsCaps
{
public:
    // Copies the whole record, so any field may be changed in the scope without being listed here.
    ScopedGraphicsCaps()
        : m_Saved(GetGraphicsCaps())
    {
    }
    // Nested scopes must end in reverse order, as local variables do; otherwise an inner scope's
    // saved values would be put back last.
    ~ScopedGraphicsCaps() { GetGraphicsCaps() = m_Saved; }
    // A copy would restore the record a second time when it ends, undoing changes made in between.
    ScopedGraphicsCaps(const ScopedGraphicsCaps&) = delete;
    ScopedGraphicsCaps& operator=(const ScopedGraphicsCaps&) = delete;
    // Reaches the live record, not the saved copy, so a change takes effect at once.
    GraphicsCaps* operator->() { return &GetGraphicsCaps(); }

private:
    GraphicsCaps m_Saved;
};

// A device offering every render-texture feature (formats 0-20, any size up to
// the limit, cubes, volumes, mip maps, multisampling with a resolve surface).
inline void EnableRenderTextureCaps(GraphicsCaps& caps, int maxSize = 2048)
{
    // Fields not assigned in this function keep their value. Given the shared record, the changes
    // last until something restores them, which a ScopedGraphicsCaps created beforehand does.
    caps.hasRenderToTexture = true;
    caps.maxRenderTextureSize = maxSize;
    // Iterates by reference; by value the loop would change only copies.
    for (bool& supported : caps.renderTextureFormatSupported)
        supported = true;
    caps.hasNPOTRenderTextures = true;
    caps.hasRenderToCubemap = true;
    caps.hasRenderTo3D = true;
    caps.hasNativeDepthTexture = true;
    caps.hasNativeShadowMap = true;
    caps.hasMipMappedRenderTextures = true;
    // These two are phrased as restrictions, so offering mip maps on cubes and volumes means
    // setting them to false.
    caps.noMipMapsOnCubeRenderTextures = false;
    caps.noMipMapsOn3DRenderTextures = false;
    caps.hasMultiSample = true;
    // Must stay false for multisampled targets to be reported as needing a resolve surface of
    // their own.
    caps.hasMultiSampleAutoResolve = false;
    caps.hasSeparateDepthTexture = false;
    caps.forbidSeparateDepthTexture = false;
    caps.hasStencil = true;
    caps.hasHalfFloatFiltering = true;
}
