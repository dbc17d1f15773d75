// Provider "guidrawing": what a repaint needs of the drawing side whenever the
// topmost GUI area changes, namely the projection onto the render target and the
// clip-texture rectangle that masks drawing outside the area.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/IMGUI/State/GUIClipStack.h"

struct GUIClipHooks
{
    void (*loadRepaintTransform)(const GUIClipEntry& top, const Matrix4x4f& guiMatrix, const Rectf& visibleRect) = nullptr;
    // Draws a native style (a GUIStyle record) with a script content in the look given.
    void (*drawStyle)(void* style, const Rectf& rect, void* content, bool isHover, bool isActive, bool on,
                      bool hasKeyboardFocus) = nullptr;
};
HookSlot<GUIClipHooks>& GUIClipHooksSlot();

// The clip texture is 16 x 16 alpha texels, opaque inside a one-texel border;
// the matrix maps the visible rectangle onto exactly the opaque 14 x 14, so
// whatever is drawn outside it samples the border and vanishes. An empty
// rectangle gives an infinite scale: nothing shows.
constexpr int kGUIClipTextureSize = 16;
uint8_t GUIClipTextureAlpha(int x, int y);
Matrix4x4f GUIClipTextureMatrix(const Rectf& visibleRect);
