// Base state of every device and the behaviours the base gives all of them:
// transforms, projection flip, light values, texture-ID map, pending material
// properties, the vertex-buffer list and frame statistics.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <utility>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HashMap.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
// Atomic, so calls from several threads draw different numbers. The counter is raised before it is
// returned, which leaves 0 free to mean no texture; the compute buffer counter works the same way.
std::atomic<int32_t> s_TextureIDCounter{0};
std::atomic<int32_t> s_ComputeBufferIDCounter{0};

typedef DenseHashMap<TextureID, NativeTextureHandle> TextureIDMap;
// One map for the whole process, made by the first device whose base state is reset and then used
// by every later one.
TextureIDMap* s_TextureIDMap = nullptr;

// A monotonic clock keeps time differences valid when the wall clock is changed. The seconds are
// widened to 64 bits before the multiplication; 2 s and 5 ns give 2,000,000,005.
uint64_t MonotonicTicks()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

GfxDevice::TickSource s_TickSource = &MonotonicTicks;

// The list head is a buffer that never draws.
class VBOListHead : public VBO
{
public:
    // Walks over the buffer list start behind the head and stop on reaching it, so these overrides
    // have to exist but need no effect.
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void Draw(const ChannelAssigns&, uint32_t, uint32_t, int, uint32_t, uint32_t) override {}
    bool IsVertexBufferLost() const override { return false; }
    void DrawCustomIndexed(const ChannelAssigns&, const void*, int, int, int, int, int) override {}
    bool MapVertexStream(VertexStreamData&, int) override { return false; }
    void UnmapVertexStream(int) override {}
};

const char kNoRecording[] = "GfxDevice does not support recording";

PluginEventDispatcher s_PluginEventDispatcher = nullptr;
}

void SetPluginEventDispatcher(PluginEventDispatcher dispatcher) { s_PluginEventDispatcher = dispatcher; }

void GfxDevice::IssuePluginEvent(int eventID)
{
    // Events issued while no dispatcher is set are dropped silently.
    if (s_PluginEventDispatcher)
        s_PluginEventDispatcher(eventID);
}

void GfxThreadableDevice::SetShadersMainThread(ProgramKindEntry* const*, const Tintscript::PropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

// Only the pointer to the stages is kept, so the caller's array must outlive the returned object.
// Zero stages with a null array still give an object; a negative count, or a positive one without
// an array, gives null.
TextureCombiners* GfxDevice::CreateTextureCombiners(int count, const TextureCombinerStage* stages,
                                                    const Tintscript::PropertySheet*)
{
    if (count < 0 || (count > 0 && stages == nullptr))
        return nullptr;
    TextureCombiners* combiners = new TextureCombiners();
    combiners->count = count;
    combiners->stages = stages;
    return combiners;
}

void GfxDevice::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    delete combiners;
    // The caller's own pointer is cleared through the reference, so deleting it a second time does
    // nothing.
    combiners = nullptr;
}

void GfxThreadableDevice::SetTextureCombiners(TextureCombiners* combiners, const Tintscript::PropertySheet* sheet)
{
    // Nothing is passed on for a null set, so the stages bound before stay as they were.
    if (combiners == nullptr)
        return;
    const int count = combiners->count;
    // Textures are resolved only for stages the hardware has units for, but colours for every
    // stage. With 10 stages and 8 units, stages 0 to 7 get a texture value, while 8 and 9 keep the
    // default binding and still get their colour.
    const int bound = std::min(count, GetGraphicsCaps().maxTextureUnits);
    // Small stage sets stay on the stack.
    enum
    {
        kStackStages = 8
    };
    TexEnvBinding stackBindings[kStackStages];
    Vector4f stackColors[kStackStages];
    // Declared at function level so that the storage lasts until the call at the end. Whichever
    // storage is used is local, so the receiver must take what it needs before it returns.
    std::vector<TexEnvBinding> heapBindings;
    std::vector<Vector4f> heapColors;
    TexEnvBinding* bindings = stackBindings;
    Vector4f* colors = stackColors;
    if (count > kStackStages)
    {
        // Both vectors reach their full size before their data pointers are taken; growing them
        // afterwards could move the storage and leave the pointers dangling.
        heapBindings.resize(size_t(count));
        heapColors.resize(size_t(count));
        bindings = heapBindings.data();
        colors = heapColors.data();
    }
    for (int i = 0; i < count; ++i)
    {
        const TextureCombinerStage& stage = combiners->stages[i];
        if (i < bound)
            WriteTextureValue(nullptr, stage.textureNameID, i, &bindings[i], nullptr, sheet);
        float color[4];
        WriteVectorValue(nullptr, stage.constantColor, color, nullptr, sheet);
        colors[i] = Vector4f(color[0], color[1], color[2], color[3]);
    }
    SetTextureCombinersThreadable(combiners, bindings, colors);
}

NORVA_DEFINE_HOOK_SLOT(TextureReloaderSlot, GraphicsResourceReloader, "TextureReloader", "textures")
NORVA_DEFINE_HOOK_SLOT(ShaderReloaderSlot, GraphicsResourceReloader, "ShaderReloader", "shaders")
NORVA_DEFINE_HOOK_SLOT(RenderTextureReloaderSlot, GraphicsResourceReloader, "RenderTextureReloader", "rendertextures")

void ReloadGraphicsResources(int flags)
{
    // The array's order is the order of the reloads: flags of 5 run textures first, then render
    // textures. The slots are read on each call, so a reloader registered later is picked up.
    const std::pair<int, GraphicsResourceReloader> reloaders[] = {
        {kReloadTextures, TextureReloaderSlot().Table()},
        {kReloadShaders, ShaderReloaderSlot().Table()},
        {kReloadRenderTextures, RenderTextureReloaderSlot().Table()},
    };
    for (const auto& [kind, reload] : reloaders)
        if ((flags & kind) && reload != nullptr)
            reload();
}

GraphicsCaps& GetGraphicsCaps()
{
    // Built on the first call. Callers share this one mutable object, so a value changed through
    // the reference is seen by all of them.
    static GraphicsCaps caps;
    return caps;
}

void GraphicsCaps::UpdateDeferredLightingSupport(int physicalMemoryMB)
{
    // A size of 0 passes the memory test just as 450 does, while 449 fails it.
    const bool memory = physicalMemoryMB >= 450 || physicalMemoryMB == 0;
    // The answer is stored, not worked out on demand, so the shader level and the other
    // capabilities must be filled in before this runs, and it must run again if they change.
    hasDeferredLighting = shaderLevel >= 30 && hasDepthTextures && hasPackedDepthStencil && hasPackedDepthStencilTextures &&
                          hasLightPrepassTargets && memory;
}

// The source is static and therefore serves all devices; null brings back the monotonic clock.
void GfxDevice::SetTickSource(TickSource source) { s_TickSource = source ? source : &MonotonicTicks; }
uint64_t GfxDevice::GetTicks() { return s_TickSource(); }

GfxDevice::GfxDevice()
    : m_InsideFrame(false)
    , m_DeviceSwitchA(false)
    , m_DeviceSwitchB(false)
    , m_ActiveRenderTexture(nullptr)
    , m_InvertProjectionMatrix(false)
    , m_Renderer(kGfxRendererNull)
    , m_UsesOpenGLTextureCoords(false)
    , m_DeviceSwitchC(false)
    , m_MaxBufferedFrames(1)
    , m_BackBufferDepthFormat(0)
    , m_BackBufferColor(nullptr)
    , m_BackBufferDepth(nullptr)
    , m_VertexBufferList(nullptr)
    , m_Batch(nullptr)
    , m_StaticBatchIndices(nullptr)
{
    InitBuiltinParamValues(m_BuiltinParamValues);
    // Written after the table is initialised so that the initialisation cannot overwrite it. 1 is
    // the value for an unflipped projection, matching the invert flag's initial false.
    m_BuiltinParamValues.GetVector(kShaderVecProjectionParams).x = 1.0f;
    // These entries point into the device's own storage instead of copying it, so property
    // resolution sees later changes to the builtin values without another step.
    m_BuiltinPropertyValues.vectors = m_BuiltinParamValues.vectors;
    m_BuiltinPropertyValues.vectorCount = BuiltinShaderParamNames::kVectorCount + 1;
    m_BuiltinPropertyValues.matrices = m_BuiltinParamValues.matrices;
    m_BuiltinPropertyValues.matrixCount = BuiltinShaderParamNames::kMatrixCount;
    m_BuiltinPropertyValues.texEnvs = m_BuiltinTexEnvs;
    m_BuiltinPropertyValues.texEnvCount = BuiltinShaderParamNames::kTexEnvCount;
    // Relies on the list pointer already being null: that is how the reset knows it has to make
    // the list head.
    ResetBaseState();
}

void GfxDevice::ResetBaseState()
{
    m_Stats = GfxDeviceStats();
    m_SavedStats = GfxDeviceStats();
    m_InsideFrame = false;
    m_DeviceSwitchA = false;
    m_DeviceSwitchB = false;
    m_ActiveRenderTexture = nullptr;
    m_InvertProjectionMatrix = false;
    m_BackBufferDepthFormat = 0;
    // The loop variable is a reference to the table's pointer, so assigning it changes the table.
    // The constructor's initialisers leave this table out, and GetInstanceParams dereferences its
    // entries unchecked, so it must be filled here.
    for (const BuiltinInstanceParams*& stage : m_StageInstanceParams)
        stage = &m_OwnInstanceParams;
    // Made only once: a later reset keeps the head, and with it the buffers already registered.
    if (m_VertexBufferList == nullptr)
        m_VertexBufferList = new VBOListHead();
    if (s_TextureIDMap == nullptr)
    {
        s_TextureIDMap = NORVA_NEW(TextureIDMap, kMemGfxDevice);
        // The two marker keys are set before the map is used. They stand for empty and deleted
        // slots, so -1 and -2 can never be texture IDs.
        s_TextureIDMap->SetEmptyKey(-1);
        s_TextureIDMap->SetDeletedKey(-2);
    }
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int type)
{
    SetWorldMatrix(matrix);
    // A type of 6 (binary 110) gives normalisation mode 2 with backface on; a type of 1 gives mode
    // 1 with it off.
    SetNormalizationBackface(type & 3, ((type >> 2) & 1) != 0);
}

void GfxDevice::SetInverseScale(float invScale)
{
    m_BuiltinParamValues.GetVector(kShaderVecScale) = Vector4f(0.0f, 0.0f, 0.0f, invScale);
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // Needed for correctness, not just speed: the sign changes below are relative, so a repeated
    // call with the same value would undo the flip.
    if (m_InvertProjectionMatrix == enable)
        return;
    m_InvertProjectionMatrix = enable;
    m_BuiltinParamValues.GetVector(kShaderVecProjectionParams).x = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.GetMatrix(kShaderMatProj);
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
}

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, const ShaderFloatValue&, const Tintscript::PropertySheet*)
{
    ErrorString(kNoRecording);
}
void GfxDevice::RecordSetFixedFunctionMaterial(const ShaderVectorValue&, const ShaderVectorValue&, const ShaderVectorValue&,
                                               const ShaderVectorValue&, const ShaderFloatValue&,
                                               const Tintscript::PropertySheet*)
{
    ErrorString(kNoRecording);
}
void GfxDevice::RecordSetColor(const ShaderVectorValue&, const Tintscript::PropertySheet*) { ErrorString(kNoRecording); }
void GfxDevice::RecordEnableFog(int, const ShaderFloatValue&, const ShaderFloatValue&, const ShaderFloatValue&,
                                const ShaderVectorValue&, const Tintscript::PropertySheet*)
{
    ErrorString(kNoRecording);
}

void GfxDevice::SetMaterialProperties(const GfxMaterialProperties& properties)
{
    // The new block replaces the pending one and is not merged with it. The entries index into the
    // values, so the lists have to be replaced together.
    m_PendingProperties.entries = properties.entries;
    m_PendingProperties.values = properties.values;
    m_PendingProperties.textures = properties.textures;
}

GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // The leading :: picks the free function; without it the name would find this method and not
    // the global one.
    return ::CreateGpuProgram(source, output);
}

void GfxDevice::DestroySubProgram(GpuProgram*& program)
{
    delete program;
    program = nullptr;
}

void GfxDevice::SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                                          int face, uint32_t)
{
    SetRenderTargets(count, colors, depth, mipLevel, face);
}

bool GfxDevice::IsRenderTargetConfigValid(int width, int height, int, int) const
{
    // The limit itself is allowed: with a maximum of 4096, 4096 passes and 4097 does not. The base
    // does not look at the formats.
    const int maxSize = GetGraphicsCaps().maxRenderTextureSize;
    return width <= maxSize && height <= maxSize;
}

TextureID GfxDevice::CreateTextureID() { return ++s_TextureIDCounter; }

ComputeBufferID GfxDevice::CreateComputeBufferID() { return ++s_ComputeBufferIDCounter; }

void GfxDevice::CreateComputeConstantBuffers(int count, const uint32_t*, ComputeBufferID* outBuffers)
{
    // No compute here: callers get "no buffer" rather than whatever their array held.
    for (int i = 0; outBuffers != nullptr && i < count; ++i)
        outBuffers[i] = 0;
}

void GfxDevice::UpdateExternalTexture(TextureID texture, NativeTextureHandle native)
{
    // Registering an ID again swaps its handle in place, so an ID has at most one entry.
    TextureIDMap::iterator found = s_TextureIDMap->Find(texture);
    if (found != s_TextureIDMap->end())
        found->second = native;
    else
        s_TextureIDMap->Insert(texture, native);
}

void GfxDevice::EraseNativeTexture(TextureID texture)
{
    // The marker keys are turned away before they reach the map, where they describe slots and not
    // textures.
    if (s_TextureIDMap != nullptr && texture != -1 && texture != -2)
        s_TextureIDMap->Erase(texture);
}

NativeTextureHandle GfxDevice::GetNativeTextureID(TextureID texture) const
{
    // An ID that cannot be in the map gets the same answer as one that was never registered.
    if (s_TextureIDMap == nullptr || texture == -1 || texture == -2)
        return 0;
    TextureIDMap::iterator found = s_TextureIDMap->Find(texture);
    return found != s_TextureIDMap->end() ? found->second : 0;
}

// Ticks are nanoseconds and the statistics take seconds: 1,500,000,000 ticks become 1.5. Begin and
// end must read the same tick source for their difference to mean anything.
void GfxDevice::BeginFrameStats() { m_Stats.BeginFrame(double(GetTicks()) * 1e-9); }

void GfxDevice::EndFrameStats() { m_Stats.EndFrame(double(GetTicks()) * 1e-9); }

// New buffers go directly behind the head, so the walks meet the latest one first.
void GfxDevice::RegisterVertexBuffer(VBO& vbo) { vbo.InsertAfter(*m_VertexBufferList); }

void GfxDevice::UnregisterVertexBuffer(VBO& vbo) { vbo.RemoveFromList(); }

void GfxDevice::RecreateVertexBuffers()
{
    // The list is circular and ends where it began, at the head; an empty list has the head as its
    // own successor. The next link is read after the call, so Recreate must not take the buffer
    // out of the list.
    for (VBO* vbo = m_VertexBufferList->m_ListNext; vbo != m_VertexBufferList; vbo = vbo->m_ListNext)
        vbo->Recreate();
    // The dynamic buffer is recreated by its own call; ResetVertexBuffers has no such step.
    GetDynamicVBO().Recreate();
}

void GfxDevice::ResetVertexBuffers()
{
    for (VBO* vbo = m_VertexBufferList->m_ListNext; vbo != m_VertexBufferList; vbo = vbo->m_ListNext)
        vbo->Reset();
}

int GfxDevice::CountVertexBuffers() const
{
    int count = 0;
    for (VBO* vbo = m_VertexBufferList->m_ListNext; vbo != m_VertexBufferList; vbo = vbo->m_ListNext)
        ++count;
    return count;
}

void SetLightBuiltinValues(GfxDevice& device, int index, const GfxVertexLight& light)
{
    // Results are in view space, so the view matrix must be set first and the lights set again
    // after it changes. The index is added to light 0's slots unchecked and must stay within the
    // builtin lights.
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Matrix4x4f& view = values.GetMatrix(kShaderMatView);
    values.GetVector(kShaderVecLight0Diffuse + index) = Vector4f(light.color.r, light.color.g, light.color.b, light.color.a);

    const Vector3f position(light.position.x, light.position.y, light.position.z);
    if (light.type == kLightDirectional)
    {
        // For a directional light the position field holds a direction, so it is turned without
        // translation. It is negated to point towards the light, and w = 0 marks it as a
        // direction: with an identity view, (0, -1, 0) is stored as (0, 1, 0, 0).
        const Vector3f d = view.MultiplyVector3(position);
        values.GetVector(kShaderVecLight0Position + index) = Vector4f(-d.x, -d.y, -d.z, 0.0f);
    }
    else
    {
        values.GetVector(kShaderVecLight0Position + index) = Vector4f(view.MultiplyPoint3(position), 1.0f);
    }

    const float rangeSq = light.range * light.range;
    // The angle alone decides whether a light gets cone values; its type is not consulted here.
    if (light.spotAngle > 0.0f)
    {
        const Vector3f f = view.MultiplyVector3(light.spotDirection);
        values.GetVector(kShaderVecLight0SpotDirection + index) = Vector4f(-f.x, -f.y, -f.z, 0.0f);
        // The angle is the full cone in degrees. For 60, c is cos 30 = 0.866 and e is cos 15 =
        // 0.966, so the stored scale is 1 / 0.0999, about 10.01. Subtracting c from a cosine and
        // multiplying by the scale gives 0 at the cone's edge and 1 halfway to its axis.
        const float radians = light.spotAngle / 360.0f * 2.0f * 3.14159265358979f;
        const float c = std::cos(radians * 0.5f);
        const float e = std::cos(radians * 0.25f);
        const float diff = e - c;
        // For a tiny angle both cosines can round to the same number; a scale of 1 then avoids
        // dividing by zero.
        values.GetVector(kShaderVecLight0Atten + index) =
            Vector4f(c, diff != 0.0f ? 1.0f / diff : 1.0f, light.quadAtten, rangeSq);
    }
    else
    {
        values.GetVector(kShaderVecLight0SpotDirection + index) = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        // No cosine is below -1, so with this limit every direction counts as inside the cone.
        values.GetVector(kShaderVecLight0Atten + index) = Vector4f(-1.0f, 1.0f, light.quadAtten, rangeSq);
    }
}

void SetTextureForUnit(GfxDevice& device, int unit, int samplerUnit, const TexEnvBinding& binding)
{
    // The flags pack three values: bits 0-3 the dimension, bits 4-7 the texture generation mode,
    // bit 8 an identity matrix. 0x112 means dimension 2, mode 1, identity.
    const int dimension = binding.flags & 0xF;
    device.SetTexture(kShaderFragment, unit, samplerUnit, binding.textureID, dimension, float(binding.bias));
    if (unit < 8)
        device.SetTextureTransform(unit, dimension, (binding.flags >> 4) & 0xF, (binding.flags & 0x100) != 0,
                                   binding.matrix.GetPtr());
}

void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool openGLStyle, bool invertY)
{
    // The invertY request is ignored here as well. The matrix is changed in place, so pass a fresh
    // projection each time: a second pass would remap the depth again.
    if (openGLStyle)
        return;
    if (invertY)
        for (int c = 0; c < 4; ++c)
            m.Get(1, c) = -m.Get(1, c);
    // Row 2 becomes half the sum of rows 2 and 3, making clip z (z + w) / 2. After the divide by
    // w, a depth of -1 becomes 0, 0 becomes 0.5 and 1 stays 1.
    for (int c = 0; c < 4; ++c)
        m.Get(2, c) = m.Get(2, c) * 0.5f + m.Get(3, c) * 0.5f;
}
