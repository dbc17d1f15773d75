// Skinning kernels. The blended matrix is accumulated bone by bone in index order
// (multiply, then add), and vertices are transformed as the vertex kernels do.
#include "Runtime/Core/Math/SkinningKernels.h"

#include <cstring>
#include "Runtime/Core/Math/internal/Float4.h"

using namespace math_simd;

namespace
{
// Each value is the byte size of a packed record, used both as the stride and to select the
// channels: 12 is three floats, 24 is six, and 40 is ten, the tangent having four.
enum Channels
{
    kChannelsP = 12,
    kChannelsPN = 24,
    kChannelsPNT = 40,
};

// Starts the sum with the first bone's product. Starting from zero and adding would turn a -0
// product into +0 and so differ from the generic routine.
inline Columns ScaledColumns(const Matrix4x4f& m, float4 w)
{
    const Columns c = LoadColumns(m.m_Data);
    return Columns{Mul(c.c0, w), Mul(c.c1, w), Mul(c.c2, w), Mul(c.c3, w)};
}

// Adds one more weighted bone to a sum begun by ScaledColumns. The product is formed first and
// then added, as two separately rounded steps.
inline void AddScaledColumns(Columns& sum, const Matrix4x4f& m, float4 w)
{
    const Columns c = LoadColumns(m.m_Data);
    sum.c0 = Add(sum.c0, Mul(c.c0, w));
    sum.c1 = Add(sum.c1, Mul(c.c1, w));
    sum.c2 = Add(sum.c2, Mul(c.c2, w));
    sum.c3 = Add(sum.c3, Mul(c.c3, w));
}

// Declared without a body, so a bone count lacking a specialisation below fails to compile.
template<int bones>
struct Influence;

template<>
struct Influence<1>
{
    // The record is just the bone index: no weight is stored, and the matrix is used unscaled.
    typedef int32_t Record;
    static Columns Blend(const Matrix4x4f* matrices, const Record& r) { return LoadColumns(matrices[r].m_Data); }
    // Tells Skin which matrix to prefetch for the coming vertex.
    static int NextIndex(const Record& r) { return r; }
};

template<>
struct Influence<2>
{
    typedef BoneWeights2 Record;
    static Columns Blend(const Matrix4x4f* matrices, const Record& r)
    {
        // Float addition is not associative, so adding the bones in another order could change the
        // last bits and break the match with GenericBlend and the AVX2 form.
        Columns b = ScaledColumns(matrices[r.boneIndex[0]], Splat(r.weight[0]));
        AddScaledColumns(b, matrices[r.boneIndex[1]], Splat(r.weight[1]));
        return b;
    }
    // Only the first bone is reported; the others are not prefetched.
    static int NextIndex(const Record& r) { return r.boneIndex[0]; }
};

template<>
struct Influence<4>
{
    typedef BoneWeights4 Record;
    static Columns Blend(const Matrix4x4f* matrices, const Record& r)
    {
        // All four bones are read and added even when a weight is zero, so every index in the
        // record must refer to a valid matrix.
        Columns b = ScaledColumns(matrices[r.boneIndex[0]], Splat(r.weight[0]));
        AddScaledColumns(b, matrices[r.boneIndex[1]], Splat(r.weight[1]));
        AddScaledColumns(b, matrices[r.boneIndex[2]], Splat(r.weight[2]));
        AddScaledColumns(b, matrices[r.boneIndex[3]], Splat(r.weight[3]));
        return b;
    }
    static int NextIndex(const Record& r) { return r.boneIndex[0]; }
};

// Walks vertices and influence records in step: each vertex gets its blended matrix from
// Influence, then its channels are transformed and stored at the same byte offsets in the output.
// The streams are packed, so one stride serves input and output.
template<int bones, Channels channels>
void Skin(const Matrix4x4f* matrices, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    typedef Influence<bones> Traits;
    typedef typename Traits::Record Record;
    const char* in = static_cast<const char*>(inBegin);
    const char* end = static_cast<const char*>(inEnd);
    const Record* influence = static_cast<const Record*>(influences);
    char* dst = static_cast<char*>(out);

    // The end test follows the body, so the range must hold at least one record, and inEnd must be
    // hit exactly because the test is for equality.
    do
    {
        // A prefetch is only a hint and does not fault, so it may point past the end of the input
        // near the last vertices. With 40-byte records it reaches a little over six vertices
        // ahead.
        Prefetch(in + 256);
        const Columns b = Traits::Blend(matrices, *influence);
        // From here on influence refers to the next vertex's record. The check below skips the
        // look-ahead on the last vertex, where no further record need exist.
        ++influence;
        // The next vertex's first bone is fetched while this one is transformed.
        if (in + channels != end)
            Prefetch(&matrices[Traits::NextIndex(*influence)]);

        // Ten floats hold the largest record. Shorter records leave the tail unset, and the
        // channel tests below keep it from being read. Copying the bytes also avoids any alignment
        // demand on the input.
        float v[10];
        std::memcpy(v, in, channels);
        Store3(reinterpret_cast<float*>(dst), TransformPoint(b, v[0], v[1], v[2]));
        // The channel tests depend only on a template argument, so their outcome is fixed for each
        // instantiation.
        if (channels != kChannelsP)
            Store3(reinterpret_cast<float*>(dst + 12), TransformDirection(b, v[3], v[4], v[5]));
        if (channels == kChannelsPNT)
        {
            // The tangent starts at float 6, byte 24; its fourth float is v[9], at byte 36.
            Store3(reinterpret_cast<float*>(dst + 24), TransformDirection(b, v[6], v[7], v[8]));
            std::memcpy(dst + 36, &v[9], 4);
        }
        in += channels;
        dst += channels;
    } while (in != end);
}
}

// This wrapper and the ones after it only fix the template arguments, so a change in Skin reaches
// them all. They share one signature so that the kernel table can hold them.
void SkinVertices1BoneP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    Skin<1, kChannelsP>(bones, inBegin, inEnd, influences, out);
}
void SkinVertices1BonePN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    Skin<1, kChannelsPN>(bones, inBegin, inEnd, influences, out);
}
void SkinVertices1BonePNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    Skin<1, kChannelsPNT>(bones, inBegin, inEnd, influences, out);
}
void SkinVertices2BonesP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    Skin<2, kChannelsP>(bones, inBegin, inEnd, influences, out);
}
void SkinVertices2BonesPN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    Skin<2, kChannelsPN>(bones, inBegin, inEnd, influences, out);
}
void SkinVertices2BonesPNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    Skin<2, kChannelsPNT>(bones, inBegin, inEnd, influences, out);
}
void SkinVertices4BonesP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    Skin<4, kChannelsP>(bones, inBegin, inEnd, influences, out);
}
void SkinVertices4BonesPN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    Skin<4, kChannelsPN>(bones, inBegin, inEnd, influences, out);
}
void SkinVertices4BonesPNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    Skin<4, kChannelsPNT>(bones, inBegin, inEnd, influences, out);
}

namespace
{
// Rows 0..2 of the blended matrix, column-major (element r + 4c), accumulated in
// the order of the vector forms: w0 S0, then + w1 S1, ...
template<int bones>
struct GenericBlend;

// With a single bone the record has no weights, and the matrix is copied without a multiply.
template<>
struct GenericBlend<1>
{
    static void Of(float m[16], const Matrix4x4f* matrices, const uint8_t* record)
    {
        int32_t bone;
        // The record arrives as raw bytes; memcpy reads the index whatever its alignment.
        std::memcpy(&bone, record, 4);
        std::memcpy(m, matrices[bone].m_Data, 64);
    }
};

// Serves two and four bones. The record is all the weights followed by all the indices, as in
// BoneWeights2 and BoneWeights4: for two bones, weights at bytes 0 and 4 and indices at 8 and 12.
template<int bones>
struct GenericBlend
{
    static void Of(float m[16], const Matrix4x4f* matrices, const uint8_t* record)
    {
        float w[bones];
        int32_t index[bones];
        std::memcpy(w, record, sizeof(w));
        std::memcpy(index, record + sizeof(w), sizeof(index));
        const float* b0 = matrices[index[0]].m_Data;
        // The first product is assigned rather than added to zero, matching ScaledColumns.
        for (int e = 0; e < 16; ++e)
            m[e] = b0[e] * w[0];
        // For weights 0.75 and 0.25 and elements 4 and 8, the sum goes from 3 to 5.
        for (int k = 1; k < bones; ++k)
        {
            const float* b = matrices[index[k]].m_Data;
            for (int e = 0; e < 16; ++e)
                m[e] = m[e] + b[e] * w[k];
        }
    }
};

// Does the work of Skin with scalar code. Strides come from the layout, while normalOffset and
// tangentOffset apply to input and output alike, so only the spacing of vertices can differ
// between the two streams.
template<int bones, SkinChannels channels>
void SkinGeneric(const Matrix4x4f* matrices, const uint8_t* src, const uint8_t* influences, uint8_t* dst, int vertexCount,
                 const SkinStreamLayout& layout)
{
    // Gives 4, 16 or 32 bytes, the sizes of the influence records for one, two and four bones.
    const size_t recordSize = bones == 1 ? 4 : bones * 8;
    // A count of zero or less writes nothing.
    for (int v = 0; v < vertexCount; ++v, src += layout.inStride, dst += layout.outStride, influences += recordSize)
    {
        __builtin_prefetch(src + 256);
        float m[16];
        GenericBlend<bones>::Of(m, matrices, influences);
        float p[3], o[3];
        std::memcpy(p, src, 12);
        // The translation in m[12 + r] comes first, then x, y and z. The parentheses set the order
        // of rounding, so regrouping them could change the last bits.
        for (int r = 0; r < 3; ++r)
            o[r] = ((m[12 + r] + m[r] * p[0]) + m[4 + r] * p[1]) + m[8 + r] * p[2];
        // The position has no offset of its own: it is read and written at the start of the
        // vertex.
        std::memcpy(dst, o, 12);
        if (channels == kSkinPosition)
            continue;
        std::memcpy(p, src + layout.normalOffset, 12);
        // Directions leave out the translation column. The result is not normalised, so a bone
        // that scales also scales the normal.
        for (int r = 0; r < 3; ++r)
            o[r] = (m[r] * p[0] + m[4 + r] * p[1]) + m[8 + r] * p[2];
        std::memcpy(dst + layout.normalOffset, o, 12);
        if (channels != kSkinPositionNormalTangent)
            continue;
        float t[4];
        // Reads four floats, so 16 bytes from tangentOffset must lie within the input.
        std::memcpy(t, src + layout.tangentOffset, 16);
        for (int r = 0; r < 3; ++r)
            o[r] = (m[r] * t[0] + m[4 + r] * t[1]) + m[8 + r] * t[2];
        std::memcpy(dst + layout.tangentOffset, o, 12);
        std::memcpy(dst + layout.tangentOffset + 12, &t[3], 4);
    }
}

typedef void (*SkinGenericFunc)(const Matrix4x4f*, const uint8_t*, const uint8_t*, uint8_t*, int, const SkinStreamLayout&);
}

void SkinVerticesGeneric(int bonesPerVertex, SkinChannels channels, const Matrix4x4f* bones, const void* in,
                         const void* influences, void* out, int vertexCount, const SkinStreamLayout& layout)
{
    // Rows follow bone counts 1, 2 and 4; columns follow the numeric values of SkinChannels, so
    // reordering that enum means reordering these entries.
    static const SkinGenericFunc kGeneric[3][3] = {
        {SkinGeneric<1, kSkinPosition>, SkinGeneric<1, kSkinPositionNormal>, SkinGeneric<1, kSkinPositionNormalTangent>},
        {SkinGeneric<2, kSkinPosition>, SkinGeneric<2, kSkinPositionNormal>, SkinGeneric<2, kSkinPositionNormalTangent>},
        {SkinGeneric<4, kSkinPosition>, SkinGeneric<4, kSkinPositionNormal>, SkinGeneric<4, kSkinPositionNormalTangent>},
    };
    // Maps 1, 2 and 4 to rows 0, 1 and 2; any other count, 3 included, becomes -1.
    const int row = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    if (row < 0)
        return;
    // channels is used directly as an index and must be one of the three enumerators.
    kGeneric[row][channels](bones, static_cast<const uint8_t*>(in), static_cast<const uint8_t*>(influences),
                            static_cast<uint8_t*>(out), vertexCount, layout);
}

SkinVerticesFunc GetSkinVerticesKernelSSE2(int bonesPerVertex, SkinChannels channels)
{
    // Has the same row and column order as the generic table, so both are indexed alike.
    static const SkinVerticesFunc kKernels[3][3] = {
        {SkinVertices1BoneP, SkinVertices1BonePN, SkinVertices1BonePNT},
        {SkinVertices2BonesP, SkinVertices2BonesPN, SkinVertices2BonesPNT},
        {SkinVertices4BonesP, SkinVertices4BonesPN, SkinVertices4BonesPNT},
    };
    const int row = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    return row < 0 ? nullptr : kKernels[row][channels];
}

bool CpuHasAVX2()
{
#if defined(__x86_64__) || defined(__i386__)
    // The processor is asked on the first call only; the static keeps the answer for later ones.
    static const bool s_HasAVX2 = __builtin_cpu_supports("avx2");
    return s_HasAVX2;
#else
    return false;
#endif
}

SkinVerticesFunc GetSkinVerticesKernel(int bonesPerVertex, SkinChannels channels)
{
    // Null here may mean an unavailable AVX2 form or an unsupported bone count. The SSE2 lookup
    // then settles it: a kernel in the first case, null in the second.
    if (SkinVerticesFunc avx2 = GetSkinVerticesKernelAVX2(bonesPerVertex, channels))
        return avx2;
    return GetSkinVerticesKernelSSE2(bonesPerVertex, channels);
}
