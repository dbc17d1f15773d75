// Value masks, masked copies and the two value blends.
#include "Runtime/Animation/Kinemo/ValueBlending.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace kinemo
{
namespace
{
// Combines per-slot masks and mixes values that are kept in one array per kind. BlendValues forms
// the weighted sum of several inputs, while BlendLayerValues lays one set of layer values over an
// output, so layers must be passed in stacking order. The untouched mask carries state between
// those layer calls: a slot still set starts from its default, and writing the slot clears it.
// BlendValues sums rotations as sign-aligned quaternions and normalises them, four at a time where
// SSE2 is available. CopyAnimatedParameters hands results to controller parameters through an
// index map.
template<class Op>
void ForEachMaskKind(ValueArrayMask& destination, const ValueArrayMask* source, Op op)
{
    // The bool part is not listed, so the mask operations neither read nor change it.
    OffsetArray<bool> ValueArrayMask::*kinds[] = {&ValueArrayMask::m_IntValues, &ValueArrayMask::m_FloatValues,
                                                  &ValueArrayMask::m_PositionValues, &ValueArrayMask::m_QuaternionValues,
                                                  &ValueArrayMask::m_ScaleValues};
    for (auto kind : kinds)
    {
        OffsetArray<bool>& d = destination.*kind;
        // A null source reads as false in every slot. Otherwise the source needs at least as many
        // slots as the destination, because only the destination's size bounds the loop.
        bool* s = source != nullptr ? (source->*kind).begin() : nullptr;
        for (uint32_t i = 0; i < d.size; ++i)
            d[i] = op(d[i], s != nullptr ? s[i] : false);
    }
}

template<class T>
void CopyMasked(const OffsetArray<T>& source, OffsetArray<T>& destination, const OffsetArray<bool>& mask)
{
    // The source size is not consulted, so the source must hold every selected slot below this
    // count. A mask part without slots copies nothing.
    const uint32_t count = destination.size < mask.size ? destination.size : mask.size;
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            destination[i] = source[i];
}

// The sign that brings q onto the accumulator's side.
float AlignSign(const float4& accumulator, const float4& q) { return Dot(accumulator, q) < 0.0f ? -1.0f : 1.0f; }

#if defined(__SSE2__)
// Four quaternions with their x, y, z and w in lanes.
struct Quat4
{
    __m128 x, y, z, w;
};

Quat4 ZeroQuat4() { return {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()}; }

Quat4 LoadQuat4(const float4* q)
{
    // Each load takes one whole quaternion, so four consecutive float4 must be readable at q, even
    // those the caller will not store. The transpose then turns the rows into lanes.
    Quat4 r{_mm_loadu_ps(&q[0].x), _mm_loadu_ps(&q[1].x), _mm_loadu_ps(&q[2].x), _mm_loadu_ps(&q[3].x)};
    _MM_TRANSPOSE4_PS(r.x, r.y, r.z, r.w);
    return r;
}

// The lanes the mask selects, back in place.
void StoreQuat4(Quat4 q, float4* out, const bool* select)
{
    // A second transpose undoes the one in LoadQuat4, making row l quaternion l again. Rows that
    // are not selected are not written, so their destination slots keep their values.
    _MM_TRANSPOSE4_PS(q.x, q.y, q.z, q.w);
    const __m128 rows[4] = {q.x, q.y, q.z, q.w};
    for (int l = 0; l < 4; ++l)
        if (select[l])
            _mm_storeu_ps(&out[l].x, rows[l]);
}

// Dot's sum, in Dot's order.
__m128 Dot4(const Quat4& a, const Quat4& b)
{
    // Float addition rounds differently when regrouped, so the sums stay left to right to agree
    // with the scalar path.
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z)),
                      _mm_mul_ps(a.w, b.w));
}

// value + q * (AlignSign(value, q) * weight), lane by lane.
void AddAligned(Quat4& value, const Quat4& q, float weight)
{
    // The sign is taken against the running sum, so the order of the inputs can matter. The first
    // input meets a zero sum, whose dot is not negative, and goes in unflipped.
    const __m128 negative = _mm_cmplt_ps(Dot4(value, q), _mm_setzero_ps());
    const __m128 sign = _mm_or_ps(_mm_and_ps(negative, _mm_set1_ps(-1.0f)), _mm_andnot_ps(negative, _mm_set1_ps(1.0f)));
    const __m128 scale = _mm_mul_ps(sign, _mm_set1_ps(weight));
    value.x = _mm_add_ps(value.x, _mm_mul_ps(q.x, scale));
    value.y = _mm_add_ps(value.y, _mm_mul_ps(q.y, scale));
    value.z = _mm_add_ps(value.z, _mm_mul_ps(q.z, scale));
    value.w = _mm_add_ps(value.w, _mm_mul_ps(q.w, scale));
}

// QuatNormalize lane by lane: a zero length gives the identity.
Quat4 NormalizeQuat4(const Quat4& q)
{
    const __m128 squared = Dot4(q, q);
    const __m128 usable = _mm_cmpgt_ps(squared, _mm_setzero_ps());
    // A zero squared length makes this infinite and the products below NaN; the usable mask clears
    // them to 0 and puts 1 in w. A NaN length fails the comparison too and also ends as the
    // identity.
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(squared));
    return {_mm_and_ps(usable, _mm_mul_ps(q.x, inverse)), _mm_and_ps(usable, _mm_mul_ps(q.y, inverse)),
            _mm_and_ps(usable, _mm_mul_ps(q.z, inverse)),
            _mm_or_ps(_mm_and_ps(usable, _mm_mul_ps(q.w, inverse)), _mm_andnot_ps(usable, _mm_set1_ps(1.0f)))};
}
#endif

// Scales only the vector part and renormalises, so weight 1 gives the layer's rotation and weight
// 0 gives no rotation. The angle is not linear in between: 90 degrees about x, (0.707, 0, 0,
// 0.707), at weight 0.5 becomes (0.354, 0, 0, 0.707), or about 53 degrees.
float4 AddedRotation(const float4& base, const float4& layer, float weight)
{
    const float4 weighted = QuatNormalize(float4{layer.x * weight, layer.y * weight, layer.z * weight, layer.w});
    // With the base on the left, the layer's rotation acts in the base's own frame.
    return QuatNormalize(QuatMul(base, weighted));
}
}

void CopyValueMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachMaskKind(destination, &source, [](bool, bool s) { return s; });
}

void AndValueMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachMaskKind(destination, &source, [](bool d, bool s) { return d && s; });
}

void OrValueMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachMaskKind(destination, &source, [](bool d, bool s) { return d || s; });
}

void InvertValueMask(ValueArrayMask& mask)
{
    ForEachMaskKind(mask, nullptr, [](bool d, bool) { return !d; });
}

void CopyValuesMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyMasked(source.m_BoolValues, destination.m_BoolValues, mask.m_BoolValues);
    CopyMasked(source.m_IntValues, destination.m_IntValues, mask.m_IntValues);
    CopyMasked(source.m_FloatValues, destination.m_FloatValues, mask.m_FloatValues);
    CopyMasked(source.m_PositionValues, destination.m_PositionValues, mask.m_PositionValues);
    CopyMasked(source.m_QuaternionValues, destination.m_QuaternionValues, mask.m_QuaternionValues);
    CopyMasked(source.m_ScaleValues, destination.m_ScaleValues, mask.m_ScaleValues);
}

void BlendValues(const ValueArray* defaults, ValueArray& destination, const ValueArray* const* inputs, const float* weights,
                 uint32_t n, const ValueArrayMask& mask)
{
    float sum = 0.0f;
    for (uint32_t k = 0; k < n; ++k)
        sum += weights[k];
    // Sums above 1 are neither filled nor scaled back. Weights 0.5 and 0.25 on positions 2 and 4
    // give 2; a default of 8 adds 8 * 0.25, making 4.
    const bool fill = defaults != nullptr && sum < 1.0f;
    const float rest = 1.0f - sum;

    for (uint32_t i = 0; i < destination.m_PositionValues.size; ++i)
        if (mask.m_PositionValues[i])
        {
            float4 value;
            for (uint32_t k = 0; k < n; ++k)
                value = value + inputs[k]->m_PositionValues[i] * weights[k];
            if (fill)
                value = value + defaults->m_PositionValues[i] * rest;
            destination.m_PositionValues[i] = value;
        }
    // Shared by both rotation loops: the SSE2 loop stops where fewer than four slots remain and
    // the scalar loop carries on from there. With 10 slots, 0 to 7 go in two steps and 8 and 9
    // singly.
    uint32_t i = 0;
#if defined(__SSE2__)
    // Four rotations a step, lane by lane the same operations as below.
    for (; i + 4 <= destination.m_QuaternionValues.size; i += 4)
    {
        const bool* select = &mask.m_QuaternionValues[i];
        // A group is skipped only when none of its four slots is selected; otherwise all four are
        // computed and StoreQuat4 filters them.
        if (!(select[0] || select[1] || select[2] || select[3]))
            continue;
        Quat4 value = ZeroQuat4();
        for (uint32_t k = 0; k < n; ++k)
            AddAligned(value, LoadQuat4(&inputs[k]->m_QuaternionValues[i]), weights[k]);
        if (fill)
            AddAligned(value, LoadQuat4(&defaults->m_QuaternionValues[i]), rest);
        StoreQuat4(NormalizeQuat4(value), &destination.m_QuaternionValues[i], select);
    }
#endif
    for (; i < destination.m_QuaternionValues.size; ++i)
        if (mask.m_QuaternionValues[i])
        {
            float4 value;
            for (uint32_t k = 0; k < n; ++k)
            {
                const float4& q = inputs[k]->m_QuaternionValues[i];
                value = value + q * (AlignSign(value, q) * weights[k]);
            }
            if (fill)
            {
                const float4& q = defaults->m_QuaternionValues[i];
                value = value + q * (AlignSign(value, q) * rest);
            }
            destination.m_QuaternionValues[i] = QuatNormalize(value);
        }
    for (uint32_t i = 0; i < destination.m_ScaleValues.size; ++i)
        if (mask.m_ScaleValues[i])
        {
            float4 value;
            for (uint32_t k = 0; k < n; ++k)
                value = value + inputs[k]->m_ScaleValues[i] * weights[k];
            if (fill)
                value = value + defaults->m_ScaleValues[i] * rest;
            destination.m_ScaleValues[i] = value;
        }
    for (uint32_t i = 0; i < destination.m_FloatValues.size; ++i)
        if (mask.m_FloatValues[i])
        {
            float value = 0.0f;
            for (uint32_t k = 0; k < n; ++k)
                value += inputs[k]->m_FloatValues[i] * weights[k];
            if (fill)
                value += defaults->m_FloatValues[i] * rest;
            destination.m_FloatValues[i] = value;
        }
    // Without inputs there is no heaviest one to read, so integers keep their values, while the
    // kinds above have already taken the defaults, if given.
    if (n == 0)
        return;
    // Integers are picked, not mixed, and the defaults' share does not compete. The strict
    // comparison lets the earlier input win a tie: weights 0.4, 0.4 and 0.2 pick input 0.
    uint32_t heaviest = 0;
    for (uint32_t k = 1; k < n; ++k)
        if (weights[k] > weights[heaviest])
            heaviest = k;
    for (uint32_t i = 0; i < destination.m_IntValues.size; ++i)
        if (mask.m_IntValues[i])
            destination.m_IntValues[i] = inputs[heaviest]->m_IntValues[i];
}

void BlendLayerValues(const ValueArray& defaults, const ValueArray& layerValues, const ValueArrayMask& layerMask, float weight,
                      bool additive, ValueArray& output, ValueArrayMask& untouchedMask)
{
    const float w = weight;
    for (uint32_t i = 0; i < output.m_PositionValues.size; ++i)
        if (layerMask.m_PositionValues[i])
        {
            // The untouched mask must be read before it is cleared below, since it decides whether
            // this layer builds on the default or on earlier layers.
            const float4 base = untouchedMask.m_PositionValues[i] ? defaults.m_PositionValues[i] : output.m_PositionValues[i];
            const float4& layer = layerValues.m_PositionValues[i];
            // With base 2, layer 6 and weight 0.25, override gives 3 and additive gives 3.5. From
            // weight 1 on, override copies the layer exactly, without rounding or overshoot.
            output.m_PositionValues[i] = additive ? base + layer * w : (w < 1.0f ? base + (layer - base) * w : layer);
            untouchedMask.m_PositionValues[i] = false;
        }
    for (uint32_t i = 0; i < output.m_QuaternionValues.size; ++i)
        if (layerMask.m_QuaternionValues[i])
        {
            const float4 base =
                untouchedMask.m_QuaternionValues[i] ? defaults.m_QuaternionValues[i] : output.m_QuaternionValues[i];
            const float4& layer = layerValues.m_QuaternionValues[i];
            float4 value;
            if (additive)
                value = AddedRotation(base, layer, w);
            else if (w < 1.0f)
            {
                // q and -q are the same rotation, so the layer is flipped to the base's side to
                // blend along the shorter arc.
                const float sign = Dot(layer, base) >= 0.0f ? 1.0f : -1.0f;
                value = QuatNormalize(base + (layer * sign - base) * w);
            }
            else
                value = layer;
            output.m_QuaternionValues[i] = value;
            untouchedMask.m_QuaternionValues[i] = false;
        }
    for (uint32_t i = 0; i < output.m_ScaleValues.size; ++i)
        if (layerMask.m_ScaleValues[i])
        {
            const float4 base = untouchedMask.m_ScaleValues[i] ? defaults.m_ScaleValues[i] : output.m_ScaleValues[i];
            const float4& layer = layerValues.m_ScaleValues[i];
            output.m_ScaleValues[i] = additive ? base + layer * w : (w < 1.0f ? base + (layer - base) * w : layer);
            untouchedMask.m_ScaleValues[i] = false;
        }
    for (uint32_t i = 0; i < output.m_FloatValues.size; ++i)
        if (layerMask.m_FloatValues[i])
        {
            const float base = untouchedMask.m_FloatValues[i] ? defaults.m_FloatValues[i] : output.m_FloatValues[i];
            const float layer = layerValues.m_FloatValues[i];
            output.m_FloatValues[i] = additive ? base + layer * w : (w < 1.0f ? layer * w + (1.0f - w) * base : layer);
            untouchedMask.m_FloatValues[i] = false;
        }
    for (uint32_t i = 0; i < output.m_IntValues.size; ++i)
        if (layerMask.m_IntValues[i])
        {
            const int32_t base = untouchedMask.m_IntValues[i] ? defaults.m_IntValues[i] : output.m_IntValues[i];
            // Integers switch over above one half, in additive layers too; at exactly 0.5 the base
            // stays. An untouched slot then receives its default and still counts as written.
            output.m_IntValues[i] = w > 0.5f ? layerValues.m_IntValues[i] : base;
            untouchedMask.m_IntValues[i] = false;
        }
}

void CopyAnimatedParameters(const ValueArrayConstant& outputConstant, const ValueArray& outputValues,
                            const ValueArrayConstant& controllerConstant, ValueArray& controllerValues, const int32_t* map)
{
    if (map == nullptr)
        return;
    for (uint32_t i = 0; i < controllerConstant.m_ValueArray.size; ++i)
    {
        // The map needs one entry per controller parameter. Negative or too large entries skip
        // that parameter.
        const int32_t j = map[i];
        if (j < 0 || uint32_t(j) >= outputConstant.m_ValueArray.size)
            continue;
        const ValueConstant& from = outputConstant.m_ValueArray[uint32_t(j)];
        const ValueConstant& to = controllerConstant.m_ValueArray[i];
        // Bools and triggers share an array but do not feed each other, because the type codes
        // must match exactly.
        if (from.m_Type != to.m_Type)
            continue;
        switch (to.m_Type)
        {
        case kFloatValue:
            // The two slots are independent: each side's m_Index addresses its own array.
            controllerValues.m_FloatValues[to.m_Index] = outputValues.m_FloatValues[from.m_Index];
            break;
        case kIntValue:
            controllerValues.m_IntValues[to.m_Index] = outputValues.m_IntValues[from.m_Index];
            break;
        case kBoolValue:
        case kTriggerValue:
            controllerValues.m_BoolValues[to.m_Index] = outputValues.m_BoolValues[from.m_Index];
            break;
        case kPositionValue:
            controllerValues.m_PositionValues[to.m_Index] = outputValues.m_PositionValues[from.m_Index];
            break;
        case kQuaternionValue:
            controllerValues.m_QuaternionValues[to.m_Index] = outputValues.m_QuaternionValues[from.m_Index];
            break;
        case kScaleValue:
            controllerValues.m_ScaleValues[to.m_Index] = outputValues.m_ScaleValues[from.m_Index];
            break;
        default:
            break;
        }
    }
}
}
