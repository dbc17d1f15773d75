// Camera capture for the camera textures: the capture devices, one capture
// controller per texture turning each frame of its session into a native
// texture (through the video texture cache, or two GL textures in turn), and the
// delivery of new frames on the main thread.
#pragma once

#include <cstdint>
#include "Platform/CoreVideo/VideoCapture.h"
#include "Runtime/Audio/CameraCaptureHooks.h"

void EnumerateCaptureDevices(void* context, CaptureDeviceFound found);
// Null when the camera permission is denied or there is no such device.
CameraCaptureController* InitCameraCapture(int device, int width, int height, int framesPerSecond, void* frameRecord);
// The session preset whose width is nearest the requested width (the height does
// not count; the first of equals wins) among those the device can take.
const CaptureSessionPreset& PickCapturePresetFromWidth(CameraCaptureController* controller, int width, int height);
// The first of the active format's frame-rate ranges nearest the requested rate.
FrameRateRange PickCaptureFrameRateRange(CameraCaptureController* controller, int framesPerSecond);
// The range the controller's session runs in.
FrameRateRange GetCameraCaptureFrameRateRange(CameraCaptureController* controller);
void StartCameraCapture(CameraCaptureController* controller);
void PauseCameraCapture(CameraCaptureController* controller);
void StopCameraCapture(CameraCaptureController* controller);
void GetCameraCaptureExtents(CameraCaptureController* controller, int* width, int* height);
void NorvaCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height);
int NorvaCameraCaptureVideoRotationDeg(CameraCaptureController* controller);
bool IsCameraCaptureFrameFlipped(CameraCaptureController* controller);
bool IsTextureCacheSupported();

// Every running controller whose next frame is due turns it into a texture and
// calls WebCamFrameArrived (main thread, once per frame of the shell).
void DeliverCameraFrames();
// The clock the sessions run on, in seconds (the monotonic clock unless a test
// sets one; null goes back to it).
void SetCameraCaptureClock(double (*clock)());
// Controllers alive now (leak checks).
int LiveCameraCaptureControllers();

// Capture permissions for the user-authorization requests; media type 1 video, 2 audio.
// 0 not yet determined, 1 granted, 2 denied (also for another type).
int GetAVCapturePermission(int mediaType);
// Asks the user; the answer, whatever it is, counts the pending authorization
// request down (OnUserAuthorizationAnswered), on whichever thread it comes.
void RequestAVCapturePermission(int mediaType);
