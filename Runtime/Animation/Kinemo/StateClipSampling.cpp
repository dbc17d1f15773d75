// State clip sampling into the clip slots of a layer.
#include "Runtime/Animation/Kinemo/StateClipSampling.h"

#include <cmath>
#include <cstring>
#include "Runtime/Animation/Kinemo/ClipSampling.h"
#include "Runtime/Animation/Kinemo/ValueBlending.h"

namespace kinemo
{
namespace
{
// Fills the clip slots of a layer from the leaf list that one side of its state machine produced.
// For a leaf that passes the checks, the curves are sampled into a buffer shared by all clips,
// turned into typed values plus a mask of what the clip animates, then corrected for root motion,
// the additive reference and the loop blend. The mask and the start and stop values sit in the
// controller workspace and are reused from clip to clip, so one leaf must be finished before the
// next begins. A curve index of -1 means the clip has no curve for that value.
int32_t CurveIndex(const AnimationSetClip& clip, ClipCurveIndexArray kind, uint32_t slot)
{
    const int16_t* indices = clip.m_CurveIndexArray[kind];
    return indices != nullptr ? indices[slot] : -1;
}

// Each value of a kind from its first curve, or its default where the clip has none.
template<class T, class Read>
void ValuesOfKind(const AnimationSetClip& clip, ClipCurveIndexArray kind, const OffsetArray<T>& defaults, OffsetArray<T>& values,
                  OffsetArray<bool>& mask, Read read)
{
    // The loop follows the size of values, so defaults and mask must hold at least as many
    // entries.
    for (uint32_t i = 0; i < values.size; ++i)
    {
        const int32_t j = CurveIndex(clip, kind, i);
        // read runs only for a value with a curve, so a clip without curves of this kind does not
        // touch the curve buffer.
        values[i] = j == -1 ? defaults[i] : read(j);
        mask[i] = j != -1;
    }
}

// Component k of the start or stop value of the curve; 0 past the deltas.
float DeltaValue(const OffsetArray<ValueDelta>& deltas, int32_t curve, uint32_t k, bool start)
{
    // Deltas are indexed by curve just like the sampled buffer, so one first-curve index serves
    // both: a position whose first curve is 7 has its z at 7 + 2 = 9.
    const uint64_t index = uint64_t(curve) + k;
    if (index >= deltas.size)
        return 0.0f;
    const ValueDelta& delta = deltas[uint32_t(index)];
    return start ? delta.m_Start : delta.m_Stop;
}

float4 DeltaVector(const OffsetArray<ValueDelta>& deltas, int32_t curve, uint32_t components, float fourth, bool start)
{
    // With 3 components v[3] keeps fourth; with 4 it is overwritten by the fourth curve.
    float v[4] = {0.0f, 0.0f, 0.0f, fourth};
    for (uint32_t k = 0; k < components; ++k)
        v[k] = DeltaValue(deltas, curve, k, start);
    return float4{v[0], v[1], v[2], v[3]};
}

// Takes a share w of a rotation by scaling its vector part and normalizing again. A w of 1 gives q
// back. The angle is not exactly linear in w: half of a 90 degree turn, (0.707, 0, 0, 0.707),
// becomes (0.354, 0, 0, 0.707) and normalizes to about 53 degrees.
float4 WeightRotation(const float4& q, float w) { return QuatNormalize(float4{q.x * w, q.y * w, q.z * w, q.w}); }

// A channel bound to -1 has no place in the values, so that part of x is dropped.
void WriteNodeValues(const NodeValueBinding& binding, const xform& x, ValueArray& values)
{
    if (binding.position != -1)
        values.m_PositionValues[uint32_t(binding.position)] = x.t;
    if (binding.rotation != -1)
        values.m_QuaternionValues[uint32_t(binding.rotation)] = x.q;
    if (binding.scale != -1)
        values.m_ScaleValues[uint32_t(binding.scale)] = x.s;
}
}

// Spreads the sampled curves over the typed values and notes in clipMask which of them the clip
// drives. c may be null only if the clip gives no curve index at all, because it is read just for
// indices other than -1.
void CurvesToValues(const ValueArray& defaults, const AnimationSetClip& clip, const float* c, int32_t integerStride,
                    ValueArray& values, ValueArrayMask& clipMask)
{
    ValuesOfKind(clip, kPositionCurveIndices, defaults.m_PositionValues, values.m_PositionValues, clipMask.m_PositionValues,
                 [c](int32_t j) {
                     return float4{c[j], c[j + 1], c[j + 2], 0.0f};
                 });
    ValuesOfKind(clip, kRotationCurveIndices, defaults.m_QuaternionValues, values.m_QuaternionValues, clipMask.m_QuaternionValues,
                 [c](int32_t j) {
                     return float4{c[j], c[j + 1], c[j + 2], c[j + 3]};
                 });
    ValuesOfKind(clip, kScaleCurveIndices, defaults.m_ScaleValues, values.m_ScaleValues, clipMask.m_ScaleValues, [c](int32_t j) {
        // The fourth component is a filler of 1. The scale start and stop values carry 0 there, so
        // taking the start away leaves it at 1.
        return float4{c[j], c[j + 1], c[j + 2], 1.0f};
    });
    ValuesOfKind(clip, kFloatCurveIndices, defaults.m_FloatValues, values.m_FloatValues, clipMask.m_FloatValues,
                 [c](int32_t j) { return c[j]; });
    // An integer curve holds a row number of this table, not the value itself; rows lie
    // integerStride bytes apart.
    const uint8_t* table = static_cast<const uint8_t*>(clip.m_IntegerTable);
    for (uint32_t i = 0; i < values.m_IntValues.size; ++i)
    {
        const int32_t j = CurveIndex(clip, kIntCurveIndices, i);
        // An index past the clip's table, or no index at all, reads as the default.
        const float entry = j == -1 ? -1.0f : c[j];
        // The range is tested on the float before the cast, so a negative or NaN entry falls back
        // to the default instead of being converted to an index.
        const bool inTable = table != nullptr && integerStride > 0 && entry >= 0.0f && entry < float(clip.m_IntegerTableCount);
        if (inTable)
        {
            int32_t value;
            // The cast drops the fraction: entry 2.7 with a stride of 4 reads the integer at byte
            // 8. memcpy is used because a byte table promises no alignment for an int32_t.
            std::memcpy(&value, table + size_t(uint32_t(entry)) * uint32_t(integerStride), sizeof(value));
            values.m_IntValues[i] = value;
        }
        else
            values.m_IntValues[i] = defaults.m_IntValues[i];
        // Unlike the other kinds, the mask depends on the lookup: a curve whose entry misses the
        // table counts as not animated.
        clipMask.m_IntValues[i] = inTable;
    }
}

// Collects the animated values at both ends of the clip from the per-curve deltas. Entries outside
// the mask are not written and keep what an earlier clip left, so readers must use the same
// clipMask. Integers have no start or stop value, and the subtraction and loop blend leave them
// alone too.
void ClipStartStopValues(const ClipMuscleConstant& muscle, const AnimationSetClip& clip, const ValueArrayMask& clipMask,
                         ValueArray& startValues, ValueArray& stopValues)
{
    const OffsetArray<ValueDelta>& deltas = muscle.m_ValueArrayDelta;
    for (bool start : {true, false})
    {
        ValueArray& out = start ? startValues : stopValues;
        for (uint32_t i = 0; i < out.m_PositionValues.size; ++i)
            if (clipMask.m_PositionValues[i])
                out.m_PositionValues[i] = DeltaVector(deltas, CurveIndex(clip, kPositionCurveIndices, i), 3, 0.0f, start);
        for (uint32_t i = 0; i < out.m_QuaternionValues.size; ++i)
            if (clipMask.m_QuaternionValues[i])
                out.m_QuaternionValues[i] = DeltaVector(deltas, CurveIndex(clip, kRotationCurveIndices, i), 4, 0.0f, start);
        for (uint32_t i = 0; i < out.m_ScaleValues.size; ++i)
            if (clipMask.m_ScaleValues[i])
                out.m_ScaleValues[i] = DeltaVector(deltas, CurveIndex(clip, kScaleCurveIndices, i), 3, 0.0f, start);
        for (uint32_t i = 0; i < out.m_FloatValues.size; ++i)
            if (clipMask.m_FloatValues[i])
                out.m_FloatValues[i] = DeltaValue(deltas, CurveIndex(clip, kFloatCurveIndices, i), 0, start);
    }
}

// Makes the animated values relative to the clip's start, as an additive layer needs: a float of 5
// with a start of 3 becomes 2. startValues must already hold this clip's values. Entries outside
// the mask keep their defaults.
void SubtractStartValues(const ValueArray& startValues, ValueArray& values, const ValueArrayMask& clipMask)
{
    for (uint32_t i = 0; i < values.m_PositionValues.size; ++i)
        if (clipMask.m_PositionValues[i])
            values.m_PositionValues[i] = values.m_PositionValues[i] - startValues.m_PositionValues[i];
    // Rotations have no plain difference; the inverse start goes on the left, so start times the
    // result gives the sampled rotation back.
    for (uint32_t i = 0; i < values.m_QuaternionValues.size; ++i)
        if (clipMask.m_QuaternionValues[i])
            values.m_QuaternionValues[i] = QuatMul(QuatConj(startValues.m_QuaternionValues[i]), values.m_QuaternionValues[i]);
    for (uint32_t i = 0; i < values.m_ScaleValues.size; ++i)
        if (clipMask.m_ScaleValues[i])
            values.m_ScaleValues[i] = values.m_ScaleValues[i] - startValues.m_ScaleValues[i];
    for (uint32_t i = 0; i < values.m_FloatValues.size; ++i)
        if (clipMask.m_FloatValues[i])
            values.m_FloatValues[i] -= startValues.m_FloatValues[i];
}

// Spreads the gap between the clip's end and its start over the whole cycle, so the last frame
// meets the first. With start 2 and stop 10, a sampled 6 at n = 0.5 becomes 6 + (2 - 10) * 0.5 =
// 2, and the 10 at n = 1 becomes 2. At n = 0 nothing is added.
void ApplyLoopBlend(const ValueArray& startValues, const ValueArray& stopValues, ValueArray& values, float n,
                    const ValueArrayMask& clipMask)
{
    for (uint32_t i = 0; i < values.m_PositionValues.size; ++i)
        if (clipMask.m_PositionValues[i])
            values.m_PositionValues[i] = AddScaledDifference4(values.m_PositionValues[i], startValues.m_PositionValues[i],
                                                              stopValues.m_PositionValues[i], Splat4(n));
    for (uint32_t i = 0; i < values.m_QuaternionValues.size; ++i)
        if (clipMask.m_QuaternionValues[i])
        {
            // closing is the turn that takes stop to start. At n = 1 the value equals stop, and
            // stop times closing is start.
            const float4 closing = QuatMul(QuatConj(stopValues.m_QuaternionValues[i]), startValues.m_QuaternionValues[i]);
            values.m_QuaternionValues[i] = QuatMul(values.m_QuaternionValues[i], WeightRotation(closing, n));
        }
    for (uint32_t i = 0; i < values.m_ScaleValues.size; ++i)
        if (clipMask.m_ScaleValues[i])
            values.m_ScaleValues[i] = AddScaledDifference4(values.m_ScaleValues[i], startValues.m_ScaleValues[i],
                                                           stopValues.m_ScaleValues[i], Splat4(n));
    for (uint32_t i = 0; i < values.m_FloatValues.size; ++i)
        if (clipMask.m_FloatValues[i])
            values.m_FloatValues[i] += (startValues.m_FloatValues[i] - stopValues.m_FloatValues[i]) * n;
}

// Keeps the root-motion bone where it is while the root moves to x, by solving for a new local
// transform of the bone. local and global are scratch poses sized for the root-motion chain, whose
// node 0 is the root and whose last node is the bone. The changed local transform goes back into
// values where a binding exists.
void RebaseRootMotionBone(const EvaluationConstantSet& constants, const xform& x, ValueArray& values, SkeletonPose& local,
                          SkeletonPose& global)
{
    const AvatarConstant& avatar = *constants.m_AvatarConstant;
    const Skeleton& chain = *avatar.m_RootMotionSkeleton;
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.begin();
    const NodeValueBinding* bindings = constants.m_TransformValueBindings;
    const SkeletonPose* avatarPose = avatar.m_AvatarSkeletonPose.Get();
    // A chain of one node has no bone below the root, and an empty one gives -1; both leave values
    // as they were.
    const int32_t last = int32_t(chain.m_Count) - 1;
    if (last < 1 || map == nullptr)
        return;
    // Builds the local pose from the bone up to, but not including, the root. The avatar's pose
    // comes first so that channels without a binding still have a transform, and bound values then
    // replace it.
    for (int32_t n = last; n > 0; n = chain.m_Node[uint32_t(n)].m_ParentId)
    {
        const uint32_t node = uint32_t(map[n]);
        xform& x_n = local.m_X[uint32_t(n)];
        if (avatarPose != nullptr && node < avatarPose->m_X.size)
            x_n = avatarPose->m_X[node];
        if (bindings != nullptr)
        {
            const NodeValueBinding& b = bindings[node];
            if (b.position != -1)
                x_n.t = values.m_PositionValues[uint32_t(b.position)];
            if (b.rotation != -1)
                x_n.q = values.m_QuaternionValues[uint32_t(b.rotation)];
            if (b.scale != -1)
                x_n.s = values.m_ScaleValues[uint32_t(b.scale)];
        }
    }
    // Here the global pose is taken before x is put in, which fixes the bone's place to be kept.
    SkeletonPoseLocalToGlobal(chain, local, global);
    local.m_X[0] = x;
    // Recomputes the ancestors under the new root but stops at last - 1. Including the bone would
    // overwrite the global transform that has to be preserved.
    if (avatar.m_RootMotionBoneIndex >= 1)
        NodeLocalToGlobal(chain, local, global, last - 1, 0);
    // Converts the kept global transform back to a local one against the moved parent.
    NodeGlobalToLocal(chain, global, local, last, last);
    // Puts the root back to the default, because the scratch pose is used again by the next call
    // and its first global pass must not see x.
    local.m_X[0] = xform();
    if (bindings == nullptr)
        return;
    // Just the bone's transform has changed; its ancestors get back the values they were loaded
    // with.
    for (int32_t n = last; n > 0; n = chain.m_Node[uint32_t(n)].m_ParentId)
        WriteNodeValues(bindings[map[n]], local.m_X[uint32_t(n)], values);
}

// Rebases the start, stop and current values, each onto its own motion transform, so that a
// following loop blend compares values in the same space. It therefore has to run after
// ClipStartStopValues and before ApplyLoopBlend. Without the scratch poses or a root-motion
// skeleton it changes nothing.
void GenericRootMotionToValues(const EvaluationConstantSet& constants, const MotionOutput& motion, ValueArray& values,
                               AvatarWorkspace& workspace)
{
    SkeletonPose* local = workspace.m_RootMotionSkeletonPoseWsA;
    SkeletonPose* global = workspace.m_RootMotionSkeletonPoseWsB;
    const AvatarConstant* avatar = constants.m_AvatarConstant;
    if (local == nullptr || global == nullptr || avatar == nullptr || avatar->m_RootMotionSkeleton.IsNull())
        return;
    ControllerWorkspace& controller = *workspace.m_ControllerWorkspace;
    RebaseRootMotionBone(constants, motion.m_MotionStartX, *controller.m_ClipStartValues, *local, *global);
    RebaseRootMotionBone(constants, motion.m_MotionStopX, *controller.m_ClipStopValues, *local, *global);
    RebaseRootMotionBone(constants, motion.m_MotionX, values, *local, *global);
}

// Builds the human pose at the clip's first frame by feeding the start deltas in place of sampled
// curves. A curve past the deltas reads as 0.
HumanPose& ClipStartHumanPose(const ClipMuscleConstant& muscle, const OffsetArray<ValueDelta>& deltas, HumanPose& pose)
{
    HumanPoseFromCurves(
        muscle, [&deltas](uint32_t index) { return index < deltas.size ? deltas[index].m_Start : 0.0f; }, pose);
    return pose;
}

// out may be the same object as pose, as in SampleStateClips: each element is read in full before
// its result is stored.
void HumanPoseDifference(HumanPose& out, const HumanPose& pose, const HumanPose& reference)
{
    auto relative = [](const xform& x, const xform& ref) {
        xform r;
        const float4 back = QuatConj(ref.q);
        // The offset is turned into the reference's frame, so it does not depend on which way the
        // reference faces.
        r.t = QuatRotate(back, x.t - ref.t);
        r.q = QuatMul(back, x.q);
        return r;
    };
    out.m_RootX = relative(pose.m_RootX, reference.m_RootX);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        out.m_GoalArray[g].m_X = relative(pose.m_GoalArray[g].m_X, reference.m_GoalArray[g].m_X);
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        out.m_DoFArray[i] = pose.m_DoFArray[i] - reference.m_DoFArray[i];
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
    {
        out.m_LeftHandPose.m_DoFArray[i] = pose.m_LeftHandPose.m_DoFArray[i] - reference.m_LeftHandPose.m_DoFArray[i];
        out.m_RightHandPose.m_DoFArray[i] = pose.m_RightHandPose.m_DoFArray[i] - reference.m_RightHandPose.m_DoFArray[i];
    }
}

// Samples the leaves of one side into consecutive slots starting at slotCount and advances it, so
// calls for further sides or layers go on where this one stopped. Leaves that are skipped use no
// slot. Sampling ends when the slots run out, and the remaining leaves are dropped.
void SampleStateClips(const EvaluationConstantSet& constants, const AvatarInput& input, uint32_t layerIndex, bool additive,
                      bool currentSide, uint32_t& slotCount, AvatarWorkspace& workspace, ValueArray* outputValues,
                      AnimationSetMemory& setMemory, float* weights, float stateWeight)
{
    const ControllerConstant& controller = *constants.m_ControllerConstant;
    const LayerConstant& layer = *controller.m_LayerArray[layerIndex];
    if (layer.m_StateMachineIndex == kNoStateMachine)
        return;
    ControllerWorkspace& cw = *workspace.m_ControllerWorkspace;
    const StateMachineOutput& machineOutput = *cw.m_StateMachineOutputArray[layer.m_StateMachineIndex];
    const StateOutput& side = currentSide ? machineOutput.m_CurrentStateOutput : machineOutput.m_NextStateOutput;
    const MotionSetOutput& leaves = side.m_MotionSetOutputArray[layer.m_StateMachineMotionSetIndex];
    if (leaves.m_LeafCount == 0)
        return;
    const AvatarConstant& avatar = *constants.m_AvatarConstant;
    const bool human = avatar.IsHuman();
    const bool rootMotion = avatar.HasRootMotion();
    const bool motion = human || rootMotion;
    const AnimationSet& set = *constants.m_AnimationSet;
    ClipSlots& slots = *cw.m_ClipSlots;
    float* curves = setMemory.m_ClipOutput != nullptr ? setMemory.m_ClipOutput->m_Values : nullptr;
    // Limit of the record list: 3 layers with a capacity of 8 blended clips allow 24 records. A
    // clip beyond that is still sampled, just not recorded.
    const uint32_t evaluatedCapacity = controller.m_LayerArray.size * set.m_BlendedClipCapacity;

    for (uint32_t i = 0; i < leaves.m_LeafCount && slotCount < slots.m_Count; ++i)
    {
        const uint32_t clipIndex = leaves.m_LeafIndexArray[i];
        // The index must be valid in both the set and its memory, as both arrays are read with it
        // below.
        if (clipIndex >= set.m_ClipCount || clipIndex >= setMemory.m_ClipCount)
            continue;
        const AnimationSetClip& entry = set.m_ClipArray[clipIndex];
        ClipMemory* clipMemory = setMemory.m_ClipMemory[clipIndex];
        if (entry.m_Clip == nullptr || clipMemory == nullptr)
            continue;
        const ClipMuscleConstant& muscle = *entry.m_Clip;
        const uint32_t k = slotCount;
        const bool reverse = leaves.m_ReverseArray[i];
        const bool mirror = leaves.m_MirrorArray[i];
        const float leafCycleOffset = leaves.m_CycleOffsetArray[i];
        MotionOutput* slotMotion = motion ? slots.m_MotionOutputs[k] : nullptr;
        HumanPose* slotPose = human ? slots.m_HumanPoses[k] : nullptr;

        ClipEvaluationInput evaluation;
        evaluation.m_NormalizedTime = side.m_NormalizedTime;
        evaluation.m_PreviousNormalizedTime = side.m_PreviousNormalizedTime;
        evaluation.m_Reverse = reverse;
        evaluation.m_Mirror = mirror;
        evaluation.m_CycleOffset = leafCycleOffset;
        // Human motion takes precedence when an avatar has both kinds. slotMotion is non-null in
        // either branch because motion covers both cases.
        if (human)
            ComputePrevHumanRootAndFeet(muscle, evaluation, *slotMotion, *clipMemory);
        else if (rootMotion)
            ComputeGenericRootMotion(muscle, evaluation, *slotMotion, *clipMemory);

        // Slot 0 can write straight into the caller's values, which spares a copy later.
        ValueArray& values = outputValues != nullptr && k == 0 ? *outputValues : *slots.m_ValueArrays[k];
        // The leaf's offset already contains the state's own, added when the leaf list was built;
        // the clip's offset is added here.
        const float cycleOffset = muscle.m_CycleOffset + leafCycleOffset;
        float normalized, cycles;
        const float time = ComputeClipTime(side.m_NormalizedTime, muscle.m_StartTime, muscle.m_StopTime, cycleOffset,
                                           muscle.m_LoopTime, reverse, normalized, cycles);
        if (const Clip* clip = muscle.m_Clip.Get())
            SampleClip(*clip, time, *clipMemory, curves);
        CurvesToValues(*constants.m_DefaultValues, entry, curves, set.m_IntegerStride, values, *cw.m_ClipValueMask);
        // The clip mask is replaced by the next clip, so its bits are gathered into the layer's
        // mask now.
        OrValueMask(*cw.m_LayerValueMask, *cw.m_ClipValueMask);
        const bool loopBlend = muscle.m_LoopTime && muscle.m_LoopBlend;
        // Filled only when a later step reads them: the additive subtraction or the loop blend.
        if (additive || loopBlend)
            ClipStartStopValues(muscle, entry, *cw.m_ClipValueMask, *cw.m_ClipStartValues, *cw.m_ClipStopValues);

        if (motion)
        {
            if (human)
            {
                // Clamped to 0..5: -1 becomes 0 and 9 becomes 5.
                evaluation.m_TargetIndex = input.m_TargetIndex < 0 ? 0 : (input.m_TargetIndex > 5 ? 5 : input.m_TargetIndex);
                evaluation.m_TargetNormalizedTime = input.m_TargetNormalizedTime;
                EvaluateHumanClip(muscle, evaluation, curves, *slotMotion, *slotPose, *clipMemory);
                if (additive)
                {
                    HumanPose stackReference;
                    HumanPose& reference = workspace.m_HumanPoseWs != nullptr ? *workspace.m_HumanPoseWs : stackReference;
                    ClipStartHumanPose(muscle, muscle.m_ValueArrayDelta, reference);
                    if (muscle.m_Mirror)
                        MirrorHumanPose(reference);
                    // The clip's motion is folded into the root before the difference is taken,
                    // because the motion output is cleared a few lines below and would be lost.
                    slotPose->m_RootX = XformMul(slotMotion->m_MotionX, slotPose->m_RootX);
                    HumanPoseDifference(*slotPose, *slotPose, reference);
                    // An additive slot carries no goal offsets, so the differences just computed
                    // for the goals are replaced.
                    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
                        slotPose->m_GoalArray[g].m_X = xform();
                    ResetMotionOutput(*slotMotion);
                }
            }
            else if (additive)
                ResetMotionOutput(*slotMotion);
            else
                GenericRootMotionToValues(constants, *slotMotion, values, workspace);
            // The weight is read before the subtraction and loop blend change the values, and
            // after any reset of the motion output, which could otherwise wipe it. It comes from
            // the clip's curve if there is one, else from the clip's vertical loop flag.
            const int32_t gravity = set.m_GravityWeightIndex;
            if (gravity != -1 && uint32_t(gravity) < cw.m_ClipValueMask->m_FloatValues.size &&
                cw.m_ClipValueMask->m_FloatValues[uint32_t(gravity)])
                slotMotion->m_GravityWeight = values.m_FloatValues[uint32_t(gravity)];
            else
                slotMotion->m_GravityWeight = muscle.m_LoopBlendPositionY ? 1.0f : 0.0f;
        }
        if (additive)
            SubtractStartValues(*cw.m_ClipStartValues, values, *cw.m_ClipValueMask);
        // Works for additive values too: both the start and the stop are still absolute, so their
        // difference is the gap to close.
        if (loopBlend)
            ApplyLoopBlend(*cw.m_ClipStartValues, *cw.m_ClipStopValues, values, normalized, *cw.m_ClipValueMask);
        // A leaf of 0.25 in a state weighted 0.6 gives the slot 0.15.
        weights[k] = leaves.m_WeightArray[i] * stateWeight;
        if (cw.m_EvaluatedClipCount < evaluatedCapacity)
        {
            float previousNormalized;
            EvaluatedClip& record = cw.m_EvaluatedClips[cw.m_EvaluatedClipCount++];
            record.m_ClipID = entry.m_ClipID;
            record.m_LayerIndex = layerIndex;
            record.m_Weight = weights[k];
            // Uses the same offset, range and direction as the current time, so the two times of a
            // record can be compared. cycles is overwritten, but nothing reads it afterwards.
            record.m_PreviousTime = ComputeClipTime(side.m_PreviousNormalizedTime, muscle.m_StartTime, muscle.m_StopTime,
                                                    cycleOffset, muscle.m_LoopTime, reverse, previousNormalized, cycles);
            record.m_Time = time;
            record.m_Reverse = reverse;
        }
        // Advanced last, so k stays the index of the slot being filled.
        ++slotCount;
    }
}
}
