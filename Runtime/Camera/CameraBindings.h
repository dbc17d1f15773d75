#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

// The camera module's internal calls: the camera's, shader warm-up's and the LOD group's.
std::span<const InternalCallEntry> GetCameraInternalCalls();
