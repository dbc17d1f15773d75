// The camera as the video textures reach it: the application layer ("appshell")
// enumerates the capture devices, runs one capture session per texture and
// turns each frame into a native texture, then calls WebCamFrameArrived. Without
// the application layer the slot is absent and there are no cameras.
#pragma once

#include <cstdint>
#include "Runtime/Core/Modules/HookSlot.h"

struct CameraCaptureController;

// Called once per device: its name (UTF-8) and whether it faces the user.
typedef void (*CaptureDeviceFound)(void* context, const char* name, bool frontFacing);

struct CameraCaptureHooks
{
    void (*enumerateCaptureDevices)(void* context, CaptureDeviceFound found) = nullptr;
    // A controller for the device delivering BGRA frames, or null; frameRecord is
    // handed back with every frame.
    CameraCaptureController* (*initCameraCapture)(int device, int width, int height, int framesPerSecond,
                                                  void* frameRecord) = nullptr;
    void (*startCameraCapture)(CameraCaptureController* controller) = nullptr;
    void (*pauseCameraCapture)(CameraCaptureController* controller) = nullptr;
    // Also releases the controller.
    void (*stopCameraCapture)(CameraCaptureController* controller) = nullptr;
    void (*getCameraCaptureExtents)(CameraCaptureController* controller, int* width, int* height) = nullptr;
    // width x height must be the newest frame's size: rows of width x 4 bytes,
    // BGRA, the frame's last row first.
    void (*readToMemory)(CameraCaptureController* controller, void* destination, int width, int height) = nullptr;
    int (*videoRotationDeg)(CameraCaptureController* controller) = nullptr;
    bool (*isFrameFlipped)(CameraCaptureController* controller) = nullptr;
    bool (*isTextureCacheSupported)() = nullptr;
};
HookSlot<CameraCaptureHooks>& CameraCaptureHooksSlot();

// The application layer's entry for every new frame (main thread): the frame
// record is the one given to initCameraCapture.
void WebCamFrameArrived(uintptr_t nativeTexture, void* frameRecord);
