// "NorvaEngine.Graphics" immediate mesh draws with the pass that scripts set
// last, and the strip calls of "NorvaEngine.Mesh".
#include "Runtime/Filters/Mesh/MeshBindings.h"

#include <cstring>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{
// The channels of the current pass; false (and the error) when no pass is set or
// its material is gone.
bool CurrentPassChannels(ChannelAssigns& channels)
{
    const CurrentPassMaterial& pass = GetCurrentPassMaterial();
    if (!pass.hasChannels || pass.materialInstanceID == 0 || DereferencePPtr(pass.materialInstanceID) == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return false;
    }
    channels = pass.channels;
    return true;
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(ScriptingObjectPtr mesh, const Vector3f* position,
                                                         const Quaternionf* rotation, int materialIndex)
{
    ChannelAssigns channels;
    if (!CurrentPassChannels(channels))
        return;
    Mesh& target = *ScriptingObjectToObjectOrRaise<Mesh>(mesh);
    DrawMeshWithPositionRotation(channels, target, *position, *rotation, materialIndex);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(ScriptingObjectPtr mesh, const Matrix4x4f* matrix, int materialIndex)
{
    ChannelAssigns channels;
    if (!CurrentPassChannels(channels))
        return;
    Mesh& target = *ScriptingObjectToObjectOrRaise<Mesh>(mesh);
    DrawMeshWithMatrix(channels, target, *matrix, materialIndex);
}

ScriptingArrayPtr Mesh_GetTriangleStrip(ScriptingObjectPtr self, int subMesh)
{
    const Mesh& mesh = *ScriptingObjectToObjectOrRaise<Mesh>(self);
    TriangleIndices32 strip;
    GetSubMeshTriangleStrip(mesh, uint32_t(subMesh), strip);
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_int32_class(), sizeof(int32_t), int(strip.size()));
    if (!strip.empty())
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, sizeof(int32_t)), strip.data(), strip.size() * sizeof(int32_t));
    return array;
}

// A null strip stores no triangles.
void Mesh_SetTriangleStrip(ScriptingObjectPtr self, ScriptingArrayPtr triangles, int subMesh)
{
    Mesh& mesh = *ScriptingObjectToObjectOrRaise<Mesh>(self);
    const int count = GetScriptingArrayLengthOrZero(triangles);
    const uint32_t* strip = count != 0 ? static_cast<const uint32_t*>(GetScriptingArrayElementAddressSized(triangles, 0, sizeof(int32_t))) : nullptr;
    SetSubMeshTriangleStrip(mesh, strip, count, uint32_t(subMesh));
}

// A null or destroyed mesh raises, so the calls are entered raw.
const InternalCallEntry kMeshInternalCalls[] = {
    { "NorvaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1",
      reinterpret_cast<const void*>(&Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1), true },
    { "NorvaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
      reinterpret_cast<const void*>(&Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2), true },
    { "NorvaEngine.Mesh::GetTriangleStrip", reinterpret_cast<const void*>(&Mesh_GetTriangleStrip), true },
    { "NorvaEngine.Mesh::SetTriangleStrip", reinterpret_cast<const void*>(&Mesh_SetTriangleStrip), true },
};
}

std::span<const InternalCallEntry> GetMeshInternalCalls()
{
    return kMeshInternalCalls;
}

void GetSubMeshTriangleStrip(const Mesh& mesh, uint32_t subMesh, TriangleIndices32& strip)
{
    TriangleIndices32 triangles;
    mesh.GetSubMeshTriangles(triangles, subMesh);
    strip.clear();
    if (!triangles.empty())
        Stripify(triangles.data(), int(triangles.size()), strip);
}

bool SetSubMeshTriangleStrip(Mesh& mesh, const uint32_t* strip, int count, uint32_t subMesh)
{
    TriangleIndices32 triangles;
    StripToTriangles(strip, count, triangles);
    return mesh.SetIndices(triangles.empty() ? nullptr : triangles.data(), uint32_t(triangles.size()), subMesh, kPrimitiveTriangles,
                           kMeshIndicesCollisionStale);
}
