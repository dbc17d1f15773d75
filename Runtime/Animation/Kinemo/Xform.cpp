// The inverse composition, weights, blends and the yaw of xforms (the
// rotation and the forward composition are inline in the header).
#include "Runtime/Animation/Kinemo/Xform.h"

namespace kinemo
{
// Computes relative and inverse transforms, weights and blends transforms, and extracts a yaw.
// XformInvMul takes off a's translation, then its rotation, then its scale, the reverse of
// XformMul. Its clamped reciprocal keeps a zero scale from dividing to infinity.
xform XformInvMul(const xform& a, const xform& b)
{
    xform result;
    const float4 r = Reciprocal(a.s);
    const float4 back = QuatRotate(QuatConj(a.q), b.t - a.t);
    result.t = float4{back.x * r.x, back.y * r.y, back.z * r.z, (b.t.w - a.t.w) * r.w};
    result.q = QuatNormalize(QuatMul(QuatConj(a.q), b.q));
    result.s = b.s * r;
    return result;
}

xform XformInverse(const xform& a) { return XformInvMul(a, xform()); }

xform WeightXform(const xform& x, const float4& weight)
{
    xform result;
    result.t = x.t * weight;
    result.q = QuatNormalize(float4{x.q.x * weight.z, x.q.y * weight.z, x.q.z * weight.z, x.q.w});
    return result;
}

xform BlendXform(const xform& a, const xform& b, const float4& t)
{
    xform result;
    result.t = Lerp4(a.t, b.t, t);
    const float dot = Dot(a.q, b.q);
    const float sign = (dot > 0.0f || (dot == 0.0f && !std::signbit(dot))) ? 1.0f : -1.0f;
    result.q = QuatNormalize(a.q + (b.q * sign - a.q) * t);
    result.s = Lerp4(a.s, b.s, t);
    return result;
}

float4 QuatYaw(const float4& q)
{
    const float4 v = QuatRotate(q, float4{0.0f, 1.0f, 0.0f, 0.0f});
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    const float length = squared > 0.0f ? std::sqrt(squared) : 0.0f;
    // The unnormalised arc from the carried up axis v to upright: v × up as vector part, |v| + v.y
    // as real part. For v exactly down it is all zero and becomes the identity, leaving q.
    const float4 arc = QuatNormalize(float4{-v.z, 0.0f, v.x, length + v.y});
    return QuatNormalize(QuatMul(arc, q));
}
}
