// The Animator on a small hierarchy: a controller asset of a 1D tree and a
// trigger-driven state over constant clips, bound and evaluated into the
// scene; the parameter results, layer and state queries, Play and the manager
// lists with the player loop's passes.
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorTargetMatching.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"
#include "tests/Runtime/Filters/Mesh/SkinnedCylinderMesh.h"
#include "tests/Support/LogCapture.h"

namespace
{
using namespace kinemo;
using kinemo_test::ConstantFactory;
using kinemo_test::NameID;

// Passed as the time of Play when a test names a state but no start time. Zero would not do, since
// it is a real start time and is used as one elsewhere.
const float kNotGiven = -std::numeric_limits<float>::infinity();

// The path is hashed relative to the Animator's game object. One position binding stands for three
// curves, which is why the clips built on it carry values in threes, such as {x, 0, 0}.
GenericBinding BodyPosition()
{
    GenericBinding binding;
    binding.path = Crc32("Body");
    binding.attribute = kPositionChannel;
    binding.classID = kClassTransform;
    return binding;
}

// Builds a fresh hierarchy and controller for each test but does not assign the controller, so
// that each test decides when binding happens and can look at the Animator before it. The game
// objects, clips and controller are listed in m_Made and destroyed by the base TearDown.
class AnimatorComponentTest : public AnimationTest
{
protected:
    // Root (with the Animator) > Body. "Move" blends Body.x 0 and 2 by Speed;
    // the Jump trigger goes at once to "Jump", Body.x 10.
    void SetUp() override
    {
        AnimationTest::SetUp();
        GameObject& top = MakeGameObject("Root", {"Transform", "Animator"});
        animator = static_cast<Animator*>(top.QueryComponentImplementation(kClassAnimator));
        body = &MakeChild(*static_cast<Transform*>(top.QueryComponentImplementation(kClassTransform)), "Body");

        RuntimeAnimatorController::ClipList clips;
        // The order fixes the clip indices used below: 0 and 1 are the two ends of the tree, 2 is
        // the clip of "Jump".
        for (float x : {0.0f, 2.0f, 10.0f})
            clips.push_back(PPtr<AnimationClip>(&MakeAnimatorClip({BodyPosition()}, 0, {x, 0.0f, 0.0f})));
        AnimatorController& made =
            *static_cast<AnimatorController*>(ProduceObject(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(made.GetInstanceID());
        // The factory allocates from the controller's own allocator, so the constants it builds
        // last as long as the controller that adopts them.
        ConstantFactory f(&made.GetAllocator());
        ValueArrayConstant* parameters =
            f.Parameters({{"Speed", kFloatValue}, {"Jump", kTriggerValue}, {"Lives", kIntValue}, {"Grounded", kBoolValue}});
        // The 1 in the transition is the index of the target state and depends on the order {move,
        // jump} in the machine below. The duration of 0 lets the change finish within a single
        // update.
        StateConstant* move =
            f.State("Move", {f.Transition({f.Condition(kConditionIf, "Jump")}, 1, 0.0f)}, {f.Tree1d("Speed", {0, 1}, {0, 1})});
        moveState = move;
        StateConstant* jump = f.State("Jump", {}, {f.SingleClip(2)});
        LayerConstant* base = f.Layer(0);
        base->m_Binding = NameID("Base");
        made.AdoptControllerConstant(f.Controller({base}, {f.Machine({move, jump})}, parameters), 0, {{NameID("Base"), "Base"}},
                                     clips);
        made.AwakeFromLoad(kDefaultAwakeFromLoad);
        controller = &made;
    }

    float BodyX() const { return body->GetLocalPosition().x; }

    // A one-second clip for the Animator whose Body.x runs from 0 to 4 in two
    // dense frames (y and z stay 0); it loops for the legacy road.
    AnimationClip& DenseBodyClip()
    {
        // Neither streamed curves nor constants are given, so all three position values have to
        // come from the dense clip filled in below.
        AnimationClip& clip = MakeAnimatorClip({BodyPosition()}, 0, {});
        clip.SetWrapMode(kWrapModeLoopState);
        kinemo::Clip& runtime = *clip.GetMuscleClip()->m_Clip.Get();
        kinemo::DenseClip& dense = runtime.m_DenseClip;
        // Samples are stored frame by frame, x, y and z together: two frames of three curves make
        // six floats. At a sample rate of 1 the second frame lies at one second, so a time of 0.25
        // reads x = 4 * 0.25 = 1.
        const float frames[] = {0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f};
        void* memory = clip.GetMuscleAllocator().Allocate(sizeof(frames), 4);
        std::memcpy(memory, frames, sizeof(frames));
        dense.m_SampleArray.data.Set(static_cast<float*>(memory));
        dense.m_SampleArray.size = 6;
        dense.m_FrameCount = 2;
        dense.m_CurveCount = 3;
        dense.m_SampleRate = 1.0f;
        return clip;
    }

    Animator* animator = nullptr;
    // Points into the controller's constant. Writing m_Loop through it changes the state in place,
    // also for an Animator that is already bound.
    StateConstant* moveState = nullptr;
    Transform* body = nullptr;
    AnimatorController* controller = nullptr;
};
}

TEST_F(AnimatorComponentTest, BindingJoinsTheUpdateListAndLeavesItWithTheController)
{
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_FALSE(animator->IsInManagerList());
    // Assigning a controller binds at once; no update is needed before the Animator is initialized
    // and listed.
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_TRUE(animator->IsInitialized());
    ASSERT_EQ(GetAnimatorManager()->GetUpdateList().size(), 1u);
    EXPECT_EQ(animator->GetUpdateListIndex(), 0);

    // Mode 1 moves it to the fixed list; the same mode again changes nothing.
    animator->SetUpdateMode(Animator::kUpdatePhysics);
    EXPECT_TRUE(GetAnimatorManager()->GetUpdateList().empty());
    ASSERT_EQ(GetAnimatorManager()->GetFixedList().size(), 1u);
    animator->SetUpdateMode(Animator::kUpdatePhysics);
    EXPECT_EQ(animator->GetFixedListIndex(), 0);
    // Back to the update list, so that the check after the controller is removed looks at the list
    // the Animator was really in.
    animator->SetUpdateMode(Animator::kUpdateNormal);

    animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_FALSE(animator->IsInManagerList());
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_TRUE(GetAnimatorManager()->GetUpdateList().empty());
}

TEST_F(AnimatorComponentTest, SpeedBlendsTheTreeIntoTheHierarchy)
{
    animator->SetRuntimeAnimatorController(controller);
    // Speed is the weight of the second clip between the thresholds 0 and 1. At 0.25 the pose is
    // 0.75 * 0 + 0.25 * 2 = 0.5.
    for (const auto& [speed, x] : std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {0.25f, 0.5f}, {1.0f, 2.0f}})
    {
        EXPECT_EQ(animator->SetFloat(int32_t(NameID("Speed")), speed), kParameterOK);
        animator->Update(0.1f);
        EXPECT_NEAR(BodyX(), x, 1e-5f) << speed;
    }
    float read = -1.0f;
    EXPECT_EQ(animator->GetFloat(int32_t(NameID("Speed")), read), kParameterOK);
    EXPECT_EQ(read, 1.0f);
}

TEST_F(AnimatorComponentTest, ParameterResultsFollowTheirChecks)
{
    const int32_t speed = int32_t(NameID("Speed")), jump = int32_t(NameID("Jump")), lives = int32_t(NameID("Lives")),
                  grounded = int32_t(NameID("Grounded")), missing = int32_t(NameID("Missing"));
    // Not bound yet: every access is refused as not initialised.
    EXPECT_EQ(animator->SetFloat(speed, 1.0f), kAnimatorNotInitialized);
    float f = 5.0f;
    EXPECT_EQ(animator->GetFloat(speed, f), kAnimatorNotInitialized);
    // A refused read does not leave the output alone: it overwrites the 5 with 0.
    EXPECT_EQ(f, 0.0f);

    animator->SetRuntimeAnimatorController(controller);
    // The calls run while the array is being initialized, in row order, and later rows build on
    // earlier ones. SetBool is accepted on the trigger "Jump" and sets it, the next row resets it,
    // and the GetBool after the loop therefore reads false.
    const struct
    {
        ParameterResult result;
        ParameterResult expected;
    } cases[] = {
        {animator->SetFloat(grounded, 1.0f), kParameterMismatchType},
        {animator->SetFloat(missing, 1.0f), kParameterDoesNotExist},
        {animator->SetBool(jump, true), kParameterOK},
        {animator->ResetTrigger(jump), kParameterOK},
        {animator->SetBool(grounded, true), kParameterOK},
        {animator->SetInteger(lives, 3), kParameterOK},
        {animator->SetInteger(speed, 3), kParameterMismatchType},
        {animator->SetTrigger(speed), kParameterMismatchType},
        {animator->IsParameterControlledByCurve(speed), kParameterOK},
        {animator->IsParameterControlledByCurve(missing), kParameterDoesNotExist},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result, cases[i].expected) << i;
    bool b = false;
    int32_t n = 0;
    EXPECT_EQ(animator->GetBool(grounded, b), kParameterOK);
    EXPECT_TRUE(b);
    EXPECT_EQ(animator->GetInteger(lives, n), kParameterOK);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(animator->GetBool(jump, b), kParameterOK);
    EXPECT_FALSE(b);
    EXPECT_EQ(Animator::ParameterErrorText(kParameterMismatchType, "Hash 7"), "Parameter type 'Hash 7' does not match.");
    EXPECT_EQ(Animator::ParameterErrorText(kParameterWritesRefused, "Speed"), "");

    // The damper: a quarter of the way with damp time 3 and a step of -1.
    EXPECT_EQ(animator->SetFloat(speed, 0.0f), kParameterOK);
    // The negative step still moves toward the target: from 0 to 4, a quarter of the way is 1.
    EXPECT_EQ(animator->SetFloatDamp(speed, 4.0f, 3.0f, -1.0f), kParameterOK);
    animator->GetFloat(speed, f);
    EXPECT_FLOAT_EQ(f, 1.0f);
    // Without damp time the value reaches its target in one call.
    EXPECT_EQ(animator->SetFloatDamp(speed, 4.0f, 0.0f, 1.0f), kParameterOK);
    animator->GetFloat(speed, f);
    EXPECT_EQ(f, 4.0f);
}

TEST_F(AnimatorComponentTest, TheTriggerMovesToJumpAndIsConsumed)
{
    animator->SetRuntimeAnimatorController(controller);
    // The first update enters "Move", the machine's first state, which gives the trigger a state
    // to leave.
    animator->Update(0.1f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(info.nameHash, int32_t(NameID("Move")));
    // The second argument chooses between the current state and the next one. No transition is
    // running here, so there is no next state to report.
    EXPECT_FALSE(animator->GetAnimatorStateInfo(0, false, info));

    EXPECT_EQ(animator->SetTrigger(int32_t(NameID("Jump"))), kParameterOK);
    // The transition has no duration, so one update takes the trigger, enters "Jump" and writes
    // its pose, leaving nothing of "Move" in Body.x.
    animator->Update(0.1f);
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(info.nameHash, int32_t(NameID("Jump")));
    EXPECT_NEAR(BodyX(), 10.0f, 1e-5f);
    bool pending = true;
    // pending starts as true, so reading false shows that the transition used the trigger up.
    animator->GetBool(int32_t(NameID("Jump")), pending);
    EXPECT_FALSE(pending);
}

TEST_F(AnimatorComponentTest, LayerQueriesAndPlay)
{
    // Without a controller: neutral answers and no message.
    {
        // The capture lives in its own block, so its count covers these queries alone. Unbound,
        // layer 0 counts as full weight and a higher layer as none.
        LogCapture capture;
        EXPECT_EQ(animator->GetLayerWeight(0), 1.0f);
        EXPECT_EQ(animator->GetLayerWeight(3), 0.0f);
        EXPECT_EQ(animator->GetLayerCount(), 0);
        EXPECT_EQ(capture.Count(), 0u);
    }
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_EQ(animator->GetLayerCount(), 1);
    EXPECT_EQ(animator->GetLayerName(0), "Base");
    {
        LogCapture capture;
        // The answer is the same 0 as without a controller, but a bound Animator also reports the
        // bad index.
        EXPECT_EQ(animator->GetLayerWeight(3), 0.0f);
        EXPECT_TRUE(capture.Contains("Invalid Layer Index"));
    }
    {
        // An unknown state on layer -1: two errors, nothing changes.
        LogCapture capture;
        animator->Play(int32_t(NameID("Nowhere")), -1, kNotGiven);
        EXPECT_TRUE(capture.Contains("Animator.GotoState: State could not be found"));
        EXPECT_TRUE(capture.Contains("Invalid Layer Index"));
    }
    // Layer -1 leaves the layer open: the state is looked up by its hash and found on the base
    // layer.
    animator->Play(int32_t(NameID("Jump")), -1, kNotGiven);
    // The state is queried after an update. Play jumps straight to it, so neither a transition nor
    // its info exists afterwards.
    animator->Update(0.1f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(info.nameHash, int32_t(NameID("Jump")));
    EXPECT_FALSE(animator->IsInTransition(0));
    AnimatorTransitionInfo transition;
    EXPECT_FALSE(animator->GetAnimatorTransitionInfo(0, transition));
}

TEST_F(AnimatorComponentTest, TheLoopPassesAdvanceTheListedAnimators)
{
    animator->SetRuntimeAnimatorController(controller);
    animator->SetFloat(int32_t(NameID("Speed")), 0.5f);
    const AnimatorLoopHooks& hooks = AnimatorLoopHooksSlot().Table();
    ASSERT_NE(hooks.pass1, nullptr);
    ASSERT_NE(hooks.pass2, nullptr);
    // The work is split over two passes: the first steps the controller, the second brings the
    // pose into the scene. Speed 0.5 then gives 0.5 * 2 = 1.
    hooks.pass1();
    EXPECT_EQ(BodyX(), 0.0f); // the controller stage writes nothing into the scene
    hooks.pass2();
    EXPECT_NEAR(BodyX(), 1.0f, 1e-5f);

    // The fixed passes advance only the fixed list.
    animator->SetFloat(int32_t(NameID("Speed")), 1.0f);
    // The Animator is still in the update list, so the fixed passes do not reach it and Body.x
    // stays at 1 although Speed is now 1.
    hooks.fixedPass1();
    hooks.fixedPass2();
    EXPECT_NEAR(BodyX(), 1.0f, 1e-5f);
    // Changing the mode moves the Animator to the fixed list, and the very same two passes now
    // bring it to 2.
    animator->SetUpdateMode(Animator::kUpdatePhysics);
    hooks.fixedPass1();
    hooks.fixedPass2();
    EXPECT_NEAR(BodyX(), 2.0f, 1e-5f);
}

TEST_F(AnimatorComponentTest, CulledWithoutRenderersOnlyTheControllerRuns)
{
    animator->SetRuntimeAnimatorController(controller);
    // In this mode visibility comes from the renderers the Animator watches. The hierarchy has
    // none, so it counts as invisible.
    animator->SetCullingMode(Animator::kCullByRenderers);
    EXPECT_FALSE(animator->IsVisible());
    animator->SetFloat(int32_t(NameID("Speed")), 1.0f);
    animator->SetTrigger(int32_t(NameID("Jump")));
    // Culling leaves out the pose and not the logic: the trigger still moves the machine to
    // "Jump", while Body.x keeps 0 rather than taking that state's 10.
    animator->Update(0.1f);
    EXPECT_EQ(BodyX(), 0.0f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(info.nameHash, int32_t(NameID("Jump")));
    animator->SetCullingMode(Animator::kAlwaysAnimate);
    EXPECT_TRUE(animator->IsVisible());
}

TEST_F(AnimatorComponentTest, AControllerChangeReleasesTheBindingUntilTheNextUpdate)
{
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->IsInitialized());
    // The controller tells its users that it changed. The binding goes, but the Animator keeps its
    // place in the manager's list, so later passes still reach it and the next update can bind
    // again.
    SendMessageToUsers(controller->GetUsers(), kOnDidModifyAnimatorController);
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_TRUE(animator->IsInManagerList());
    animator->SetFloat(int32_t(NameID("Speed")), 1.0f);
    animator->Update(0.1f);
    EXPECT_TRUE(animator->IsInitialized());
}

TEST_F(AnimatorComponentTest, EventsFireInTheWindowOfEachStepUnlessTurnedOff)
{
    // Clip 0 carries the event because Speed stays at 0, where this clip has the whole weight of
    // the tree.
    AnimationClip& slow = *controller->GetAnimationClips()[0].Resolve();
    AnimationEvent event;
    event.time = 0.15f;
    event.functionName = "Step";
    slow.SetEvents({event});
    animator->SetRuntimeAnimatorController(controller);
    // This step covers 0 to 0.1 and misses the event at 0.15; the next covers 0.1 to 0.2 and
    // contains it.
    animator->Update(0.1f);
    EXPECT_TRUE(Fired().empty());
    animator->Update(0.1f);
    ASSERT_EQ(Fired().size(), 1u);
    EXPECT_EQ(Fired()[0].functionName, "Step");

    animator->SetFireEvents(false);
    // Rewinds to time 0. The update of length 0 applies the Play, and the step of 0.2 then passes
    // 0.15 again, this time with events turned off, so the count stays at 1.
    animator->Play(int32_t(NameID("Move")), 0, 0.0f);
    animator->Update(0.0f);
    animator->Update(0.2f);
    EXPECT_EQ(Fired().size(), 1u);
}

TEST_F(AnimatorComponentTest, WorkerThreadsGiveTheSamePosesAsTheCaller)
{
    // Eight animators on one controller, each at its own speed.
    std::vector<Animator*> animators{animator};
    std::vector<Transform*> bodies{body};
    for (int i = 1; i < 8; ++i)
    {
        GameObject& top = MakeGameObject("Pet", {"Transform", "Animator"});
        animators.push_back(static_cast<Animator*>(top.QueryComponentImplementation(kClassAnimator)));
        bodies.push_back(&MakeChild(*static_cast<Transform*>(top.QueryComponentImplementation(kClassTransform)), "Body"));
    }
    // Runs three frames over all the animators and collects Body.x frame by frame, eight values a
    // frame. It is called twice and has to start from the same state both times.
    auto run = [&] {
        std::vector<float> poses;
        for (size_t i = 0; i < animators.size(); ++i)
        {
            // Taking the controller away and assigning it again rebuilds the binding, so nothing
            // of the first run's state or time carries over into the second.
            animators[i]->SetRuntimeAnimatorController(nullptr);
            animators[i]->SetRuntimeAnimatorController(controller);
            animators[i]->SetFloat(int32_t(NameID("Speed")), float(i) / 7.0f);
        }
        for (int frame = 0; frame < 3; ++frame)
        {
            Animator::UpdateAnimators(animators.data(), animators.size(), 0.05f, true, true, 0.0f);
            for (Transform* each : bodies)
                poses.push_back(each->GetLocalPosition().x);
        }
        return poses;
    };
    // Without a scheduler the first run stays on the calling thread, which makes it the reference
    // for the second.
    ASSERT_EQ(GetJobScheduler(), nullptr);
    const std::vector<float> alone = run();
    CreateJobScheduler();
    const std::vector<float> shared = run();
    // Destroyed again here, since the reference run counts on there being no scheduler when it
    // starts.
    DestroyJobScheduler();
    // Compared exactly, without a tolerance: spreading the work over threads must not change even
    // the last bit.
    EXPECT_EQ(alone, shared);
    // Index 7 is the eighth body in the first frame, with Speed 7 / 7 = 1 and so the second clip's
    // x of 2. It shows that the two runs agree on real poses and not on zeros.
    EXPECT_NEAR(alone[7], 2.0f, 1e-5f);
}

TEST_F(AnimatorComponentTest, StoredFormPadsOnlyAfterApplyRootMotion)
{
    animator->SetRuntimeAnimatorController(controller);
    animator->SetCullingMode(Animator::kCullByRenderers);
    animator->SetUpdateMode(Animator::kUpdateUnscaledTime);
    animator->SetApplyRootMotion(false);
    animator->SetAllowConstantClipSamplingOptimization(false);
    std::vector<uint8_t> bytes;
    // Every setting was changed beforehand to a value that can be told apart in the bytes and
    // again in the copy.
    SerializeObjectToBytes(*animator, bytes, 0);
    // The tail: culling and update modes, apply root motion and its padding,
    // then the two bools with nothing after them.
    ASSERT_GE(bytes.size(), 14u);
    // The last 14 bytes are 4 + 4 for the two modes, 1 + 3 for root motion with its padding, and 1
    // + 1 for the final bools. Counting from the end keeps the check independent of whatever is
    // stored in front.
    const uint8_t* tail = bytes.data() + bytes.size() - 14;
    int32_t culling = 0, update = 0;
    // Copied out rather than read through an int pointer, since the tail need not be aligned.
    std::memcpy(&culling, tail, 4);
    std::memcpy(&update, tail + 4, 4);
    EXPECT_EQ(culling, 1);
    EXPECT_EQ(update, 2);
    EXPECT_EQ(tail[8], 0);  // apply root motion
    // Offset 12 is 8 + 1 + 3. Without the padding after apply root motion this bool would sit at
    // offset 9.
    EXPECT_EQ(tail[12], 1); // has transform hierarchy
    EXPECT_EQ(tail[13], 0); // allow constant clip sampling optimization

    // Read back into a fresh animator: the same settings and the same controller.
    GameObject& other = MakeGameObject("Copy", {"Transform", "Animator"});
    Animator& copy = *static_cast<Animator*>(other.QueryComponentImplementation(kClassAnimator));
    DeserializeObjectFromBytes(copy, bytes, 0);
    EXPECT_EQ(copy.GetCullingMode(), 1);
    EXPECT_EQ(copy.GetUpdateMode(), 2);
    EXPECT_FALSE(copy.GetApplyRootMotion());
    EXPECT_FALSE(copy.GetAllowConstantClipSamplingOptimization());
    // The reference is read back to the very same controller object, not to a copy of it.
    EXPECT_EQ(copy.GetRuntimeAnimatorController(), controller);
}

TEST_F(AnimatorComponentTest, ClipStatesShareTheLayerByTheTreeWeights)
{
    animator->SetRuntimeAnimatorController(controller);
    animator->SetFloat(int32_t(NameID("Speed")), 0.25f);
    animator->Update(0.1f);
    std::vector<AnimatorClipInfo> clips;
    ASSERT_TRUE(animator->GetAnimationClipState(0, true, clips));
    ASSERT_EQ(clips.size(), 2u);
    // The clip infos are expected in the order of the controller's list, so one index serves both.
    const RuntimeAnimatorController::ClipList list = controller->GetAnimationClips();
    for (size_t i = 0; i < clips.size(); ++i)
    {
        EXPECT_EQ(clips[i].clipInstanceID, list[i].GetInstanceID());
        // Speed 0.25 between the thresholds 0 and 1 leaves 1 - 0.25 = 0.75 for the first clip.
        EXPECT_FLOAT_EQ(clips[i].weight, i == 0 ? 0.75f : 0.25f);
    }
    // No transition: no next clips.
    EXPECT_TRUE(animator->GetAnimationClipState(0, false, clips));
    EXPECT_TRUE(clips.empty());
    // A layer that does not exist returns false, unlike a valid layer without a transition, which
    // returns true with an empty list.
    EXPECT_FALSE(animator->GetAnimationClipState(2, true, clips));
}

TEST_F(AnimatorComponentTest, AnAddedRendererDrivesVisibilityThroughItsEvents)
{
    animator->SetRuntimeAnimatorController(controller);
    animator->SetCullingMode(Animator::kCullByRenderers);
    ASSERT_FALSE(animator->IsVisible());
    // Added beside the animator, which hears of it.
    AddComponentsByNames(animator->GetGameObject(), {"MeshRenderer"});
    Object* renderer = animator->GetGameObject().QueryComponentImplementation(kClassRenderer);
    ASSERT_NE(renderer, nullptr);
    // The new renderer is watched but has not reported itself visible, so adding it does not
    // change the answer yet.
    EXPECT_FALSE(animator->IsVisible());
    InvokeObjectEvent(renderer, 0); // became visible
    EXPECT_TRUE(animator->IsVisible());
    animator->SetFloat(int32_t(NameID("Speed")), 1.0f);
    animator->Update(0.1f);
    EXPECT_NEAR(BodyX(), 2.0f, 1e-5f);
    InvokeObjectEvent(renderer, 1); // became invisible: none of the watched is seen
    EXPECT_FALSE(animator->IsVisible());
}

TEST_F(AnimatorComponentTest, MatchTargetOpensItsWindowInTheCurrentOrNextLoop)
{
    // Set before the Play calls below, which start beyond 1 and need a looping state for their
    // windows.
    moveState->m_Loop = true;
    animator->SetRuntimeAnimatorController(controller);
    const Vector4f mask(1, 1, 1, 1);
    struct Case
    {
        float now, start, target, begin, end;
    };
    // The window 0.2 to 0.5 is moved into the loop that now belongs to. At 1.3 it is open, 1.2 to
    // 1.5, and starts from now. At 1.7 it is over, so the next loop's 2.2 to 2.5 is taken. At 1.1
    // it lies ahead at 1.2 to 1.5.
    for (const Case& c :
         {Case{1.3f, 0.2f, 0.5f, 1.3f, 1.5f}, Case{1.7f, 0.2f, 0.5f, 2.2f, 2.5f}, Case{1.1f, 0.2f, 0.5f, 1.2f, 1.5f}})
    {
        animator->Play(int32_t(NameID("Move")), 0, c.now);
        // A step of 0 applies the Play without moving time on, so the state stands exactly at
        // c.now when the match is requested.
        animator->Update(0.0f);
        AnimatorStateInfo info;
        ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
        ASSERT_NEAR(info.normalizedTime, c.now, 1e-6f);
        animator->MatchTarget(Vector3f(1, 2, 3), Quaternionf::identity(), 1, mask, c.start, c.target);
        ASSERT_TRUE(animator->IsMatchingTarget()) << c.now;
        EXPECT_NEAR(animator->GetMatchStartTime(), c.begin, 1e-6f) << c.now;
        EXPECT_NEAR(animator->GetEvaluationData().input->m_TargetNormalizedTime, c.end, 1e-6f) << c.now;
        EXPECT_EQ(animator->GetEvaluationData().input->m_TargetIndex, 1);

        // A second request while one runs changes nothing, silently.
        LogCapture capture;
        // Target, window and values all differ from the running match, so the unchanged start time
        // shows that the request was dropped.
        animator->MatchTarget(Vector3f(0, 0, 0), Quaternionf::identity(), 3, mask, 0.0f, 0.9f);
        EXPECT_NEAR(animator->GetMatchStartTime(), c.begin, 1e-6f);
        EXPECT_EQ(capture.Count(), 0u);
        // Unlike the repeated MatchTarget above, SetTarget reports that it has no effect while a
        // match runs.
        animator->SetTarget(2, 0.5f);
        EXPECT_TRUE(capture.Contains("Calling Animator::SetTarget while already Matching Target does not have any effect"));

        // Ends the match, because a running one would make the next row's request a second one and
        // drop it.
        animator->InterruptMatchTarget(false);
        EXPECT_FALSE(animator->IsMatchingTarget());
    }

    // A state that does not loop refuses a window that began before now.
    moveState->m_Loop = false;
    // Time 1.3 is past 0.5, and without looping the window does not come round again.
    animator->Play(int32_t(NameID("Move")), 0, 1.3f);
    animator->Update(0.0f);
    animator->MatchTarget(Vector3f(1, 2, 3), Quaternionf::identity(), 1, mask, 0.2f, 0.5f);
    EXPECT_FALSE(animator->IsMatchingTarget());
}

TEST_F(AnimatorComponentTest, GoalAndTargetIndicesAreCheckedAndAGenericAvatarHasNoGoals)
{
    animator->SetRuntimeAnimatorController(controller);
    // The nearest values on either side of the valid goals 0 to 3. Both are answered with a
    // neutral value and an error.
    for (int goal : {4, -1})
    {
        LogCapture capture;
        EXPECT_EQ(animator->GetIKPosition(goal), Vector3f(0, 0, 0));
        EXPECT_EQ(animator->GetIKRotationWeight(goal), 0.0f);
        EXPECT_TRUE(capture.Contains("Invalid Goal Index")) << goal;
    }
    {
        // The indices are valid here, but there is no human avatar for the goals to act on. The
        // setters leave no trace, the getters return zero or identity, and nothing is logged.
        LogCapture capture;
        animator->SetIKPositionWeight(0, 1.0f);
        animator->SetIKRotation(1, Quaternionf(0, 1, 0, 0));
        animator->SetLookAtWeight(0.5f, 1.0f, 0.5f, 0.0f, 0.5f);
        EXPECT_EQ(animator->GetIKPositionWeight(0), 0.0f);
        EXPECT_EQ(animator->GetIKRotation(1), Quaternionf::identity());
        EXPECT_EQ(animator->GetBodyRotation(), Quaternionf::identity());
        EXPECT_EQ(capture.Count(), 0u);
    }
    for (int index : {6, -1})
    {
        LogCapture capture;
        animator->SetTarget(index, 0.5f);
        animator->MatchTarget(Vector3f(0, 0, 0), Quaternionf::identity(), index, Vector4f(1, 1, 1, 1), 0.0f, 1.0f);
        // Two messages, one from each call: SetTarget and MatchTarget both check the index.
        EXPECT_EQ(capture.Count(), 2u) << index;
        EXPECT_TRUE(capture.Contains("Invalid Target Index"));
        EXPECT_FALSE(animator->IsMatchingTarget());
    }
    // A valid target goes straight into the evaluation input, so it can be read back without an
    // update.
    animator->SetTarget(3, 0.25f);
    EXPECT_EQ(animator->GetEvaluationData().input->m_TargetIndex, 3);
    EXPECT_EQ(animator->GetEvaluationData().input->m_TargetNormalizedTime, 0.25f);
}

namespace
{
// Where the root ends after the frame and where the part then lies, computed
// the long way with the engine's quaternion type.
struct WorldPart
{
    Vector3f position;
    Quaternionf rotation;
};

// Computes q * v * conjugate(q) with v as a quaternion whose w is 0. This is a pure rotation only
// for a unit q; another length would also scale the vector.
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const Quaternionf r = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Conjugate(q);
    return Vector3f(r.x, r.y, r.z);
}

// Applies the frame's delta to the root and then hangs the part on the result. Both offsets are
// scaled by the avatar's scale before they are rotated, the delta by the old root rotation and the
// part by the new one. The scales of delta and part are not used.
WorldPart PartAfter(const xform& avatar, const xform& delta, const xform& part)
{
    const Quaternionf q(avatar.q.x, avatar.q.y, avatar.q.z, avatar.q.w);
    const Quaternionf dq(delta.q.x, delta.q.y, delta.q.z, delta.q.w);
    const Vector3f s(avatar.s.x, avatar.s.y, avatar.s.z);
    const Vector3f rootT =
        Vector3f(avatar.t.x, avatar.t.y, avatar.t.z) + RotateVectorByQuat(q, Scale(s, Vector3f(delta.t.x, delta.t.y, delta.t.z)));
    const Quaternionf rootQ = q * dq;
    const Vector3f p = rootT + RotateVectorByQuat(rootQ, Scale(s, Vector3f(part.t.x, part.t.y, part.t.z)));
    return {p, rootQ * Quaternionf(part.q.x, part.q.y, part.q.z, part.q.w)};
}

// Normalizes the rotation so that callers can write plain numbers such as {0.2, 0, 0, 1} and still
// meet the unit length RotateVectorByQuat needs.
xform MakeXform(float4 t, float4 q, float4 s)
{
    xform x;
    x.t = t;
    x.q = QuatNormalize(q);
    x.s = s;
    return x;
}
}

TEST(TargetMatchStep, AFullWeightLandsThePartAndAPartialOneMovesItsShare)
{
    // The avatar is turned 45 degrees about y, since sin 22.5 is 0.3827, and scaled by 2, so a
    // step that ignored either its rotation or its scale would miss the goal.
    const xform avatar = MakeXform({1, 0, 2, 0}, {0, 0.38268343f, 0, 0.92387953f}, {2, 2, 2, 1});
    const xform part = MakeXform({0.3f, 1.0f, 0.1f, 0}, {0.2f, 0, 0, 1}, {1, 1, 1, 1});
    const xform delta = MakeXform({0.1f, 0, 0.2f, 0}, {0, 0.1f, 0, 1}, {1, 1, 1, 1});
    TargetMatchRequest request;
    request.position = {4, 1, -2, 0};
    request.rotation = QuatNormalize({0, 0.7f, 0.1f, 0.7f});
    request.positionWeight = {1, 1, 1, 0};
    const Vector3f goal(4, 1, -2);
    const Vector3f before = PartAfter(avatar, delta, part).position;

    for (float weight : {1.0f, 0.5f})
    {
        // Each weight starts from the untouched delta; otherwise the half step would begin where
        // the full one ended.
        xform moved = delta;
        ApplyTargetMatch(avatar, part, request, weight, moved);
        // The weight is the share of the remaining way: at 1 the part reaches the goal, at 0.5 it
        // stops halfway between before and goal.
        const Vector3f expected = before + (goal - before) * weight;
        const Vector3f reached = PartAfter(avatar, moved, part).position;
        EXPECT_NEAR(reached.x, expected.x, 1e-4f) << weight;
        EXPECT_NEAR(reached.y, expected.y, 1e-4f) << weight;
        EXPECT_NEAR(reached.z, expected.z, 1e-4f) << weight;
        // q and -q are the same rotation, so the size of the dot product is compared and not its
        // sign.
        EXPECT_NEAR(std::fabs(Dot(moved.q, delta.q)), 1.0f, 1e-6f); // no rotation weight
    }

    // A mask of y alone leaves the root's own x and z untouched.
    request.positionWeight = {0, 1, 0, 0};
    xform masked = delta;
    ApplyTargetMatch(avatar, part, request, 1.0f, masked);
    const Quaternionf rootQ =
        Quaternionf(avatar.q.x, avatar.q.y, avatar.q.z, avatar.q.w) * Quaternionf(delta.q.x, delta.q.y, delta.q.z, delta.q.w);
    // The mask works along the root's own axes, so the world shift is turned back by the inverse
    // root rotation before x and z are checked. Both the avatar and the delta turn about y alone,
    // so world y and the root's y agree and the goal's height is still met in full.
    const Vector3f shift = RotateVectorByQuat(Conjugate(rootQ), PartAfter(avatar, masked, part).position - before);
    EXPECT_NEAR(shift.x, 0.0f, 1e-4f);
    EXPECT_NEAR(shift.z, 0.0f, 1e-4f);
    EXPECT_NEAR(PartAfter(avatar, masked, part).position.y, goal.y, 1e-4f);

    // Rotation alone, full weight: the part turns onto the requested rotation.
    request.positionWeight = {0, 0, 0, 0};
    request.rotationWeight = 1.0f;
    xform turned = delta;
    ApplyTargetMatch(avatar, part, request, 1.0f, turned);
    const Quaternionf reached = PartAfter(avatar, turned, part).rotation;
    // Written out because the two rotations have different types. The result is 1 or -1 when they
    // are the same rotation.
    const float dot = reached.x * request.rotation.x + reached.y * request.rotation.y + reached.z * request.rotation.z +
                      reached.w * request.rotation.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
}

namespace
{
// Whether every record the memory reaches lies inside [begin, begin + size).
bool MemoryInBlock(const AvatarMemory& memory, uint32_t size)
{
    // The block starts at the memory record itself, so its own address is the lower bound, and the
    // address of each record is tested against the range.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(&memory);
    // A null pointer passes, since an absent record cannot lie outside the block.
    const auto inside = [&](const void* p) {
        return p == nullptr || (reinterpret_cast<uintptr_t>(p) >= begin && reinterpret_cast<uintptr_t>(p) < begin + size);
    };
    const ControllerMemory* controller = memory.m_ControllerMemory.Get();
    // The controller memory is the exception to the null rule: the rest is reached through it, so
    // the check fails without it.
    if (!inside(controller) || controller == nullptr)
        return false;
    bool all = inside(controller->m_Values.Get()) && inside(controller->m_Values->m_FloatValues.data.Get()) &&
               inside(controller->m_LayerWeights.Get()) && inside(controller->m_StateMachineMemory.Get());
    // The array of state machines and the records it points to are separate allocations, so both
    // have to be tested.
    for (uint32_t i = 0; i < controller->m_StateMachineCount; ++i)
        all = all && inside(controller->m_StateMachineMemory.Get()[i].Get());
    for (uint32_t l = 0; l < controller->m_LayerCount; ++l)
    {
        const BlendingState& blend = controller->m_InteruptedTransitionsBlendingStateArray.Get()[l];
        all = all && inside(&blend) && inside(blend.m_DynamicValuesBlending.Get()) &&
              inside(blend.m_DynamicValuesBlendingMask.Get()) && inside(blend.m_MotionBlending.Get());
    }
    return all;
}
}

TEST_F(AnimatorComponentTest, RecordedFramesPlayBackWithTheirParametersAndRefuseWrites)
{
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->StartRecording(0));
    EXPECT_EQ(animator->GetRecorderMode(), Animator::kRecorderRecord);
    // Recording needs the evaluation memory in one block of known size. The helper follows the
    // pointers to confirm that no record was left elsewhere.
    const uint32_t block = animator->GetEvaluationData().memoryBlockSize;
    ASSERT_NE(block, 0u);
    EXPECT_TRUE(MemoryInBlock(*animator->GetEvaluationData().memory, block));

    const int32_t speed = int32_t(NameID("Speed"));
    for (int i = 0; i < 5; ++i) // frames at 0, 0.1, ... 0.4 with Speed 0, 0.25, ... 1
    {
        // Set before the update, so frame i carries Speed 0.25 * i, which later tells which frame
        // is being shown.
        ASSERT_EQ(animator->SetFloat(speed, 0.25f * float(i)), kParameterOK);
        animator->Update(0.1f);
    }
    EXPECT_EQ(animator->GetRecorderStartTime(), 0.0f);
    EXPECT_NEAR(animator->GetRecorderStopTime(), 0.4f, 1e-6f);
    animator->StartPlayback(); // refused while recording
    EXPECT_EQ(animator->GetRecorderMode(), Animator::kRecorderRecord);
    // A time of -1 means that no playback is active; it also shows that the StartPlayback above
    // had no effect.
    EXPECT_EQ(animator->GetPlaybackTime(), -1.0f);
    animator->SetPlaybackTime(0.2f); // outside playback: nothing
    // Playback is refused while recording, so the recorder has to stop first. The frames it
    // recorded stay available.
    animator->StopRecording();

    animator->StartPlayback();
    ASSERT_EQ(animator->GetRecorderMode(), Animator::kRecorderPlayback);
    // The latest frame not after the asked time is shown, while the asked time itself is what
    // GetPlaybackTime reports.
    animator->SetPlaybackTime(0.25f); // the frame at 0.2, Speed 0.5
    EXPECT_EQ(animator->GetPlaybackTime(), 0.25f);
    float read = -1.0f;
    EXPECT_EQ(animator->GetFloat(speed, read), kParameterOK);
    EXPECT_EQ(read, 0.5f);
    // Checked again because showing a recorded frame puts other contents into the memory, and its
    // pointers still have to stay within the block.
    EXPECT_TRUE(MemoryInBlock(*animator->GetEvaluationData().memory, animator->GetEvaluationData().memoryBlockSize));
    // Writes are refused for the whole playback because the parameters come from the shown frame.
    // Reading them still works.
    EXPECT_EQ(animator->SetFloat(speed, 1.0f), kParameterWritesRefused);
    EXPECT_EQ(animator->SetTrigger(int32_t(NameID("Jump"))), kParameterWritesRefused);
    bool jump = true;
    EXPECT_EQ(animator->GetBool(int32_t(NameID("Jump")), jump), kParameterOK);
    // The shown frame runs its residual step once, then stands still.
    animator->Update(0.1f);
    // The step comes from the playback time and not from the 0.1 passed in: 0.25 - 0.2 = 0.05.
    EXPECT_NEAR(animator->GetEvaluationData().input->m_DeltaTime, 0.05f, 1e-6f);
    // The shown frame's Speed of 0.5 blends to 0.5 * 2 = 1.
    EXPECT_NEAR(BodyX(), 1.0f, 1e-5f);
    animator->Update(0.1f);
    EXPECT_EQ(animator->GetEvaluationData().input->m_DeltaTime, 0.0f);

    // Recording does not start from playback, though the memory stays one block.
    EXPECT_TRUE(animator->StartRecording(3));
    // The true returned by StartRecording is therefore no proof that recording began; the mode has
    // to be asked.
    EXPECT_EQ(animator->GetRecorderMode(), Animator::kRecorderPlayback);
    // Leaving playback resets its time to -1 and opens the parameters for writing again.
    animator->StopPlayback();
    EXPECT_EQ(animator->GetPlaybackTime(), -1.0f);
    EXPECT_EQ(animator->SetFloat(speed, 1.0f), kParameterOK);
}

TEST_F(AnimatorComponentTest, ARecordingRunBackwardsReplaysItsFrames)
{
    animator->SetRuntimeAnimatorController(controller);
    // The recorder is given ten frames and four are used, at 0, 0.1, 0.2 and 0.3, with Speed 0,
    // 0.25, 0.5 and 0.75.
    ASSERT_TRUE(animator->StartRecording(10));
    const int32_t speed = int32_t(NameID("Speed"));
    for (int i = 0; i < 4; ++i)
    {
        animator->SetFloat(speed, 0.25f * float(i));
        animator->Update(0.1f);
    }
    // A negative speed during recording turns to playback by itself, without a StartPlayback, and
    // with it comes the refusal of writes.
    animator->SetSpeed(-1.0f);
    EXPECT_TRUE(animator->IsPlayingBack());
    EXPECT_EQ(animator->SetFloat(speed, 1.0f), kParameterWritesRefused);
    // 0.3 - 0.1 = 0.2 is the third frame. Its Speed of 0.5 gives Body.x 1.
    animator->Update(0.1f); // from 0.3 back to the frame at 0.2
    float read = -1.0f;
    animator->GetFloat(speed, read);
    EXPECT_EQ(read, 0.5f);
    EXPECT_NEAR(BodyX(), 1.0f, 1e-5f);
    // The count is the size the recorder was given, not the number of frames used; the end index
    // of 3 marks the last of the four.
    EXPECT_EQ(animator->GetRecorder().GetFrameCount(), 10u); // nothing recorded backwards
    EXPECT_EQ(animator->GetRecorder().GetEndIndex(), 3);
}

TEST_F(AnimatorComponentTest, StatsCountTheControllersClips)
{
    EXPECT_EQ(animator->GetStats(), "Not initialized");
    animator->SetRuntimeAnimatorController(controller);
    const std::string stats = animator->GetStats();
    // Compares the first line with its newline. If there were no newline, find would return npos,
    // npos + 1 wraps to 0, and the empty string would fail the check.
    EXPECT_EQ(stats.substr(0, stats.find('\n') + 1), "Clip Count: 3\n");
    EXPECT_NE(stats.find("\nCurves Pos: "), std::string::npos);
    EXPECT_NE(stats.find("\nCurves Count: "), std::string::npos);
}

TEST_F(AnimatorComponentTest, OptimisedTheClipsMoveTheSkeletonThatSkinnedBonesRead)
{
    // A generic avatar over Root > Body; optimising removes Body's game object.
    GameObject& top = animator->GetGameObject();
    Transform& own = *static_cast<Transform*>(top.QueryComponentImplementation(kClassTransform));
    // Moves the root off the origin, so that the bone matrices below can show whether they include
    // the root's position.
    own.SetPosition(Vector3f(0, 0, 5));
    Avatar& avatar = *static_cast<Avatar*>(ProduceObject(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(avatar.GetInstanceID());
    std::string message;
    AvatarBuildOptions options;
    options.avatarType = 2;
    // The avatar has to be built while Body is still in the hierarchy, because its skeleton is
    // taken from there and is what remains after optimising.
    AvatarBuilder::BuildAvatar(message, avatar, top, HumanDescription(), options);
    ASSERT_TRUE(message.empty()) << message;
    animator->SetAvatar(&avatar);
    animator->SetRuntimeAnimatorController(controller);
    // From here on the fixture's body pointer must not be used, so this test reads the pose from
    // the skeleton and not through BodyX().
    OptimizeTransformHierarchy(top, {});
    ASSERT_FALSE(animator->GetHasTransformHierarchy());
    EXPECT_EQ(own.GetChildrenCount(), 0);

    const kinemo::Skeleton& skeleton = *avatar.GetAvatarConstant()->m_AvatarSkeleton;
    const int32_t node = kinemo::SkeletonFindNode(&skeleton, Crc32("Body"));
    ASSERT_GT(node, 0);
    IAnimation* animation = GetIAnimation();
    const uint32_t hash = Crc32("Body");
    uint16_t found = 0;
    // Bones are found by the same path hash the clips bind with, and the index has to be that of
    // the skeleton's own node.
    ASSERT_TRUE(animation->CalculateBoneIndices(*animator, &hash, 1, &found));
    EXPECT_EQ(found, uint16_t(node));

    for (const auto& [speed, x] : std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 2.0f}})
    {
        animator->SetFloat(int32_t(NameID("Speed")), speed);
        animator->Update(0.1f);
        ASSERT_NE(animation->GetGlobalSkeletonPose(*animator), nullptr);
        Matrix4x4f bone;
        ASSERT_TRUE(animation->GetBoneMatrices(*animator, &found, 1, &bone));
        // Elements 12 to 14 of the matrix hold its translation. Body's blended x arrives in 12,
        // and the root's z of 5 in 14, so the matrices are in world space.
        EXPECT_NEAR(bone.m_Data[12], x, 1e-5f) << speed;
        EXPECT_NEAR(bone.m_Data[13], 0.0f, 1e-5f) << speed;
        EXPECT_NEAR(bone.m_Data[14], 5.0f, 1e-5f) << speed;
    }
}

TEST_F(AnimatorComponentTest, AnOptimisedCharactersSkinnedMeshTakesItsBonesFromTheSkeleton)
{
    // The numpy-bent cylinder under Root > Upper > Lower (Upper turned 10 degrees
    // about z at the origin, Lower 70 at Upper's tip), drawn by Root > Arm.
    using namespace SkinnedCylinder;
    GameObject& top = animator->GetGameObject();
    Transform& own = *static_cast<Transform*>(top.QueryComponentImplementation(kClassTransform));
    Transform& upper = MakeChild(own, "Upper");
    Transform& lower = MakeChild(upper, "Lower");
    const auto aboutZ = [](float degrees) {
        // A quaternion takes half the angle, hence degrees * pi / 360 and not 180.
        const float half = degrees * 3.14159265358979f / 360.0f;
        return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
    };
    const float tenDegrees = 10.0f * 3.14159265358979f / 180.0f;
    upper.SetRotation(aboutZ(10.0f));
    // These are world positions and rotations, so Upper is turned first; turning it afterwards
    // would carry Lower along. The tip lies one unit from the origin, at (cos 10, sin 10).
    lower.SetPosition(Vector3f(std::cos(tenDegrees), std::sin(tenDegrees), 0));
    lower.SetRotation(aboutZ(70.0f));
    GameObject& arm = MakeGameObject("Arm", {"Transform", "SkinnedMeshRenderer"});
    static_cast<Transform*>(arm.QueryComponentImplementation(kClassTransform))->SetParent(&own);
    SkinnedMeshRenderer& renderer =
        *static_cast<SkinnedMeshRenderer*>(arm.QueryComponentImplementation(kClassSkinnedMeshRenderer));
    Mesh* mesh = MakeCylinderMesh();
    ASSERT_NE(mesh, nullptr);
    m_Made.push_back(mesh->GetInstanceID());
    // Hashes of the full paths below the root, in the same order as the bones set below: 0 is
    // Upper, 1 is Lower. After optimising, these hashes are what links the mesh to the skeleton.
    mesh->GetBoneNameHashes().assign({Crc32("Upper"), Crc32("Upper/Lower")});
    renderer.SetMesh(mesh);
    renderer.SetBones(std::vector<InstanceID>{upper.GetInstanceID(), lower.GetInstanceID()}.data(), 2);

    Avatar& avatar = *static_cast<Avatar*>(ProduceObject(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(avatar.GetInstanceID());
    std::string message;
    AvatarBuildOptions options;
    options.avatarType = 2;
    // Built after the bones are posed and before optimising, so that the skeleton's default pose
    // holds the bend the first comparison expects.
    AvatarBuilder::BuildAvatar(message, avatar, top, HumanDescription(), options);
    ASSERT_TRUE(message.empty()) << message;
    animator->SetAvatar(&avatar);
    OptimizeTransformHierarchy(top, {});
    ASSERT_FALSE(animator->GetHasTransformHierarchy());
    ASSERT_TRUE(renderer.GetBones().empty());

    // The bake deforms through the skin matrices, first from the default pose
    // (nothing evaluated yet), then from the evaluated one.
    const auto expectReference = [&](const char* when) {
        Mesh& target = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        target.AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Made.push_back(target.GetInstanceID());
        renderer.BakeMesh(target);
        std::vector<Vector3f> positions(kVertexCount), normals(kVertexCount);
        ASSERT_TRUE(target.GetVertices(positions.data())) << when;
        ASSERT_TRUE(target.GetNormals(normals.data())) << when;
        for (int v = 0; v < kVertexCount; ++v)
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(positions[v][k], kSkinnedPositions[v][k], 1e-5f) << when << " vertex " << v;
                EXPECT_NEAR(normals[v][k], kSkinnedNormals[v][k], 1e-5f) << when << " vertex " << v;
            }
    };
    expectReference("default pose");
    animator->SetRuntimeAnimatorController(controller);
    // The clips move Body and leave Upper and Lower alone, so the evaluated pose has to give the
    // same reference vertices as the default one.
    animator->Update(0.1f);
    ASSERT_NE(GetIAnimation()->GetGlobalSkeletonPose(*animator), nullptr);
    expectReference("evaluated pose");

    // A mesh bone the skeleton lacks refuses the bones, with one error.
    mesh->GetBoneNameHashes()[1] = Crc32("Upper/Missing");
    renderer.SetBones(nullptr, 0);
    LogCapture log;
    Matrix4x4f bones[2];
    EXPECT_FALSE(renderer.GetBoneWorldMatrices(bones, 2));
    EXPECT_FALSE(renderer.GetBoneWorldMatrices(bones, 2));
    // Both calls fail, but the message comes once, so a renderer asked every frame does not flood
    // the log.
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("The input bones do not match the skeleton of the Avatar"));
}

TEST_F(AnimatorComponentTest, ABodyBesideTheAnimatorTakesTheBuiltInRootMotion)
{
    // A generic avatar whose root motion follows Body.
    GameObject& top = animator->GetGameObject();
    Transform& own = *static_cast<Transform*>(top.QueryComponentImplementation(kClassTransform));
    Avatar& avatar = *static_cast<Avatar*>(ProduceObject(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(avatar.GetInstanceID());
    std::string message;
    AvatarBuildOptions options;
    options.avatarType = 2;
    HumanDescription description;
    // Names the bone that drives the root, which gives the Animator root motion without a human
    // avatar.
    description.rootMotionBoneName = "Body";
    AvatarBuilder::BuildAvatar(message, avatar, top, description, options);
    ASSERT_TRUE(message.empty()) << message;
    animator->SetAvatar(&avatar);
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->HasRootMotion());

    // Without a taker the transform goes to the animator's root.
    own.SetPosition(Vector3f(3, 0, 0));
    // An update of length 0 lets the Animator take up the position just set, before
    // SetRootPosition replaces it with 7.
    animator->Update(0.0f);
    animator->SetRootPosition(Vector3f(7, 0, 0));
    animator->Update(0.1f);
    EXPECT_NEAR(own.GetPosition().x, 7.0f, 1e-5f);

    // A 2D body takes the motion itself and leaves the transform alone.
    std::string error;
    ASSERT_NE(AddComponentByName(top, "Rigidbody2D", &error), nullptr) << error;
    own.SetPosition(Vector3f(3, 0, 0));
    // Same steps as above, so the one difference is the body. The Animator's root again goes to 7,
    // but the transform keeps its 3.
    animator->Update(0.0f);
    animator->SetRootPosition(Vector3f(7, 0, 0));
    animator->Update(0.1f);
    EXPECT_NEAR(own.GetPosition().x, 3.0f, 1e-5f);
}

TEST_F(AnimatorComponentTest, BecomingVisibleBringsTheAnimatorUpToDateAtOnce)
{
    // This TimeManager is made by hand and is not in m_Made, so the test has to take it out of the
    // context and destroy it itself.
    TimeManager& time = *static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    time.Reset();
    time.ResetTime();
    SetManagerInContext(kTimeManager, &time);
    // A precondition of the test: the evaluation on becoming visible is tried with a time step
    // greater than 0.
    ASSERT_GT(time.GetDeltaTime(), 0.0f);

    animator->SetRuntimeAnimatorController(controller);
    animator->SetCullingMode(Animator::kCullByRenderers);
    AddComponentsByNames(animator->GetGameObject(), {"MeshRenderer"});
    Object* renderer = animator->GetGameObject().QueryComponentImplementation(kClassRenderer);
    animator->SetFloat(int32_t(NameID("Speed")), 1.0f);
    EXPECT_EQ(BodyX(), 0.0f);
    InvokeObjectEvent(renderer, 0); // became visible: evaluated and written without an update
    EXPECT_NEAR(BodyX(), 2.0f, 1e-5f);
    // Speed 0 would bring Body.x back to 0 if anything were evaluated, so the 2 that stays shows
    // that the repeated event did nothing.
    animator->SetFloat(int32_t(NameID("Speed")), 0.0f);
    InvokeObjectEvent(renderer, 0); // already visible: nothing more
    EXPECT_NEAR(BodyX(), 2.0f, 1e-5f);

    // Taken out of the context before it is destroyed, so that the context does not keep a pointer
    // to a dead manager.
    SetManagerInContext(kTimeManager, nullptr);
    DestroyObject(&time);
}

TEST_F(AnimatorComponentTest, SampleAnimationPosesTheHierarchyThroughTheAnimatorAtTheTimeAsGiven)
{
    AnimationClip& clip = DenseBodyClip();
    GameObject& top = animator->GetGameObject();
    // Past the end the frames clamp: the Animator never sees the legacy
    // wrapped time (1.5 would loop back to 0.5, x 2).
    for (const auto& [time, x] : std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {0.25f, 1.0f}, {1.0f, 4.0f}, {1.5f, 4.0f}})
    {
        // The Animator is tried with the time as given: 0.25 reads 4 * 0.25 = 1, and 1.5 holds the
        // last frame's 4.
        SampleAnimationOnGameObject(top, clip, time, clip.GetWrapMode());
        EXPECT_NEAR(BodyX(), x, 1e-5f) << time;
    }
    // No controller was needed, and none got bound.
    EXPECT_FALSE(animator->IsInitialized());
    // Called directly, SampleClip also reports whether the Animator could play the clip.
    EXPECT_TRUE(animator->SampleClip(clip, 0.5f));
    EXPECT_NEAR(BodyX(), 2.0f, 1e-5f);
}

TEST_F(AnimatorComponentTest, SamplingAClipLeavesTheControllersBindingAndStateAlone)
{
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_EQ(animator->SetFloat(int32_t(NameID("Speed")), 1.0f), kParameterOK);
    animator->Update(0.1f);
    ASSERT_NEAR(BodyX(), 2.0f, 1e-5f);
    // Kept to compare after sampling: the same pointer shows that the controller's binding stayed
    // and was not built again.
    const kinemo::ControllerConstant* bound = animator->GetEvaluationData().controllerConstant;

    AnimationClip& clip = DenseBodyClip();
    SampleAnimationOnGameObject(animator->GetGameObject(), clip, 0.25f, clip.GetWrapMode());
    // The sampled clip does reach the scene, 0.25 * 4 = 1, so the checks below are made after a
    // real change of the pose.
    EXPECT_NEAR(BodyX(), 1.0f, 1e-5f);
    EXPECT_TRUE(animator->IsInitialized());
    EXPECT_EQ(animator->GetEvaluationData().controllerConstant, bound);
    float speed = 0.0f;
    EXPECT_EQ(animator->GetFloat(int32_t(NameID("Speed")), speed), kParameterOK);
    EXPECT_EQ(speed, 1.0f);

    // The next update writes the controller's pose again.
    animator->Update(0.1f);
    EXPECT_NEAR(BodyX(), 2.0f, 1e-5f);
}

TEST_F(AnimatorComponentTest, ClipsTheAnimatorCannotPlayTakeTheLegacyRoad)
{
    // A legacy clip: the Animator refuses it and the curve is bound by text,
    // at the wrapped time.
    AnimationClip& legacy = MakeClip("legacy", kWrapModeLoopState);
    AddPositionX(legacy, "Body", {{0.0f, 0.0f}, {1.0f, 4.0f}});
    EXPECT_FALSE(animator->SampleClip(legacy, 0.25f));
    // On this road the looping clip's time is wrapped first: 1.5 becomes 0.5, and 0.5 * 4 = 2.
    SampleAnimationOnGameObject(animator->GetGameObject(), legacy, 1.5f, legacy.GetWrapMode());
    EXPECT_NEAR(BodyX(), 2.0f, 1e-5f);

    // An Animator clip without muscle data samples nothing and says so.
    AnimationClip& empty = MakeClip("empty");
    // The type alone makes it an Animator clip; its muscle data is not prepared as in
    // MakeAnimatorClip. SampleClip returns false, and Body.x keeps the 2 of the legacy sample.
    empty.SetAnimationType(kGenericAnimationType);
    EXPECT_FALSE(animator->SampleClip(empty, 0.25f));
    EXPECT_NEAR(BodyX(), 2.0f, 1e-5f);
}
