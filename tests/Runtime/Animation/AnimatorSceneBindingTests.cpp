// An animator's binding set tied to a hierarchy: path hashes, trimming of
// constant channels that match the scene, defaults from the scene, write-back
// of a value array filled here, batched notifications, destroyed targets and
// the skeleton and exposed-transform bindings.
#include "Runtime/Animation/AnimatorSceneBinding.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"

namespace
{
// For a transform channel the attribute is the plain channel number, not a hash. The path is
// hashed in the same slash-joined form that CollectTransformPaths produces, so it has to be spelt
// from below the root, as in "Body/Head".
GenericBinding Channel(const char* path, uint32_t channel)
{
    GenericBinding binding;
    binding.path = Crc32(path);
    binding.attribute = channel;
    binding.classID = kClassTransform;
    return binding;
}

// Here the attribute is the hash of the field's name, so a misspelt field gives a binding that
// matches nothing rather than a compile error.
GenericBinding ProbeField(const char* path, const char* field)
{
    GenericBinding binding;
    binding.path = Crc32(path);
    binding.attribute = Crc32(field);
    binding.classID = uint16_t(kClassAnimatedProbe);
    return binding;
}

// Copies the values into allocator memory, so the temporary vectors the tests pass in may go away.
// The array doesn't free this memory itself; it must not be used after the allocator is gone.
template<class T>
void SetArray(kinemo::OffsetArray<T>& array, const std::vector<T>& values, kinemo::memory::Allocator& allocator)
{
    array.size = uint32_t(values.size());
    T* data = kinemo::NewArrayInAllocator<T>(allocator, array.size, 4);
    for (uint32_t i = 0; i < array.size; ++i)
        data[i] = values[i];
    array.data.Set(data);
}

// Each test starts from a fresh scene with an empty avatar and controller, and fills only the
// parts it needs. A test that binds twice must destroy the first bound set itself, since TearDown
// sees only the last pointer stored.
class AnimatorSceneBindingTest : public AnimationTest
{
protected:
    // Root > Body > Head, Root > Tail; Body and Tail carry a probe.
    void SetUp() override
    {
        AnimationTest::SetUp();
        GameObject& top = MakeGameObject("Root", {"Transform"});
        root = static_cast<Transform*>(top.QueryComponentImplementation(kClassTransform));
        body = &MakeChild(*root, "Body");
        head = &MakeChild(*body, "Head");
        tail = &MakeChild(*root, "Tail");
        AddComponentsByNames(body->GetGameObject(), {"AnimatedProbe"});
        AddComponentsByNames(tail->GetGameObject(), {"AnimatedProbe"});
        // Neither value is a default: x = 1 shows later whether the root was written, and the
        // scale of 2 gives the trimming test something to match.
        root->SetLocalPosition(Vector3f(1, 0, 0));
        head->SetLocalScale(Vector3f(2, 2, 2));
    }
    void TearDown() override
    {
        // Bindings go before the base class tears the scene down, and the bound set goes before
        // the set it was made from. Tests that never filled one of these pointers pass null here.
        DestroyBoundBindingSet(bound);
        DestroySkeletonTransformBindings(skeleton);
        DestroyAnimationSetBindings(set);
        AnimationTest::TearDown();
    }
    static AnimatedProbe& ProbeOf(Transform& transform)
    {
        return *static_cast<AnimatedProbe*>(transform.GetGameObject().QueryComponentImplementation(kClassAnimatedProbe));
    }
    // ASSERT_NE needs a function returning void, so the result is left in the member. A failure
    // returns from this helper only, not from the test that called it.
    void BuildSet(const std::vector<AnimationClip*>& clips)
    {
        set = BuildAnimationSetBindings(&controller, clips);
        ASSERT_NE(set, nullptr);
    }

    Transform* root = nullptr;
    Transform* body = nullptr;
    Transform* head = nullptr;
    Transform* tail = nullptr;
    kinemo_test::ConstantFactory factory;
    kinemo::ControllerConstant controller;
    kinemo::AvatarConstant avatar;
    AnimationSetBindings* set = nullptr;
    BoundBindingSet* bound = nullptr;
    SkeletonTransformBindings* skeleton = nullptr;
};
}

// Entries come depth first, a parent ahead of its children and siblings in order: Root, Body,
// Head, Tail. The root itself hashes to 0.
TEST_F(AnimatorSceneBindingTest, PathsHashTheSlashJoinedNamesBelowTheRoot)
{
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(*root, entries, avatar, kPathsBySkeleton);
    // Must be fatal, because the loop below uses the entry index on the four-element expected
    // table.
    ASSERT_EQ(entries.size(), 4u);
    const struct
    {
        Transform* transform;
        uint32_t hash;
    } expected[] = {{root, 0}, {body, Crc32("Body")}, {head, Crc32("Body/Head")}, {tail, Crc32("Tail")}};
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(entries[i].transform, expected[i].transform);
        EXPECT_EQ(entries[i].pathHash, expected[i].hash);
        EXPECT_EQ(entries[i].skeletonIndex, -1);
    }
    // The order differs from the hierarchy on purpose. Tail is first in the list and Body/Head
    // second, so entry 2 (head) must get index 1 and entry 3 (tail) index 0.
    SetArray(avatar.m_SkeletonNameIDArray, {Crc32("Tail"), Crc32("Body/Head")}, factory.Allocator());
    entries.clear();
    CollectTransformPaths(*root, entries, avatar, kPathsByNameIDs);
    EXPECT_EQ(entries[2].skeletonIndex, 1);
    EXPECT_EQ(entries[3].skeletonIndex, 0);
}

// The clip's count of 3 covers the animated values, here the x, y and z of Body's position. The
// three constants that follow, all 2, belong to Head's scale.
TEST_F(AnimatorSceneBindingTest, ConstantChannelsMatchingTheSceneAreTrimmed)
{
    // Head scale constant at the scene's (2, 2, 2); body position animated.
    AnimationClip& clip =
        MakeAnimatorClip({Channel("Body", kPositionChannel), Channel("Body/Head", kScaleChannel)}, 3, {2, 2, 2});
    BuildSet({&clip});
    ASSERT_EQ(set->animatedTransformCount, 1u);
    bound = BindAnimatorHierarchy(*set, *root, avatar, controller, true);
    EXPECT_TRUE(bound->constantsMatchScene);
    EXPECT_EQ(bound->transformBindings.size(), 1u);
    // With the scale trimmed, the output holds one value, Body's position; the constant takes no
    // slot.
    EXPECT_EQ(bound->evaluationData->m_OutputValues->m_ValueArray.size, 1u);
    DestroyBoundBindingSet(bound);

    // Without trimming, or with the scene off the constant, the channel stays.
    bound = BindAnimatorHierarchy(*set, *root, avatar, controller, false);
    EXPECT_FALSE(bound->constantsMatchScene);
    EXPECT_EQ(bound->transformBindings.size(), 2u);
    EXPECT_EQ(bound->transformChangeMask, 11u);
    DestroyBoundBindingSet(bound);
    // A difference of 0.0001 on one axis is enough to stop the trimming, so the match is not a
    // loose one.
    head->SetLocalScale(Vector3f(2, 2, 2.0001f));
    bound = BindAnimatorHierarchy(*set, *root, avatar, controller, true);
    EXPECT_FALSE(bound->constantsMatchScene);
    EXPECT_EQ(bound->transformBindings.size(), 2u);
    // Scene defaults: the body's position and the head's scale.
    EXPECT_EQ(bound->evaluationData->m_DefaultValues->m_ScaleValues[0].z, 2.0001f);
}

// The count of 10 is two positions of three values each plus one rotation of four.
TEST_F(AnimatorSceneBindingTest, WriteBackSkipsTheRootUntilRootMotionWritesIt)
{
    AnimationClip& clip = MakeAnimatorClip(
        {Channel("", kPositionChannel), Channel("Body", kPositionChannel), Channel("Body/Head", kRotationChannel)}, 10, {});
    BuildSet({&clip});
    bound = BindAnimatorHierarchy(*set, *root, avatar, controller, false);
    ASSERT_TRUE(HasRootTransformBinding(*bound));
    EXPECT_EQ(bound->rootRotationSlot, -1);
    // The slot is cast to unsigned and used as an index next, so -1 has to stop the test here.
    ASSERT_NE(bound->rootPositionSlot, -1);
    // Defaults come from the scene.
    EXPECT_EQ(bound->evaluationData->m_DefaultValues->m_PositionValues[uint32_t(bound->rootPositionSlot)].x, 1.0f);

    kinemo::ValueArray& values = *kinemo::CreateValueArray(bound->evaluationData->m_OutputValues, factory.Allocator());
    // Each x tells its slot: slot 0 holds 5 and slot 1 holds 6. Neither equals the root's 1, so a
    // stray write to the root would show.
    for (uint32_t i = 0; i < values.m_PositionValues.size; ++i)
        values.m_PositionValues[i] = kinemo::float4{float(i) + 5.0f, 0, 0, 0};
    values.m_QuaternionValues[0] = kinemo::float4{0, 0, 2, 0};
    // Passing the root makes the write skip it; its position must still be 1 afterwards.
    WriteTransformBindings(*bound, values, root);
    EXPECT_EQ(root->GetLocalPosition().x, 1.0f);
    // The clip has just two position channels, so Body has whichever slot the root doesn't.
    const size_t bodySlot = bound->rootPositionSlot == 0 ? 1 : 0;
    EXPECT_EQ(body->GetLocalPosition().x, float(bodySlot) + 5.0f);
    // Rotations are normalised; changes wait for the send.
    EXPECT_EQ(head->GetLocalRotation().z, 1.0f);
    EXPECT_NE(body->GetPendingChangeMask(), 0);
    SendBoundTransformChanges(*root, *bound, nullptr);
    EXPECT_EQ(body->GetPendingChangeMask(), 0);
    EXPECT_EQ(head->GetPendingChangeMask(), 0);

    WriteRootTransformBindings(*bound, values, *root);
    EXPECT_EQ(root->GetLocalPosition().x, float(bound->rootPositionSlot) + 5.0f);
    // No separate send is needed after the root's write; it leaves nothing pending.
    EXPECT_EQ(root->GetPendingChangeMask(), 0);
}

TEST_F(AnimatorSceneBindingTest, FieldWritesNotifyOncePerRunOfOneObject)
{
    AnimationClip& clip =
        MakeAnimatorClip({ProbeField("Body", "m_First"), ProbeField("Body", "m_Second"), ProbeField("Tail", "m_First")}, 3, {});
    BuildSet({&clip});
    bound = BindAnimatorHierarchy(*set, *root, avatar, controller, false);
    // Fatal because the second half replaces elements 0 to 2 of the set's bindings by hand.
    ASSERT_EQ(bound->floatBindings.size(), 3u);
    kinemo::ValueArray& values = *kinemo::CreateValueArray(bound->evaluationData->m_OutputValues, factory.Allocator());
    // The set orders by path: whichever of Body and Tail sorts first, Body's two stay together.
    for (float& value : values.m_FloatValues)
        value = 1.0f;
    WriteFloatBindings(*bound, values);
    EXPECT_EQ(ProbeOf(*body).m_First, 1.0f);
    EXPECT_EQ(ProbeOf(*body).m_Second, 1.0f);
    EXPECT_EQ(ProbeOf(*body).animatedAwakes, 1);
    EXPECT_EQ(ProbeOf(*tail).animatedAwakes, 1);
    // Unchanged values notify nothing.
    WriteFloatBindings(*bound, values);
    EXPECT_EQ(ProbeOf(*body).animatedAwakes, 1);

    // Body, Tail, Body interleaved: three notifications.
    DestroyBoundBindingSet(bound);
    // Editing the set directly breaks the path order it was built with, which splits Body's fields
    // around Tail's. The set has to be changed before binding, as the bound set takes its order
    // from it. The value array is still usable: it lives in the factory's allocator and still has
    // three floats.
    set->floatBindings[1] = ProbeField("Tail", "m_First");
    set->floatBindings[0] = ProbeField("Body", "m_First");
    set->floatBindings[2] = ProbeField("Body", "m_Second");
    bound = BindAnimatorHierarchy(*set, *root, avatar, controller, false);
    // Must differ from the 1 written earlier, or the writes would count as unchanged and notify
    // nothing.
    for (float& value : values.m_FloatValues)
        value = 2.0f;
    ProbeOf(*body).animatedAwakes = 0;
    ProbeOf(*tail).animatedAwakes = 0;
    WriteFloatBindings(*bound, values);
    // Two runs for Body, one on each side of Tail's, although just two of its fields changed.
    EXPECT_EQ(ProbeOf(*body).animatedAwakes, 2);
    EXPECT_EQ(ProbeOf(*tail).animatedAwakes, 1);
}

TEST_F(AnimatorSceneBindingTest, DestroyedTargetsAreUnboundBeforeTheyGo)
{
    AnimationClip& clip = MakeAnimatorClip({Channel("Tail", kPositionChannel), ProbeField("Tail", "m_First")}, 4, {});
    BuildSet({&clip});
    bound = BindAnimatorHierarchy(*set, *root, avatar, controller, false);
    ASSERT_EQ(bound->floatBindings[0].kind, kGenericFloatField);
    // Destroys the component alone, so the float binding is cleared while the transform binding to
    // the same object stays.
    DestroyObjectHighLevel(&ProbeOf(*tail), true);
    EXPECT_EQ(bound->floatBindings[0].kind, kGenericUnbound);
    EXPECT_EQ(bound->floatBindings[0].targetObject, nullptr);
    EXPECT_EQ(bound->transformBindings[0].targetObject, tail);
    kinemo::ValueArray& values = *kinemo::CreateValueArray(bound->evaluationData->m_OutputValues, factory.Allocator());
    // Writing after each destruction checks that cleared bindings are passed over instead of being
    // followed to a dead object.
    WriteFloatBindings(*bound, values);
    DestroyObjectHighLevel(&tail->GetGameObject(), true);
    EXPECT_EQ(bound->transformBindings[0].targetObject, nullptr);
    WriteTransformBindings(*bound, values, nullptr);
}

// The parent list {-1, 0, 1, 0} puts Head (node 2) under Body (1) under the root (0), with Tail
// (3) also under the root. The one human bone names node 2, so nodes 2, 1 and 0 are tied; Tail is
// no ancestor of it and stays null. The -1 is a human bone without a node.
TEST_F(AnimatorSceneBindingTest, SkeletonNodesTieHumanBonesAndTheirAncestors)
{
    kinemo::Skeleton& bones = *factory.MakeSkeleton({-1, 0, 1, 0}, {0, Crc32("Body"), Crc32("Body/Head"), Crc32("Tail")});
    avatar.m_AvatarSkeleton.Set(&bones);
    SetArray(avatar.m_HumanSkeletonIndexArray, {2, -1}, factory.Allocator());
    skeleton = BindSkeletonTransforms(*root, avatar);
    ASSERT_EQ(skeleton->nodes.size(), 4u);
    EXPECT_EQ(skeleton->nodes[0], root);
    EXPECT_EQ(skeleton->nodes[1], body);
    EXPECT_EQ(skeleton->nodes[2], head);
    EXPECT_EQ(skeleton->nodes[3], nullptr);
    EXPECT_EQ(skeleton->changeBits, 3u);

    kinemo::SkeletonPose& pose = *kinemo::CreateSkeletonPose(bones, factory.Allocator());
    // A value that must not arrive, as the root's x is expected to remain 1.
    pose.m_X[0].t = kinemo::float4{9, 9, 9, 0};
    pose.m_X[2].t = kinemo::float4{0, 3, 0, 0};
    // Not unit length: w = 2 has to come out as 1 once normalised.
    pose.m_X[2].q = kinemo::float4{0, 0, 0, 2};
    WriteSkeletonLocalPose(*skeleton, pose);
    // The root is left to root motion.
    EXPECT_EQ(root->GetLocalPosition().x, 1.0f);
    EXPECT_EQ(head->GetLocalPosition().y, 3.0f);
    EXPECT_EQ(head->GetLocalRotation().w, 1.0f);

    DestroyObjectHighLevel(&head->GetGameObject(), true);
    EXPECT_EQ(skeleton->nodes[2], nullptr);
}

// Body/Head has a skeleton node too, but it sits below Body and not directly below the root, so
// two transforms are exposed rather than three.
TEST_F(AnimatorSceneBindingTest, OptimizedModeDrivesDirectChildrenOnly)
{
    const std::vector<uint32_t> ids = {0, Crc32("Body"), Crc32("Body/Head"), Crc32("Tail")};
    kinemo::Skeleton& bones = *factory.MakeSkeleton({-1, 0, 1, 0}, ids);
    avatar.m_AvatarSkeleton.Set(&bones);
    avatar.m_AvatarSkeletonPose.Set(kinemo::CreateSkeletonPose(bones, factory.Allocator()));
    SetArray(avatar.m_SkeletonNameIDArray, ids, factory.Allocator());
    skeleton = BindExposedTransforms(*root, avatar);
    ASSERT_EQ(skeleton->exposed.size(), 2u);
    EXPECT_EQ(skeleton->exposed[0].transform, body);
    EXPECT_EQ(skeleton->exposed[1].transform, tail);
    // The pose index is the place in the skeleton, not in the exposed list: Tail is second here
    // but node 3.
    EXPECT_EQ(skeleton->exposed[1].poseIndex, 3);

    kinemo::SkeletonPose& global = *kinemo::CreateSkeletonPose(bones, factory.Allocator());
    global.m_X[3].t = kinemo::float4{4, 5, 6, 0};
    WriteExposedTransforms(*skeleton, global);
    // The root stands at x = 1, yet Tail's world x is 4 and not 5, so the pose is taken as given
    // without the root's offset.
    EXPECT_EQ(tail->GetPosition(), Vector3f(4, 5, 6));

    // Float bindings find their transform through the skeleton node of their path.
    AnimationClip& clip = MakeAnimatorClip({Channel("Tail", kPositionChannel), ProbeField("Tail", "m_Second")}, 4, {});
    BuildSet({&clip});
    bound = BindAnimatorOptimized(*set, *root, avatar, controller, false);
    // In this mode transform channels don't write to scene transforms; they are mapped to skeleton
    // nodes through the value bindings checked below.
    EXPECT_TRUE(bound->transformBindings.empty());
    EXPECT_EQ(bound->floatBindings[0].targetObject, &ProbeOf(*tail));
    // One entry for each of the four skeleton nodes, animated or not. Fatal, since index 3 is read
    // next.
    ASSERT_EQ(bound->transformValueBindingCount, 4u);
    // Node 3 is Tail, and its position is the clip's only position channel, hence slot 0.
    EXPECT_EQ(bound->evaluationData->m_TransformValueBindings[3].position, 0);
}
