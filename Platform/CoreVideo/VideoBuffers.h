// A stand-in for the platform's video buffers: BGRA pixel buffers in host
// memory, sample buffers carrying one frame, and texture caches that make GL
// or Metal textures from pixel buffers. Objects are reference counted; creating
// calls hand out one reference. A cache texture holds a copy of the pixels made
// when it was created (the platform shares the memory instead).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class GLESContext;
class MetalDevice;
class MetalTexture;

// Status codes of the creating calls.
enum
{
    kVideoReturnSuccess = 0,
    kVideoReturnInvalidArgument = -6661,
    kVideoReturnInvalidPixelFormat = -6680,
    kVideoReturnInvalidSize = -6681,
};

// 'BGRA': 32-bit blue, green, red, alpha.
const uint32_t kVideoPixelFormatBGRA = 0x42475241;

class VideoObject
{
public:
    VideoObject(const VideoObject&) = delete;
    VideoObject& operator=(const VideoObject&) = delete;
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int RetainCount() const { return m_References.load(); }
    // Objects alive now (leak checks).
    static int LiveObjects();

protected:
    VideoObject();
    virtual ~VideoObject();

private:
    std::atomic<int> m_References{1};
};

struct VideoPixelBufferAttributes
{
    uint32_t pixelFormat = kVideoPixelFormatBGRA;
    int width = 0;
    int height = 0;
    bool openGLESCompatible = false;
    bool metalCompatible = false;
    bool hasIOSurfaceProperties = false;
};

class VideoPixelBuffer : public VideoObject
{
public:
    // Status; *out gets a buffer the caller owns, zero-filled.
    static int Create(const VideoPixelBufferAttributes& attributes, VideoPixelBuffer** out);
    int width() const { return m_Attributes.width; }
    int height() const { return m_Attributes.height; }
    int bytesPerRow() const { return m_Attributes.width * 4; }
    const VideoPixelBufferAttributes& attributes() const { return m_Attributes; }
    // Rows from the top, bytesPerRow apart; valid between Lock and Unlock.
    uint8_t* Lock()
    {
        ++m_Locks;
        return m_Pixels.data();
    }
    void Unlock()
    {
        if (m_Locks > 0)
            --m_Locks;
    }
    bool IsLocked() const { return m_Locks > 0; }

private:
    explicit VideoPixelBuffer(const VideoPixelBufferAttributes& attributes);
    VideoPixelBufferAttributes m_Attributes;
    std::vector<uint8_t> m_Pixels;
    int m_Locks = 0;
};

// One decoded frame: its image buffer (retained) and presentation time.
class VideoSampleBuffer : public VideoObject
{
public:
    static VideoSampleBuffer* Create(VideoPixelBuffer* image, double presentationTime);
    ~VideoSampleBuffer() override;
    VideoPixelBuffer* imageBuffer() const { return m_Image; }
    double presentationTime() const { return m_Time; }

private:
    VideoSampleBuffer(VideoPixelBuffer* image, double time);
    VideoPixelBuffer* m_Image;
    double m_Time;
};

class VideoTextureCache;

class VideoCacheTexture : public VideoObject
{
public:
    ~VideoCacheTexture() override;
    // The GL name (0 for a Metal cache) or the Metal texture (null for a GL cache).
    unsigned glName() const { return m_GLName; }
    MetalTexture* metalTexture() const { return m_Metal; }

private:
    friend class VideoTextureCache;
    explicit VideoCacheTexture(VideoTextureCache* cache);
    VideoTextureCache* m_Cache; // retained
    unsigned m_GLName = 0;
    MetalTexture* m_Metal = nullptr; // retained
};

class VideoTextureCache : public VideoObject
{
public:
    // Status; *out gets a cache the caller owns. A GL cache needs a context, a
    // Metal one a device.
    static int CreateGLES(GLESContext* context, VideoTextureCache** out);
    static int CreateMetal(MetalDevice* device, VideoTextureCache** out);
    ~VideoTextureCache() override;

    // A GL texture of image's pixels (target GL_TEXTURE_2D, format GL_BGRA_EXT
    // or GL_RGBA, type GL_UNSIGNED_BYTE, plane 0, the image's size), made on
    // the cache's context.
    int CreateGLTextureFromImage(VideoPixelBuffer* image, unsigned target, int internalFormat, int width, int height,
                                 unsigned format, unsigned type, int plane, VideoCacheTexture** out);
    // A Metal texture of image's pixels (pixel format 80, plane 0, the image's size).
    int CreateMetalTextureFromImage(VideoPixelBuffer* image, unsigned pixelFormat, int width, int height, int plane,
                                    VideoCacheTexture** out);
    void Flush() { ++m_Flushes; }
    int flushCount() const { return m_Flushes; }
    GLESContext* context() const { return m_Context; }
    bool isMetal() const { return m_Device != nullptr; }

private:
    VideoTextureCache() = default;
    GLESContext* m_Context = nullptr; // not owned
    MetalDevice* m_Device = nullptr;  // retained
    int m_Flushes = 0;
};
