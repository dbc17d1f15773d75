// Device clears, the clear quad and procedural draws.
#include "Runtime/GfxDevice/GraphicsHelper.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
ClearShaderPassFunc s_ClearShaderPass = nullptr;
}

void SetClearShaderPassFunc(ClearShaderPassFunc func)
{
    s_ClearShaderPass = func;
}

void GraphicsHelper::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    GfxDevice& device = GetGfxDevice();
    const GfxRect viewport = device.GetViewport();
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
    if (s_ClearShaderPass == nullptr || !s_ClearShaderPass(int(clearFlags & 7)))
        return;
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());

    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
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
    if (instanceCount >= 2 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.AddToCounter(GfxDeviceStats::kDrawCalls, 1);
    for (int c = GfxDeviceStats::kTriangles; c <= GfxDeviceStats::kIndices; ++c)
        stats.AddToCounter(GfxDeviceStats::Counter(c), vertexCount * instanceCount);
}
