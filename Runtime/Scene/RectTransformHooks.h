// The calls a reparenting makes into the canvas module for rect transforms
// (class 224). The canvas module fills the slot when it starts; an empty slot is skipped.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Modules/HookSlot.h"

class Transform;

// The rectangle a rect transform records before its parent changes (16 bytes).
struct RectTransformRect
{
    float x, y, width, height;
};

struct RectTransformHooks
{
    // Records the rectangle and world position before a parent change.
    void (*captureBeforeReparent)(Transform& rectTransform, Vector3f& worldPosition, RectTransformRect& rect) = nullptr;
    // Adjusts the anchored values so the recorded rectangle and position stay put, and refreshes.
    void (*restoreAfterReparent)(Transform& rectTransform, const Vector3f& worldPosition,
                                 const RectTransformRect& rect) = nullptr;
};

HookSlot<RectTransformHooks>& RectTransformHooksSlot(); // "canvas"
