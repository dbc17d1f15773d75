// What render textures, their pool and grab passes read of the cameras: the
// current camera's rectangles, HDR flag and projection, and the window
// rectangle the back buffer is drawn into. The cameras' module ("rendering")
// fills the slot; without it there is no current camera and the back buffer's
// own size stands for the window.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/HookSlot.h"

struct ScreenRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct RenderTextureCameraHooks
{
    // The current camera's pixel rectangle; false when no camera is current.
    bool (*getCurrentCameraPixelRect)(ScreenRect& rect) = nullptr;
    // The render manager's window rectangle.
    ScreenRect (*getWindowRect)() = nullptr;
    // The current camera's render rectangle (what it draws into), its HDR flag
    // and its projection; asked only while a camera is current.
    ScreenRect (*getCurrentCameraRenderRect)() = nullptr;
    bool (*isCurrentCameraHDR)() = nullptr;
    Matrix4x4f (*getCurrentCameraProjectionMatrix)() = nullptr;
};
HookSlot<RenderTextureCameraHooks>& RenderTextureCameraHooksSlot();

// A rectangle rounded to whole pixels: the position to the nearest pixel, the
// size from the rounded far edges.
void RoundScreenRect(const ScreenRect& rect, int& x, int& y, int& width, int& height);
