// What render textures and their pool read of the cameras: the current camera's
// pixel rectangle and the window rectangle the back buffer is drawn into. The
// cameras' module ("rendering") fills the slot; without it there is no current
// camera and the back buffer's own size stands for the window.
#pragma once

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
};
HookSlot<RenderTextureCameraHooks>& RenderTextureCameraHooksSlot();
