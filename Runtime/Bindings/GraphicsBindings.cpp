// Internal calls of the managed Graphics that reach the device directly:
// procedural draws, the active render texture, random-write targets and the
// fixed-function vertex lights.
#include <vector>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/ComputeShader.h"

namespace
{
void Graphics_DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    DrawProcedural(topology, vertexCount, instanceCount);
}

// The buffer's native record is read without a check; null is no buffer.
void Graphics_DrawProceduralIndirect(int topology, ScriptingObjectPtr buffer, int argumentsOffset)
{
    const ComputeBuffer* native = buffer != nullptr ? static_cast<ComputeBuffer*>(GetWrapperNativePointer(buffer)) : nullptr;
    DrawProceduralIndirect(topology, native != nullptr ? native->GetBufferHandle() : 0, uint32_t(argumentsOffset));
}

void Graphics_Internal_SetRT(ScriptingObjectPtr renderTexture, int mipLevel, int face)
{
    RenderTexture::SetActive(ScriptingObjectToObject<RenderTexture>(renderTexture), mipLevel, face, 0);
}

void Graphics_ClearRandomWriteTargets() { GetGfxDevice().ClearRandomWriteTargets(); }

void Graphics_Internal_SetRandomWriteTargetRT(int index, ScriptingObjectPtr renderTexture)
{
    RenderTexture* texture = ScriptingObjectToObject<RenderTexture>(renderTexture);
    GetGfxDevice().SetRandomWriteTargetTexture(index, texture != nullptr ? texture->GetTextureID() : TextureID());
}

void Graphics_Internal_SetRandomWriteTargetBuffer(int index, ScriptingObjectPtr buffer)
{
    const ComputeBuffer* native = buffer != nullptr ? static_cast<ComputeBuffer*>(GetWrapperNativePointer(buffer)) : nullptr;
    if (native == nullptr)
        RaiseNullException("GetRef");
    GetGfxDevice().SetRandomWriteTargetBuffer(index, native->GetBufferHandle());
}

// Elements that are not lights take a slot as null.
void Graphics_SetupVertexLights(ScriptingArrayPtr lights)
{
    const int count = GetScriptingArrayLengthOrZero(lights);
    std::vector<Light*> native(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        native[size_t(i)] = ScriptingObjectToObject<Light>(GetScriptingArrayElementObject(lights, i));
    SetupVertexLights(native);
}

#define GRAPHICS_CALL(name) NORVA_BINDING("NorvaEngine.Graphics::" #name, Graphics_##name)

const InternalCallEntry kGraphicsInternalCalls[] = {
    GRAPHICS_CALL(DrawProcedural),
    GRAPHICS_CALL(DrawProceduralIndirect),
    GRAPHICS_CALL(Internal_SetRT),
    GRAPHICS_CALL(ClearRandomWriteTargets),
    GRAPHICS_CALL(Internal_SetRandomWriteTargetRT),
    GRAPHICS_CALL(Internal_SetRandomWriteTargetBuffer),
    GRAPHICS_CALL(SetupVertexLights),
};

const ModuleDescription kGraphicsBindingsModule = {
    .name = "graphicsbindings",
    .internalCalls = kGraphicsInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGraphics, kGraphicsBindingsModule)
