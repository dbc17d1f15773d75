// Screen capture: the pending request, the read-back (with super-size tiling)
// and the save thread that encodes and writes the PNG file.
#include "Runtime/Player/ScreenCapture.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/ImageCodecs.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
// Takes a screenshot in two steps: QueueScreenshot stores a path and a super-size factor, and
// CaptureScreenshotNow later reads the pixels back and hands them to a save thread. Pixel memory
// moves along with the request, and whichever side holds it last frees it. There is one pending
// path and one save thread, so a new request replaces a waiting one and a new save waits for the
// previous one.
const int kMaxSuperSize = 16;

// An RGBA image in the device's row order (bottom row first).
struct CaptureImage
{
    int width = 0;
    int height = 0;
    uint8_t* pixels = nullptr;
};

// Carries the file path and the pixel buffer to the save thread. Once the thread has started, the
// job frees both; if the start fails, CaptureScreenshotNow does.
struct SaveRequest
{
    std::string path;
    CaptureImage image;
};

// On false the pixel pointer is null, so there is nothing to free. The size is computed in size_t
// at four bytes per pixel: 1920 by 1080 takes 8294400 bytes.
bool CreateImage(CaptureImage& image, int width, int height)
{
    image.width = width;
    image.height = height;
    image.pixels = nullptr;
    if (width <= 0 || height <= 0)
        return false;
    image.pixels = static_cast<uint8_t*>(NORVA_MALLOC_NULL(kMemTexture, (size_t)width * (size_t)height * 4));
    return image.pixels != nullptr;
}

void FreeImage(CaptureImage& image)
{
    if (image.pixels != nullptr)
        NORVA_FREE(kMemTexture, image.pixels);
    image.pixels = nullptr;
}

char* g_PendingPath = nullptr;
int g_SuperSize = 0;
ScreenshotSaveStarter g_SaveStarter = nullptr;
Thread g_SaveThread;

void ClearPendingPath()
{
    if (g_PendingPath != nullptr)
        NORVA_FREE(kMemDefault, g_PendingPath);
    g_PendingPath = nullptr;
}

// A file name only: no separator, no "..", not absolute.
bool IsPlainFileName(const std::string& name)
{
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

// Runs on the save thread and releases the image and the request whether or not the write
// succeeded.
int SaveScreenshotJob(void* userData)
{
    SaveRequest* request = static_cast<SaveRequest*>(userData);
    if (!WriteScreenshotPNG(request->image.pixels, request->image.width, request->image.height, request->path))
        ErrorString("Failed to store screen shot");
    FreeImage(request->image);
    NORVA_DELETE(request, kMemDefault);
    return 0;
}

bool StartWithThread(Thread& thread, int (*entry)(void*), void* request) { return thread.Run(entry, request, 0, -1); }

bool CaptureNormalSize(ScreenCaptureRenderer& renderer, CaptureImage& image, int x, int y, int w, int h)
{
    if (!CreateImage(image, w, h))
        return false;
    if (renderer.CaptureScreenshot(x, y, w, h, image.pixels))
        return true;
    FreeImage(image);
    return false;
}

// Renders the view superSize times superSize times with shifted projections and interleaves the
// window-sized results, so each render supplies one pixel of every superSize by superSize block. A
// factor of 4 means 16 renders. On false both buffers are already released.
bool CaptureSuperSize(ScreenCaptureRenderer& renderer, CaptureImage& result, int x, int y, int w, int h, int superSize)
{
    CaptureImage tile;
    if (!CreateImage(result, superSize * w, superSize * h))
        return false;
    if (!CreateImage(tile, w, h))
    {
        FreeImage(result);
        return false;
    }

    renderer.BeginSuperSize(superSize);
    // One 32-bit word holds one RGBA pixel, so a pixel is copied in a single assignment.
    const uint32_t* source = reinterpret_cast<const uint32_t*>(tile.pixels);
    uint32_t* destination = reinterpret_cast<uint32_t*>(result.pixels);
    const size_t resultWidth = (size_t)superSize * w;
    for (int ty = 0; ty < superSize; ty++)
    {
        for (int tx = 0; tx < superSize; tx++)
        {
            // Offsets are fractions of a pixel from -0.5 up to but not including 0.5: a factor of
            // 2 gives -0.5 and 0, a factor of 4 gives -0.5, -0.25, 0 and 0.25.
            const float offsetX = (float)tx / superSize - 0.5f;
            const float offsetY = (float)ty / superSize - 0.5f;
            renderer.RenderJittered(offsetX, offsetY);
            // Individual super-size read-backs are not checked.
            renderer.CaptureScreenshot(x, y, w, h, tile.pixels);
            for (int i = 0; i < h; i++)
            {
                // With factor 2 and w = 100 the result is 200 wide. For tx = 1, ty = 0, source row
                // 3 starts at 6 * 200 + 1 = 1201, and its pixel 5 lands 10 further on, in column
                // 11 of row 6.
                uint32_t* row = destination + (size_t)(ty + i * superSize) * resultWidth + tx;
                for (int j = 0; j < w; j++)
                    row[(size_t)j * superSize] = source[(size_t)i * w + j];
            }
        }
    }
    renderer.EndSuperSize();
    FreeImage(tile);
    return true;
}
}

NORVA_DEFINE_HOOK_SLOT(ScreenCaptureRendererSlot, ScreenCaptureRenderer*, "ScreenCaptureRenderer", "rendering")

void ApplyCaptureProjectionJitter(Matrix4x4f& projection, bool orthographic, float offsetX, float offsetY, float cameraPixelWidth,
                                  float cameraPixelHeight)
{
    // Turns pixels into clip units: the view spans 2 units, so one pixel is 2 / width. An offset
    // of 0.25 at width 100 gives 0.005.
    const float jitterX = offsetX / (cameraPixelWidth * 0.5f);
    const float jitterY = offsetY / (cameraPixelHeight * 0.5f);
    if (orthographic)
    {
        // An orthographic w is 1, so the shift goes into the translation column. In the usual
        // perspective matrix w is -z, so adding to the z column, as below, also moves the image by
        // minus the jitter after the divide.
        projection.Get(0, 3) -= jitterX;
        projection.Get(1, 3) -= jitterY;
    }
    else
    {
        projection.Get(0, 2) += jitterX;
        projection.Get(1, 2) += jitterY;
    }
}

void QueueScreenshot(const std::string& fileName, int superSize)
{
    const std::string documents = GetUserDocumentsDirectory();
    // A refused name returns before the stored path is cleared, so an earlier request stays
    // pending.
    if (!IsPlainFileName(fileName) || documents.empty())
    {
        ErrorString("Screen shot file name must be a plain file name in the documents folder: " + fileName);
        return;
    }
    const std::string path = AppendPathName(documents, fileName);
    ClearPendingPath();
    g_PendingPath = static_cast<char*>(NORVA_MALLOC(kMemDefault, path.size() + 1));
    memcpy(g_PendingPath, path.c_str(), path.size() + 1);
    // Limits the factor to 0 through 16, so 20 becomes 16 and -3 becomes 0; anything below 2 later
    // means a capture at normal size.
    g_SuperSize = std::clamp(superSize, 0, kMaxSuperSize);
}

bool IsScreenshotPending() { return g_PendingPath != nullptr; }

std::string GetPendingScreenshotPath() { return g_PendingPath != nullptr ? std::string(g_PendingPath) : std::string(); }

int GetPendingScreenshotSuperSize() { return g_PendingPath != nullptr ? g_SuperSize : 0; }

void CaptureScreenshotNow()
{
    if (g_PendingPath == nullptr)
        return;

    CaptureImage image;
    bool captured = false;
    // An empty slot leaves captured false, which ends in the error report below.
    if (ScreenCaptureRenderer* filled = ScreenCaptureRendererSlot().Table())
    {
        ScreenCaptureRenderer& renderer = *filled;
        float rx = 0.0f, ry = 0.0f, rw = 0.0f, rh = 0.0f;
        renderer.GetWindowRect(rx, ry, rw, rh);
        const int x = (int)rx, y = (int)ry, w = (int)rw, h = (int)rh;
        captured = g_SuperSize < 2 ? CaptureNormalSize(renderer, image, x, y, w, h)
                                   : CaptureSuperSize(renderer, image, x, y, w, h, g_SuperSize);
    }

    if (captured)
    {
        SaveRequest* request = NORVA_NEW(SaveRequest, kMemDefault);
        request->path = g_PendingPath;
        // Copies the pixel pointer, not the pixels; from here the request owns the buffer and the
        // local image must not free it.
        request->image = image;
        // g_SaveThread is reused for each save, so the previous one has to end first; the caller
        // blocks here until it does.
        WaitForScreenshotSave();
        ScreenshotSaveStarter start = g_SaveStarter != nullptr ? g_SaveStarter : &StartWithThread;
        if (!start(g_SaveThread, &SaveScreenshotJob, request))
        {
            // The thread never took the request: report it and free it here.
            ErrorString("Failed to store screen shot");
            FreeImage(request->image);
            NORVA_DELETE(request, kMemDefault);
        }
    }
    else
        ErrorString("Failed to capture screen shot");

    // Cleared on success and failure alike, so a failed capture is not tried again.
    ClearPendingPath();
}

void WaitForScreenshotSave() { g_SaveThread.WaitForExit(); }

void SetScreenshotSaveStarterForTests(ScreenshotSaveStarter starter) { g_SaveStarter = starter; }

bool WriteScreenshotPNG(const uint8_t* rgba32, int width, int height, const std::string& path)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    // The alpha channel is dropped: the file is 24-bit RGB.
    ImageReference capture;
    // The row stride is width * 4 bytes. The const_cast only satisfies the reference's pointer
    // type; the capture serves as the source of the blit.
    InitImageReference(capture, width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(rgba32));
    Image rgb(width, height, kTexFormatRGB24);
    // The file is written only if the conversion to RGB succeeded, and the result covers both
    // steps.
    return BlitImage(rgb, capture) && EncodeImageToPNGFile(rgb, path);
}
