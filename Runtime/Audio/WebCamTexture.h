// WebCamTexture (class 158): the camera-capture texture scripts create. Play
// opens a capture of the chosen device through the application layer; each new
// frame's native texture is bound to this texture's ID, and pixels are copied
// to the CPU only when a script reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Audio/VideoTexture.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Serialization/TransferBase.h"

struct CameraCaptureController;

// Shared with the capture controller, which hands it back with every frame.
struct WebCamFrameRecord
{
    CameraCaptureController* controller = nullptr;
    uintptr_t nativeTexture = 0; // of the newest frame
    uint32_t textureID = 0;      // the engine texture the frames are bound to
    uint8_t newFrame = 0;
    uint8_t pixelsRead = 0;
    uint8_t spare[2] = {};
};

struct WebCamDeviceEntry
{
    std::string name; // unique within one enumeration
    bool frontFacing = false;
};

// The capture devices in the platform's order; a repeated name gets " 1", then
// " 2" appended (cumulatively) until it is unique.
std::vector<WebCamDeviceEntry> EnumerateWebCamDevices();

class WebCamTexture : public BaseWebCamTexture
{
    DECLARE_ENGINE_CLASS(WebCamTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()

public:
    WebCamTexture(MemLabelId label, ObjectCreationMode mode);
    // Stops the capture first.
    ~WebCamTexture() override;

    bool IsCreated() const override { return m_CaptureCreated; }
    // Opens the capture when there is none, then starts it. Without a capture the
    // texture does not play.
    void Play() override;
    void Pause() override;
    // Releases the capture and the pixel buffer.
    void Stop() override;
    void Update() override;
    uint32_t* GetImageBuffer() const override { return m_ImageBuffer; }
    int GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    int GetBufferTextureFormat() const override { return 14; }
    bool CanSetReadable(bool readable) const override;

    // The device name, else the first device's, else "no camera available.".
    std::string GetDeviceNameOrDefault() const;

    // Pixel reads of the newest frame (all report "Cannot get pixels when webcam
    // is not running" without a capture).
    ColorRGBAf GetPixel(int x, int y);
    // Fills width x height colours; false (reported) for a block outside the frame or no capture.
    bool GetPixels(int x, int y, int width, int height, ColorRGBAf* colors);
    // The whole frame as RGBA bytes, rows of the video width; false when count is too small or no capture.
    bool GetPixels32(ColorRGBA32* colors, int count);

    // The frame record (tests), null without a capture.
    const WebCamFrameRecord* GetFrameRecord() const { return m_FrameRecord; }
    int GetBufferWidth() const { return m_BufferWidth; }
    int GetBufferHeight() const { return m_BufferHeight; }

private:
    int FindDevice() const;
    void CreateCapture();
    // The newest frame in the pixel buffer, copied once per frame.
    uint32_t* ReadFrame();
    bool HasCapture() const { return m_CaptureCreated && m_FrameRecord != nullptr && m_FrameRecord->controller != nullptr; }

    bool m_CaptureCreated = false;
    WebCamFrameRecord* m_FrameRecord = nullptr;
};
