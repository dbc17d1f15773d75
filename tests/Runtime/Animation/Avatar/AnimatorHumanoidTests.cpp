// An Animator on the synthetic humanoid: script goals (rotations stored without
// their orientation offsets and read back as set, look-at weights, body pose,
// the checked goal index), the skinned-mesh interface (bone indices by path
// hash, bone matrices from the default pose or an evaluated pose, the skinning
// job) and the hierarchy's optimisation and rebuild.
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Kinemo/HumanTraits.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Scene/TransformPathLookups.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Animation/Avatar/AvatarTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Holds a synthetic human body with its animator bound in one of two states: over real bone
// transforms, as SetUp leaves it, or without a transform hierarchy, after DropTransformHierarchy
// or an optimisation. Bone index and matrix queries are tested in the second state, most of the
// rest in the first.
class AnimatorHumanoidTest : public AvatarTest
{
protected:
    void SetUp() override
    {
        GameObject& body = MakeHumanoid();
        root = &TransformOf(body);
        Avatar& avatar = BuildHumanoidAvatar(body);
        AddComponentsByNames(body, {"Animator"});
        animator = static_cast<Animator*>(body.QueryComponentImplementation(kClassAnimator));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use animator without checking it again.
        ASSERT_NE(animator, nullptr);
        animator->SetAvatar(&avatar);
        animator->Rebind();
        ASSERT_TRUE(animator->IsHuman());
    }

    // As if stored optimised: the hierarchy flag (the stored form's next to
    // last byte) cleared and the animator bound again.
    void DropTransformHierarchy()
    {
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(*animator, bytes, 0);
        // The flag is reached by counting back from the end of the stored form, so a field added
        // after it would shift the position. The assertion on GetHasTransformHierarchy below would
        // then fail. The scene's transforms are left standing; just the animator's view of them
        // changes.
        bytes[bytes.size() - 2] = 0;
        DeserializeObjectFromBytes(*animator, bytes, 0);
        animator->Rebind();
        ASSERT_FALSE(animator->GetHasTransformHierarchy());
    }
    // Looked up through the evaluation data at each call, so a call made after Rebind gets the
    // skeleton bound at that time.
    const kinemo::Skeleton& Skeleton() const { return *animator->GetEvaluationData().avatarConstant->m_AvatarSkeleton; }

    Animator* animator = nullptr;
    Transform* root = nullptr;
};

void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, const char* what)
{
    // The absolute value accepts q and -q alike, since both turn a vector the same way. The
    // quaternions must come in normalised, or the dot product would measure their lengths as well.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-6f) << what;
}
}

TEST_F(AnimatorHumanoidTest, GoalsReadBackAsSetAndStoreTheirOffsetsRemoved)
{
    // The squares add up to 0.9, so the raw values are not a unit quaternion. Without Normalize
    // the conjugate used below would not undo the rotation and the dot products would miss 1.
    const Quaternionf turn = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    for (int goal = 0; goal < 4; ++goal)
    {
        animator->SetIKPosition(goal, Vector3f(float(goal), 1, 2));
        animator->SetIKRotation(goal, turn);
        // Multiples of a quarter are exact in a float, which is why the weights can be compared
        // with EXPECT_EQ while the rotations need a tolerance.
        animator->SetIKPositionWeight(goal, 0.25f * float(goal));
        animator->SetIKRotationWeight(goal, 0.5f);
        EXPECT_EQ(animator->GetIKPosition(goal), Vector3f(float(goal), 1, 2));
        ExpectSameRotation(animator->GetIKRotation(goal), turn, "read back");
        EXPECT_EQ(animator->GetIKPositionWeight(goal), 0.25f * float(goal));
        EXPECT_EQ(animator->GetIKRotationWeight(goal), 0.5f);

        // The pose holds the rotation times the conjugate offset.
        kinemo::float4 offset;
        kinemo::human::GetGoalOrientationOffset(uint32_t(goal), offset);
        const Quaternionf stored = turn * Conjugate(Quaternionf(offset.x, offset.y, offset.z, offset.w));
        // Reads the goal from the human pose itself, going round the getter, which would put the
        // offset back.
        const kinemo::float4& q = animator->GetEvaluationData().output->m_HumanPoseOutput->m_GoalArray[uint32_t(goal)].m_X.q;
        ExpectSameRotation(Quaternionf(q.x, q.y, q.z, q.w), Normalize(stored), "stored");
    }
    LogCapture capture;
    EXPECT_EQ(animator->GetIKPositionWeight(4), 0.0f);
    EXPECT_TRUE(capture.Contains("Invalid Goal Index"));
}

TEST_F(AnimatorHumanoidTest, LookAtWeightsAndBodyPose)
{
    animator->SetLookAtWeight(0.5f, 1.0f, 0.5f, 0.0f, 0.5f);
    animator->SetLookAtPosition(Vector3f(1, 2, 3));
    // The reference is kept over the body setters below, and m_RootX is read through it, so those
    // setters have to write into this same pose object.
    const kinemo::HumanPose& pose = *animator->GetEvaluationData().output->m_HumanPoseOutput;
    EXPECT_EQ(pose.m_LookAtWeight, (kinemo::float4{0.5f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(pose.m_LookAtPosition, (kinemo::float4{1, 2, 3, 0}));

    animator->SetBodyPosition(Vector3f(0, 1.5f, 0));
    animator->SetBodyRotation(Quaternionf(0, 2, 0, 0)); // kept as given, normalised on read
    EXPECT_EQ(animator->GetBodyPosition(), Vector3f(0, 1.5f, 0));
    // The stored quaternion keeps its length of 2 while GetBodyRotation hands out (0, 1, 0, 0).
    // Code that reads m_RootX directly therefore can't count on unit length.
    EXPECT_EQ(pose.m_RootX.q, (kinemo::float4{0, 2, 0, 0}));
    ExpectSameRotation(animator->GetBodyRotation(), Quaternionf(0, 1, 0, 0), "body");

    animator->SetFeetPivotActive(0.25f);
    animator->SetStabilizeFeet(true);
    EXPECT_EQ(animator->GetFeetPivotActive(), 0.25f);
    EXPECT_TRUE(animator->GetStabilizeFeet());
    EXPECT_EQ(animator->GetPivotWeight(), animator->GetEvaluationData().memory->m_PivotWeight);
}

TEST_F(AnimatorHumanoidTest, BoneIndicesFollowThePathHashesUpToTheFirstMissingOne)
{
    IAnimation* animation = GetIAnimation();
    ASSERT_NE(animation, nullptr);
    // 77 marks slots nobody has written, so the checks can tell an untouched entry from a real
    // node index.
    uint16_t out[3] = {77, 77, 77};
    const uint32_t none = 0;
    EXPECT_FALSE(animation->CalculateBoneIndices(*animator, &none, 1, out)); // real bones: not asked
    EXPECT_EQ(out[0], 77);

    DropTransformHierarchy();
    const kinemo::Skeleton& skeleton = Skeleton();
    ASSERT_GT(skeleton.m_Count, 5u);
    // The hashes are taken out of skeleton order so that the result has to be 3, 1, 5. An
    // implementation that numbered the bones by their place in the request would give 0, 1, 2.
    const uint32_t found[3] = {skeleton.m_ID[3], skeleton.m_ID[1], skeleton.m_ID[5]};
    EXPECT_TRUE(animation->CalculateBoneIndices(*animator, found, 3, out));
    EXPECT_EQ(std::vector<uint16_t>(out, out + 3), (std::vector<uint16_t>{3, 1, 5}));
    // An empty request succeeds, as there is no bone that could be missing.
    EXPECT_TRUE(animation->CalculateBoneIndices(*animator, found, 0, out));

    LogCapture capture;
    const uint32_t broken[3] = {skeleton.m_ID[2], 0xDEADBEEFu, skeleton.m_ID[4]};
    // The successful call above left 5 in this slot, so the marker is put back before checking
    // that the failing call doesn't reach it.
    out[2] = 77;
    EXPECT_FALSE(animation->CalculateBoneIndices(*animator, broken, 3, out));
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], IAnimation::kNoNode);
    EXPECT_EQ(out[2], 77); // the mapping stops at the missing bone
    // One message for the whole request, not one for each bone left without an index.
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(
        capture.Contains("The input bones do not match the skeleton of the Avatar(Body).\nPlease check if the "
                         "Avatar is generated in optimized mode"));
}

namespace
{
// Every transform below root with its path from root ("" for root itself).
void CollectPaths(Transform& transform, const std::string& path, std::vector<std::pair<std::string, Transform*>>& out)
{
    // Parents come before their children, so the first entry is the starting transform itself with
    // the empty path.
    out.emplace_back(path, &transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = *transform.GetChild(i);
        const std::string name = child.GetGameObject().GetName();
        // The slash is left out below the starting transform, giving "Hips" and then "Hips/Spine".
        // The avatar's path table uses the same form, so these paths can be hashed and looked up
        // in its skeleton.
        CollectPaths(child, path.empty() ? name : path + "/" + name, out);
    }
}

void ExpectSameMatrix(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m_Data[i], b.m_Data[i], tolerance) << what << " element " << i;
}

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b) // column-major, the long way
{
    Matrix4x4f out;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            double sum = 0.0;
            // Element (row, column) lies at column * 4 + row, so row 1 of column 3 is element 13
            // and the translation fills 12 to 14. Summing in double leaves one rounding to float
            // at the end.
            for (int k = 0; k < 4; ++k)
                sum += double(a.m_Data[k * 4 + row]) * double(b.m_Data[column * 4 + k]);
            out.m_Data[column * 4 + row] = float(sum);
        }
    return out;
}
}

TEST_F(AnimatorHumanoidTest, BeforeAnyPoseTheDefaultPoseStandsAtTheAnimator)
{
    DropTransformHierarchy();
    IAnimation* animation = GetIAnimation();
    // With no pose evaluated there is none to hand out, yet GetBoneMatrices below still succeeds,
    // working from the default pose.
    EXPECT_EQ(animation->GetGlobalSkeletonPose(*animator), nullptr);
    // A turn of 45 degrees about Y, 0.3827 being the sine of half the angle, together with a move.
    // The matrices must carry the animator's own place in the world, which an untouched root might
    // not show. The bone transforms still hang below root and follow it, so they supply the
    // expected values.
    root->SetPositionAndRotation(Vector3f(2, 0, 1), Normalize(Quaternionf(0, 0.38268343f, 0, 0.92387953f)));

    // Each skeleton node against the transform whose path it names.
    std::vector<std::pair<std::string, Transform*>> transforms;
    CollectPaths(*root, "", transforms);
    std::vector<uint16_t> nodes;
    std::vector<Transform*> expected;
    for (const auto& [path, transform] : transforms)
    {
        // The root's empty path goes by the hash 0. Transforms the skeleton doesn't know give a
        // negative node and are skipped, and the size check after the loop keeps the test from
        // passing on an almost empty list.
        const int32_t node = kinemo::SkeletonFindNode(&Skeleton(), path.empty() ? 0u : Crc32(path.c_str()));
        if (node < 0)
            continue;
        nodes.push_back(uint16_t(node));
        expected.push_back(transform);
    }
    ASSERT_GT(nodes.size(), 10u);
    std::vector<Matrix4x4f> out(nodes.size());
    ASSERT_TRUE(animation->GetBoneMatrices(*animator, nodes.data(), uint32_t(nodes.size()), out.data()));
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        Matrix4x4f world;
        // Position and rotation come from the scene but the scale is fixed at 1, so this
        // comparison holds for bones without scaling of their own.
        world.SetTRS(expected[i]->GetPosition(), expected[i]->GetRotation(), Vector3f(1, 1, 1));
        ExpectSameMatrix(out[i], world, 1e-5f, expected[i]->GetGameObject().GetName());
    }
}

TEST_F(AnimatorHumanoidTest, AnEvaluatedPoseGivesTheBoneAndSkinMatrices)
{
    DropTransformHierarchy();
    const EvaluationDataSet& data = animator->GetEvaluationData();
    // The test writes its pose straight into the animator's output and raises the ready flag by
    // hand, in place of a real evaluation. Nodes 1 and 2 are changed, hence the size check.
    kinemo::SkeletonPose& pose = *data.output->m_SkeletonPoseOutput;
    ASSERT_GE(pose.m_X.size, 3u);
    pose.m_X[1].t = kinemo::float4{1, 2, 3, 0};
    // The length is the square root of 8, so normalising gives 0.7071 for z and w, a quarter turn
    // about Z. The expected matrix below is built from just that.
    pose.m_X[1].q = kinemo::float4{0, 0, 2, 2}; // normalised on the way
    pose.m_X[1].s = kinemo::float4{1, 2, 1, 1};
    pose.m_X[2].t = kinemo::float4{-1, 0, 0.5f, 0};
    data.memory->m_SkeletonPoseOutputReady = true;

    IAnimation* animation = GetIAnimation();
    EXPECT_EQ(animation->GetGlobalSkeletonPose(*animator), &pose);
    const uint16_t nodes[2] = {1, 2};
    Matrix4x4f bones[2];
    ASSERT_TRUE(animation->GetBoneMatrices(*animator, nodes, 2, bones));
    Matrix4x4f first;
    first.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0.70710678f, 0.70710678f), Vector3f(1, 2, 1));
    ExpectSameMatrix(bones[0], first, 1e-6f, "node 1");
    // Node 2 keeps the x of -1 written above although node 1 stands at x = 1: the pose is already
    // global, and parents are not applied again.
    EXPECT_EQ(bones[1].m_Data[12], -1.0f);
    EXPECT_EQ(bones[1].m_Data[14], 0.5f);

    // The job: base x bone x bind pose, written over the output.
    Matrix4x4f bind[2];
    bind[0].SetTRS(Vector3f(0, -1, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    bind[1].SetTRS(Vector3f(0.5f, 0, 0), Normalize(Quaternionf(0.3f, 0, 0, 1)), Vector3f(2, 2, 2));
    Matrix4x4f skin[2];
    // The record is filled by position: pose, node indices, base matrix, count, bind poses,
    // output. The base matrix is a placeholder until the next line sets it, which has to happen
    // before the job runs.
    SkinMatricesJobRecord record{animation->GetGlobalSkeletonPose(*animator), nodes, Matrix4x4f(), 2, bind, skin};
    record.baseMatrix.SetTRS(Vector3f(0, 0, 4), Normalize(Quaternionf(0, 1, 0, 1)), Vector3f(1, 1, 1));
    EXPECT_EQ(animation->GetSkinMatricesJob()(&record), 0);
    // For the first bone the bind offset (0, -1, 0) is scaled to (0, -2, 0), turned to (2, 0, 0)
    // and moved to (3, 2, 3). The base then turns that to (3, 2, -3) and adds 4 to z, leaving (3,
    // 2, 1). Another order of factors would end elsewhere.
    for (int i = 0; i < 2; ++i)
        ExpectSameMatrix(skin[i], Product(record.baseMatrix, Product(bones[i], bind[i])), 1e-5f, "skin");
}

namespace
{
uint32_t IDOfPath(const Avatar& avatar, const std::string& path)
{
    // The table is keyed by hash, so finding a path means walking it. A result of 0 stands for no
    // match, and the caller checks for it before using the hash.
    for (const auto& [id, stored] : avatar.GetTOS())
        if (stored == path)
            return id;
    return 0;
}

std::vector<std::string> ChildNames(Transform& transform)
{
    std::vector<std::string> names;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        names.push_back(transform.GetChild(i)->GetGameObject().GetName());
    // Sorted so that the tests compare which children exist and not the order in which they were
    // attached.
    std::sort(names.begin(), names.end());
    return names;
}
}

TEST_F(AnimatorHumanoidTest, OptimisingKeepsExposedAndBusyBonesAndDeoptimisingRebuildsTheRest)
{
    Avatar& avatar = *animator->GetAvatar();
    // This reference serves just the setup. Optimising takes the hips out of the tree, so the test
    // looks them up afresh after the rebuild, while leftHand is exposed and stays the same object
    // throughout.
    Transform& hips = *FindRelativeTransformWithPath(*root, "Hips");
    Transform& leftHand = *FindTransformByNameRecursive(*root, "LeftHand");
    const InstanceID leftHandID = leftHand.GetInstanceID();
    const Vector3f handAt = leftHand.GetPosition();

    // A skinned skin object under the root, bound to two bones of the avatar.
    GameObject& skinObject = MakeGameObject("Skin");
    Transform& skin = TransformOf(skinObject);
    skin.SetParent(root);
    AddComponentsByNames(skinObject, {"SkinnedMeshRenderer"});
    SkinnedMeshRenderer& renderer =
        *static_cast<SkinnedMeshRenderer*>(skinObject.QueryComponentImplementation(kClassSkinnedMeshRenderer));
    Mesh& mesh = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(mesh.GetInstanceID());
    const uint32_t hipsID = IDOfPath(avatar, "Hips");
    const uint32_t spineID = IDOfPath(avatar, "Hips/Spine");
    ASSERT_NE(hipsID, 0u);
    ASSERT_NE(spineID, 0u);
    // The order of the hashes is the order of the renderer's bones after the rebuild: hips, spine,
    // then an empty slot for the hash that names no node. The slot is kept so that later bone
    // indices would not shift.
    mesh.GetBoneNameHashes().push_back(hipsID);
    mesh.GetBoneNameHashes().push_back(spineID);
    mesh.GetBoneNameHashes().push_back(0xDEADBEEFu); // no such node
    mesh.SetRootBoneNameHash(hipsID);
    renderer.SetMesh(&mesh);
    renderer.SetRootBone(&hips);

    // Without an animator, or with one lacking its avatar: nothing happens.
    GameObject& bare = MakeGameObject("Bare");
    OptimizeTransformHierarchy(bare, {});
    // This animator has its avatar and a whole hierarchy, so there is nothing to rebuild and the
    // flag stays true.
    DeoptimizeTransformHierarchy(*root->GetGameObjectPtr());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());

    // A name that matches no transform, like "Nowhere", doesn't stop the optimisation. LeftHand
    // moves up to sit directly under root and keeps its world position.
    OptimizeTransformHierarchy(root->GetGameObject(), {"LeftHand", "Nowhere"});
    EXPECT_FALSE(animator->GetHasTransformHierarchy());
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"LeftHand", "Skin"}));
    EXPECT_EQ(FindTransformByNameRecursive(*root, "Spine"), nullptr);
    EXPECT_EQ(leftHand.GetInstanceID(), leftHandID);
    EXPECT_NEAR(Magnitude(leftHand.GetPosition() - handAt), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(skin.GetPosition() - Vector3f(0, 1, 0)), 0.0f, 1e-5f); // at the root bone's place
    EXPECT_EQ(renderer.GetRootBone(), nullptr);
    EXPECT_TRUE(renderer.GetBones().empty());
    // If this call did its work again, the empty list would expose nothing and LeftHand would go.
    // That it stays shows the call ends early.
    OptimizeTransformHierarchy(root->GetGameObject(), {}); // already optimised
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"LeftHand", "Skin"}));

    DeoptimizeTransformHierarchy(root->GetGameObject());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    const kinemo::SkeletonPose& pose = *avatar.GetAvatarConstant()->m_DefaultPose;
    const kinemo::Skeleton& skeleton = *avatar.GetAvatarConstant()->m_AvatarSkeleton;
    // Node 0 is the root itself, which keeps its own place in the scene, so the comparison with
    // the default pose starts at 1.
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const std::string& path = avatar.GetTOS().at(skeleton.m_ID[i]);
        Transform* bone = FindRelativeTransformWithPath(*root, path.c_str());
        ASSERT_NE(bone, nullptr) << path;
        const Vector3f local = bone->GetLocalPosition();
        EXPECT_NEAR(local.x, pose.m_X[i].t.x, 1e-6f) << path;
        EXPECT_NEAR(local.y, pose.m_X[i].t.y, 1e-6f) << path;
        EXPECT_NEAR(local.z, pose.m_X[i].t.z, 1e-6f) << path;
    }
    Transform* rebuiltHand = FindTransformByNameRecursive(*root, "LeftHand");
    EXPECT_EQ(rebuiltHand->GetInstanceID(), leftHandID); // reused and moved back under its parent
    EXPECT_NE(rebuiltHand->GetParent(), root);
    // Root bone and bone list were empty while optimised. Both must now point to the rebuilt
    // transforms, which is why the lookups are repeated here.
    Transform* rebuiltHips = FindRelativeTransformWithPath(*root, "Hips");
    EXPECT_EQ(renderer.GetRootBone(), rebuiltHips);
    ASSERT_EQ(renderer.GetBones().size(), 3u);
    EXPECT_EQ(renderer.GetBones()[0].Resolve(), rebuiltHips);
    EXPECT_EQ(renderer.GetBones()[1].Resolve(), FindRelativeTransformWithPath(*root, "Hips/Spine"));
    EXPECT_TRUE(renderer.GetBones()[2].IsNull());
}

TEST_F(AnimatorHumanoidTest, HumanBonesFindTheirTransformsBoundOrExposed)
{
    const int leftHand = 17, leftFoot = 5, jaw = 23; // HumanTrait's numbering
    Transform* hand = FindTransformByNameRecursive(*root, "LeftHand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(animator->GetBoneTransform(leftHand), hand);
    EXPECT_EQ(animator->GetBoneTransform(leftFoot), FindTransformByNameRecursive(*root, "LeftFoot"));
    EXPECT_EQ(animator->GetBoneTransform(jaw), nullptr); // not mapped
    // An index outside the human bones gives null, just as a valid but unmapped bone does, so a
    // caller can't tell the two apart by the result.
    EXPECT_EQ(animator->GetBoneTransform(99), nullptr);
    EXPECT_TRUE(animator->IsBoneTransform(hand));
    EXPECT_FALSE(animator->IsBoneTransform(nullptr));
    EXPECT_EQ(animator->GetLeftFeetBottomHeight(), animator->GetAvatar()->GetLeftFeetBottomHeight());
    EXPECT_GT(animator->GetRightFeetBottomHeight(), 0.0f);

    // Optimised, only the exposed bones are left to find.
    OptimizeTransformHierarchy(root->GetGameObject(), {"LeftHand"});
    // The exposed hand is still the same Transform, so the pointer taken before optimising stays
    // good, while the foot no longer has a transform to return.
    EXPECT_EQ(animator->GetBoneTransform(leftHand), hand);
    EXPECT_TRUE(animator->IsBoneTransform(hand));
    EXPECT_EQ(animator->GetBoneTransform(leftFoot), nullptr);
}

TEST_F(AnimatorHumanoidTest, SamplingAClipWithoutCurvesStandsTheCharacterInItsDefaultPose)
{
    AnimationClip& empty =
        *static_cast<AnimationClip*>(ProduceObject(kClassAnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    empty.SetAnimationType(kGenericAnimationType);
    std::vector<std::pair<std::string, Transform*>> transforms;
    CollectPaths(*root, "", transforms);
    ASSERT_GT(transforms.size(), 10u);

    // Whatever pose the bones were left in, they come back to the same one.
    EXPECT_FALSE(animator->SampleClip(empty, 0.5f));
    std::vector<Quaternionf> standing;
    for (const auto& entry : transforms)
        standing.push_back(entry.second->GetLocalRotation());
    // With more than ten entries and the root listed first, the middle one is a bone below the
    // root.
    Transform& bent = *transforms[transforms.size() / 2].second;
    const Quaternionf bend = Normalize(Quaternionf(0.4f, 0.1f, 0.0f, 0.9f));
    bent.SetLocalRotation(bend);
    EXPECT_FALSE(animator->SampleClip(empty, 0.0f));
    // The limit asks for a turn of more than about 1.6 degrees away from the bend, so the loop
    // below can't pass just because the bone had been left alone.
    EXPECT_LT(std::fabs(Dot(bent.GetLocalRotation(), bend)), 1.0f - 1e-4f);
    for (size_t i = 0; i < transforms.size(); ++i)
        ExpectSameRotation(transforms[i].second->GetLocalRotation(), standing[i], transforms[i].first.c_str());
    // The character's own binding is untouched.
    EXPECT_TRUE(animator->IsHuman());
    // The clip was not entered in m_Made, so the test destroys it itself once the last sampling is
    // done.
    DestroyObject(&empty);
}
