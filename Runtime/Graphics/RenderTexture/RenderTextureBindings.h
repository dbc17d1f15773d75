// The internal calls of the managed RenderTexture, and the RenderBuffer record
// they fill.
#pragma once

#include <cstdint>
#include <span>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/ModuleRegistry.h"

// The managed RenderBuffer: the owning render texture's instance ID (0 for the
// screen), then the colour or depth surface.
struct ScriptingRenderBuffer
{
    int32_t renderTextureInstanceID;
    RenderSurfaceHandle bufferPtr;
};

std::span<const InternalCallEntry> GetRenderTextureInternalCalls();
