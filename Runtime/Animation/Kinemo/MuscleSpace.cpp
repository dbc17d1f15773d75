// Muscle values and node rotations.
#include "Runtime/Animation/Kinemo/MuscleSpace.h"

#include <cmath>
#include "Runtime/Animation/Kinemo/HumanTraits.h"

namespace kinemo
{
namespace
{
// Converts between muscle values, joint angles and local node rotations, in both directions. Going
// forward, three muscle values are scaled to angles by the limits, turned into a rotation in the
// axes' own frame and then set between the pre and post rotations; the way back undoes these steps
// in reverse order. The node functions choose the axes, or a plain fallback for a node without
// them, and the body and finger functions move values between the pose's muscle arrays and the
// skeleton's nodes. Reading muscles expects local rotations.
float Unproject(float minimum, float maximum, float v)
{
    if (v < 0.0f)
        return minimum < 0.0f ? v * -minimum : (minimum > 0.0f ? v : 0.0f);
    return maximum > 0.0f ? v * maximum : (maximum < 0.0f ? v : 0.0f);
}

float Project(float minimum, float maximum, float a)
{
    if (a < 0.0f)
        return minimum < 0.0f ? a * Reciprocal(-minimum) : (minimum > 0.0f ? a : 0.0f);
    return maximum > 0.0f ? a * Reciprocal(maximum) : (maximum < 0.0f ? a : 0.0f);
}

// +1 or -1; a negative zero counts as negative.
float SignOf(float v) { return std::signbit(v) ? -1.0f : 1.0f; }

float4 AxisRotation(int axis, float angle)
{
    float4 q{0.0f, 0.0f, 0.0f, std::cos(0.5f * angle)};
    const float s = std::sin(0.5f * angle);
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s;
    return q;
}

// Replaces only an exact zero, as in a half turn, so that the division by w stays finite.
float SafeW(float w) { return w == 0.0f ? 1.0e-6f : w; }

// The muscle lanes of a body bone: x, y and z from the bone's three degrees of freedom.
void BoneLaneMuscles(uint32_t bone, int32_t lanes[3])
{
    for (uint32_t dof = 0; dof < 3; ++dof)
        lanes[dof] = human::MuscleFromBone(bone, dof);
}
}

float4 LimitUnproject(const Limit& limit, const float4& v)
{
    return {Unproject(limit.m_Min.x, limit.m_Max.x, v.x), Unproject(limit.m_Min.y, limit.m_Max.y, v.y),
            Unproject(limit.m_Min.z, limit.m_Max.z, v.z), 0.0f};
}

float4 LimitProject(const Limit& limit, const float4& a)
{
    return {Project(limit.m_Min.x, limit.m_Max.x, a.x), Project(limit.m_Min.y, limit.m_Max.y, a.y),
            Project(limit.m_Min.z, limit.m_Max.z, a.z), 0.0f};
}

float HalfAngleTangent(float angle)
{
    float h = 0.5f * angle;
    // Past a quarter turn the tangent changes sign: an angle of 4 has a half angle of 2, whose
    // tangent is negative. The clamp holds such angles at the steep end of their own side.
    h = h < -1.57079542f ? -1.57079542f : (h > 1.57079732f ? 1.57079732f : h);
    const float h2 = h * h;
    // For an angle of 2, h is 1 and this gives about 0.9042 / 0.5806 = 1.557, which is tan(1).
    return h * (1.0f - 0.0957823023f * h2) / (1.0f - 0.429116189f * h2 + 0.00970993657f * h2 * h2);
}

float4 AxesRotationFromAngles(const Axes& axes, const float4& a)
{
    if (axes.m_Type == 3)
        return QuatNormalize(QuatMul(QuatMul(AxisRotation(2, a.z), AxisRotation(1, a.y)), AxisRotation(0, a.x)));
    // The half tangents are the x, y and z of a quaternion scaled so that w is 1; normalising
    // restores unit length.
    const float4 k{SignOf(axes.m_Sgn.x) * HalfAngleTangent(a.x), SignOf(axes.m_Sgn.y) * HalfAngleTangent(a.y),
                   SignOf(axes.m_Sgn.z) * HalfAngleTangent(a.z), 0.0f};
    // This is the product of a y/z swing and an x twist written out, with the twist on the right;
    // type 2 has it on the left, which flips the cross terms. w stays 1 because the two share no
    // axis.
    if (axes.m_Type == 1)
        return QuatNormalize(float4{k.x, k.y + k.x * k.z, k.z - k.x * k.y, 1.0f});
    if (axes.m_Type == 2)
        return QuatNormalize(float4{k.x, k.y - k.x * k.z, k.z + k.x * k.y, 1.0f});
    return QuatNormalize(float4{k.x, k.y, k.z, 1.0f});
}

float4 AxesAnglesFromRotation(const Axes& axes, const float4& r)
{
    if (axes.m_Type == 3)
    {
        const float x = r.x, y = r.y, z = r.z, w = r.w;
        // For a unit quaternion p is -sin(y) / 2, so it nears 0.5 or -0.5 as y nears a quarter
        // turn.
        const float p = x * z - w * y;
        const float halfPi = 1.57079637f;
        // Near a quarter turn in y, the x and z turns act about the same line and cannot be told
        // apart. z is set to 0 and x takes the whole turn.
        if (p >= 0.4999989867f)
            return {std::atan2(w * x - z * y, -x * z - w * y), -halfPi, 0.0f, 0.0f};
        if (p <= -0.4999989867f)
            return {std::atan2(x * y - z * w, y * y + w * w - 0.5f), halfPi, 0.0f, 0.0f};
        // The two tests above keep the argument of asin inside -1 to 1. The atan2 arguments are
        // half the sine and cosine terms, a common factor that cancels.
        return {std::atan2(w * x + z * y, z * z + w * w - 0.5f), float(std::asin(-2.0 * double(p))),
                std::atan2(x * y + z * w, x * x + w * w - 0.5f), 0.0f};
    }
    // Dividing by w brings back the form with w = 1, so x already holds its half tangent.
    const float iw = 1.0f / SafeW(r.w);
    float4 t{r.x * iw, r.y * iw, r.z * iw, 0.0f};
    if (axes.m_Type == 1 || axes.m_Type == 2)
    {
        // Solves the two cross-term equations for y and z. For type 1, half tangents (1, 0.5,
        // 0.25) were stored as y = 0.75 and z = -0.25; with d = 0.5 this returns 0.5 and 0.25.
        // Both stored values are kept in a and b because t.y is overwritten before t.z is
        // computed.
        const float a = t.y, b = t.z, d = 1.0f / (1.0f + t.x * t.x);
        const float s = axes.m_Type == 1 ? 1.0f : -1.0f;
        t.y = (a - s * t.x * b) * d;
        t.z = (b + s * t.x * a) * d;
    }
    // Multiplying by the same sign a second time cancels the one applied on the way in.
    return {2.0f * std::atan(t.x * SignOf(axes.m_Sgn.x)), 2.0f * std::atan(t.y * SignOf(axes.m_Sgn.y)),
            2.0f * std::atan(t.z * SignOf(axes.m_Sgn.z)), 0.0f};
}

float4 MusclesToRotation(const Axes& axes, const float4& v)
{
    // Euler axes take their angles unscaled.
    const float4 angles = axes.m_Type == 3 ? float4{v.x, v.y, v.z, 0.0f} : LimitUnproject(axes.m_Limit, v);
    const float4 r = AxesRotationFromAngles(axes, angles);
    // The post rotation enters as its conjugate, so RotationToMuscles can remove it by multiplying
    // with m_PostQ itself.
    return QuatNormalize(QuatMul(QuatMul(axes.m_PreQ, r), QuatConj(axes.m_PostQ)));
}

float4 RotationToMuscles(const Axes& axes, const float4& q)
{
    const float4 r = QuatNormalize(QuatMul(QuatMul(QuatConj(axes.m_PreQ), q), axes.m_PostQ));
    return LimitProject(axes.m_Limit, AxesAnglesFromRotation(axes, r));
}

void MusclesToNodeRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& v, int32_t node)
{
    const int32_t axesId = skeleton.m_Node[uint32_t(node)].m_AxesId;
    // Without axes the values serve directly as half tangents: (1, 0, 0) becomes a quarter turn
    // about x. Only the rotation is written; translation and scale stay. node must be a valid
    // index.
    pose.m_X[uint32_t(node)].q =
        axesId < 0 ? QuatNormalize(float4{v.x, v.y, v.z, 1.0f}) : MusclesToRotation(skeleton.m_AxesArray[uint32_t(axesId)], v);
}

float4 NodeRotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    const float4& q = pose.m_X[uint32_t(node)].q;
    const int32_t axesId = skeleton.m_Node[uint32_t(node)].m_AxesId;
    if (axesId < 0)
    {
        const float iw = 1.0f / SafeW(q.w);
        return {q.x * iw, q.y * iw, q.z * iw, 0.0f};
    }
    return RotationToMuscles(skeleton.m_AxesArray[uint32_t(axesId)], q);
}

float4 BoneMuscles(const HumanPose& pose, uint32_t bone)
{
    int32_t lanes[3];
    BoneLaneMuscles(bone, lanes);
    float values[3];
    // A negative lane means the bone has no muscle for that degree of freedom.
    for (int i = 0; i < 3; ++i)
        values[i] = lanes[i] >= 0 ? pose.m_DoFArray[uint32_t(lanes[i])] : 0.0f;
    return {values[0], values[1], values[2], 0.0f};
}

void SetBoneMuscles(HumanPose& pose, uint32_t bone, const float4& v)
{
    int32_t lanes[3];
    BoneLaneMuscles(bone, lanes);
    const float values[3] = {v.x, v.y, v.z};
    // Values for absent lanes are dropped, so reading them back through BoneMuscles gives 0.
    for (int i = 0; i < 3; ++i)
        if (lanes[i] >= 0)
            pose.m_DoFArray[uint32_t(lanes[i])] = values[i];
}

float4 FingerMuscles(const HandPose& pose, uint32_t phalanx)
{
    float values[3];
    for (uint32_t dof = 0; dof < 3; ++dof)
    {
        // Fingers use the hand's own muscle numbering, which indexes the HandPose array and not
        // the body's.
        const int32_t muscle = hand::MuscleFromBone(phalanx, dof);
        values[dof] = muscle >= 0 ? pose.m_DoFArray[uint32_t(muscle)] : 0.0f;
    }
    return {values[0], values[1], values[2], 0.0f};
}

void SetFingerMuscles(HandPose& pose, uint32_t phalanx, const float4& v)
{
    const float values[3] = {v.x, v.y, v.z};
    for (uint32_t dof = 0; dof < 3; ++dof)
    {
        const int32_t muscle = hand::MuscleFromBone(phalanx, dof);
        if (muscle >= 0)
            pose.m_DoFArray[uint32_t(muscle)] = values[dof];
    }
}

void ApplyBoneMuscles(const Human& human, const HumanPose& pose, SkeletonPose& skeletonPose, uint32_t bone)
{
    const int32_t node = human.m_HumanBoneIndex[bone];
    if (node < 0)
        return;
    MusclesToNodeRotation(*human.m_Skeleton, skeletonPose, BoneMuscles(pose, bone), node);
}

void ApplyFingerMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose, SkeletonPose& skeletonPose)
{
    for (uint32_t phalanx = 0; phalanx < kHandBoneCount; ++phalanx)
    {
        const int32_t node = hand.m_HandBoneIndex[phalanx];
        if (node >= 0)
            MusclesToNodeRotation(skeleton, skeletonPose, FingerMuscles(handPose, phalanx), node);
    }
}

void ApplyBodyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& skeletonPose)
{
    for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
        ApplyBoneMuscles(human, pose, skeletonPose, bone);
    // The flag and the pointer are both tested before the hand is dereferenced.
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        ApplyFingerMuscles(*human.m_LeftHand, *human.m_Skeleton, pose.m_LeftHandPose, skeletonPose);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        ApplyFingerMuscles(*human.m_RightHand, *human.m_Skeleton, pose.m_RightHandPose, skeletonPose);
}

void ReadBodyMuscles(const Human& human, const SkeletonPose& skeletonPose, HumanPose& pose)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        if (node >= 0)
            SetBoneMuscles(pose, bone, NodeRotationToMuscles(skeleton, skeletonPose, node));
    }
    // A hand the human lacks becomes a null entry, which the loop skips, leaving that hand's
    // muscles unchanged.
    const Hand* hands[2] = {human.m_HasLeftHand ? human.m_LeftHand.Get() : nullptr,
                            human.m_HasRightHand ? human.m_RightHand.Get() : nullptr};
    HandPose* handPoses[2] = {&pose.m_LeftHandPose, &pose.m_RightHandPose};
    for (int side = 0; side < 2; ++side)
    {
        if (hands[side] == nullptr)
            continue;
        for (uint32_t phalanx = 0; phalanx < kHandBoneCount; ++phalanx)
        {
            const int32_t node = hands[side]->m_HandBoneIndex[phalanx];
            if (node >= 0)
                SetFingerMuscles(*handPoses[side], phalanx, NodeRotationToMuscles(skeleton, skeletonPose, node));
        }
    }
}
}
