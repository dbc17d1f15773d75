// The internal calls of the managed LineRenderer and TrailRenderer.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetLineRendererInternalCalls();
