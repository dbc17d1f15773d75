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

AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount, memory::Allocator& allocator)
{
    AnimationSet* set = NewInAllocator<AnimationSet>(allocator);
    const uint32_t leaves = LargestTreeLeafCount(controller);
    set->m_BlendedClipCapacity = leaves != 0 ? 2 * leaves : 2;
    set->m_LayerCount = controller.m_LayerArray.size;
    set->m_ClipCount = clipCount;
    set->m_ClipArray = NewArrayInAllocator<AnimationSetClip>(allocator, clipCount);
    set->m_ParameterCount = controller.m_Values.IsNull() ? 0 : controller.m_Values->m_ValueArray.size;
    set->m_ParameterMap = NewArrayInAllocator<int32_t>(allocator, set->m_ParameterCount, 4);
    for (uint32_t i = 0; i < set->m_ParameterCount; ++i)
        set->m_ParameterMap[i] = -1;
    set->m_LayerMaskArray = NewArrayInAllocator<ValueArrayMask*>(allocator, set->m_LayerCount);
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->m_LayerCount && set->m_LayerMaskArray != nullptr; ++i)
        DestroyValueArrayMask(set->m_LayerMaskArray[i], allocator);
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
        for (int16_t* indices : set->m_ClipArray[i].m_CurveIndexArray)
            if (indices != nullptr)
                allocator.Deallocate(indices);
    for (void* array : {static_cast<void*>(set->m_ClipArray), static_cast<void*>(set->m_ParameterMap),
                        static_cast<void*>(set->m_LayerMaskArray)})
        if (array != nullptr)
            allocator.Deallocate(array);
    DestroyValueArrayConstant(set->m_OutputValues, allocator);
    allocator.Deallocate(set);
}
}
