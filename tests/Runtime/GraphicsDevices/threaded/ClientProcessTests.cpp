// Client-process mode: the stream lies in memory shared with the process that
// renders, played here by a thread that reads the request from the ring and
// answers it the way the render worker would. What that side writes is checked:
// answers within the region they were given, positions within the ring, and
// answers that never come give up in time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/Runtime/GraphicsDevices/threaded/ClientDeviceFixture.h"
#include "tests/Support/LogCapture.h"

namespace
{
const uint32_t kStatesSize = 2 * sizeof(StreamRingBuffer::PositionState);
const uint32_t kRing = 1 << 16;

class GfxThreadedClientProcess : public ::testing::Test
{
protected:
    void SetUp() override { block.assign(kStatesSize + kRing, 0); }
    void TearDown() override
    {
        if (peer.joinable())
            peer.join();
        delete device;
        SetClientProcessReadbackTimeout(kGfxClientReadbackTimeoutMs);
        SetGfxThreadingMode(kGfxThreadingModeNotSet);
    }

    StreamRingBuffer::PositionState& ReaderState() { return *reinterpret_cast<StreamRingBuffer::PositionState*>(block.data()); }
    StreamRingBuffer::PositionState& WriterState() { return *(&ReaderState() + 1); }
    uint8_t* Ring() { return block.data() + kStatesSize; }

    // The rendering side: waits for the capability request (the first command
    // of the ring), then writes what answer() makes of the region and the length it answers.
    template<class Answer>
    void StartPeer(Answer answer)
    {
        peer = std::thread([this, answer] {
            std::atomic_ref<uint32_t> published(WriterState().publishedPosition);
            while (published.load(std::memory_order_acquire) < 12)
                std::this_thread::yield();
            int32_t id = 0, chunk = 0;
            std::memcpy(&id, Ring(), 4);
            std::memcpy(&chunk, Ring() + 4, 4);
            requestID = id;
            uint8_t* region = Ring() + 8;
            const int32_t length = answer(region + 4, chunk);
            std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(region)).store(length, std::memory_order_release);
        });
    }

    // The client over the block, as CreateClientGfxDevice makes it in this mode;
    // the other side starts once the stream's records are set up.
    template<class Answer>
    void StartWithPeer(Answer answer)
    {
        GfxDeviceClient* client = new GfxDeviceClient(false, true, uint32_t(block.size()), block.data());
        device = client;
        client->SetRealDevice(nullptr);
        StartPeer(answer);
        client->QueryGraphicsCaps();
        peer.join();
    }

    std::vector<uint8_t> block;
    std::thread peer;
    GfxDevice* device = nullptr;
    int32_t requestID = 0;
};

// The plain part of a capability record (after its strings), as the rendering side sends it.
std::vector<uint8_t> CapabilityBytes(const GraphicsCaps& caps)
{
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(&caps.rendererID);
    const uint8_t* end = reinterpret_cast<const uint8_t*>(&caps) + sizeof(GraphicsCaps);
    return std::vector<uint8_t>(begin, end);
}
}

TEST_F(GfxThreadedClientProcess, TheCapabilitiesComeFromTheOtherSide)
{
    ScopedGraphicsCaps saved;
    GraphicsCaps theirs = GetGraphicsCaps();
    theirs.maxTextureUnits = 5;
    theirs.maxRenderTextureSize = 1234;
    const std::vector<uint8_t> answer = CapabilityBytes(theirs);
    StartWithPeer([&](uint8_t* out, int32_t chunk) {
        std::memcpy(out, answer.data(), answer.size());
        return int32_t(std::min<size_t>(answer.size(), size_t(chunk)));
    });
    EXPECT_EQ(requestID, WorkerCommand::QueryGraphicsCaps);
    EXPECT_EQ(GetGraphicsCaps().maxTextureUnits, 5);
    EXPECT_EQ(GetGraphicsCaps().maxRenderTextureSize, 1234);
    // Without a real device here: no renderer, the GL conventions, one buffered frame.
    EXPECT_EQ(device->GetRenderer(), 0);
    EXPECT_TRUE(device->UsesOpenGLTextureCoords());
    EXPECT_EQ(device->GetMaxBufferedFrames(), 1);
    EXPECT_TRUE(static_cast<GfxDeviceClient*>(device)->IsSerializing());
}

TEST_F(GfxThreadedClientProcess, AnAnswerLongerThanItsRegionIsRefused)
{
    ScopedGraphicsCaps saved;
    const int before = GetGraphicsCaps().maxTextureUnits;
    LogCapture log;
    StartWithPeer([](uint8_t*, int32_t chunk) { return chunk + 1; });
    EXPECT_TRUE(log.Contains("GfxDevice: read-back answer of 16385 bytes for a chunk of 16384 bytes"));
    EXPECT_EQ(GetGraphicsCaps().maxTextureUnits, before);
}

TEST_F(GfxThreadedClientProcess, AnAnswerThatNeverComesGivesUpInTime)
{
    ScopedGraphicsCaps saved;
    SetClientProcessReadbackTimeout(20);
    LogCapture log;
    device = CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxClientProcess, uint32_t(block.size()), block.data());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(log.Contains("GfxDevice: the graphics process did not answer in time"));
}

// A reader position past the ring never lets the writer write past it.
TEST_F(GfxThreadedClientProcess, APositionPastTheRingIsReportedAndNotFollowed)
{
    ScopedGraphicsCaps saved;
    block.assign(kStatesSize + 4096, 0);
    SetClientProcessReadbackTimeout(1);
    {
        LogCapture quiet;
        device = CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxClientProcess, uint32_t(block.size()), block.data());
    }
    ASSERT_NE(device, nullptr);
    std::atomic_ref<uint32_t>(ReaderState().publishedPosition).store(0x7FFF0000u, std::memory_order_release);
    LogCapture log;
    // More than the ring holds, less than two laps of it.
    for (int i = 0; i < 250; ++i)
        device->SetViewport(i, 0, 1, 1);
    device->DisableScissor();
    EXPECT_TRUE(log.Contains("lies past the ring of 4096 bytes"));
    EXPECT_EQ(log.Count(), 1u);
}
