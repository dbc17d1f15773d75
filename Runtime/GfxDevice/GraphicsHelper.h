// Helpers through which cameras and the scripting API reach the device directly:
// clearing (with a full-screen quad for part of a target) and procedural draws.
#pragma once

#include <cstdint>
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"

class GfxDevice;
class Matrix4x4f;
struct ShaderFloatValue;
struct ShaderVectorValue;
namespace Tintscript
{
class PropertySheet;
}

namespace GraphicsHelper
{
// Clears through the device when the viewport covers the whole target (or the
// device always clears itself), else draws the clear quad.
void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil);
}

// The clear quad's shader, from the shaders module.
struct ClearShaderHooks
{
    // Applies clear-shader pass (flags & 7); false when the shader is missing or
    // has no such pass.
    bool (*applyClearShaderPass)(int pass) = nullptr;
};
HookSlot<ClearShaderHooks>& ClearShaderHooksSlot(); // "shaders"

// The material pass scripts set last for immediate drawing: the material's
// instance ID (0 when none) and a copy of the channel binding the pass applied
// (the caller's binding need not outlive the call; null records none). The
// material's set-pass call records it; the immediate mesh draws read it.
struct CurrentPassMaterial
{
    int materialInstanceID = 0;
    bool hasChannels = false;
    ShaderChannelBinding channels;
};
void SetCurrentPassMaterial(int materialInstanceID, const ShaderChannelBinding* channels);
const CurrentPassMaterial& GetCurrentPassMaterial();

// The camera being rendered, from the cameras' module.
struct CurrentCameraHooks
{
    // Its world-to-camera matrix; false when no camera is current.
    bool (*getWorldToCamera)(Matrix4x4f& worldToCamera) = nullptr;
};
HookSlot<CurrentCameraHooks>& CurrentCameraHooksSlot(); // "camera"
// False when no camera is current (or the cameras' module is not built).
bool GetCurrentCameraWorldToCamera(Matrix4x4f& worldToCamera);

void DrawClearQuad(uint32_t clearFlags, const float color[4]);
void DrawProcedural(int topology, int vertexCount, int instanceCount);
// Draws without vertex buffers, with the arguments in a compute buffer (its device
// handle; 0 is no buffer).
void DrawProceduralIndirect(int topology, ComputeBufferID argumentBuffer, uint32_t byteOffset);

// A shader pass's fixed-function state, its values resolved from the sheet.
void ApplyDeviceBlendState(const DeviceBlendState* state, const ShaderFloatValue& alphaRef,
                           const Tintscript::PropertySheet* sheet);
void ApplyDeviceFixedFunctionMaterial(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse,
                                      const ShaderVectorValue& specular, const ShaderVectorValue& emission,
                                      const ShaderFloatValue& shininess, const Tintscript::PropertySheet* sheet);
void ApplyDeviceColor(const ShaderVectorValue& color, const Tintscript::PropertySheet* sheet);
void ApplyDeviceFog(int fogMode, const ShaderVectorValue& color, const ShaderFloatValue& density, const ShaderFloatValue& start,
                    const ShaderFloatValue& end, const Tintscript::PropertySheet* sheet);
