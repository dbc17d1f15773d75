// Layer evaluation: sampling both sides of a layer and blending its slots.
#include "Runtime/Animation/Kinemo/LayerEvaluation.h"

#include <cmath>
#include "Runtime/Animation/Kinemo/HumanPoseBlending.h"
#include "Runtime/Animation/Kinemo/MotionBlending.h"
#include "Runtime/Animation/Kinemo/ValueBlending.h"

namespace kinemo
{
namespace
{
// Turns one layer's sampled clips into a single set of values, motion and human pose.
// EvaluateLayer fills the workspace slots from the current side and then the next side, and three
// blend functions reduce those slots to the layer's result. Each of them copies a lone slot of
// full weight instead of blending it, and can save its result for a transition that is interrupted
// later. The slots and the layer mask belong to the shared controller workspace, so they hold one
// layer at a time.
const float kFullWeightTolerance = 0.000001f;

// A single slot is not enough: one slot at weight 0.75 still goes through the blend, which applies
// the weight.
bool IsSingleFullWeight(const float* weights, uint32_t n)
{
    return n == 1 && std::fabs(weights[0] - 1.0f) < kFullWeightTolerance;
}

// The axis-angle length of a rotation, each component's angle from its ratio to w.
float RotationSpeed(const float4& q)
{
    // Dividing by w cancels the sign, so q and -q give the same angles. A quarter turn about x has
    // x equal to w, so the ratio is 1 and the angle is 2 * atan(1), about 1.571 radians. The
    // caller divides by the time step to get a speed.
    const float inverse = Reciprocal(q.w);
    const float4 angles{2.0f * std::atan(q.x * inverse), 2.0f * std::atan(q.y * inverse), 2.0f * std::atan(q.z * inverse), 0.0f};
    return Length3(angles);
}

// Raises the workspace speeds to the fastest foot movement found in the slots, ignoring the slot
// weights. Nothing is reset here, so the maximum carries on from whatever the workspace already
// holds. deltaTime must not be zero.
void UpdateFootSpeeds(const ClipSlots& slots, uint32_t n, float deltaTime, AvatarWorkspace& workspace)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const MotionOutput& motion = *slots.m_MotionOutputs[i];
        const HumanPose& pose = *slots.m_HumanPoses[i];
        for (uint32_t foot = 0; foot < 2; ++foot)
        {
            const xform carried = XformMul(motion.m_DX, pose.m_GoalArray[foot].m_X);
            // The goal, carried along by the slot's root movement, is expressed relative to the
            // previous foot transform, which leaves only the foot's own change over the step.
            const xform moved = XformInvMul(foot == 0 ? motion.m_PrevLeftFootX : motion.m_PrevRightFootX, carried);
            const float length = Length3(moved.t);
            // The comparison is false for NaN, so an invalid length counts as 0.
            const float translation = (length > 0.0f ? length : 0.0f) / deltaTime;
            const float rotation = RotationSpeed(moved.q) / deltaTime;
            float& t = foot == 0 ? workspace.m_LeftFootSpeedT : workspace.m_RightFootSpeedT;
            float& q = foot == 0 ? workspace.m_LeftFootSpeedQ : workspace.m_RightFootSpeedQ;
            t = std::fmax(t, translation);
            q = std::fmax(q, rotation);
        }
    }
}
}

// Picks one of three ways to produce the layer's values: defaults for no slots, a copy for one
// full slot, a blend otherwise. A true result means layerValues was not written and the caller
// must read outputValues instead. The value copies take their source first, while the mask, motion
// and pose copies take their destination first.
bool BlendSlotValues(const ValueArray& defaults, const ValueArrayMask& layerMask, ValueArray** slotValues, const float* weights,
                     uint32_t n, ValueArray& layerValues, ValueArray* saveValues, ValueArrayMask* saveMask,
                     ValueArray* outputValues, bool additive)
{
    bool valuesInOutput = false;
    if (n == 0)
        CopyValuesMasked(defaults, layerValues, layerMask);
    else if (IsSingleFullWeight(weights, n))
    {
        if (outputValues != nullptr)
            valuesInOutput = true;
        else
            CopyValuesMasked(*slotValues[0], layerValues, layerMask);
    }
    else
    {
        // Slot 0 of layer 0 lives in the output values for the blend.
        ValueArray* first = slotValues[0];
        if (outputValues != nullptr)
            slotValues[0] = outputValues;
        BlendValues(additive ? nullptr : &defaults, layerValues, slotValues, weights, n, layerMask);
        // The pointer array belongs to the workspace and is used again by other layers, so the
        // swapped entry has to be put back.
        slotValues[0] = first;
    }
    if (saveValues != nullptr)
    {
        // Saves from whichever buffer holds the result, since layerValues is stale when the values
        // stayed in the output.
        CopyValuesMasked(valuesInOutput ? *outputValues : layerValues, *saveValues, layerMask);
        if (saveMask != nullptr)
            CopyValueMask(*saveMask, layerMask);
    }
    return valuesInOutput;
}

// With no slots layerMotion keeps what the caller left in it, unlike the values, which fall back
// to defaults; that content is also what gets saved.
void BlendSlotMotion(const MotionOutput* const* slotMotions, const float* weights, uint32_t n, MotionOutput& layerMotion,
                     MotionOutput* saveMotion, bool rootMotion, bool human, const HumanPoseMask& mask)
{
    if (n == 0)
        ;
    else if (IsSingleFullWeight(weights, n))
        CopyMotionOutput(layerMotion, *slotMotions[0], rootMotion, human, mask);
    else
        BlendMotionOutputs(layerMotion, slotMotions, weights, n, rootMotion, human, mask);
    if (saveMotion != nullptr)
        CopyMotionOutput(*saveMotion, layerMotion, rootMotion, human, mask);
}

// Follows the same cases as the motion, but takes no body mask.
void BlendSlotHumanPoses(const HumanPose* const* slotPoses, const float* weights, uint32_t n, HumanPose& layerPose,
                         HumanPose* savePose)
{
    if (n == 0)
        ;
    else if (IsSingleFullWeight(weights, n))
        CopyHumanPose(layerPose, *slotPoses[0], false);
    else
        BlendHumanPoses(layerPose, slotPoses, weights, n);
    if (savePose != nullptr)
        CopyHumanPose(*savePose, layerPose, false);
}

uint32_t EvaluateLayer(const EvaluationConstantSet& constants, const AvatarInput& input, uint32_t layerIndex,
                       BlendingState& layerResult, AvatarMemory& avatarMemory, AvatarWorkspace& workspace,
                       AvatarOutput* avatarOutput, AnimationSetMemory& setMemory, bool& valuesInOutput)
{
    valuesInOutput = false;
    const ControllerConstant& controller = *constants.m_ControllerConstant;
    const LayerConstant& layer = *controller.m_LayerArray[layerIndex];
    const AvatarConstant& avatar = *constants.m_AvatarConstant;
    const bool human = avatar.IsHuman();
    const bool rootMotion = avatar.HasRootMotion();
    const bool additive = layer.m_LayerBlendingMode == kLayerBlendingAdditive;
    ControllerMemory& controllerMemory = *avatarMemory.m_ControllerMemory;
    ControllerWorkspace& cw = *workspace.m_ControllerWorkspace;
    ClipSlots& slots = *cw.m_ClipSlots;
    const uint32_t machine = layer.m_StateMachineIndex;
    const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
    const StateMachineMemory& machineMemory = *controllerMemory.m_StateMachineMemory[machine];
    const StateMachineOutput& machineOutput = *cw.m_StateMachineOutputArray[machine];
    BlendingState& saved = controllerMemory.m_InteruptedTransitionsBlendingStateArray[layerIndex];
    ValueArray* outputValues = avatarOutput != nullptr ? avatarOutput->m_DynamicValuesOutput : nullptr;
    const float blend = machineOutput.m_BlendFactor;
    // Leaf counts are read from the layer's own motion set, and decide below whether a side has
    // anything to share the weight with.
    const bool currentHasLeaves = machineOutput.m_CurrentStateOutput.m_MotionSetOutputArray[motionSet].m_LeafCount != 0;
    const bool nextHasLeaves = machineOutput.m_NextStateOutput.m_MotionSetOutputArray[motionSet].m_LeafCount != 0;

    // The mask is shared workspace, so it is cleared to keep the previous layer's entries out of
    // this one.
    SetValueMask(*cw.m_LayerValueMask, false);
    uint32_t n = 0;
    if (machineMemory.m_InInterruptedTransition)
    {
        slots.m_Weights[0] = 1.0f - blend;
        CopyValues(*saved.m_DynamicValuesBlending, *slots.m_ValueArrays[0]);
        CopyValueMask(*cw.m_LayerValueMask, *saved.m_DynamicValuesBlendingMask);
        // Motion and pose are copied into the slot rather than referenced, because the saved state
        // may be overwritten after the blend.
        if (human || rootMotion)
            CopyMotionOutput(*slots.m_MotionOutputs[0], *saved.m_MotionBlending, rootMotion, human, layer.m_BodyMask);
        if (human)
            CopyHumanPose(*slots.m_HumanPoses[0], *saved.m_HumanPoseBlending, false);
        n = 1;
    }
    else
        SampleStateClips(constants, input, layerIndex, additive, true, n, workspace, outputValues, setMemory, slots.m_Weights,
                         nextHasLeaves ? 1.0f - blend : 1.0f);
    // Continues from the same n, so the next state's clips land behind the current side's. A saved
    // blend counts as a current side even when the current state has no leaves.
    SampleStateClips(constants, input, layerIndex, additive, false, n, workspace, outputValues, setMemory, slots.m_Weights,
                     currentHasLeaves || machineMemory.m_InInterruptedTransition ? blend : 1.0f);

    // During a transition each evaluation saves its blended result, so an interruption can start
    // from the last pose instead of jumping.
    const bool inTransition = machineMemory.m_InTransition;
    valuesInOutput =
        BlendSlotValues(*constants.m_DefaultValues, *cw.m_LayerValueMask, slots.m_ValueArrays, slots.m_Weights, n,
                        *layerResult.m_DynamicValuesBlending, inTransition ? saved.m_DynamicValuesBlending.Get() : nullptr,
                        inTransition ? saved.m_DynamicValuesBlendingMask.Get() : nullptr, outputValues, additive);
    if (human || rootMotion)
        BlendSlotMotion(slots.m_MotionOutputs, slots.m_Weights, n, *layerResult.m_MotionBlending,
                        inTransition ? saved.m_MotionBlending.Get() : nullptr, rootMotion, human, layer.m_BodyMask);
    if (human)
    {
        BlendSlotHumanPoses(slots.m_HumanPoses, slots.m_Weights, n, *layerResult.m_HumanPoseBlending,
                            inTransition ? saved.m_HumanPoseBlending.Get() : nullptr);
        // The speeds divide by the time step, so a zero step leaves them unchanged.
        if (input.m_DeltaTime != 0.0f && n > 0)
            UpdateFootSpeeds(slots, n, input.m_DeltaTime, workspace);
    }
    return n;
}
}
