// The human rig's set-up, body measurements, pose placement, feet and limb IK.
#include "Runtime/Animation/Kinemo/HumanRig.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Animation/Kinemo/MuscleSpace.h"

namespace kinemo
{
namespace
{
// Turns a rest pose into a rig description and then uses that description to place and correct
// animated poses. Set-up comes first: HumanSetupAxes and HandSetupAxes store each bone's axes, and
// the root, scale and rest pose kept in Human are read by the later steps. HumanPoseToSkeleton
// turns muscles into local transforms around the body's centre of mass, and EvaluateHumanIK then
// bends that result towards look-at and limb goals. Local and global poses are separate records
// here, so a change to one has to be carried to the other before the next step reads it.
const float kDegreesToRadians = 0.017453292f;
const float4 kIdentityQ{0.0f, 0.0f, 0.0f, 1.0f};

float4 Vec(float x, float y, float z) { return float4{x, y, z, 0.0f}; }
float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

int32_t BoneNode(const Human& human, uint32_t bone) { return human.m_HumanBoneIndex[bone]; }

// The bone must exist: a missing one has a negative node index, which the cast would turn into a
// huge array index. Callers test with Has or rely on bones the rig must have.
float4 Position(const Human& human, const SkeletonPose& pose, uint32_t bone)
{
    return pose.m_X[uint32_t(BoneNode(human, bone))].t;
}

bool Has(const Human& human, uint32_t bone) { return BoneNode(human, bone) >= 0; }

float4 Mid(const float4& a, const float4& b) { return (a + b) * 0.5f; }

// The quaternion of the rotation matrix with columns x, y, z, by the rule the
// axes set-up uses.
float4 AxesFrameQuaternion(const float4& x, const float4& y, const float4& z)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    // The case is chosen so that the component built from the diagonal is at least 1 before
    // normalising, which keeps the result away from a zero quaternion. The identity matrix takes
    // the first case and gives (0, 0, 0, 4), normalised to (0, 0, 0, 1).
    if (m00 >= 0.0f && m11 + m22 >= 0.0f)
        q = float4{m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22};
    else if (m00 >= 0.0f)
        q = float4{1.0f + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12};
    else if (m11 - m22 >= 0.0f)
        q = float4{m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20};
    else
        q = float4{m02 + m20, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01};
    return QuatNormalize(q);
}

// The four-case conversion the body orientation uses, on columns not all of unit length.
float4 BodyFrameQuaternion(const float4& x, const float4& y, const float4& z)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    // The sign of m22 splits the cases first; each branch then has a diagonal term of at least 1,
    // so the normalisation has a length to work with.
    if (m22 < 0.0f)
    {
        if (m00 > m11)
            q = float4{1.0f + m00 - m11 - m22, m01 + m10, m20 + m02, m21 - m12};
        else
            q = float4{m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20};
    }
    else if (m00 < -m11)
        q = float4{m20 + m02, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01};
    else
        q = float4{m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22};
    return QuatNormalize(q);
}

// The sign of the code is the sign of the axis: -2 gives negative Y. Codes without a case of their
// own give negative Z. SetupAxes handles code 0 itself, as the direction to the child.
float4 FixedAxis(int32_t code)
{
    switch (code)
    {
    case -2:
        return Vec(0.0f, -1.0f, 0.0f);
    case -1:
        return Vec(-1.0f, 0.0f, 0.0f);
    case 1:
        return Vec(1.0f, 0.0f, 0.0f);
    case 2:
        return Vec(0.0f, 1.0f, 0.0f);
    case 3:
        return Vec(0.0f, 0.0f, 1.0f);
    default:
        return Vec(0.0f, 0.0f, -1.0f);
    }
}

// The shortest arc from u to v.
float4 Arc(const float4& u, const float4& v)
{
    const float4 c = Cross3(u, v);
    // Adding the product of the lengths to the dot product yields the half-angle without
    // trigonometry, for vectors of any length. X to Y gives (0, 0, 1, 1), normalised to a quarter
    // turn about Z.
    return QuatNormalize(float4{c.x, c.y, c.z, Dot3(u, v) + Length3(u) * Length3(v)});
}

float4 Nlerp(const float4& a, const float4& b, float t)
{
    // Turning the sign of b when the dot product is negative makes the blend take the shorter way
    // round.
    const float4 signedB = Dot(a, b) < 0.0f ? b * -1.0f : b;
    return QuatNormalize(a + (signedB - a) * t);
}

// The lane-wise rotation vector of a quaternion (the same for q and -q).
float4 RotationVector(const float4& r)
{
    const float w = r.w == 0.0f ? 0.000001f : r.w;
    return Vec(2.0f * std::atan(r.x / w), 2.0f * std::atan(r.y / w), 2.0f * std::atan(r.z / w));
}
}

float4 Cross3(const float4& a, const float4& b)
{
    return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A zero vector comes back as zero instead of NaN; SetupAxes and SolveLimb test the result's
// length to detect a missing direction.
float4 Normalize3(const float4& v)
{
    const float length = Length3(v);
    return length > 0.0f ? Vec(v.x / length, v.y / length, v.z / length) : Vec(0.0f, 0.0f, 0.0f);
}

// Fills the axes record of one node from its default definition and the rest pose; a node without
// a record is left alone. The size of lengthFactor scales the bone length and its sign can turn
// the bone axis round, so childNode may be a neighbour further up the chain: with -1 the axis
// points away from it.
void SetupAxes(Skeleton& skeleton, const SkeletonPose& globalPose, const DefaultAxes& definition, int32_t node, int32_t childNode,
               bool left, float lengthFactor)
{
    const int32_t axesId = skeleton.m_Node[uint32_t(node)].m_AxesId;
    if (axesId < 0)
        return;
    Axes& axes = skeleton.m_AxesArray[uint32_t(axesId)];
    const DefaultAxes& d = definition;
    axes.m_Limit.m_Min = Vec(d.lowerLimit[0], d.lowerLimit[1], d.lowerLimit[2]) * kDegreesToRadians;
    axes.m_Limit.m_Max = Vec(d.upperLimit[0], d.upperLimit[1], d.upperLimit[2]) * kDegreesToRadians;
    const float4 side = left ? float4{1.0f, 1.0f, 1.0f, 1.0f} : float4{-1.0f, 1.0f, -1.0f, -1.0f};
    // Negating w alone gives the inverse rotation, up to the sign of the whole quaternion, so the
    // right side uses the mirrored pre-rotation.
    const float4 preFactor = left ? float4{1.0f, 1.0f, 1.0f, 1.0f} : float4{1.0f, 1.0f, 1.0f, -1.0f};
    axes.m_Sgn = side * float4{d.signs[0], d.signs[1], d.signs[2], 1.0f};
    const float4 pre = QuatNormalize(float4{d.preQ[0], d.preQ[1], d.preQ[2], d.preQ[3]} * preFactor);
    axes.m_Type = uint32_t(d.type);

    const xform& b = globalPose.m_X[uint32_t(node)];
    const float4 toChild = childNode >= 0 ? globalPose.m_X[uint32_t(childNode)].t - b.t : Vec(0.0f, 0.0f, 0.0f);
    // Without a child the factor itself is the length: a factor of -0.08 gives 0.08.
    axes.m_Length = std::fabs(lengthFactor) * (childNode >= 0 ? Length3(toChild) : 1.0f);

    float4 frame = kIdentityQ;
    const bool childAxis = d.axisCode == 0;
    // A child at the bone's own position gives no direction: the frame stays the identity.
    const bool hasDirection = !childAxis || (childNode >= 0 && Length3(toChild) > 0.0f);
    if (hasDirection)
    {
        const float4 x = childAxis ? Normalize3(toChild * lengthFactor) : FixedAxis(d.axisCode);
        const float4 main = Vec(d.mainAxis[0], d.mainAxis[1], d.mainAxis[2]);
        // Crossing the main axis with x gives a y at right angles to x; z then completes the
        // frame, even when the main axis was not square to x.
        const float4 y = Normalize3(Cross3(main, x));
        const float4 z = Cross3(x, y);
        // A main axis along the first axis leaves no second axis: identity frame too.
        if (Length3(y) > 0.0f)
            frame = AxesFrameQuaternion(x, y, z);
    }
    const int32_t parent = skeleton.m_Node[uint32_t(node)].m_ParentId;
    const float4 parentQ = parent >= 0 ? globalPose.m_X[uint32_t(parent)].q : kIdentityQ;
    // With this post-rotation, the bone's global rotation times m_PostQ equals frame in the rest
    // pose, which is the space BoneAxisRotation returns.
    axes.m_PostQ = QuatNormalize(QuatMul(QuatConj(b.q), frame));
    // In m_PreQ times the inverse of m_PostQ the frame cancels out. With an identity pre-rotation
    // the product is the bone's local rest rotation, so zero muscles reproduce the rest pose.
    axes.m_PreQ = QuatNormalize(QuatMul(QuatMul(QuatConj(parentQ), pre), frame));
}

// Must run on the rest pose before the other rig functions, as it sets the root, the scale, the
// local rest pose and the body bone axes they depend on.
void HumanSetupAxes(Human& human, const SkeletonPose& globalPose)
{
    // BodyRotation returns a rotation relative to m_RootX.q, so the old root has to be cleared
    // first; otherwise a second set-up would measure against the previous one.
    human.m_RootX = xform();
    const float4 centre = BodyCenterOfMass(human, globalPose);
    const float4 rotation = BodyRotation(human, globalPose);
    human.m_RootX.t = centre;
    human.m_RootX.q = rotation;
    human.m_RootX.s = float4{1.0f, 1.0f, 1.0f, 1.0f};
    // The height of the rest pose's centre of mass becomes the unit of length: HumanPoseToSkeleton
    // multiplies root and goal translations by it, so a root height of 1 puts the centre at its
    // rest height.
    human.m_Scale = centre.y;
    Skeleton& skeleton = *human.m_Skeleton;
    SkeletonPoseComputeLocal(skeleton, globalPose, *human.m_SkeletonPose);

    auto node = [&](uint32_t bone) { return BoneNode(human, bone); };
    auto first = [&](std::initializer_list<uint32_t> bones) {
        for (uint32_t bone : bones)
            if (node(bone) >= 0)
                return std::pair<int32_t, uint32_t>(node(bone), bone);
        // With none of the bones present the pair is node -1 and a bone number no case matches.
        return std::pair<int32_t, uint32_t>(-1, kHumanBoneCount);
    };
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int32_t self = node(bone);
        if (self < 0)
            continue;
        int32_t child = -1;
        float factor = 1.0f;
        switch (bone)
        {
        case kHips:
            child = node(kSpine);
            break;
        case kLeftUpperLeg:
        case kRightUpperLeg:
            // Left and right bones alternate in the enumeration, so adding 2 gives the next bone
            // down the same side. Reordering the enumeration would break this offset and the
            // others like it in this switch.
            child = node(bone + 2);
            break;
        case kLeftLowerLeg:
        case kRightLowerLeg:
            child = node(bone + 2);
            break;
        case kLeftFoot:
        case kRightFoot:
            // No child is set, so the bone length becomes the height of the foot node above y = 0
            // in the rest pose.
            factor = -globalPose.m_X[uint32_t(self)].t.y;
            break;
        case kSpine:
            child = first({kChest, kNeck, kHead}).first;
            break;
        case kChest:
            child = first({kNeck, kHead}).first;
            break;
        case kNeck:
            child = node(kHead);
            break;
        case kHead:
        {
            const auto found = first({kNeck, kChest, kSpine});
            child = found.first;
            // The head has no child here, so its axis points away from the nearest bone below it.
            // The further down that bone is, the smaller the share of the distance used as length:
            // all of it from the neck, half from the chest, a quarter from the spine.
            factor = found.second == kNeck ? -1.0f : (found.second == kChest ? -0.5f : -0.25f);
            break;
        }
        case kLeftShoulder:
        case kRightShoulder:
            child = node(bone + 2);
            break;
        case kLeftUpperArm:
        case kRightUpperArm:
            child = node(bone + 2);
            break;
        case kLeftLowerArm:
        case kRightLowerArm:
            child = node(bone + 2);
            break;
        case kLeftHand:
        case kRightHand:
            child = node(bone - 2);
            // Half the distance back to the lower arm stands for the hand's length, and the minus
            // sign points the axis away from the arm.
            factor = -0.5f;
            break;
        case kLeftToes:
        case kRightToes:
            child = node(bone - 14);
            factor = 0.5f;
            break;
        default:
            factor = 0.1f;
            break;
        }
        SetupAxes(skeleton, globalPose, human::BoneDefaultAxes(bone), self, child, true, factor);
    }
}

// Each finger owns three consecutive entries, and a negative entry is skipped. Unlike the body
// bones, which are set up with left as true, fingers pass their real side on to SetupAxes.
void HandSetupAxes(const Hand& hand, const SkeletonPose& globalPose, Skeleton& skeleton, bool left)
{
    for (uint32_t finger = 0; finger < 5; ++finger)
    {
        const int32_t* n = &hand.m_HandBoneIndex[finger * 3];
        for (uint32_t k = 0; k < 3; ++k)
        {
            if (n[k] < 0)
                continue;
            int32_t child = -1;
            float factor = 1.0f;
            // A bone aims at the next one along the finger if there is one. At the tip it aims
            // away from the previous bone with three quarters of that distance: a 0.04 segment
            // gives a 0.03 tip. With no usable neighbour the length is 1.
            if (k == 0 && n[1] >= 0)
                child = n[1];
            else if (k == 1 && n[2] >= 0)
                child = n[2];
            else if (k == 1 && n[0] >= 0)
                child = n[0], factor = -0.75f;
            else if (k == 2 && n[1] >= 0)
                child = n[1], factor = -0.75f;
            SetupAxes(skeleton, globalPose, hand::BoneDefaultAxes(finger * 3 + k), n[k], child, left, factor);
        }
    }
}

// Builds one collider for each body bone present, sized from the bone's length and two body
// widths. The bone lengths come from the axes, so HumanSetupAxes has to run first.
void HumanSetupCollisions(Human& human, const SkeletonPose& globalPose)
{
    auto distance = [&](uint32_t a, uint32_t b) {
        return Has(human, a) && Has(human, b) ? Length3(Position(human, globalPose, a) - Position(human, globalPose, b)) : 0.0f;
    };
    // The distance between the upper arms sizes the chest, head, shoulders, feet and toes; the one
    // between the upper legs sizes the hips and spine. Either is 0 if one of its bones is missing.
    const float a = distance(kLeftUpperArm, kRightUpperArm);
    const float w = distance(kLeftUpperLeg, kRightUpperLeg);
    uint32_t n = 0;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // Colliders are packed in bone order without gaps, and m_ColliderIndex maps a bone to its
        // slot. Once the array is full, further bones get neither a collider nor an index.
        if (!Has(human, bone) || n >= human.m_ColliderArray.size)
            continue;
        human.m_ColliderIndex[bone] = int32_t(n);
        Collider& c = human.m_ColliderArray[n++];
        Axes axes;
        GetHumanBoneAxes(axes, human, bone);
        const float length = axes.m_Length;
        c.m_X.s.x = length;
        // The shape starts at the joint and runs along the bone's X axis, so its centre lies half
        // a length out. Cases below that change s.x or t.x depart from this.
        c.m_X.t.x = 0.5f * length;
        auto set = [&](uint32_t type, uint32_t mx, uint32_t my, uint32_t mz) {
            c.m_Type = type;
            c.m_XMotionType = mx;
            c.m_YMotionType = my;
            c.m_ZMotionType = mz;
        };
        auto limits = [&](float minX, float maxX, float maxY, float maxZ) {
            c.m_MinLimitX = minX;
            c.m_MaxLimitX = maxX;
            c.m_MaxLimitY = maxY;
            c.m_MaxLimitZ = maxZ;
        };
        auto size = [&](float sy, float sz) {
            c.m_X.s.y = sy;
            c.m_X.s.z = sz;
        };
        switch (bone)
        {
        // The hips are centred on their node, which undoes the half-length offset set above.
        case kHips:
            set(1, 0, 0, 0), size(w, 1.5f * w), c.m_X.t.x = 0.0f;
            break;
        case kLeftUpperLeg:
        case kRightUpperLeg:
            set(4, 2, 2, 2), limits(-70, 10, 45, 60), size(0.175f * length, 0.175f * length);
            break;
        case kLeftLowerLeg:
        case kRightLowerLeg:
            set(4, 2, 1, 2), limits(0, 130, 0, 10), size(0.175f * length, 0.175f * length);
            break;
        case kLeftFoot:
        case kRightFoot:
            set(1, 2, 2, 2), limits(-45, 20, 30, 50), size(0.85f * a, 0.4f * a);
            // The foot's centre drops by a quarter of its own height: with a at 0.4 the height is
            // 0.34 and the offset -0.085.
            c.m_X.t.y = -0.25f * c.m_X.s.y;
            break;
        case kSpine:
            set(2, 2, 2, 2), limits(-7, 7, 7, 7), size(0.8f * w, 1.2f * w);
            break;
        case kChest:
            set(1, 2, 2, 2), limits(-11, 11, 11, 11), size(0.6f * a, a);
            break;
        case kNeck:
            set(2, 2, 2, 2), limits(-10, 10, 20, 5), size(0.33f * length, 0.33f * length), c.m_X.t.y = 0.1f * length;
            break;
        case kHead:
            set(2, 2, 2, 2), limits(-5, 8, 20, 10), size(0.45f * a, 0.4f * a);
            // The head's extent along X comes from the upper arm distance instead of the bone
            // length, while its X offset still uses the length.
            c.m_X.s.x = 0.6f * a;
            c.m_X.t.y = 0.2f * c.m_X.s.x;
            break;
        case kLeftShoulder:
        case kRightShoulder:
            set(0, 0, 0, 0), size(0.2f * a, 0.1f * a);
            break;
        case kLeftUpperArm:
        case kRightUpperArm:
            set(4, 2, 2, 2), limits(-100, 100, 20, 45), size(0.25f * length, 0.25f * length);
            break;
        case kLeftLowerArm:
            set(4, 2, 1, 2), limits(-130, 0, 5, 20), size(0.25f * length, 0.25f * length);
            break;
        // The X range is the left forearm's mirrored, 0 to 130 against -130 to 0, which is why the
        // two sides have separate cases.
        case kRightLowerArm:
            set(4, 2, 1, 2), limits(0, 130, 5, 20), size(0.25f * length, 0.25f * length);
            break;
        case kLeftHand:
        case kRightHand:
            set(1, 2, 2, 2), limits(-30, 30, 40, 25), size(0.2f * length, 0.5f * length);
            break;
        case kLeftToes:
        case kRightToes:
            set(0, 0, 0, 0), size(0.2f * a, 0.4f * a);
            c.m_X.t.y = -0.5f * c.m_X.s.y;
            break;
        default:
            set(0, 0, 0, 0);
            break;
        }
    }
}

// Gives the point at which a bone's mass counts, mostly the middle of the segment it starts. Only
// the chest, neck and shoulders are tested for as neighbours; the spine, the limb bones and the
// head are read unchecked and must exist.
float4 BoneMassCenter(const Human& human, const SkeletonPose& pose, uint32_t bone)
{
    auto p = [&](uint32_t b) { return Position(human, pose, b); };
    const float third = 0.333333343f;
    switch (bone)
    {
    case kHips:
        return (p(kLeftUpperLeg) + p(kRightUpperLeg) + p(kSpine)) * third;
    case kLeftUpperLeg:
    case kRightUpperLeg:
    case kLeftLowerLeg:
    case kRightLowerLeg:
        return Mid(p(bone), p(bone + 2));
    case kSpine:
        // Without a chest the spine stands for the whole trunk, so its point moves most of the way
        // to the line between the upper arms. The shares, 0.1 and twice 0.45, add up to 1.
        return Has(human, kChest) ? Mid(p(kSpine), p(kChest)) : p(kSpine) * 0.1f + (p(kLeftUpperArm) + p(kRightUpperArm)) * 0.45f;
    case kChest:
        if (Has(human, kNeck) && Has(human, kLeftShoulder) && Has(human, kRightShoulder))
            return (p(kChest) + p(kNeck) + p(kLeftShoulder) + p(kRightShoulder)) * 0.25f;
        return (p(kChest) + p(kLeftUpperArm) + p(kRightUpperArm)) * third;
    case kNeck:
        return Mid(p(kNeck), p(kHead));
    case kLeftShoulder:
    case kRightShoulder:
    case kLeftUpperArm:
    case kRightUpperArm:
        return Mid(p(bone), p(bone + 2));
    // The left forearm's point is between the upper arm and the hand, as the
    // reference rig measures it; the right one uses its forearm.
    case kLeftLowerArm:
        return Mid(p(kLeftUpperArm), p(kLeftHand));
    case kRightLowerArm:
        return Mid(p(kRightLowerArm), p(kRightHand));
    default:
        return p(bone);
    }
}

// The sum is divided by the mass of the bones actually present, so the masses need not add up to 1
// and a missing optional bone does not pull the centre towards the origin.
float4 BodyCenterOfMass(const Human& human, const SkeletonPose& globalPose)
{
    float4 sum{};
    float total = 0.0f;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        if (!Has(human, bone))
            continue;
        sum = sum + BoneMassCenter(human, globalPose, bone) * human.m_HumanBoneMass[bone];
        total += human.m_HumanBoneMass[bone];
    }
    return sum * Reciprocal(total);
}

// Builds the body frame from the hips and upper arms: X runs from left to right and Y from the
// upper legs to the upper arms. The result is relative to m_RootX.q, so the rest pose gives the
// identity once set-up is done.
float4 BodyRotation(const Human& human, const SkeletonPose& globalPose)
{
    auto p = [&](uint32_t b) { return Position(human, globalPose, b); };
    const float4 x = Normalize3((p(kRightUpperLeg) - p(kLeftUpperLeg)) + (p(kRightUpperArm) - p(kLeftUpperArm)));
    const float4 y = Normalize3(Mid(p(kLeftUpperArm), p(kRightUpperArm)) - Mid(p(kLeftUpperLeg), p(kRightUpperLeg)));
    const float4 z = Cross3(x, y);
    // X and Y need not be square to each other. Y is kept and X is rebuilt at right angles to it,
    // so a leaning trunk sets the frame's up direction.
    const float4 x2 = Cross3(y, z);
    const float4 q = BodyFrameQuaternion(x2, y, z);
    return QuatNormalize(QuatMul(q, QuatConj(human.m_RootX.q)));
}

// Writes the local pose for a human pose, with the body placed by the root pose and, if fullPose
// is given, shaped by its muscles. On return globalPose still holds the pose from before the hips
// and root were placed, so it must be rebuilt from localPose before EvaluateHumanIK reads it.
void HumanPoseToSkeleton(const Human& human, const HumanPose& rootPose, const HumanPose* fullPose, const xform& avatarX,
                         HumanPose& outPose, SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const HumanPose& goals = fullPose != nullptr ? *fullPose : rootPose;
    // The goals are read before out is written: out may be the record fullPose came from.
    xform goalX[kHumanGoalCount];
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        goalX[g] = goals.m_GoalArray[g].m_X;
    CopyHumanPose(outPose, rootPose, false);
    // The pose's translation is in units of body height; scaling has to come before the avatar's
    // transform, whose own translation is not scaled here.
    outPose.m_RootX.t = outPose.m_RootX.t * human.m_Scale;
    outPose.m_RootX = XformMul(avatarX, outPose.m_RootX);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        xform x = goalX[g];
        x.t = x.t * human.m_Scale;
        x = XformMul(avatarX, x);
        if (g < 2)
        {
            const float length = human::GetFootLength(human, g == 0);
            // For the two feet the goal moves back along its own X axis by the foot length, so
            // that it becomes a target for the foot node, which is what SolveLimb moves.
            x.t = x.t - QuatRotate(x.q, Vec(length * x.s.x, 0.0f, 0.0f));
        }
        outPose.m_GoalArray[g].m_X = x;
    }
    const Skeleton& skeleton = *human.m_Skeleton;
    CopySkeletonPose(*human.m_SkeletonPose, localPose);
    FoldMissingBoneMuscles(human, outPose);
    ApplyBodyMuscles(human, outPose, localPose);
    SkeletonPoseLocalToGlobal(skeleton, localPose, globalPose);
    const float4 cm = BodyCenterOfMass(human, globalPose);
    const float4 r = BodyRotation(human, globalPose);
    const uint32_t hips = uint32_t(BoneNode(human, kHips));
    const xform& hipsX = globalPose.m_X[hips];
    // The hips are rewritten relative to the body's centre and rotation, so that the root node can
    // carry those two. With no rotation, hips at height 0.95 and a centre at 1.0 give a local
    // height of -0.05.
    localPose.m_X[hips].t = QuatRotate(QuatConj(r), hipsX.t - cm);
    localPose.m_X[hips].q = QuatNormalize(QuatMul(QuatConj(r), hipsX.q));
    localPose.m_X[hips].s = hipsX.s;
    // The centre and rotation above came from the root pose's muscles alone. Applying the full
    // pose only now lets later layers move limbs without shifting the point the body is placed by.
    if (fullPose != nullptr)
    {
        CopyHumanPose(outPose, *fullPose, true);
        FoldMissingBoneMuscles(human, outPose);
        ApplyBodyMuscles(human, outPose, localPose);
    }
    // Node 0 takes the avatar-space root, which brings the hips back out of the body's own frame.
    localPose.m_X[0] = outPose.m_RootX;
}

float AllowedSpeed(float speed, float low, float high)
{
    // Slow motion is held still, and above the upper limit the speed is doubled so that a foot
    // left behind can catch up. With limits 0.1 and 1: 0.05 gives 0, 0.5 gives 0.5, and 1.5 gives
    // 3.
    if (speed <= low)
        return 0.0f;
    return speed <= high ? speed : 2.0f * speed;
}

void StabilizeFootGoal(bool left, const FootStabilization& state, HumanGoal& goal)
{
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;
    // The first evaluation has no previous foot to hold on to, so the goal is used as it is.
    // Otherwise deltaTime must be above zero, because the speeds divide by it.
    if (state.stabilize && !state.firstEvaluation)
    {
        const float dt = state.deltaTime;
        const xform& previous = state.previousFoot;
        const float avatarSpeed = Length3(state.avatarX.t - state.previousAvatarX.t) / dt;
        const float4 avatarTurn = QuatNormalize(QuatMul(QuatConj(state.avatarX.q), state.previousAvatarX.q));
        const float avatarAngularSpeed = Length3(RotationVector(avatarTurn)) / dt;

        // The avatar's own speed is added to the clip's, so a foot carried along by a moving
        // avatar is not held back.
        const float allowedT = AllowedSpeed(state.translationSpeed + avatarSpeed, 0.1f, 1.0f);
        const float4 d = QuatRotate(QuatConj(previous.q), goal.m_X.t - previous.t);
        const float dist = Length3(d);
        float4 stepT{};
        if (dist > 0.0f)
        {
            // The step is cut to the allowed share of the way. With dt at 0.02 and a distance of
            // 0.04 the required speed is 2; an allowed 0.5 keeps a quarter, a step of 0.01. The
            // distance test keeps 0 / 0 out.
            const float required = dist / dt;
            stepT = d * (std::min(allowedT, required) / required);
        }

        // The same speed limit, now on angles in radians per second.
        const float allowedR = AllowedSpeed(state.rotationSpeed + avatarAngularSpeed, 0.174533f, 1.74533f);
        const float4 r = QuatMul(QuatConj(previous.q), goal.m_X.q);
        const float4 v = RotationVector(r);
        const float angle = Length3(v);
        float4 stepQ = kIdentityQ;
        if (angle > 0.0f)
        {
            const float required = angle / dt;
            const float f = std::min(allowedR, required) / required;
            // The scaled rotation vector turns back into a quaternion through half-angle tangents
            // with w at 1, undoing the arctangents of RotationVector; with f at 1 this returns the
            // full rotation r.
            stepQ = QuatNormalize(float4{HalfAngleTangent(f * v.x), HalfAngleTangent(f * v.y), HalfAngleTangent(f * v.z), 1.0f});
        }
        xform step;
        step.t = stepT;
        step.q = stepQ;
        // Both steps were measured in the previous foot's frame, so they are applied to its right.
        goal.m_X = XformMul(previous, step);
    }
    // The spacing is added after the speed limit, so it takes effect at once. It runs along the
    // foot's own Z axis, in opposite directions for the two feet.
    const float spacing = state.scale * state.feetSpacing;
    goal.m_X.t = goal.m_X.t + QuatRotate(goal.m_X.q, Vec(0.0f, 0.0f, left ? -spacing : spacing));
}

// Turns a node rotation into the space of the bone's axes, where X runs along the bone.
// BoneRotationFromAxis is the inverse, so a rotation that goes through both comes back normalised
// but otherwise unchanged.
float4 BoneAxisRotation(const Skeleton& skeleton, int32_t node, const float4& q)
{
    const int32_t axes = skeleton.m_Node[uint32_t(node)].m_AxesId;
    return axes < 0 ? QuatNormalize(q) : QuatNormalize(QuatMul(q, skeleton.m_AxesArray[uint32_t(axes)].m_PostQ));
}

float4 BoneRotationFromAxis(const Skeleton& skeleton, int32_t node, const float4& a)
{
    const int32_t axes = skeleton.m_Node[uint32_t(node)].m_AxesId;
    return axes < 0 ? QuatNormalize(a) : QuatNormalize(QuatMul(a, QuatConj(skeleton.m_AxesArray[uint32_t(axes)].m_PostQ)));
}

void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const float4& target, const float4& stretch,
                 SkeletonPose& localPose, SkeletonPose& globalPose)
{
    (void)skeleton;
    const float a = Length3(globalPose.m_X[uint32_t(end)].t - globalPose.m_X[uint32_t(mid)].t);
    const float b = Length3(globalPose.m_X[uint32_t(mid)].t - globalPose.m_X[uint32_t(top)].t);
    const float d = Length3(target - globalPose.m_X[uint32_t(top)].t);
    const float s = stretch.x;
    // Stretching sets in before the limb is straight and grows with the square of u. With s at
    // 0.1, a target at 0.9 of the limb's length gives factor 1, at 1.0 u is 0.5 and the factor
    // 1.025, and from 1.1 on it stays at 1.1.
    const float u = std::clamp((d * Reciprocal(a + b) + s - 1.0f) * Reciprocal(2.0f * s), 0.0f, 1.0f);
    const float factor = 1.0f + s * u * u;
    // Only the local offsets change, so the global pose has to be refreshed from top to end before
    // SolveLimb measures the limb.
    localPose.m_X[uint32_t(mid)].t = localPose.m_X[uint32_t(mid)].t * factor;
    localPose.m_X[uint32_t(end)].t = localPose.m_X[uint32_t(end)].t * factor;
}

// Bends the middle joint until the limb has the right reach, then swings the whole limb from the
// top onto the goal. The global pose must be current from the top's parent down to the end; on
// return it is current again from top to end.
void SolveLimb(const Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const float4& goal, float weight,
               SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const float4 q0top = localPose.m_X[uint32_t(top)].q;
    const float4 q0mid = localPose.m_X[uint32_t(mid)].q;
    float4 m = NodeRotationToMuscles(skeleton, localPose, mid);
    // The bend is solved from a tidied middle joint: no Y muscle and nine tenths of Z. The saved
    // q0mid is what the weight blends from, so at weight 0 this change disappears again.
    m = Vec(m.x, 0.0f, 0.9f * m.z);
    MusclesToNodeRotation(skeleton, localPose, m, mid);
    NodeLocalToGlobal(skeleton, localPose, globalPose, end, mid);

    const float4 T = globalPose.m_X[uint32_t(top)].t, M = globalPose.m_X[uint32_t(mid)].t, E = globalPose.m_X[uint32_t(end)].t;
    const float A = Length3(M - T), B = Length3(E - M), F = Length3(E - T), D = Length3(goal - T);
    const float inv = Reciprocal(2.0f * A * B);
    // Law of cosines for the angle at the middle joint, alpha as it is now and beta as the goal
    // needs it. With both segments 1, an end at distance 1.414 gives 90 degrees and a goal at
    // distance 1 gives 60, so the joint closes by 30. The clamp turns a goal out of reach into a
    // straight limb instead of NaN.
    const float alpha = std::acos(std::clamp((A * A + B * B - F * F) * inv, -1.0f, 1.0f));
    const float beta = std::acos(std::clamp((A * A + B * B - D * D) * inv, -1.0f, 1.0f));
    const float4 axis = Normalize3(Cross3(M - T, E - M));
    // A straight limb has no bend plane: the joint keeps its rotation.
    if (Length3(axis) > 0.0f)
    {
        const float half = 0.5f * (alpha - beta);
        const float s = std::sin(half);
        const float4 bend{axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
        globalPose.m_X[uint32_t(mid)].q = QuatNormalize(QuatMul(bend, globalPose.m_X[uint32_t(mid)].q));
        NodeGlobalToLocal(skeleton, globalPose, localPose, mid, mid);
    }
    const float w = std::clamp(weight, 0.0f, 1.0f);
    localPose.m_X[uint32_t(mid)].q = Nlerp(q0mid, localPose.m_X[uint32_t(mid)].q, w);
    // The swing below needs the end position that the weighted bend really reached, not the fully
    // solved one.
    NodeLocalToGlobal(skeleton, localPose, globalPose, end, mid);

    const float4 endNow = globalPose.m_X[uint32_t(end)].t;
    const float4 arc = Arc(endNow - T, goal - T);
    globalPose.m_X[uint32_t(top)].q = QuatNormalize(QuatMul(arc, globalPose.m_X[uint32_t(top)].q));
    NodeGlobalToLocal(skeleton, globalPose, localPose, top, top);
    const float rest = 1.0f - w;
    // The top joint takes up the weight much faster than the middle one: at 0.5 its share is 1 -
    // 0.0625, or 0.9375.
    localPose.m_X[uint32_t(top)].q = Nlerp(q0top, localPose.m_X[uint32_t(top)].q, 1.0f - rest * rest * rest * rest);
    NodeLocalToGlobal(skeleton, localPose, globalPose, end, top);
}

namespace
{
// The reference rotation of a node: its zero muscles.
float4 ReferenceRotation(const Skeleton& skeleton, int32_t node)
{
    const int32_t axes = skeleton.m_Node[uint32_t(node)].m_AxesId;
    if (axes < 0)
        return kIdentityQ;
    const Axes& a = skeleton.m_AxesArray[uint32_t(axes)];
    return QuatNormalize(QuatMul(a.m_PreQ, QuatConj(a.m_PostQ)));
}

float4 BoneDirection(const Skeleton& skeleton, int32_t node, const float4& q)
{
    return QuatRotate(BoneAxisRotation(skeleton, node, q), Vec(1.0f, 0.0f, 0.0f));
}

float4 ArcGuarded(const float4& u, const float4& v)
{
    const float4 c = Cross3(u, v);
    const float lengths = Length3(u) * Length3(v);
    if (lengths == 0.0f)
        return QuatNormalize(float4{c.x, c.y, c.z, 0.0f});
    return QuatNormalize(float4{c.x, c.y, c.z, Dot3(u, v) + lengths});
}

int32_t ParentNode(const Skeleton& skeleton, int32_t node) { return skeleton.m_Node[uint32_t(node)].m_ParentId; }

void SetParentRotationIdentity(const Skeleton& skeleton, SkeletonPose& scratch, int32_t node)
{
    // With an identity parent in the scratch pose, the chain's rotations come out relative to that
    // parent, so the callers need no global pose of the body.
    const int32_t parent = ParentNode(skeleton, node);
    if (parent >= 0)
        scratch.m_X[uint32_t(parent)].q = kIdentityQ;
}

// Rows follow the goal order, feet first, and each runs from top to end. The g < 2 tests elsewhere
// pick out the legs by this order.
const uint32_t kGoalChains[kHumanGoalCount][3] = {{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                                  {kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                                  {kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                                  {kRightUpperArm, kRightLowerArm, kRightHand}};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float4 EyePoint(const Human& human, const SkeletonPose& globalPose)
{
    const xform& head = globalPose.m_X[uint32_t(BoneNode(human, kHead))];
    if (!Has(human, kLeftEye) || !Has(human, kRightEye))
        return head.t;
    const SkeletonPose& reference = *human.m_SkeletonPose;
    // The eyes' rest offsets are carried by the head, so the point follows the head alone and
    // ignores any turn of the eyes. Without both eyes the head node stands in.
    const float4 middle =
        Mid(reference.m_X[uint32_t(BoneNode(human, kLeftEye))].t, reference.m_X[uint32_t(BoneNode(human, kRightEye))].t);
    return head.t + QuatRotate(head.q, head.s * middle);
}
}

// The rotation is global, so the global pose of the end's parent must be current. Only localPose
// receives the result, with part of the twist moved up into the middle bone.
void SetGoalRotation(const Human& human, const float4& rotation, uint32_t goal, SkeletonPose& localPose, SkeletonPose& globalPose,
                     SkeletonPose& scratchPose)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t end = BoneNode(human, kGoalChains[goal][2]);
    const int32_t parent = ParentNode(skeleton, end);
    const float4 parentQ = parent >= 0 ? globalPose.m_X[uint32_t(parent)].q : kIdentityQ;
    localPose.m_X[uint32_t(end)].q = QuatNormalize(QuatMul(QuatConj(parentQ), rotation));
    FixLimbTwist(human, localPose, scratchPose, kGoalChains[goal][1], kGoalChains[goal][2]);
}

// Swings the rotation until the bone points where the reference points, leaving the difference in
// twist about the bone. This lets callers change twist without moving the joint below.
void AlignBoneDirection(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    if (skeleton.m_Node[uint32_t(node)].m_AxesId < 0)
        return;
    const float4 arc = ArcGuarded(BoneDirection(skeleton, node, rotation), BoneDirection(skeleton, node, reference));
    rotation = QuatNormalize(QuatMul(arc, rotation));
}

// Keeps a share of the parent bone's twist and hands the rest to the child, whose overall rotation
// stays the same. With factor 0.5 a twist muscle of 0.6 becomes 0.3, and the child's new local
// rotation makes up the difference.
void DistributeTwist(const Human& human, SkeletonPose& pose, SkeletonPose& scratch, uint32_t parentBone, uint32_t childBone,
                     float factor)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t a = BoneNode(human, parentBone), b = BoneNode(human, childBone);
    if (a < 0 || b < 0)
        return;
    SetParentRotationIdentity(skeleton, scratch, a);
    NodeRotationLocalToGlobal(skeleton, pose, scratch, b, a);
    const float4 childQ = scratch.m_X[uint32_t(b)].q;
    const float4 parentQ = pose.m_X[uint32_t(a)].q;
    float4 m = NodeRotationToMuscles(skeleton, pose, a);
    m.x *= factor;
    MusclesToNodeRotation(skeleton, pose, m, a);
    AlignBoneDirection(skeleton, parentQ, pose.m_X[uint32_t(a)].q, a);
    NodeRotationLocalToGlobal(skeleton, pose, scratch, b, a);
    // Putting the child's saved rotation back before the conversion is what moves the removed
    // twist into its local rotation.
    scratch.m_X[uint32_t(b)].q = childQ;
    NodeRotationGlobalToLocal(skeleton, scratch, pose, b, b);
}

void DistributeLimbTwists(const Human& human, SkeletonPose& pose, SkeletonPose& scratch)
{
    // The lower pair of each limb comes before the upper one. The upper step passes twist into the
    // lower bone; in reverse order part of that would be passed on again to the hand or foot.
    const struct
    {
        uint32_t parent, child;
        float factor;
    } pairs[] = {{kLeftLowerArm, kLeftHand, human.m_ForeArmTwist},   {kLeftUpperArm, kLeftLowerArm, human.m_ArmTwist},
                 {kRightLowerArm, kRightHand, human.m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, human.m_ArmTwist},
                 {kLeftLowerLeg, kLeftFoot, human.m_LegTwist},       {kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwist},
                 {kRightLowerLeg, kRightFoot, human.m_LegTwist},     {kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwist}};
    for (const auto& pair : pairs)
        DistributeTwist(human, pose, scratch, pair.parent, pair.child, pair.factor);
}

void FixLimbTwist(const Human& human, SkeletonPose& pose, SkeletonPose& scratch, uint32_t midBone, uint32_t endBone)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t m = BoneNode(human, midBone), e = BoneNode(human, endBone);
    if (m < 0 || e < 0)
        return;
    SetParentRotationIdentity(skeleton, scratch, m);
    NodeRotationLocalToGlobal(skeleton, pose, scratch, e, m);
    const float4 endQ = scratch.m_X[uint32_t(e)].q;
    const float4 midQ = pose.m_X[uint32_t(m)].q;
    const float4 refM = ReferenceRotation(skeleton, m), refE = ReferenceRotation(skeleton, e);
    pose.m_X[uint32_t(m)].q = refM;
    pose.m_X[uint32_t(e)].q = refE;
    NodeRotationLocalToGlobal(skeleton, pose, scratch, e, m);
    // This is the middle rotation that would explain the end's rotation with the end joint at its
    // reference. Aligning it to the old direction keeps its twist but leaves the joint where it
    // was.
    pose.m_X[uint32_t(m)].q = QuatNormalize(QuatMul(endQ, QuatConj(refE)));
    AlignBoneDirection(skeleton, midQ, pose.m_X[uint32_t(m)].q, m);
    NodeRotationLocalToGlobal(skeleton, pose, scratch, e, m);
    scratch.m_X[uint32_t(e)].q = endQ;
    NodeRotationGlobalToLocal(skeleton, scratch, pose, e, e);
}

float4 AimRotation(const float4& pivot, const float4& origin, const float4& frame, const float4& axis, const float4& target,
                   float weight)
{
    const float4 toTarget = target - origin;
    const float squared = Dot3(toTarget, toTarget);
    const float d = squared == 0.0f ? 0.0f : std::sqrt(squared);
    // The aim runs along the negative axis, so e is the point now being looked at, as far away as
    // the target. Callers therefore pass the reverse of the direction that should face the target.
    const float4 e = origin - QuatRotate(frame, axis) * d;
    const float4 r = ArcGuarded(e - pivot, target - pivot);
    // Scaling the vector part and normalising gives part of the turn, though not in proportion: a
    // 90 degree turn at weight 0.5 becomes about 53 degrees.
    return QuatNormalize(float4{weight * r.x, weight * r.y, weight * r.z, r.w});
}

float4 ClampLookAtTarget(const float4& eyePoint, const float4& lookDirection, const float4& target, float clamp)
{
    const float4 v = target - eyePoint;
    const float4 f = lookDirection * Length3(v);
    float4 q = Arc(f, v);
    // The largest half-angle allowed, as a cosine: clamp 0.5 permits 90 degrees off the look
    // direction, so h is about 0.707. A smaller q.w means the target lies beyond that.
    const float h = std::cos((1.0f - clamp) * 180.0f * 0.0174533f * 0.5f);
    if (h > q.w)
    {
        const float k = q.w * Reciprocal(h);
        // Past the limit the target eases back to the front instead of stopping at the edge. At
        // the limit nothing changes, and for a target straight behind q.w is 0, which leaves the
        // look direction itself.
        q = float4{k * q.x, k * q.y, k * q.z, h + (1.0f - h) * (h - q.w) * Reciprocal(h)};
    }
    const float4 u = Vec(q.x, q.y, q.z);
    const float4 rotated = (u * (2.0f * Dot3(u, f))) + (f * q.w + Cross3(u, f)) * (2.0f * q.w) - f;
    return eyePoint + rotated;
}

// Order matters: the look-at turns the trunk, head and eyes first, then the limbs reach from the
// moved trunk, and end rotations come last. G must match L on entry. The result is in L; rotation
// goals do not update G, so it has to be rebuilt afterwards.
void EvaluateHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& L, SkeletonPose& G, SkeletonPose& scratch)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const float clamp = Clamp01(pose.m_LookAtWeight.x), body = Clamp01(pose.m_LookAtWeight.y),
                headWeight = Clamp01(pose.m_LookAtWeight.z), eyes = Clamp01(pose.m_LookAtWeight.w);
    const int32_t hips = BoneNode(human, kHips), spine = BoneNode(human, kSpine), chest = BoneNode(human, kChest),
                  neck = BoneNode(human, kNeck), head = BoneNode(human, kHead);
    auto axisOf = [&](int32_t node) { return BoneAxisRotation(skeleton, node, G.m_X[uint32_t(node)].q); };
    auto turn = [&](int32_t node, const float4& r) {
        G.m_X[uint32_t(node)].q = QuatNormalize(QuatMul(r, G.m_X[uint32_t(node)].q));
    };
    const float4 up = Vec(0.0f, 1.0f, 0.0f);
    float4 target = pose.m_LookAtPosition;
    if (clamp > 0.0f)
        target = ClampLookAtTarget(EyePoint(human, G), QuatRotate(axisOf(head), Vec(0.0f, -1.0f, 0.0f)), target, clamp);
    if (body > 0.0f)
    {
        // With a chest the spine takes half the body weight. The chest then aims at full body
        // weight from the refreshed pose and covers what is left.
        turn(spine, AimRotation(G.m_X[uint32_t(spine)].t, G.m_X[uint32_t(head)].t, axisOf(head), up, target,
                                chest >= 0 ? 0.5f * body : body));
        NodeRotationGlobalToLocal(skeleton, G, L, spine, spine);
        NodeLocalToGlobal(skeleton, L, G, head, spine);
        if (chest >= 0)
        {
            turn(chest, AimRotation(G.m_X[uint32_t(chest)].t, G.m_X[uint32_t(head)].t, axisOf(head), up, target, body));
            NodeRotationGlobalToLocal(skeleton, G, L, chest, chest);
            NodeLocalToGlobal(skeleton, L, G, head, spine);
        }
    }
    if (headWeight > 0.0f)
    {
        if (neck >= 0)
        {
            turn(neck, AimRotation(G.m_X[uint32_t(neck)].t, EyePoint(human, G), axisOf(head), up, target, 0.5f * headWeight));
            NodeRotationGlobalToLocal(skeleton, G, L, neck, neck);
        }
        // Turning the head also moves the eye point it aims from, so one turn does not land
        // exactly; each pass starts from the updated head. The weight is squared, so 0.5 turns by
        // 0.25 in each pass.
        for (int i = 0; i < 3; ++i)
        {
            turn(head,
                 AimRotation(G.m_X[uint32_t(head)].t, EyePoint(human, G), axisOf(head), up, target, headWeight * headWeight));
            NodeRotationGlobalToLocal(skeleton, G, L, head, head);
            NodeLocalToGlobal(skeleton, L, G, head, head);
        }
    }
    if (eyes > 0.0f)
    {
        for (uint32_t bone : {uint32_t(kLeftEye), uint32_t(kRightEye)})
        {
            const int32_t eye = BoneNode(human, bone);
            if (eye < 0)
                continue;
            // The eyes' global transforms are stale after the trunk and head turns, so the chain
            // is refreshed from the spine first.
            NodeLocalToGlobal(skeleton, L, G, eye, spine);
            turn(eye,
                 AimRotation(G.m_X[uint32_t(eye)].t, G.m_X[uint32_t(eye)].t, axisOf(eye), Vec(-1.0f, 0.0f, 0.0f), target, eyes));
            NodeRotationGlobalToLocal(skeleton, G, L, eye, eye);
        }
    }
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        if (!(goal.m_WeightT > 0.0f))
            continue;
        const int32_t top = BoneNode(human, kGoalChains[g][0]), mid = BoneNode(human, kGoalChains[g][1]),
                      end = BoneNode(human, kGoalChains[g][2]);
        // The look-at may have moved the shoulders, so the chain is rebuilt from the hips before
        // the limb is measured.
        NodeLocalToGlobal(skeleton, L, G, end, hips);
        const float w = Clamp01(goal.m_WeightT);
        const float4 endT = G.m_X[uint32_t(end)].t;
        // Stretch is judged against the weighted target, so a weak goal does not lengthen the limb
        // for a point it will not reach. SolveLimb gets the full goal because it applies the
        // weight itself.
        const float4 reach = endT + (goal.m_X.t - endT) * w;
        const float stretch = w * (g < 2 ? human.m_LegStretch : human.m_ArmStretch);
        StretchLimb(skeleton, top, mid, end, reach, Splat4(stretch), L, G);
        NodeLocalToGlobal(skeleton, L, G, end, top);
        SolveLimb(skeleton, top, mid, end, goal.m_X.t, w, L, G);
    }
    // A separate pass, since solving a limb also turns its end bone and would undo a rotation set
    // earlier.
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        if (!(goal.m_WeightR > 0.0f))
            continue;
        const int32_t end = BoneNode(human, kGoalChains[g][2]);
        NodeLocalToGlobal(skeleton, L, G, end, hips);
        const float4 a = axisOf(end);
        // Goal rotations are in the bone's axis space, so the blend happens there, on the shorter
        // side, and BoneRotationFromAxis converts the result back to a node rotation.
        float4 b = Dot(a, goal.m_X.q) < 0.0f ? goal.m_X.q * -1.0f : goal.m_X.q;
        b = QuatNormalize(a + (b - a) * Clamp01(goal.m_WeightR));
        SetGoalRotation(human, BoneRotationFromAxis(skeleton, end, b), g, L, G, scratch);
    }
}
}
