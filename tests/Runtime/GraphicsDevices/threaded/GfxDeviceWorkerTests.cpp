// The render worker on streams the test writes itself: an unknown command or a
// count past its limit ends the replay and answers every waiter; a threaded
// client whose worker stopped neither blocks nor hangs.
#include <gtest/gtest.h>

#include "Runtime/GraphicsDevices/threaded/CommandStream.h"
#include "tests/Runtime/GraphicsDevices/threaded/ClientDeviceFixture.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Two ways to drive a worker share this fixture. Most simply, a test writes commands with Put,
// submits them, and calls RunCommand on its own thread against the recording device. Tests that
// call the inherited Start use the client's own worker and the base fixture's `real` device
// instead, and leave these members idle.
class GfxThreadedWorker : public ClientDeviceTest
{
public:
    void SetUp() override
    {
        ClientDeviceTest::SetUp();
        stream.Create(StreamRingBuffer::kModeThreaded, 1 << 14);
        // CountsPastTheirLimitsEndTheReplay calls SetUp again for each case, so this also replaces
        // a worker that has stopped. SetRealDevice has to follow each time, as the new worker
        // knows no device yet.
        worker.reset(new GfxDeviceWorker(4, &stream));
        worker->SetRealDevice(&device);
    }
    template<class T>
    void Put(const T& value)
    {
        // Callers spell out T, as in Put<int32_t>, because T decides how many bytes go into the
        // stream; a deduced enum type could have another size than the reader expects.
        CommandStream::Write(stream, value);
    }

    // The worker holds pointers to the stream and the device. Members are destroyed in reverse
    // order, so the worker, declared last, goes before both.
    StreamRingBuffer stream;
    WorkerRecordingDevice device;
    std::unique_ptr<GfxDeviceWorker> worker;
};

// A list whose bytes are the ones given.
ThreadedDisplayList* MakeList(GfxDeviceClient& client, const std::vector<uint8_t>& bytes)
{
    DisplayListContext context;
    // The list starts with one reference, which belongs to the caller; each test gives it back
    // with Release.
    return new ThreadedDisplayList(client, bytes.data(), uint32_t(bytes.size()), context);
}

// Zero padding brings the value to the alignment CommandStream gives its type, counted from the
// start of the vector. If a pointer aligns to 8, one appended after a single int32_t gets 4
// padding bytes and starts at offset 8.
template<class T>
void Append(std::vector<uint8_t>& bytes, const T& value)
{
    while (bytes.size() % CommandStream::AlignmentOf<T>() != 0)
        bytes.push_back(0);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}
}

TEST_F(GfxThreadedWorker, AnUnknownCommandIsReportedWithTheOneBeforeAndEndsTheReplay)
{
    LogCapture log;
    Put<int32_t>(WorkerCommand::DisableScissor);
    Put<int32_t>(10002);
    Put<int32_t>(WorkerCommand::DisableScissor);
    stream.WriteSubmitData();
    // One call runs one command: the first plays DisableScissor, the second meets 10002. The
    // DisableScissor behind it stays unread, which is why the device's count is 1 at the end.
    worker->RunCommand(stream);
    worker->RunCommand(stream);
    EXPECT_TRUE(log.Contains("Gfx command not handled: 10002 (Last command: 10027)"));
    EXPECT_TRUE(worker->HasStopped());
    // The bad command is recorded as the last one even though it did not run, while the message
    // above still names its predecessor, 10027, which is DisableScissor.
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), 10002);
    // Nothing more runs, and waits are answered at once.
    worker->WaitForSignal();
    worker->WaitForFrame();
    // No fence 7 was ever inserted, so this can only return because the worker has stopped.
    worker->WaitOnCPUFence(7);
    EXPECT_EQ(device.Count("DisableScissor"), 1);
}

TEST_F(GfxThreadedWorker, CountsPastTheirLimitsEndTheReplay)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and receive the fixture as an
        // argument.
        void (*write)(GfxThreadedWorker& test);
        const char* error;
    };
    const Case cases[] = {
        {"five colour targets",
         [](GfxThreadedWorker& t) {
             t.Put<int32_t>(WorkerCommand::SetRenderTargets);
             for (int i = 0; i < 5; ++i)
                 t.Put<const void*>(nullptr);
             // The count the error names comes after the pointers; 5 is one past the limit of 4.
             t.Put<int32_t>(5);
             t.Put<int32_t>(0);
             t.Put<int32_t>(0);
         },
         "Gfx command sets 5 colour targets (at most 4)"},
        {"seventeen constant buffers",
         [](GfxThreadedWorker& t) {
             // Only the count is written, with nothing behind it. The limit must be checked before
             // any buffer is read, or the replay would run past the submitted bytes.
             t.Put<int32_t>(WorkerCommand::CreateComputeConstantBuffers);
             t.Put<int32_t>(17);
         },
         "names 17 constant buffers (at most 16)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A stopped worker stays stopped, so each case needs a new one on an empty stream.
        SetUp();
        LogCapture log;
        c.write(*this);
        stream.WriteSubmitData();
        worker->RunCommand(stream);
        EXPECT_TRUE(log.Contains(c.error));
        EXPECT_TRUE(worker->HasStopped());
        EXPECT_EQ(device.Count("SetRenderTargets"), 0);
    }
}

TEST_F(GfxThreadedWorker, ListsNestedPastFourLevelsEndTheReplay)
{
    Start(kNonThreadedClient.flags);
    // Each list calls the next; the innermost only ends.
    std::vector<ThreadedDisplayList*> lists(6, nullptr);
    std::vector<uint8_t> innermost;
    Append<int32_t>(innermost, WorkerCommand::DisableScissor);
    Append<int32_t>(innermost, WorkerCommand::EndDisplayList);
    lists[5] = MakeList(*client, innermost);
    // Built from the inside out, because each list's bytes hold the address of the next one.
    // lists[0] to lists[3] fill the four permitted levels, and the call of lists[4] is the one
    // refused.
    for (int i = 4; i >= 0; --i)
    {
        std::vector<uint8_t> bytes;
        Append<int32_t>(bytes, WorkerCommand::CallDisplayList);
        Append<const void*>(bytes, lists[i + 1]);
        Append<int32_t>(bytes, WorkerCommand::EndDisplayList);
        lists[i] = MakeList(*client, bytes);
        // The reference a writer of the call takes.
        lists[i + 1]->AddRef();
    }
    LogCapture log;
    // Runs on this thread, so the results can be read without a Sync.
    client->GetWorker()->CallImmediate(lists[0]);
    EXPECT_TRUE(log.Contains("Display lists nested deeper than 4"));
    EXPECT_TRUE(client->GetWorker()->HasStopped());
    // The level is unwound on failure too, back through all the lists that were playing.
    EXPECT_EQ(client->GetWorker()->GetPlaybackLevel(), 0);
    EXPECT_EQ(real->Count("DisableScissor"), 0);
    // Every reference the replay took is given back; the innermost list's
    // caller reference was never used.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lists[i]->GetRefCount(), 1) << i;
    // One reference from its creation and one added for the call inside lists[4], which never
    // played. The extra one is released by hand before the loop drops the first.
    EXPECT_EQ(lists[5]->GetRefCount(), 2);
    lists[5]->Release();
    for (ThreadedDisplayList* list : lists)
        list->Release();
}

TEST_F(GfxThreadedWorker, FourNestedListsPlay)
{
    Start(kNonThreadedClient.flags);
    std::vector<ThreadedDisplayList*> lists(4, nullptr);
    std::vector<uint8_t> innermost;
    Append<int32_t>(innermost, WorkerCommand::DisableScissor);
    Append<int32_t>(innermost, WorkerCommand::EndDisplayList);
    lists[3] = MakeList(*client, innermost);
    for (int i = 2; i >= 0; --i)
    {
        std::vector<uint8_t> bytes;
        Append<int32_t>(bytes, WorkerCommand::CallDisplayList);
        Append<const void*>(bytes, lists[i + 1]);
        Append<int32_t>(bytes, WorkerCommand::EndDisplayList);
        lists[i] = MakeList(*client, bytes);
        lists[i + 1]->AddRef();
    }
    client->GetWorker()->CallImmediate(lists[0]);
    EXPECT_FALSE(client->GetWorker()->HasStopped());
    // A count of 1 shows that the fourth level was reached, the deepest one allowed.
    EXPECT_EQ(real->Count("DisableScissor"), 1);
    for (ThreadedDisplayList* list : lists)
        list->Release();
}

// The threaded worker stops on a bad command: the client's waits return, and
// it can go on writing more than the ring holds.
TEST_F(GfxThreadedWorker, AStoppedThreadedWorkerAnswersTheClientAndDrainsTheStream)
{
    Start(kThreadedClient.flags, 1 << 14);
    LogCapture log;
    // Written straight into the stream, since no client method would send an unknown command.
    CommandStream::Write<int32_t>(client->GetLiveStream(), 10161);
    client->GetLiveStream().WriteSubmitData();
    client->FinishRendering();
    EXPECT_TRUE(log.Contains("Gfx command not handled: 10161"));
    EXPECT_TRUE(client->GetWorker()->HasStopped());
    // Were each coordinate sent as a 4-byte int, the viewports alone would take 4000 * 16 = 64000
    // bytes, almost four times the 16384 of the ring. The loop ends only if the space is still
    // being freed.
    for (int i = 0; i < 4000; ++i)
    {
        client->SetViewport(i, i, 4, 4);
        client->ImmediateBegin(kPrimitiveTriangles);
    }
    client->WaitOnCPUFence(client->InsertCPUFence());
    uint8_t pixel[4];
    // With the worker stopped nobody fills the pixel, so the call has to report failure instead of
    // waiting for an answer.
    EXPECT_FALSE(client->CaptureScreenshot(0, 0, 1, 1, pixel));
    Stop();
}

TEST_F(GfxThreadedWorker, AnEmptySparseTileArrivesWithoutData)
{
    Start(kSteppedClient.flags);
    const uint8_t tile[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Three ways to call: a pointer with size 0, a null pointer with size 8, and real data. The
    // first two must arrive alike.
    client->UploadSparseTextureTile(1, 2, 3, 0, tile, 0, 4);
    client->UploadSparseTextureTile(1, 2, 3, 0, nullptr, 8, 4);
    client->UploadSparseTextureTile(1, 2, 3, 0, tile, 8, 4);
    Sync();
    ASSERT_EQ(real->Count("UploadSparseTextureTile"), 3);
    // x, y, mip, whether data came, size, pitch.
    EXPECT_EQ(real->calls[0].args, (std::vector<double>{1, 2, 3, 0, 0, 0, 4}));
    // The size of 8 passed with the null pointer arrives as 0, so the device never sees a size
    // without data.
    EXPECT_EQ(real->calls[1].args, (std::vector<double>{1, 2, 3, 0, 0, 0, 4}));
    EXPECT_EQ(real->calls[2].args, (std::vector<double>{1, 2, 3, 0, 1, 8, 4}));
    EXPECT_EQ(real->lastUpload, std::vector<uint8_t>(tile, tile + 8));
}
