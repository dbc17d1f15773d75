// Resets, creation and release of the evaluation records.
#include "Runtime/Animation/Kinemo/EvaluationRecords.h"
#include "Runtime/Animation/Kinemo/BlockCopy.h"

#include <algorithm>

namespace kinemo
{
// Creates, resets, releases and deep-copies the records an animator evaluation runs on: input,
// memory, workspace and output, with the value arrays, poses and motion outputs below them. Parts
// that depend on the avatar, such as human poses and motion outputs, are made only for avatars
// that need them, and the release paths allow for their absence. Records that own arrays keep the
// counts, because the destroy and copy routines are not given the controller again. A record and
// its parts have to be released through the allocator that made them. The copy routines at the end
// follow an avatar memory down to its value arrays.
void ResetMotionOutput(MotionOutput& motion)
{
    // The list holds addresses, so the loop resets the record's own transforms and not copies of
    // them. A transform that is not listed here keeps its old value through a reset.
    for (xform* x : {&motion.m_DX, &motion.m_MotionX, &motion.m_MotionStartX, &motion.m_MotionStopX, &motion.m_PrevRootX,
                     &motion.m_PrevLeftFootX, &motion.m_PrevRightFootX, &motion.m_TargetX})
        *x = xform();
    motion.m_GravityWeight = 0.0f;
}

namespace
{
// Accepts null, so callers can pass parts an avatar never got. It frees just the one block and
// follows no pointers, so whatever a record owns must be released before the record itself.
template<class T>
void Release(T* pointer, memory::Allocator& allocator)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}

void DestroyMotionOutput(MotionOutput* motion, memory::Allocator& allocator) { Release(motion, allocator); }
void DestroyHumanPose(HumanPose* pose, memory::Allocator& allocator) { Release(pose, allocator); }

// Per layer: blended values with their mask, motion and pose by avatar kind.
void InitBlendingState(BlendingState& state, const ValueArrayConstant* boundValues, bool withMask, bool motion, bool human,
                       memory::Allocator& allocator)
{
    state.m_DynamicValuesBlending.Set(CreateValueArray(boundValues, allocator));
    // Layers in the controller memory get a mask; the layer result in the workspace is made
    // without one and holds null here.
    state.m_DynamicValuesBlendingMask.Set(withMask ? CreateValueArrayMask(boundValues, allocator) : nullptr);
    state.m_MotionBlending.Set(motion ? CreateMotionOutput(allocator) : nullptr);
    state.m_HumanPoseBlending.Set(human ? CreateHumanPose(allocator) : nullptr);
    state.m_BlendFactor = 0.0f;
}

// Releases the four parts but not the state itself, which is an element of the layer array or a
// member of the workspace. The pointers are not cleared, so a state must not be released twice.
void ReleaseBlendingState(BlendingState& state, memory::Allocator& allocator)
{
    DestroyValueArray(state.m_DynamicValuesBlending.Get(), allocator);
    DestroyValueArrayMask(state.m_DynamicValuesBlendingMask.Get(), allocator);
    DestroyMotionOutput(state.m_MotionBlending.Get(), allocator);
    DestroyHumanPose(state.m_HumanPoseBlending.Get(), allocator);
}

// Triggers are stored among the bool values, so both types count: a float, a bool, a trigger and
// an int give 2. The result sizes the read-trigger array, and EvaluateStateMachines clears and
// scans that array by the size of the bool values, so the two counts have to agree. Without
// constants the count is 0.
uint32_t BoolValueCount(const ValueArrayConstant* values)
{
    uint32_t count = 0;
    if (values != nullptr)
        for (const ValueConstant& value : values->m_ValueArray)
            count += (value.m_Type == kBoolValue || value.m_Type == kTriggerValue) ? 1 : 0;
    return count;
}
}

void InitMotionOutput(MotionOutput& motion) { ResetMotionOutput(motion); }

MotionOutput* CreateMotionOutput(memory::Allocator& allocator)
{
    MotionOutput* motion = NewInAllocator<MotionOutput>(allocator, 16);
    InitMotionOutput(*motion);
    return motion;
}

HumanPose* CreateHumanPose(memory::Allocator& allocator)
{
    HumanPose* pose = NewInAllocator<HumanPose>(allocator, 16);
    InitHumanPose(*pose);
    return pose;
}

// The goto request array is not made here. Whoever attaches one must take it from the same
// allocator, because DestroyAvatarInput releases it along with the input.
AvatarInput* CreateAvatarInput(const AvatarConstant*, memory::Allocator& allocator)
{
    return NewInAllocator<AvatarInput>(allocator, 4);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    Release(input->m_GotoStateInfoArray, allocator);
    allocator.Deallocate(input);
}

// The controller memory is created separately by CreateControllerMemory and has to be attached
// before EvaluateStateMachines runs with a controller, since that reads it without a check.
AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& allocator)
{
    return NewInAllocator<AvatarMemory>(allocator, 16);
}

// Releases the record alone. An attached controller memory needs its own DestroyControllerMemory
// call, made while its pointer can still be read from here.
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator) { Release(memory, allocator); }

// A human avatar gets three body poses and a human pose, an avatar with just root motion gets two
// root motion poses, and any other avatar gets none of them.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = NewInAllocator<AvatarWorkspace>(allocator, 16);
    if (avatar.IsHuman())
    {
        if (!avatar.m_AvatarSkeleton.IsNull())
        {
            // The poses are made for the human's skeleton, not for the avatar skeleton tested
            // above.
            const Skeleton& skeleton = *avatar.m_Human->m_Skeleton;
            workspace->m_BodySkeletonPoseWs = CreateSkeletonPose(skeleton, allocator);
            workspace->m_BodySkeletonPoseWsA = CreateSkeletonPose(skeleton, allocator);
            workspace->m_BodySkeletonPoseWsB = CreateSkeletonPose(skeleton, allocator);
            workspace->m_HumanPoseWs = CreateHumanPose(allocator);
        }
    }
    else if (avatar.HasRootMotion() && !avatar.m_RootMotionSkeleton.IsNull())
    {
        workspace->m_RootMotionSkeletonPoseWsA = CreateSkeletonPose(*avatar.m_RootMotionSkeleton, allocator);
        workspace->m_RootMotionSkeletonPoseWsB = CreateSkeletonPose(*avatar.m_RootMotionSkeleton, allocator);
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Creation fills either the body poses or the root motion poses, so some entries of this list
    // are null for every avatar.
    for (SkeletonPose* pose :
         {workspace->m_BodySkeletonPoseWsB, workspace->m_BodySkeletonPoseWsA, workspace->m_BodySkeletonPoseWs,
          workspace->m_RootMotionSkeletonPoseWsB, workspace->m_RootMotionSkeletonPoseWsA})
        DestroySkeletonPose(pose, allocator);
    DestroyHumanPose(workspace->m_HumanPoseWs, allocator);
    allocator.Deallocate(workspace);
}

// The dynamic values output is left for the caller to attach. DestroyAvatarOutput releases it, so
// it must come from the same allocator.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, bool hasTransformHierarchy, memory::Allocator& allocator)
{
    AvatarOutput* output = NewInAllocator<AvatarOutput>(allocator, 4);
    const bool human = !avatar.m_Human.IsNull();
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    // A generic avatar with a transform hierarchy gets no skeleton pose; a human gets one with or
    // without a hierarchy. An empty skeleton yields none in either case.
    if ((!hasTransformHierarchy || human) && skeleton != nullptr && skeleton->m_Count > 0)
        output->m_SkeletonPoseOutput = CreateSkeletonPose(*skeleton, allocator);
    if (avatar.HasRootMotion() || human)
        output->m_MotionOutput = CreateMotionOutput(allocator);
    if (human)
    {
        output->m_HumanPoseBaseOutput = CreateHumanPose(allocator);
        output->m_HumanPoseOutput = CreateHumanPose(allocator);
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->m_DynamicValuesOutput, allocator);
    DestroySkeletonPose(output->m_SkeletonPoseOutput, allocator);
    DestroyMotionOutput(output->m_MotionOutput, allocator);
    DestroyHumanPose(output->m_HumanPoseOutput, allocator);
    DestroyHumanPose(output->m_HumanPoseBaseOutput, allocator);
    allocator.Deallocate(output);
}

// Two value layouts meet here: boundValues shapes the blending state of each layer, while the
// controller's own m_Values shapes the parameter values. Mixing them up would give arrays of the
// wrong sizes.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar, const AnimationSet*,
                                         const ValueArrayConstant* boundValues, memory::Allocator& allocator)
{
    const bool human = avatar.IsHuman();
    const bool motion = human || avatar.HasRootMotion();
    ControllerMemory* memory = NewInAllocator<ControllerMemory>(allocator, 4);
    const uint32_t machines = controller.m_StateMachineArray.size;
    memory->m_StateMachineCount = machines;
    OffsetPtr<StateMachineMemory>* machineMemory = NewArrayInAllocator<OffsetPtr<StateMachineMemory>>(allocator, machines);
    // Entry i belongs to state machine i of the controller; EvaluateStateMachines pairs them by
    // that index alone.
    for (uint32_t i = 0; i < machines; ++i)
        machineMemory[i].Set(CreateStateMachineMemory(*controller.m_StateMachineArray[i], allocator));
    memory->m_StateMachineMemory.Set(machineMemory);
    const uint32_t layers = controller.m_LayerArray.size;
    memory->m_LayerCount = layers;
    BlendingState* blending = NewArrayInAllocator<BlendingState>(allocator, layers, 4);
    float* weights = NewArrayInAllocator<float>(allocator, layers, 4);
    for (uint32_t l = 0; l < layers; ++l)
    {
        InitBlendingState(blending[l], boundValues, true, motion, human, allocator);
        // Weights start from the constant's defaults and live in the memory, so changing one at
        // run time leaves the shared constant as it is.
        weights[l] = controller.m_LayerArray[l]->m_DefaultWeight;
    }
    memory->m_InteruptedTransitionsBlendingStateArray.Set(blending);
    memory->m_LayerWeights.Set(weights);
    // The parameters get their own array and the defaults are copied into it, because evaluation
    // writes to it, for instance when it clears consumed triggers. Without defaults the array
    // stays as it was created.
    ValueArray* values = CreateValueArray(controller.m_Values.Get(), allocator);
    if (!controller.m_DefaultValues.IsNull())
        CopyValues(*controller.m_DefaultValues, *values);
    memory->m_Values.Set(values);
    return memory;
}

// Works from the counts stored at creation, as the controller is not passed in. Entries go first
// and the arrays holding them afterwards, since the loops still read the arrays.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    BlendingState* blending = memory->m_InteruptedTransitionsBlendingStateArray.Get();
    for (uint32_t l = 0; l < memory->m_LayerCount && blending != nullptr; ++l)
        ReleaseBlendingState(blending[l], allocator);
    OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get();
    for (uint32_t i = 0; i < memory->m_StateMachineCount && machines != nullptr; ++i)
        DestroyStateMachineMemory(machines[i].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    Release(memory->m_LayerWeights.Get(), allocator);
    Release(blending, allocator);
    Release(machines, allocator);
    allocator.Deallocate(memory);
}

// Makes the pointer arrays and the weights but no entries; CreateControllerWorkspace fills those
// in. An array the avatar kind does not need is not made, and DestroyClipSlots takes a null array
// as a sign that there is nothing of that kind to release.
ClipSlots* CreateClipSlots(uint32_t capacity, bool rootMotion, bool human, memory::Allocator& allocator)
{
    ClipSlots* slots = NewInAllocator<ClipSlots>(allocator);
    slots->m_ValueArrays = NewArrayInAllocator<ValueArray*>(allocator, capacity);
    if (rootMotion || human)
        slots->m_MotionOutputs = NewArrayInAllocator<MotionOutput*>(allocator, capacity);
    if (human)
        slots->m_HumanPoses = NewArrayInAllocator<HumanPose*>(allocator, capacity);
    slots->m_Weights = NewArrayInAllocator<float>(allocator, capacity, 4);
    slots->m_Count = capacity;
    return slots;
}

void DestroyClipSlots(ClipSlots* slots, memory::Allocator& allocator)
{
    if (slots == nullptr)
        return;
    // The slots own their entries, so each entry is released before the arrays that point to it.
    for (uint32_t i = 0; i < slots->m_Count; ++i)
    {
        DestroyValueArray(slots->m_ValueArrays[i], allocator);
        if (slots->m_MotionOutputs != nullptr)
            DestroyMotionOutput(slots->m_MotionOutputs[i], allocator);
        if (slots->m_HumanPoses != nullptr)
            DestroyHumanPose(slots->m_HumanPoses[i], allocator);
    }
    Release(slots->m_ValueArrays, allocator);
    Release(slots->m_MotionOutputs, allocator);
    Release(slots->m_HumanPoses, allocator);
    Release(slots->m_Weights, allocator);
    allocator.Deallocate(slots);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar,
                                               const AnimationSet& set, const ValueArrayConstant* boundValues,
                                               memory::Allocator& allocator)
{
    const bool human = avatar.IsHuman();
    const bool rootMotion = avatar.HasRootMotion();
    // The animation set's capacity sizes the clip slots and the workspaces and outputs of the
    // state machines, so a workspace fits only the set it was created for, or one with no greater
    // capacity.
    const uint32_t capacity = set.m_BlendedClipCapacity;
    ControllerWorkspace* workspace = NewInAllocator<ControllerWorkspace>(allocator);
    const uint32_t machines = controller.m_StateMachineArray.size;
    workspace->m_StateMachineWorkspaceArray = NewArrayInAllocator<StateMachineWorkspace*>(allocator, machines);
    workspace->m_StateMachineOutputArray = NewArrayInAllocator<StateMachineOutput*>(allocator, machines);
    workspace->m_StateMachineCount = machines;
    uint32_t motionSets = 0;
    for (uint32_t i = 0; i < machines; ++i)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[i];
        workspace->m_StateMachineWorkspaceArray[i] = CreateStateMachineWorkspace(machine, capacity, allocator);
        workspace->m_StateMachineOutputArray[i] = CreateStateMachineOutput(machine, capacity, allocator);
        // Machines are evaluated one after another and share one timing array, so it needs room
        // for the largest motion set count, not the sum: counts of 1, 3 and 2 give 3 weights.
        motionSets = std::max(motionSets, machine.m_MotionSetCount);
    }
    workspace->m_MotionSetTimingWeightArray = NewArrayInAllocator<float>(allocator, motionSets, 4);
    ClipSlots* slots = CreateClipSlots(capacity, rootMotion, human, allocator);
    for (uint32_t i = 0; i < capacity; ++i)
    {
        slots->m_ValueArrays[i] = CreateValueArray(boundValues, allocator);
        // The tests here must match those in CreateClipSlots; otherwise the entry would be written
        // through an array that was not made.
        if (human || rootMotion)
            slots->m_MotionOutputs[i] = CreateMotionOutput(allocator);
        if (human)
            slots->m_HumanPoses[i] = CreateHumanPose(allocator);
    }
    workspace->m_ClipSlots = slots;
    // A single blending state takes the result of a layer, unlike the controller memory, which
    // keeps one for each layer.
    InitBlendingState(workspace->m_LayerResult, boundValues, false, human || rootMotion, human, allocator);
    // The product is used as a number of elements, one for each pair of layer and clip slot: 2
    // layers with a capacity of 8 give 16 records.
    const uint32_t evaluated = CheckedArrayBytes(controller.m_LayerArray.size, capacity);
    workspace->m_EvaluatedClips = NewArrayInAllocator<EvaluatedClip>(allocator, evaluated, 4);
    // The start and stop values and the three masks share the layout of the clip slots' value
    // arrays, so an index means the same value in all of them.
    workspace->m_ClipStartValues = CreateValueArray(boundValues, allocator);
    workspace->m_ClipStopValues = CreateValueArray(boundValues, allocator);
    workspace->m_ClipValueMask = CreateValueArrayMask(boundValues, allocator);
    workspace->m_LayerValueMask = CreateValueArrayMask(boundValues, allocator);
    workspace->m_UntouchedValueMask = CreateValueArrayMask(boundValues, allocator);
    // Sized from the controller's parameters and not from the bound values, because triggers are
    // parameters.
    workspace->m_ReadTriggerArray = NewArrayInAllocator<bool>(allocator, BoolValueCount(controller.m_Values.Get()), 1);
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        DestroyStateMachineOutput(workspace->m_StateMachineOutputArray[i], allocator);
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaceArray[i], allocator);
    }
    DestroyClipSlots(workspace->m_ClipSlots, allocator);
    // Only the parts are released here; the state itself goes with the workspace block at the end.
    ReleaseBlendingState(workspace->m_LayerResult, allocator);
    Release(workspace->m_EvaluatedClips, allocator);
    Release(workspace->m_MotionSetTimingWeightArray, allocator);
    Release(workspace->m_StateMachineWorkspaceArray, allocator);
    Release(workspace->m_StateMachineOutputArray, allocator);
    DestroyValueArray(workspace->m_ClipStartValues, allocator);
    DestroyValueArray(workspace->m_ClipStopValues, allocator);
    for (ValueArrayMask* mask : {workspace->m_ClipValueMask, workspace->m_LayerValueMask, workspace->m_UntouchedValueMask})
        DestroyValueArrayMask(mask, allocator);
    Release(workspace->m_ReadTriggerArray, allocator);
    allocator.Deallocate(workspace);
}
}

namespace kinemo
{
namespace
{
// One routine per record, each copying its fields in declaration order and
// then the records they point to.
template<class T>
T* CopyRecord(const T* from, memory::Allocator& allocator, uint32_t alignment)
{
    // Null in gives null out, so optional parts can be copied without a test at each call.
    if (from == nullptr)
        return nullptr;
    T* to = NewInAllocator<T>(allocator, alignment);
    // This copy is shallow: the pointer fields do not lead to new records yet. Each caller has to
    // replace them, or the copy would depend on memory of the source.
    if (to != nullptr)
        *to = *from;
    return to;
}

// Value arrays and their masks share one layout of six counted arrays.
template<class Values>
Values* CopyValueRecord(const Values* from, memory::Allocator& allocator)
{
    // The assignment in CopyRecord brings over the array sizes along with the other fields; the
    // six calls below then give the copy its own elements.
    Values* to = CopyRecord(from, allocator, 4);
    if (to == nullptr)
        return nullptr;
    CopyArray(to->m_BoolValues, from->m_BoolValues, allocator);
    CopyArray(to->m_IntValues, from->m_IntValues, allocator);
    CopyArray(to->m_FloatValues, from->m_FloatValues, allocator);
    CopyArray(to->m_PositionValues, from->m_PositionValues, allocator);
    CopyArray(to->m_QuaternionValues, from->m_QuaternionValues, allocator);
    CopyArray(to->m_ScaleValues, from->m_ScaleValues, allocator);
    return to;
}

void CopyBlendingState(BlendingState& to, const BlendingState& from, memory::Allocator& allocator)
{
    to.m_DynamicValuesBlending.Set(CopyValueRecord(from.m_DynamicValuesBlending.Get(), allocator));
    to.m_DynamicValuesBlendingMask.Set(CopyValueRecord(from.m_DynamicValuesBlendingMask.Get(), allocator));
    // Motion outputs and human poses keep the 16-byte alignment they were created with. Parts the
    // source lacks, such as the motion of an avatar without root motion, stay null.
    to.m_MotionBlending.Set(CopyRecord(from.m_MotionBlending.Get(), allocator, 16));
    to.m_HumanPoseBlending.Set(CopyRecord(from.m_HumanPoseBlending.Get(), allocator, 16));
    to.m_BlendFactor = from.m_BlendFactor;
}

StateMachineMemory* CopyStateMachineMemory(const StateMachineMemory* from, memory::Allocator& allocator)
{
    StateMachineMemory* to = CopyRecord(from, allocator, 4);
    if (to != nullptr)
        CopyArray(to->m_MotionSetAutoWeightArray, from->m_MotionSetAutoWeightArray.Get(), from->m_MotionSetCount, allocator);
    return to;
}

ControllerMemory* CopyControllerMemory(const ControllerMemory* from, memory::Allocator& allocator)
{
    ControllerMemory* to = CopyRecord(from, allocator, 4);
    if (to == nullptr)
        return nullptr;
    const OffsetPtr<StateMachineMemory>* machines = from->m_StateMachineMemory.Get();
    // The new array replaces the pointer taken over from the source before any entry is filled. If
    // the source has no array, the copy gets null and the loop below does not run.
    OffsetPtr<StateMachineMemory>* machineCopies =
        machines != nullptr ? NewArrayInAllocator<OffsetPtr<StateMachineMemory>>(allocator, from->m_StateMachineCount) : nullptr;
    to->m_StateMachineMemory.Set(machineCopies);
    for (uint32_t i = 0; machineCopies != nullptr && i < from->m_StateMachineCount; ++i)
        machineCopies[i].Set(CopyStateMachineMemory(machines[i].Get(), allocator));
    const BlendingState* blending = from->m_InteruptedTransitionsBlendingStateArray.Get();
    BlendingState* blendingCopies =
        blending != nullptr ? NewArrayInAllocator<BlendingState>(allocator, from->m_LayerCount, 4) : nullptr;
    to->m_InteruptedTransitionsBlendingStateArray.Set(blendingCopies);
    // The copies are filled in place inside the new array, and each layer's values, mask, motion
    // and pose become separate records of the copy.
    for (uint32_t l = 0; blendingCopies != nullptr && l < from->m_LayerCount; ++l)
        CopyBlendingState(blendingCopies[l], blending[l], allocator);
    CopyArray(to->m_LayerWeights, from->m_LayerWeights.Get(), from->m_LayerCount, allocator);
    // Copying the parameter values too lets the copy keep its bools, ints and floats when the
    // source moves on.
    to->m_Values.Set(CopyValueRecord(from->m_Values.Get(), allocator));
    return to;
}

// Has the shape the block helpers below expect, a source and an allocator, and takes all its
// memory from that allocator, so one routine serves both kinds of copy.
AvatarMemory* CopyAvatarMemory(const AvatarMemory& from, memory::Allocator& allocator)
{
    AvatarMemory* to = CopyRecord(&from, allocator, 16);
    if (to != nullptr)
        to->m_ControllerMemory.Set(CopyControllerMemory(from.m_ControllerMemory.Get(), allocator));
    return to;
}
}

// The new block comes from the given allocator, and its size is handed back through the last
// argument.
AvatarMemory* CopyAvatarMemoryBlob(const AvatarMemory& memory, memory::Allocator& allocator, uint32_t& size)
{
    return CopyIntoNewBlock(memory, &CopyAvatarMemory, allocator, size);
}

// Takes no allocator: the copy goes into the caller's block, whose capacity is blockSize, and the
// caller keeps ownership of that block.
AvatarMemory* CopyAvatarMemoryInto(const AvatarMemory& memory, void* block, uint32_t blockSize, uint32_t& size)
{
    return CopyIntoBlock(memory, &CopyAvatarMemory, block, blockSize, size);
}
}
