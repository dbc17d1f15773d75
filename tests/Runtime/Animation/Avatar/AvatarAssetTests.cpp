// The avatar asset: defaults, replacing the constant, telling the users, and
// the stored form (defaults written for missing records, identity of
// write-read-write, the repaired node map, hostile constants refused).
#include <cstring>
#include "Runtime/Animation/Kinemo/ConstantCheck.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Animation/Avatar/AvatarTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SeededMutations.h"

namespace
{
using namespace kinemo;

// Builds avatar constants by hand or from the synthetic human, sends them through Write and Read,
// and compares what comes back. Constants from ChainConstant live in a scratch allocator, and
// SetAvatarConstant copies them into a block belonging to the avatar.
class AvatarAssetTest : public AvatarTest
{
protected:
    // Takes the avatar non-const because writing can change it: one without a constant is given a
    // default one on the way.
    static std::vector<uint8_t> Write(Avatar& avatar)
    {
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(avatar, bytes, 0);
        return bytes;
    }
    Avatar& Read(const std::vector<uint8_t>& bytes)
    {
        Avatar& avatar = MakeAvatar("read");
        // The three steps follow a load from disk, and the tests of refused and repaired constants
        // look at the avatar after all of them. The stored name replaces "read", so log messages
        // carry the name of the avatar that was written.
        DeserializeObjectFromBytes(avatar, bytes, 0);
        avatar.CheckConsistency();
        avatar.AwakeFromLoad(kDidLoadFromDisk);
        return avatar;
    }
    // A generic constant of nodeCount nodes in a chain, with root motion on the last.
    static AvatarConstant* ChainConstant(memory::Allocator& allocator, uint32_t nodeCount, bool rootMotion)
    {
        // Three nodes get the parents -1, 0, 1 and the IDs 1000, 1001, 1002, so a parent comes
        // before its child. With root motion a second, identical skeleton is made and the bone
        // index is 2; without it the index is -1. Zero nodes give an empty skeleton.
        Skeleton* skeleton = CreateSkeleton(nodeCount, 0, allocator);
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            skeleton->m_ID[i] = 1000 + i;
        }
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
        Skeleton* chain = rootMotion ? CreateSkeleton(nodeCount, 0, allocator) : nullptr;
        for (uint32_t i = 0; chain != nullptr && i < nodeCount; ++i)
        {
            chain->m_Node[i].m_ParentId = int32_t(i) - 1;
            chain->m_ID[i] = 1000 + i;
        }
        // One pose record fills two pose arguments, and the human is null, so the result is a
        // generic avatar. The records come from the given allocator, which has to outlive the
        // constant until it has been copied.
        AvatarConstant* constant = CreateAvatarConstant(skeleton, pose, pose, nullptr, chain,
                                                        rootMotion ? int32_t(nodeCount) - 1 : -1, xform(), allocator);
        if (chain != nullptr)
            constant->m_RootMotionSkeletonPose.Set(CreateSkeletonPose(*chain, allocator));
        return constant;
    }
};

TEST_F(AvatarAssetTest, NewAvatarAnswersDefaults)
{
    Avatar& avatar = MakeAvatar();
    EXPECT_FALSE(avatar.IsValid());
    EXPECT_FALSE(avatar.IsHuman());
    EXPECT_FALSE(avatar.HasRootMotion());
    // Without a constant the getters answer neutral values, so they can be called before IsValid:
    // scale 1, lengths 0, node index -1, and an identity rotation with w = 1.
    EXPECT_EQ(avatar.GetHumanScale(), 1.0f);
    EXPECT_EQ(avatar.GetLeftFeetBottomHeight(), 0.0f);
    EXPECT_EQ(avatar.GetHumanSkeletonNodeIndex(0), -1);
    EXPECT_EQ(avatar.GetAxisLength(0), 0.0f);
    EXPECT_EQ(avatar.GetPreRotation(3).w, 1.0f);
    EXPECT_EQ(avatar.GetLimitSign(3).x, 1.0f);
}

TEST_F(AvatarAssetTest, SettingTwiceFreesTheFirstBlockAndTellsUsersTwice)
{
    Avatar& avatar = MakeAvatar();
    AvatarUserProbe& first = MakeUser(avatar);
    AvatarUserProbe& second = MakeUser(avatar);
    memory::ChainedAllocator scratch(4096);
    AvatarConstant* small = ChainConstant(scratch, 2, false);
    AvatarConstant* large = ChainConstant(scratch, 40, true);
    avatar.SetAvatarConstant(*small, {{1u, "a"}});
    const uint32_t smallSize = avatar.GetAvatarSize();
    // The second constant differs in node count, root motion and path table, so anything left over
    // from the first would show in the checks below.
    avatar.SetAvatarConstant(*large, {{2u, "b"}, {3u, "b/c"}});
    EXPECT_EQ(first.heard, 2);
    EXPECT_EQ(second.heard, 2);
    EXPECT_GT(avatar.GetAvatarSize(), smallSize);
    EXPECT_EQ(avatar.GetTOS().size(), 2u);
    ASSERT_TRUE(avatar.IsValid());
    EXPECT_TRUE(avatar.HasRootMotion());
    EXPECT_FALSE(avatar.IsHuman());
    EXPECT_EQ(avatar.GetAvatarConstant()->m_AvatarSkeleton->m_Count, 40u);
    std::string error;
    // The copy is one block: every record lies inside it.
    const ConstantBlock block{avatar.GetAvatarConstant(), avatar.GetAvatarSize()};
    EXPECT_TRUE(CheckAvatarConstant(*avatar.GetAvatarConstant(), &block, error)) << error;
}

TEST_F(AvatarAssetTest, UsersUnlinkingInTheMessageSkipNobody)
{
    Avatar& avatar = MakeAvatar();
    AvatarUserProbe& a = MakeUser(avatar);
    AvatarUserProbe& b = MakeUser(avatar);
    AvatarUserProbe& c = MakeUser(avatar);
    AvatarUserProbe& d = MakeUser(avatar);
    // The message walks from the last user: c drops itself, b drops a, which is not visited then.
    c.onHeard = [&] { c.node.Unlink(); };
    // The visits go d, c, b. By then a is unlinked and hears nothing, so b and d are the two users
    // left at the end.
    b.onHeard = [&] { a.node.Unlink(); };
    memory::ChainedAllocator scratch(4096);
    avatar.SetAvatarConstant(*ChainConstant(scratch, 1, false), {});
    EXPECT_EQ(d.heard, 1);
    EXPECT_EQ(c.heard, 1);
    EXPECT_EQ(b.heard, 1);
    EXPECT_EQ(a.heard, 0);
    EXPECT_EQ(avatar.GetUsers().Count(), 2);
}

TEST_F(AvatarAssetTest, DestroyingTellsUsersAndUnlinksThem)
{
    Avatar& avatar = MakeAvatar();
    AvatarUserProbe& user = MakeUser(avatar);
    bool validWhenTold = false;
    // The callback runs for the set and again for the destruction, and the later answer overwrites
    // the earlier one. The final value therefore says that the constant was still there while the
    // users were told of the end.
    user.onHeard = [&] { validWhenTold = avatar.IsValid(); };
    memory::ChainedAllocator scratch(4096);
    avatar.SetAvatarConstant(*ChainConstant(scratch, 3, false), {});
    DestroyObject(&avatar);
    EXPECT_EQ(user.heard, 2);
    EXPECT_TRUE(validWhenTold);
    EXPECT_FALSE(user.node.IsLinked());
}

TEST_F(AvatarAssetTest, AvatarWithoutConstantWritesADefaultOne)
{
    Avatar& avatar = MakeAvatar();
    // Writing comes first on purpose, since it is what gives the avatar the constant examined
    // below.
    const std::vector<uint8_t> bytes = Write(avatar);
    ASSERT_TRUE(avatar.IsValid());
    const AvatarConstant& constant = *avatar.GetAvatarConstant();
    EXPECT_EQ(constant.m_RootMotionBoneIndex, -1);
    EXPECT_EQ(constant.m_RootMotionBoneX.q.w, 1.0f);
    ASSERT_FALSE(constant.m_Human.IsNull());
    EXPECT_EQ(constant.m_Human->m_Scale, 1.0f);
    EXPECT_EQ(constant.m_Human->m_HumanBoneIndex[5], -1);
    EXPECT_EQ(constant.m_Human->m_ArmTwist, 0.5f);
    // The human record exists but maps no bones, so a non-null m_Human alone doesn't make an
    // avatar human.
    EXPECT_FALSE(avatar.IsHuman());
    Avatar& read = Read(bytes);
    EXPECT_TRUE(read.IsValid());
    EXPECT_EQ(Write(read), bytes);
}

TEST_F(AvatarAssetTest, GenericAvatarReadsWithAnEmptyHuman)
{
    Avatar& avatar = MakeAvatar();
    memory::ChainedAllocator scratch(4096);
    // The paths are given with key 20 before 10 and come back with 10 first. The table is ordered
    // by key, which helps the second writing match the first byte for byte.
    avatar.SetAvatarConstant(*ChainConstant(scratch, 3, true), {{20u, "z"}, {10u, "y"}});
    const std::vector<uint8_t> bytes = Write(avatar);
    Avatar& read = Read(bytes);
    ASSERT_TRUE(read.IsValid());
    // The human was null when written but is an empty record after reading, so code for loaded
    // generic avatars has to ask IsHuman and not test the pointer.
    ASSERT_FALSE(read.GetAvatarConstant()->m_Human.IsNull());
    EXPECT_FALSE(read.IsHuman());
    EXPECT_TRUE(read.HasRootMotion());
    EXPECT_EQ(read.GetTOS(), avatar.GetTOS());
    EXPECT_EQ(read.GetTOS().begin()->first, 10u);
    EXPECT_EQ(Write(read), bytes);
}

TEST_F(AvatarAssetTest, EmptySkeletonReadsNullArrays)
{
    Avatar& avatar = MakeAvatar();
    memory::ChainedAllocator scratch(4096);
    avatar.SetAvatarConstant(*ChainConstant(scratch, 0, false), {});
    Avatar& read = Read(Write(avatar));
    ASSERT_TRUE(read.IsValid());
    const Skeleton& skeleton = *read.GetAvatarConstant()->m_AvatarSkeleton;
    EXPECT_EQ(skeleton.m_Count, 0u);
    // With a count of 0 the arrays come back null, so code has to look at m_Count before touching
    // the first element.
    EXPECT_TRUE(skeleton.m_Node.IsNull());
    EXPECT_TRUE(skeleton.m_ID.IsNull());
}

TEST_F(AvatarAssetTest, HumanAvatarRoundTripsByteForByte)
{
    GameObject& body = MakeHumanoid();
    Avatar& avatar = BuildHumanoidAvatar(body);
    ASSERT_TRUE(avatar.IsHuman());
    const std::vector<uint8_t> bytes = Write(avatar);
    Avatar& read = Read(bytes);
    ASSERT_TRUE(read.IsHuman());
    EXPECT_EQ(Write(read), bytes);
    EXPECT_FLOAT_EQ(read.GetHumanScale(), avatar.GetHumanScale());
    EXPECT_FLOAT_EQ(read.GetLeftFeetBottomHeight(), 0.08f);
    EXPECT_FLOAT_EQ(read.GetRightFeetBottomHeight(), 0.08f);
}

TEST_F(AvatarAssetTest, WrongLengthNodeMapIsRebuiltAfterLoading)
{
    GameObject& body = MakeHumanoid();
    Avatar& avatar = BuildHumanoidAvatar(body);
    ASSERT_TRUE(avatar.IsHuman());
    AvatarConstant& constant = *avatar.GetAvatarConstant();
    // Copied out before the next line shortens the array, because the expected values live in the
    // very constant being changed.
    const std::vector<int32_t> expected(constant.m_HumanSkeletonIndexArray.begin(), constant.m_HumanSkeletonIndexArray.end());
    constant.m_HumanSkeletonIndexArray.size = 3;
    Avatar& read = Read(Write(avatar));
    ASSERT_TRUE(read.IsHuman());
    const OffsetArray<int32_t>& repaired = read.GetAvatarConstant()->m_HumanSkeletonIndexArray;
    EXPECT_EQ(std::vector<int32_t>(repaired.begin(), repaired.end()), expected);
}

TEST_F(AvatarAssetTest, HostileConstantsReadAsInvalidWithAnError)
{
    // Each fault written by hand into an otherwise good chain.
    const std::vector<std::pair<const char*, std::function<void(AvatarConstant&)>>> faults = {
        {"parent", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[1].m_ParentId = 2; }},
        {"axes", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[1].m_AxesId = 0; }},
        {"root-motion", [](AvatarConstant& c) { c.m_RootMotionBoneIndex = 9; }},
        {"map", [](AvatarConstant& c) { c.m_RootMotionSkeletonIndexArray[1] = 7; }},
        {"human bone", [](AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[3] = 4; }},
    };
    for (const auto& [name, fault] : faults)
    {
        Avatar& avatar = MakeAvatar("hostile");
        memory::ChainedAllocator scratch(4096);
        AvatarConstant* constant = ChainConstant(scratch, 3, true);
        // The last fault needs a human record to write into. An empty one loads well by itself, as
        // the generic avatar test shows, so the refusal comes from the fault.
        Human* human = CreateHuman(nullptr, nullptr, 0, 0, scratch);
        constant->m_Human.Set(human);
        fault(*constant);
        avatar.SetAvatarConstant(*constant, {});
        const std::vector<uint8_t> bytes = Write(avatar);
        // Capturing starts after the write, so the message must come from reading, where the
        // constant is checked.
        LogCapture capture;
        Avatar& read = Read(bytes);
        EXPECT_FALSE(read.IsValid()) << name;
        EXPECT_TRUE(capture.Contains("Avatar 'hostile' has a broken constant")) << name;
    }
}

TEST_F(AvatarAssetTest, HumanWithoutARequiredBoneReadsAsInvalid)
{
    Avatar& avatar = BuildHumanoidAvatar(MakeHumanoid());
    // The human steps place the body by its upper legs and arms without asking for them.
    const_cast<AvatarConstant*>(avatar.GetAvatarConstant())->m_Human->m_HumanBoneIndex[kLeftUpperLeg] = -1;
    const std::vector<uint8_t> bytes = Write(avatar);
    LogCapture capture;
    Avatar& read = Read(bytes);
    EXPECT_FALSE(read.IsValid());
    EXPECT_TRUE(capture.Contains("(human bone 1 is required but names no node)"));
}

TEST_F(AvatarAssetTest, StoredSizeBeyondTheFileReservesNothing)
{
    Avatar& avatar = MakeAvatar();
    memory::ChainedAllocator scratch(4096);
    avatar.SetAvatarConstant(*ChainConstant(scratch, 3, false), {});
    std::vector<uint8_t> bytes = Write(avatar);
    // m_AvatarSize follows the name ("avatar", padded to 8) and its length.
    const uint32_t stored = avatar.GetAvatarSize();
    uint32_t atOffset = 0;
    // The length takes 4 bytes and the padded name 8, which puts the size at byte 12. The
    // comparison below stops the test if the layout moves, before the wrong bytes are overwritten.
    std::memcpy(&atOffset, bytes.data() + 12, 4);
    ASSERT_EQ(atOffset, stored);
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(bytes.data() + 12, &huge, 4);
    // The claimed size is 16 bytes short of 2 GiB, far more than the data holds. The avatar still
    // loads with its three nodes, so the result doesn't depend on that number.
    Avatar& read = Read(bytes);
    EXPECT_TRUE(read.IsValid());
    EXPECT_EQ(read.GetAvatarConstant()->m_AvatarSkeleton->m_Count, 3u);
}

TEST_F(AvatarAssetTest, MutatedStoredAvatarsLoadOrAreRefused)
{
    GameObject& body = MakeHumanoid();
    const std::vector<uint8_t> seed = Write(BuildHumanoidAvatar(body));
    // A fixed seed makes the 600 inputs the same in each run, so a failure can be repeated.
    std::mt19937 random(98);
    LogCapture capture;
    int refused = 0;
    for (int i = 0; i < 600; ++i)
    {
        const std::vector<uint8_t> input = MutateSeed(seed, random);
        Avatar& read = Read(input);
        if (!read.IsValid())
        {
            ++refused;
            DestroyObject(&read);
            // Read has just added this avatar as the last entry of m_Made. Destroying and removing
            // go together, in both branches, so that no entry for a destroyed avatar stays behind.
            m_Made.pop_back();
            continue;
        }
        // What loads is whole: every query answers from inside the constant
        // (the sanitizer run watches the reads).
        std::string error;
        ASSERT_TRUE(CheckAvatarConstant(*read.GetAvatarConstant(), nullptr, error)) << error;
        float sum = read.GetHumanScale() + read.GetLeftFeetBottomHeight();
        // The sum itself doesn't matter; it makes the queries read through the indices of each of
        // the 54 bones.
        for (int bone = 0; bone < 54; ++bone)
            sum += read.GetAxisLength(bone) + read.GetZYPostQ(bone, float4{0, 0, 0, 1}, float4{0.1f, 0, 0, 1}).w;
        (void)sum;
        DestroyObject(&read);
        m_Made.pop_back();
    }
    // At least one input has to be refused, or the run would have tested nothing but successful
    // loads.
    EXPECT_GT(refused, 0);
}
}
