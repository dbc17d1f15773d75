// Screen capture: a script queues a file name, the surface captures the next
// presented frame (optionally super-sized: S x S jittered renders interleaved),
// and a save thread writes it as a 24-bit RGB PNG into the documents folder.
#pragma once

#include <cstdint>
#include <string>
#include "Runtime/Core/Modules/HookSlot.h"

class Matrix4x4f;
class Thread;

// What the capture needs of the renderer.
class ScreenCaptureRenderer
{
public:
    virtual ~ScreenCaptureRenderer() {}
    // The render manager's window rectangle.
    virtual void GetWindowRect(float& x, float& y, float& width, float& height) = 0;
    // The graphics device's read-back: 8-bit RGBA, bottom row first; false when it cannot.
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    // Super-size S: remember the cameras and texture biases, sharpen mip-mapped
    // textures by -1 - log2(S), anisotropic filtering limits to 16.
    virtual void BeginSuperSize(int superSize) = 0;
    // Renders every camera with its projection jittered by (offsetX, offsetY)
    // (see ApplyCaptureProjectionJitter), then the GUI repaint and the overlay canvases.
    virtual void RenderJittered(float offsetX, float offsetY) = 0;
    // Restores what BeginSuperSize changed, skipping cameras and textures destroyed since.
    virtual void EndSuperSize() = 0;
};

// Filled by the rendering module; empty, every capture fails with "Failed to
// capture screen shot".
HookSlot<ScreenCaptureRenderer*>& ScreenCaptureRendererSlot(); // "rendering"

// The projection jitter of one super-size tile for a camera of cw x ch pixels.
void ApplyCaptureProjectionJitter(Matrix4x4f& projection, bool orthographic, float offsetX, float offsetY, float cameraPixelWidth,
                                  float cameraPixelHeight);

// Remembers fileName in the documents folder and the super-size clamped to 0..16,
// replacing an earlier request. A name with a path separator or "..", an
// absolute path, or a missing documents folder is refused with a logged error.
void QueueScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotPending();
// The pending path and super-size, for the loop and tests ("" and 0 when idle).
std::string GetPendingScreenshotPath();
int GetPendingScreenshotSuperSize();
// Captures, hands the image to the save thread and clears the request; nothing when idle.
void CaptureScreenshotNow();
// Joins the save thread (engine teardown, and before each new save).
void WaitForScreenshotSave();

// How the save thread starts (Thread::Run); tests replace it through
// tests/Support/ScreenCaptureForTests.h.
typedef bool (*ScreenshotSaveStarter)(Thread& thread, int (*entry)(void*), void* request);

// Encodes an RGBA image (bottom row first) as a 24-bit RGB PNG, top row first, and
// writes it with WriteBufferToFile; false when encoding or writing fails.
bool WriteScreenshotPNG(const uint8_t* rgba32, int width, int height, const std::string& path);
