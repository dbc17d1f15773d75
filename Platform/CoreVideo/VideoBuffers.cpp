// The video buffer stand-in.
#include "Platform/CoreVideo/VideoBuffers.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include "Platform/GLES/GLESContext.h"
#include "Platform/Metal/MetalStandIn.h"

namespace
{
// Copies image buffers held in host memory into GL or Metal textures and keeps the objects alive
// by reference counting. A sample buffer holds a reference to its pixel buffer; a texture holds
// one to its cache, because it needs the cache's context when it is destroyed. A cache works with
// either a context or a device, and its texture calls refuse the other kind. The counter below
// follows construction and destruction of the objects and is atomic, so threads may create and
// release them concurrently.
std::atomic<int> s_LiveObjects{0};

// Makes context current for the scope when it is not already.
class CurrentContext
{
public:
    explicit CurrentContext(GLESContext* context)
        : m_Previous(GLESContext::GetCurrent())
        , m_Changed(context != m_Previous)
    {
        if (m_Changed)
            GLESContext::SetCurrent(context);
    }
    // Puts back whatever was current before, null included, so nested scopes unwind in order.
    ~CurrentContext()
    {
        if (m_Changed)
            GLESContext::SetCurrent(m_Previous);
    }

private:
    // Must stay declared before m_Changed: members initialize in declaration order, and m_Changed
    // is computed from this one.
    GLESContext* m_Previous;
    bool m_Changed;
};

// An exact size match lets the callers copy width x height x 4 bytes without running past the
// buffer.
bool ValidImage(VideoPixelBuffer* image, int width, int height, int plane)
{
    return image && plane == 0 && width == image->width() && height == image->height();
}
}

int VideoObject::LiveObjects() { return s_LiveObjects.load(); }
VideoObject::VideoObject() { s_LiveObjects.fetch_add(1); }
VideoObject::~VideoObject() { s_LiveObjects.fetch_sub(1); }

// fetch_sub returns the old count: going from 2 to 1 keeps the object, going from 1 to 0 deletes
// it. The acquire-release order makes other threads' writes to the object visible before its
// destructor runs.
void VideoObject::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

VideoPixelBuffer::VideoPixelBuffer(const VideoPixelBufferAttributes& attributes)
    : m_Attributes(attributes)
    , m_Pixels(size_t(attributes.width) * size_t(attributes.height) * 4, 0)
{
}

// Sizes are checked before construction because the constructor casts them to size_t, where a
// negative one would turn huge. Rows are packed: 640 x 480 takes 1228800 bytes.
int VideoPixelBuffer::Create(const VideoPixelBufferAttributes& attributes, VideoPixelBuffer** out)
{
    *out = nullptr;
    if (attributes.pixelFormat != kVideoPixelFormatBGRA)
        return kVideoReturnInvalidPixelFormat;
    // The largest frame the platform's buffers take.
    if (attributes.width <= 0 || attributes.height <= 0 || attributes.width > 16384 || attributes.height > 16384)
        return kVideoReturnInvalidSize;
    *out = new VideoPixelBuffer(attributes);
    return kVideoReturnSuccess;
}

// Takes its own reference, so the caller may drop its one at once. A null image is accepted and
// stays null.
VideoSampleBuffer::VideoSampleBuffer(VideoPixelBuffer* image, double time)
    : m_Image(image)
    , m_Time(time)
{
    if (m_Image)
        m_Image->Retain();
}

VideoSampleBuffer::~VideoSampleBuffer()
{
    if (m_Image)
        m_Image->Release();
}

VideoSampleBuffer* VideoSampleBuffer::Create(VideoPixelBuffer* image, double presentationTime)
{
    return new VideoSampleBuffer(image, presentationTime);
}

VideoCacheTexture::VideoCacheTexture(VideoTextureCache* cache)
    : m_Cache(cache)
{
    m_Cache->Retain();
}

VideoCacheTexture::~VideoCacheTexture()
{
    if (m_GLName)
    {
        // A GL name means something only on the context that made it, so that context must be
        // current for the delete.
        CurrentContext current(m_Cache->context());
        glDeleteTextures(1, &m_GLName);
    }
    if (m_Metal)
        m_Metal->release();
    // Comes last: this may delete the cache, which the code above still asks for its context.
    m_Cache->Release();
}

int VideoTextureCache::CreateGLES(GLESContext* context, VideoTextureCache** out)
{
    *out = nullptr;
    if (context == nullptr)
        return kVideoReturnInvalidArgument;
    VideoTextureCache* cache = new VideoTextureCache();
    // Borrowed without a reference, so the context has to outlive the cache and its textures.
    cache->m_Context = context;
    *out = cache;
    return kVideoReturnSuccess;
}

int VideoTextureCache::CreateMetal(MetalDevice* device, VideoTextureCache** out)
{
    *out = nullptr;
    if (device == nullptr)
        return kVideoReturnInvalidArgument;
    VideoTextureCache* cache = new VideoTextureCache();
    cache->m_Device = device;
    device->retain();
    *out = cache;
    return kVideoReturnSuccess;
}

VideoTextureCache::~VideoTextureCache()
{
    if (m_Device)
        m_Device->release();
}

int VideoTextureCache::CreateGLTextureFromImage(VideoPixelBuffer* image, unsigned target, int, int width, int height,
                                                unsigned format, unsigned type, int plane, VideoCacheTexture** out)
{
    *out = nullptr;
    if (m_Context == nullptr || target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE || !ValidImage(image, width, height, plane))
        return kVideoReturnInvalidArgument;
    if (format != GL_BGRA_EXT && format != GL_RGBA)
        return kVideoReturnInvalidPixelFormat;
    // The pixels go up as RGBA: every GLES takes that, BGRA uploads are an extension.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    const uint8_t* source = image->Lock();
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        // Stored bytes 10, 20, 30, 255 go up as 30, 20, 10, 255 for GL_BGRA_EXT, and in their
        // stored order for GL_RGBA.
        const bool swap = format == GL_BGRA_EXT;
        rgba[i + 0] = source[i + (swap ? 2 : 0)];
        rgba[i + 1] = source[i + 1];
        rgba[i + 2] = source[i + (swap ? 0 : 2)];
        rgba[i + 3] = source[i + 3];
    }
    image->Unlock();
    VideoCacheTexture* texture = new VideoCacheTexture(this);
    {
        CurrentContext current(m_Context);
        // The caller's 2D binding is saved here and put back after the upload.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glGenTextures(1, &texture->m_GLName);
        glBindTexture(GL_TEXTURE_2D, texture->m_GLName);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    *out = texture;
    return kVideoReturnSuccess;
}

int VideoTextureCache::CreateMetalTextureFromImage(VideoPixelBuffer* image, unsigned pixelFormat, int width, int height,
                                                   int plane, VideoCacheTexture** out)
{
    *out = nullptr;
    if (m_Device == nullptr || !ValidImage(image, width, height, plane))
        return kVideoReturnInvalidArgument;
    if (pixelFormat != kMetalPixelFormatBGRA8Unorm)
        return kVideoReturnInvalidPixelFormat;
    MetalTexture* metal = m_Device->newTextureWithDescriptor(
        MetalTextureDescriptor::texture2DDescriptor(pixelFormat, unsigned(width), unsigned(height), false));
    const uint8_t* source = image->Lock();
    // No swap is needed here, as the texture's format has the same byte order as the buffer.
    metal->contents.assign(source, source + size_t(width) * size_t(height) * 4);
    image->Unlock();
    VideoCacheTexture* texture = new VideoCacheTexture(this);
    texture->m_Metal = metal;
    *out = texture;
    return kVideoReturnSuccess;
}
