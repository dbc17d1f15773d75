// What a screen capture needs of the renderer, answered by the render manager,
// the cameras and the graphics device.
#pragma once

class ScreenCaptureRenderer;

ScreenCaptureRenderer& GetRenderingScreenCapture();
