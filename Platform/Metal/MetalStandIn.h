// A recording stand-in for the platform's Metal objects: device, command queue,
// command buffers, texture descriptors and textures, and the layer that hands
// out one drawable per frame. Objects are reference counted like the
// platform's; creating calls answer an object the caller owns (one reference).
// Nothing is drawn: each call is written to the recorder for tests to read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

enum MetalPixelFormat : unsigned
{
    kMetalPixelFormatInvalid = 0,
    kMetalPixelFormatBGRA8Unorm = 80,
    kMetalPixelFormatDepth32Float = 252,
    kMetalPixelFormatStencil8 = 253,
};

enum MetalTextureType : unsigned
{
    kMetalTextureType2D = 2,
    kMetalTextureType2DMultisample = 4,
};

// Every call the stand-in saw, in order ("newTexture 2 80 64x48 x1 'label'", ...).
class MetalRecorder
{
public:
    static void Record(const std::string& call);
    static std::vector<std::string> Calls();
    static void Clear();
    // Objects alive now (leak checks).
    static int LiveObjects();
    // Waits until every committed command buffer finished completing and let go of itself.
    static void WaitUntilIdle();
};

class MetalObject
{
public:
    MetalObject(const MetalObject&) = delete;
    MetalObject& operator=(const MetalObject&) = delete;
    void retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void release();
    int retainCount() const { return m_References.load(std::memory_order_relaxed); }
    const std::string& label() const { return m_Label; }
    void setLabel(const std::string& label) { m_Label = label; }

protected:
    MetalObject();
    virtual ~MetalObject();

private:
    std::atomic<int> m_References{1};
    std::string m_Label;
};

// A strong reference: assigning retains the new object and releases the old one.
template<class T>
class MetalRef
{
public:
    MetalRef() = default;
    MetalRef(const MetalRef& other)
        : m_Object(other.m_Object)
    {
        if (m_Object)
            m_Object->retain();
    }
    ~MetalRef()
    {
        if (m_Object)
            m_Object->release();
    }
    MetalRef& operator=(const MetalRef& other)
    {
        Assign(other.m_Object);
        return *this;
    }
    MetalRef& operator=(T* object)
    {
        Assign(object);
        return *this;
    }
    // Takes over a reference the caller owns (what a creating call answered).
    static MetalRef Adopt(T* object)
    {
        MetalRef r;
        r.m_Object = object;
        return r;
    }
    T* get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    void Assign(T* object)
    {
        if (object)
            object->retain();
        T* old = m_Object;
        m_Object = object;
        if (old)
            old->release();
    }
    T* m_Object = nullptr;
};

struct MetalTextureDescriptor
{
    unsigned textureType = kMetalTextureType2D;
    unsigned pixelFormat = kMetalPixelFormatBGRA8Unorm;
    unsigned width = 1, height = 1, depth = 1;
    unsigned mipmapLevelCount = 1;
    unsigned sampleCount = 1;
    unsigned arrayLength = 1;
    // The platform's 2D descriptor: mipmapped gives the full chain.
    static MetalTextureDescriptor texture2DDescriptor(unsigned pixelFormat, unsigned width, unsigned height, bool mipmapped);
};

class MetalTexture : public MetalObject
{
public:
    explicit MetalTexture(const MetalTextureDescriptor& descriptor)
        : m_Descriptor(descriptor)
    {
    }
    const MetalTextureDescriptor& descriptor() const { return m_Descriptor; }
    unsigned textureType() const { return m_Descriptor.textureType; }
    unsigned pixelFormat() const { return m_Descriptor.pixelFormat; }
    unsigned width() const { return m_Descriptor.width; }
    unsigned height() const { return m_Descriptor.height; }
    unsigned sampleCount() const { return m_Descriptor.sampleCount; }
    // Texels written from the host (video frames); BGRA rows, empty until written.
    std::vector<unsigned char> contents;

private:
    MetalTextureDescriptor m_Descriptor;
};

class MetalDrawable;
class MetalCommandQueue;

class MetalCommandBuffer : public MetalObject
{
public:
    explicit MetalCommandBuffer(MetalCommandQueue* queue);
    ~MetalCommandBuffer() override;
    MetalCommandQueue* commandQueue() const { return m_Queue; }
    // Shows drawable once the buffer completed.
    void presentDrawable(MetalDrawable* drawable);
    // Runs on the completion thread after the buffer's work is done.
    void addCompletedHandler(std::function<void(MetalCommandBuffer*)> handler);
    // Work the engine encoded (kept as text).
    void encode(const std::string& work);
    const std::vector<std::string>& encoded() const { return m_Encoded; }
    // Sends the buffer to the GPU; a thread of the stand-in completes it.
    void commit();
    bool isCommitted() const { return m_Committed; }
    void waitUntilCompleted();

private:
    MetalCommandQueue* m_Queue;
    std::vector<MetalRef<MetalDrawable>> m_Presents;
    std::vector<std::function<void(MetalCommandBuffer*)>> m_Handlers;
    std::vector<std::string> m_Encoded;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Completed = false;
    bool m_Committed = false;
};

class MetalDevice;

class MetalCommandQueue : public MetalObject
{
public:
    explicit MetalCommandQueue(MetalDevice* device)
        : m_Device(device)
    {
    }
    MetalDevice* device() const { return m_Device; }
    // A new buffer the caller owns.
    MetalCommandBuffer* commandBuffer();
    int committedCount() const { return m_Committed.load(); }

private:
    friend class MetalCommandBuffer;
    MetalDevice* m_Device;
    std::atomic<int> m_Committed{0};
};

class MetalDevice : public MetalObject
{
public:
    MetalDevice() = default;
    // New objects the caller owns.
    MetalCommandQueue* newCommandQueue();
    MetalTexture* newTextureWithDescriptor(const MetalTextureDescriptor& descriptor);
};

// The recording device the stand-in offers (the caller owns it).
MetalDevice* CreateRecordingMetalDevice();

class MetalLayer;

class MetalDrawable : public MetalObject
{
public:
    MetalDrawable(MetalLayer* layer, MetalTexture* texture);
    ~MetalDrawable() override;
    MetalTexture* texture() const { return m_Texture.get(); }
    void present();
    bool isPresented() const { return m_Presented; }

private:
    MetalLayer* m_Layer; // retained until the drawable goes
    MetalRef<MetalTexture> m_Texture;
    bool m_Presented = false;
};

class MetalLayer : public MetalObject
{
public:
    enum
    {
        kMaximumDrawableCount = 3
    };
    MetalLayer() = default;

    MetalDevice* device() const { return m_Device.get(); }
    void setDevice(MetalDevice* device);
    unsigned pixelFormat() const { return m_PixelFormat; }
    void setPixelFormat(unsigned format)
    {
        m_PixelFormat = format;
        MetalRecorder::Record("layer.setPixelFormat " + std::to_string(format));
    }
    bool framebufferOnly() const { return m_FramebufferOnly; }
    void setFramebufferOnly(bool only) { m_FramebufferOnly = only; }
    bool presentsWithTransaction() const { return m_PresentsWithTransaction; }
    void setPresentsWithTransaction(bool value) { m_PresentsWithTransaction = value; }
    bool drawsAsynchronously() const { return m_DrawsAsynchronously; }
    void setDrawsAsynchronously(bool value) { m_DrawsAsynchronously = value; }
    // RGBA; opaque black is (0, 0, 0, 1).
    void setBackgroundColor(float r, float g, float b, float a)
    {
        m_Background[0] = r;
        m_Background[1] = g;
        m_Background[2] = b;
        m_Background[3] = a;
    }
    const float* backgroundColor() const { return m_Background; }
    void setDrawableSize(unsigned width, unsigned height)
    {
        m_Width = width;
        m_Height = height;
    }
    unsigned drawableWidth() const { return m_Width; }
    unsigned drawableHeight() const { return m_Height; }

    // The next drawable the caller owns; null while every drawable is in use
    // or without a device.
    MetalDrawable* nextDrawable();
    int presentedCount() const { return m_Presented.load(); }
    int drawablesInUse() const { return m_InUse.load(); }

private:
    friend class MetalDrawable;
    MetalRef<MetalDevice> m_Device;
    unsigned m_PixelFormat = kMetalPixelFormatBGRA8Unorm;
    bool m_FramebufferOnly = true;
    bool m_PresentsWithTransaction = false;
    bool m_DrawsAsynchronously = false;
    float m_Background[4] = {0, 0, 0, 0};
    unsigned m_Width = 0, m_Height = 0;
    std::atomic<int> m_InUse{0};
    std::atomic<int> m_Presented{0};
};
