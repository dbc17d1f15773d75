// The internal calls of the managed Sprite.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetSpriteInternalCalls();
