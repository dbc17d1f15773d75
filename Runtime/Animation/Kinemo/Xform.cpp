// Rotations and the two xform compositions.
#include "Runtime/Animation/Kinemo/Xform.h"

namespace kinemo
{
float4 QuatRotate(const float4& q, const float4& v)
{
    const float4 r = QuatMul(QuatMul(q, float4{v.x, v.y, v.z, 0.0f}), QuatConj(q));
    return {r.x, r.y, r.z, 0.0f};
}

xform XformMul(const xform& a, const xform& b)
{
    xform result;
    const float4 moved = QuatRotate(a.q, a.s * b.t);
    result.t = float4{a.t.x + moved.x, a.t.y + moved.y, a.t.z + moved.z, a.t.w + a.s.w * b.t.w};
    result.q = QuatNormalize(QuatMul(a.q, b.q));
    result.s = a.s * b.s;
    return result;
}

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
}
