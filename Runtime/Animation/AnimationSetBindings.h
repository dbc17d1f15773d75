// The merged bindings of a controller's clips: distinct float, object-reference
// and transform-channel bindings with a value slot each, transform channels
// that every clip holds at one constant value moved last with their values,
// and per clip the map from merged slots to the clip's curve positions.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Kinemo/AnimationSet.h"
#include "Runtime/Animation/Kinemo/ControllerConstant.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

class AnimationClip;

template<class T>
using AnimationArray = std::vector<T, LabelAllocator<T, kMemAnimation>>;

// The allocator of the binding sets' Kinemo records.
kinemo::memory::Allocator& GetAnimationSetAllocator();

struct TransformChannelBinding
{
    uint32_t path = 0;
    uint32_t channel = 0; // 1 position, 2 rotation, 3 scale
};

struct AnimationSetBindings
{
    AnimationArray<GenericBinding> floatBindings;
    AnimationArray<GenericBinding> objectReferenceBindings;
    uint32_t animatedTransformCount = 0;
    // Animated channels first, then the constant ones.
    AnimationArray<TransformChannelBinding> transformBindings;
    // The constant channels' values in their order, 3 or 4 floats each.
    AnimationArray<float> defaultValues;
    kinemo::AnimationSet* animationSet = nullptr;
};

enum TransformChannel
{
    kPositionChannel = 1,
    kRotationChannel = 2,
    kScaleChannel = 3,
};

// 4 for rotations, 3 for positions and scales, 1 otherwise.
int ChannelValueCount(uint32_t channel);

// Clips may repeat or be null; clips without muscle data take part in nothing.
// A clip whose curves do not fit the 16-bit curve maps is refused with an error.
// Null without a controller constant.
AnimationSetBindings* BuildAnimationSetBindings(const kinemo::ControllerConstant* controller,
                                                const std::vector<AnimationClip*>& clips);
void DestroyAnimationSetBindings(AnimationSetBindings* set);

// The order of the merge: transform channels first (by channel, then path),
// then the others by class, reference flag, custom type, path, script, attribute.
bool GenericBindingLess(const GenericBinding& a, const GenericBinding& b);
