// Provider "guidrawing": what a repaint needs of the drawing side whenever the
// topmost GUI area changes, namely the projection onto the render target and the
// clip-texture rectangle that masks drawing outside the area.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/IMGUI/State/GUIClipStack.h"

struct GUIClipHooks
{
    void (*loadRepaintTransform)(const GUIClipEntry& top, const Matrix4x4f& guiMatrix, const Rectf& visibleRect) = nullptr;
};
HookSlot<GUIClipHooks>& GUIClipHooksSlot();
