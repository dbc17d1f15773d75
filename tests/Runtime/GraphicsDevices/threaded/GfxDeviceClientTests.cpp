// The client device in front of a recording device: creation in each mode,
// the stream, CPU fences, thread ownership, recording, and the bytes a few
// commands put into the stream.
#include <gtest/gtest.h>

#include <thread>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "tests/Runtime/GraphicsDevices/threaded/ClientDeviceFixture.h"
#include "tests/Support/LogCapture.h"

namespace
{
using GfxThreadedClient = ClientDeviceTest;
}

// The direct bit wins over the threaded bit: the caller gets the real device itself, with no
// client around it, and the threading mode stays unset. The caller deletes that device directly.
TEST_F(GfxThreadedClient, TheDirectBitAnswersTheRealDeviceAndNoClient)
{
    // Cleared first, so that the comparison below can only match a device made by this creation.
    s_Real = nullptr;
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxClientDirect | kGfxClientThreaded, 0, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, s_Real);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeNotSet);
    delete device;
}

// Tries the failure with and without a worker. In both cases the threading mode must read as unset
// afterwards, so that a failed creation does not leave the process looking as if a client existed.
TEST_F(GfxThreadedClient, AnUnknownRendererGivesNullAndThreadingMode0)
{
    LogCapture log;
    for (uint32_t flags : {0u, uint32_t(kGfxClientThreaded)})
    {
        EXPECT_EQ(CreateClientGfxDevice(99, flags, 0, nullptr), nullptr);
        EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeNotSet);
    }
    // The threaded attempt is logged even though no device comes of it.
    EXPECT_TRUE(log.Printed("GfxDevice: creating device client; threaded=1\n"));
}

TEST_F(GfxThreadedClient, StreamSize0MakesTheDefaultRing)
{
    Start(kThreadedClient.flags);
    // 8388608 bytes are 8 MiB, the ring's size when Start is given none.
    EXPECT_EQ(client->GetLiveStream().GetCurrentSize(), 8388608u);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);
    EXPECT_EQ(client->GetRenderer(), kGfxRendererOpenGLES20);
}

TEST_F(GfxThreadedClient, EveryModeReachesTheRealDevice)
{
    for (const ClientMode& mode : {kThreadedClient, kSteppedClient, kNonThreadedClient})
    {
        SCOPED_TRACE(mode.name);
        Start(mode.flags);
        const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        client->Clear(kGfxClearColor, color, 1.0f, 0);
        client->SetViewport(1, 2, 3, 4);
        // The threaded and stepped clients have only written the commands so far. Sync makes the
        // worker run them before the recorded calls are read.
        Sync();
        EXPECT_EQ(RealNames(), (std::vector<std::string>{"Clear", "SetViewport"}));
        // One flat list of the clear's arguments: the flags, the four colour components, then the
        // last two arguments, 1 and 0.
        EXPECT_EQ(real->calls[0].args, (std::vector<double>{1, 0.25, 0.5, 0.75, 1, 1, 0}));
        EXPECT_EQ(real->GetViewport(), (GfxRect{1, 2, 3, 4}));
        Stop();
    }
}

// Fence numbers start at 1, and GetNextCPUFence names the one the next insertion will return. The
// stepped client makes progress exact: the worker advances only as far as a wait asks, so the
// completed count can be compared for equality.
TEST_F(GfxThreadedClient, ThreeFencesMakeTheNext4AndWaitsStepExactlyToTheirFence)
{
    Start(kSteppedClient.flags);
    EXPECT_EQ(client->GetNextCPUFence(), 1u);
    for (uint32_t expected = 1; expected <= 3; ++expected)
        EXPECT_EQ(client->InsertCPUFence(), expected);
    EXPECT_EQ(client->GetNextCPUFence(), 4u);
    // A marker behind the third fence: if a wait ran the worker too far, this clear would reach
    // the real device.
    const float color[4] = {0, 0, 0, 0};
    client->Clear(kGfxClearColor, color, 1.0f, 0);
    {
        LogCapture log;
        // The next fence is 4, so 5 has not been inserted and nothing in the stream could complete
        // it. The wait must report this and return at once, without running any command, which is
        // why the completed count is still 0.
        client->WaitOnCPUFence(5);
        EXPECT_TRUE(log.Contains("CPU fence is invalid or very old!"));
    }
    EXPECT_EQ(client->GetWorker()->GetCompletedFences(), 0u);
    client->WaitOnCPUFence(2);
    EXPECT_EQ(client->GetWorker()->GetCompletedFences(), 2u);
    client->WaitOnCPUFence(3);
    EXPECT_EQ(client->GetWorker()->GetCompletedFences(), 3u);
    // The clear after the third fence has not run yet.
    EXPECT_EQ(real->Count("Clear"), 0);
}

TEST_F(GfxThreadedClient, WaitingOnAFenceReturnsOnceTheWorkerRanIt)
{
    Start(kThreadedClient.flags);
    for (int i = 0; i < 3; ++i)
        client->InsertCPUFence();
    client->WaitOnCPUFence(3);
    // A wait promises a lower bound: the worker runs on its own thread and does not stop at the
    // fence.
    EXPECT_GE(client->GetWorker()->GetCompletedFences(), 3u);
}

// Only the outermost acquire and release move the context, so two nested pairs cause four moves,
// not eight. The inner release merely lowers the count, and the client goes on calling the real
// device directly until the outer one.
TEST_F(GfxThreadedClient, NestedOwnershipMovesTheContextOnceEachWay)
{
    Start(kThreadedClient.flags);
    const std::thread::id main = std::this_thread::get_id();
    // Starting the client has already moved the context, so the test counts from here.
    const size_t before = real->Moves().size();
    client->AcquireThreadOwnership();
    client->AcquireThreadOwnership();
    EXPECT_FALSE(client->IsSerializing());
    // The calling thread now drives the real device itself.
    client->SetViewport(0, 0, 8, 8);
    // No Sync is needed, since the call went straight to the real device on this thread.
    EXPECT_EQ(real->Count("SetViewport"), 1);
    client->ReleaseThreadOwnership();
    EXPECT_FALSE(client->IsSerializing());
    client->ReleaseThreadOwnership();
    EXPECT_TRUE(client->IsSerializing());
    const std::vector<WorkerRecordingDevice::OwnershipMove> moves = real->Moves();
    // The fourth move is made by the worker, so the last release must have waited for it;
    // otherwise this count could still be one short. The entries are indexed below, hence the
    // assertion.
    ASSERT_EQ(moves.size(), before + 4);
    // The worker gives the context up, this thread takes it, gives it back, the worker takes it.
    EXPECT_FALSE(moves[before].acquire);
    EXPECT_NE(moves[before].thread, main);
    EXPECT_TRUE(moves[before + 1].acquire);
    EXPECT_EQ(moves[before + 1].thread, main);
    EXPECT_FALSE(moves[before + 2].acquire);
    EXPECT_EQ(moves[before + 2].thread, main);
    EXPECT_TRUE(moves[before + 3].acquire);
    EXPECT_NE(moves[before + 3].thread, main);
    EXPECT_EQ(client->GetThreadOwnershipCount(), 0);
}

// The system keeps the first 15 characters of a thread's name.
TEST_F(GfxThreadedClient, TheWorkerThreadCarriesItsName)
{
    Start(kThreadedClient.flags);
    const std::vector<WorkerRecordingDevice::OwnershipMove> moves = real->Moves();
    // The worker thread took the context first thing.
    ASSERT_GE(moves.size(), 2u);
    EXPECT_TRUE(moves[1].acquire);
    EXPECT_NE(moves[1].thread, std::this_thread::get_id());
    EXPECT_EQ(moves[1].threadName, "NorvaGfxDeviceW");
}

// Outside a recording this client passes calls straight on. BeginRecording switches it to writing
// into a stream, and EndRecording plays the result once and switches back. The viewport count
// therefore stays 0 while recording, becomes 1 at the end, and 2 with the next direct call.
TEST_F(GfxThreadedClient, ANonThreadedRecordingWritesAndEndingItCallsDirectlyAgain)
{
    Start(kNonThreadedClient.flags);
    EXPECT_FALSE(client->IsSerializing());
    ASSERT_TRUE(client->BeginRecording());
    EXPECT_TRUE(client->IsSerializing());
    EXPECT_TRUE(client->IsRecording());
    // Recording does not nest.
    EXPECT_FALSE(client->BeginRecording());
    client->SetViewport(0, 0, 4, 4);
    EXPECT_EQ(real->Count("SetViewport"), 0);
    // Batching goes to the real device at once, also while recording.
    ChannelAssigns channels;
    client->BeginStaticBatching(channels, kPrimitiveTriangles);
    EXPECT_EQ(real->Count("BeginStaticBatching"), 1);
    ThreadedDisplayList* list = nullptr;
    EXPECT_TRUE(client->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(client->IsSerializing());
    EXPECT_FALSE(client->IsRecording());
    EXPECT_EQ(real->Count("SetViewport"), 1);
    client->SetViewport(0, 0, 2, 2);
    EXPECT_EQ(real->Count("SetViewport"), 2);
    list->Release();
}

// Objects made or deleted by a recording belong to a single run, so no list is handed out for
// replay. The commands must still take effect once: the colour set beside them tells a dropped
// recording (0) from one run twice (2).
TEST_F(GfxThreadedClient, ARecordingThatMakesResourcesGivesNoListButRunsOnce)
{
    struct Case
    {
        const char* name;
        void (*make)(GfxDeviceClient& client);
    };
    const Case cases[] = {
        {"combiners",
         [](GfxDeviceClient& c) {
             TextureCombiners* combiners = c.CreateTextureCombiners(0, nullptr, nullptr);
             c.DeleteTextureCombiners(combiners);
         }},
        {"texture upload",
         [](GfxDeviceClient& c) {
             const uint8_t texels[4] = {1, 2, 3, 4};
             c.UploadTexture2D(c.CreateTextureID(), 2, texels, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
         }},
    };
    for (const ClientMode& mode : {kThreadedClient, kNonThreadedClient})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(mode.name) + " " + c.name);
            Start(mode.flags);
            ASSERT_TRUE(client->BeginRecording());
            const float color[4] = {1, 0, 0, 1};
            client->SetColor(color);
            c.make(*client);
            // Starts as a non-null dummy that is not dereferenced, so a null afterwards proves
            // that EndRecording wrote it on failure.
            ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
            EXPECT_FALSE(client->EndRecording(&list));
            EXPECT_EQ(list, nullptr);
            Sync();
            EXPECT_EQ(real->Count("SetColor"), 1);
            Stop();
        }
}

TEST_F(GfxThreadedClient, InvalidateStateForgetsFogAndTransformsButKeepsTheScissor)
{
    Start(kThreadedClient.flags);
    EXPECT_FALSE(client->IsScissorEnabled());
    // Nothing here enables the scissor separately: setting the rectangle is what turns it on, as
    // the check after the invalidation shows.
    client->SetScissorRect(1, 2, 3, 4);
    Matrix4x4f m;
    // A translation differs from the identity, so the checks below cannot pass merely because the
    // matrices were left as set.
    m.SetTranslate(Vector3f(1, 2, 3));
    client->SetWorldMatrix(m);
    client->SetProjectionMatrix(m);
    GfxFogParams fog;
    fog.mode = kFogLinear;
    client->EnableFog(fog);
    client->InvalidateState();
    // The mode and density of -1 mark the fog as unknown, which is different from disabled fog
    // with its own mode and a density of 0.
    EXPECT_EQ(client->GetFogRecord().mode, -1);
    EXPECT_EQ(client->GetFogRecord().density, -1.0f);
    for (const Matrix4x4f* matrix : {&client->GetWorldMatrix(), &client->GetViewMatrix(), &client->GetProjectionMatrix(),
                                     &client->GetDeviceProjectionMatrix()})
        EXPECT_TRUE(matrix->IsIdentity(1e-6f));
    EXPECT_TRUE(client->IsScissorEnabled());
    EXPECT_EQ(client->GetScissorRect(), (GfxRect{1, 2, 3, 4}));
    Sync();
    EXPECT_EQ(real->Count("InvalidateState"), 1);
}

// The stream's bytes: a render-target command carries all four colour entries,
// and presents ask for the frame signal only while none is outstanding.
TEST_F(GfxThreadedClient, RenderTargetAndPresentPayloads)
{
    Start(kSteppedClient.flags, 1 << 16);
    RenderSurfaceHandle color = client->CreateRenderColorSurface(client->CreateTextureID(), 16, 16, 1, 1, 2, 0, 0);
    client->SetRenderTargets(1, &color, nullptr, 2, 3);
    // The id, four colour pointers, the depth pointer, count, mip and face; the
    // pointers sit at their own alignment.
    const uint32_t end = PublishedEnd();
    const uint32_t start = RingValue<int32_t>(end - 64) == WorkerCommand::SetRenderTargets ? end - 64 : end - 60;
    EXPECT_EQ(RingValue<int32_t>(start), WorkerCommand::SetRenderTargets);
    // Skips the id and rounds up to the next pointer boundary. With 8-byte pointers, a start of 56
    // gives 60 and then 64; a start of 60 gives 64, which is already aligned.
    const uint32_t pointers = (start + 4 + uint32_t(alignof(void*)) - 1) & ~uint32_t(alignof(void*) - 1);
    const uint32_t pointer = uint32_t(sizeof(void*));
    EXPECT_EQ(RingValue<const void*>(pointers), static_cast<const void*>(color));
    // Slots 1 to 3 are the unused colour entries and slot 4 is the depth surface. They have to be
    // written as null, not left out, because the three numbers behind them are found at a fixed
    // distance.
    for (uint32_t slot = 1; slot < 5; ++slot)
        EXPECT_EQ(RingValue<const void*>(pointers + pointer * slot), nullptr);
    EXPECT_EQ(RingValue<int32_t>(pointers + 5 * pointer), 1);
    EXPECT_EQ(RingValue<int32_t>(pointers + 5 * pointer + 4), 2);
    EXPECT_EQ(RingValue<int32_t>(pointers + 5 * pointer + 8), 3);
    // The client answers from its own record here, before the worker has run the command.
    EXPECT_EQ(client->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(client->GetActiveRenderColorSurface(1), nullptr);

    // The first present asks for the signal and leaves it outstanding, so the second must not ask
    // again. The last word numbers the presents from 1.
    for (int present = 0; present < 2; ++present)
    {
        client->PresentFrame();
        const uint32_t at = PublishedEnd() - 12;
        EXPECT_EQ(RingValue<int32_t>(at), WorkerCommand::PresentFrame);
        // Byte 0 asks for the frame signal; no record follows.
        EXPECT_EQ(RingValue<uint32_t>(at + 4), present == 0 ? 1u : 0u);
        EXPECT_EQ(RingValue<int32_t>(at + 8), present + 1);
    }
    EXPECT_TRUE(client->IsPresentPending());
    // The next frame waits for the worker's first present, and only for it.
    client->BeginFrame();
    EXPECT_FALSE(client->IsPresentPending());
    EXPECT_EQ(real->Count("PresentFrame"), 1);
    // Only the first EndFrame closes the frame opened above. The second finds none open and must
    // not reach the real device.
    client->EndFrame();
    client->EndFrame();
    Sync();
    EXPECT_EQ(real->Count("PresentFrame"), 2);
    EXPECT_EQ(real->Count("EndFrame"), 1);
    client->DestroyRenderSurface(color);
}

TEST_F(GfxThreadedClient, AnUploadPastHalfTheStreamTravelsInChunksOf4096)
{
    const uint32_t kRing = 1 << 16;
    // The stream's memory also holds the two position records, so they are added to leave a ring
    // of exactly 65536 bytes.
    Start(kSteppedClient.flags, kRing + 2 * sizeof(StreamRingBuffer::PositionState));
    // 32769 bytes, one more than half the ring, is the smallest size that travels in chunks.
    std::vector<uint8_t> texels(kRing / 2 + 1);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 7);
    const TextureID texture = client->CreateTextureID();
    client->UploadTexture2D(texture, 2, texels.data(), int(texels.size()), 64, 64, kTexFormatAlpha8, 1, 0, 0, 0, 0);
    // Find the command: the id and its eleven words, then the streamed block.
    uint32_t at = 0;
    // Commands start on 4-byte boundaries, so the search goes word by word past whatever was
    // written before the upload.
    while (RingValue<int32_t>(at) != WorkerCommand::UploadTexture2D)
        at += 4;
    EXPECT_EQ(RingValue<int32_t>(at + 4), texture);
    EXPECT_EQ(RingValue<int32_t>(at + 12), int32_t(texels.size()));
    // 48 bytes are the twelve words of the command. The block opens with its total size, and then
    // each chunk is followed by one check word.
    at += 48;
    EXPECT_EQ(RingValue<uint32_t>(at), uint32_t(texels.size()));
    at += 4;
    size_t received = 0;
    int chunks = 0;
    while (received < texels.size())
    {
        const size_t n = std::min<size_t>(4096, texels.size() - received);
        EXPECT_EQ(std::memcmp(RingStart() + at, texels.data() + received, n), 0) << "chunk " << chunks;
        // Chunk data is padded to whole words: 4096 bytes stay 4096, while the single byte of the
        // last chunk takes up 4.
        at += uint32_t((n + 3) & ~size_t(3));
        EXPECT_EQ(RingValue<uint32_t>(at), 1234u) << "chunk " << chunks;
        at += 4;
        received += n;
        ++chunks;
    }
    // Eight chunks of 4096 make 32768 bytes, and the remaining byte needs a ninth.
    EXPECT_EQ(chunks, 9);
    Sync();
    // The worker must join the chunks without padding or check words, so the real device sees one
    // block equal to the source.
    EXPECT_EQ(real->lastUpload, texels);
}

// A block of half the stream is read where it lies; one byte more is streamed
// into the worker's own memory.
TEST_F(GfxThreadedClient, ADataBlockOfHalfTheStreamIsReadInPlace)
{
    const uint32_t kRing = 1 << 16;
    for (uint32_t size : {kRing / 2, kRing / 2 + 1})
    {
        SCOPED_TRACE(size);
        Start(kSteppedClient.flags, kRing + 2 * sizeof(StreamRingBuffer::PositionState));
        std::vector<uint8_t> texels(size, uint8_t(size));
        client->UploadTexture2D(client->CreateTextureID(), 2, texels.data(), int(size), 1, 1, kTexFormatAlpha8, 1, 0, 0, 0, 0);
        Sync();
        const uint8_t* ring = RingStart();
        // Compares the address the real device was given with the ring's bounds, end excluded. It
        // lies inside for 32768 bytes and outside for 32769, while the content must match in both
        // cases.
        const bool inRing = real->lastUploadAddress >= ring && real->lastUploadAddress < ring + kRing;
        EXPECT_EQ(inRing, size == kRing / 2);
        EXPECT_EQ(real->lastUpload, texels);
        Stop();
    }
}

// Three creations of two different states must give two client objects and two real ones. The
// client finds the equal state itself, so the same pointer comes back at once, without waiting for
// the worker.
TEST_F(GfxThreadedClient, RecordedCreationsOfEqualStatesShareOneObject)
{
    Start(kThreadedClient.flags);
    GfxBlendState a;
    GfxBlendState b = a;
    // Differs from the first state in this one field, which must be enough to get an object of its
    // own.
    b.alphaTest = 4;
    DeviceBlendState* first = client->CreateBlendState(a);
    EXPECT_EQ(client->CreateBlendState(a), first);
    EXPECT_NE(client->CreateBlendState(b), first);
    client->SetBlendState(first, 0.5f);
    Sync();
    EXPECT_EQ(real->blendStatesCreated, 2);
    // The real device got its own object for the client's.
    EXPECT_EQ(real->Count("SetBlendState"), 1);
    // The pointer handed out is the client's own type, which keeps the state it was made from.
    EXPECT_EQ(static_cast<ClientDeviceBlendState*>(first)->sourceState.alphaTest, a.alphaTest);
}
