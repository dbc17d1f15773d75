// The human model's tables.
#include "Runtime/Animation/Kinemo/HumanTraits.h"

#include <string>
#include "Runtime/Animation/Kinemo/Human.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"

namespace kinemo
{
namespace
{
// Holds the human model's constant tables and the lookups that read them by bone, muscle, goal or
// clip slot number. The row order is the contract: names, muscles, axes and masses of the body
// share one bone numbering, and the muscle numbers in kBoneMuscles are positions in kMuscleNames.
// Hand bones are numbered three to a finger and hand muscles four to a finger, so those lookups
// work by division and remainder. Clip slot names are joined from the same tables on first
// request, which makes a reordered table renumber slots too.
const char* const kBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",        "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",     "RightToes",     "LeftEye",      "RightEye",      "Jaw"};

// The position is the muscle number. Entry 21, "Left Lower Leg Stretch", is the z entry of bone 3
// in kBoneMuscles, whose row {22, -1, 21} has twist about x and nothing about y. Inserting a name
// shifts every later number, so kBoneMuscles has to change with it.
const char* const kMuscleNames[kBodyDoFCount] = {"Spine Front-Back",
                                                 "Spine Left-Right",
                                                 "Spine Twist Left-Right",
                                                 "Chest Front-Back",
                                                 "Chest Left-Right",
                                                 "Chest Twist Left-Right",
                                                 "Neck Nod Down-Up",
                                                 "Neck Tilt Left-Right",
                                                 "Neck Turn Left-Right",
                                                 "Head Nod Down-Up",
                                                 "Head Tilt Left-Right",
                                                 "Head Turn Left-Right",
                                                 "Left Eye Down-Up",
                                                 "Left Eye In-Out",
                                                 "Right Eye Down-Up",
                                                 "Right Eye In-Out",
                                                 "Jaw Close",
                                                 "Jaw Left-Right",
                                                 "Left Upper Leg Front-Back",
                                                 "Left Upper Leg In-Out",
                                                 "Left Upper Leg Twist In-Out",
                                                 "Left Lower Leg Stretch",
                                                 "Left Lower Leg Twist In-Out",
                                                 "Left Foot Up-Down",
                                                 "Left Foot Twist In-Out",
                                                 "Left Toes Up-Down",
                                                 "Right Upper Leg Front-Back",
                                                 "Right Upper Leg In-Out",
                                                 "Right Upper Leg Twist In-Out",
                                                 "Right Lower Leg Stretch",
                                                 "Right Lower Leg Twist In-Out",
                                                 "Right Foot Up-Down",
                                                 "Right Foot Twist In-Out",
                                                 "Right Toes Up-Down",
                                                 "Left Shoulder Down-Up",
                                                 "Left Shoulder Front-Back",
                                                 "Left Arm Down-Up",
                                                 "Left Arm Front-Back",
                                                 "Left Arm Twist In-Out",
                                                 "Left Forearm Stretch",
                                                 "Left Forearm Twist In-Out",
                                                 "Left Hand Down-Up",
                                                 "Left Hand In-Out",
                                                 "Right Shoulder Down-Up",
                                                 "Right Shoulder Front-Back",
                                                 "Right Arm Down-Up",
                                                 "Right Arm Front-Back",
                                                 "Right Arm Twist In-Out",
                                                 "Right Forearm Stretch",
                                                 "Right Forearm Twist In-Out",
                                                 "Right Hand Down-Up",
                                                 "Right Hand In-Out"};

// Per body bone, the muscle about its x, y and z axis.
const int8_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29}, {-1, 24, 23}, {-1, 32, 31}, {2, 1, 0},
    {5, 4, 3},    {8, 7, 6},    {11, 10, 9},  {-1, 35, 34}, {-1, 44, 43}, {38, 37, 36}, {47, 46, 45}, {40, -1, 39},
    {49, -1, 48}, {-1, 42, 41}, {-1, 51, 50}, {-1, -1, 25}, {-1, -1, 33}, {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16}};

// Finger f owns hand bones 3f to 3f + 2 and hand muscles 4f to 4f + 3.
const char* const kFingerNames[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
// Ordered from the palm outwards; the position equals the hand bone number modulo 3.
const char* const kPhalangeNames[3] = {"Proximal", "Intermediate", "Distal"};
// The first two both move the proximal phalanx, about z and y; the last two move one phalanx each.
// BoneFromMuscle in the hand namespace depends on this order.
const char* const kFingerMuscleNames[4] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// Per phalanx, the finger muscle about each axis.
const int8_t kPhalanxMuscles[3][3] = {{-1, 1, 0}, {-1, -1, 2}, {-1, -1, 3}};

// Spreads one flat row over five groups of four: the first gets w = 1, the next three w = 0, and
// the fifth takes its own w from sw. That sw is 1 in every body row and -1 in every hand row.
#define KINEMO_AXES(px, py, pz, ax, ay, az, lx, ly, lz, ux, uy, uz, sx, sy, sz, sw, code)                         \
    {                                                                                                             \
        {px, py, pz, 1.0f}, {ax, ay, az, 0.0f}, {lx, ly, lz, 0.0f}, {ux, uy, uz, 0.0f}, {sx, sy, sz, sw}, 1, code \
    }

// Rows follow kBoneNames. Past the hips, an axis whose l and u values are both 0 is one without a
// muscle: the lower legs have 0 for y in both groups and -1 for y in kBoneMuscles. Left and right
// rows share their l and u values and differ in signs elsewhere, so edit them as pairs.
const DefaultAxes kBodyAxes[kHumanBoneCount] = {
    KINEMO_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 1, 0),
    KINEMO_AXES(-0.268f, 0, 0, 1, 0, 0, -60, -60, -90, 60, 60, 50, 1, 1, 1, 1, 0),
    KINEMO_AXES(-0.268f, 0, 0, 1, 0, 0, -60, -60, -90, 60, 60, 50, -1, -1, 1, 1, 0),
    KINEMO_AXES(0.839f, 0, 0, 1, 0, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1, 1, 0),
    KINEMO_AXES(0.839f, 0, 0, 1, 0, 0, -90, 0, -80, 90, 0, 80, -1, 1, -1, 1, 0),
    KINEMO_AXES(0, 0, 0, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, 1, 1, 1, -2),
    KINEMO_AXES(0, 0, 0, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, -1, 1, 1, -2),
    KINEMO_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 1, 0),
    KINEMO_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 1, 0),
    KINEMO_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 1, 0),
    KINEMO_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 1, 2),
    KINEMO_AXES(0, 0, 0, 0, 0, 1, 0, -15, -15, 0, 15, 30, 1, 1, -1, 1, 0),
    KINEMO_AXES(0, 0, 0, 0, 0, 1, 0, -15, -15, 0, 15, 30, 1, 1, 1, 1, 0),
    KINEMO_AXES(0, 0.268f, 0.364f, 0, 0, 1, -90, -100, -60, 90, 100, 100, 1, 1, -1, 1, 0),
    KINEMO_AXES(0, -0.268f, -0.364f, 0, 0, 1, -90, -100, -60, 90, 100, 100, -1, 1, 1, 1, 0),
    KINEMO_AXES(0, 0.839f, 0, 0, 1, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1, 1, 0),
    KINEMO_AXES(0, -0.839f, 0, 0, 1, 0, -90, 0, -80, 90, 0, 80, -1, 1, 1, 1, 0),
    KINEMO_AXES(0, 0, 0, 0, 0, 1, 0, -40, -80, 0, 40, 80, 1, 1, -1, 1, 0),
    KINEMO_AXES(0, 0, 0, 0, 0, 1, 0, -40, -80, 0, 40, 80, 1, 1, 1, 1, 0),
    KINEMO_AXES(0, 0, 0, 1, 0, 0, 0, 0, -50, 0, 0, 50, 1, 1, 1, 1, 3),
    KINEMO_AXES(0, 0, 0, 1, 0, 0, 0, 0, -50, 0, 0, 50, 1, 1, 1, 1, 3),
    KINEMO_AXES(0, 0, 0, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, 1, -1, 1, 3),
    KINEMO_AXES(0, 0, 0, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, -1, -1, 1, 3),
    KINEMO_AXES(0.09f, 0, 0, 1, 0, 0, 0, -10, -10, 0, 10, 10, 1, 1, -1, 1, 3)};

// Fingers outer, phalanges inner.
const DefaultAxes kHandAxes[kHandBoneCount] = {
    KINEMO_AXES(0, 0.125f, 0.125f, 0, 1, 0, 0, -25, -20, 0, 25, 20, -1, -1, 1, -1, 0),
    KINEMO_AXES(0, -0.2f, 0, 0, 1, 0, 0, 0, -40, 0, 0, 35, -1, 1, 1, -1, 0),
    KINEMO_AXES(0, -0.2f, 0, 0, 1, 0, 0, 0, -40, 0, 0, 35, -1, 1, 1, -1, 0),
    KINEMO_AXES(0, 0.08f, 0.3f, 0, 0, 1, 0, -20, -50, 0, 20, 50, -1, -1, -1, -1, 0),
    KINEMO_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0),
    KINEMO_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0),
    KINEMO_AXES(0, 0.04f, 0.3f, 0, 0, 1, 0, -7.5f, -50, 0, 7.5f, 50, -1, -1, -1, -1, 0),
    KINEMO_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0),
    KINEMO_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0),
    KINEMO_AXES(0, -0.04f, 0.3f, 0, 0, 1, 0, -7.5f, -50, 0, 7.5f, 50, -1, 1, -1, -1, 0),
    KINEMO_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0),
    KINEMO_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0),
    KINEMO_AXES(0, -0.08f, 0.3f, 0, 0, 1, 0, -20, -50, 0, 20, 50, -1, 1, -1, -1, 0),
    KINEMO_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0),
    KINEMO_AXES(0, 0, 0.33f, 0, 0, 1, 0, 0, -45, 0, 0, 45, -1, 1, -1, -1, 0)};

#undef KINEMO_AXES

// In kBoneNames order. Left and right bones weigh the same, the eyes and jaw weigh nothing, and
// the whole table adds up to 82.5.
const float kDefaultMasses[kHumanBoneCount] = {12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f, 24.0f, 1.0f, 4.0f, 0.5f,
                                               0.5f,  2.0f,  2.0f,  1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f,  0.0f, 0.0f, 0.0f};

// Unit quaternions in x, y, z, w order, for left foot, right foot, left hand and right hand: 4 ×
// 0.5² = 1 for the feet, and 2 × 0.707107² is about 1 for the hands. The feet share one rotation
// while the hands need different ones.
const float kGoalOffsets[kHumanGoalCount][4] = {
    {0.5f, -0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, 0.5f}, {0.707107f, 0.0f, 0.707107f, 0.0f}, {0.0f, 0.707107f, 0.0f, 0.707107f}};

// The 134 slot names, made once.
struct SlotNames
{
    // 6 transforms × 7 components + 52 muscles + 2 hands × 5 fingers × 4 muscles = 42 + 52 + 40 =
    // 134. The constructor fills the array by a running index, so this size, the tables and the
    // limit in ClipSlotName must change together.
    std::string names[134];
    SlotNames()
    {
        const char* const axes[7] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};
        const char* const transforms[6] = {"Motion", "Root", "LeftFoot", "RightFoot", "LeftHand", "RightHand"};
        uint32_t slot = 0;
        // Slots 0 to 41, numbered transform × 7 + component: "LeftFootQ.x" is 2 × 7 + 3 = 17.
        for (const char* transform : transforms)
            for (const char* axis : axes)
                names[slot++] = std::string(transform) + axis;
        // Body muscle m lands in slot 42 + m, so muscle 21 is slot 63 and the last one, 51, is
        // slot 93.
        for (const char* muscle : kMuscleNames)
            names[slot++] = muscle;
        // Slot 94 + hand × 20 + finger × 4 + muscle: "RightHand.Index.Spread" is 94 + 20 + 4 + 1 =
        // 119, and the last name fills slot 133.
        for (const char* side : {"LeftHand.", "RightHand."})
            for (const char* finger : kFingerNames)
                for (const char* muscle : kFingerMuscleNames)
                    names[slot++] = std::string(side) + finger + "." + muscle;
    }
};
}

namespace human
{
// Null past the last bone, so callers must test before using the result as a string.
const char* BoneName(uint32_t bone) { return bone < kHumanBoneCount ? kBoneNames[bone] : nullptr; }
const char* MuscleName(uint32_t muscle) { return muscle < kBodyDoFCount ? kMuscleNames[muscle] : nullptr; }

// Gives -1 both for an index out of range and for an axis the bone has no muscle on; bone 3 with
// dof 2 gives 21.
int32_t MuscleFromBone(uint32_t bone, uint32_t dof)
{
    if (bone >= kHumanBoneCount || dof > 2)
        return -1;
    return kBoneMuscles[bone][dof];
}

// Searches the forward table instead of keeping an inverse one. Each body muscle stands in exactly
// one row, so the first match is the only one: 21 is found at bone 3, dof 2.
int32_t BoneFromMuscle(uint32_t muscle)
{
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        for (uint32_t dof = 0; dof < 3; ++dof)
            if (kBoneMuscles[bone][dof] == int32_t(muscle))
                return int32_t(bone);
    return -1;
}

// One mask bit per bone. The range test comes first because shifting by the operand's width or
// more is undefined.
bool RequiredBone(uint32_t bone) { return bone < kHumanBoneCount && ((kRequiredBoneMask >> bone) & 1u) != 0; }

// Returns a reference and so cannot signal a bad index; one out of range gets the hips' row.
const DefaultAxes& BoneDefaultAxes(uint32_t bone) { return kBodyAxes[bone < kHumanBoneCount ? bone : 0]; }

// The bare pointer carries no length: it covers kHumanBoneCount values, in bone order.
const float* DefaultBoneMasses() { return kDefaultMasses; }

void GetGoalOrientationOffset(uint32_t goal, float4& offset)
{
    // A goal out of range falls back to the left foot's offset.
    const float* q = kGoalOffsets[goal < kHumanGoalCount ? goal : 0];
    offset = float4{q[0], q[1], q[2], q[3]};
}

// Follows bone to node to axes to length. Where a link is absent, the length of a
// default-constructed Axes stands in, so the caller gets a value even for an unmapped foot.
float GetFootLength(const Human& human, bool left)
{
    const int32_t node = human.m_HumanBoneIndex[left ? kLeftFoot : kRightFoot];
    const Skeleton* skeleton = human.m_Skeleton.Get();
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (node < 0 || skeleton == nullptr || uint32_t(node) >= skeleton->m_Count)
        return Axes().m_Length;
    const int32_t axes = skeleton->m_Node[uint32_t(node)].m_AxesId;
    if (axes < 0 || uint32_t(axes) >= skeleton->m_AxesArray.size)
        return Axes().m_Length;
    return skeleton->m_AxesArray[uint32_t(axes)].m_Length;
}

const char* ClipSlotName(uint32_t slot)
{
    // Built on the first call, and C++ makes that initialisation thread-safe. The strings are not
    // modified afterwards, so the returned pointers stay valid until static objects are destroyed
    // at exit.
    static const SlotNames s_Names;
    return slot < 134 ? s_Names.names[slot].c_str() : nullptr;
}
}

namespace hand
{
const char* FingerName(uint32_t finger) { return finger < 5 ? kFingerNames[finger] : nullptr; }
const char* PhalangeName(uint32_t phalanx) { return phalanx < 3 ? kPhalangeNames[phalanx] : nullptr; }
const char* FingerMuscleName(uint32_t muscle) { return muscle < 4 ? kFingerMuscleNames[muscle] : nullptr; }

// The remainder picks the phalanx row and the quotient the finger. Bone 4, the index finger's
// intermediate phalanx, with dof 2: row 1 gives 2, and 1 × 4 + 2 = 6.
int32_t MuscleFromBone(uint32_t bone, uint32_t dof)
{
    if (bone >= kHandBoneCount || dof > 2)
        return -1;
    const int32_t muscle = kPhalanxMuscles[bone % 3][dof];
    // The -1 has to be passed through before the finger offset is added; otherwise bone 4 with dof
    // 0 would give 3, a thumb muscle.
    return muscle < 0 ? -1 : int32_t(bone / 3) * 4 + muscle;
}

// The inverse of MuscleFromBone above, computed without a search: muscle 6 is finger 1, inner
// number 2, hence bone 3 + 1 = 4.
int32_t BoneFromMuscle(uint32_t muscle)
{
    if (muscle >= kHandDoFCount)
        return -1;
    const uint32_t finger = muscle / 4;
    const uint32_t inFinger = muscle % 4;
    // Inner numbers 0 and 1 both belong to the proximal phalanx, 2 to the intermediate and 3 to
    // the distal. Testing for below 2 also keeps the unsigned subtraction from wrapping at 0.
    return int32_t(finger * 3 + (inFinger < 2 ? 0 : inFinger - 1));
}

// An index out of range gets the thumb's proximal row.
const DefaultAxes& BoneDefaultAxes(uint32_t bone) { return kHandAxes[bone < kHandBoneCount ? bone : 0]; }
}
}
