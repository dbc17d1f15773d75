// Kinemo's four-lane vectors and transforms: float4, quaternion products and
// rotations, the clamped reciprocal every division goes through, and the two
// compositions of xform (child in parent, and child relative to parent).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kinemo
{
struct alignas(16) float4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    static const char* GetTypeString() { return "float4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

inline float4 operator+(const float4& a, const float4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline float4 operator-(const float4& a, const float4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline float4 operator*(const float4& a, const float4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline float4 operator*(const float4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline bool operator==(const float4& a, const float4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// 1/x clamped to the finite range, so that a zero divisor gives the largest
// finite value of its sign instead of an infinity.
inline float Reciprocal(float x)
{
    const float r = 1.0f / x;
    return r > FLT_MAX ? FLT_MAX : (r < -FLT_MAX ? -FLT_MAX : r);
}
inline float4 Reciprocal(const float4& v) { return {Reciprocal(v.x), Reciprocal(v.y), Reciprocal(v.z), Reciprocal(v.w)}; }

inline float Dot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The Hamilton product a × b.
inline float4 QuatMul(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline float4 QuatConj(const float4& q) { return {-q.x, -q.y, -q.z, q.w}; }
// A zero-length quaternion has no direction: it normalises to the identity.
inline float4 QuatNormalize(const float4& q)
{
    const float squared = Dot(q, q);
    if (!(squared > 0.0f))
        return float4{0.0f, 0.0f, 0.0f, 1.0f};
    return q * (1.0f / std::sqrt(squared));
}

// Four-lane helpers of the blends.
inline float4 Zero4() { return float4{}; }
inline float4 MulAdd4(const float4& x, const float4& y, const float4& z) { return x + y * z; }
inline float4 Sub4(const float4& x, const float4& y) { return x - y; }
inline float4 AddScaledDifference4(const float4& x, const float4& y, const float4& z, const float4& t) { return x + (y - z) * t; }
inline float4 Lerp4(const float4& x, const float4& y, const float4& t) { return x + (y - x) * t; }
inline float4 Splat4(float v) { return float4{v, v, v, v}; }
inline float Length3(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// The vector part of q × (v, 0) × conj(q); the w lane of the result is 0.
// Inline with the composition below: pose chains call them once a node.
inline float4 QuatRotate(const float4& q, const float4& v)
{
    const float4 r = QuatMul(QuatMul(q, float4{v.x, v.y, v.z, 0.0f}), QuatConj(q));
    return {r.x, r.y, r.z, 0.0f};
}

// Translation (w 0), rotation quaternion, scale (w 1).
struct alignas(16) xform
{
    float4 t;
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float4 s{1.0f, 1.0f, 1.0f, 1.0f};

    static const char* GetTypeString() { return "xform"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};

#if defined(__SSE2__)
namespace simd
{
inline __m128 Load(const float4& v) { return _mm_load_ps(&v.x); }
inline float4 Store(__m128 v)
{
    float4 r;
    _mm_store_ps(&r.x, v);
    return r;
}
template<int lane>
inline __m128 Splat(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(lane, lane, lane, lane));
}
inline __m128 Signs(float x, float y, float z, float w) { return _mm_setr_ps(x, y, z, w); }

// QuatMul lane by lane: each lane sums its four products in QuatMul's order,
// a subtraction being the addition of the negated product.
inline __m128 QuatMul(__m128 a, __m128 b)
{
    const __m128 negate2 = Signs(0.0f, -0.0f, 0.0f, -0.0f);
    const __m128 negate3 = Signs(0.0f, 0.0f, -0.0f, -0.0f);
    const __m128 negate4 = Signs(-0.0f, 0.0f, 0.0f, -0.0f);
    __m128 r = _mm_mul_ps(Splat<3>(a), b);
    r = _mm_add_ps(r, _mm_xor_ps(negate2, _mm_mul_ps(Splat<0>(a), _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 1, 2, 3)))));
    r = _mm_add_ps(r, _mm_xor_ps(negate3, _mm_mul_ps(Splat<1>(a), _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 0, 3, 2)))));
    r = _mm_add_ps(r, _mm_xor_ps(negate4, _mm_mul_ps(Splat<2>(a), _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1)))));
    return r;
}
}

// a ∘ b: b given in a's frame, the result in a's parent frame. The same
// products and sums as the portable form below, four lanes at a time.
inline xform XformMul(const xform& a, const xform& b)
{
    const __m128 aq = simd::Load(a.q);
    const __m128 as = simd::Load(a.s);
    const __m128 bt = simd::Load(b.t);
    // q × (v, 0) × conj(q), v = a.s × b.t.
    const __m128 keepXyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 v = _mm_and_ps(_mm_mul_ps(as, bt), keepXyz);
    const __m128 conj = _mm_xor_ps(aq, simd::Signs(-0.0f, -0.0f, -0.0f, 0.0f));
    const float4 moved = simd::Store(simd::QuatMul(simd::QuatMul(aq, v), conj));
    xform result;
    result.t = float4{a.t.x + moved.x, a.t.y + moved.y, a.t.z + moved.z, a.t.w + a.s.w * b.t.w};
    result.q = QuatNormalize(simd::Store(simd::QuatMul(aq, simd::Load(b.q))));
    result.s = simd::Store(_mm_mul_ps(as, simd::Load(b.s)));
    return result;
}
#else
// a ∘ b: b given in a's frame, the result in a's parent frame.
inline xform XformMul(const xform& a, const xform& b)
{
    xform result;
    const float4 moved = QuatRotate(a.q, a.s * b.t);
    result.t = float4{a.t.x + moved.x, a.t.y + moved.y, a.t.z + moved.z, a.t.w + a.s.w * b.t.w};
    result.q = QuatNormalize(QuatMul(a.q, b.q));
    result.s = a.s * b.s;
    return result;
}
#endif

// a⁻¹ ∘ b: b's frame relative to a.
xform XformInvMul(const xform& a, const xform& b);
// The inverse transform.
xform XformInverse(const xform& a);

// x weighted by a four-lane weight: translation times the weight, the
// rotation's vector part times the weight's z lane with its real part kept
// (weight 0 the identity, 1 the rotation itself), unit scale.
xform WeightXform(const xform& x, const float4& weight);
// a + t (b - a) per channel; the rotation takes the shorter way (a dot of
// negative zero counts as negative) and is normalised.
xform BlendXform(const xform& a, const xform& b, const float4& t);
// The turn about the vertical axis left when the up axis is carried back
// upright; finite even when q turns the up axis fully over.
float4 QuatYaw(const float4& q);
}
