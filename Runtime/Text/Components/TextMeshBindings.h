// Internal calls of the managed TextMesh.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetTextMeshInternalCalls();
