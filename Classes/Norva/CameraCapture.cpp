// Camera capture controllers over the video capture stand-in.
#include "Classes/Norva/CameraCapture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/CMVideoSampling.h"
#include "Classes/Norva/CVTextureCache.h"
#include "Classes/UI/ViewController.h"
#include "Classes/UserAuthorization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Platform/Services/SystemServices.h"
#include "Platform/CoreVideo/VideoCapture.h"

// Runs camera capture from choosing a device to handing each frame over as a texture.
// InitCameraCapture checks the permission, picks a preset and a frame rate, opens a session and
// lists the controller in s_Controllers; StartCameraCapture and PauseCameraCapture switch that
// session on and off. DeliverCameraFrames walks the list, samples a due frame into the
// controller's sampling state and reports the texture. The size, read-back and flip queries look
// at the image buffer held in that state. StopCameraCapture deletes the controller, so its pointer
// must not be used afterwards.
struct CameraCaptureController
{
    VideoCaptureDeviceInfo device;
    FrameRateRange frameRateRange;
    VideoCaptureSession* session = nullptr;
    CMVideoSampling sampling;
    // Handed back as it came with each frame; nothing here looks inside it or frees it.
    void* frameRecord = nullptr;
};

namespace
{
// Holds a controller from a successful InitCameraCapture until StopCameraCapture, which does the
// deleting.
std::vector<CameraCaptureController*> s_Controllers;
double (*s_Clock)() = nullptr;

double Now()
{
    // Session starts and frame delivery both take their time from here, so they share one time
    // base as long as the clock is not swapped in between.
    if (s_Clock != nullptr)
        return s_Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Interface orientations: 1 portrait, 2 upside down, 3 landscape left, 4 landscape right.
int InterfaceOrientation()
{
    NorvaAppController* app = GetAppController();
    const ViewController* root = app != nullptr ? app->rootViewController() : nullptr;
    // Counts as portrait while there is no app controller or no root view controller.
    return root != nullptr ? root->interfaceOrientation() : 1;
}
}

void SetCameraCaptureClock(double (*clock)()) { s_Clock = clock; }

int LiveCameraCaptureControllers() { return int(s_Controllers.size()); }

void EnumerateCaptureDevices(void* context, CaptureDeviceFound found)
{
    for (const VideoCaptureDeviceInfo& device : GetVideoCaptureDevices())
        found(context, device.name.c_str(), device.frontFacing);
}

const CaptureSessionPreset& PickCapturePresetFromWidth(CameraCaptureController* controller, int width, int)
{
    const CaptureSessionPreset* best = nullptr;
    // Starts so far off that an ordinary preset beats it: for a request of 640 the starting
    // distance is 10640, while a 1280 preset is only 640 away.
    int bestWidth = -10000;
    // The device is asked only about presets nearer than the best so far, and bestWidth moves only
    // when it agrees, so a refused preset does not shut out a farther one.
    for (const CaptureSessionPreset& preset : kCaptureSessionPresets)
        if (std::abs(width - preset.width) < std::abs(width - bestWidth) && controller->device.CanSetSessionPreset(preset))
        {
            best = &preset;
            bestWidth = preset.width;
        }
    if (best != nullptr)
        return *best;
    AssertString("Cannot pick capture preset");
    return kCaptureSessionPresetHigh;
}

FrameRateRange PickCaptureFrameRateRange(CameraCaptureController* controller, int framesPerSecond)
{
    const std::vector<FrameRateRange>& ranges = controller->device.frameRateRanges;
    const FrameRateRange* best = nullptr;
    double bestDistance = 0;
    for (const FrameRateRange& range : ranges)
    {
        const double fps = double(framesPerSecond);
        // Pulls the request to the closest rate inside this range, so the distance is 0 when it
        // already lies there. For 60 with ranges 2-30 and 2-60, the first gives 30 and distance
        // 30, the second 60 and distance 0, and the second is picked.
        const double clamped = fps > range.maxFrameRate   ? range.maxFrameRate
                               : fps > range.minFrameRate ? fps
                                                          : range.minFrameRate;
        const double distance = std::fabs(fps - clamped);
        // The null test takes the first range at whatever distance, so best stays null only for an
        // empty list.
        if (best == nullptr || distance < bestDistance)
        {
            best = &range;
            bestDistance = distance;
        }
    }
    if (best != nullptr)
        return *best;
    AssertString("Cannot pick frame rate range");
    return ranges.empty() ? FrameRateRange{} : ranges.front();
}

FrameRateRange GetCameraCaptureFrameRateRange(CameraCaptureController* controller) { return controller->frameRateRange; }

CameraCaptureController* InitCameraCapture(int device, int width, int height, int framesPerSecond, void* frameRecord)
{
    // Only a denial stops here; a permission not yet determined (0) goes on.
    if (GetAVCapturePermission(1) == 2)
        return nullptr;
    const std::vector<VideoCaptureDeviceInfo> devices = GetVideoCaptureDevices();
    if (device < 0 || size_t(device) >= devices.size())
        return nullptr;
    CameraCaptureController* controller = new CameraCaptureController;
    // Both pickers read controller->device, so it has to be filled in before they are called.
    controller->device = devices[size_t(device)];
    // The session runs at the request held inside the range picked for it (30 when none is asked).
    const int fps = framesPerSecond > 0 ? framesPerSecond : 30;
    controller->frameRateRange = PickCaptureFrameRateRange(controller, fps);
    // A request for 60 whose nearest range is 2-30 runs at 30.
    const double rate = std::clamp(double(fps), controller->frameRateRange.minFrameRate, controller->frameRateRange.maxFrameRate);
    VideoCaptureSession* session = nullptr;
    if (VideoCaptureSession::Create(device, PickCapturePresetFromWidth(controller, width, height), rate, &session) !=
        kVideoReturnSuccess)
    {
        // The controller is not in s_Controllers yet, so there is no entry to take back.
        delete controller;
        return nullptr;
    }
    controller->session = session;
    controller->frameRecord = frameRecord;
    InitVideoSampling(&controller->sampling);
    // Listed last, since DeliverCameraFrames uses the session and sampling state of whatever it
    // finds in the list.
    s_Controllers.push_back(controller);
    return controller;
}

void StartCameraCapture(CameraCaptureController* controller)
{
    if (controller != nullptr)
        controller->session->StartRunning(Now());
}

void PauseCameraCapture(CameraCaptureController* controller)
{
    if (controller != nullptr)
        controller->session->StopRunning();
}

void StopCameraCapture(CameraCaptureController* controller)
{
    if (controller == nullptr)
        return;
    controller->session->StopRunning();
    // Leaving the list is what lets a DeliverCameraFrames pass already under way skip this
    // controller.
    s_Controllers.erase(std::remove(s_Controllers.begin(), s_Controllers.end(), controller), s_Controllers.end());
    ReleaseVideoSampling(&controller->sampling);
    controller->session->Release();
    delete controller;
}

void GetCameraCaptureExtents(CameraCaptureController* controller, int* width, int* height)
{
    // No controller or no image buffer gives 0 by 0.
    const VideoPixelBuffer* image = controller != nullptr ? controller->sampling.cvImageBuffer : nullptr;
    *width = image != nullptr ? image->width() : 0;
    *height = image != nullptr ? image->height() : 0;
}

void NorvaCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height)
{
    VideoPixelBuffer* image = controller != nullptr ? controller->sampling.cvImageBuffer : nullptr;
    // Any other size would read past the frame or the destination.
    if (image == nullptr || destination == nullptr || width != image->width() || height != image->height())
        return;
    // Four bytes per pixel with no padding between rows, on both sides: a width of 640 makes rows
    // of 2560 bytes.
    const size_t rowBytes = size_t(width) * 4;
    const uint8_t* pixels = image->Lock();
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Turns the image over while copying: with a height of 480, row 0 of the destination comes
    // from row 479 of the frame.
    for (int row = 0; row < height; ++row)
        std::memcpy(out + size_t(row) * rowBytes, pixels + size_t(height - 1 - row) * rowBytes, rowBytes);
    image->Unlock();
}

int NorvaCameraCaptureVideoRotationDeg(CameraCaptureController* controller)
{
    // Without a controller the angles of a camera that is not front facing apply.
    const bool front = controller != nullptr && controller->session->device().frontFacing;
    switch (InterfaceOrientation())
    {
    case 2:
        return 270;
    case 3:
        // The front camera differs only in the two landscape cases, by half a turn.
        return front ? 180 : 0;
    case 4:
        return front ? 0 : 180;
    default:
        return 90;
    }
}

// Both ways of making the texture upload the frame's top row first, so the
// texture holds the image upside down.
bool IsCameraCaptureFrameFlipped(CameraCaptureController* controller)
{
    return controller != nullptr && controller->sampling.cvImageBuffer != nullptr;
}

bool IsTextureCacheSupported() { return IsVideoTextureCacheSupported(); }

void DeliverCameraFrames()
{
    if (s_Controllers.empty())
        return;
    // One reading for the whole pass, so the sessions are all asked about the same moment.
    const double now = Now();
    // A copy, because a callback that starts or stops a controller changes s_Controllers during
    // the loop; one added meanwhile waits for the next pass.
    const std::vector<CameraCaptureController*> controllers = s_Controllers;
    for (CameraCaptureController* controller : controllers)
    {
        // A frame callback may stop a later controller.
        if (std::find(s_Controllers.begin(), s_Controllers.end(), controller) == s_Controllers.end())
            continue;
        VideoSampleBuffer* sample = controller->session->CopyNextSampleBuffer(now);
        if (sample == nullptr)
            continue;
        int width = 0, height = 0;
        const uintptr_t texture = SampleVideoBuffer(&controller->sampling, sample, &width, &height);
        sample->Release();
        // The callback can stop this very controller and so delete it, which is why nothing of it
        // is touched after the call.
        WebCamFrameArrived(texture, controller->frameRecord);
    }
}

int GetAVCapturePermission(int mediaType) { return mediaType == 1 || mediaType == 2 ? GetCaptureAccessStatus(mediaType) : 2; }

void RequestAVCapturePermission(int mediaType)
{
    // For another type nobody is asked, and OnUserAuthorizationAnswered is not called from here.
    if (mediaType == 1 || mediaType == 2)
        RequestCaptureAccess(
            mediaType, [](void*, bool) { OnUserAuthorizationAnswered(); }, nullptr);
}
