// The preload manager with scripted operations: priority order, held activation,
// coroutine resumption and clean-up, stopping with work queued, blocking waits.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Loading/PreloadManager.h"
#include "tests/Runtime/Loading/LoadingTestSupport.h"
#include "tools/DataWriter/SampleClasses.h"

namespace
{
std::mutex g_LogMutex;
std::vector<std::string> g_Log;

void Record(const std::string& event)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Log.push_back(event);
}

std::vector<std::string> TakeLog()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    std::vector<std::string> log;
    log.swap(g_Log);
    return log;
}

class ScriptedOperation : public PreloadManagerOperation
{
public:
    ScriptedOperation(std::string name, bool mainThreadStep, int priority = 0)
        : m_Name(std::move(name))
        , m_MainThreadStep(mainThreadStep)
    {
        SetPriority(priority);
    }
    ~ScriptedOperation() override { Record(m_Name + ":deleted"); }

    void Perform() override
    {
        Record(m_Name + ":perform");
        if (m_MainThreadStep)
            SetProgress(0.9f);
        else
            MarkDone();
    }
    bool NeedsMainThreadIntegration() override { return m_MainThreadStep; }
    void IntegrateMainThread() override
    {
        Record(m_Name + ":integrate");
        MarkDone();
    }
    bool GetAllowSceneActivation() override { return m_Allow.load(); }
    void SetAllowSceneActivation(bool allow) override { m_Allow.store(allow); }
    bool GetMustCompleteNextFrame() override { return m_MustComplete; }

    std::string m_Name;
    bool m_MainThreadStep;
    bool m_MustComplete = false;
    std::atomic<bool> m_Allow{true};
};

void Resume(Object* owner, void* userData)
{
    Record(std::string(static_cast<const char*>(userData)) + ":resumed" + (owner != nullptr ? "" : "-null"));
}
void Cleanup(void* userData) { Record(std::string(static_cast<const char*>(userData)) + ":cleanup"); }

class PreloadManagerTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        TakeLog();
    }
    ScriptedOperation* Queue(const std::string& name, bool mainThreadStep, int priority = 0)
    {
        ScriptedOperation* operation = new ScriptedOperation(name, mainThreadStep, priority);
        GetPreloadManager().AddToQueue(operation);
        return operation;
    }
    std::vector<std::string> Performed()
    {
        std::vector<std::string> performed;
        for (const std::string& event : TakeLog())
            if (event.find(":perform") != std::string::npos)
                performed.push_back(event);
        return performed;
    }
};
}

TEST_F(PreloadManagerTest, HigherPriorityRunsFirstAndTiesKeepQueueOrder)
{
    ScriptedOperation* a = Queue("a", false, 5);
    ScriptedOperation* b = Queue("b", false, 5);
    ScriptedOperation* c = Queue("c", false, 7);
    ASSERT_TRUE(StepUntil([&] { return a->IsDone() && b->IsDone() && c->IsDone(); }));
    EXPECT_EQ(Performed(), (std::vector<std::string>{"c:perform", "a:perform", "b:perform"}));
    for (ScriptedOperation* operation : {a, b, c})
        operation->Release();
}

TEST_F(PreloadManagerTest, HeldActivationStopsAtItsProgressAndBlocksLaterWork)
{
    ScriptedOperation* held = Queue("held", true);
    held->SetAllowSceneActivation(false);
    ScriptedOperation* later = Queue("later", false);
    ASSERT_TRUE(StepUntil([&] { return held->GetProgress() == 0.9f; }));
    for (int i = 0; i < 100; ++i)
        GetPreloadManager().UpdateStep(false);
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(later->IsDone());
    EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued());

    held->SetAllowSceneActivation(true);
    GetPreloadManager().UpdateStep(false);
    EXPECT_TRUE(held->IsDone());
    EXPECT_EQ(held->GetProgress(), 1.0f);
    ASSERT_TRUE(StepUntil([&] { return later->IsDone(); }));
    EXPECT_EQ(Performed(), (std::vector<std::string>{"held:perform", "later:perform"}));
    held->Release();
    later->Release();
}

TEST_F(PreloadManagerTest, CoroutineResumesOnlyWhileItsOwnerLives)
{
    Object* owner = ProduceObject(kClassSampleAsset, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(owner, nullptr);
    ScriptedOperation* kept = Queue("kept", false);
    ScriptedOperation* orphaned = Queue("orphaned", false);
    kept->SetCoroutineCallback(&Resume, owner, const_cast<char*>("kept"), &Cleanup);
    Object* doomed = ProduceObject(kClassSampleAsset, 0, kMemBaseObject, kCreateObjectDefault);
    orphaned->SetCoroutineCallback(&Resume, doomed, const_cast<char*>("orphaned"), &Cleanup);
    DestroyObject(doomed);

    // The queue's reference goes when the coroutines have been handled.
    ASSERT_TRUE(StepUntil([&] { return kept->GetReferenceCount() == 1 && orphaned->GetReferenceCount() == 1; }));
    std::vector<std::string> log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "kept:resumed"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "kept:cleanup"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "orphaned:resumed"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "orphaned:cleanup"), log.end());
    EXPECT_FALSE(kept->HasCoroutineCallback());
    kept->Release();
    orphaned->Release();
    DestroyObject(owner);
}

TEST_F(PreloadManagerTest, StoppingFinishesTheRunningOperationAndDropsTheQueue)
{
    ScriptedOperation* running = Queue("running", true);
    running->SetAllowSceneActivation(false);
    ASSERT_TRUE(StepUntil([&] { return running->GetProgress() == 0.9f; }));
    ScriptedOperation* left = Queue("left", false);
    left->SetCoroutineCallback(&Resume, nullptr, const_cast<char*>("left"), &Cleanup);

    GetPreloadManager().Stop();
    EXPECT_TRUE(running->IsDone());
    EXPECT_FALSE(left->IsDone());
    EXPECT_FALSE(GetPreloadManager().IsThreadRunning());
    EXPECT_EQ(running->GetReferenceCount(), 1);
    EXPECT_EQ(left->GetReferenceCount(), 1);
    std::vector<std::string> log = TakeLog();
    EXPECT_EQ(std::find(log.begin(), log.end(), "left:perform"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "left:cleanup"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "left:resumed"), log.end());
    left->Release();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"left:deleted"});
    running->Release();

    // Work queued after a stop starts the thread again.
    ScriptedOperation* again = Queue("again", false);
    ASSERT_TRUE(StepUntil([&] { return again->IsDone(); }));
    again->Release();
}

TEST_F(PreloadManagerTest, WaitingWithNothingQueuedReturnsWithoutAThread)
{
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(GetPreloadManager().IsThreadRunning());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameBlocksTheFrameUntilAllIsDone)
{
    ScriptedOperation* first = Queue("first", true);
    ScriptedOperation* urgent = Queue("urgent", false);
    urgent->m_MustComplete = true;
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    first->Release();
    urgent->Release();
}

TEST_F(PreloadManagerTest, BlockingWaitActivatesAnOperationThatHoldsItsActivation)
{
    ScriptedOperation* held = Queue("held", true);
    held->SetAllowSceneActivation(false);
    ScriptedOperation* after = Queue("after", false);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(after->IsDone());
    held->Release();
    after->Release();
}

TEST_F(PreloadManagerTest, IntegrationBudgetFollowsTheLoadingPriority)
{
    const std::pair<int, double> cases[] = {{0, 0.002}, {1, 0.004}, {2, 0.010}, {4, 0.050}, {3, 0.004}, {-1, 0.004}};
    for (const auto& [priority, budget] : cases)
        EXPECT_EQ(PreloadManager::GetIntegrationTimeBudget(priority), budget) << priority;
    // The priority is the thread's: a request for a thread that is not running is ignored.
    GetPreloadManager().SetThreadPriority(4);
    EXPECT_EQ(GetPreloadManager().GetThreadPriority(), 2);
}

TEST_F(PreloadManagerTest, LockPreloadingWaitsOutTheBackgroundStep)
{
    ScriptedOperation* held = Queue("held", true);
    held->SetAllowSceneActivation(false);
    ASSERT_TRUE(StepUntil([&] { return held->GetProgress() == 0.9f; }));
    // The loading thread waits for the main thread without the integration lock.
    GetPreloadManager().LockPreloading();
    EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued());
    GetPreloadManager().UnlockPreloading();
    held->SetAllowSceneActivation(true);
    ASSERT_TRUE(StepUntil([&] { return held->IsDone(); }));
    held->Release();
}
