// The managed animation API inside the engine: scripts build clips, play,
// queue and walk states and receive events through NorvaEngine.dll; a test-only
// internal call advances a component. Scripts also read the human trait tables
// and build generic and human avatars.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Runs managed scenario methods by class and method name, expecting an empty string back, and then
// searches the captured log for messages the scenario should or should not have caused. Scenarios
// call back into native code through the entries of kTestCalls, which a module registered for this
// program makes known to the engine. One host serves the whole run, started and stopped by the
// environment, while the log is emptied before each test so that a check sees only its own
// messages. The bound-value calls share one global binding, so a scenario has to bind before it
// reads or writes.
std::optional<LogCapture> gLog;

// Advances the component to the given seconds after the current time.
void AnimationTestNative_Advance(ScriptingObjectPtr animation, float seconds)
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the base is 0, so seconds is then taken as the absolute time.
    const double now = time != nullptr ? time->GetActiveTime().curTime : 0.0;
    // AdvanceAndApply takes an absolute time: at a current time of 2.0, passing 0.5 advances to
    // 2.5. The time manager itself is not moved, so two calls in one frame do not add up.
    ScriptingObjectToObjectOrRaise<Animation>(animation)->AdvanceAndApply(now + seconds);
}

// The single slot filled by BindScriptCurve and used by the four read and write calls; a new bind
// replaces the previous one.
BoundBinding gBound;

int AnimationTestNative_BindScriptCurve(ScriptingObjectPtr target, ScriptingStringPtr attribute, bool reference, int customType)
{
    MonoBehaviour* behaviour = ScriptingObjectToObjectOrRaise<MonoBehaviour>(target);
    GenericBinding binding;
    // The binding identifies the field by the CRC-32 of its name, not by the text.
    binding.attribute = Crc32(ScriptingStringToStdString(attribute).c_str());
    binding.script = PPtr<Object>(behaviour->GetScript().Resolve());
    binding.classID = kClassMonoBehaviour;
    // Narrowed to eight bits, so only 0 to 255 arrive unchanged.
    binding.customType = uint8_t(customType);
    binding.isPPtrCurve = reference ? 1 : 0;
    // Starting from an empty binding keeps the previous call's target from being read or written
    // through this one.
    gBound = BoundBinding();
    // The result is dereferenced at once, so the script has to sit on a game object that has a
    // transform.
    Transform& transform = *static_cast<Transform*>(behaviour->GetGameObject().QueryComponentImplementation(kClassTransform));
    // The reference flag selects the binding function as well as isPPtrCurve above; the two have
    // to agree.
    return reference ? GetGenericBindingCache().BindObjectReference(binding, transform, gBound)
                     : GetGenericBindingCache().BindGeneric(binding, transform, gBound);
}

bool AnimationTestNative_WriteBoundFloat(float value) { return WriteGenericFloat(gBound, value); }
float AnimationTestNative_ReadBoundFloat() { return ReadGenericFloat(gBound); }
bool AnimationTestNative_WriteBoundReference(ScriptingObjectPtr value)
{
    // A null reference is written as instance ID 0.
    return WriteGenericObjectReference(gBound, value != nullptr ? GetInstanceIDFromScriptingWrapper(value) : 0);
}
// Hands back the instance ID, not a wrapper, so a script compares it with the object's own ID.
int AnimationTestNative_ReadBoundReference() { return ReadGenericObjectReference(gBound); }

// A controller without clips: "Move" goes to "Jump" on the Jump trigger; Speed,
// Lives and Grounded are there to be set.
ScriptingObjectPtr AnimatorTestNative_MakeController()
{
    using namespace kinemo;
    using kinemo_test::NameID;
    AnimatorController& controller =
        *static_cast<AnimatorController*>(ProduceObject(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    controller.SetName("Pet");
    // The constants are allocated from the controller's own allocator, because the controller
    // adopts them below.
    kinemo_test::ConstantFactory f(&controller.GetAllocator());
    ValueArrayConstant* parameters =
        f.Parameters({{"Speed", kFloatValue}, {"Jump", kTriggerValue}, {"Lives", kIntValue}, {"Grounded", kBoolValue}});
    // The 1 is the position of Jump in the {move, jump} list given to the machine below, so
    // reordering that list would redirect the transition. The null entry stands where a motion
    // would be.
    StateConstant* move = f.State("Move", {f.Transition({f.Condition(kConditionIf, "Jump")}, 1, 0.0f)}, {nullptr});
    StateConstant* jump = f.State("Jump", {}, {nullptr});
    LayerConstant* base = f.Layer(0);
    // The layer holds just the hashed name; the readable "Base" comes with the name table passed
    // to AdoptControllerConstant.
    base->m_Binding = NameID("Base");
    controller.AdoptControllerConstant(f.Controller({base}, {f.Machine({move, jump})}, parameters), 0, {{NameID("Base"), "Base"}},
                                       {});
    // Runs after the constant has been adopted, so that waking finds a filled controller.
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    return ScriptingWrapperForInstanceID(controller.GetInstanceID());
}

// The text of each entry has to match the namespace, class and method declared on the managed
// side.
const InternalCallEntry kTestCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.AnimatorTestNative::MakeController", AnimatorTestNative_MakeController),
    NORVA_BINDING("NorvaEngine.Tests.AnimationTestNative::Advance", AnimationTestNative_Advance),
    NORVA_BINDING("NorvaEngine.Tests.AnimationTestNative::BindScriptCurve", AnimationTestNative_BindScriptCurve),
    NORVA_BINDING("NorvaEngine.Tests.AnimationTestNative::WriteBoundFloat", AnimationTestNative_WriteBoundFloat),
    NORVA_BINDING("NorvaEngine.Tests.AnimationTestNative::ReadBoundFloat", AnimationTestNative_ReadBoundFloat),
    NORVA_BINDING("NorvaEngine.Tests.AnimationTestNative::WriteBoundReference", AnimationTestNative_WriteBoundReference),
    NORVA_BINDING("NorvaEngine.Tests.AnimationTestNative::ReadBoundReference", AnimationTestNative_ReadBoundReference),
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
        // The capture starts before the host so that it also sees start-up messages, which are
        // cleared once the host is up.
        gLog.emplace();
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_ANIMATION_MANAGED_DIR, "AnimationScenarios", error)) << error;
        gLog->Clear();
    }
    void TearDown() override
    {
        // The host stops while the capture still exists, so messages logged during shutdown have
        // somewhere to go.
        StopObjectModelHost();
        gLog.reset();
    }
};

// GoogleTest takes ownership of the environment. The variable exists so that the registration runs
// during static initialisation, before the tests start.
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
    // The scenario passes even though one event cannot be delivered: the failed call shows up as a
    // log message.
    EXPECT_TRUE(gLog->Contains("Failed to call AnimationEvent TwoArguments of class EventReceiver."));
}

TEST_F(ManagedAnimation, ScriptFieldsBindThroughTheirFieldTable)
{
    EXPECT_EQ(RunScenario("AnimationScenarios", "ScriptFieldsBind"), "");
}

TEST_F(ManagedAnimation, ScriptsEditCurveKeys) { EXPECT_EQ(RunScenario("AnimationScenarios", "CurveEditing"), ""); }

TEST_F(ManagedAnimation, ScriptsReadTheHumanTraitTables) { EXPECT_EQ(RunScenario("AvatarScenarios", "HumanTraitTables"), ""); }

TEST_F(ManagedAnimation, ScriptsBuildGenericAvatars)
{
    EXPECT_EQ(RunScenario("AvatarScenarios", "GenericAvatarFromScript"), "");
    // The bad root motion name is reported through the log, so it is checked here and not only in
    // the scenario's result.
    EXPECT_TRUE(gLog->Contains("AvatarBuilder 'Rig': Cannot find root motion transform 'Tail'"));
}

TEST_F(ManagedAnimation, ScriptsBuildHumanAvatars)
{
    EXPECT_EQ(RunScenario("AvatarScenarios", "HumanAvatarFromScript"), "");
    EXPECT_TRUE(gLog->Contains("AvatarBuilder 'Body': Required human bone 'Head' not found"));
    // This text must be absent: its presence would mean a mismatch with the engine was reported.
    EXPECT_FALSE(gLog->Contains("do not match the engine"));
}

TEST_F(ManagedAnimation, ScriptsDriveAnAnimatorByNameAndByHash)
{
    EXPECT_EQ(RunScenario("AnimatorScenarios", "ParametersStatesAndPlay"), "");
    EXPECT_TRUE(gLog->Contains("Parameter 'Missing' does not exist."));
    // The message prints the hash as a signed number, hence the cast. A CRC with its top bit set,
    // such as 0x80000000, would otherwise be searched for as 2147483648 instead of -2147483648.
    EXPECT_TRUE(gLog->Contains("Parameter type 'Hash " + std::to_string(int32_t(Crc32("Grounded"))) + "' does not match."));
    EXPECT_TRUE(gLog->Contains("Invalid Layer Index"));
    EXPECT_TRUE(gLog->Contains("Animator.GotoState: State could not be found"));
}

TEST_F(ManagedAnimation, ScriptsSteerGoalsTargetsAndTheRecorder)
{
    EXPECT_EQ(RunScenario("AnimatorScenarios", "GoalsTargetsAndRecorder"), "");
    // Valid goals and targets must pass without a range complaint, which the scenario's return
    // value alone would not reveal.
    EXPECT_FALSE(gLog->Contains("Invalid Goal Index"));
    EXPECT_FALSE(gLog->Contains("Invalid Target Index"));
}

TEST_F(ManagedAnimation, ScriptsMakeOverrideControllersAndCannotChainThemToThemselves)
{
    EXPECT_EQ(RunScenario("OverrideControllerScenarios", "WrappingAndRefusedChains"), "");
    EXPECT_TRUE(gLog->Contains("AnimatorOverrideController 'inner' cannot wrap a controller that leads back to it."));
}
