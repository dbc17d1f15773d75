// Value masks and value blending: the mask operations, the masked copy, the
// weighted blend of a layer's clips, the blend of a layer into the animated
// values (override or additive) and the write-back of animated controller
// parameters. Counts come from the destination.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/ValueArray.h"

namespace kinemo
{
void CopyValueMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueMask(ValueArrayMask& destination, const ValueArrayMask& source);
void OrValueMask(ValueArrayMask& destination, const ValueArrayMask& source);
void InvertValueMask(ValueArrayMask& mask);
// destination[i] = source[i] where the mask is set (bools where its bool part is).
void CopyValuesMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// The weighted sum of n inputs where the mask is set, the weight missing from
// 1 taken by the defaults when given; rotations sign-aligned and normalised;
// integers from the heaviest input.
void BlendValues(const ValueArray* defaults, ValueArray& destination, const ValueArray* const* inputs, const float* weights,
                 uint32_t n, const ValueArrayMask& mask);
// One layer into the output where the layer mask is set, over the default
// where no earlier layer wrote (the untouched mask, cleared as it goes).
void BlendLayerValues(const ValueArray& defaults, const ValueArray& layerValues, const ValueArrayMask& layerMask, float weight,
                      bool additive, ValueArray& output, ValueArrayMask& untouchedMask);
// Animated values onto the controller parameters they drive (map: per
// parameter its output value or -1); values of another type are left alone.
void CopyAnimatedParameters(const ValueArrayConstant& outputConstant, const ValueArray& outputValues,
                            const ValueArrayConstant& controllerConstant, ValueArray& controllerValues, const int32_t* map);
}
