// The managed legacy animation API inside the engine: scripts build clips, play,
// queue and walk states and receive events through NorvaEngine.dll; a test-only
// internal call advances a component.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"

namespace
{
std::optional<LogCapture> gLog;

// Advances the component to the given seconds after the current time.
void AnimationTestNative_Advance(ScriptingObjectPtr animation, float seconds)
{
    TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetActiveTime().curTime : 0.0;
    ScriptingObjectToObjectOrRaise<Animation>(animation)->AdvanceAndApply(now + seconds);
}

const InternalCallEntry kTestCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.AnimationTestNative::Advance", AnimationTestNative_Advance),
};
const char* const kDependencies[] = {"animation"};
const ModuleDescription kTestCallsModule = {
    .name = "animation-model-tests",
    .dependencies = kDependencies,
    .internalCalls = kTestCalls,
};
NORVA_REGISTER_MODULE(AnimationModelTestCalls, kTestCallsModule)

class AnimationModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gLog.emplace();
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_ANIMATION_MANAGED_DIR, "AnimationScenarios", error)) << error;
        gLog->Clear();
    }
    void TearDown() override
    {
        StopObjectModelHost();
        gLog.reset();
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new AnimationModelEnvironment);

class ManagedAnimation : public ::testing::Test
{
protected:
    void SetUp() override { gLog->Clear(); }
};
}

TEST_F(ManagedAnimation, ScriptsBuildClipsAndPlayThem)
{
    EXPECT_EQ(RunScenario("AnimationScenarios", "ScriptBuiltClipMovesTheTransform"), "");
}

TEST_F(ManagedAnimation, QueuedClonesAndTheStateWalk) { EXPECT_EQ(RunScenario("AnimationScenarios", "QueuedCloneAndWalk"), ""); }

TEST_F(ManagedAnimation, StateIndexOutOfBoundsRaises)
{
    EXPECT_EQ(RunScenario("AnimationScenarios", "StateIndexOutOfBounds"), "");
}

TEST_F(ManagedAnimation, AHandleOfADeletedStateRaisesGetRef)
{
    EXPECT_EQ(RunScenario("AnimationScenarios", "DeletedStateHandle"), "");
}

TEST_F(ManagedAnimation, EventsReachScriptMethodsWithTheirArgument)
{
    EXPECT_EQ(RunScenario("AnimationScenarios", "EventsReachScripts"), "");
    EXPECT_TRUE(gLog->Contains("Failed to call AnimationEvent TwoArguments of class EventReceiver."));
}
