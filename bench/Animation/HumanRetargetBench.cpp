// 100 humanoids of different proportions retargeted from one changing human
// pose: muscles to skeleton pose, the body placed at its centre of mass, and
// IK toward four goals (stretch and two-bone solve per limb), against a plain
// glm loop computing the same formulas from the same axes, masses and
// reference poses. Each iteration runs both sides in turn; the counters give
// their medians and the ratio, the label the machine's load and LP_NUM_THREADS.
#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <vector>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include "Runtime/Animation/Kinemo/HumanRig.h"
#include "Runtime/Animation/Kinemo/MuscleSpace.h"
#include "bench/Support/TakingTurns.h"
#include "tests/Runtime/Animation/Avatar/HumanoidShape.h"

using namespace kinemo;

namespace
{
using Clock = std::chrono::steady_clock;
const int kBodies = 100;
// Node 0 is the hips' parent and humanoid bone b is node b + 1, a shift that the code below relies
// on.
const uint32_t kNodes = 1 + kHumanoidBoneCount;

// The human bone of each humanoid bone, by name.
uint32_t HumanBoneOf(int bone)
{
    // Searches by name and returns kHumanBoneCount when nothing matches. MakeHuman uses the result
    // directly as an index, so each humanoid bone's name must be found.
    for (uint32_t b = 0; b < kHumanBoneCount; ++b)
        if (std::string(human::BoneName(b)) == kHumanoidBones[bone].name)
            return b;
    return kHumanBoneCount;
}

// A human over node 0 (the hips' parent) and the 20 bones, set up from the T-pose.
Human* MakeHuman(const BodyShape& shape, memory::Allocator& allocator)
{
    Skeleton* skeleton = CreateSkeleton(kNodes, kNodes - 1, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    float placed[kHumanoidBoneCount][3];
    for (int bone = 0; bone < kHumanoidBoneCount; ++bone)
    {
        // The positions placed so far go into each call, so bones are handled in index order.
        HumanoidBonePosition(shape, placed, bone, placed[bone]);
        const uint32_t node = uint32_t(bone) + 1;
        // Parent indices are shifted by one like the nodes themselves, so a parent index of -1
        // becomes node 0. Axes keep the unshifted bone number.
        skeleton->m_Node[node].m_ParentId = HumanoidParentIndex(bone) + 1;
        skeleton->m_Node[node].m_AxesId = bone;
        skeleton->m_ID[node] = node;
        global->m_X[node].t = float4{placed[bone][0], placed[bone][1], placed[bone][2], 0.0f};
    }
    Human* human = CreateHuman(skeleton, CreateSkeletonPose(*skeleton, allocator), 0, kNodes - 1, allocator);
    // The human must know which node each bone uses before the mass, axes and collision set-up
    // calls that follow.
    for (int bone = 0; bone < kHumanoidBoneCount; ++bone)
        human->m_HumanBoneIndex[HumanBoneOf(bone)] = bone + 1;
    HumanAdjustMass(*human);
    HumanSetupAxes(*human, *global);
    HumanSetupCollisions(*human, *global);
    return human;
}

// The anchor's copy of one body: plain glm arrays.
struct GlmBody
{
    // A negative parent marks a node without one. Compose needs each parent to have a lower index
    // than its child.
    int parent[kNodes];
    glm::quat pre[kNodes], post[kNodes];
    // Signs are exactly 1 or -1, so multiplying by one a second time undoes it. The limits are
    // angles in radians.
    glm::vec3 sign[kNodes], minimum[kNodes], maximum[kNodes];
    glm::vec3 referenceT[kNodes];
    glm::quat referenceQ[kNodes];
    // Negative for a bone this human lacks, which the loops over all human bones test before using
    // it.
    int node[kHumanBoneCount];
    // For each bone and axis, the index of its muscle in the pose, or a negative number where
    // there is none.
    int lane[kHumanBoneCount][3];
    float mass[kHumanBoneCount];
    glm::quat rootQ;
    float scale, legStretch, armStretch;
    // Scratch: local and global poses (unit scale throughout).
    glm::vec3 lt[kNodes], gt[kNodes];
    glm::quat lq[kNodes], gq[kNodes];
};

// float4 keeps w last while glm's constructor takes it first.
glm::quat Q(const float4& q) { return glm::quat(q.w, q.x, q.y, q.z); }
glm::vec3 V(const float4& v) { return glm::vec3(v.x, v.y, v.z); }

GlmBody MakeGlmBody(const Human& human)
{
    GlmBody b{};
    const Skeleton& s = *human.m_Skeleton;
    for (uint32_t n = 0; n < kNodes; ++n)
    {
        b.parent[n] = s.m_Node[n].m_ParentId;
        const int32_t a = s.m_Node[n].m_AxesId;
        // Nodes without axes get default ones, so the arrays are filled for each node.
        const Axes axes = a >= 0 ? s.m_AxesArray[uint32_t(a)] : Axes();
        b.pre[n] = Q(axes.m_PreQ), b.post[n] = Q(axes.m_PostQ);
        // Testing the sign bit turns any stored value into 1 or -1, and a negative zero counts as
        // negative.
        b.sign[n] = glm::vec3(std::signbit(axes.m_Sgn.x) ? -1 : 1, std::signbit(axes.m_Sgn.y) ? -1 : 1,
                              std::signbit(axes.m_Sgn.z) ? -1 : 1);
        b.minimum[n] = V(axes.m_Limit.m_Min), b.maximum[n] = V(axes.m_Limit.m_Max);
        b.referenceT[n] = V(human.m_SkeletonPose->m_X[n].t);
        b.referenceQ[n] = Q(human.m_SkeletonPose->m_X[n].q);
    }
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        b.node[bone] = human.m_HumanBoneIndex[bone];
        b.mass[bone] = human.m_HumanBoneMass[bone];
        for (uint32_t dof = 0; dof < 3; ++dof)
            b.lane[bone][dof] = human::MuscleFromBone(bone, dof);
    }
    b.rootQ = Q(human.m_RootX.q);
    b.scale = human.m_Scale, b.legStretch = human.m_LegStretch, b.armStretch = human.m_ArmStretch;
    return b;
}

// The clamp turns the infinity of 1 / 0 into the largest float, so zero times the result is 0 and
// not NaN.
float Reciprocal1(float x)
{
    const float r = 1.0f / x;
    return std::clamp(r, -FLT_MAX, FLT_MAX);
}
// A rational approximation of tan(a / 2), with the half angle held to about a quarter turn either
// way. For a = 1, h is 0.5 and the quotient 0.4880 / 0.8933 gives 0.5463, which is tan(0.5) to
// four places.
float HalfTan(float a)
{
    const float h = std::clamp(0.5f * a, -1.57079542f, 1.57079732f), h2 = h * h;
    return h * (1.0f - 0.0957823023f * h2) / (1.0f - 0.429116189f * h2 + 0.00970993657f * h2 * h2);
}
// Turns a muscle value into an angle, scaling negative values by the lower limit and positive ones
// by the upper. With limits -0.8 and 1.2, -0.5 becomes -0.4 and 0.5 becomes 0.6. A limit of zero
// gives 0, and a limit on the wrong side of zero passes the value through unscaled.
float Unproject(float mn, float mx, float v)
{
    return v < 0.0f ? (mn < 0.0f ? v * -mn : (mn > 0.0f ? v : 0.0f)) : (mx > 0.0f ? v * mx : (mx < 0.0f ? v : 0.0f));
}
// The inverse of Unproject for limits on either side of zero: with a lower limit of -0.8, the
// angle -0.4 gives -0.5. Nothing is clamped, so an angle beyond its limit gives a value beyond 1
// in size.
float Project(float mn, float mx, float a)
{
    return a < 0.0f ? (mn < 0.0f ? a * Reciprocal1(-mn) : (mn > 0.0f ? a : 0.0f))
                    : (mx > 0.0f ? a * Reciprocal1(mx) : (mx < 0.0f ? a : 0.0f));
}
// A quaternion of length zero becomes identity. Arc depends on this for opposite directions.
glm::quat Norm(const glm::quat& q)
{
    const float d = glm::dot(q, q);
    return d > 0.0f ? q * (1.0f / std::sqrt(d)) : glm::quat(1, 0, 0, 0);
}
// A zero vector stays zero instead of turning into NaN, which lets the limb solve detect that it
// has no bend axis.
glm::vec3 SafeNormalize(const glm::vec3& v)
{
    const float l = glm::length(v);
    return l > 0.0f ? v / l : glm::vec3(0.0f);
}

// Twist-then-swing axes, the type every humanoid bone has.
glm::quat MusclesToQ(const GlmBody& b, int n, const glm::vec3& m)
{
    // Each component is the tangent of half the angle about one axis, mirrored where the body's
    // sign is negative.
    const glm::vec3 k(b.sign[n].x * HalfTan(Unproject(b.minimum[n].x, b.maximum[n].x, m.x)),
                      b.sign[n].y * HalfTan(Unproject(b.minimum[n].y, b.maximum[n].y, m.y)),
                      b.sign[n].z * HalfTan(Unproject(b.minimum[n].z, b.maximum[n].z, m.z)));
    // The product of a swing (1, 0, k.y, k.z) and a twist (1, k.x, 0, 0), multiplied out, with the
    // twist applied first. The factors are not of unit length, so the product is normalised.
    const glm::quat r = Norm(glm::quat(1.0f, k.x, k.y + k.x * k.z, k.z - k.x * k.y));
    return Norm(b.pre[n] * r * glm::conjugate(b.post[n]));
}
// Undoes MusclesToQ: it strips the pre and post rotations, splits the rest into twist and swing,
// and converts the half-angle tangents back to muscle values.
glm::vec3 QToMuscles(const GlmBody& b, int n, const glm::quat& q)
{
    const glm::quat r = Norm(glm::conjugate(b.pre[n]) * q * b.post[n]);
    // A half turn has w = 0; the small substitute avoids dividing by zero.
    const float iw = 1.0f / (r.w == 0.0f ? 1.0e-6f : r.w);
    const float tx = r.x * iw, A = r.y * iw, B = r.z * iw, d = 1.0f / (1.0f + tx * tx);
    // Dividing by w leaves tx = k.x, A = k.y + k.x * k.z and B = k.z - k.x * k.y. Then A - tx * B
    // equals k.y * (1 + tx * tx), and k.z follows the same way.
    const glm::vec3 t(tx, (A - tx * B) * d, (B + tx * A) * d);
    return glm::vec3(Project(b.minimum[n].x, b.maximum[n].x, 2.0f * std::atan(t.x * b.sign[n].x)),
                     Project(b.minimum[n].y, b.maximum[n].y, 2.0f * std::atan(t.y * b.sign[n].y)),
                     Project(b.minimum[n].z, b.maximum[n].z, 2.0f * std::atan(t.z * b.sign[n].z)));
}
// Recomputes global positions and rotations from the local ones for all nodes from the given index
// on. Earlier nodes are left alone, so their globals must already be current when a later node
// hangs from them.
void Compose(GlmBody& b, uint32_t from)
{
    for (uint32_t n = from; n < kNodes; ++n)
    {
        const int p = b.parent[n];
        if (p < 0)
            b.gt[n] = b.lt[n], b.gq[n] = b.lq[n];
        else
            b.gt[n] = b.gt[p] + b.gq[p] * b.lt[n], b.gq[n] = Norm(b.gq[p] * b.lq[n]);
    }
}
glm::vec3 P(const GlmBody& b, uint32_t bone) { return b.gt[b.node[bone]]; }
// The point at which a bone's mass is taken to act, computed from current global positions.
// Compose must have run, and the neighbouring bones that are read must exist.
glm::vec3 MassPoint(const GlmBody& b, uint32_t bone)
{
    auto mid = [&](uint32_t x, uint32_t y) { return (P(b, x) + P(b, y)) * 0.5f; };
    switch (bone)
    {
    case kHips:
        return (P(b, kLeftUpperLeg) + P(b, kRightUpperLeg) + P(b, kSpine)) * 0.333333343f;
    case kLeftUpperLeg:
    case kRightUpperLeg:
    case kLeftLowerLeg:
    case kRightLowerLeg:
        // Left and right bones alternate in the numbering, so adding 2 gives the next bone down on
        // the same side.
        return mid(bone, bone + 2);
    case kSpine:
        return mid(kSpine, kChest);
    case kChest:
        return (P(b, kChest) + P(b, kLeftUpperArm) + P(b, kRightUpperArm)) * 0.333333343f;
    case kLeftShoulder:
    case kRightShoulder:
    case kLeftUpperArm:
    case kRightUpperArm:
        return mid(bone, bone + 2);
    case kLeftLowerArm:
        return mid(kLeftUpperArm, kLeftHand);
    case kRightLowerArm:
        return mid(kRightLowerArm, kRightHand);
    default:
        return P(b, bone);
    }
}
glm::quat BodyQ(const GlmBody& b)
{
    // Builds a body frame from four joints and the spine's general direction: x runs from left to
    // right across hips and shoulders, y from between the upper legs to between the upper arms.
    const glm::vec3 x =
        SafeNormalize((P(b, kRightUpperLeg) - P(b, kLeftUpperLeg)) + (P(b, kRightUpperArm) - P(b, kLeftUpperArm)));
    const glm::vec3 y =
        SafeNormalize((P(b, kLeftUpperArm) + P(b, kRightUpperArm)) * 0.5f - (P(b, kLeftUpperLeg) + P(b, kRightUpperLeg)) * 0.5f);
    // x and y need not be exactly perpendicular, so x2 replaces x by its part at right angles to
    // y.
    const glm::vec3 z = glm::cross(x, y), x2 = glm::cross(y, z);
    const float m00 = x2.x, m10 = x2.y, m20 = x2.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    glm::quat q;
    // Of the four ways to read a quaternion from a matrix, the one chosen has a large leading
    // component, which keeps the result accurate after normalising.
    if (m22 < 0.0f)
        q = m00 > m11 ? glm::quat(m21 - m12, 1.0f + m00 - m11 - m22, m01 + m10, m20 + m02)
                      : glm::quat(m02 - m20, m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21);
    else
        q = m00 < -m11 ? glm::quat(m10 - m01, m20 + m02, m12 + m21, 1.0f - m00 - m11 + m22)
                       : glm::quat(1.0f + m00 + m11 + m22, m21 - m12, m02 - m20, m10 - m01);
    // Expressed relative to the stored root rotation, so a body frame equal to rootQ gives
    // identity.
    return Norm(Norm(q) * glm::conjugate(b.rootQ));
}
// The shortest rotation from u's direction to v's, whose lengths may differ. For (1,0,0) and
// (0,1,0) the sum is w = 1, z = 1, which normalises to a quarter turn about z. Opposite vectors
// give all zeros and so identity.
glm::quat Arc(const glm::vec3& u, const glm::vec3& v)
{
    const glm::vec3 c = glm::cross(u, v);
    return Norm(glm::quat(glm::dot(u, v) + glm::length(u) * glm::length(v), c.x, c.y, c.z));
}
// Stores a changed global rotation back as a local one. The node must have a parent whose global
// rotation is current; without this step the next Compose would overwrite the change.
void ToLocal(GlmBody& b, int n)
{
    const int p = b.parent[n];
    b.lq[n] = Norm(glm::conjugate(b.gq[p]) * b.gq[n]);
}

void GlmRetarget(GlmBody& b, const HumanPose& pose, const glm::vec3 goals[4])
{
    // Starting from the reference pose also removes the stretch that the previous call left in the
    // local offsets.
    for (uint32_t n = 0; n < kNodes; ++n)
        b.lt[n] = b.referenceT[n], b.lq[n] = b.referenceQ[n];
    for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int n = b.node[bone];
        if (n < 0)
            continue;
        glm::vec3 m(0.0f);
        // An axis without a muscle counts as 0, the middle of its range.
        for (int k = 0; k < 3; ++k)
            m[k] = b.lane[bone][k] >= 0 ? pose.m_DoFArray[uint32_t(b.lane[bone][k])] : 0.0f;
        b.lq[n] = MusclesToQ(b, n, m);
    }
    Compose(b, 1);
    glm::vec3 sum(0.0f);
    float total = 0.0f;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (b.node[bone] >= 0)
            sum += MassPoint(b, bone) * b.mass[bone], total += b.mass[bone];
    // The mass-weighted mean of the bones' points. A total of zero gives the origin rather than
    // NaN.
    const glm::vec3 cm = sum * Reciprocal1(total);
    const glm::quat r = BodyQ(b);
    const int hips = b.node[kHips];
    // Places the hips relative to the centre of mass and body rotation, which cancels any rigid
    // placement that node 0 still holds. Node 0 then carries the pose's root, so the centre of
    // mass lands at the root position times the body's scale: height 1 and scale 0.9 give 0.9.
    b.lt[hips] = glm::conjugate(r) * (b.gt[hips] - cm);
    b.lq[hips] = Norm(glm::conjugate(r) * b.gq[hips]);
    b.lt[0] = V(pose.m_RootX.t) * b.scale;
    b.lq[0] = Q(pose.m_RootX.q);
    Compose(b, 0);
    // Each limb from top to end, in the order of the goals. The legs come first because g < 2
    // selects the leg stretch.
    const uint32_t chains[4][3] = {{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                   {kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                   {kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                   {kRightUpperArm, kRightLowerArm, kRightHand}};
    for (int g = 0; g < 4; ++g)
    {
        const int top = b.node[chains[g][0]], mid = b.node[chains[g][1]], end = b.node[chains[g][2]];
        const glm::vec3 goal = goals[g];
        // Stretch toward the goal.
        const float la = glm::length(b.gt[end] - b.gt[mid]), lb = glm::length(b.gt[mid] - b.gt[top]);
        const float d = glm::length(goal - b.gt[top]), s = g < 2 ? b.legStretch : b.armStretch;
        // Stretch sets in when the goal's distance reaches 1 - s of the limb's length and is full
        // at 1 + s. With s = 0.05 and a goal at exactly the limb's length, u is 0.5 and both
        // segments grow by 0.05 * 0.25, or 1.25 percent.
        const float u = std::clamp((d * Reciprocal1(la + lb) + s - 1.0f) * Reciprocal1(2.0f * s), 0.0f, 1.0f);
        b.lt[mid] *= 1.0f + s * u * u, b.lt[end] *= 1.0f + s * u * u;
        Compose(b, uint32_t(top));
        // Two-bone solve at full weight.
        glm::vec3 m = QToMuscles(b, mid, b.lq[mid]);
        // Removes the middle joint's y muscle and a tenth of its z muscle before solving. The bend
        // axis and angles below are measured from the pose this leaves, hence the Compose.
        b.lq[mid] = MusclesToQ(b, mid, glm::vec3(m.x, 0.0f, 0.9f * m.z));
        Compose(b, uint32_t(mid));
        const glm::vec3 T = b.gt[top], M = b.gt[mid], E = b.gt[end];
        const float A = glm::length(M - T), B = glm::length(E - M), F = glm::length(E - T), D = glm::length(goal - T);
        const float inv = Reciprocal1(2.0f * A * B);
        // By the law of cosines, alpha is the present angle at the middle joint and beta the one
        // that puts the end at the goal's distance. The clamp covers rounding and goals out of
        // reach: one farther than A + B gives beta = 180 degrees, a straight limb.
        const float alpha = std::acos(std::clamp((A * A + B * B - F * F) * inv, -1.0f, 1.0f));
        const float beta = std::acos(std::clamp((A * A + B * B - D * D) * inv, -1.0f, 1.0f));
        const glm::vec3 axis = SafeNormalize(glm::cross(M - T, E - M));
        // A straight limb has no bend axis, so its middle joint stays as it is and the limb can
        // only swing.
        if (glm::length(axis) > 0.0f)
        {
            // The joint turns by alpha - beta: from 150 to 90 degrees is a turn of 60, and the
            // quaternion takes half of that.
            const float half = 0.5f * (alpha - beta);
            b.gq[mid] = Norm(glm::quat(std::cos(half), axis * std::sin(half)) * b.gq[mid]);
            ToLocal(b, mid);
        }
        Compose(b, uint32_t(mid));
        // The end is now as far from the top as the goal is, where the goal can be reached, so
        // swinging the whole limb about T brings it there.
        b.gq[top] = Norm(Arc(b.gt[end] - T, goal - T) * b.gq[top]);
        ToLocal(b, top);
        Compose(b, uint32_t(top));
    }
}

struct Scene
{
    // Declared first, so it exists before the humans and poses allocated from it and is destroyed
    // after the vectors that point at them.
    memory::ChainedAllocator allocator{1 << 16};
    std::vector<Human*> humans;
    std::vector<SkeletonPose*> local, global, scratch;
    std::vector<GlmBody> glmBodies;
    Scene()
    {
        for (int i = 0; i < kBodies; ++i)
        {
            // The four proportions repeat after 7, 5, 3 and 4 bodies, so a combination would first
            // recur after 420 and the 100 bodies all differ.
            BodyShape shape;
            shape.legs = 0.8f + 0.4f * float(i % 7) / 6.0f;
            shape.torso = 0.85f + 0.3f * float(i % 5) / 4.0f;
            shape.arms = 0.9f + 0.25f * float(i % 3) / 2.0f;
            shape.width = 0.9f + 0.3f * float(i % 4) / 3.0f;
            humans.push_back(MakeHuman(shape, allocator));
            local.push_back(CreateSkeletonPose(*humans.back()->m_Skeleton, allocator));
            global.push_back(CreateSkeletonPose(*humans.back()->m_Skeleton, allocator));
            scratch.push_back(CreateSkeletonPose(*humans.back()->m_Skeleton, allocator));
            // Copied once the human is fully set up, so both sides work from the same axes, masses
            // and reference pose.
            glmBodies.push_back(MakeGlmBody(*humans.back()));
        }
    }
};

void PoseAt(int iteration, HumanPose& pose)
{
    InitHumanPose(pose);
    // Muscles swing through half their range, each 0.9 radians out of step with the one before, so
    // the pose changes with each iteration.
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        pose.m_DoFArray[m] = 0.5f * std::sin(0.05f * float(iteration) + 0.9f * float(m));
    pose.m_RootX.t = float4{0.0f, 1.0f, 0.0f, 0.0f};
}

// Reachable goals below and beside the hips, in the body's own units.
void GoalsOf(const Human& human, const SkeletonPose& global, int iteration, float4 goals[4])
{
    const float4 hips = global.m_X[uint32_t(human.m_HumanBoneIndex[kHips])].t;
    // The feet and the right hand sway by up to 0.1 with the iteration, and the two feet move in
    // opposite directions.
    const float swing = 0.1f * std::sin(0.07f * float(iteration));
    const float4 offsets[4] = {{-0.12f, -0.75f, 0.1f + swing, 0},
                               {0.12f, -0.75f, 0.1f - swing, 0},
                               {-0.35f, 0.3f, 0.25f, 0},
                               {0.35f, 0.35f, 0.2f + swing, 0}};
    // Offsets grow with the body's scale, so small and large bodies get comparable reaches. The
    // order matches the chains in GlmRetarget.
    for (int g = 0; g < 4; ++g)
        goals[g] = hips + offsets[g] * human.m_Scale;
}

void BM_RetargetHumanoidsOverGlm(benchmark::State& state)
{
    // Static, so the bodies are built once even if the benchmark function is entered several
    // times.
    static Scene s_Scene;
    Scene& scene = s_Scene;
    std::vector<double> own, anchor;
    HumanPose pose, out;
    float largest = 0.0f;
    int iteration = 0;
    std::vector<std::array<float4, 4>> goals(kBodies);
    for (auto _ : state)
    {
        PoseAt(iteration, pose);
        // Goals from the reference placement, outside the timing.
        for (int i = 0; i < kBodies; ++i)
        {
            // The goals hang from the hips' global position, so the body is posed once here before
            // they can be chosen.
            HumanPoseToSkeleton(*scene.humans[size_t(i)], pose, nullptr, xform(), out, *scene.local[size_t(i)],
                                *scene.global[size_t(i)]);
            SkeletonPoseLocalToGlobal(*scene.humans[size_t(i)]->m_Skeleton, *scene.local[size_t(i)], *scene.global[size_t(i)]);
            GoalsOf(*scene.humans[size_t(i)], *scene.global[size_t(i)], iteration, goals[size_t(i)].data());
        }

        Clock::time_point start = Clock::now();
        for (int i = 0; i < kBodies; ++i)
        {
            const Human& human = *scene.humans[size_t(i)];
            for (uint32_t g = 0; g < kHumanGoalCount; ++g)
            {
                // Full position weight and no rotation weight, because the glm side solves for
                // positions alone.
                pose.m_GoalArray[g].m_X.t = goals[size_t(i)][g];
                pose.m_GoalArray[g].m_WeightT = 1.0f;
                pose.m_GoalArray[g].m_WeightR = 0.0f;
            }
            // The solve takes both local and global poses, so the globals are brought up to date
            // before it.
            HumanPoseToSkeleton(human, pose, nullptr, xform(), out, *scene.local[size_t(i)], *scene.global[size_t(i)]);
            SkeletonPoseLocalToGlobal(*human.m_Skeleton, *scene.local[size_t(i)], *scene.global[size_t(i)]);
            EvaluateHumanIK(human, pose, *scene.local[size_t(i)], *scene.global[size_t(i)], *scene.scratch[size_t(i)]);
            benchmark::DoNotOptimize(scene.local[size_t(i)]->m_X.begin());
        }
        own.push_back(MicrosecondsSince(start));

        start = Clock::now();
        for (int i = 0; i < kBodies; ++i)
        {
            glm::vec3 glmGoals[4];
            for (int g = 0; g < 4; ++g)
                glmGoals[g] = V(goals[size_t(i)][size_t(g)]);
            GlmRetarget(scene.glmBodies[size_t(i)], pose, glmGoals);
            benchmark::DoNotOptimize(scene.glmBodies[size_t(i)].gt);
        }
        anchor.push_back(MicrosecondsSince(start));

        // Both sides put the feet and hands in the same places.
        for (int i = 0; i < kBodies; i += 17)
        {
            const Human& human = *scene.humans[size_t(i)];
            // Recomputed so that the comparison sees the local pose as the solve left it.
            SkeletonPoseLocalToGlobal(*human.m_Skeleton, *scene.local[size_t(i)], *scene.global[size_t(i)]);
            for (uint32_t bone : {uint32_t(kLeftFoot), uint32_t(kRightFoot), uint32_t(kLeftHand), uint32_t(kRightHand)})
            {
                const glm::vec3 a = V(scene.global[size_t(i)]->m_X[uint32_t(human.m_HumanBoneIndex[bone])].t);
                largest = std::max(largest, glm::length(a - P(scene.glmBodies[size_t(i)], bone)));
            }
        }
        ++iteration;
    }
    // The largest distance between matching hands or feet over all iterations. Above a thousandth
    // of a unit the two sides are not doing the same work and the run is reported as an error.
    if (largest > 1e-3f)
        state.SkipWithError("the two retargetings disagree");
    state.counters["largest_difference"] = largest;
    SetTurnCounters(state, "kinemo_us", own, "glm_us", anchor);
    state.SetLabel(LoadAndThreadsLabel());
}
BENCHMARK(BM_RetargetHumanoidsOverGlm)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
