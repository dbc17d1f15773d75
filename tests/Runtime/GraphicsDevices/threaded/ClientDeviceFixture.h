// Test support: a client device in front of a recording device (no GL), made
// through CreateClientGfxDevice in each of its modes, and what the recording
// device saw. The recording device also notes where each thread-ownership move
// happened and where uploaded bytes arrived.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceWorker.h"
#include "tests/Support/RecordingGfxDevice.h"

class WorkerRecordingDevice : public RecordingGfxDevice
{
public:
    VBO* CreateVBO() override;
    bool IsValidState() const override { return validState; }
    explicit WorkerRecordingDevice(int renderer = kGfxRendererOpenGLES20)
        : RecordingGfxDevice(renderer)
    {
    }

    struct OwnershipMove
    {
        bool acquire;
        std::thread::id thread;
        std::string threadName;
    };
    void AcquireThreadOwnership() override { Note(true); }
    void ReleaseThreadOwnership() override { Note(false); }
    std::vector<OwnershipMove> Moves()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Moves;
    }

    void UploadTexture2D(TextureID id, int dim, const uint8_t* data, int size, int w, int h, int format, int mips, uint32_t flags,
                         int skip, int usage, int colorSpace) override
    {
        lastUploadAddress = data;
        RecordingGfxDevice::UploadTexture2D(id, dim, data, size, w, h, format, mips, flags, skip, usage, colorSpace);
    }
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        ++blendStatesCreated;
        return RecordingGfxDevice::CreateBlendState(state);
    }
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return gpuSkinning ? gpuSkinning() : nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override
    {
        Record("DeleteGPUSkinningInfo");
        delete info;
    }
    void SkinOnGPU(GPUSkinningInfo* info, bool last) override
    {
        skinnedInto = info ? info->GetDestVBO() : nullptr;
        Record("SkinOnGPU", {double(last)});
    }
    void UpdateSkinSourceData(GPUSkinningInfo*, const void* vertices, const void*, bool) override
    {
        sourceVertices = vertices;
        Record("UpdateSkinSourceData");
    }
    bool BeginStaticBatching(const ChannelAssigns& channels, int topology) override
    {
        Record("BeginStaticBatching", {double(topology)});
        return RecordingGfxDevice::BeginStaticBatching(channels, topology);
    }

    const uint8_t* lastUploadAddress = nullptr;
    // Vertex buffers made from now on refuse stream maps.
    bool refuseMaps = false;
    bool validState = true;
    int blendStatesCreated = 0;
    GPUSkinningInfo* (*gpuSkinning)() = nullptr;
    VBO* skinnedInto = nullptr;
    const void* sourceVertices = nullptr;

private:
    void Note(bool acquire)
    {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Moves.push_back(OwnershipMove{acquire, std::this_thread::get_id(), name});
    }
    std::mutex m_Mutex;
    std::vector<OwnershipMove> m_Moves;
};

// A recording vertex buffer that can refuse maps and notes where its indices came from.
class WorkerRecordingVBO : public RecordingVBO
{
public:
    explicit WorkerRecordingVBO(WorkerRecordingDevice& device)
        : RecordingVBO(device)
        , m_Owner(device)
    {
    }
    bool MapVertexStream(VertexStreamData& out, int stream) override
    {
        return !m_Owner.refuseMaps && BufferedVBO::MapVertexStream(out, stream);
    }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        indexPointer = data.indices;
        RecordingVBO::UpdateIndexData(data);
    }
    const uint16_t* indexPointer = nullptr;

private:
    WorkerRecordingDevice& m_Owner;
};

inline VBO* WorkerRecordingDevice::CreateVBO()
{
    WorkerRecordingVBO* vbo = new WorkerRecordingVBO(*this);
    RegisterVertexBuffer(*vbo);
    return vbo;
}

// One way a client is made: its flags, and whether the stream lies in memory
// the test can look into.
struct ClientMode
{
    const char* name;
    uint32_t flags;
};

inline const ClientMode kThreadedClient{"threaded", kGfxClientThreaded};
inline const ClientMode kSteppedClient{"stepped", kGfxClientThreaded | kGfxClientNoWorkerThread};
inline const ClientMode kNonThreadedClient{"nonthreaded", 0};

class ClientDeviceTest : public ::testing::Test
{
protected:
    static GfxDevice* MakeReal()
    {
        s_Real = new WorkerRecordingDevice(s_Renderer);
        return s_Real;
    }

    void SetUp() override { RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES20, &MakeReal); }
    void TearDown() override
    {
        Stop();
        s_Renderer = kGfxRendererOpenGLES20;
        RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES20, nullptr);
        SetGfxThreadingMode(kGfxThreadingModeNotSet);
    }

    // A client of the mode; with streamSize, over memory of the test's own
    // (the head holds the two sides' position records).
    void Start(uint32_t flags, uint32_t streamSize = 0)
    {
        void* memory = nullptr;
        if (streamSize != 0)
        {
            m_Memory.assign(streamSize, 0);
            memory = m_Memory.data();
        }
        s_Real = nullptr;
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES20, flags, streamSize, memory);
        ASSERT_NE(device, nullptr);
        client = static_cast<GfxDeviceClient*>(device);
        real = s_Real;
        SetGfxDevice(client);
        real->calls.clear();
    }
    void Stop()
    {
        if (client == nullptr)
            return;
        SetGfxDevice(nullptr);
        delete client;
        client = nullptr;
        real = nullptr;
    }
    // Every command written so far has run on the real device when this returns.
    void Sync() { client->FinishRendering(); }
    std::vector<std::string> RealNames()
    {
        std::vector<std::string> names = real->Names();
        // FinishRendering is how the test waits, not what it looks at.
        names.erase(std::remove(names.begin(), names.end(), "FinishRendering"), names.end());
        return names;
    }

    // The stream over the test's memory: the writer's published end, and the
    // bytes before it.
    uint32_t PublishedEnd() const
    {
        const auto* writer = reinterpret_cast<const StreamRingBuffer::PositionState*>(m_Memory.data()) + 1;
        return writer->publishedPosition;
    }
    template<class T>
    T RingValue(uint32_t offset) const
    {
        T value;
        std::memcpy(&value, m_Memory.data() + 2 * sizeof(StreamRingBuffer::PositionState) + offset, sizeof(T));
        return value;
    }
    const uint8_t* RingStart() const { return m_Memory.data() + 2 * sizeof(StreamRingBuffer::PositionState); }

    static inline WorkerRecordingDevice* s_Real = nullptr;
    // The renderer the recording devices made by MakeReal report.
    static inline int s_Renderer = kGfxRendererOpenGLES20;
    GfxDeviceClient* client = nullptr;
    WorkerRecordingDevice* real = nullptr;

private:
    std::vector<uint8_t> m_Memory;
};
