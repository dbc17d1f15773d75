// The internal calls of the managed LODGroup, for the camera module's description.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetLODGroupInternalCalls();
