// Helpers through which cameras and the scripting API reach the device directly:
// clearing (with a full-screen quad for part of a target) and procedural draws.
#pragma once

#include <cstdint>

class GfxDevice;

namespace GraphicsHelper
{
// Clears through the device when the viewport covers the whole target (or the
// device always clears itself), else draws the clear quad.
void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil);
}

// Applies clear-shader pass (flags & 7); false when the shader is missing or has
// no such pass. Set by the shader module once the builtin clear shader exists.
typedef bool (*ClearShaderPassFunc)(int pass);
void SetClearShaderPassFunc(ClearShaderPassFunc func);

void DrawClearQuad(uint32_t clearFlags, const float color[4]);
void DrawProcedural(int topology, int vertexCount, int instanceCount);
