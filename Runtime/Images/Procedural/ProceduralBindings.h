// The internal calls of the managed ProceduralMaterial and ProceduralTexture.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetProceduralInternalCalls();
