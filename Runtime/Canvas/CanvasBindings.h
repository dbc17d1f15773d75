// Internal calls of the managed Canvas, CanvasGroup, CanvasRenderer,
// RectTransform and RectTransformUtility.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetCanvasInternalCalls();
