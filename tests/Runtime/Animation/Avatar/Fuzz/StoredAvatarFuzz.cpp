// The avatar's stored form under arbitrary bytes.
#include "tests/Runtime/Animation/Avatar/Fuzz/StoredAvatarFuzz.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include "Runtime/Animation/Kinemo/ConstantCheck.h"
#include "Runtime/Animation/Kinemo/HumanSteps.h"
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Animation/Avatar/HumanoidBuild.h"
#include "tests/Support/BytePatches.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/SilentLog.h"

namespace
{
using namespace kinemo;

// Both the base that patches apply to and the mark that set-up has run: a non-empty form makes the
// next initialise call return at once.
std::vector<uint8_t> g_Humanoid;
std::vector<uint8_t> g_Generic;
std::vector<uint8_t> g_Default;

// Leaves the avatar unawoken; for an input, that has to wait until its bytes have been read.
Avatar& NewAvatar()
{
    Avatar& avatar = *static_cast<Avatar*>(ProduceObject(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    avatar.SetName("fuzz");
    return avatar;
}

std::vector<uint8_t> Stored(Avatar& avatar)
{
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(avatar, bytes, 0);
    return bytes;
}

// Asks every bone index from 0 to 53, mapped or not, so the answers for absent bones are covered
// too. The volatile sum keeps the calls from being optimised away.
void Query(Avatar& avatar)
{
    const float4 parent{0.1f, 0.2f, 0.3f, 0.9f};
    volatile float sum = avatar.GetHumanScale() + avatar.GetLeftFeetBottomHeight() + avatar.GetRightFeetBottomHeight();
    for (int bone = 0; bone < 54; ++bone)
    {
        sum = sum + avatar.GetAxisLength(bone) + avatar.GetPreRotation(bone).w + avatar.GetPostRotation(bone).w +
              avatar.GetLimitSign(bone).x + avatar.GetZYPostQ(bone, parent, parent).w + avatar.GetZYRoll(bone, parent).w;
    }
}

// One frame of the human steps, as an animator runs them after its layers: a
// pose of every muscle, a moved root and all four goals weighted.
void StepHuman(const AvatarConstant& constant)
{
    // Everything below lives in this local allocator, which starts with 16384 bytes; nothing made
    // here may be kept past the function.
    memory::ChainedAllocator allocator(1 << 14);
    AvatarInput* input = CreateAvatarInput(&constant, allocator);
    AvatarMemory* memory = CreateAvatarMemory(&constant, allocator);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(constant, allocator);
    AvatarOutput* output = CreateAvatarOutput(constant, true, allocator);
    // An avatar without a human part may have no human pose to fill; the steps below still run for
    // it.
    if (output->m_HumanPoseOutput != nullptr)
    {
        HumanPose& pose = *output->m_HumanPoseOutput;
        InitHumanPose(pose);
        // A sine over the muscle index gives a mix of signs and sizes within 0.6 of zero, so
        // neighbouring muscles differ.
        for (uint32_t m = 0; m < kBodyDoFCount; ++m)
            pose.m_DoFArray[m] = 0.6f * std::sin(1.7f * float(m));
        pose.m_RootX.t = float4{0.1f, 1.0f, -0.2f, 0.0f};
        for (uint32_t goal = 0; goal < kHumanGoalCount; ++goal)
        {
            // Odd goals go to x = 0.2 and even ones to -0.2; the first two sit low at 0.1 and the
            // rest at 1.2. Goal 3 is thus at (0.2, 1.2, 0.3).
            pose.m_GoalArray[goal].m_X.t = float4{goal % 2 ? 0.2f : -0.2f, goal < 2 ? 0.1f : 1.2f, 0.3f, 0.0f};
            pose.m_GoalArray[goal].m_WeightT = 1.0f;
            pose.m_GoalArray[goal].m_WeightR = 0.5f;
        }
        pose.m_LookAtPosition = float4{0.0f, 1.6f, 2.0f, 0.0f};
        pose.m_LookAtWeight = float4{1.0f, 0.5f, 0.8f, 0.5f};
        *output->m_HumanPoseBaseOutput = pose;
    }
    ControllerConstant controller;
    // Just the layer count is filled in. A step that begins to read a layer's contents would need
    // a real one here.
    controller.m_LayerArray.size = 1;
    workspace->m_IKOnFeet = true;
    // The order matters: retargeting prepares the human pose, the goals are then solved on it, and
    // the last step carries the result over to the avatar's skeleton.
    RetargetHumanPose(constant, *input, *output, *memory, *workspace, &controller);
    ApplyHumanIK(constant, *input, *output, *memory, *workspace, &controller);
    WriteHumanToAvatarPose(constant, *input, *output, *memory, *workspace);
    // Both are checked, since a constant may come without a skeleton, and the output without a
    // pose for it.
    if (!constant.m_AvatarSkeleton.IsNull() && output->m_SkeletonPoseOutput != nullptr)
    {
        SkeletonPose* global = CreateSkeletonPose(*constant.m_AvatarSkeleton, allocator);
        SkeletonPoseLocalToGlobal(*constant.m_AvatarSkeleton, *output->m_SkeletonPoseOutput, *global);
        DestroySkeletonPose(global, allocator);
    }
    // Released in the reverse order of creation, while the allocator they came from is still
    // alive.
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarInput(input, allocator);
}
}

void FuzzStoredAvatarInitialize()
{
    if (!g_Humanoid.empty())
        return;
    if (!InitializeEngineOnce(EngineOptions()))
        abort();
    SilenceEngineLog();
    std::vector<InstanceID> made;
    GameObject& body = MakeHumanoidHierarchy(BodyShape(), "Body", made);
    Avatar& human = NewAvatar();
    // A seed that fails to build would leave the run testing nothing, so set-up aborts instead of
    // going on.
    if (!BuildHumanoidInto(human, body).empty() || !human.IsHuman())
        abort();
    g_Humanoid = Stored(human);
    Avatar& generic = NewAvatar();
    AvatarBuildOptions options;
    // Type 2 asks for a generic avatar; with "Spine" as root motion bone, its stored form has the
    // root motion chain that the human one is not asked for.
    options.avatarType = 2;
    HumanDescription rootMotion;
    rootMotion.rootMotionBoneName = "Spine";
    std::string message;
    AvatarBuilder::BuildAvatar(message, generic, body, rootMotion, options);
    if (!message.empty() || !generic.IsValid())
        abort();
    g_Generic = Stored(generic);
    Avatar& empty = NewAvatar();
    g_Default = Stored(empty);
    // The stored bytes are what later inputs need, so the avatars and the scene can go once these
    // are taken.
    DestroyObject(&human);
    DestroyObject(&generic);
    DestroyObject(&empty);
    DestroyObjectHighLevel(&body, true);
}

void FuzzStoredAvatarOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredAvatarInitialize();
    if (size == 0)
        return;
    const std::vector<uint8_t> bytes =
        data[0] % 2 == 0 ? PatchedBytes(g_Humanoid, data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    Avatar& avatar = NewAvatar();
    DeserializeObjectFromBytes(avatar, bytes, 0);
    // Runs after reading and before waking, so the avatar is awoken with its fields already
    // brought into line.
    avatar.CheckConsistency();
    avatar.AwakeFromLoad(kDidLoadFromDisk);
    // Arbitrary bytes may well leave the avatar without a usable constant. That is an accepted
    // outcome, and such an avatar is just written back and destroyed.
    if (avatar.IsValid())
    {
        std::string error;
        // The property under test: an avatar that calls itself valid must also pass the full check
        // of its constant. Aborting is how a breach is reported to the fuzzer.
        if (!CheckAvatarConstant(*avatar.GetAvatarConstant(), nullptr, error))
            abort();
        Query(avatar);
        StepHuman(*avatar.GetAvatarConstant());
    }
    // Done for refused avatars as well, since they too must be writable.
    std::vector<uint8_t> written;
    SerializeObjectToBytes(avatar, written, 0);
    DestroyObject(&avatar);
}

std::vector<std::vector<uint8_t>> StoredAvatarFuzzSeeds()
{
    FuzzStoredAvatarInitialize();
    // The patching seed puts the humanoid's first byte back in its place.
    std::vector<std::vector<uint8_t>> seeds = {{0, 0, 0, g_Humanoid[0]}, g_Generic, g_Default, g_Humanoid};
    // Skips the first seed, which already starts with the even byte for patching; the odd byte put
    // before the others marks them as complete stored forms.
    for (size_t i = 1; i < seeds.size(); ++i)
        seeds[i].insert(seeds[i].begin(), 1);
    return seeds;
}
