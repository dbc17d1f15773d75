// The camera-capture texture.
#include "Runtime/Audio/WebCamTexture.h"

#include <cstring>
#include "Runtime/Audio/CameraCaptureHooks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ImagePixels.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Runs a camera capture session through the application layer's hooks and presents its frames as a
// texture. Play creates the session on demand together with a heap-allocated frame record;
// WebCamFrameArrived marks that record and binds each native frame to the texture's ID. Update
// then takes over the frame's size, while the pixel getters go through ReadFrame, which copies a
// frame to CPU memory only on request and at most once. Stop ends the session before deleting the
// record, since the application layer holds a pointer to it.
NORVA_DEFINE_HOOK_SLOT(CameraCaptureHooksSlot, CameraCaptureHooks, "CameraCaptureHooks", "appshell")

namespace
{
const char kNotRunning[] = "Cannot get pixels when webcam is not running";

CameraCaptureHooks& Camera() { return CameraCaptureHooksSlot().Table(); }

// Makes names unique, because FindDevice looks devices up by name. Suffixes accumulate: three
// devices called "Cam" become "Cam", "Cam 1" and "Cam 1 2". Each call adds one entry, even for a
// null name, so list positions keep matching the order of enumeration.
void AddWebCamDevice(void* context, const char* name, bool frontFacing)
{
    std::vector<WebCamDeviceEntry>& devices = *static_cast<std::vector<WebCamDeviceEntry>*>(context);
    std::string candidate = name != nullptr ? name : "";
    auto present = [&](const std::string& text) {
        for (const WebCamDeviceEntry& device : devices)
            if (device.name == text)
                return true;
        return false;
    };
    for (int attempt = 1; present(candidate); ++attempt)
        candidate += FormatString(" %d", attempt);
    devices.push_back({candidate, frontFacing});
}

bool IsMetal() { return IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererMetal; }
}

std::vector<WebCamDeviceEntry> EnumerateWebCamDevices()
{
    std::vector<WebCamDeviceEntry> devices;
    // The hook receives the address of a local vector, so it must report its devices before it
    // returns.
    if (Camera().enumerateCaptureDevices != nullptr)
        Camera().enumerateCaptureDevices(&devices, &AddWebCamDevice);
    return devices;
}

void WebCamFrameArrived(uintptr_t nativeTexture, void* frameRecord)
{
    WebCamFrameRecord* record = static_cast<WebCamFrameRecord*>(frameRecord);
    if (record == nullptr)
        return;
    record->nativeTexture = nativeTexture;
    record->newFrame = 1;
    // Makes any CPU copy of the previous frame stale, so the next ReadFrame fetches the pixels
    // again.
    record->pixelsRead = 0;
    if (IsGfxDevice())
        GetGfxDevice().UpdateExternalTexture(TextureID(record->textureID), NativeTextureHandle(nativeTexture));
}

WebCamTexture::WebCamTexture(MemLabelId label, ObjectCreationMode mode)
    : BaseWebCamTexture(label, mode)
{
}

// Ends the session before the base destructor deletes the texture that arriving frames are bound
// to.
WebCamTexture::~WebCamTexture() { WebCamTexture::Stop(); }

template<class TransferFunction>
void WebCamTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// A name that was set is returned without checking that the device exists. The fallback is the
// first device, the same one FindDevice picks when no name is set.
std::string WebCamTexture::GetDeviceNameOrDefault() const
{
    if (!m_DeviceName.empty())
        return m_DeviceName;
    const std::vector<WebCamDeviceEntry> devices = EnumerateWebCamDevices();
    return devices.empty() ? std::string("no camera available.") : devices.front().name;
}

int WebCamTexture::FindDevice() const
{
    const std::vector<WebCamDeviceEntry> devices = EnumerateWebCamDevices();
    if (!m_DeviceName.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == m_DeviceName)
                return int(i);
        ErrorString("Cannot find webcam device " + m_DeviceName + ".");
        return -1;
    }
    if (devices.empty())
    {
        ErrorString(
            "No available webcams are found. Either there is no webcam connected, or they are all in use by other "
            "applications (like Skype).");
        return -1;
    }
    return 0;
}

void WebCamTexture::CreateCapture()
{
    // Set directly, without asking CanSetReadable, so an earlier SetReadable(true) doesn't survive
    // the start of a capture.
    m_IsReadable = false;
    const int device = FindDevice();
    if (device == -1)
        return;
    // The record must exist before the hook runs, because its address is handed over there. The
    // controller and texture ID can only be filled in afterwards.
    m_FrameRecord = new WebCamFrameRecord();
    CameraCaptureController* controller = nullptr;
    if (Camera().initCameraCapture != nullptr)
        controller = Camera().initCameraCapture(device, m_RequestedWidth, m_RequestedHeight, int(m_RequestedFPS), m_FrameRecord);
    m_FrameRecord->controller = controller;
    m_FrameRecord->textureID = uint32_t(m_TexID);
    m_CaptureCreated = controller != nullptr;
    if (!m_CaptureCreated)
    {
        // Stop deletes the new record, so a record remains after this method only if there is a
        // controller to go with it.
        Stop();
        return;
    }
    if (IsMetal())
        GetGfxDevice().UpdateExternalTexture(m_TexID, NativeTextureHandle(0));
}

// After Pause the existing session is started again. Changes to the requested size, rate or device
// therefore take effect only once Stop has ended that session and Play creates another.
void WebCamTexture::Play()
{
    if (!m_CaptureCreated)
        CreateCapture();
    if (m_CaptureCreated && Camera().startCameraCapture != nullptr)
        Camera().startCameraCapture(m_FrameRecord->controller);
    // A texture without a capture does not count as playing.
    m_IsPlaying = m_CaptureCreated;
}

void WebCamTexture::Pause()
{
    if (HasCapture() && Camera().pauseCameraCapture != nullptr)
        Camera().pauseCameraCapture(m_FrameRecord->controller);
    m_IsPlaying = false;
}

void WebCamTexture::Stop()
{
    if (m_FrameRecord != nullptr)
    {
        // The hook also releases the controller and has to run while the record is still
        // allocated. After a failed creation the controller is null and only the record is
        // deleted.
        if (m_FrameRecord->controller != nullptr && Camera().stopCameraCapture != nullptr)
            Camera().stopCameraCapture(m_FrameRecord->controller);
        delete m_FrameRecord;
        m_FrameRecord = nullptr;
    }
    m_CaptureCreated = false;
    ReleaseVideoMemory();
    m_IsPlaying = false;
}

void WebCamTexture::Update()
{
    if (!HasCapture() || !m_FrameRecord->newFrame)
        return;
    int width = 0, height = 0;
    Camera().getCameraCaptureExtents(m_FrameRecord->controller, &width, &height);
    m_VideoWidth = width;
    m_VideoHeight = height;
    // The buffer size is 0 until the first frame sets it here; no memory is allocated yet.
    // ReadFrame adjusts it if the camera's extents change later.
    if (m_BufferWidth == 0 || m_BufferHeight == 0)
    {
        m_TextureWidth = m_BufferWidth = width;
        m_TextureHeight = m_BufferHeight = height;
    }
    // Sampler settings are applied again for each new frame, as another native texture may now be
    // behind the same ID.
    if (!IsMetal() && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetTexture(kShaderFragment, 0, 0, m_TexID, kTexDim2D, 0.0f);
        device.SetTextureParams(m_TexID, kTexDim2D, kTexFilterBilinear, 1, 1, false, 0);
    }
    m_FrameRecord->newFrame = 0;
}

// The caller must have checked HasCapture, because the record is used without a test. Returns null
// while the camera reports no positive size.
uint32_t* WebCamTexture::ReadFrame()
{
    if (m_FrameRecord->pixelsRead)
        return m_ImageBuffer;
    int width = 0, height = 0;
    Camera().getCameraCaptureExtents(m_FrameRecord->controller, &width, &height);
    if (width <= 0 || height <= 0)
        return nullptr;
    // The null test is needed even when the sizes agree: for a 1280 x 720 camera, Update may
    // already have stored those numbers without allocating anything.
    if (m_ImageBuffer == nullptr || m_TextureWidth != width || m_TextureHeight != height)
    {
        m_TextureWidth = m_BufferWidth = width;
        m_TextureHeight = m_BufferHeight = height;
        AllocateFrameBuffer(width, height);
    }
    // Rows arrive last first, so y = 0 in the getters is the bottom row of the frame.
    Camera().readToMemory(m_FrameRecord->controller, m_ImageBuffer, width, height);
    m_FrameRecord->pixelsRead = 1;
    return m_ImageBuffer;
}

// Returns transparent black both without a capture and without a readable frame, but only the
// former logs an error.
ColorRGBAf WebCamTexture::GetPixel(int x, int y)
{
    if (!HasCapture())
    {
        ErrorStringObject(kNotRunning, GetInstanceID());
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const uint32_t* frame = ReadFrame();
    if (frame == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const ColorRGBA32 texel = GetImagePixel32(reinterpret_cast<const uint8_t*>(frame), m_BufferWidth, m_BufferHeight,
                                              GetBufferTextureFormat(), GetWrapMode() == 1, x, y);
    return ColorRGBAf(texel.r / 255.0f, texel.g / 255.0f, texel.b / 255.0f, texel.a / 255.0f);
}

bool WebCamTexture::GetPixels(int x, int y, int width, int height, ColorRGBAf* colors)
{
    if (!HasCapture())
    {
        ErrorStringObject(kNotRunning, GetInstanceID());
        return false;
    }
    const uint32_t* frame = ReadFrame();
    if (frame == nullptr)
        return false;
    return GetImagePixelBlock(reinterpret_cast<const uint8_t*>(frame), m_BufferWidth, m_BufferHeight, GetBufferTextureFormat(), x,
                              y, width, height, colors);
}

bool WebCamTexture::GetPixels32(ColorRGBA32* colors, int count)
{
    if (!HasCapture())
    {
        ErrorStringObject(kNotRunning, GetInstanceID());
        return false;
    }
    const uint32_t* frame = ReadFrame();
    if (frame == nullptr)
        return false;
    const int width = m_VideoWidth, height = m_VideoHeight;
    // The product is taken in 64 bits so that it can't overflow; 640 x 480 needs a count of at
    // least 307200. The video size comes from Update and the buffer size may come from a later
    // ReadFrame, so the other two tests keep the loop inside the buffer if they disagree.
    if (int64_t(count) < int64_t(width) * int64_t(height) || width > m_BufferWidth || height > m_BufferHeight)
    {
        ErrorStringObject("Buffer is too small to get image data", GetInstanceID());
        return false;
    }
    const uint8_t* source = reinterpret_cast<const uint8_t*>(frame);
    for (int row = 0; row < height; ++row)
    {
        const uint8_t* in = source + size_t(row) * size_t(m_BufferWidth) * 4;
        ColorRGBA32* out = colors + size_t(row) * size_t(width);
        // Swaps BGRA to RGBA: bytes 10, 20, 30, 255 become r = 30, g = 20, b = 10, a = 255.
        for (int column = 0; column < width; ++column, in += 4)
            out[column] = ColorRGBA32(in[2], in[1], in[0], in[3]);
    }
    return true;
}

int WebCamTexture::GetVideoRotationAngle() const
{
    return HasCapture() && Camera().videoRotationDeg != nullptr ? Camera().videoRotationDeg(m_FrameRecord->controller) : 0;
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    return HasCapture() && Camera().isFrameFlipped != nullptr && Camera().isFrameFlipped(m_FrameRecord->controller);
}

// SetReadable changes the flag only if this returns true. Turning readability off depends on the
// texture cache, and a missing hook counts as no support.
bool WebCamTexture::CanSetReadable(bool readable) const
{
    if (m_IsPlaying)
    {
        ErrorStringObject("Can't change readable state while already playing.", GetInstanceID());
        return false;
    }
    if (readable)
        return true;
    if (Camera().isTextureCacheSupported != nullptr && Camera().isTextureCacheSupported())
        return true;
    WarningStringObject("Can't change readable state because CVOpenGLESTextureCache is not supported.", GetInstanceID());
    return false;
}

IMPLEMENT_OBJECT_SERIALIZE(WebCamTexture)
IMPLEMENT_ENGINE_CLASS(WebCamTexture)
