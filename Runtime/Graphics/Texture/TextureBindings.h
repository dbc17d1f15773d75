// Internal calls of the managed Texture and Texture2D.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetTextureInternalCalls();
