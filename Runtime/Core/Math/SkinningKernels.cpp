// Skinning kernels. The blended matrix is accumulated bone by bone in index order
// (multiply, then add), and vertices are transformed as the vertex kernels do.
#include "Runtime/Core/Math/SkinningKernels.h"

#include <cstring>
#include "Runtime/Core/Math/internal/Float4.h"

using namespace math_simd;

namespace
{
enum Channels
{
    kChannelsP = 12,
    kChannelsPN = 24,
    kChannelsPNT = 40,
};

inline Columns ScaledColumns(const Matrix4x4f& m, float4 w)
{
    const Columns c = LoadColumns(m.m_Data);
    return Columns{ Mul(c.c0, w), Mul(c.c1, w), Mul(c.c2, w), Mul(c.c3, w) };
}

inline void AddScaledColumns(Columns& sum, const Matrix4x4f& m, float4 w)
{
    const Columns c = LoadColumns(m.m_Data);
    sum.c0 = Add(sum.c0, Mul(c.c0, w));
    sum.c1 = Add(sum.c1, Mul(c.c1, w));
    sum.c2 = Add(sum.c2, Mul(c.c2, w));
    sum.c3 = Add(sum.c3, Mul(c.c3, w));
}

template<int bones>
struct Influence;

template<>
struct Influence<1>
{
    typedef int32_t Record;
    static Columns Blend(const Matrix4x4f* matrices, const Record& r) { return LoadColumns(matrices[r].m_Data); }
    static int NextIndex(const Record& r) { return r; }
};

template<>
struct Influence<2>
{
    typedef BoneWeights2 Record;
    static Columns Blend(const Matrix4x4f* matrices, const Record& r)
    {
        Columns b = ScaledColumns(matrices[r.boneIndex[0]], Splat(r.weight[0]));
        AddScaledColumns(b, matrices[r.boneIndex[1]], Splat(r.weight[1]));
        return b;
    }
    static int NextIndex(const Record& r) { return r.boneIndex[0]; }
};

template<>
struct Influence<4>
{
    typedef BoneWeights4 Record;
    static Columns Blend(const Matrix4x4f* matrices, const Record& r)
    {
        Columns b = ScaledColumns(matrices[r.boneIndex[0]], Splat(r.weight[0]));
        AddScaledColumns(b, matrices[r.boneIndex[1]], Splat(r.weight[1]));
        AddScaledColumns(b, matrices[r.boneIndex[2]], Splat(r.weight[2]));
        AddScaledColumns(b, matrices[r.boneIndex[3]], Splat(r.weight[3]));
        return b;
    }
    static int NextIndex(const Record& r) { return r.boneIndex[0]; }
};

template<int bones, Channels channels>
void Skin(const Matrix4x4f* matrices, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    typedef Influence<bones> Traits;
    typedef typename Traits::Record Record;
    const char* in = static_cast<const char*>(inBegin);
    const char* end = static_cast<const char*>(inEnd);
    const Record* influence = static_cast<const Record*>(influences);
    char* dst = static_cast<char*>(out);

    do
    {
        Prefetch(in + 256);
        const Columns b = Traits::Blend(matrices, *influence);
        ++influence;
        // The next vertex's first bone is fetched while this one is transformed.
        if (in + channels != end)
            Prefetch(&matrices[Traits::NextIndex(*influence)]);

        float v[10];
        std::memcpy(v, in, channels);
        Store3(reinterpret_cast<float*>(dst), TransformPoint(b, v[0], v[1], v[2]));
        if (channels != kChannelsP)
            Store3(reinterpret_cast<float*>(dst + 12), TransformDirection(b, v[3], v[4], v[5]));
        if (channels == kChannelsPNT)
        {
            Store3(reinterpret_cast<float*>(dst + 24), TransformDirection(b, v[6], v[7], v[8]));
            std::memcpy(dst + 36, &v[9], 4);
        }
        in += channels;
        dst += channels;
    } while (in != end);
}
}

void SkinVertices1BoneP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out) { Skin<1, kChannelsP>(bones, inBegin, inEnd, influences, out); }
void SkinVertices1BonePN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out) { Skin<1, kChannelsPN>(bones, inBegin, inEnd, influences, out); }
void SkinVertices1BonePNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out) { Skin<1, kChannelsPNT>(bones, inBegin, inEnd, influences, out); }
void SkinVertices2BonesP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out) { Skin<2, kChannelsP>(bones, inBegin, inEnd, influences, out); }
void SkinVertices2BonesPN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out) { Skin<2, kChannelsPN>(bones, inBegin, inEnd, influences, out); }
void SkinVertices2BonesPNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out) { Skin<2, kChannelsPNT>(bones, inBegin, inEnd, influences, out); }
void SkinVertices4BonesP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out) { Skin<4, kChannelsP>(bones, inBegin, inEnd, influences, out); }
void SkinVertices4BonesPN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out) { Skin<4, kChannelsPN>(bones, inBegin, inEnd, influences, out); }
void SkinVertices4BonesPNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out) { Skin<4, kChannelsPNT>(bones, inBegin, inEnd, influences, out); }
