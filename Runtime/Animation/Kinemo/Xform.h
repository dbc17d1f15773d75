// Kinemo's four-lane vectors and transforms: float4, quaternion products and
// rotations, the clamped reciprocal every division goes through, and the two
// compositions of xform (child in parent, and child relative to parent).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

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
float4 QuatRotate(const float4& q, const float4& v);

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

// a ∘ b: b given in a's frame, the result in a's parent frame.
xform XformMul(const xform& a, const xform& b);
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
