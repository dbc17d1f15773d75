// The internal calls of the managed Graphics class that draw a mesh at once.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetMeshDrawingInternalCalls();
