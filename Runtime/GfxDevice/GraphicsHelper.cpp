// Device clears, the clear quad and procedural draws.
#include "Runtime/GfxDevice/GraphicsHelper.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

namespace
{
// Wraps device work that needs a decision first: how to clear, whether a procedural draw is
// supported, and whether fixed-function state is set now or recorded. Clear uses the device
// directly for a full-target viewport and otherwise draws a quad through a shader pass supplied by
// a hook. The Apply functions hand unresolved properties to a recording display list, or resolve
// them against the sheet and set the device at once. The material of the current pass is kept here
// as shared state for other code to read.
CurrentPassMaterial s_CurrentPassMaterial;
}

// The hook tables hold function pointers supplied from elsewhere. An entry can be null, so each
// use here checks it before calling.
NORVA_DEFINE_HOOK_SLOT(ClearShaderHooksSlot, ClearShaderHooks, "ClearShaderHooks", "shaders")
NORVA_DEFINE_HOOK_SLOT(CurrentCameraHooksSlot, CurrentCameraHooks, "CurrentCameraHooks", "camera")

void SetCurrentPassMaterial(int materialInstanceID, const ShaderChannelBinding* channels)
{
    s_CurrentPassMaterial.materialInstanceID = materialInstanceID;
    s_CurrentPassMaterial.hasChannels = channels != nullptr;
    // The binding is copied, so the caller's channels need not outlive the call. Null stores a
    // default binding, and hasChannels tells that apart from a real one.
    s_CurrentPassMaterial.channels = channels != nullptr ? *channels : ShaderChannelBinding();
}

const CurrentPassMaterial& GetCurrentPassMaterial() { return s_CurrentPassMaterial; }

// Returns false without touching worldToCamera when no hook is set; otherwise the result is
// whatever the hook reports.
bool GetCurrentCameraWorldToCamera(Matrix4x4f& worldToCamera)
{
    bool (*get)(Matrix4x4f&) = CurrentCameraHooksSlot().Table().getWorldToCamera;
    return get != nullptr && get(worldToCamera);
}

void GraphicsHelper::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    GfxDevice& device = GetGfxDevice();
    const GfxRect viewport = device.GetViewport();
    // Any offset or size difference counts as partial. For a 1280x720 target, a viewport at 0,0 of
    // 1280x719 already takes the quad path, unless the device asks for alwaysDeviceClear.
    const bool partial = viewport.x != 0 || viewport.y != 0 || viewport.width != device.GetCurrentTargetWidth() ||
                         viewport.height != device.GetCurrentTargetHeight();
    if (partial && !GetGraphicsCaps().alwaysDeviceClear)
    {
        DrawClearQuad(clearFlags, color);
        return;
    }
    device.Clear(clearFlags, color, depth, stencil);
}

void DrawClearQuad(uint32_t clearFlags, const float color[4])
{
    // The low three bits of the flags choose the shader pass. If the hook is absent or refuses,
    // nothing is drawn, and as this comes before any device change there is nothing to restore.
    bool (*applyPass)(int) = ClearShaderHooksSlot().Table().applyClearShaderPass;
    if (applyPass == nullptr || !applyPass(int(clearFlags & 7)))
        return;
    GfxDevice& device = GetGfxDevice();
    // Wireframe would draw only the quad's edges, so it is switched off for the draw. It and the
    // three matrices are saved here and put back at the end, leaving the caller's state as it was.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    // With identity world and view matrices, corners from 0 to 1 cover exactly the viewport.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());

    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    // A depth of -100 lies on the far plane. With the usual OpenGL projection, near -1 and far 100
    // give 200/101 - 99/101 = 1, the farthest depth that is not clipped.
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();

    device.SetWireframe(wireframe);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    // Counts of 0 and 1 pass without instancing support; only real instancing needs the
    // capability.
    if (instanceCount >= 2 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.AddToCounter(GfxDeviceStats::kDrawCalls, 1);
    // Each counter in this range rises by the same product whatever the topology: 36 vertices in
    // 10 instances add 360. The loop depends on the enum order of the counters.
    for (int c = GfxDeviceStats::kTriangles; c <= GfxDeviceStats::kIndices; ++c)
        stats.AddToCounter(GfxDeviceStats::Counter(c), vertexCount * instanceCount);
}

void DrawProceduralIndirect(int topology, ComputeBufferID argumentBuffer, uint32_t byteOffset)
{
    // Both capabilities are required, since the arguments come from a compute buffer and may ask
    // for instances. The capability check precedes the buffer check, so an unsupported device
    // reports that error even for a zero buffer.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasComputeShaders || !caps.hasInstancing)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (argumentBuffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, argumentBuffer, byteOffset);
    GfxDeviceStats& stats = device.GetFrameStats();
    // The real counts are in the argument buffer and not known here, so every counter, draw calls
    // included, rises by just 1.
    for (int c = GfxDeviceStats::kDrawCalls; c <= GfxDeviceStats::kIndices; ++c)
        stats.AddToCounter(GfxDeviceStats::Counter(c), 1);
}

namespace
{
// Constants are returned without consulting the sheet. Otherwise the value is written into the
// local with no tracker, and the local also serves as the base address, so the offset is zero.
Vector4f Resolve(const ShaderVectorValue& value, const Tintscript::PropertySheet* sheet)
{
    if (value.IsConstant())
        return Vector4f(value.components[0].constant, value.components[1].constant, value.components[2].constant,
                        value.components[3].constant);
    Vector4f v;
    WriteVectorValue(nullptr, value, &v.x, &v, sheet);
    return v;
}

float Resolve(const ShaderFloatValue& value, const Tintscript::PropertySheet* sheet)
{
    if (value.IsConstant())
        return value.constant;
    float f = 0.0f;
    WriteFloatValue(nullptr, value, &f, &f, sheet);
    return f;
}
}

// While a display list is recorded the values go in as property references, so
// that each play of the list takes the properties' values of the moment.
void ApplyDeviceBlendState(const DeviceBlendState* state, const ShaderFloatValue& alphaRef,
                           const Tintscript::PropertySheet* sheet)
{
    // The recording branch must not call Resolve: that would freeze alphaRef at the value it had
    // during recording.
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
        device.RecordSetBlendState(state, alphaRef, sheet);
    else
        device.SetBlendState(state, Resolve(alphaRef, sheet));
}

void ApplyDeviceFixedFunctionMaterial(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse,
                                      const ShaderVectorValue& specular, const ShaderVectorValue& emission,
                                      const ShaderFloatValue& shininess, const Tintscript::PropertySheet* sheet)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetFixedFunctionMaterial(ambient, diffuse, specular, emission, shininess, sheet);
        return;
    }
    const Vector4f a = Resolve(ambient, sheet), d = Resolve(diffuse, sheet), s = Resolve(specular, sheet),
                   e = Resolve(emission, sheet);
    // The device receives pointers to the first component of each local vector, which relies on
    // Vector4f holding its four floats in a row.
    device.SetFixedFunctionMaterial(&a.x, &d.x, &s.x, &e.x, Resolve(shininess, sheet));
}

void ApplyDeviceColor(const ShaderVectorValue& color, const Tintscript::PropertySheet* sheet)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetColor(color, sheet);
        return;
    }
    const Vector4f c = Resolve(color, sheet);
    device.SetColor(&c.x);
}

void ApplyDeviceFog(int fogMode, const ShaderVectorValue& color, const ShaderFloatValue& density, const ShaderFloatValue& start,
                    const ShaderFloatValue& end, const Tintscript::PropertySheet* sheet)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        // The recording call takes start, end, density and then color, unlike this function's own
        // order. The three floats share a type, so a swap would compile unnoticed.
        device.RecordEnableFog(fogMode, start, end, density, color, sheet);
        return;
    }
    GfxFogParams fog;
    fog.mode = fogMode;
    fog.color = Resolve(color, sheet);
    fog.density = Resolve(density, sheet);
    fog.start = Resolve(start, sheet);
    fog.end = Resolve(end, sheet);
    device.EnableFog(fog);
}
