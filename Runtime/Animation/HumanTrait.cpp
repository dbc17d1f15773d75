// The humanoid vocabulary composed from Kinemo's body and hand tables.
#include "Runtime/Animation/HumanTrait.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Kinemo/Human.h"
#include "Runtime/Animation/Kinemo/HumanTraits.h"

namespace HumanTrait
{
namespace
{
// The header fixes kBoneCount and kMuscleCount as plain numbers, while these counts come from
// Kinemo. The index arithmetic below holds only while both agree: 24 + 2 * 15 = 54 bones and 52 +
// 2 * 20 = 92 muscles.
const int kBodyBones = int(kinemo::kHumanBoneCount);
const int kHandBones = int(kinemo::kHandBoneCount);
const int kBodyMuscles = int(kinemo::kBodyDoFCount);
const int kHandMuscles = int(kinemo::kHandDoFCount);

// Both lists are owned here and stay null outside InitializeNames and CleanupNames; the getters
// then build a fresh list per call.
std::vector<std::string>* s_MuscleNames = nullptr;
std::vector<std::string>* s_BoneNames = nullptr;

const char* Side(bool left) { return left ? "Left " : "Right "; }

// The order of the three loops defines the muscle index: body, left hand, right hand.
// BoneFromMuscle and MuscleFromBone assume the same layout, so index 52 is the left hand's first
// muscle and 72 the right hand's.
std::vector<std::string> MakeMuscleNames()
{
    std::vector<std::string> names;
    names.reserve(kMuscleCount);
    for (int m = 0; m < kBodyMuscles; ++m)
        names.push_back(kinemo::human::MuscleName(uint32_t(m)));
    for (int m = 0; m < kHandMuscles; ++m)
        names.push_back(HandMuscleName(m, true));
    for (int m = 0; m < kHandMuscles; ++m)
        names.push_back(HandMuscleName(m, false));
    return names;
}

// Bones follow the same order as muscles: the left hand starts at index 24 and the right hand at
// 39.
std::vector<std::string> MakeBoneNames()
{
    std::vector<std::string> names;
    names.reserve(kBoneCount);
    for (int b = 0; b < kBodyBones; ++b)
        names.push_back(kinemo::human::BoneName(uint32_t(b)));
    for (int b = 0; b < kHandBones; ++b)
        names.push_back(HandBoneName(b, true));
    for (int b = 0; b < kHandBones; ++b)
        names.push_back(HandBoneName(b, false));
    return names;
}

// The default limit record of a bone: the body table, else the finger table.
const kinemo::DefaultAxes* BoneAxes(int bone)
{
    if (bone >= 0 && bone < kBodyBones)
        return &kinemo::human::BoneDefaultAxes(uint32_t(bone));
    // Both hands share one finger table, so the modulo folds them together: bones 24 and 39 both
    // read entry 0.
    if (bone >= kBodyBones && bone < kBoneCount)
        return &kinemo::hand::BoneDefaultAxes(uint32_t((bone - kBodyBones) % kHandBones));
    return nullptr;
}

// Limits are stored per bone and axis, so the muscle is first turned into its bone, then each of
// the three axes is mapped back until one yields this muscle. An invalid muscle, or one that no
// axis maps back to, gives 0.
float DefaultLimit(int muscle, bool upper)
{
    const int bone = BoneFromMuscle(muscle);
    const kinemo::DefaultAxes* axes = BoneAxes(bone);
    if (axes == nullptr)
        return 0.0f;
    for (int dof = 0; dof < 3; ++dof)
        if (MuscleFromBone(bone, dof) == muscle)
            return upper ? axes->upperLimit[dof] : axes->lowerLimit[dof];
    return 0.0f;
}
}

void InitializeNames()
{
    // Releasing first lets a repeated call replace the lists without leaking the earlier ones.
    CleanupNames();
    s_MuscleNames = new std::vector<std::string>(MakeMuscleNames());
    s_BoneNames = new std::vector<std::string>(MakeBoneNames());
}

void CleanupNames()
{
    delete s_MuscleNames;
    delete s_BoneNames;
    s_MuscleNames = nullptr;
    s_BoneNames = nullptr;
}

std::vector<std::string> GetMuscleNames() { return s_MuscleNames != nullptr ? *s_MuscleNames : MakeMuscleNames(); }
std::vector<std::string> GetBoneNames() { return s_BoneNames != nullptr ? *s_BoneNames : MakeBoneNames(); }

int GetBodyBoneCount() { return kBodyBones; }
std::string GetBodyBoneName(int index)
{
    // A negative index must be caught before the unsigned cast. A null name becomes an empty
    // string, because a std::string may not be built from a null pointer.
    const char* name = index >= 0 ? kinemo::human::BoneName(uint32_t(index)) : nullptr;
    return name != nullptr ? name : "";
}
int GetHandBoneCount() { return kHandBones; }
std::string GetLeftHandBoneName(int index) { return HandBoneName(index, true); }
std::string GetRightHandBoneName(int index) { return HandBoneName(index, false); }

std::string HandBoneName(int bone, bool left)
{
    std::string name = Side(left);
    // Three consecutive bones make a finger: bone 7 is finger 2, phalanx 1.
    if (bone >= 0 && bone < kHandBones)
        name = name + kinemo::hand::FingerName(uint32_t(bone / 3)) + " " + kinemo::hand::PhalangeName(uint32_t(bone % 3));
    return name;
}

std::string HandMuscleName(int muscle, bool left)
{
    std::string name = Side(left);
    // Four consecutive muscles belong to a finger: muscle 6 is finger 1, muscle 2 of that finger.
    if (muscle >= 0 && muscle < kHandMuscles)
        name = name + kinemo::hand::FingerName(uint32_t(muscle / 4)) + " " + kinemo::hand::FingerMuscleName(uint32_t(muscle % 4));
    return name;
}

int BoneFromMuscle(int muscle)
{
    if (muscle < 0 || muscle >= kMuscleCount)
        return -1;
    if (muscle < kBodyMuscles)
        return kinemo::human::BoneFromMuscle(uint32_t(muscle));
    // The muscle is reduced to an index within one hand, then the bone is offset by that hand's
    // first bone. Muscle 75 gives hand muscle 3, and since 75 is not below 72 the offset is 39,
    // the right hand.
    const int handMuscle = (muscle - kBodyMuscles) % kHandMuscles;
    const int first = muscle < kBodyMuscles + kHandMuscles ? kBodyBones : kBodyBones + kHandBones;
    return first + kinemo::hand::BoneFromMuscle(uint32_t(handMuscle));
}

int MuscleFromBone(int bone, int dof)
{
    if (bone < 0 || bone >= kBoneCount || dof < 0 || dof > 2)
        return -1;
    if (bone < kBodyBones)
        return kinemo::human::MuscleFromBone(uint32_t(bone), uint32_t(dof));
    const bool left = bone < kBodyBones + kHandBones;
    const int muscle = kinemo::hand::MuscleFromBone(uint32_t((bone - kBodyBones) % kHandBones), uint32_t(dof));
    // The -1 for an axis without a muscle has to be tested before the offset is added; on the left
    // hand 52 - 1 would otherwise come out as body muscle 51.
    return muscle < 0 ? -1 : (left ? kBodyMuscles : kBodyMuscles + kHandMuscles) + muscle;
}

// Finger bones are never required, and the range test keeps them and negative values away from the
// body table.
bool RequiredBone(int bone) { return bone >= 0 && bone < kBodyBones && kinemo::human::RequiredBone(uint32_t(bone)); }

int GetRequiredBoneCount()
{
    int count = 0;
    for (int bone = 0; bone < kBodyBones; ++bone)
        count += RequiredBone(bone) ? 1 : 0;
    return count;
}

int GetParentBone(int bone)
{
    // One parent per body bone, in body bone order, with -1 for the root. Bone 17, for instance,
    // climbs through 15, 13, 11, 8 and 7 to 0. A change in the body bone order must be repeated
    // here.
    static const int kBodyParents[] = {-1, 0, 0, 1, 2, 3, 4, 0, 7, 8, 9, 8, 8, 11, 12, 13, 14, 15, 16, 5, 6, 10, 10, 10};
    if (bone < 0 || bone >= kBoneCount)
        return -1;
    if (bone < kBodyBones)
        return kBodyParents[bone];
    const bool left = bone < kBodyBones + kHandBones;
    const int local = (bone - kBodyBones) % kHandBones;
    // The first phalanx of each finger hangs from the hand and the others from the bone just
    // before them: bone 28 (local 4) has parent 27, while bone 27 (local 3) has the left hand.
    if (local % 3 == 0)
        return left ? int(kinemo::kLeftHand) : int(kinemo::kRightHand);
    return bone - 1;
}

bool HasCollider(const Avatar& avatar, int bone)
{
    // The human data is read only after IsHuman has passed, and finger bones always report no
    // collider.
    if (bone < 0 || bone >= kBodyBones || !avatar.IsHuman())
        return false;
    return avatar.GetAvatarConstant()->m_Human->m_ColliderIndex[uint32_t(bone)] != -1;
}

float GetMuscleDefaultMin(int muscle) { return DefaultLimit(muscle, false); }
float GetMuscleDefaultMax(int muscle) { return DefaultLimit(muscle, true); }
}
