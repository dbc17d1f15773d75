// Fixtures of the Kinemo evaluation tests: clips made from key curves through
// the data writer's clip builder, output value layouts with their defaults,
// animation sets binding clips to the values, and avatars (generic, with a
// root-motion chain, and a synthetic 24-bone human from CreateHuman).
#pragma once

#include <array>
#include <map>
#include <vector>
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"
#include "tools/DataWriter/ClipCurves.h"

namespace kinemo_test
{
// Keys of a curve held at one value.
std::vector<DescribedCurveKey> Flat(float value);
// A straight line from (t0, v0) to (t1, v1).
std::vector<DescribedCurveKey> Line(float t0, float v0, float t1, float v1);
DescribedClipCurve Curve(DescribedClipCurve::Part part, std::vector<DescribedCurveKey> keys, int32_t slot = -1);

// A clip over [start, stop] of the curves.
ClipMuscleConstant* MakeClip(memory::Allocator& allocator, const std::vector<DescribedClipCurve>& curves, float start = 0.0f,
                             float stop = 1.0f, bool loop = false);

// Per kind of value (positions, rotations, scales, floats, integers), the
// clip's first curve of each value, -1 for none.
using CurveBindings = std::array<std::vector<int16_t>, kClipCurveIndexArrayCount>;

// Animated values of the types in order (IDs 1, 2, ...) and their defaults.
struct ValueLayout
{
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
};
ValueLayout MakeValueLayout(memory::Allocator& allocator, const std::vector<uint32_t>& types);

// The controller's set: every leaf's entry the clip of its ID with its
// bindings; every layer may write every value unless masks are given.
AnimationSet* MakeAnimationSet(memory::Allocator& allocator, const ControllerConstant& controller, const ValueLayout& layout,
                               const std::map<uint32_t, ClipMuscleConstant*>& clips,
                               const std::map<uint32_t, CurveBindings>& bindings);
// The values layer l of the set may write, all false to start with.
ValueArrayMask& LayerMask(AnimationSet& set, uint32_t layer, memory::Allocator& allocator);

// No human, no root motion.
AvatarConstant* GenericAvatar(ConstantFactory& factory);
// A chain of root and one bone (node 1) that carries root motion.
AvatarConstant* RootMotionAvatar(ConstantFactory& factory);
// Node 0 the root, nodes 1-24 the 24 human bones in order, both hands.
AvatarConstant* HumanAvatar(ConstantFactory& factory);
}
