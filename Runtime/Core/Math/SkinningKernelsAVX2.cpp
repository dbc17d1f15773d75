// AVX2 forms of the packed skinning kernels: a bone's matrix is two 256-bit
// halves (columns 0-1 and 2-3), so each weighted bone costs two multiplies and
// two adds. Multiply and add stay separate (no fused form is enabled), in the
// SSE2 order, so both forms give the same bits.
#include "Runtime/Core/Math/SkinningKernels.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

// Picks a kernel by bone count and record size, then runs it over a packed vertex range. For each
// vertex Skin has Blend build the matrix, Transform apply it to each channel and Store3 write the
// result. This attribute lets the functions use 256-bit instructions without enabling them for the
// whole file. Support is tested when a kernel is picked, not while it runs, so pointers should be
// obtained through GetSkinVerticesKernelAVX2.
#define NORVA_AVX2 __attribute__((target("avx2")))

namespace
{
// The lower lane of each half holds the even column (0 or 2), the upper lane the odd one (1 or 3);
// Transform relies on this split.
struct Halves
{
    __m256 c01;
    __m256 c23;
};

NORVA_AVX2 inline Halves LoadHalves(const Matrix4x4f& m)
{
    // Element 8 is the start of column 2. Unaligned loads put no demand on the matrix address.
    return Halves{_mm256_loadu_ps(m.m_Data), _mm256_loadu_ps(m.m_Data + 8)};
}

NORVA_AVX2 inline Halves Scaled(const Matrix4x4f& m, __m256 w)
{
    const Halves h = LoadHalves(m);
    return Halves{_mm256_mul_ps(h.c01, w), _mm256_mul_ps(h.c23, w)};
}

NORVA_AVX2 inline void AddScaled(Halves& sum, const Matrix4x4f& m, __m256 w)
{
    const Halves h = LoadHalves(m);
    // Kept as a multiply and an add: a fused operation rounds once instead of twice and would
    // change the bits.
    sum.c01 = _mm256_add_ps(sum.c01, _mm256_mul_ps(h.c01, w));
    sum.c23 = _mm256_add_ps(sum.c23, _mm256_mul_ps(h.c23, w));
}

template<int bones>
struct Blend;

template<>
struct Blend<1>
{
    typedef int32_t Record;
    // No weight is applied to a single bone.
    NORVA_AVX2 static Halves Of(const Matrix4x4f* m, const Record& r) { return LoadHalves(m[r]); }
};

template<>
struct Blend<2>
{
    typedef BoneWeights2 Record;
    NORVA_AVX2 static Halves Of(const Matrix4x4f* m, const Record& r)
    {
        // The first bone starts the sum, as in the SSE2 form, and later bones are added in index
        // order.
        Halves b = Scaled(m[r.boneIndex[0]], _mm256_set1_ps(r.weight[0]));
        AddScaled(b, m[r.boneIndex[1]], _mm256_set1_ps(r.weight[1]));
        return b;
    }
};

template<>
struct Blend<4>
{
    typedef BoneWeights4 Record;
    NORVA_AVX2 static Halves Of(const Matrix4x4f* m, const Record& r)
    {
        Halves b = Scaled(m[r.boneIndex[0]], _mm256_set1_ps(r.weight[0]));
        AddScaled(b, m[r.boneIndex[1]], _mm256_set1_ps(r.weight[1]));
        AddScaled(b, m[r.boneIndex[2]], _mm256_set1_ps(r.weight[2]));
        AddScaled(b, m[r.boneIndex[3]], _mm256_set1_ps(r.weight[3]));
        return b;
    }
};

NORVA_AVX2 inline void Store3(float* p, __m128 v)
{
    // Writes exactly 12 bytes: two floats from the low half, then element 2 moved down. A 16-byte
    // store would run into the next field, or past the output at the last vertex.
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}

// ((c0 x) + c1 y) + c2 z, plus c3 first for a point.
NORVA_AVX2 inline __m128 Transform(const Halves& b, const float* v, bool point)
{
    // One multiply forms both c0 * x (lower lane) and c1 * y (upper lane).
    const __m256 xy = _mm256_mul_ps(b.c01, _mm256_setr_m128(_mm_set1_ps(v[0]), _mm_set1_ps(v[1])));
    const __m128 x = _mm256_castps256_ps128(xy);
    const __m128 y = _mm256_extractf128_ps(xy, 1);
    const __m128 z = _mm_mul_ps(_mm256_castps256_ps128(b.c23), _mm_set1_ps(v[2]));
    // Column 3, the translation, is the upper lane of c23 and is added to the x product before y
    // and z, which keeps the rounding order of the generic routine.
    const __m128 first = point ? _mm_add_ps(_mm256_extractf128_ps(b.c23, 1), x) : x;
    return _mm_add_ps(_mm_add_ps(first, y), z);
}

template<int bones, int bytes>
NORVA_AVX2 void Skin(const Matrix4x4f* matrices, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    typedef typename Blend<bones>::Record Record;
    const char* in = static_cast<const char*>(inBegin);
    const char* end = static_cast<const char*>(inEnd);
    const Record* influence = static_cast<const Record*>(influences);
    char* dst = static_cast<char*>(out);
    // The test comes first, so an empty range writes nothing.
    for (; in != end; in += bytes, dst += bytes, ++influence)
    {
        _mm_prefetch(in + 256, _MM_HINT_T0);
        const Halves b = Blend<bones>::Of(matrices, *influence);
        float v[10];
        std::memcpy(v, in, bytes);
        Store3(reinterpret_cast<float*>(dst), Transform(b, v, true));
        if (bytes != 12)
            Store3(reinterpret_cast<float*>(dst + 12), Transform(b, v + 3, false));
        if (bytes == 40)
        {
            Store3(reinterpret_cast<float*>(dst + 24), Transform(b, v + 6, false));
            std::memcpy(dst + 36, &v[9], 4);
        }
    }
}
}

SkinVerticesFunc GetSkinVerticesKernelAVX2(int bonesPerVertex, SkinChannels channels)
{
    static const SkinVerticesFunc kKernels[3][3] = {
        {Skin<1, 12>, Skin<1, 24>, Skin<1, 40>},
        {Skin<2, 12>, Skin<2, 24>, Skin<2, 40>},
        {Skin<4, 12>, Skin<4, 24>, Skin<4, 40>},
    };
    const int row = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    // Both an unsupported count and a processor without AVX2 end in null.
    if (row < 0 || !CpuHasAVX2())
        return nullptr;
    return kKernels[row][channels];
}

#else

// On other targets, 32-bit x86 included, null sends GetSkinVerticesKernel to its other table.
SkinVerticesFunc GetSkinVerticesKernelAVX2(int, SkinChannels) { return nullptr; }

#endif
