// The avatar asset: its constant's block, users, stored form and human queries.
#include "Runtime/Animation/Avatar.h"

#include <type_traits>
#include <vector>
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Kinemo/ConstantCheck.h"
#include "Runtime/Animation/Kinemo/HumanTraits.h"
#include "Runtime/Animation/Kinemo/MuscleSpace.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "Runtime/Animation/StoredConstantSize.h"
#include "Runtime/Animation/StoredStringTable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Used for the avatar's own allocator and for the scratch one that describes the type tree.
const uint32_t kAvatarBlockSize = 4096;

// The human steps place the body through the required bones without asking
// whether they are mapped: a stored human lacking one is not an avatar to play.
bool HasEveryRequiredBone(const kinemo::AvatarConstant& constant, std::string& error)
{
    if (!constant.IsHuman())
        return true;
    for (uint32_t bone = 0; bone < kinemo::kHumanBoneCount; ++bone)
    {
        // A negative index means that the bone names no skeleton node. Optional bones may be
        // unmapped, and generic avatars skip the check altogether.
        if (kinemo::human::RequiredBone(bone) && constant.m_Human->m_HumanBoneIndex[bone] < 0)
        {
            error = "human bone " + std::to_string(bone) + " is required but names no node";
            return false;
        }
    }
    return true;
}

kinemo::AvatarConstant* NewDefaultConstant(kinemo::memory::Allocator& allocator)
{
    // Zero and null everywhere, no root motion, the identity root-motion transform.
    return kinemo::NewInAllocator<kinemo::AvatarConstant>(allocator, 16);
}
}

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_AvatarAllocator(kAvatarBlockSize)
{
}

Avatar::~Avatar()
{
    // Users drop or rebuild their binding while the constant is still whole.
    SendMessageToUsers(m_AvatarUsers, kOnDidModifyAvatar);
    m_AvatarUsers.Clear();
    m_TOS.clear();
    ResetConstant();
}

void Avatar::ResetConstant()
{
    // The constant lives inside this allocator, so emptying it and clearing the pointer belong
    // together. Any pointer handed out into the constant, such as bone axes, is dead afterwards.
    m_AvatarAllocator.Reset();
    m_Avatar = nullptr;
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have dropped a broken constant by now, so users that rebuild here must be ready
    // to find none.
    SendMessageToUsers(m_AvatarUsers, kOnDidModifyAvatar);
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsHuman())
        return;
    // The index array maps each human skeleton node to its node in the avatar skeleton, so it
    // needs one entry per human node. A matching size is taken as already built; an array of 0
    // entries for a 20-node human is replaced by one of 20.
    const kinemo::Skeleton& human = *m_Avatar->m_Human->m_Skeleton;
    kinemo::OffsetArray<int32_t>& indices = m_Avatar->m_HumanSkeletonIndexArray;
    if (indices.size == human.m_Count)
        return;
    // The old array stays in the allocator until it is emptied.
    indices.size = human.m_Count;
    indices.data.Set(kinemo::NewArrayInAllocator<int32_t>(m_AvatarAllocator, human.m_Count, 4));
    if (indices.data.IsNull())
    {
        // With no memory, the size goes back to zero so that it never promises entries behind a
        // null pointer.
        indices.size = 0;
        return;
    }
    kinemo::SkeletonBuildIndexArray(indices.begin(), human, *m_Avatar->m_AvatarSkeleton);
}

void Avatar::SetAvatarConstant(const kinemo::AvatarConstant& constant, const TOSMap& tos)
{
    // The allocator is emptied before the copy is made, so the constant passed in must not be this
    // avatar's own. The path map may be, which is why it is compared by address before assigning.
    ResetConstant();
    m_Avatar = kinemo::CopyBlob(constant, m_AvatarAllocator, m_AvatarSize);
    if (&tos != &m_TOS)
        m_TOS = tos;
    SendMessageToUsers(m_AvatarUsers, kOnDidModifyAvatar);
}

void Avatar::ValidateLoadedConstant(bool malformed)
{
    if (m_Avatar == nullptr)
        return;
    // Runs before the check so that a rebuilt index array is checked along with the rest.
    CheckConsistency();
    // A malformed read fills the error at once, which skips both checks and goes straight to the
    // report. After a failure the avatar stays loaded but has no constant, and queries that need a
    // human return their defaults.
    std::string error = malformed ? "a stored count does not match its array" : "";
    if (error.empty() && kinemo::CheckAvatarConstant(*m_Avatar, nullptr, error) && HasEveryRequiredBone(*m_Avatar, error))
        return;
    ErrorStringObject("Avatar '" + std::string(GetName()) + "' has a broken constant (" + error + "); it is not valid.",
                      GetInstanceID());
    ResetConstant();
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    // Reading and writing handle the real constant, and type tree generation a scratch one.
    // Reference remapping does neither and stops after the size.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        const bool malformed = TransferOwnedConstant(transfer, m_Avatar, m_AvatarSize, m_AvatarAllocator, "m_Avatar",
                                                     &NewDefaultConstant, &kinemo::EnsureAvatarDefaultRecords);
        // The path map is stored through a table type, converted on the way out and back into a
        // map after reading.
        StoredStringTable table = StoredStringTable::From(m_TOS);
        transfer.Transfer(table, "m_TOS");
        if constexpr (TransferFunction::IsReading())
        {
            m_TOS = table.ToMap();
            ValidateLoadedConstant(malformed);
        }
    }
    else if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // Type tree: described on a scratch default.
        kinemo::memory::ChainedAllocator scratchAllocator(kAvatarBlockSize);
        // While the scope lasts, arrays made by the transfer come from the scratch allocator, so
        // describing the layout leaves m_Avatar and its memory untouched.
        kinemo::TransferAllocatorScope scope(scratchAllocator);
        kinemo::AvatarConstant* scratch = NewDefaultConstant(scratchAllocator);
        kinemo::EnsureAvatarDefaultRecords(*scratch, scratchAllocator);
        transfer.Transfer(*scratch, "m_Avatar");
        StoredStringTable table;
        transfer.Transfer(table, "m_TOS");
    }
}

// A generic avatar answers 1, which leaves anything multiplied by the scale unchanged.
float Avatar::GetHumanScale() const { return IsHuman() ? m_Avatar->m_Human->m_Scale : 1.0f; }

float Avatar::GetLeftFeetBottomHeight() const
{
    return IsHuman() ? kinemo::human::GetFootLength(*m_Avatar->m_Human, true) : 0.0f;
}

float Avatar::GetRightFeetBottomHeight() const
{
    return IsHuman() ? kinemo::human::GetFootLength(*m_Avatar->m_Human, false) : 0.0f;
}

// Bones are numbered body first, then left hand, then right hand. With 25 body and 15 hand bones,
// say, bone 42 is past 40 and so belongs to the right hand, at index (42 - 25) % 15 = 2. A bone
// out of range, a generic avatar or an absent hand gives -1.
int Avatar::GetHumanSkeletonNodeIndex(int bone) const
{
    if (bone < 0 || bone >= HumanTrait::kBoneCount || !IsHuman())
        return -1;
    const kinemo::Human& human = *m_Avatar->m_Human;
    const int body = int(kinemo::kHumanBoneCount), fingers = int(kinemo::kHandBoneCount);
    if (bone < body)
        return human.m_HumanBoneIndex[uint32_t(bone)];
    const kinemo::Hand* hand = bone < body + fingers ? human.m_LeftHand.Get() : human.m_RightHand.Get();
    return hand != nullptr ? hand->m_HandBoneIndex[uint32_t((bone - body) % fingers)] : -1;
}

// Null covers an unmapped bone, a node outside the skeleton and a node without axes. The pointer
// leads into the live constant, and SetMuscleMinMax relies on that to change the limits in place.
kinemo::Axes* Avatar::GetHumanBoneAxes(int bone) const
{
    const int node = GetHumanSkeletonNodeIndex(bone);
    if (node < 0)
        return nullptr;
    kinemo::Skeleton& skeleton = *m_Avatar->m_Human->m_Skeleton;
    if (uint32_t(node) >= skeleton.m_Count)
        return nullptr;
    const int32_t axes = skeleton.m_Node[uint32_t(node)].m_AxesId;
    return axes >= 0 && uint32_t(axes) < skeleton.m_AxesArray.size ? &skeleton.m_AxesArray[uint32_t(axes)] : nullptr;
}

float Avatar::GetAxisLength(int bone) const
{
    const kinemo::Axes* axes = GetHumanBoneAxes(bone);
    return axes != nullptr ? axes->m_Length : 0.0f;
}

kinemo::float4 Avatar::GetPreRotation(int bone) const
{
    const kinemo::Axes* axes = GetHumanBoneAxes(bone);
    // Without axes the answer is the identity rotation, so callers can multiply by it regardless.
    return axes != nullptr ? kinemo::QuatNormalize(axes->m_PreQ) : kinemo::float4{0.0f, 0.0f, 0.0f, 1.0f};
}

kinemo::float4 Avatar::GetPostRotation(int bone) const
{
    const kinemo::Axes* axes = GetHumanBoneAxes(bone);
    return axes != nullptr ? kinemo::QuatNormalize(axes->m_PostQ) : kinemo::float4{0.0f, 0.0f, 0.0f, 1.0f};
}

kinemo::float4 Avatar::GetLimitSign(int bone) const
{
    const kinemo::Axes* axes = GetHumanBoneAxes(bone);
    // Signs of 1 flip nothing, which makes them the neutral answer for a bone without axes.
    return axes != nullptr ? kinemo::float4{axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z, 0.0f}
                           : kinemo::float4{1.0f, 1.0f, 1.0f, 0.0f};
}

kinemo::float4 Avatar::GetZYPostQ(int bone, const kinemo::float4& parentQ, const kinemo::float4& q) const
{
    using namespace kinemo;
    const Axes* axes = GetHumanBoneAxes(bone);
    if (axes == nullptr)
        return float4{0.0f, 0.0f, 0.0f, 1.0f};
    // The global rotation is made relative to the parent and then taken into the axes' frame by
    // removing the pre-rotation and applying the post-rotation.
    const float4 local = QuatNormalize(QuatMul(QuatConj(parentQ), q));
    const float4 r = QuatNormalize(QuatMul(QuatMul(QuatConj(axes->m_PreQ), local), axes->m_PostQ));
    float4 muscles = LimitProject(axes->m_Limit, AxesAnglesFromRotation(*axes, r));
    // The x lane is the twist. Clearing it in muscle space and converting back through the same
    // limits leaves just the swing on y and z.
    muscles.x = 0.0f;
    const float4 rebuilt = AxesRotationFromAngles(*axes, LimitUnproject(axes->m_Limit, muscles));
    // The post-rotation is not undone here, so for a bone without twist and with its angles
    // preserved by the limits, the result is q times the post-rotation.
    return QuatNormalize(QuatMul(QuatMul(parentQ, axes->m_PreQ), rebuilt));
}

kinemo::float4 Avatar::GetZYRoll(int bone, const kinemo::float4& uvw) const
{
    using namespace kinemo;
    const Axes* axes = GetHumanBoneAxes(bone);
    if (axes == nullptr)
        return float4{0.0f, 0.0f, 0.0f, 1.0f};
    // Twist then swing whatever the axes' own type is.
    Axes twistSwing = *axes;
    // Set on a copy, because the stored axes are shared with everything else that reads this
    // avatar.
    twistSwing.m_Type = 1;
    return AxesRotationFromAngles(twistSwing, LimitUnproject(axes->m_Limit, uvw));
}

void Avatar::SetMuscleMinMax(int muscle, float minimum, float maximum)
{
    const int bone = HumanTrait::BoneFromMuscle(muscle);
    // A muscle that belongs to no bone is caught here too: a negative bone index yields null axes.
    kinemo::Axes* axes = GetHumanBoneAxes(bone);
    if (axes == nullptr)
        return;
    // Limits arrive in degrees and are stored in radians: 90 becomes about 1.5708.
    const float toRadians = 0.0174532924f;
    float* lanes[3][2] = {{&axes->m_Limit.m_Min.x, &axes->m_Limit.m_Max.x},
                          {&axes->m_Limit.m_Min.y, &axes->m_Limit.m_Max.y},
                          {&axes->m_Limit.m_Min.z, &axes->m_Limit.m_Max.z}};
    for (int dof = 0; dof < 3; ++dof)
    {
        // A bone can carry up to three muscles, one per axis, and this finds the lane belonging to
        // the one asked for. The constant is edited in place and no message goes to the avatar's
        // users.
        if (HumanTrait::MuscleFromBone(bone, dof) != muscle)
            continue;
        *lanes[dof][0] = minimum * toRadians;
        *lanes[dof][1] = maximum * toRadians;
        return;
    }
}

void Avatar::SetParameter(int parameter, float value)
{
    // The tuning lives in the human part: a generic avatar has nowhere to keep it.
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull())
        return;
    kinemo::Human& human = *m_Avatar->m_Human;
    // The order of this table defines the parameter numbers: 0 is the arm twist and 6 the feet
    // spacing. Numbers outside it are ignored.
    float* const fields[7] = {&human.m_ArmTwist,   &human.m_ForeArmTwist, &human.m_UpperLegTwist, &human.m_LegTwist,
                              &human.m_ArmStretch, &human.m_LegStretch,   &human.m_FeetSpacing};
    if (parameter >= 0 && parameter < 7)
        *fields[parameter] = value;
}

IMPLEMENT_OBJECT_SERIALIZE(Avatar)
IMPLEMENT_ENGINE_CLASS(Avatar)
