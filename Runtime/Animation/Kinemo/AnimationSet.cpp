// The animation set's creation, release and clip lengths.
#include "Runtime/Animation/Kinemo/AnimationSet.h"

#include <algorithm>
#include "Runtime/Animation/Kinemo/BlendTree.h"
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinemo/ControllerConstant.h"

namespace kinemo
{
namespace
{
// The most clips one blend tree of the state machines the layers use blends at once.
uint32_t LargestTreeLeafCount(const ControllerConstant& controller)
{
    uint32_t largest = 0;
    for (const OffsetPtr<LayerConstant>& layer : controller.m_LayerArray)
    {
        const uint32_t index = layer->m_StateMachineIndex;
        // A layer may have no state machine, and an index past the array is skipped as well.
        // Layers sharing a machine visit it again, which cannot change a maximum.
        if (index == kNoStateMachine || index >= controller.m_StateMachineArray.size)
            continue;
        for (const OffsetPtr<StateConstant>& state : controller.m_StateMachineArray[index]->m_StateConstantArray)
            for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
                if (!tree.IsNull())
                    largest = std::max(largest, GetBlendTreeMaxLeafCount(*tree));
    }
    return largest;
}
}

// The set and its arrays come from the given allocator, so DestroyAnimationSet must receive the
// same one. Only the counts, the capacity and the parameter map get their values here; the clip
// entries and layer masks are left for later code to fill.
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount, memory::Allocator& allocator)
{
    AnimationSet* set = NewInAllocator<AnimationSet>(allocator);
    const uint32_t leaves = LargestTreeLeafCount(controller);
    // Room for two of the largest trees at once: a tree of 5 leaves gives 10. Without any tree the
    // capacity is 2, one clip on each side.
    set->m_BlendedClipCapacity = leaves != 0 ? 2 * leaves : 2;
    set->m_LayerCount = controller.m_LayerArray.size;
    set->m_ClipCount = clipCount;
    set->m_ClipArray = NewArrayInAllocator<AnimationSetClip>(allocator, clipCount);
    // A controller without a value array simply has no parameters.
    set->m_ParameterCount = controller.m_Values.IsNull() ? 0 : controller.m_Values->m_ValueArray.size;
    set->m_ParameterMap = NewArrayInAllocator<int32_t>(allocator, set->m_ParameterCount, 4);
    // Index 0 is a usable position, so -1 marks a parameter that is not mapped yet.
    for (uint32_t i = 0; i < set->m_ParameterCount; ++i)
        set->m_ParameterMap[i] = -1;
    set->m_LayerMaskArray = NewArrayInAllocator<ValueArrayMask*>(allocator, set->m_LayerCount);
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // The masks go before the array that holds their pointers. The layer count alone does not
    // prove that the array exists, hence the null test in the loop condition.
    for (uint32_t i = 0; i < set->m_LayerCount && set->m_LayerMaskArray != nullptr; ++i)
        DestroyValueArrayMask(set->m_LayerMaskArray[i], allocator);
    // The set owns the curve index arrays of its clips but not the clips themselves, which are
    // left alone here.
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
        for (int16_t* indices : set->m_ClipArray[i].m_CurveIndexArray)
            if (indices != nullptr)
                allocator.Deallocate(indices);
    for (void* array : {static_cast<void*>(set->m_ClipArray), static_cast<void*>(set->m_ParameterMap),
                        static_cast<void*>(set->m_LayerMaskArray)})
        if (array != nullptr)
            allocator.Deallocate(array);
    // The set is freed last, since its members are read up to this point.
    DestroyValueArrayConstant(set->m_OutputValues, allocator);
    allocator.Deallocate(set);
}

// The sum of the streamed, dense and constant curves: 10, 4 and 3 give 17. A muscle clip without a
// clip counts 0.
uint32_t GetClipCurveCount(const ClipMuscleConstant& muscle)
{
    const Clip* clip = muscle.m_Clip.Get();
    if (clip == nullptr)
        return 0;
    return clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.data.size;
}

// The key cache gets one group of 5 floats per streamed curve. With a null clip the cache is empty
// and the whole curve count is treated as constant.
ClipMemory* CreateClipMemory(const Clip* clip, uint32_t curveCount, memory::Allocator& allocator)
{
    ClipMemory* memory = NewInAllocator<ClipMemory>(allocator, 4);
    const uint32_t streamed = clip != nullptr ? clip->m_StreamedClip.curveCount : 0;
    const uint32_t dense = clip != nullptr ? clip->m_DenseClip.m_CurveCount : 0;
    memory->m_KeyCacheCount = streamed;
    // Zeroed: a curve the stream has not keyed yet reads 0.
    memory->m_KeyCache = NewArrayInAllocator<float>(allocator, CheckedArrayBytes(streamed, 5), 4);
    // Constant curves are what remains after the streamed and dense ones. With 10 streamed and 4
    // dense, a count of 20 leaves 6; a count of 12 must give 0, because the unsigned subtraction
    // would wrap to a huge number.
    memory->m_ConstantCurveCount = curveCount > streamed + dense ? curveCount - streamed - dense : 0;
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    if (memory->m_KeyCache != nullptr)
        allocator.Deallocate(memory->m_KeyCache);
    allocator.Deallocate(memory);
}

// One float per curve, aligned to 16 bytes; the values belong to the output and are freed with it.
ClipOutput* CreateClipOutput(uint32_t curveCount, memory::Allocator& allocator)
{
    ClipOutput* output = NewInAllocator<ClipOutput>(allocator);
    output->m_Values = NewArrayInAllocator<float>(allocator, curveCount, 16);
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    if (output->m_Values != nullptr)
        allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

// Clip memories sit at the same indices as the set's clips, while a single output buffer, sized
// for the largest clip, serves them all. A sampled result must therefore be used before the next
// clip is sampled into it.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool useBoundCurveCount, memory::Allocator& allocator)
{
    AnimationSetMemory* memory = NewInAllocator<AnimationSetMemory>(allocator);
    memory->m_ClipCount = set.m_ClipCount;
    memory->m_ClipMemory = NewArrayInAllocator<ClipMemory*>(allocator, set.m_ClipCount);
    uint32_t largest = 0;
    for (uint32_t i = 0; i < set.m_ClipCount; ++i)
    {
        const AnimationSetClip& entry = set.m_ClipArray[i];
        // An empty clip entry keeps a null memory, so the indices still line up; DestroyClipMemory
        // accepts null.
        if (entry.m_Clip == nullptr)
            continue;
        const uint32_t curves = useBoundCurveCount ? entry.m_BoundCurveCount : GetClipCurveCount(*entry.m_Clip);
        memory->m_ClipMemory[i] = CreateClipMemory(entry.m_Clip->m_Clip.Get(), curves, allocator);
        // Room for what sampling writes even when the set binds fewer curves.
        const ClipMemory& made = *memory->m_ClipMemory[i];
        const Clip* clip = entry.m_Clip->m_Clip.Get();
        // Sampling can write more than the bound count. With 10 streamed, 4 dense and 12 bound
        // curves, the constant count is 0 and 14 values are written, so the buffer must hold 14
        // rather than 12.
        const uint32_t sampled =
            made.m_KeyCacheCount + (clip != nullptr ? clip->m_DenseClip.m_CurveCount : 0) + made.m_ConstantCurveCount;
        largest = std::max(largest, std::max(curves, sampled));
    }
    memory->m_ClipOutput = CreateClipOutput(largest, allocator);
    return memory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // Each clip memory is released while the pointer array can still be read; the array, the
    // shared output and the memory itself follow.
    for (uint32_t i = 0; i < memory->m_ClipCount; ++i)
        DestroyClipMemory(memory->m_ClipMemory[i], allocator);
    if (memory->m_ClipMemory != nullptr)
        allocator.Deallocate(memory->m_ClipMemory);
    DestroyClipOutput(memory->m_ClipOutput, allocator);
    allocator.Deallocate(memory);
}
}
