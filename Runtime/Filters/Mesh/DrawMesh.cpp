// Immediate mesh draws with the device's view and world matrices restored.
#include "Runtime/Filters/Mesh/DrawMesh.h"

#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
// Draws a mesh at once through its shared vertex buffer, under a transform that applies to that
// draw alone. The two entry points that take a transform hand it to DrawMeshAtWorld, which saves
// the device's view and world matrices, sets its own, calls DrawMeshRaw for one sub-mesh or for
// the whole list, and puts both back. DrawMeshRaw does the checks and can also be called by
// itself, under whatever matrices are set.
void DrawMeshAtWorld(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int transformType, int subMeshIndex)
{
    GfxDevice& device = GetGfxDevice();
    // Copies, because the device's own matrices are overwritten below.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f worldToCamera;
    if (GetCurrentCameraWorldToCamera(worldToCamera))
        device.SetViewMatrix(worldToCamera);
    device.SetWorldMatrixAndType(matrix, transformType);
    if (subMeshIndex == -1)
    {
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshRaw(channels, mesh, int(i));
    }
    else
        DrawMeshRaw(channels, mesh, subMeshIndex);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
}

void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    // This must come before the range checks: it may upload the mesh, which refreshes the counts
    // and vertex ranges they compare.
    VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMap());
    if (vbo == nullptr)
        return;
    const uint32_t count = mesh.GetSubMeshCount();
    // Index 0 stands for a mesh without sub-meshes, which has no range to draw.
    if (count == 0)
        return;
    // Out of range goes to the last sub-mesh: with 3 sub-meshes, 7 gives 2, and so does -1, which
    // is 4294967295 as unsigned.
    const uint32_t index = std::min(uint32_t(subMeshIndex), count - 1);
    // A range past the uploaded indices or vertices would make the device read past them.
    if (!mesh.IsSubMeshIndexRangeInVBO(index))
    {
        ErrorStringObject("Sub-mesh index range lies outside the mesh's index buffer", mesh.GetInstanceID());
        return;
    }
    if (!mesh.IsSubMeshVertexRangeInVBO(index))
    {
        ErrorStringObject("Sub-mesh vertex range lies outside the mesh's vertices", mesh.GetInstanceID());
        return;
    }
    const SubMesh& sub = mesh.GetSubMeshFast(index);
    vbo->Draw(channels, sub.firstByte, sub.indexCount, sub.topology, sub.firstVertex, sub.vertexCount);
}

void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex)
{
    DrawMeshAtWorld(channels, mesh, matrix, 1, subMeshIndex);
}

void DrawMeshWithPositionRotation(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                                  const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f m;
    m.SetTR(position, rotation);
    DrawMeshAtWorld(channels, mesh, m, 0, subMeshIndex);
}
