// The video capture stand-in: devices from the setting, sessions making frames.
#include "Platform/CoreVideo/VideoCapture.h"

#include <png.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
// Reads camera descriptions from an environment variable and produces timed frames for them,
// either a computed pattern or PNG files from a folder. The setting is parsed afresh for each
// device listing and each session, so a device index fits both only while the setting is
// unchanged. A session copies what it needs from its entry when created, then has to be started
// before it yields frames. The caller polls it with its own clock; each due poll makes one pixel
// buffer and wraps it in a sample buffer.
struct DeviceEntry
{
    VideoCaptureDeviceInfo info;
    std::string source;
};

// Text made only of spaces and tabs comes back empty, which the setting's reader treats as a
// missing entry or name.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool ValidSource(const std::string& source)
{
    if (source == "pattern")
        return true;
    if (source.rfind("pattern:", 0) == 0)
    {
        int width = 0, height = 0;
        char extra = 0;
        // The trailing %c catches leftovers: "640x480" converts two values and passes, while
        // "640x480p" converts three and is refused.
        return std::sscanf(source.c_str() + 8, "%dx%d%c", &width, &height, &extra) == 2 && width > 0 && height > 0 &&
               width <= 16384 && height <= 16384;
    }
    // "folder:" is 7 characters long, so the path must have at least one. Whether the folder
    // exists is not checked here.
    return source.rfind("folder:", 0) == 0 && source.size() > 7;
}

// "A-B/C-D": ranges with 0 < A <= B <= 1000.
bool ParseFrameRateRanges(const std::string& text, std::vector<FrameRateRange>& ranges)
{
    ranges.clear();
    size_t start = 0;
    // With <=, a trailing slash still gives one more, empty piece: "2-30/" fails on it. Without a
    // slash, end is the text's size, and start moves past it to end the loop.
    while (start <= text.size())
    {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        double low = 0, high = 0;
        char extra = 0;
        // The negated comparisons also refuse NaN, which %lf can read and which fails every
        // ordinary comparison.
        if (std::sscanf(text.substr(start, end - start).c_str(), "%lf-%lf%c", &low, &high, &extra) != 2 || !(low > 0) ||
            !(low <= high) || high > 1000)
            return false;
        ranges.push_back(FrameRateRange{low, high});
        start = end + 1;
    }
    return !ranges.empty();
}

// May leave info partly changed when it returns false; the caller then drops the whole entry.
bool ParseOption(const std::string& option, VideoCaptureDeviceInfo& info)
{
    if (option == "front")
    {
        info.frontFacing = true;
        return true;
    }
    if (option.rfind("fps=", 0) == 0)
        return ParseFrameRateRanges(option.substr(4), info.frameRateRanges);
    char extra = 0;
    return option.rfind("max=", 0) == 0 && std::sscanf(option.c_str() + 4, "%d%c", &info.widestPreset, &extra) == 1 &&
           info.widestPreset > 0;
}

std::vector<DeviceEntry> ReadDeviceSetting()
{
    std::vector<DeviceEntry> devices;
    const char* setting = std::getenv("NORVA_CAMERA_DEVICES");
    if (setting == nullptr)
        return devices;
    const std::string text = setting;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = Trim(text.substr(start, end - start));
        start = end + 1;
        if (entry.empty())
            continue;
        DeviceEntry device;
        // Defaults for an entry without fps=. That option clears the list first, so its ranges
        // replace these instead of adding to them.
        device.info.frameRateRanges = {FrameRateRange{2, 30}, FrameRateRange{2, 60}};
        size_t comma = entry.find(',');
        const std::string first = entry.substr(0, comma);
        bool valid = true;
        // Walks from comma to comma and stops at the first bad option. In
        // "Back=pattern,front,max=1280" it parses "front", then "max=1280"; the last piece has no
        // comma after it and runs to the end.
        while (comma != std::string::npos && valid)
        {
            const size_t next = entry.find(',', comma + 1);
            valid = ParseOption(Trim(entry.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1)),
                                device.info);
            comma = next;
        }
        // Splits at the first equals sign, so a folder path may contain others. With none, the
        // name stays empty and the entry is skipped below.
        const size_t equals = first.find('=');
        if (equals != std::string::npos)
        {
            device.info.name = Trim(first.substr(0, equals));
            device.source = Trim(first.substr(equals + 1));
        }
        if (!valid || device.info.name.empty() || !ValidSource(device.source))
        {
            std::fprintf(stderr,
                         "NORVA_CAMERA_DEVICES: skipped the entry \"%s\" (NAME=pattern, pattern:WxH or folder:PATH, then "
                         "front, fps=A-B/C-D or max=W after commas)\n",
                         entry.c_str());
            // Skipped entries take no index, so the devices after them move up by one.
            continue;
        }
        devices.push_back(device);
    }
    return devices;
}
}

const CaptureSessionPreset kCaptureSessionPresets[4] = {
    {"AVCaptureSessionPreset352x288", 352, 288},
    {"AVCaptureSessionPreset640x480", 640, 480},
    {"AVCaptureSessionPreset1280x720", 1280, 720},
    {"AVCaptureSessionPreset1920x1080", 1920, 1080},
};
// Same size as the largest entry above, so a plain pattern device makes equal frames for both.
const CaptureSessionPreset kCaptureSessionPresetHigh = {"AVCaptureSessionPresetHigh", 1920, 1080};

std::vector<VideoCaptureDeviceInfo> GetVideoCaptureDevices()
{
    std::vector<VideoCaptureDeviceInfo> devices;
    for (const DeviceEntry& entry : ReadDeviceSetting())
        devices.push_back(entry.info);
    return devices;
}

// Values wrap at 256. For x 10, y 20, frame 3 the bytes are 60, 80, 64, 255. Each frame adds 8 to
// red, which moves the red ramp two pixels to the left, and the picture repeats after 32 frames.
void TestPatternTexel(int x, int y, uint32_t frame, uint8_t bgra[4])
{
    bgra[0] = uint8_t(2u * uint32_t(x + y));
    bgra[1] = uint8_t(4u * uint32_t(y));
    bgra[2] = uint8_t(4u * uint32_t(x) + 8u * frame);
    bgra[3] = 255;
}

int VideoCaptureSession::Create(int deviceIndex, const CaptureSessionPreset& preset, double framesPerSecond,
                                VideoCaptureSession** out)
{
    *out = nullptr;
    const std::vector<DeviceEntry> devices = ReadDeviceSetting();
    if (deviceIndex < 0 || size_t(deviceIndex) >= devices.size())
        return kVideoReturnInvalidArgument;
    const DeviceEntry& entry = devices[size_t(deviceIndex)];
    VideoCaptureSession* session = new VideoCaptureSession();
    session->m_Device = entry.info;
    // A rate of zero or less keeps the member's own default duration.
    if (framesPerSecond > 0)
        session->m_FrameDuration = 1.0 / framesPerSecond;
    if (entry.source.rfind("folder:", 0) == 0)
    {
        session->m_Pattern = false;
        std::error_code error;
        // With the error code given, a folder that can't be opened yields an empty list rather
        // than an exception. The session is still created, but its polls return null.
        for (const auto& file : std::filesystem::directory_iterator(entry.source.substr(7), error))
            if (file.path().extension() == ".png")
                session->m_Files.push_back(file.path().string());
        // Directory order is unspecified, so sorting fixes the playing order. It compares text:
        // "10.png" comes before "2.png", unless the numbers are zero-padded.
        std::sort(session->m_Files.begin(), session->m_Files.end());
    }
    else if (entry.source.rfind("pattern:", 0) == 0)
        std::sscanf(entry.source.c_str() + 8, "%dx%d", &session->m_Width, &session->m_Height);
    else
    {
        session->m_Width = preset.width;
        session->m_Height = preset.height;
    }
    *out = session;
    return kVideoReturnSuccess;
}

void VideoCaptureSession::StartRunning(double now)
{
    if (m_Running)
        return;
    m_Running = true;
    // The first frame is due at once. A repeated start returns above and leaves the schedule
    // alone.
    m_NextFrame = now;
}

VideoSampleBuffer* VideoCaptureSession::CopyNextSampleBuffer(double now)
{
    if (!m_Running || now < m_NextFrame)
        return nullptr;
    // Late frames are discarded: the next one is due a frame after now at the latest.
    m_NextFrame += m_FrameDuration;
    // With a duration of 0.1 and a frame due at 0.1, a poll at 0.15 sets the next to 0.2 and keeps
    // the rhythm. A poll at 0.35 finds 0.2 already past and sets 0.45.
    if (m_NextFrame <= now)
        m_NextFrame = now + m_FrameDuration;
    VideoPixelBuffer* image = m_Pattern ? MakePatternFrame() : MakeFolderFrame();
    // Time comes from the frame counter, not from now, so a late poll leaves no gap in it.
    const double time = double(m_Frames) * m_FrameDuration;
    // Counted even when no image was made, so an unreadable file is passed over and the next due
    // poll tries the following one.
    ++m_Frames;
    if (image == nullptr)
        return nullptr;
    VideoSampleBuffer* sample = VideoSampleBuffer::Create(image, time);
    // The sample holds its own reference, so dropping this one leaves it the image's sole owner.
    // The caller must release the sample.
    image->Release();
    return sample;
}

VideoPixelBuffer* VideoCaptureSession::MakePatternFrame()
{
    VideoPixelBufferAttributes attributes;
    attributes.width = m_Width;
    attributes.height = m_Height;
    VideoPixelBuffer* image = nullptr;
    if (VideoPixelBuffer::Create(attributes, &image) != kVideoReturnSuccess)
        return nullptr;
    uint8_t* pixels = image->Lock();
    // m_Frames is still this frame's number here; the caller raises it afterwards.
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            TestPatternTexel(x, y, m_Frames, pixels + (size_t(y) * size_t(m_Width) + size_t(x)) * 4);
    image->Unlock();
    return image;
}

VideoPixelBuffer* VideoCaptureSession::MakeFolderFrame()
{
    // Also keeps the modulo below from dividing by zero.
    if (m_Files.empty())
        return nullptr;
    // The files loop: with 3 of them, frame 4 takes index 1.
    const std::string& path = m_Files[m_Frames % m_Files.size()];
    png_image png;
    // libpng's simplified API wants the struct zeroed and its version set before reading begins.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
    {
        std::fprintf(stderr, "Camera frame %s could not be read: %s\n", path.c_str(), png.message);
        return nullptr;
    }
    // Has to follow the begin call, which stores the file's own format here. Setting it makes
    // libpng convert to the buffer's byte order.
    png.format = PNG_FORMAT_BGRA;
    VideoPixelBufferAttributes attributes;
    attributes.width = int(png.width);
    attributes.height = int(png.height);
    VideoPixelBuffer* image = nullptr;
    if (png.width > 16384 || png.height > 16384 || VideoPixelBuffer::Create(attributes, &image) != kVideoReturnSuccess)
    {
        // The finishing read, which would free libpng's state, doesn't run on this path.
        png_image_free(&png);
        std::fprintf(stderr, "Camera frame %s is too large\n", path.c_str());
        return nullptr;
    }
    // A positive row stride writes the top row first, as the buffer expects. Unlock follows
    // whether or not the read worked, so the lock count stays balanced.
    const bool read = png_image_finish_read(&png, nullptr, image->Lock(), png_int_32(image->bytesPerRow()), nullptr) != 0;
    image->Unlock();
    if (!read)
    {
        std::fprintf(stderr, "Camera frame %s could not be read: %s\n", path.c_str(), png.message);
        png_image_free(&png);
        image->Release();
        return nullptr;
    }
    return image;
}
