// The layer loop of an avatar evaluation and the root's advance.
#include "Runtime/Animation/Kinemo/AvatarPipeline.h"

#include "Runtime/Animation/Kinemo/HumanPoseBlending.h"
#include "Runtime/Animation/Kinemo/LayerEvaluation.h"
#include "Runtime/Animation/Kinemo/MotionBlending.h"
#include "Runtime/Animation/Kinemo/ValueBlending.h"

namespace kinemo
{
namespace
{
// A generic avatar's motion is used at its own size, hence the factor 1.
float HumanScale(const AvatarConstant& avatar) { return avatar.IsHuman() ? avatar.m_Human->m_Scale : 1.0f; }

xform ScaledDelta(const xform& delta, float scale)
{
    // Only the translation is scaled: with a scale of 0.9, a delta of 2 along z moves 1.8, while
    // rotation and scale pass through unchanged.
    xform d = delta;
    d.t = d.t * scale;
    return d;
}
}

// Each layer is evaluated into the shared layer result and blended into the output before the next
// layer reuses that result, so layers must run in array order. The motion left in the output is
// what AdvanceAvatarRoot applies later.
void BlendAvatarLayers(const EvaluationConstantSet& constants, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& setMemory)
{
    const AvatarConstant& avatar = *constants.m_AvatarConstant;
    const ControllerConstant* controller = constants.m_ControllerConstant;
    ControllerWorkspace& cw = *workspace.m_ControllerWorkspace;
    const bool human = avatar.IsHuman();
    const bool rootMotion = avatar.HasRootMotion();
    // Every value starts as untouched. Whatever is still marked after the last layer takes its
    // default below.
    SetValueMask(*cw.m_UntouchedValueMask, true);
    cw.m_EvaluatedClipCount = 0;
    // Reset up front because the human part at the end reads this motion even when there is no
    // controller and no layer has run.
    if ((human || rootMotion) && output.m_MotionOutput != nullptr)
        ResetMotionOutput(*output.m_MotionOutput);
    if (human)
        workspace.m_LeftFootSpeedT = workspace.m_LeftFootSpeedQ = workspace.m_RightFootSpeedT = workspace.m_RightFootSpeedQ =
            0.0f;

    ControllerMemory* controllerMemory = memory.m_ControllerMemory.Get();
    if (controller != nullptr && controllerMemory != nullptr && !controllerMemory->m_StateMachineMemory.IsNull())
    {
        const AnimationSet& set = *constants.m_AnimationSet;
        BlendingState& layerResult = cw.m_LayerResult;
        for (uint32_t l = 0; l < controller->m_LayerArray.size; ++l)
        {
            const LayerConstant& layer = *controller->m_LayerArray[l];
            if (layer.m_StateMachineIndex == kNoStateMachine)
                continue;
            // The base layer has weight 1 whatever m_LayerWeights holds for it. Other layers
            // multiply their own weight by the one their state machine gives the motion set: 0.5
            // and 0.8 blend at 0.4.
            float weight = 1.0f;
            if (l != 0)
            {
                const StateMachineMemory& machine = *controllerMemory->m_StateMachineMemory[layer.m_StateMachineIndex];
                weight =
                    controllerMemory->m_LayerWeights[l] * machine.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex];
            }
            const bool additive = layer.m_LayerBlendingMode == kLayerBlendingAdditive;
            bool valuesInOutput = false;
            // Only layer 0 is handed the output, so only it can write its values there directly.
            // valuesInOutput reports whether it did.
            const uint32_t n = EvaluateLayer(constants, input, l, layerResult, memory, workspace, l == 0 ? &output : nullptr,
                                             setMemory, valuesInOutput);
            // Narrows the layer's values to those its mask allows. A layer without a mask in the
            // set keeps all it produced.
            if (l < set.m_LayerCount && set.m_LayerMaskArray != nullptr && set.m_LayerMaskArray[l] != nullptr)
                AndValueMask(*cw.m_LayerValueMask, *set.m_LayerMaskArray[l]);
            if (valuesInOutput)
            {
                // The values are already in place, so nothing is blended and the untouched set
                // becomes the complement of the layer's mask. This replaces the mask instead of
                // merging into it, which holds only because no earlier layer has written values.
                CopyValueMask(*cw.m_UntouchedValueMask, *cw.m_LayerValueMask);
                InvertValueMask(*cw.m_UntouchedValueMask);
            }
            else
                BlendLayerValues(*constants.m_DefaultValues, *layerResult.m_DynamicValuesBlending, *cw.m_LayerValueMask, weight,
                                 additive, *output.m_DynamicValuesOutput, *cw.m_UntouchedValueMask);
            if ((human || rootMotion) && output.m_MotionOutput != nullptr)
            {
                // An empty base layer clears the motion so that later layers blend onto a neutral
                // one. Later layers are blended even when n is 0.
                if (l == 0 && n == 0)
                    ResetMotionOutput(*output.m_MotionOutput);
                else
                {
                    const bool layerRootMotion =
                        rootMotion && constants.m_LayerRootMotionFlags != nullptr && constants.m_LayerRootMotionFlags[l];
                    BlendLayerMotion(*layerResult.m_MotionBlending, l, weight, additive, *output.m_MotionOutput, layerRootMotion,
                                     human, layer.m_BodyMask);
                }
            }
            if (human)
            {
                if (l == 0 && n == 0)
                {
                    ResetHumanPose(*output.m_HumanPoseOutput);
                    ResetHumanPose(*output.m_HumanPoseBaseOutput);
                }
                else
                    BlendLayerHumanPose(*avatar.m_Human, *layerResult.m_HumanPoseBlending, layer.m_BodyMask, l, weight, additive,
                                        *output.m_HumanPoseOutput, *output.m_HumanPoseBaseOutput);
            }
        }
        // Must follow the whole loop, since a later layer may still write a value that the first
        // ones left alone.
        CopyValuesMasked(*constants.m_DefaultValues, *output.m_DynamicValuesOutput, *cw.m_UntouchedValueMask);
        // Runs after the defaults are filled in, so a mapped parameter that no layer animated
        // meets the default value.
        if (constants.m_OutputValues != nullptr && !controller->m_Values.IsNull())
            CopyAnimatedParameters(*constants.m_OutputValues, *output.m_DynamicValuesOutput, *controller->m_Values,
                                   *controllerMemory->m_Values, set.m_ParameterMap);
    }

    if (human)
    {
        MotionOutput& motion = *output.m_MotionOutput;
        // On the first evaluation there is no pivot from an earlier one to hold on to, so no
        // correction is made.
        if (!memory.m_FirstEval)
        {
            // The pivot point, between the feet's previous positions at the stored weight, is
            // compared with the pivot kept from the last evaluation. The difference is the drift
            // to take out, which is why m_Pivot and m_PivotWeight may be updated only after this
            // block.
            const float4 p = Lerp4(motion.m_PrevLeftFootX.t, motion.m_PrevRightFootX.t, Splat4(memory.m_PivotWeight));
            float4 d = memory.m_Pivot - p;
            // Only horizontal drift is corrected, so vertical root motion stays.
            d.y = 0.0f;
            d = d * input.m_FeetPivotActive;
            // The drift is carried through the delta's scale and rotation before it is added to
            // the delta's translation.
            motion.m_DX.t = motion.m_DX.t + QuatRotate(motion.m_DX.q, motion.m_DX.s * d);
        }
        const float a = workspace.m_LeftFootSpeedT;
        const float b = workspace.m_RightFootSpeedT;
        // The slower foot carries the pivot: speeds 0 and 0.5 give 0.25 / 1 = 0.25, nearer the
        // left foot. The added constants make two resting feet give 0.5 instead of 0 / 0.
        float weight = (a + 0.25f) / (a + b + 0.5f);
        memory.m_PivotWeight = weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight);
        const HumanPose& pose = *output.m_HumanPoseOutput;
        memory.m_Pivot = Lerp4(pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[1].m_X.t, Splat4(memory.m_PivotWeight));
        // A provisional root for the rest of this evaluation. memory.m_AvatarX itself moves only
        // in AdvanceAvatarRoot.
        workspace.m_AvatarX = XformMul(memory.m_AvatarX, ScaledDelta(motion.m_DX, HumanScale(avatar)));
    }
}

void AdvanceAvatarRoot(const AvatarConstant& avatar, const AvatarInput&, const AvatarOutput& output, AvatarMemory& memory,
                       AvatarWorkspace&)
{
    const bool human = avatar.IsHuman();
    if ((!human && !avatar.HasRootMotion()) || output.m_MotionOutput == nullptr)
        return;
    // Adds the delta to the stored root on each call, so it belongs once after each evaluation.
    memory.m_AvatarX = XformMul(memory.m_AvatarX, ScaledDelta(output.m_MotionOutput->m_DX, HumanScale(avatar)));
}
}
