// Clip times, generic root motion and the human clip evaluation.
#include "Runtime/Animation/Kinemo/ClipEvaluation.h"

#include <cmath>
#include <utility>
#include "Runtime/Animation/Kinemo/ClipSampling.h"

namespace kinemo
{
namespace
{
const float kDegreesToRadians = 0.0174532924f;
const float kQuarterTurn = 1.5707964f;
// Just under a quarter turn, so the tangent taken in OffsetRotation stays finite at both ends of
// the range.
const float kHalfAngleLimit = 1.5707954f;
const float kWrapThreshold = 0.5f;

// Both values come from one ComputeClipTime call: time picks the sample, while u weighs the loop
// corrections and reveals a wrap between two phases.
struct Phase
{
    float u;    // the normalized time within the clip
    float time; // seconds
};

// The input's and the clip's cycle offsets are added here, so the current, previous and target
// phases share one scale and can be compared. The cycle count is dropped; the match target works
// it out again where it needs it.
Phase PhaseOf(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, float normalizedTime)
{
    Phase phase;
    float cycles;
    phase.time = ComputeClipTime(normalizedTime, muscle.m_StartTime, muscle.m_StopTime,
                                 input.m_CycleOffset + muscle.m_CycleOffset, muscle.m_LoopTime, input.m_Reverse, phase.u, cycles);
    return phase;
}

// A turn by the clip's vertical orientation offset, saturating at a half turn.
float4 OffsetRotation(float degrees)
{
    const float a = degrees * kDegreesToRadians;
    const float sign = a > 0.0f ? 1.0f : (a < 0.0f ? -1.0f : 0.0f);
    float h = sign * ((std::fabs(a) * 0.5f + kQuarterTurn) - kQuarterTurn);
    h = h < -kHalfAngleLimit ? -kHalfAngleLimit : (h > kHalfAngleLimit ? kHalfAngleLimit : h);
    // With w at 1 and y at the tangent of the half angle, normalizing yields the sine and cosine.
    // For 90 degrees h is about 0.785 and the tangent 1, giving y and w of about 0.707 each.
    return QuatNormalize(float4{0.0f, std::tan(h), 0.0f, 1.0f});
}

// The clip's loop-blend flags hold the motion at the start's rotation and heights.
void LoopBlendReplace(const ClipMuscleConstant& muscle, const xform& start, xform& x)
{
    if (muscle.m_LoopBlendOrientation)
        x.q = start.q;
    if (muscle.m_LoopBlendPositionY)
        x.t.y = start.t.y;
    if (muscle.m_LoopBlendPositionXZ)
    {
        x.t.x = start.t.x;
        x.t.z = start.t.z;
    }
}

// With the held parts equal in every motion, their delta could only be rounding residue. Setting
// it to exactly zero or to the identity rotation keeps such residue from piling up frame after
// frame.
void ClearLoopBlendDelta(const ClipMuscleConstant& muscle, xform& delta)
{
    if (muscle.m_LoopBlendPositionY)
        delta.t.y = 0.0f;
    if (muscle.m_LoopBlendPositionXZ)
        delta.t.x = delta.t.z = 0.0f;
    if (muscle.m_LoopBlendOrientation)
        delta.q = float4{0.0f, 0.0f, 0.0f, 1.0f};
}

// From the previous to the current motion, through the clip's end or start
// when the phase wrapped.
xform MotionDelta(bool loop, float u, float p, const xform& previous, const xform& current, const xform& start, const xform& stop)
{
    // A phase jump of more than half a cycle is read as a wrap, so a looping clip must advance by
    // less than half a cycle between evaluations for the direction to come out right.
    if (loop && std::fabs(u - p) > kWrapThreshold)
    {
        // Going from 0.9 to 0.1 the motion runs from previous to stop, then from start to current.
        // The other branch is backward play, such as 0.1 to 0.9, which leaves through the start
        // and comes in again at the stop.
        if (u < p)
            return XformMul(XformInvMul(previous, stop), XformInvMul(start, current));
        return XformMul(XformInvMul(previous, start), XformInvMul(stop, current));
    }
    return XformInvMul(previous, current);
}

// x composed with itself count times, in log(count) steps.
xform XformPower(const xform& x, int64_t count)
{
    xform result;
    xform square = x;
    while (count > 0)
    {
        if ((count & 1) != 0)
            result = XformMul(result, square);
        square = XformMul(square, square);
        count >>= 1;
    }
    return result;
}

// The clamp keeps the difference of two cycle counts well inside the range of int64_t, to which
// the match target converts it. A NaN passes through and then fails the test for whole cycles
// ahead.
float TruncatedCycles(float x)
{
    const double whole = std::trunc(double(x));
    return float(whole < -1e15 ? -1e15 : (whole > 1e15 ? 1e15 : whole));
}

// Reflects across the plane x = 0: the sideways offset changes sign and so do turns about y and z,
// while a turn about x stays as it is.
void MirrorDelta(xform& x)
{
    x.t.x = -x.t.x;
    x.q = float4{x.q.x, -x.q.y, -x.q.z, x.q.w};
}

float Lowest(float a, float b, float c) { return std::fmin(a, std::fmin(b, c)); }
}

float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                      float& normalizedOut, float& cyclesOut)
{
    const float u = normalizedTime + cycleOffset;
    const float f = std::modf(u, &cyclesOut);
    float x = normalizedTime < 0.0f ? 0.0f : (normalizedTime > 1.0f ? 1.0f : normalizedTime);
    if (loop)
        x = f;
    // Reversal comes after wrapping or clamping, so it flips the position within the cycle and
    // leaves the cycle count alone.
    if (reverse)
        x = 1.0f - x;
    normalizedOut = x;
    return startTime + (stopTime - startTime) * x;
}

void ComputeGenericRootMotion(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, MotionOutput& motion,
                              ClipMemory& memory)
{
    motion.m_DX = xform();
    motion.m_MotionX = xform();
    // Without motion curves the delta and the motion stay at their defaults, and the start and
    // stop motions in the output are not touched.
    if (muscle.m_IndexArray[kMotionSlot] == -1)
        return;
    const Phase current = PhaseOf(muscle, input, input.m_NormalizedTime);
    const Phase previous = PhaseOf(muscle, input, input.m_PreviousNormalizedTime);
    const xform startRaw = muscle.m_MotionStartX;
    xform s = startRaw, e = muscle.m_MotionStopX;
    xform c = SampleMotionX(muscle, memory, current.time);
    xform p = SampleMotionX(muscle, memory, previous.time);
    const float4 offset = OffsetRotation(muscle.m_OrientationOffsetY);
    const float4 startYawInverse = QuatConj(QuatYaw(startRaw.q));
    // The four motions go through the same steps, so they stay in one frame and the deltas between
    // them remain meaningful. Each is reduced to its yaw, taken relative to the raw start where a
    // keep flag is set, then turned by the offset and raised by the level.
    for (xform* x : {&s, &e, &c, &p})
    {
        x->q = QuatYaw(x->q);
        if (muscle.m_KeepOriginalPositionY)
            x->t.y -= startRaw.t.y;
        if (muscle.m_KeepOriginalPositionXZ)
        {
            x->t.x -= startRaw.t.x;
            x->t.z -= startRaw.t.z;
        }
        if (muscle.m_KeepOriginalOrientation)
            x->q = QuatMul(startYawInverse, x->q);
        x->q = QuatMul(offset, x->q);
        x->t.y += muscle.m_Level;
    }
    // The start itself is left out because it supplies the held values, so it has to be finished
    // before this loop.
    for (xform* x : {&e, &c, &p})
        LoopBlendReplace(muscle, s, *x);
    s.s = muscle.m_MotionStartX.s;
    e.s = muscle.m_MotionStopX.s;
    motion.m_MotionStartX = s;
    motion.m_MotionStopX = e;
    // The output has already received the start and stop with the clip's own scales; the copies
    // used for the delta get unit scale, so a wrap does not bring those scales into it.
    s.s = e.s = Splat4(1.0f);
    motion.m_DX = MotionDelta(muscle.m_LoopTime, current.u, previous.u, p, c, s, e);
    motion.m_MotionX = c;
    ClearLoopBlendDelta(muscle, motion.m_DX);
}

// Has to run before EvaluateHumanClip, which derives the previous motion from these transforms and
// then overwrites the feet with motion-relative ones. They therefore need sampling afresh for each
// evaluation.
void ComputePrevHumanRootAndFeet(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, MotionOutput& motion,
                                 ClipMemory& memory)
{
    const float t0 = PhaseOf(muscle, input, input.m_PreviousNormalizedTime).time;
    motion.m_PrevRootX = SampleRootX(muscle, memory, t0);
    motion.m_PrevLeftFootX = SampleGoalX(muscle, memory, t0, 0);
    motion.m_PrevRightFootX = SampleGoalX(muscle, memory, t0, 1);
}

// Samples the pose, finds or derives the motion beneath it, then expresses pose, previous feet and
// match target relative to that motion. Mirroring comes last, so all earlier steps work on the
// clip's unmirrored data.
void EvaluateHumanClip(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, const float* curveValues,
                       MotionOutput& motion, HumanPose& pose, ClipMemory& memory)
{
    // 1. Phases, times and flags.
    const Phase current = PhaseOf(muscle, input, input.m_NormalizedTime);
    const Phase previous = PhaseOf(muscle, input, input.m_PreviousNormalizedTime);
    const bool motionCurves = HasMotionCurves(muscle);
    // Two mirror requests cancel out: a mirrored clip played by a mirrored input comes out as
    // sampled.
    const bool mirror = input.m_Mirror != muscle.m_Mirror;
    const bool loopBlend = muscle.m_LoopTime && muscle.m_LoopBlend;
    const int32_t targetIndex = input.m_TargetIndex;
    const xform& deltaRoot = muscle.m_DeltaPose.m_RootX;
    // The delta pose leads from the clip's end back to its start, so undoing it on the start root
    // gives the stop root without sampling.
    const xform stopRoot = XformMul(muscle.m_StartX, XformInverse(deltaRoot));

    // 2. The pose as sampled, root and goals in clip space.
    HumanPoseFromClipValues(muscle, curveValues, pose);
    // Root and goals are copied because the later steps change the pose in place, while the motion
    // heights and the relative root need the values as sampled.
    const xform root = pose.m_RootX;
    xform goals[kHumanGoalCount];
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        goals[g] = pose.m_GoalArray[g].m_X;

    // 3. The target's time, root and goal.
    const bool targetAtStop = input.m_TargetNormalizedTime == 1.0f;
    Phase target{1.0f, muscle.m_StopTime};
    if (!targetAtStop)
        target = PhaseOf(muscle, input, input.m_TargetNormalizedTime);
    // Index 0 aims at the motion, 1 at the root and 2 upwards at the goals. Mirroring flips the
    // lowest bit to pick the opposite limb: index 2 is goal 0, the left foot, and becomes goal 1,
    // the right.
    uint32_t targetGoal = targetIndex >= 2 ? uint32_t(targetIndex - 2) : 0;
    if (mirror)
        targetGoal ^= 1u;
    const xform targetRoot = targetAtStop ? stopRoot : SampleRootX(muscle, memory, target.time);
    const xform targetGoalX = targetIndex >= 2 ? SampleGoalX(muscle, memory, target.time, targetGoal) : xform();

    // 4. The motion at the current, previous, start, stop and target times.
    xform cur, prev, start, stop, targetMotion;
    if (motionCurves)
    {
        cur = SampleMotionX(muscle, memory, current.time);
        prev = SampleMotionX(muscle, memory, previous.time);
        start = muscle.m_MotionStartX;
        stop = muscle.m_MotionStopX;
        targetMotion = targetAtStop ? muscle.m_MotionStopX : SampleMotionX(muscle, memory, target.time);
    }
    else
    {
        const float4 offset = OffsetRotation(muscle.m_OrientationOffsetY);
        const float4 startYawInverse = QuatConj(QuatYaw(muscle.m_StartX.q));
        // The feet are stored relative to the root, so they are carried through it before the
        // three heights are compared.
        auto height = [](const xform& r, const xform& left, const xform& right) {
            return Lowest(r.t.y, XformMul(r, left).t.y, XformMul(r, right).t.y);
        };
        const float startHeight = height(muscle.m_StartX, muscle.m_LeftFootStartX, muscle.m_RightFootStartX);
        // Builds a motion from a root: its position and yaw, with optional height from the lowest
        // point. For example, a lowest point of 0.1 with a start height of 0.08 kept as origin
        // gives 0.02, and a level of 0.5 raises it to 0.52.
        auto derive = [&](const xform& x, float h) {
            xform d;
            d.t = x.t;
            d.q = QuatYaw(x.q);
            if (muscle.m_HeightFromFeet)
                d.t.y = h;
            if (muscle.m_KeepOriginalPositionY)
                d.t.y -= muscle.m_HeightFromFeet ? startHeight : muscle.m_StartX.t.y;
            if (muscle.m_KeepOriginalPositionXZ)
            {
                d.t.x -= muscle.m_StartX.t.x;
                d.t.z -= muscle.m_StartX.t.z;
            }
            if (muscle.m_KeepOriginalOrientation)
                d.q = QuatMul(startYawInverse, d.q);
            d.q = QuatMul(offset, d.q);
            d.t.y += muscle.m_Level;
            return d;
        };
        start = derive(muscle.m_StartX, startHeight);
        const xform stopLeft = XformMul(muscle.m_LeftFootStartX, XformInverse(muscle.m_DeltaPose.m_GoalArray[0].m_X));
        const xform stopRight = XformMul(muscle.m_RightFootStartX, XformInverse(muscle.m_DeltaPose.m_GoalArray[1].m_X));
        stop = derive(stopRoot, height(stopRoot, stopLeft, stopRight));
        cur = derive(root, height(root, goals[0], goals[1]));
        prev = derive(motion.m_PrevRootX, height(motion.m_PrevRootX, motion.m_PrevLeftFootX, motion.m_PrevRightFootX));
        const xform targetLeft = SampleGoalX(muscle, memory, target.time, 0);
        const xform targetRight = SampleGoalX(muscle, memory, target.time, 1);
        targetMotion = derive(targetRoot, height(targetRoot, targetLeft, targetRight));
        for (xform* x : {&stop, &cur, &prev, &targetMotion})
            LoopBlendReplace(muscle, start, *x);
    }

    // 5. The loop correction: the root seen from the motion carried from its
    // place at the cycle's end to its place at the start with the phase.
    xform correctionFull;
    // At the cycle's end the relative root times this full correction equals the relative root at
    // the start, so the pose meets itself when the loop wraps.
    if (loopBlend)
        correctionFull = XformInvMul(XformInvMul(stop, stopRoot), XformInvMul(start, muscle.m_StartX));
    auto correction = [&](float w) { return WeightXform(correctionFull, Splat4(w)); };

    // 6. The delta pose in proportion to the phase.
    if (loopBlend)
    {
        HumanPose weighted;
        InitHumanPose(weighted);
        WeightHumanPose(weighted, muscle.m_DeltaPose, current.u);
        // This has to precede step 7, which replaces the composed root with one built from the
        // sampled root and its own correction, but keeps the composed goals.
        ComposeHumanPoses(pose, pose, weighted);
    }

    // 7. The pose relative to the motion.
    pose.m_RootX = XformInvMul(cur, root);
    if (loopBlend)
        pose.m_RootX = XformMul(pose.m_RootX, correction(current.u));
    // Moves the goals from the root's frame to the motion's, so the root must already carry its
    // loop correction.
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_X = XformMul(pose.m_RootX, pose.m_GoalArray[g].m_X);

    // 8. The previous feet in the previous motion's frame.
    const xform previousRoot = XformInvMul(prev, motion.m_PrevRootX);
    xform* previousFeet[2] = {&motion.m_PrevLeftFootX, &motion.m_PrevRightFootX};
    for (uint32_t f = 0; f < 2; ++f)
    {
        if (loopBlend)
            *previousFeet[f] =
                XformMul(XformMul(previousRoot, correction(previous.u)),
                         XformMul(*previousFeet[f], WeightXform(muscle.m_DeltaPose.m_GoalArray[f].m_X, Splat4(previous.u))));
        else
            *previousFeet[f] = XformMul(previousRoot, *previousFeet[f]);
    }

    // 9, 10. The delta and the motion.
    motion.m_DX = MotionDelta(muscle.m_LoopTime, current.u, previous.u, prev, cur, start, stop);
    // Motion read from curves did not have its held parts replaced, so its delta is kept whole.
    if (!motionCurves)
        ClearLoopBlendDelta(muscle, motion.m_DX);
    motion.m_MotionX = cur;

    // 11. The match target.
    if (!loopBlend)
    {
        if (targetIndex == 0)
            motion.m_TargetX = XformInvMul(cur, targetMotion);
        else if (targetIndex == 1)
            motion.m_TargetX = XformInvMul(cur, targetRoot);
        else
            motion.m_TargetX = XformMul(XformInvMul(cur, targetRoot), targetGoalX);
    }
    else
    {
        const float offsets = input.m_CycleOffset + muscle.m_CycleOffset;
        const float cycles = TruncatedCycles(input.m_NormalizedTime + offsets);
        const float targetCycles = targetAtStop ? 0.0f : TruncatedCycles(input.m_TargetNormalizedTime + offsets);
        // At 1.3 cycles with a target at 3.6, two whole cycles lie between, and the target motion
        // is advanced by the start-to-stop displacement twice. A target in the current cycle or an
        // earlier one is not advanced.
        const double ahead = double(targetCycles) - double(cycles);
        xform advanced = targetMotion;
        if (ahead >= 1.0)
            advanced = XformMul(targetMotion, XformPower(XformInvMul(start, stop), int64_t(ahead)));
        motion.m_TargetX = XformInvMul(cur, advanced);
        // Steps from the target motion to its root, with the correction at the target's phase
        // rather than the current one, since that is how the pose will look on arrival.
        if (targetIndex >= 1)
            motion.m_TargetX = XformMul(motion.m_TargetX, XformInvMul(targetMotion, XformMul(targetRoot, correction(target.u))));
        if (targetIndex >= 2)
            motion.m_TargetX =
                XformMul(motion.m_TargetX,
                         XformMul(targetGoalX, WeightXform(muscle.m_DeltaPose.m_GoalArray[targetGoal].m_X, Splat4(target.u))));
    }

    // 12. Mirroring.
    if (mirror)
    {
        const float4 footCorrection{0.0f, 1.0f, 0.0f, 0.0f};
        const float4 handCorrection{0.0f, 0.0f, 1.0f, 0.0f};
        MirrorDelta(motion.m_DX);
        MirrorHumanPose(pose);
        // The swap exchanges the contents, so the pointers still name the left and right members,
        // and the loop below mirrors both.
        std::swap(motion.m_PrevLeftFootX, motion.m_PrevRightFootX);
        for (xform* foot : previousFeet)
        {
            MirrorDelta(*foot);
            foot->q = QuatNormalize(QuatMul(foot->q, footCorrection));
        }
        MirrorDelta(motion.m_TargetX);
        // The reflected goals need an extra half turn, about y for the feet and about z for the
        // hands. Swapping sides stays within a pair, so the unswapped index still tells feet from
        // hands.
        if (targetIndex == 2 || targetIndex == 3)
            motion.m_TargetX.q = QuatNormalize(QuatMul(motion.m_TargetX.q, footCorrection));
        else if (targetIndex == 4 || targetIndex == 5)
            motion.m_TargetX.q = QuatNormalize(QuatMul(motion.m_TargetX.q, handCorrection));
    }
}
}
