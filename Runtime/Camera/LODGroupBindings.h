// The internal calls of the managed LODGroup, for the camera module's
// description, and the managed LOD record they read.
#pragma once

#include <span>
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Objects/ModuleRegistry.h"

// The managed LOD: the screen-relative height, then the renderer array.
struct ScriptingLOD
{
    float screenRelativeHeight;
    ScriptingArrayPtr renderers;
};

std::span<const InternalCallEntry> GetLODGroupInternalCalls();
