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
// The channels of the current pass; null (and the error) when no pass is set or
// its material is gone.
const ChannelAssigns* CurrentPassChannels()
{
    const CurrentPassMaterial& pass = GetCurrentPassMaterial();
    if (pass.channels == nullptr || pass.materialInstanceID == 0 || DereferencePPtr(pass.materialInstanceID) == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return nullptr;
    }
    return pass.channels;
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(ScriptingObjectPtr mesh, const Vector3f* position,
                                                         const Quaternionf* rotation, int materialIndex)
{
    const ChannelAssigns* channels = CurrentPassChannels();
    if (channels == nullptr)
        return;
    Mesh& target = *ScriptingObjectToObjectOrRaise<Mesh>(mesh);
    DrawMeshWithPositionRotation(*channels, target, *position, *rotation, materialIndex);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(ScriptingObjectPtr mesh, const Matrix4x4f* matrix, int materialIndex)
{
    const ChannelAssigns* channels = CurrentPassChannels();
    if (channels == nullptr)
        return;
    Mesh& target = *ScriptingObjectToObjectOrRaise<Mesh>(mesh);
    DrawMeshWithMatrix(*channels, target, *matrix, materialIndex);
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
