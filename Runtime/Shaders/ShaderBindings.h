// The internal calls of the shaders module's managed classes.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetShaderInternalCalls();
