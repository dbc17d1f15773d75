// The Animator's steering of a human avatar by script: IK goals, look-at,
// body pose, feet pivot, and target matching, which bends the root motion of
// the running state so that a body part reaches a pose at a normalized time;
// and the human bones' transforms.
#include <algorithm>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorTargetMatching.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Kinemo/ControllerEvaluation.h"
#include "Runtime/Animation/Kinemo/HumanTraits.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
using kinemo::float4;

// Lets script steer a human avatar by reading and writing the evaluation data the Animator shares
// with its controller job. The IK, look-at and body accessors go through HumanPoseOutput or Goal,
// so without a pose the getters give neutral values and the setters do nothing. MatchTarget
// records a pose and a time window, UpdateTargetMatching then bends the root delta frame by frame
// through ApplyTargetMatch, and PlaceTargetAndPivot gives world positions once the root has moved.
// Target indices run 0 for the root, 1 for the body and 2 to 5 for the goals, so index minus 2 is
// a goal index.
const int kTargetIndexCount = 6; // root, body, the four goals

// A position gets w = 0, which keeps the fourth lane out of the sums and dot products that follow.
float4 ToFloat4(const Vector3f& v) { return float4{v.x, v.y, v.z, 0.0f}; }
float4 ToFloat4(const Quaternionf& q) { return float4{q.x, q.y, q.z, q.w}; }
Vector3f ToVector3(const float4& v) { return Vector3f(v.x, v.y, v.z); }
Quaternionf ToQuaternion(const float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

// The fixed turn between the rotation stored for a goal and the one script sees. Reading
// multiplies it on the right and writing multiplies its conjugate, so a rotation that is set and
// read back comes out the same.
float4 GoalOffset(int goal)
{
    float4 offset;
    kinemo::human::GetGoalOrientationOffset(uint32_t(goal), offset);
    return offset;
}

// Logs an error for a bad index instead of asserting, and the caller then falls back to its
// neutral result.
bool ValidGoal(int goal)
{
    if (goal >= 0 && goal < int(kinemo::kHumanGoalCount))
        return true;
    LogError("Invalid Goal Index", 0);
    return false;
}

bool ValidTarget(int index)
{
    if (index >= 0 && index < kTargetIndexCount)
        return true;
    LogError("Invalid Target Index", 0);
    return false;
}

// Scales per axis and forces w to 0, whatever the inputs carry there.
float4 Scaled(const float4& s, const float4& v) { return float4{s.x * v.x, s.y * v.y, s.z * v.z, 0.0f}; }
}

// Changes delta, the root motion of this frame in the avatar's frame before the move, so that the
// part lands nearer the requested pose. Example with no rotation, scale 1 and full position
// weights: the avatar is at z = 0, delta.t.z is 1 and the part sits 0.5 ahead of the root, so it
// would land at 1.5. With a request at 3 and weight 0.5 the error is 1.5 * 0.5 = 0.75, and
// delta.t.z becomes 1.75.
void ApplyTargetMatch(const kinemo::xform& avatar, const kinemo::xform& part, const TargetMatchRequest& request, float weight,
                      kinemo::xform& delta)
{
    const float4& q = avatar.q;
    const float4& s = avatar.s;
    // The root after the frame, and the part in the world.
    const float4 rootT = avatar.t + kinemo::QuatRotate(q, Scaled(s, delta.t));
    // The delta is applied on the right, in the avatar's own frame; the part is then placed
    // relative to this turned root.
    const float4 rootQ = kinemo::QuatMul(q, delta.q);
    const float4 partT = rootT + kinemo::QuatRotate(rootQ, Scaled(s, part.t));
    const float4 partQ = kinemo::QuatMul(rootQ, part.q);

    // Position: the weighted error, masked per axis in the frame of the root
    // after the frame, added to the delta in the frame before it.
    float4 error = (request.position - partT) * weight;
    error.w = 0.0f;
    // The error is turned into the root's frame for the mask and back again, so a mask of (0, 0,
    // 1) corrects along the character's forward axis and not along the world's z.
    const float4 local = kinemo::QuatRotate(kinemo::QuatConj(rootQ), error) * request.positionWeight;
    const float4 world = kinemo::QuatRotate(rootQ, float4{local.x, local.y, local.z, 0.0f});
    const float4 inRoot = kinemo::QuatRotate(kinemo::QuatConj(q), world);
    // Placing the root multiplied the delta by the scale, so the correction is divided by it here;
    // at scale 2, a world error of 1 adds 0.5.
    delta.t = delta.t + float4{inRoot.x * kinemo::Reciprocal(s.x), inRoot.y * kinemo::Reciprocal(s.y),
                               inRoot.z * kinemo::Reciprocal(s.z), 0.0f};

    // Rotation: the shorter way towards the target, weighted.
    float4 turn = kinemo::QuatMul(request.rotation, kinemo::QuatConj(partQ));
    // A quaternion and its negative are the same rotation, but blending from the identity towards
    // one with negative w would take the long way round.
    if (turn.w < 0.0f)
        turn = turn * -1.0f;
    const float k = weight * request.rotationWeight;
    // A normalized blend between no turn (k = 0) and the full turn (k = 1). Normalizing is needed
    // because the weighted sum of two unit quaternions is in general shorter than 1.
    const float4 bend = kinemo::QuatNormalize(float4{0.0f, 0.0f, 0.0f, 1.0f - k} + turn * k);
    // The bend is a world rotation, so it is carried into the avatar's frame by q on both sides: q
    // times the new delta equals bend times q times the old delta.
    delta.q = kinemo::QuatMul(kinemo::QuatMul(kinemo::QuatMul(kinemo::QuatConj(q), bend), q), delta.q);
}

// Null until the evaluation data is bound, and also for an output that has no human pose; the
// accessors below rely on this one test.
kinemo::HumanPose* Animator::HumanPoseOutput() const
{
    return m_EvalData.memory != nullptr && m_EvalData.output != nullptr ? m_EvalData.output->m_HumanPoseOutput : nullptr;
}

// The index is checked before the pose, so a bad index logs an error even while there is no pose
// to read.
kinemo::HumanGoal* Animator::Goal(int goal) const
{
    if (!ValidGoal(goal))
        return nullptr;
    kinemo::HumanPose* pose = HumanPoseOutput();
    return pose != nullptr ? &pose->m_GoalArray[uint32_t(goal)] : nullptr;
}

Vector3f Animator::GetIKPosition(int goal) const
{
    const kinemo::HumanGoal* g = Goal(goal);
    return g != nullptr ? ToVector3(g->m_X.t) : Vector3f(0, 0, 0);
}

void Animator::SetIKPosition(int goal, const Vector3f& position)
{
    if (kinemo::HumanGoal* g = Goal(goal))
        g->m_X.t = ToFloat4(position);
}

Quaternionf Animator::GetIKRotation(int goal) const
{
    const kinemo::HumanGoal* g = Goal(goal);
    if (g == nullptr)
        return Quaternionf::identity();
    // Adds the goal's offset that SetIKRotation takes out before storing.
    return ToQuaternion(kinemo::QuatNormalize(kinemo::QuatNormalize(kinemo::QuatMul(g->m_X.q, GoalOffset(goal)))));
}

void Animator::SetIKRotation(int goal, const Quaternionf& rotation)
{
    if (kinemo::HumanGoal* g = Goal(goal))
        g->m_X.q = kinemo::QuatNormalize(kinemo::QuatMul(ToFloat4(rotation), kinemo::QuatConj(GoalOffset(goal))));
}

float Animator::GetIKPositionWeight(int goal) const
{
    const kinemo::HumanGoal* g = Goal(goal);
    return g != nullptr ? g->m_WeightT : 0.0f;
}

void Animator::SetIKPositionWeight(int goal, float weight)
{
    if (kinemo::HumanGoal* g = Goal(goal))
        g->m_WeightT = weight;
}

float Animator::GetIKRotationWeight(int goal) const
{
    const kinemo::HumanGoal* g = Goal(goal);
    return g != nullptr ? g->m_WeightR : 0.0f;
}

void Animator::SetIKRotationWeight(int goal, float weight)
{
    if (kinemo::HumanGoal* g = Goal(goal))
        g->m_WeightR = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (kinemo::HumanPose* pose = HumanPoseOutput())
        pose->m_LookAtPosition = ToFloat4(position);
}

void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp)
{
    // The overall weight scales body, head and eyes, but clamp goes in unscaled as the first
    // component. Weight 0.5 with body 0.2, head 1, eyes 0 and clamp 0.5 stores (0.5, 0.1, 0.5, 0).
    if (kinemo::HumanPose* pose = HumanPoseOutput())
        pose->m_LookAtWeight = float4{clamp, weight * body, weight * head, weight * eyes};
}

Vector3f Animator::GetBodyPosition() const
{
    const kinemo::HumanPose* pose = HumanPoseOutput();
    return pose != nullptr ? ToVector3(pose->m_RootX.t) : Vector3f(0, 0, 0);
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (kinemo::HumanPose* pose = HumanPoseOutput())
        pose->m_RootX.t = ToFloat4(position);
}

Quaternionf Animator::GetBodyRotation() const
{
    const kinemo::HumanPose* pose = HumanPoseOutput();
    return pose != nullptr ? ToQuaternion(kinemo::QuatNormalize(pose->m_RootX.q)) : Quaternionf::identity();
}

void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    // Stored as given; GetBodyRotation normalizes when it reads.
    if (kinemo::HumanPose* pose = HumanPoseOutput())
        pose->m_RootX.q = ToFloat4(rotation);
}

// Memory is the sign that the evaluation data is bound. Input is read without a test of its own,
// so the two have to be set up and torn down together; the flag accessors below depend on the same
// rule.
float Animator::GetFeetPivotActive() const { return m_EvalData.memory != nullptr ? m_EvalData.input->m_FeetPivotActive : 0.0f; }

void Animator::SetFeetPivotActive(float value)
{
    if (m_EvalData.memory != nullptr)
        m_EvalData.input->m_FeetPivotActive = value;
}

float Animator::GetPivotWeight() const { return m_EvalData.memory != nullptr ? m_EvalData.memory->m_PivotWeight : 0.0f; }

bool Animator::GetStabilizeFeet() const { return m_EvalData.memory != nullptr && m_EvalData.input->m_StabilizeFeet; }

void Animator::SetStabilizeFeet(bool value)
{
    if (m_EvalData.memory != nullptr)
        m_EvalData.input->m_StabilizeFeet = value;
}

bool Animator::GetLayersAffectMassCenter() const
{
    return m_EvalData.memory != nullptr && m_EvalData.input->m_LayersAffectMassCenter;
}

void Animator::SetLayersAffectMassCenter(bool value)
{
    if (m_EvalData.memory != nullptr)
        m_EvalData.input->m_LayersAffectMassCenter = value;
}

// ---- Target matching ----

const kinemo::StateMachineMemory* Animator::LayerZeroMemory() const
{
    // The order matters: the controller constant may be touched only after IsInitialized has
    // passed, and element 0 only after the size check.
    if (!IsInitialized() || m_EvalData.controllerConstant->m_LayerArray.size == 0)
        return nullptr;
    const uint32_t machine = m_EvalData.controllerConstant->m_LayerArray[0]->m_StateMachineIndex;
    const kinemo::ControllerMemory* memory = ControllerMemory();
    // A layer names its state machine by index, and an index outside the memory's count gives
    // null, so callers have to test the result.
    return machine < memory->m_StateMachineCount ? &*memory->m_StateMachineMemory[machine] : nullptr;
}

void Animator::SetTarget(int index, float normalizedTime)
{
    if (!ValidTarget(index) || !IsInitialized())
        return;
    if (IsMatchingTarget())
        LogError("Calling Animator::SetTarget while already Matching Target does not have any effect", 0);
    m_EvalData.input->m_TargetIndex = index;
    m_EvalData.input->m_TargetNormalizedTime = normalizedTime;
}

Quaternionf Animator::GetTargetRotation() const
{
    // Without evaluation input the index becomes -1, which falls into the same branch as root and
    // body: their rotation needs no goal offset and is returned as it was placed.
    const int index = m_EvalData.input != nullptr ? m_EvalData.input->m_TargetIndex : -1;
    if (index < 2 || index >= kTargetIndexCount)
        return m_TargetRotation;
    return ToQuaternion(kinemo::QuatMul(ToFloat4(m_TargetRotation), kinemo::QuatNormalize(GoalOffset(index - 2))));
}

// Starts a match on layer 0. The call is dropped while another match runs or while the layer is in
// a transition, as the time window belongs to one state.
void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int index, const Vector4f& weightMask,
                           float startNormalizedTime, float targetNormalizedTime)
{
    if (!ValidTarget(index) || IsMatchingTarget() || !IsInitialized())
        return;
    const kinemo::StateMachineMemory* layer = LayerZeroMemory();
    if (layer == nullptr || layer->m_InTransition)
        return;
    // State time counts loops in its whole part, so the window, given as fractions of one loop, is
    // moved into the current loop. For a window of 0.2 to 0.6: at time 2.1 it becomes 2.2 to 2.6;
    // at 2.3 it has begun already and becomes 2.3 to 2.6; at 2.7 it has passed and moves to the
    // next loop, 3.2 to 3.6.
    const float t = layer->m_CurrentStatePreviousTime;
    const float n = std::floor(t);
    const float f = t - n;
    float begin = n + startNormalizedTime;
    float end = n + targetNormalizedTime;
    if (f > startNormalizedTime)
    {
        if (f < targetNormalizedTime)
            begin = n + f;
        else
        {
            begin += 1.0f;
            end += 1.0f;
        }
    }
    AnimatorStateInfo info;
    GetAnimatorStateInfo(0, true, info);
    // A state that does not loop will not reach the window again. At time 0.7 the window above
    // moved to 1.2, which lies past 0.6, so the request is dropped before anything is stored.
    if (info.loop == 0 && begin > targetNormalizedTime)
        return;
    m_MatchPositionWeight = Vector3f(weightMask.x, weightMask.y, weightMask.z);
    m_MatchRotationWeight = weightMask.w;
    m_MatchStartTime = begin;
    // IsMatchingFinished compares this with the running state to notice that the state was left.
    m_MatchStateID = info.nameHash;
    m_MatchPosition = position;
    const float4 q = ToFloat4(rotation);
    // An all-zero quaternion is no rotation and would spoil the products in ApplyTargetMatch, so
    // the identity takes its place.
    m_MatchRotation = kinemo::Dot(q, q) > 0.0f ? rotation : Quaternionf::identity();
    m_EvalData.input->m_TargetIndex = index;
    // A window that wraps round the loop has its end before its begin: 0.8 to 0.2 in loop 2 gives
    // 2.8 and 2.2, and the end moves on to 3.2.
    m_EvalData.input->m_TargetNormalizedTime = end < begin ? end + 1.0f : end;
}

// With complete set, the match stays alive until the next UpdateTargetMatching, which can then
// apply the whole remaining correction in one step. Otherwise the request is cleared at once and
// the root keeps the correction it has got so far.
void Animator::InterruptMatchTarget(bool complete)
{
    if (complete)
    {
        m_MatchComplete = true;
        return;
    }
    m_MatchStartTime = -1.0f;
    m_MatchStateID = -1;
}

// True when a match is pending but layer 0 is in a transition or runs another state. Both hashes
// are compared, so an ID that equals either one still counts as the same state.
bool Animator::IsMatchingFinished() const
{
    if (!IsMatchingTarget())
        return false;
    const kinemo::StateMachineMemory* layer = LayerZeroMemory();
    if (layer == nullptr)
        return false;
    if (layer->m_InTransition)
        return true;
    AnimatorStateInfo info;
    GetAnimatorStateInfo(0, true, info);
    return info.pathHash != m_MatchStateID && info.nameHash != m_MatchStateID;
}

// Runs in the controller job of a human avatar, after the layers and before
// the root deltas are taken.
void Animator::UpdateTargetMatching()
{
    if (IsMatchingFinished())
        m_MatchComplete = true;
    // A negative start time means that no match is pending.
    if (!IsInitialized() || m_MatchStartTime < 0.0f)
        return;
    float t = 0.0f;
    float duration = 1.0f;
    if (const kinemo::StateMachineMemory* layer = LayerZeroMemory())
    {
        t = layer->m_CurrentStatePreviousTime;
        duration = layer->m_CurrentStateDuration;
    }
    if (t < m_MatchStartTime)
        return;
    const kinemo::AvatarInput& input = *m_EvalData.input;
    const float remaining = input.m_TargetNormalizedTime - t;
    float weight = 1.0f;
    // Takes this frame's share of the time left, so the error closes evenly. With a step of 0.02
    // in normalized time and 0.1 left, the weight is 0.2; next frame 0.08 is left and it is 0.25,
    // until it reaches 1 at the last step. Delta time is divided by the state's duration first,
    // because the time left is in normalized units.
    if (!m_MatchComplete && remaining > 0.0f)
        weight = std::clamp((input.m_DeltaTime / duration) / remaining, 0.0f, 1.0f);

    const int index = input.m_TargetIndex;
    kinemo::xform part;
    if (!m_MatchComplete)
    {
        // While the window runs, the part is where the evaluation places it for the target time;
        // on completion the pose of the present frame is used instead.
        part = m_EvalData.output->m_MotionOutput->m_TargetX;
        if (index >= 2)
            part.q = kinemo::QuatMul(part.q, GoalOffset(index - 2));
    }
    else if (const kinemo::HumanPose* pose = m_EvalData.output->m_HumanPoseOutput; pose != nullptr && index >= 1)
    {
        // Index 0 has no entry in the human pose; for it, part keeps its default value from above.
        const kinemo::xform& source = index == 1 ? pose->m_RootX : pose->m_GoalArray[uint32_t(index - 2)].m_X;
        part.t = source.t;
        part.q = index == 1 ? source.q : kinemo::QuatMul(source.q, GoalOffset(index - 2));
    }
    TargetMatchRequest request;
    request.position = ToFloat4(m_MatchPosition);
    request.rotation = ToFloat4(m_MatchRotation);
    request.positionWeight = float4{m_MatchPositionWeight.x, m_MatchPositionWeight.y, m_MatchPositionWeight.z, 0.0f};
    request.rotationWeight = m_MatchRotationWeight;
    // The delta is edited in place, so this has to come before the root deltas are read out of the
    // motion output.
    ApplyTargetMatch(m_EvalData.memory->m_AvatarX, part, request, weight, m_EvalData.output->m_MotionOutput->m_DX);
    // Full weight means the target was reached or the match was cut short, so the request ends
    // here.
    if (weight >= 1.0f)
    {
        m_MatchStartTime = -1.0f;
        m_MatchStateID = -1;
    }
}

// After the root moved: where the target part and the feet pivot are in the world.
void Animator::PlaceTargetAndPivot()
{
    // The avatar transform must already hold this frame's move, since both points are stored
    // relative to it. The target's rotation is kept without the goal offset; GetTargetRotation
    // adds it.
    const kinemo::xform& x = m_EvalData.memory->m_AvatarX;
    const kinemo::xform& target = m_EvalData.output->m_MotionOutput->m_TargetX;
    m_TargetPosition = ToVector3(x.t + kinemo::QuatRotate(x.q, Scaled(x.s, target.t)));
    m_TargetRotation = ToQuaternion(kinemo::QuatNormalize(kinemo::QuatNormalize(kinemo::QuatMul(x.q, target.q))));
    m_PivotPosition = ToVector3(x.t + kinemo::QuatRotate(x.q, Scaled(x.s, m_EvalData.memory->m_Pivot)));
}

// ---- Bones ----

float Animator::GetLeftFeetBottomHeight() const
{
    const Avatar* avatar = m_Avatar.Resolve();
    return avatar != nullptr ? avatar->GetLeftFeetBottomHeight() : 0.0f;
}

float Animator::GetRightFeetBottomHeight() const
{
    const Avatar* avatar = m_Avatar.Resolve();
    return avatar != nullptr ? avatar->GetRightFeetBottomHeight() : 0.0f;
}

bool Animator::IsBoneTransform(const Transform* transform) const
{
    const SkeletonTransformBindings* bindings = m_EvalData.skeletonBindings;
    if (m_EvalData.memory == nullptr || bindings == nullptr || transform == nullptr)
        return false;
    // With a transform hierarchy the bindings hold the skeleton's nodes; without one just the
    // exposed transforms are known, and those with index -1 belong to no skeleton node.
    if (m_HasTransformHierarchy)
        return std::find(bindings->nodes.begin(), bindings->nodes.end(), transform) != bindings->nodes.end();
    for (const SkeletonTransformBindings::Exposed& exposed : bindings->exposed)
        if (exposed.transform == transform && exposed.skeletonIndex != -1)
            return true;
    return false;
}

// Goes from human bone to human skeleton node, from there to a node of the avatar's skeleton, and
// from that to a transform. A negative index at either step means the avatar lacks the bone, and
// the result is null.
Transform* Animator::GetBoneTransform(int humanBone) const
{
    const Avatar* avatar = m_Avatar.Resolve();
    const SkeletonTransformBindings* bindings = m_EvalData.skeletonBindings;
    if (m_EvalData.memory == nullptr || avatar == nullptr || !avatar->IsHuman() || bindings == nullptr)
        return nullptr;
    const int index = avatar->GetHumanSkeletonNodeIndex(humanBone);
    const kinemo::OffsetArray<int32_t>& nodes = m_EvalData.avatarConstant->m_HumanSkeletonIndexArray;
    if (index < 0 || uint32_t(index) >= nodes.size || nodes[uint32_t(index)] < 0)
        return nullptr;
    const int32_t node = nodes[uint32_t(index)];
    if (m_HasTransformHierarchy)
        return size_t(node) < bindings->nodes.size() ? bindings->nodes[size_t(node)] : nullptr;
    // Without a hierarchy a bone has a transform just when it is exposed, so null is a normal
    // answer even for a bone the avatar has.
    for (const SkeletonTransformBindings::Exposed& exposed : bindings->exposed)
        if (exposed.skeletonIndex == node)
            return exposed.transform;
    return nullptr;
}
