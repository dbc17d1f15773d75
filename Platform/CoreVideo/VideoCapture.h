// A stand-in for the platform's video capture devices and sessions: the devices
// come from the setting NORVA_CAMERA_DEVICES, and each running session hands out
// BGRA sample buffers of a moving test pattern or of the PNG files of a folder.
//
// The setting lists devices separated by ";", each "NAME=SOURCE" followed by
// options, each after a ",": "front" (the camera faces the user), "fps=A-B/C-D"
// (the frame-rate ranges of its active format, in order; default 2-30/2-60) and
// "max=W" (the widest session preset it can take; default 1920). SOURCE is
// "pattern" (frames of the session's preset size), "pattern:WxH" (frames of that
// size) or "folder:PATH" (the folder's ".png" files in name order, one per
// frame, again from the first after the last). Unset or empty: no devices. An
// entry that does not parse is skipped with a message on standard error.
//
// Test pattern, frame n of a session (n from 0), texel (x, y) with y counted
// from the top row: red (4x + 8n) mod 256, green 4y mod 256, blue 2(x + y) mod
// 256, alpha 255.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Platform/CoreVideo/VideoBuffers.h"

struct FrameRateRange
{
    double minFrameRate = 0.0, maxFrameRate = 0.0;
};

struct CaptureSessionPreset
{
    const char* name;
    int width, height;
};
// The session presets, narrowest first.
extern const CaptureSessionPreset kCaptureSessionPresets[4];
// What a session takes when no preset fits.
extern const CaptureSessionPreset kCaptureSessionPresetHigh;

struct VideoCaptureDeviceInfo
{
    std::string name;
    bool frontFacing = false;
    std::vector<FrameRateRange> frameRateRanges;
    int widestPreset = 1920;

    bool CanSetSessionPreset(const CaptureSessionPreset& preset) const { return preset.width <= widestPreset; }
};

// The devices the setting names, in its order (read at every call).
std::vector<VideoCaptureDeviceInfo> GetVideoCaptureDevices();

// The test pattern's texel (x, y) of frame n, as blue, green, red, alpha bytes.
void TestPatternTexel(int x, int y, uint32_t frame, uint8_t bgra[4]);

class VideoCaptureSession : public VideoObject
{
public:
    // Status; *out gets a stopped session the caller owns on the device of that
    // index, with frames of the preset's size (unless the device's source fixes
    // one) every 1 / framesPerSecond seconds (30 per second for 0 or less).
    static int Create(int deviceIndex, const CaptureSessionPreset& preset, double framesPerSecond, VideoCaptureSession** out);

    const VideoCaptureDeviceInfo& device() const { return m_Device; }
    double frameDuration() const { return m_FrameDuration; }
    // The first frame is due at now.
    void StartRunning(double now);
    void StopRunning() { m_Running = false; }
    bool isRunning() const { return m_Running; }

    // The frame due at now, a sample buffer the caller owns, or null (not running,
    // not due yet, or the frame's file could not be read). Frames that came due
    // while nobody asked are dropped: one call gives at most one frame.
    VideoSampleBuffer* CopyNextSampleBuffer(double now);
    uint32_t framesDelivered() const { return m_Frames; }

private:
    VideoCaptureSession() = default;
    VideoPixelBuffer* MakePatternFrame();
    VideoPixelBuffer* MakeFolderFrame();

    VideoCaptureDeviceInfo m_Device;
    bool m_Pattern = true;
    int m_Width = 0;
    int m_Height = 0;
    std::vector<std::string> m_Files;
    double m_FrameDuration = 1.0 / 30.0;
    double m_NextFrame = 0.0;
    bool m_Running = false;
    uint32_t m_Frames = 0;
};
