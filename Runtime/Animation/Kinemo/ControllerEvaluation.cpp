// The controller step: every state machine of the controller in turn.
#include "Runtime/Animation/Kinemo/ControllerEvaluation.h"

#include <cstring>

namespace kinemo
{
// Steps the state machines in array order; for each one it scans all layers to fill the timing
// weights and find the goto request, then evaluates it with the memory, workspace and output of
// the same index. The machines share one value array, one timing array and one array of trigger
// marks, so these hold the current machine's data or build up across the loop.
void EvaluateStateMachines(const AvatarConstant*, AvatarInput& avatarInput, AvatarOutput*, AvatarMemory& avatarMemory,
                           AvatarWorkspace& avatarWorkspace, const ControllerConstant* controllerConstant,
                           const AnimationSet* animationSet)
{
    if (controllerConstant == nullptr)
        return;
    const ControllerConstant& controller = *controllerConstant;
    ControllerMemory& memory = *avatarMemory.m_ControllerMemory;
    ControllerWorkspace& workspace = *avatarWorkspace.m_ControllerWorkspace;
    ValueArray& values = *memory.m_Values;
    const float* layerWeights = memory.m_LayerWeights.Get();

    avatarWorkspace.m_IKOnFeet = false;
    const uint32_t boolCount = values.m_BoolValues.size;
    // Marks left from the previous step would clear a trigger that was set again since.
    if (boolCount != 0)
        std::memset(workspace.m_ReadTriggerArray, 0, boolCount);

    for (uint32_t i = 0; i < controller.m_StateMachineArray.size; ++i)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[i];
        // One array serves all machines in turn and is refilled here, so its weights hold only
        // until the next machine.
        float* timing = workspace.m_MotionSetTimingWeightArray;
        // Motion sets no layer of this machine drives have no timing weight.
        for (uint32_t k = 0; k < machine.m_MotionSetCount; ++k)
            timing[k] = 0.0f;
        GotoStateInfo* request = nullptr;
        for (uint32_t j = 0; j < controller.m_LayerArray.size; ++j)
        {
            const LayerConstant& layer = *controller.m_LayerArray[j];
            if (layer.m_StateMachineIndex == kNoStateMachine || layer.m_StateMachineIndex != i)
                continue;
            // With an owning layer and a synced layer of weight 0.5 in set 1, timing becomes {1,
            // 0.5}, or {1, 0} if the synced layer does not affect timing.
            const uint32_t k = layer.m_StateMachineMotionSetIndex;
            if (k == 0)
            {
                // The owning layer; the last one in layer order gives the request.
                timing[0] = 1.0f;
                // Requests are indexed by layer, not by machine; without an array the machine gets
                // null.
                request = avatarInput.m_GotoStateInfoArray != nullptr ? &avatarInput.m_GotoStateInfoArray[j] : nullptr;
            }
            else
                timing[k] = layer.m_SyncedLayerAffectsTiming ? layerWeights[j] : 0.0f;
        }

        const StateMachineInput input{avatarInput.m_DeltaTime, &values, timing, request};
        StateMachineWorkspace& machineWorkspace = *workspace.m_StateMachineWorkspaceArray[i];
        machineWorkspace.m_ValueConstants = controller.m_Values.Get();
        machineWorkspace.m_ReadTriggers = &workspace.m_ReadTriggerArray;
        StateMachineOutput& output = *workspace.m_StateMachineOutputArray[i];
        EvaluateStateMachine(machine, input, output, *memory.m_StateMachineMemory[i], machineWorkspace, animationSet);
        avatarWorkspace.m_IKOnFeet =
            avatarWorkspace.m_IKOnFeet || output.m_CurrentStateOutput.m_IKOnFeet || output.m_NextStateOutput.m_IKOnFeet;
    }

    // Only now, so that a trigger one machine consumed stayed visible to the
    // machines after it.
    for (uint32_t b = 0; b < boolCount; ++b)
        if (workspace.m_ReadTriggerArray[b])
            values.m_BoolValues[b] = false;
}
}
