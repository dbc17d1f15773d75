// The recording Metal stand-in.
#include "Platform/Metal/MetalStandIn.h"

#include <thread>

namespace
{
// Logs Metal-style calls as text and completes each committed command buffer on a thread of its
// own. A buffer collects drawables, handlers and encoded work; commit starts a detached thread
// that presents the drawables, runs the handlers and wakes the waiters. References hold the
// buffer, its queue and the drawables' layers through that work. s_RecorderMutex guards the call
// list, and s_InFlightMutex the count that WaitUntilIdle waits on.
std::mutex s_RecorderMutex;
std::vector<std::string> s_Calls;
std::atomic<int> s_LiveObjects{0};
std::mutex s_InFlightMutex;
std::condition_variable s_InFlightDone;
int s_InFlight = 0;

// A 64x48 descriptor with the other defaults gives "2 80 64x48 x1": type, pixel format, size and
// sample count.
std::string Describe(const MetalTextureDescriptor& d)
{
    return std::to_string(d.textureType) + " " + std::to_string(d.pixelFormat) + " " + std::to_string(d.width) + "x" +
           std::to_string(d.height) + " x" + std::to_string(d.sampleCount);
}
}

void MetalRecorder::Record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_RecorderMutex);
    s_Calls.push_back(call);
}

std::vector<std::string> MetalRecorder::Calls()
{
    std::lock_guard<std::mutex> lock(s_RecorderMutex);
    // Returns a copy made under the lock, so the caller can walk it while completion threads still
    // record.
    return s_Calls;
}

void MetalRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(s_RecorderMutex);
    s_Calls.clear();
}

int MetalRecorder::LiveObjects() { return s_LiveObjects.load(); }

void MetalRecorder::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(s_InFlightMutex);
    s_InFlightDone.wait(lock, [] { return s_InFlight == 0; });
}

MetalObject::MetalObject() { s_LiveObjects.fetch_add(1); }
MetalObject::~MetalObject() { s_LiveObjects.fetch_sub(1); }

void MetalObject::release()
{
    // fetch_sub answers the count before the subtraction, so 1 means this was the last reference.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

MetalTextureDescriptor MetalTextureDescriptor::texture2DDescriptor(unsigned pixelFormat, unsigned width, unsigned height,
                                                                   bool mipmapped)
{
    MetalTextureDescriptor d;
    d.pixelFormat = pixelFormat;
    d.width = width;
    d.height = height;
    // Adds one level per halving of the longer side: 64x48 steps through 64, 32, 16, 8, 4 and 2,
    // giving 1 + 6 = 7 levels.
    if (mipmapped)
        for (unsigned size = width > height ? width : height; size > 1; size /= 2)
            ++d.mipmapLevelCount;
    return d;
}

MetalCommandBuffer::MetalCommandBuffer(MetalCommandQueue* queue)
    : m_Queue(queue)
{
    m_Queue->retain();
}

MetalCommandBuffer::~MetalCommandBuffer() { m_Queue->release(); }

void MetalCommandBuffer::presentDrawable(MetalDrawable* drawable)
{
    MetalRecorder::Record("presentDrawable");
    m_Presents.push_back(MetalRef<MetalDrawable>());
    // Assigning a raw pointer retains it, so the caller still releases its own reference.
    m_Presents.back() = drawable;
}

void MetalCommandBuffer::addCompletedHandler(std::function<void(MetalCommandBuffer*)> handler)
{
    m_Handlers.push_back(std::move(handler));
}

void MetalCommandBuffer::encode(const std::string& work)
{
    m_Encoded.push_back(work);
    MetalRecorder::Record("encode " + work);
}

void MetalCommandBuffer::commit()
{
    if (m_Committed)
        return;
    m_Committed = true;
    m_Queue->m_Committed.fetch_add(1);
    MetalRecorder::Record("commit");
    // The buffer stays alive until its completion ran, as on the platform.
    retain();
    {
        // Counted before the thread starts, so a WaitUntilIdle right after commit cannot miss this
        // buffer.
        std::lock_guard<std::mutex> lock(s_InFlightMutex);
        ++s_InFlight;
    }
    std::thread([this] {
        for (MetalRef<MetalDrawable>& drawable : m_Presents)
            drawable->present();
        // Letting go of the drawables before the handlers run frees their layer slots, unless
        // someone else still holds them.
        m_Presents.clear();
        for (auto& handler : m_Handlers)
            handler(this);
        m_Handlers.clear();
        {
            // Set under the mutex, so a waiter between its test and its sleep cannot miss the
            // wake-up.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Completed = true;
        }
        m_Done.notify_all();
        // May delete the buffer, so nothing after it touches a member. The count drops only
        // afterwards, which is why idle also means that these references are gone.
        release();
        std::lock_guard<std::mutex> lock(s_InFlightMutex);
        if (--s_InFlight == 0)
            s_InFlightDone.notify_all();
    }).detach();
}

void MetalCommandBuffer::waitUntilCompleted()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An uncommitted buffer has no thread to complete it, so the call returns at once instead of
    // waiting forever.
    if (m_Committed)
        m_Done.wait(lock, [this] { return m_Completed; });
}

MetalCommandBuffer* MetalCommandQueue::commandBuffer()
{
    MetalRecorder::Record("commandBuffer");
    return new MetalCommandBuffer(this);
}

MetalCommandQueue* MetalDevice::newCommandQueue()
{
    MetalRecorder::Record("newCommandQueue");
    return new MetalCommandQueue(this);
}

MetalTexture* MetalDevice::newTextureWithDescriptor(const MetalTextureDescriptor& descriptor)
{
    MetalRecorder::Record("newTexture " + Describe(descriptor));
    return new MetalTexture(descriptor);
}

MetalDevice* CreateRecordingMetalDevice()
{
    MetalRecorder::Record("createDevice");
    return new MetalDevice();
}

MetalDrawable::MetalDrawable(MetalLayer* layer, MetalTexture* texture)
    : m_Layer(layer)
{
    m_Layer->retain();
    // The slot is given back in the destructor, not by present, so a drawable counts until its
    // last reference goes.
    m_Layer->m_InUse.fetch_add(1);
    m_Texture = texture;
}

MetalDrawable::~MetalDrawable()
{
    m_Layer->m_InUse.fetch_sub(1);
    m_Layer->release();
}

void MetalDrawable::present()
{
    m_Presented = true;
    m_Layer->m_Presented.fetch_add(1);
}

void MetalLayer::setDevice(MetalDevice* device)
{
    MetalRecorder::Record("layer.setDevice");
    m_Device = device;
}

MetalDrawable* MetalLayer::nextDrawable()
{
    // With three drawables alive, the fourth request gets null instead of blocking.
    if (!m_Device || m_InUse.load() >= kMaximumDrawableCount)
    {
        MetalRecorder::Record("nextDrawable none");
        return nullptr;
    }
    MetalRecorder::Record("nextDrawable");
    MetalTextureDescriptor d = MetalTextureDescriptor::texture2DDescriptor(m_PixelFormat, m_Width, m_Height, false);
    // Adopt takes over the new texture's first reference and drops it on return, leaving the
    // drawable as its only holder.
    MetalRef<MetalTexture> texture = MetalRef<MetalTexture>::Adopt(new MetalTexture(d));
    texture->setLabel("drawable");
    return new MetalDrawable(this, texture.get());
}
