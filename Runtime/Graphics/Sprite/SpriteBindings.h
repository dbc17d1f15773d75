// The internal calls of the managed Sprite and SpriteRenderer.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetSpriteInternalCalls();
