// "NorvaEngine.Graphics" immediate mesh draws with the pass that scripts set last.
#include "Runtime/Filters/Mesh/MeshBindings.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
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

// A null or destroyed mesh raises, so the calls are entered raw.
const InternalCallEntry kMeshDrawingInternalCalls[] = {
    { "NorvaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1",
      reinterpret_cast<const void*>(&Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1), true },
    { "NorvaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
      reinterpret_cast<const void*>(&Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2), true },
};
}

std::span<const InternalCallEntry> GetMeshDrawingInternalCalls()
{
    return kMeshDrawingInternalCalls;
}
