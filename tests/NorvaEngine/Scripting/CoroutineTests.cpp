// Coroutines under the stepped clock: resumption per yielded value, waiting for
// other coroutines, stopping, and coroutines of disabled or destroyed components.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <cstdlib>
#include "Platform/Web/WebConnection.h"
#include "Runtime/Bindings/AsyncOperationHandle.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/CoroutineWaits.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/Runtime/Loading/LoopbackServer.h"

namespace
{
// Makes the managed handle forget its native coroutine. The value is passed by address, as Mono
// expects for a field of a value type.
void ClearCoroutineHandle(ScriptingObjectPtr handle)
{
    void* none = nullptr;
    mono_field_set_value(handle, mono_class_get_field_from_name(mono_object_get_class(handle), "m_Ptr"), &none);
}

// Gives each test one active game object with a "Coroutines" script. Scripts leave a trace of
// their steps, and TakeCalls hands over what was added since it was last called, joined by commas.
// An expected "" therefore means that nothing ran in between.
class CoroutineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScene();
        m_GameObject = NewGameObject("C");
        m_Script = AddScript(m_GameObject, "Coroutines");
        // Activated before any coroutine starts, because a start on an inactive game object is
        // refused, as StartFailures shows.
        m_GameObject->Activate();
    }
    void TearDown() override { ResetScene(); }

    std::string Call(const char* method, ScriptingObjectPtr argument = nullptr) { return CallScript(m_Script, method, argument); }

    GameObject* m_GameObject = nullptr;
    MonoBehaviour* m_Script = nullptr;
};
}

TEST_F(CoroutineTest, ResumesPerYieldKind)
{
    struct Case
    {
        const char* method;
        const char* first;
        const char* resumed;
    };
    // The first text is recorded during the start call itself, before any frame; the second after
    // one frame. The third check, after another frame, shows that the coroutine has ended and is
    // not resumed again.
    const Case cases[] = {
        {"YieldNull", "null:1", "null:2"},
        {"Fixed", "fixed:1", "fixed:2"},
        {"EndOfFrame", "end:1", "end:2"},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Call("Named", ManagedString(c.method)), "");
        EXPECT_EQ(TakeCalls(), c.first) << c.method;
        StepFrame();
        EXPECT_EQ(TakeCalls(), c.resumed) << c.method;
        StepFrame();
        EXPECT_EQ(TakeCalls(), "") << c.method;
    }
    EXPECT_TRUE(ScriptLog().Entries().empty());
}

TEST_F(CoroutineTest, WaitForSecondsResumesAtTheFirstPassAfterTheDelay)
{
    // By name with a float argument for the float parameter.
    ASSERT_NE(m_Script->StartCoroutineByName("Seconds", BoxFloat(0.5f)), nullptr);
    EXPECT_EQ(TakeCalls(), "seconds:1");
    // The two frames add up to 0.4 s, short of the 0.5 s delay. The third brings the clock to 0.6
    // s, and the coroutine resumes in that frame.
    StepFrame(0.2f);
    StepFrame(0.2f);
    EXPECT_EQ(TakeCalls(), "");
    StepFrame(0.2f);
    EXPECT_EQ(TakeCalls(), "seconds:2");
}

TEST_F(CoroutineTest, WaitingForAnotherCoroutine)
{
    // The inner coroutine runs up to its first yield while the outer one is being started. One
    // frame then ends the inner and resumes the outer, with no extra frame between them.
    ASSERT_EQ(Call("StartOuter"), "");
    EXPECT_EQ(TakeCalls(), "outer:1,inner:1");
    StepFrame();
    EXPECT_EQ(TakeCalls(), "inner:2,outer:2");

    // A coroutine that finished meanwhile resumes the waiter within the same step.
    ASSERT_EQ(Call("StartWaitsForFinished"), "");
    EXPECT_EQ(TakeCalls(), "inner:1");
    StepFrame();
    // The order shows the case: inner ends first, so by waits:1 the coroutine yielded is already
    // done, and waits:2 follows without another frame.
    EXPECT_EQ(TakeCalls(), "inner:2,waits:1,waits:2");
}

TEST_F(CoroutineTest, OnlyOneCoroutineMayWaitForAnother)
{
    ASSERT_EQ(Call("StartTwoWaiters"), "");
    // Both waiters run up to their yield; the second is the one refused, which gives the single
    // log entry below.
    EXPECT_EQ(TakeCalls(), "target:0,waiter:1,waiter:1");
    std::vector<CapturedLogEntry> entries = ScriptLog().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(
        entries[0].message,
        "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!");
    EXPECT_EQ(entries[0].mode, LogMode::Info);
    EXPECT_EQ(entries[0].context, m_Script->GetInstanceID());
    StepFrame();
    // Only the target advances. It is still running, so no waiter resumes.
    EXPECT_EQ(TakeCalls(), "target:1");
    Call("StopAll");
    StepFrame();
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(CoroutineTest, StoppingByNameByHandleAndAll)
{
    // By name: only coroutines started by that name.
    m_Script->StartCoroutineByName("Looping", ManagedString("a"));
    ASSERT_EQ(Call("Loop", ManagedString("b")), "");
    EXPECT_EQ(TakeCalls(), "a:0,b:0");
    ASSERT_EQ(Call("StopNamed", ManagedString("Looping")), "");
    StepFrame();
    // Loop "b" was not started by the name "Looping", so it goes on to b:1 while "a" stays at a:0.
    EXPECT_EQ(TakeCalls(), "b:1");

    // By handle.
    ASSERT_EQ(Call("StopLast"), "");
    StepFrame();
    EXPECT_EQ(TakeCalls(), "");

    // All.
    Call("Loop", ManagedString("c"));
    Call("Loop", ManagedString("d"));
    Call("StopAll");
    StepFrame();
    // Both entries come from the start calls and are only collected here; a coroutine that
    // survived the stop would have added c:1 or d:1.
    EXPECT_EQ(TakeCalls(), "c:0,d:0");
}

TEST_F(CoroutineTest, DeactivationStopsCoroutinesForGood)
{
    Call("Loop", ManagedString("x"));
    StepFrame();
    // x:0 comes from the start and x:1 from the frame. After the deactivation no x:2 may follow,
    // even once the object is active again.
    EXPECT_EQ(TakeCalls(), "x:0,x:1");
    m_GameObject->Deactivate(0);
    StepFrame();
    m_GameObject->Activate();
    StepFrame();
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(CoroutineTest, DestroyingTheComponentWhileACoroutineWaits)
{
    // Leaves three coroutines suspended on the component: a loop waiting for its next frame, an
    // inner coroutine, and an outer one waiting for the inner. Destroying the component must drop
    // them all without a resumption or a log entry.
    Call("Loop", ManagedString("y"));
    Call("Named", ManagedString("Outer"));
    EXPECT_EQ(TakeCalls(), "y:0,outer:1,inner:1");
    DestroyNow(m_Script);
    StepFrame();
    StepFrame();
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_TRUE(ScriptLog().Entries().empty());
}

TEST_F(CoroutineTest, StartFailures)
{
    // An enumerator that ends in its first step gives no handle.
    Call("StartFinishing");
    EXPECT_EQ(TakeCalls(), "finishes,null handle");
    // The list of active coroutines is circular: a head whose next is itself means an empty list,
    // so the finished coroutine left no node behind.
    EXPECT_EQ(m_Script->GetActiveCoroutines().next, &m_Script->GetActiveCoroutines());

    EXPECT_EQ(m_Script->StartCoroutineByName("Nope", nullptr), nullptr);
    ScriptingObjectPtr result = nullptr;
    EXPECT_EQ(CallScriptFor(m_Script, "StartTwice", nullptr, &result), "");
    // The script method returns the exception's text as its result, so the failure shows up here
    // as a string and adds nothing to the log.
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(result)), "NullReferenceException:(null)");

    // From here on the game object is inactive, so even an existing method is refused.
    m_GameObject->Deactivate(0);
    EXPECT_EQ(m_Script->StartCoroutineByName("YieldNull", nullptr), nullptr);
    std::vector<std::string> messages;
    for (const CapturedLogEntry& entry : ScriptLog().Entries())
        messages.push_back(entry.message);
    // Exactly two entries: neither the enumerator that finished at once nor StartTwice logs
    // anything.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Coroutine 'Nope' couldn't be started!",
                            "Coroutine 'YieldNull' couldn't be started because the the game object 'C' is inactive!",
                        }));
}

TEST_F(CoroutineTest, ExceptionInAStepEndsTheCoroutine)
{
    Call("Named", ManagedString("Throws"));
    // Two frames but a single trace entry and a single log entry: after the exception the
    // coroutine is not resumed.
    StepFrame();
    StepFrame();
    EXPECT_EQ(TakeCalls(), "throws:1");
    std::vector<CapturedLogEntry> entries = ScriptLog().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, kLogTypeException);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: step failed");
}

TEST_F(CoroutineTest, StartReturningAnEnumeratorRunsAsACoroutine)
{
    GameObject* gameObject = NewGameObject("S");
    AddScript(gameObject, "StartCoroutineScript");
    gameObject->Activate();
    // No test code starts the coroutine. The first frame calls Start and runs the returned
    // enumerator up to its first yield; the second frame resumes it.
    StepFrame();
    EXPECT_EQ(TakeCalls(), "S.Start:1");
    StepFrame();
    EXPECT_EQ(TakeCalls(), "S.Start:2");
}

TEST_F(CoroutineTest, HandleReleasedOffTheMainThreadIsFreedOnTheMainThread)
{
    // An ended coroutine lives on for its handle; the finalizer's release from
    // another thread is queued and carried out by the main thread.
    ScriptingObjectPtr endedHandle = m_Script->StartCoroutineManaged("Inner", nullptr);
    // The native pointer is read while the handle still holds it, since the test needs it after
    // the coroutine has ended and after the handle is cleared.
    Coroutine* ended = GetCoroutineFromHandle(endedHandle);
    ASSERT_NE(ended, nullptr);
    StepFrame();
    EXPECT_EQ(TakeCalls(), "inner:1,inner:2");
    // Ended and out of the active list, the coroutine now exists only for its managed handle.
    ASSERT_TRUE(ended->m_DoneRunning);
    EXPECT_FALSE(ended->IsInList());

    // A running coroutine's handle only lets go of it; the coroutine frees itself when it ends.
    ScriptingObjectPtr runningHandle = m_Script->StartCoroutineManaged("Inner", nullptr);
    Coroutine* running = GetCoroutineFromHandle(runningHandle);
    ASSERT_NE(running, nullptr);
    std::thread finalizer([&] {
        Coroutine::QueueManagedRelease(ended);
        Coroutine::QueueManagedRelease(running);
    });
    // Joined before going on, so both releases are in the queue when the main thread processes it.
    finalizer.join();
    // The handles stand for finalized ones: their own finalizers must find nothing.
    ClearCoroutineHandle(endedHandle);
    ClearCoroutineHandle(runningHandle);
    // The flag is still set, which shows that the other thread only queued the release. Processing
    // the queue clears it. The ended coroutine is freed by that call, so its pointer must not be
    // read afterwards.
    EXPECT_TRUE(running->m_IsReferencedByMono);
    Coroutine::ProcessPendingManagedReleases();
    EXPECT_FALSE(running->m_IsReferencedByMono);
    StepFrame();
    // inner:1 dates from the second start. inner:2 shows that the coroutine still runs to its end
    // without a handle.
    EXPECT_EQ(TakeCalls(), "inner:1,inner:2");
}

namespace
{
// An operation completed by the test, standing in for the preload manager that
// calls the coroutine callback of every operation it completes.
class SteppedOperation : public AsyncOperation
{
public:
    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0f : 0.0f; }
    // Marks the operation done before the callback, so a resumed coroutine finds it finished. The
    // extra reference keeps the object alive while the callback gives up the waiter's reference.
    void Complete()
    {
        m_Done = true;
        Retain();
        InvokeCoroutine();
        Release();
    }

private:
    bool m_Done = false;
};

// A new operation with its managed handle (which owns one reference) and one reference for the test.
SteppedOperation* NewOperation(ScriptingObjectPtr* handle)
{
    // The operation starts with one reference, which passes to the handle. Retain adds the test's
    // own, so the count is 2 while nobody waits.
    SteppedOperation* operation = new SteppedOperation();
    *handle = CreateOperationHandle(GetScriptingManager().GetCommonClasses().asyncOperation, operation);
    operation->Retain();
    return operation;
}

// Adds an operation that completes only when the test says so. The tests use its reference count
// as evidence: 2 at rest, 3 while a coroutine waits for it.
class OperationCoroutineTest : public CoroutineTest
{
protected:
    void SetUp() override
    {
        CoroutineTest::SetUp();
        m_Operation = NewOperation(&m_Handle);
        m_HandleRoot = NewScriptingGCHandle(m_Handle);
    }
    void TearDown() override
    {
        // The scene goes first, so a coroutine still waiting drops its reference while the
        // operation is alive. The two Release calls below then give up the handle's reference and
        // the test's.
        CoroutineTest::TearDown();
        // The handle lets go of its reference here, as its finalizer would: one
        // that runs only after the runtime has ended frees nothing.
        OperationField(m_Handle) = nullptr;
        m_Operation->Release();
        FreeScriptingGCHandle(m_HandleRoot);
        m_Operation->Release();
    }

    SteppedOperation* m_Operation = nullptr;
    ScriptingObjectPtr m_Handle = nullptr;
    // Keeps the handle alive (and its finalizer away) for the whole test.
    ScriptingGCHandle m_HandleRoot{};
};
}

TEST_F(OperationCoroutineTest, ResumesInTheFrameTheOperationCompletes)
{
    ASSERT_NE(m_Script->StartCoroutineByName("WaitOperation", m_Handle), nullptr);
    EXPECT_EQ(TakeCalls(), "op:1");
    EXPECT_TRUE(m_Operation->HasCoroutineCallback());
    // One reference each for the handle, the test and the waiting coroutine.
    EXPECT_EQ(m_Operation->GetReferenceCount(), 3);
    StepFrame();
    StepFrame();
    EXPECT_EQ(TakeCalls(), "");
    // The coroutine resumes inside this call, so op:2 is there without a frame. The callback and
    // the waiter's reference are gone by then, and op:3 takes an ordinary frame.
    m_Operation->Complete();
    EXPECT_EQ(TakeCalls(), "op:2");
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
    EXPECT_EQ(m_Operation->GetReferenceCount(), 2);
    StepFrame();
    EXPECT_EQ(TakeCalls(), "op:3");
    EXPECT_TRUE(ScriptLog().Entries().empty());
}

TEST_F(OperationCoroutineTest, DoneOperationResumesNextFrame)
{
    m_Operation->Complete();
    ASSERT_NE(m_Script->StartCoroutineByName("WaitOperation", m_Handle), nullptr);
    EXPECT_EQ(TakeCalls(), "op:1");
    // Nothing is registered on an operation that is already done; the coroutine just waits for the
    // next frame.
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
    StepFrame();
    EXPECT_EQ(TakeCalls(), "op:2");
}

TEST_F(OperationCoroutineTest, SecondWaiterIsToldAndResumesNextFrame)
{
    ASSERT_NE(m_Script->StartCoroutineByName("WaitOperation", m_Handle), nullptr);
    ASSERT_NE(m_Script->StartCoroutineByName("WaitOperation", m_Handle), nullptr);
    EXPECT_EQ(TakeCalls(), "op:1,op:1");
    ASSERT_EQ(ScriptLog().Entries().size(), 1u);
    EXPECT_EQ(
        ScriptLog().Entries()[0].message,
        "This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be "
        "yielded once.");
    // This op:2 belongs to the refused second waiter. The first one is still attached to the
    // operation and adds its own op:2 when it completes.
    StepFrame();
    EXPECT_EQ(TakeCalls(), "op:2");
    m_Operation->Complete();
    EXPECT_EQ(TakeCalls(), "op:2");
}

TEST_F(OperationCoroutineTest, StoppedOrDestroyedWaiterLetsGoOfTheOperation)
{
    struct Case
    {
        const char* name;
        bool destroy;
    };
    // Both cases share one script and one operation, so destroying the script has to come last.
    for (const Case& c : {Case{"stop", false}, Case{"destroy", true}})
    {
        ASSERT_NE(m_Script->StartCoroutineByName("WaitOperation", m_Handle), nullptr) << c.name;
        EXPECT_EQ(TakeCalls(), "op:1");
        if (c.destroy)
            DestroyNow(m_Script);
        else
            m_Script->StopAllCoroutines();
        EXPECT_FALSE(m_Operation->HasCoroutineCallback()) << c.name;
        // Back to 2: the waiter's reference is given up at once, without waiting for a frame.
        EXPECT_EQ(m_Operation->GetReferenceCount(), 2) << c.name;
        StepFrame();
        EXPECT_EQ(TakeCalls(), "") << c.name;
    }
    // Completing with no waiter left must neither resume nor log anything.
    m_Operation->Complete();
    StepFrame();
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_TRUE(ScriptLog().Entries().empty());
}

TEST_F(OperationCoroutineTest, StoppingAfterTheOperationCompletedReleasesOnce)
{
    ASSERT_NE(m_Script->StartCoroutineByName("WaitOperation", m_Handle), nullptr);
    m_Operation->Complete();
    EXPECT_EQ(TakeCalls(), "op:1,op:2");
    // Now waiting for the next frame: stopping must not drop the operation again.
    m_Script->StopAllCoroutines();
    // Completion has already brought the count from 3 to 2; a second release by the stop would
    // show as 1. The missing op:3 shows that the stop took effect.
    EXPECT_EQ(m_Operation->GetReferenceCount(), 2);
    StepFrame();
    EXPECT_EQ(TakeCalls(), "");
}

namespace
{
// Counts references without ever deleting itself, so it can live on the stack. The initial 1
// stands for the test's own reference, and a return to 1 shows that the wait gave back what it
// took.
class TestDownload : public WaitableDownload
{
public:
    void Retain() override { ++references; }
    void Release() override { --references; }
    bool IsDone() override { return done; }

    int references = 1;
    bool done = false;
};

// Shared by both callbacks, which are plain functions and get only a userData pointer. Each test
// that uses it clears it first.
std::vector<std::string> gWaitEvents;

// userData is a text tag telling the waits apart. It is read when the callback runs, so it must
// outlive the wait; the tests pass string literals.
void DownloadFinished(Object*, void* userData)
{
    gWaitEvents.push_back(std::string("done:") + static_cast<const char*>(userData));
}

void DownloadCleanup(void* userData) { gWaitEvents.push_back(std::string("cleanup:") + static_cast<const char*>(userData)); }
}

TEST_F(CoroutineTest, DownloadWaitPollsUntilDoneThenCallsBackOnce)
{
    gWaitEvents.clear();
    TestDownload download;
    WaitForWWW(&download, &DownloadFinished, m_Script, const_cast<char*>("a"), &DownloadCleanup);
    // The wait holds its own reference until it ends.
    EXPECT_EQ(download.references, 2);
    StepFrame();
    StepFrame();
    EXPECT_TRUE(gWaitEvents.empty());
    download.done = true;
    StepFrame();
    // A finished wait calls back first and cleans up second, both in the first frame after the
    // download is done. The later frame adds nothing.
    EXPECT_EQ(gWaitEvents, (std::vector<std::string>{"done:a", "cleanup:a"}));
    EXPECT_EQ(download.references, 1);
    StepFrame();
    EXPECT_EQ(gWaitEvents.size(), 2u);
}

TEST_F(CoroutineTest, DownloadWaitEndsWithItsOwner)
{
    gWaitEvents.clear();
    TestDownload stopped;
    TestDownload destroyed;
    WaitForWWW(&stopped, &DownloadFinished, m_Script, const_cast<char*>("stopped"), &DownloadCleanup);
    // Stopping all coroutines cancels the polls with the continuations (the list must not be empty).
    ASSERT_EQ(Call("Named", ManagedString("YieldNull")), "");
    m_Script->StopAllCoroutines();
    // A cancelled wait runs only its cleanup, and does so inside the stop call, before any frame.
    EXPECT_EQ(gWaitEvents, std::vector<std::string>{"cleanup:stopped"});
    EXPECT_EQ(stopped.references, 1);

    WaitForWWW(&destroyed, &DownloadFinished, m_Script, const_cast<char*>("destroyed"), &DownloadCleanup);
    DestroyNow(m_Script);
    // Set to done only after the owner is gone: a poll that survived would record "done:destroyed"
    // in the next frame.
    destroyed.done = true;
    StepFrame();
    EXPECT_EQ(gWaitEvents, (std::vector<std::string>{"cleanup:stopped", "cleanup:destroyed"}));
    EXPECT_EQ(destroyed.references, 1);
    // Discards the trace entry left by the YieldNull coroutine.
    TakeCalls();
}

// A coroutine yielding a script's download resumes once, in the frame after the
// download is done; one yielding a disposed download never resumes.
TEST_F(CoroutineTest, YieldedDownloadResumesWhenDone)
{
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // creates.
    char pattern[] = "/tmp/norva-coroutine-download-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string body = "payload of the slow download";
    WriteBufferToFile(body.data(), body.size(), folder + "/body.txt");
    LoopbackServer server(folder);
    ASSERT_NE(server.GetPort(), 0);
    // Set before the coroutines start and removed at the end, so that later tests do not see it.
    setenv("NORVA_TEST_DOWNLOAD_URL", server.URL("/slow/body.txt").c_str(), 1);
    TakeCalls();
    ASSERT_EQ(Call("Named", ManagedString("Download")), "");
    ASSERT_EQ(Call("Named", ManagedString("DisposedDownload")), "");
    EXPECT_EQ(TakeCalls(), "download:1,disposed:1");
    std::string calls;
    // Each round moves the connections on and then steps one frame, until something is traced. The
    // limit turns a download that never finishes into a failed comparison instead of an endless
    // loop.
    for (int i = 0; i < 100000 && calls.empty(); ++i)
    {
        PumpWebConnections(10);
        StepFrame();
        calls = TakeCalls();
    }
    EXPECT_EQ(calls, "download:True:" + body);
    // Extra frames give a second resumption, or one of the disposed download's coroutine, the
    // chance to show up.
    for (int i = 0; i < 5; ++i)
        StepFrame();
    EXPECT_EQ(TakeCalls(), "");
    unsetenv("NORVA_TEST_DOWNLOAD_URL");
    DeleteFileOrDirectory(folder);
}

namespace
{
// A background operation of the real preload manager whose main-thread step
// waits until the test allows it.
class HeldOperation : public PreloadManagerOperation
{
public:
    // Progress stops at 0.9, which the test uses as the sign that the background part has run.
    // Only IntegrateMainThread marks the operation done.
    void Perform() override { SetProgress(0.9f); }
    bool NeedsMainThreadIntegration() override { return true; }
    void IntegrateMainThread() override { MarkDone(); }
    bool GetAllowSceneActivation() override { return m_Allow.load(); }
    void SetAllowSceneActivation(bool allow) override { m_Allow.store(allow); }

private:
    // Atomic because the test sets it while the preload manager may be reading it on its loading
    // thread.
    std::atomic<bool> m_Allow{false};
};

// Frames until the condition holds; the loading thread does its part meanwhile.
template<class Condition>
bool StepFramesUntil(Condition condition)
{
    // Tests the condition before each frame, so one that already holds costs no frame. It is
    // evaluated once more for the return value and must still hold then. The limit keeps a stuck
    // operation from hanging the test.
    for (int i = 0; i < 200000 && !condition(); ++i)
    {
        StepFrame();
        std::this_thread::yield();
    }
    return condition();
}
}

TEST_F(CoroutineTest, ResumesWhenThePreloadManagerCompletesTheOperation)
{
    HeldOperation* operation = new HeldOperation();
    ScriptingObjectPtr handle = CreateOperationHandle(GetScriptingManager().GetCommonClasses().asyncOperation, operation);
    // Rooted: the handle's reference goes at the end of the test, not whenever
    // (or, after the runtime has ended, never) the collector finalizes it.
    ScriptingGCHandle handleRoot = NewScriptingGCHandle(handle);
    operation->Retain();
    // The operation cannot complete before the coroutine below waits for it, because activation is
    // still disallowed.
    GetPreloadManager().AddToQueue(operation);
    ASSERT_NE(m_Script->StartCoroutineByName("WaitOperation", handle), nullptr);
    EXPECT_EQ(TakeCalls(), "op:1");

    ASSERT_TRUE(StepFramesUntil([&] { return operation->GetProgress() == 0.9f; }));
    // One more frame with the background part finished but activation held back: the coroutine
    // must not resume yet.
    StepFrame();
    EXPECT_EQ(TakeCalls(), "");
    operation->SetAllowSceneActivation(true);
    std::string calls;
    ASSERT_TRUE(StepFramesUntil([&] {
        // Appending matters: TakeCalls empties the trace, and StepFramesUntil evaluates this again
        // after it has succeeded. The collected text keeps the condition true.
        calls += TakeCalls();
        return !calls.empty();
    }));
    EXPECT_EQ(calls, "op:2");
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(ScriptLog().Entries().empty());
    // The handle's pointer is cleared before its reference is released, so its finalizer finds
    // nothing to release. The last Release gives up the test's own reference.
    OperationField(handle) = nullptr;
    operation->Release();
    FreeScriptingGCHandle(handleRoot);
    operation->Release();
}
