// The avatar builder on synthetic humanoids: the skeleton and its path hashes,
// the human mapping, the fault messages, generic root motion, the root lookup
// and the human queries and tunings.
#include <cmath>
#include <zlib.h>
#include "Runtime/Animation/AvatarRoot.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Kinemo/HumanTraits.h"
#include "tests/Runtime/Animation/Avatar/AvatarTestSupport.h"

namespace
{
using namespace kinemo;

// Hashes the characters without a terminator, starting from zlib's initial value 0. Empty text
// therefore hashes to 0, which is the path hash the tests expect for the top-level node.
uint32_t Crc(const std::string& text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// A quaternion holds the sine and cosine of half the angle, so AxisAngle(1, 0.4f) gives about (0,
// 0.199, 0, 0.980). Axis 0 is x, 1 is y, and other values fall through to z.
float4 AxisAngle(int axis, float angle)
{
    float4 q{0.0f, 0.0f, 0.0f, std::cos(0.5f * angle)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(0.5f * angle);
    return q;
}

// Equal rotations (q and -q alike).
void ExpectSameRotation(const float4& a, const float4& b, float tolerance, const char* what)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and its
    // sign tells q from -q, hence the absolute value. The measure is flat near 1: a tolerance of
    // 1e-5 still lets through about 0.009 radians, or half a degree.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, tolerance)
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") against (" << b.x << ", " << b.y << ", " << b.z
        << ", " << b.w << ")";
}

class AvatarBuilderTest : public AvatarTest
{
protected:
    // Builds into a new avatar on every call and returns the builder's message, which the tests
    // expect to be empty on success. The tests pass type 3 for human avatars and type 2 for
    // generic ones.
    std::string Build(GameObject& body, const HumanDescription& description, int type = 3, bool restrict = true,
                      bool readPose = false)
    {
        Avatar& avatar = MakeAvatar("built");
        AvatarBuildOptions options;
        options.avatarType = type;
        options.restrictToSkeleton = restrict;
        options.readTransformPose = readPose;
        std::string message;
        AvatarBuilder::BuildAvatar(message, avatar, body, description, options);
        // Not an owner: MakeAvatar has noted the avatar in m_Made, so the pointer holds until
        // TearDown destroys it. The next Build points it at another avatar.
        m_Last = &avatar;
        return message;
    }
    // Matches on the human name, not on the transform name. The pointer goes into the
    // description's own list, so use it before that list grows or shrinks. Callers here
    // dereference it unchecked and must ask for a name that is in the list.
    static ::HumanBone* Find(HumanDescription& description, const char* humanName)
    {
        for (::HumanBone& bone : description.human)
            if (bone.humanName == humanName)
                return &bone;
        return nullptr;
    }
    Avatar* m_Last = nullptr;
};

TEST_F(AvatarBuilderTest, HumanoidBuildsWithPathHashIDs)
{
    GameObject& body = MakeHumanoid();
    Avatar& avatar = BuildHumanoidAvatar(body);
    ASSERT_TRUE(avatar.IsHuman());
    const AvatarConstant& constant = *avatar.GetAvatarConstant();
    const Skeleton& skeleton = *constant.m_AvatarSkeleton;
    // Body (top level, empty path) and the 20 bones.
    ASSERT_EQ(skeleton.m_Count, 21u);
    // Paths start below Body, so its own path is empty and hashes to 0, while "Hips" carries no
    // "Body/" prefix.
    EXPECT_EQ(skeleton.m_ID[0], 0u);
    EXPECT_EQ(skeleton.m_ID[1], Crc("Hips"));
    EXPECT_EQ(skeleton.m_ID[2], Crc("Hips/Spine"));
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        // The table maps a path hash back to its path. Hashing the found path again proves that
        // key and text belong together, not merely that the key exists.
        const auto entry = avatar.GetTOS().find(skeleton.m_ID[i]);
        ASSERT_NE(entry, avatar.GetTOS().end()) << i;
        EXPECT_EQ(Crc(entry->second), skeleton.m_ID[i]);
        const std::string& path = entry->second;
        const size_t slash = path.rfind('/');
        // The name ID is the hash of the last path segment: "Hips/Spine" is checked against the
        // hash of "Spine". A path without a slash is taken whole, so the top node's name ID is the
        // hash of the empty path and not of "Body".
        EXPECT_EQ(constant.m_SkeletonNameIDArray[i], Crc(slash == std::string::npos ? path : path.substr(slash + 1)));
    }
    // The human skeleton: the hips' parent, then the 20 bones; every bone mapped.
    const Human& human = *constant.m_Human;
    EXPECT_EQ(human.m_Skeleton->m_Count, 21u);
    for (const std::string& name : HumanoidBoneNames())
    {
        int bone = -1;
        // Turns the name into a body bone index by linear search; bone stays -1 when no name
        // matches, which the assertion below catches before the index is used.
        for (int b = 0; b < 24; ++b)
            bone = HumanTrait::GetBodyBoneName(b) == name ? b : bone;
        ASSERT_GE(bone, 0) << name;
        // Node 0 of the human skeleton is the hips' parent, so a mapped bone has to sit at 1 or
        // above.
        EXPECT_GE(avatar.GetHumanSkeletonNodeIndex(bone), 1) << name;
    }
    // The synthetic humanoid has no neck, yet the build succeeded: an unmapped optional bone reads
    // as -1 and is not a fault.
    EXPECT_EQ(avatar.GetHumanSkeletonNodeIndex(kNeck), -1);
    EXPECT_FALSE(human.m_HasLeftHand);
    EXPECT_TRUE(human.m_LeftHand.IsNull());
    // The index array leads from a human skeleton node to its avatar skeleton node; both sides
    // must carry the same path hash.
    for (uint32_t i = 0; i < human.m_Skeleton->m_Count; ++i)
        EXPECT_EQ(skeleton.m_ID[uint32_t(constant.m_HumanSkeletonIndexArray[i])], human.m_Skeleton->m_ID[i]);
    EXPECT_TRUE(HumanTrait::HasCollider(avatar, kChest));
    EXPECT_FALSE(HumanTrait::HasCollider(avatar, kNeck));
}

// Pins the wording of the refusals. Each case breaks a working description in one way, builds it,
// and expects both the exact message and an avatar that is not valid.
TEST_F(AvatarBuilderTest, FaultMessagesMatchExactly)
{
    GameObject& body = MakeHumanoid();
    const HumanDescription good = HumanoidDescription(body);
    struct Case
    {
        const char* what;
        std::function<void(HumanDescription&)> change;
        int type;
        const char* message;
    };
    // Two cases depend on the order of the description's human list: Head must be its fourth entry
    // (begin() + 3) and Spine its second (human[1]). Reordering the bones there makes these cases
    // break something else.
    const Case cases[] = {
        {"missing head", [](HumanDescription& d) { d.human.erase(d.human.begin() + 3); }, 3,
         "Required human bone 'Head' not found"},
        {"duplicate human bone",
         [](HumanDescription& d) {
             ::HumanBone extra = d.human[1];
             // This puts the Chest transform in use twice as well, but the expected message is the
             // one about the human bone, so that check has to win over the one for duplicate
             // transforms.
             extra.boneName = "Chest";
             d.human.push_back(extra);
         },
         3, "Found duplicate human bone 'Spine' with transform 'Chest' and 'Spine'"},
        {"duplicate transform", [](HumanDescription& d) { Find(d, "Chest")->boneName = "Spine"; }, 3,
         "Found duplicate transform 'Spine' for human bone 'Chest' and 'Spine'"},
        {"not an ancestor",
         [](HumanDescription& d) {
             // Swapping the two hands keeps every name unique and present, so that just the
             // ancestry check can object: RightHand does not lie below LeftLowerArm.
             Find(d, "LeftHand")->boneName = "RightHand";
             Find(d, "RightHand")->boneName = "LeftHand";
         },
         3, "Transform 'LeftLowerArm' is not an ancestor of 'RightHand'"},
        {"hips transform", [](HumanDescription& d) { Find(d, "Hips")->boneName = "Pelvis"; }, 3,
         "Transform 'Pelvis' for human bone 'Hips' not found"},
        {"hips at the top", [](HumanDescription& d) { Find(d, "Hips")->boneName = "Body"; }, 3,
         "Hips bone 'Body' must have a parent"},
        {"hips parent left out", [](HumanDescription& d) { d.skeleton.erase(d.skeleton.begin()); }, 3,
         "Hips bone parent 'Body' must be included in the HumanDescription Skeleton"},
        {"unknown root motion", [](HumanDescription& d) { d.rootMotionBoneName = "Tail"; }, 2,
         "Cannot find root motion transform 'Tail'"},
    };
    for (const Case& c : cases)
    {
        // A fresh copy per case keeps one case's damage out of the next.
        HumanDescription description = good;
        c.change(description);
        // The prefix names the game object, "Body", and not the avatar, which Build calls "built".
        EXPECT_EQ(Build(body, description, c.type), std::string("AvatarBuilder 'Body': ") + c.message) << c.what;
        EXPECT_FALSE(m_Last->IsValid()) << c.what;
    }
}

TEST_F(AvatarBuilderTest, HipsWithoutCollectedParentFromDuplicateNamesIsRefused)
{
    GameObject& body = MakeHumanoid();
    // Taken before the stray transforms are made, because the description lists the transforms it
    // finds; taken later, it would include "Stray" and the case would be lost.
    const HumanDescription description = HumanoidDescription(body);
    // A second "Hips" below a transform the skeleton list leaves out, after the real one.
    Transform& stray = MakeChild(TransformOf(body), "Stray", Vector3f(0.0f, 0.0f, 0.0f));
    MakeChild(stray, "Hips", Vector3f(0.0f, 2.0f, 0.0f));
    // The real Hips does have a listed parent, Body. The refusal comes from the second transform
    // of that name, whose parent "Stray" is not in the skeleton list.
    EXPECT_EQ(Build(body, description), "AvatarBuilder 'Body': Hips bone 'Hips' must have a parent");
    EXPECT_FALSE(m_Last->IsValid());
}

TEST_F(AvatarBuilderTest, GenericAvatarCarriesTheRootMotionChain)
{
    GameObject& body = MakeHumanoid();
    HumanDescription description;
    description.rootMotionBoneName = "Spine";
    // The description has no skeleton list here, so restricting to it is turned off and the pose
    // is read from the transforms instead.
    ASSERT_EQ(Build(body, description, 2, false, true), "");
    Avatar& avatar = *m_Last;
    EXPECT_FALSE(avatar.IsHuman());
    ASSERT_TRUE(avatar.HasRootMotion());
    const AvatarConstant& constant = *avatar.GetAvatarConstant();
    // Body is node 0, Hips 1 and Spine 2. The chain runs from the top down to the root motion
    // bone, which makes three nodes with the bone last.
    EXPECT_EQ(constant.m_RootMotionBoneIndex, 2);
    const Skeleton& chain = *constant.m_RootMotionSkeleton;
    ASSERT_EQ(chain.m_Count, 3u);
    EXPECT_EQ(chain.m_ID[2], Crc("Hips/Spine"));
    EXPECT_EQ(chain.m_Node[2].m_ParentId, 1);
    // The bone's transform is accumulated along the chain: 0 for Body, 1 for Hips and 0.1 for
    // Spine give 1.1. The chain's pose keeps local values, so the same node reads 0.1 there.
    EXPECT_NEAR(constant.m_RootMotionBoneX.t.y, 1.1f, 1e-6f);
    ASSERT_EQ(constant.m_RootMotionSkeletonPose->m_X.size, 3u);
    EXPECT_NEAR(constant.m_RootMotionSkeletonPose->m_X[2].t.y, 0.1f, 1e-6f);
    // No name: no root motion.
    ASSERT_EQ(Build(body, HumanDescription(), 2, false), "");
    EXPECT_FALSE(m_Last->HasRootMotion());
}

// The avatar is built from one humanoid and looked up in another, so the match has to come from
// the hierarchy's names and not from the objects themselves.
TEST_F(AvatarBuilderTest, RootLookupFindsTheModelUnderAnEmptyChild)
{
    GameObject& body = MakeHumanoid();
    Avatar& avatar = BuildHumanoidAvatar(body);
    const AvatarConstant& constant = *avatar.GetAvatarConstant();
    GameObject& rig = MakeGameObject("Rig");
    GameObject& holder = MakeHumanoid(BodyShape(), "Holder");
    TransformOf(holder).SetParent(&TransformOf(rig));
    const uint32_t* names = constant.m_SkeletonNameIDArray.begin();
    const uint32_t nameCount = constant.m_SkeletonNameIDArray.size;
    // Three outcomes: from Rig the lookup descends to Holder, although neither name occurs in the
    // skeleton; from the model itself it returns the starting transform; with no matching bones
    // below, it returns null.
    EXPECT_EQ(FindAvatarRoot(*constant.m_AvatarSkeleton, names, nameCount, TransformOf(rig), true), &TransformOf(holder));
    EXPECT_EQ(FindAvatarRoot(*constant.m_AvatarSkeleton, names, nameCount, TransformOf(body), true), &TransformOf(body));
    GameObject& other = MakeGameObject("Other");
    MakeChild(MakeChild(TransformOf(other), "Tail", Vector3f(0.0f, 0.0f, 0.0f)), "Tip", Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(FindAvatarRoot(*constant.m_AvatarSkeleton, names, nameCount, TransformOf(other), true), nullptr);
    // By names: the hips is the one direct child of Holder that the skeleton names.
    EXPECT_EQ(CountNameMatches(TransformOf(holder), *constant.m_AvatarSkeleton, names, nameCount), 1);
}

TEST_F(AvatarBuilderTest, ZYPostRotationDropsTheRoll)
{
    GameObject& body = MakeHumanoid();
    Avatar& avatar = BuildHumanoidAvatar(body);
    const Skeleton& skeleton = *avatar.GetAvatarConstant()->m_Human->m_Skeleton;
    // A writable reference into the avatar's own constant. The loop below changes the type and
    // limits through it, and the queries on the avatar then see them without a rebuild.
    Axes& axes =
        skeleton.m_AxesArray[uint32_t(skeleton.m_Node[uint32_t(avatar.GetHumanSkeletonNodeIndex(kLeftUpperArm))].m_AxesId)];
    const float4 pre = axes.m_PreQ, post = axes.m_PostQ;
    const float4 parent = QuatNormalize(float4{0.1f, 0.2f, -0.3f, 0.9f});
    // Composes a global rotation as parent * pre * r * inverse(post), so r is the joint's own
    // rotation in its axes' frame. The query has to undo post and take out the part of r about x.
    auto posed = [&](const float4& r) { return QuatMul(QuatMul(QuatMul(parent, pre), r), QuatConj(post)); };
    // A turn about y is swing and has to survive unchanged, leaving parent * pre * r. A turn about
    // x is pure roll and has to vanish, leaving parent * pre.
    const struct
    {
        const char* what;
        uint32_t type;
        float limit;
        float4 r;
        float4 expected;
    } cases[] = {
        {"type 2, swing only", 2, 1.0f, AxisAngle(1, 0.4f), QuatMul(QuatMul(parent, pre), AxisAngle(1, 0.4f))},
        {"roll only", 2, 1.0f, AxisAngle(0, 0.3f), QuatMul(parent, pre)},
        {"type 1, roll only", 1, 1.0f, AxisAngle(0, -0.6f), QuatMul(parent, pre)},
        {"type 3, wide limits", 3, 100.0f, AxisAngle(1, 0.5f), QuatMul(QuatMul(parent, pre), AxisAngle(1, 0.5f))},
    };
    for (const auto& c : cases)
    {
        axes.m_Type = c.type;
        axes.m_Limit.m_Min = float4{-c.limit, -c.limit, -c.limit, 0.0f};
        axes.m_Limit.m_Max = float4{c.limit, c.limit, c.limit, 0.0f};
        ExpectSameRotation(avatar.GetZYPostQ(kLeftUpperArm, parent, QuatNormalize(posed(c.r))), QuatNormalize(c.expected), 1e-5f,
                           c.what);
    }
    // Zero muscle values mean no roll, so the result is the identity.
    ExpectSameRotation(avatar.GetZYRoll(kLeftUpperArm, float4{}), float4{0.0f, 0.0f, 0.0f, 1.0f}, 1e-7f, "no muscles");
    // The neck is unmapped and its node index is -1; the query has to answer with the identity
    // rather than index the skeleton with it.
    ExpectSameRotation(avatar.GetZYPostQ(kNeck, parent, parent), float4{0.0f, 0.0f, 0.0f, 1.0f}, 1e-7f, "no bone");
}

TEST_F(AvatarBuilderTest, MuscleRangesAndParametersTuneInPlace)
{
    GameObject& body = MakeHumanoid();
    Avatar& avatar = BuildHumanoidAvatar(body);
    const Skeleton& skeleton = *avatar.GetAvatarConstant()->m_Human->m_Skeleton;
    const Axes& axes =
        skeleton.m_AxesArray[uint32_t(skeleton.m_Node[uint32_t(avatar.GetHumanSkeletonNodeIndex(kLeftLowerLeg))].m_AxesId)];
    // A copy, whereas axes refers to the live data and changes with the call below.
    const Limit before = axes.m_Limit;
    // Takes degrees and stores radians: 90 becomes 1.5707964. Muscle 21 drives the lower leg's z
    // limit, and the x and y limits must keep their values exactly.
    avatar.SetMuscleMinMax(21, -90.0f, 90.0f);
    EXPECT_NEAR(axes.m_Limit.m_Min.z, -1.5707964f, 1e-6f);
    EXPECT_NEAR(axes.m_Limit.m_Max.z, 1.5707964f, 1e-6f);
    EXPECT_EQ(axes.m_Limit.m_Min.x, before.m_Min.x);
    EXPECT_EQ(axes.m_Limit.m_Max.y, before.m_Max.y);
    const Human& human = *avatar.GetAvatarConstant()->m_Human;
    avatar.SetParameter(0, 0.3f);
    avatar.SetParameter(6, 0.1f);
    // An index past the last parameter checked here: the 9.0 must not end up in a neighbouring
    // field, so the leg stretch has to stay at 0.05.
    avatar.SetParameter(7, 9.0f);
    EXPECT_EQ(human.m_ArmTwist, 0.3f);
    EXPECT_EQ(human.m_FeetSpacing, 0.1f);
    EXPECT_EQ(human.m_LegStretch, 0.05f);
    // For the foot, the axis length doubles as the height of the foot's bottom.
    EXPECT_EQ(avatar.GetAxisLength(kLeftFoot), avatar.GetLeftFeetBottomHeight());
    EXPECT_EQ(avatar.GetLimitSign(kNeck).x, 1.0f);
}
}
