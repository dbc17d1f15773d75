// Internal calls of the managed Graphics that reach the device directly:
// procedural draws, the active render texture and buffers, random-write targets
// and the fixed-function vertex lights.
#include <cstdint>
#include <vector>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Logging/LogAssert.h"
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
// The three numbers go on as given and no range is checked here, so bad values reach the
// DrawProcedural helper unchanged.
void Graphics_DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    DrawProcedural(topology, vertexCount, instanceCount);
}

// The buffer's native record is read without a check; null is no buffer.
void Graphics_DrawProceduralIndirect(int topology, ScriptingObjectPtr buffer, int argumentsOffset)
{
    // The managed reference is tested first, so a null buffer does not reach
    // GetWrapperNativePointer. A wrapper that holds a null native pointer takes the same path as a
    // null buffer on the next line.
    const ComputeBuffer* native = buffer != nullptr ? static_cast<ComputeBuffer*>(GetWrapperNativePointer(buffer)) : nullptr;
    // Handle 0 stands for no buffer, so the draw is still issued for a null buffer.
    // Graphics_Internal_SetRandomWriteTargetBuffer differs here: it raises on null.
    DrawProceduralIndirect(topology, native != nullptr ? native->GetBufferHandle() : 0, uint32_t(argumentsOffset));
}

void Graphics_Internal_SetRT(ScriptingObjectPtr renderTexture, int mipLevel, int face)
{
    // A reference that yields no native render texture arrives as null, the same value
    // SetRenderBuffers passes to select the screen.
    RenderTexture::SetActive(ScriptingObjectToObject<RenderTexture>(renderTexture), mipLevel, face, 0);
}

void Graphics_ClearRandomWriteTargets() { GetGfxDevice().ClearRandomWriteTargets(); }

void Graphics_Internal_SetRandomWriteTargetRT(int index, ScriptingObjectPtr renderTexture)
{
    RenderTexture* texture = ScriptingObjectToObject<RenderTexture>(renderTexture);
    // Null is accepted and puts a default-built TextureID at this index, where the buffer variant
    // below raises instead.
    GetGfxDevice().SetRandomWriteTargetTexture(index, texture != nullptr ? texture->GetTextureID() : TextureID());
}

void Graphics_Internal_SetRandomWriteTargetBuffer(int index, ScriptingObjectPtr buffer)
{
    const ComputeBuffer* native = buffer != nullptr ? static_cast<ComputeBuffer*>(GetWrapperNativePointer(buffer)) : nullptr;
    // Both a null managed buffer and a wrapper without a native record end here. The raise has to
    // leave the function, because the next statement dereferences native.
    if (native == nullptr)
        RaiseNullException("GetRef");
    GetGfxDevice().SetRandomWriteTargetBuffer(index, native->GetBufferHandle());
}

// Elements that are not lights take a slot as null.
void Graphics_SetupVertexLights(ScriptingArrayPtr lights)
{
    const int count = GetScriptingArrayLengthOrZero(lights);
    // The vector gets its full length first, so each light keeps its managed index. For an array
    // of light, null, light, slots 0 and 2 are filled and slot 1 stays null. A count of 0 passes
    // on an empty vector.
    std::vector<Light*> native(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        native[size_t(i)] = ScriptingObjectToObject<Light>(GetScriptingArrayElementObject(lights, i));
    SetupVertexLights(native);
}

// The managed RenderBuffer: the render texture's instance ID (0: the screen),
// then the device surface.
struct ScriptingRenderBuffer
{
    // Instances are read and written through raw pointers shared with managed code, so the field
    // order and size here must stay equal to those of the managed struct.
    int32_t renderTextureInstanceID;
    RenderSurfaceHandle buffer;
};

// ID 0 gives null without a lookup. A nonzero ID that resolves to null gives the same answer, so
// SetRenderBuffers then treats that buffer as one of the screen.
RenderTexture* OwnerOf(const ScriptingRenderBuffer& buffer)
{
    return buffer.renderTextureInstanceID != 0 ? PPtr<RenderTexture>(buffer.renderTextureInstanceID).Resolve() : nullptr;
}

// Only the first colour buffer and the depth buffer decide: both of render
// textures, or both of the screen.
void SetRenderBuffers(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth)
{
    // The first element is read before any look at count, so callers must supply at least one
    // colour buffer. Graphics_Internal_SetRTBuffer passes exactly 1 and
    // Graphics_Internal_SetRTBuffers turns away anything below 1.
    RenderTexture* colorOwner = OwnerOf(colors[0]);
    RenderTexture* depthOwner = OwnerOf(depth);
    if (colorOwner != nullptr && depthOwner == nullptr)
    {
        ErrorString(
            "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer "
            "from the screen.");
        return;
    }
    if (colorOwner == nullptr && depthOwner != nullptr)
    {
        ErrorString(
            "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer "
            "from the screen.");
        return;
    }
    // The two mixed cases have already returned, so a null colour owner means the depth owner is
    // null too and one test is enough to pick the screen.
    if (colorOwner == nullptr)
    {
        RenderTexture::SetActive(nullptr);
        return;
    }
    // SetActiveSurfaces takes a plain run of handles, so they are gathered from the structs here.
    // The instance IDs of the second and later colour buffers are not looked at.
    std::vector<RenderSurfaceHandle> surfaces(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        surfaces[size_t(i)] = colors[i].buffer;
    RenderTexture::SetActiveSurfaces(count, surfaces.data(), depth.buffer, colorOwner, 0, -1, 0);
}

void Graphics_Internal_SetRTBuffer(const ScriptingRenderBuffer* color, const ScriptingRenderBuffer* depth)
{
    // The single colour pointer serves as an array of length 1, so both managed overloads share
    // the same owner checks.
    SetRenderBuffers(1, color, *depth);
}

void Graphics_Internal_SetRTBuffers(ScriptingArrayPtr colors, const ScriptingRenderBuffer* depth)
{
    const int count = GetScriptingArrayLengthOrZero(colors);
    // One to four colour buffers are accepted. Counts of 0 and 5 both report the error and return
    // before anything is set, which leaves the current target as it was.
    if (count < 1 || count > 4)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return;
    }
    // Elements are copied out of the managed array into one native block, since SetRenderBuffers
    // indexes a plain pointer. The element address is computed with the native struct size, so the
    // managed element must have that size.
    std::vector<ScriptingRenderBuffer> buffers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        buffers[size_t(i)] = *static_cast<const ScriptingRenderBuffer*>(
            GetScriptingArrayElementAddressSized(colors, i, int(sizeof(ScriptingRenderBuffer))));
    SetRenderBuffers(count, buffers.data(), *depth);
}

// Zero fields while the screen is the target.
void ActiveBuffer(ScriptingRenderBuffer* out, bool color)
{
    RenderTexture* active = RenderTexture::GetActive();
    // Both fields are written before the null test, so the caller gets defined values on the early
    // return as well.
    out->renderTextureInstanceID = 0;
    out->buffer = nullptr;
    if (active == nullptr)
        return;
    // Colour and depth results both carry the active texture's ID. When the pair is handed back to
    // SetRenderBuffers, both sides resolve to the same owner and pass its mixing check.
    out->renderTextureInstanceID = active->GetInstanceID();
    // Only colour surface 0 is reported, even if several colour buffers were set together.
    out->buffer = color ? GetGfxDevice().GetActiveRenderColorSurface(0) : GetGfxDevice().GetActiveRenderDepthSurface();
}

void Graphics_GetActiveColorBuffer(ScriptingRenderBuffer* out) { ActiveBuffer(out, true); }
void Graphics_GetActiveDepthBuffer(ScriptingRenderBuffer* out) { ActiveBuffer(out, false); }

// Each entry ties a managed method name to its function. The string must match the managed
// declaration and the function's parameters must match that method's, so change both sides
// together.
const InternalCallEntry kGraphicsInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Graphics::DrawProcedural", Graphics_DrawProcedural),
    NORVA_BINDING("NorvaEngine.Graphics::DrawProceduralIndirect", Graphics_DrawProceduralIndirect),
    NORVA_BINDING("NorvaEngine.Graphics::Internal_SetRT", Graphics_Internal_SetRT),
    NORVA_BINDING("NorvaEngine.Graphics::Internal_SetRTBuffer", Graphics_Internal_SetRTBuffer),
    NORVA_BINDING("NorvaEngine.Graphics::Internal_SetRTBuffers", Graphics_Internal_SetRTBuffers),
    NORVA_BINDING("NorvaEngine.Graphics::GetActiveColorBuffer", Graphics_GetActiveColorBuffer),
    NORVA_BINDING("NorvaEngine.Graphics::GetActiveDepthBuffer", Graphics_GetActiveDepthBuffer),
    NORVA_BINDING("NorvaEngine.Graphics::ClearRandomWriteTargets", Graphics_ClearRandomWriteTargets),
    NORVA_BINDING("NorvaEngine.Graphics::Internal_SetRandomWriteTargetRT", Graphics_Internal_SetRandomWriteTargetRT),
    NORVA_BINDING("NorvaEngine.Graphics::Internal_SetRandomWriteTargetBuffer", Graphics_Internal_SetRandomWriteTargetBuffer),
    NORVA_BINDING("NorvaEngine.Graphics::SetupVertexLights", Graphics_SetupVertexLights),
};

const ModuleDescription kGraphicsBindingsModule = {
    .name = "graphicsbindings",
    .internalCalls = kGraphicsInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGraphics, kGraphicsBindingsModule)
