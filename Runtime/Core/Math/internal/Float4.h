// Four-float vector used by the math kernels: SSE where available, a portable
// scalar form elsewhere. Multiply and add stay separate (never fused) so that
// every lane rounds exactly as the scalar formulas do.
#pragma once

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace math_simd
{
#if defined(__SSE2__)
typedef __m128 float4;

inline float4 Load4(const float* p) { return _mm_loadu_ps(p); }
inline float4 Splat(float v) { return _mm_set1_ps(v); }
inline float4 Mul(float4 a, float4 b) { return _mm_mul_ps(a, b); }
inline float4 Add(float4 a, float4 b) { return _mm_add_ps(a, b); }
template<int i>
inline float4 Lane(float4 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i));
}
inline void Store4(float* p, float4 v) { _mm_storeu_ps(p, v); }
// Writes x, y, z only: records are packed and must not spill into the next byte.
inline void Store3(float* p, float4 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}
inline void Prefetch(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0); }
#else
struct float4
{
    float v[4];
};

inline float4 Load4(const float* p) { return float4{{p[0], p[1], p[2], p[3]}}; }
inline float4 Splat(float s) { return float4{{s, s, s, s}}; }
inline float4 Mul(float4 a, float4 b) { return float4{{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}}; }
inline float4 Add(float4 a, float4 b) { return float4{{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}}; }
template<int i>
inline float4 Lane(float4 a)
{
    return Splat(a.v[i]);
}
inline void Store4(float* p, float4 a) { __builtin_memcpy(p, a.v, 16); }
inline void Store3(float* p, float4 a) { __builtin_memcpy(p, a.v, 12); }
inline void Prefetch(const void* p) { __builtin_prefetch(p); }
#endif

// a + b * s, multiply then add.
inline float4 MulAdd(float4 a, float4 b, float4 s) { return Add(a, Mul(b, s)); }

// A matrix held as its four columns.
struct Columns
{
    float4 c0, c1, c2, c3;
};

inline Columns LoadColumns(const float* m) { return Columns{Load4(m), Load4(m + 4), Load4(m + 8), Load4(m + 12)}; }

// column 3 + column 0 x + column 1 y + column 2 z.
inline float4 TransformPoint(const Columns& m, float x, float y, float z)
{
    return MulAdd(MulAdd(MulAdd(m.c3, m.c0, Splat(x)), m.c1, Splat(y)), m.c2, Splat(z));
}

// column 0 x + column 1 y + column 2 z.
inline float4 TransformDirection(const Columns& m, float x, float y, float z)
{
    return MulAdd(MulAdd(Mul(m.c0, Splat(x)), m.c1, Splat(y)), m.c2, Splat(z));
}

// Column of a * b: a's columns weighted by the column of b, in the order 0..3.
inline float4 ProductColumn(const Columns& a, float4 b)
{
    return MulAdd(MulAdd(MulAdd(Mul(a.c0, Lane<0>(b)), a.c1, Lane<1>(b)), a.c2, Lane<2>(b)), a.c3, Lane<3>(b));
}

inline Columns Product(const Columns& a, const Columns& b)
{
    return Columns{ProductColumn(a, b.c0), ProductColumn(a, b.c1), ProductColumn(a, b.c2), ProductColumn(a, b.c3)};
}

inline void StoreColumns(float* m, const Columns& c)
{
    Store4(m, c.c0);
    Store4(m + 4, c.c1);
    Store4(m + 8, c.c2);
    Store4(m + 12, c.c3);
}
}
