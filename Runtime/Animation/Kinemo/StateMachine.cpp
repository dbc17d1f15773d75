// State machine evaluation and the machine's memory, workspace and output.
#include "Runtime/Animation/Kinemo/StateMachine.h"

#include <algorithm>
#include "Runtime/Animation/Kinemo/BlendTree.h"
#include "Runtime/Animation/Kinemo/StateEvaluation.h"
#include "Runtime/Animation/Kinemo/TransitionCondition.h"

namespace kinemo
{
namespace
{
// Runs one state machine for a step: it evaluates the current state, starts or continues a
// transition, evaluates the next state if there is one, and finally makes it current once the
// transition is complete. What must last between steps, such as state indices, transition progress
// and clocks, is in the memory; the workspace is scratch that both states use in turn, and the
// output holds a leaf list per side and motion set. A transition hands its starting time to the
// next state through the goto request. The create and destroy functions are pairs and need the
// same allocator.
void ClearLeaves(StateOutput& output, uint32_t motionSetCount)
{
    for (uint32_t k = 0; k < motionSetCount; ++k)
        output.m_MotionSetOutputArray[k].m_LeafCount = 0;
}

// Whether a state has anything to play in a motion set; the automatic weights are built on this.
bool HasLeaves(const StateOutput& output, uint32_t motionSet) { return output.m_MotionSetOutputArray[motionSet].m_LeafCount > 0; }

// Which transitions may be taken: with none running all of both passes, with
// one running those before it in its own pass (and all any-state transitions
// while a state's own transition runs), none while an atomic one runs.
struct Candidates
{
    // How many any-state transitions, counted from index 0, may be tested.
    uint32_t anyState;
    // The same for the transitions of the current state.
    uint32_t own;
};

// Earlier transitions have priority over later ones. While any-state transition 2 runs the result
// is {2, 0}, so 0 and 1 may still interrupt it; while own transition 1 runs among 4 any-state ones
// it is {4, 1}. The minimum keeps a stored id from reaching past the arrays.
Candidates CandidatesFor(const StateMachineMemory& memory, const TransitionConstant* running, uint32_t anyCount,
                         uint32_t ownCount, bool wasInTransition)
{
    if (!wasInTransition)
        return {anyCount, ownCount};
    if (running != nullptr && running->m_Atomic)
        return {0, 0};
    if (memory.m_TransitionId >= kAnyStateTransitionId)
        return {std::min(memory.m_TransitionId - kAnyStateTransitionId, anyCount), 0};
    return {anyCount, std::min(memory.m_TransitionId, ownCount)};
}

// The consumed triggers of a finished transition's If conditions.
void MarkConsumedTriggers(const TransitionConstant& transition, const StateMachineWorkspace& workspace)
{
    // Both the pointer and what it points to may be null; then nothing is recorded.
    bool* flags = workspace.m_ReadTriggers != nullptr ? *workspace.m_ReadTriggers : nullptr;
    if (flags == nullptr)
        return;
    for (const OffsetPtr<ConditionConstant>& condition : transition.m_ConditionConstantArray)
    {
        if (condition->m_ConditionMode != kConditionIf)
            continue;
        // A negative index means the condition's parameter is unknown, so there is nothing to
        // mark.
        const int32_t index = FindValueIndex(workspace.m_ValueConstants, condition->m_EventID);
        if (index < 0)
            continue;
        const ValueConstant& parameter = workspace.m_ValueConstants->m_ValueArray[uint32_t(index)];
        // Only a flag is set here; the trigger's own value is not touched. Parameters of other
        // types are not consumed by an If condition.
        if (parameter.m_Type == kTriggerValue)
            flags[parameter.m_Index] = true;
    }
}

// Frees a pointer that may be null. It does not free what the object itself points to, so members
// have to be released first.
template<class T>
void Release(memory::Allocator& allocator, T* pointer)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}
}

// Accepts the path id or the name id. The first match in state order wins when two states share an
// id, and -1 means no match.
int32_t FindStateIndex(const StateMachineConstant& machine, uint32_t id)
{
    for (uint32_t i = 0; i < machine.m_StateConstantArray.size; ++i)
    {
        const StateConstant& state = *machine.m_StateConstantArray[i];
        if (state.m_PathID == id || state.m_NameID == id)
            return int32_t(i);
    }
    return -1;
}

// Decodes a transition id by range: from kGotoStateTransitionId up there is no constant, from
// kAnyStateTransitionId up it is an any-state index, and below that an index into the state's own
// transitions. The highest range must be tested first because its ids also pass the lower test. An
// index past the array gives null.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& machine, const StateConstant& state,
                                                uint32_t transitionId)
{
    if (transitionId >= kGotoStateTransitionId)
        return nullptr;
    if (transitionId >= kAnyStateTransitionId)
    {
        const uint32_t index = transitionId - kAnyStateTransitionId;
        return index < machine.m_AnyStateTransitionConstantArray.size ? machine.m_AnyStateTransitionConstantArray[index].Get()
                                                                      : nullptr;
    }
    return transitionId < state.m_TransitionConstantArray.size ? state.m_TransitionConstantArray[transitionId].Get() : nullptr;
}

// The order of the steps matters: the transition tests need the current state's fresh times, and
// the next state needs the start time that a transition taken here puts in the request.
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineMemory& memory, StateMachineWorkspace& workspace, const AnimationSet* animationSet)
{
    const uint32_t motionSets = machine.m_MotionSetCount;
    output.m_BlendFactor = 0.0f;
    ClearLeaves(output.m_CurrentStateOutput, motionSets);
    ClearLeaves(output.m_NextStateOutput, motionSets);
    // Without a transition the next state is not evaluated and asks for nothing.
    output.m_NextStateOutput.m_IKOnFeet = false;
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    // A machine without states has no current state to index, so it ends here with no leaves and
    // zero weights.
    if (machine.m_StateConstantArray.size == 0)
    {
        for (uint32_t k = 0; k < memory.m_MotionSetCount; ++k)
            autoWeights[k] = 0.0f;
        return;
    }

    // A machine that no layer owns keeps the start of its transitions here.
    GotoStateInfo scratchRequest;
    // The input is copied so that a local request can stand in without changing the caller's
    // input. If the caller has a request, the copy still points to it and writes reach it.
    StateMachineInput stateInput = input;
    if (stateInput.m_GotoStateInfo == nullptr)
        stateInput.m_GotoStateInfo = &scratchRequest;
    GotoStateInfo& request = *stateInput.m_GotoStateInfo;
    BlendTreeWorkspaceSet& trees = *workspace.m_BlendTreeWorkspaceSet;
    const ValueArrayConstant* valueConstants = workspace.m_ValueConstants;

    const StateConstant& current = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
    StateResult currentResult{0.0f, &output.m_CurrentStateOutput};
    // Also stores the current duration in memory, which turns a transition's overshoot into
    // seconds below.
    EvaluateState(valueConstants, current, stateInput, memory, currentResult, trees, true, animationSet);
    const float currentDuration = currentResult.m_Duration;

    // Kept now because the code below sets m_InTransition, and it must still be known whether
    // another transition was interrupted.
    const bool wasInTransition = memory.m_InTransition;
    const TransitionConstant* running =
        wasInTransition ? GetTransitionConstant(machine, current, memory.m_TransitionId) : nullptr;

    // The weights as they stand without a transition; the loop after the next state's evaluation
    // corrects them.
    for (uint32_t k = 0; k < memory.m_MotionSetCount; ++k)
        autoWeights[k] = HasLeaves(output.m_CurrentStateOutput, k) ? 1.0f : 0.0f;

    // A requested state goes before ordinary transitions and may replace one that is running. If
    // the state is not found, the request stays active and the ordinary transitions are tested.
    bool gotoStarted = false;
    if (memory.m_ActiveGotoState)
    {
        const int32_t destination = FindStateIndex(machine, request.m_StateID);
        if (destination >= 0)
        {
            // Cleared so that EvaluateState takes its normal path for the next state and adds a
            // step to the previous time set here.
            memory.m_ActiveGotoState = false;
            memory.m_InTransition = true;
            memory.m_NextStateIndex = uint32_t(destination);
            memory.m_TransitionId = kGotoStateTransitionId;
            memory.m_TransitionDuration = request.m_TransitionDuration;
            memory.m_TransitionOffset = request.m_NormalizedTime;
            memory.m_TransitionTime = request.m_TransitionTime;
            // A transition time of 0.2 and a normalized time of 0.5 start the next state's clock
            // at 0.7.
            memory.m_NextStatePreviousTime = request.m_TransitionTime + request.m_NormalizedTime;
            memory.m_InInterruptedTransition = wasInTransition;
            gotoStarted = true;
        }
    }

    bool taken = false;
    float takenOvershoot = 0.0f;
    // A goto keeps its id until it completes, so ordinary transitions cannot interrupt it.
    if (!gotoStarted && memory.m_TransitionId != kGotoStateTransitionId)
    {
        const auto& anyState = machine.m_AnyStateTransitionConstantArray;
        const auto& own = current.m_TransitionConstantArray;
        const Candidates candidates = CandidatesFor(memory, running, anyState.size, own.size, wasInTransition);
        // The two times bound the stretch of the current state covered by this step.
        const TransitionInput test{stateInput.m_Values, output.m_CurrentStateOutput.m_NormalizedTime,
                                   output.m_CurrentStateOutput.m_PreviousNormalizedTime};
        // Any-state transitions are tested first, then the state's own; the first one that fires
        // and is allowed ends both loops.
        for (int pass = 0; pass < 2 && !taken; ++pass)
        {
            const uint32_t count = pass == 0 ? candidates.anyState : candidates.own;
            for (uint32_t x = 0; x < count && !taken; ++x)
            {
                const TransitionConstant& transition = pass == 0 ? *anyState[x] : *own[x];
                TransitionResult result;
                EvaluateTransition(transition, test, result, valueConstants);
                if (!result.m_Fires)
                    continue;
                // A transition back into the current state is passed over and the search goes on,
                // so a later one can still be taken.
                if (!transition.m_CanTransitionToSelf && transition.m_DestinationState == memory.m_CurrentStateIndex)
                    continue;
                taken = true;
                takenOvershoot = result.m_Overshoot;
                memory.m_InTransition = true;
                // On an interruption the current state stays and just the destination is replaced.
                memory.m_NextStateIndex = transition.m_DestinationState;
                // The pass is encoded in the id, so GetTransitionConstant can find the transition
                // again in later steps.
                memory.m_TransitionId = pass == 0 ? kAnyStateTransitionId + x : x;
                memory.m_TransitionDuration = transition.m_TransitionDuration;
                memory.m_TransitionOffset = transition.m_TransitionOffset;
                memory.m_TransitionTime = 0.0f;
                memory.m_InInterruptedTransition = wasInTransition;
                // Together with state id 0 this tells EvaluateState to start the destination at
                // the offset instead of continuing its old clock; it clears the flag again.
                memory.m_ActiveGotoState = true;
                request.m_StateID = 0;
                request.m_NormalizedTime = transition.m_TransitionOffset;
                // The overshoot is a fraction of the current state, so it is turned into seconds
                // for a destination of another length: 0.1 of a 2 second state carries 0.2
                // seconds.
                request.m_StartTimeCarry = result.m_Overshoot * memory.m_CurrentStateDuration;
            }
        }
    }

    if (!memory.m_InTransition)
        return;

    // A transition taken now starts at its overshoot; a running one advances by
    // the current state's normalized step.
    float increment = taken ? 0.0f : stateInput.m_DeltaTime / (currentDuration == 0.0f ? 1.0f : currentDuration);
    // A transition of zero duration completes in this step, and the division below is avoided.
    if (memory.m_TransitionDuration == 0.0f)
        increment = 1.0f;
    else
        increment = (increment + takenOvershoot) / memory.m_TransitionDuration;
    memory.m_TransitionTime += increment;
    // The time may run past 1, but the factor handed out is held to 0..1.
    output.m_BlendFactor = std::max(0.0f, std::min(1.0f, memory.m_TransitionTime));

    const StateConstant& next = *machine.m_StateConstantArray[memory.m_NextStateIndex];
    StateResult nextResult{0.0f, &output.m_NextStateOutput};
    // Reuses the blend tree scratch of the current state. That does no harm, since the current
    // leaves were already copied to their own output.
    EvaluateState(valueConstants, next, stateInput, memory, nextResult, trees, false, animationSet);

    // A motion set played on one side only fades with the transition: at a factor of 0.3 it gets
    // 0.7 if just the current state has leaves, or 0.3 if just the next has. With leaves on both
    // sides the weight stays 1, and with none it stays 0.
    for (uint32_t k = 0; k < memory.m_MotionSetCount; ++k)
    {
        const bool inCurrent = HasLeaves(output.m_CurrentStateOutput, k);
        const bool inNext = HasLeaves(output.m_NextStateOutput, k);
        if (inCurrent && !inNext)
            autoWeights[k] = 1.0f - output.m_BlendFactor;
        else if (!inCurrent && inNext)
            autoWeights[k] = output.m_BlendFactor;
    }

    if (memory.m_TransitionTime < 1.0f)
        return;
    // Looked up against the state being left, so it must come before the index changes. Triggers
    // count as consumed at the end of a transition, not at its start; a goto has no constant and
    // marks none.
    if (const TransitionConstant* finished = GetTransitionConstant(machine, current, memory.m_TransitionId))
        MarkConsumedTriggers(*finished, workspace);
    memory.m_InTransition = false;
    memory.m_TransitionTime = 0.0f;
    // Also lifts the block that a goto id puts on ordinary transitions.
    memory.m_TransitionId = 0;
    memory.m_TransitionDuration = 0.0f;
    memory.m_TransitionOffset = 0.0f;
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_InInterruptedTransition = false;
    // The clock and duration move over with the state, so the next step continues it without a
    // jump.
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    // The output is not swapped: for this step the new state is still on the next side, at full
    // blend. It appears as the current one from the next step on.
    output.m_BlendFactor = 1.0f;
}

// Starts the machine in its default state. The motion set count is stored because the evaluation
// loops over the weights by it.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine, memory::Allocator& allocator)
{
    StateMachineMemory* memory = NewInAllocator<StateMachineMemory>(allocator, 4);
    memory->m_CurrentStateIndex = machine.m_DefaultState;
    memory->m_MotionSetCount = machine.m_MotionSetCount;
    memory->m_MotionSetAutoWeightArray.Set(NewArrayInAllocator<float>(allocator, machine.m_MotionSetCount, 4));
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The weight array hangs off the memory, so it goes first.
    Release(allocator, memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

// Allocates the scratch for evaluating blend trees, one group per motion set. It is shared by all
// states of the machine, so nothing in it may be relied on after another state was evaluated.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& machine, uint32_t blendedClipCapacity,
                                                   memory::Allocator& allocator)
{
    // Node scratch for the largest tree any state plays in any motion set.
    uint32_t nodes = 0;
    for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
        for (uint32_t k = 0; k < state->m_MotionSetCount; ++k)
        {
            const int32_t index = state->m_BlendTreeConstantIndexArray[k];
            if (index < 0 || uint32_t(index) >= state->m_BlendTreeConstantArray.size)
                continue;
            // A motion set without a tree needs no scratch; if there is no tree at all, nodes
            // stays 0.
            if (const BlendTreeConstant* tree = state->m_BlendTreeConstantArray[uint32_t(index)].Get())
                nodes = std::max(nodes, tree->m_NodeArray.size);
        }

    const uint32_t motionSets = machine.m_MotionSetCount;
    BlendTreeWorkspaceSet* set = NewInAllocator<BlendTreeWorkspaceSet>(allocator, 4);
    set->m_Count = motionSets;
    set->m_BlendTreeWorkspaceArray = NewArrayInAllocator<BlendTreeWorkspace*>(allocator, motionSets);
    set->m_BlendTreeOutputArray = NewArrayInAllocator<BlendTreeOutput*>(allocator, motionSets);
    set->m_BlendTreeNodeWeightsArray = NewArrayInAllocator<BlendTreeNodeWeights*>(allocator, motionSets);
    for (uint32_t k = 0; k < motionSets; ++k)
    {
        set->m_BlendTreeWorkspaceArray[k] = NewInAllocator<BlendTreeWorkspace>(allocator);
        BlendTreeOutput* output = NewInAllocator<BlendTreeOutput>(allocator);
        // The same capacity sizes the leaf lists in CreateStateMachineOutput. The two must agree,
        // because AppendLeaves copies records without checking the list's length.
        output->m_Leaves = NewArrayInAllocator<BlendTreeLeaf>(allocator, blendedClipCapacity, 4);
        output->m_Capacity = blendedClipCapacity;
        set->m_BlendTreeOutputArray[k] = output;
        BlendTreeNodeWeights* weights = NewInAllocator<BlendTreeNodeWeights>(allocator);
        weights->m_NodeWeights = NewArrayInAllocator<float>(allocator, nodes, 4);
        weights->m_ChildWeights = NewArrayInAllocator<float>(allocator, nodes, 4);
        weights->m_NeighbourScratch = NewArrayInAllocator<int32_t>(allocator, nodes, 4);
        weights->m_ChildVectors = NewArrayInAllocator<Vector2f>(allocator, nodes, 4);
        set->m_BlendTreeNodeWeightsArray[k] = weights;
    }
    StateMachineWorkspace* workspace = NewInAllocator<StateMachineWorkspace>(allocator);
    // The value constants and the trigger flags are not set here; the evaluation reads both from
    // the workspace, so they have to be filled in separately.
    workspace->m_BlendTreeWorkspaceSet = set;
    return workspace;
}

// Frees in reverse order of ownership: the arrays of each motion set, their holders, the pointer
// arrays, the set and then the workspace. Null is accepted.
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    if (BlendTreeWorkspaceSet* set = workspace->m_BlendTreeWorkspaceSet)
    {
        for (uint32_t k = 0; k < set->m_Count; ++k)
        {
            Release(allocator, set->m_BlendTreeWorkspaceArray[k]);
            if (BlendTreeOutput* output = set->m_BlendTreeOutputArray[k])
            {
                Release(allocator, output->m_Leaves);
                allocator.Deallocate(output);
            }
            if (BlendTreeNodeWeights* weights = set->m_BlendTreeNodeWeightsArray[k])
            {
                Release(allocator, weights->m_NodeWeights);
                Release(allocator, weights->m_ChildWeights);
                Release(allocator, weights->m_NeighbourScratch);
                Release(allocator, weights->m_ChildVectors);
                allocator.Deallocate(weights);
            }
        }
        Release(allocator, set->m_BlendTreeWorkspaceArray);
        Release(allocator, set->m_BlendTreeOutputArray);
        Release(allocator, set->m_BlendTreeNodeWeightsArray);
        allocator.Deallocate(set);
    }
    allocator.Deallocate(workspace);
}

namespace
{
// Allocates the parallel arrays of the leaf lists; entry n of each describes the same leaf. Each
// list has room for capacity leaves.
MotionSetOutput* CreateMotionSetOutputs(uint32_t motionSets, uint32_t capacity, memory::Allocator& allocator)
{
    MotionSetOutput* outputs = NewArrayInAllocator<MotionSetOutput>(allocator, motionSets);
    for (uint32_t k = 0; k < motionSets; ++k)
    {
        MotionSetOutput& output = outputs[k];
        output.m_LeafIndexArray = NewArrayInAllocator<uint32_t>(allocator, capacity, 4);
        output.m_WeightArray = NewArrayInAllocator<float>(allocator, capacity, 4);
        output.m_ReverseArray = NewArrayInAllocator<bool>(allocator, capacity, 1);
        output.m_MirrorArray = NewArrayInAllocator<bool>(allocator, capacity, 1);
        output.m_CycleOffsetArray = NewArrayInAllocator<float>(allocator, capacity, 4);
    }
    return outputs;
}

// motionSets must be the count used at creation, since the array does not carry its own length.
void DestroyMotionSetOutputs(MotionSetOutput* outputs, uint32_t motionSets, memory::Allocator& allocator)
{
    if (outputs == nullptr)
        return;
    for (uint32_t k = 0; k < motionSets; ++k)
    {
        MotionSetOutput& output = outputs[k];
        Release(allocator, output.m_LeafIndexArray);
        Release(allocator, output.m_WeightArray);
        Release(allocator, output.m_ReverseArray);
        Release(allocator, output.m_MirrorArray);
        Release(allocator, output.m_CycleOffsetArray);
    }
    allocator.Deallocate(outputs);
}
}

// Gives both sides separate leaf lists, because during a transition the current and next states
// are handed out together.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& machine, uint32_t blendedClipCapacity,
                                             memory::Allocator& allocator)
{
    StateMachineOutput* output = NewInAllocator<StateMachineOutput>(allocator);
    // Kept so that destruction knows how many lists to free without the machine.
    output->m_MotionSetCount = machine.m_MotionSetCount;
    output->m_CurrentStateOutput.m_MotionSetOutputArray =
        CreateMotionSetOutputs(machine.m_MotionSetCount, blendedClipCapacity, allocator);
    output->m_NextStateOutput.m_MotionSetOutputArray =
        CreateMotionSetOutputs(machine.m_MotionSetCount, blendedClipCapacity, allocator);
    return output;
}

// Accepts null. The lists of both sides are freed before the output that holds their pointers.
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyMotionSetOutputs(output->m_CurrentStateOutput.m_MotionSetOutputArray, output->m_MotionSetCount, allocator);
    DestroyMotionSetOutputs(output->m_NextStateOutput.m_MotionSetOutputArray, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}
}
