// Matrix, vertex-stream, sprite and skinning kernels against plain scalar loops
// written in the documented operation order: results must agree bit for bit.
#include <cstring>
#include <random>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Core/Math/SkinningKernels.h"
#include "Runtime/Core/Math/VertexKernels.h"
#include "tests/Runtime/Core/Math/MathTestUtilities.h"

namespace
{
// ---- scalar references --------------------------------------------------------------
void ScalarProduct(const float* a, const float* b, float* out)
{
    // Elements are column-major, so row r of column j sits at r + 4 * j. The parentheses fix the
    // order of the additions, because another order may round differently and break bit equality.
    // The local array lets out be the same memory as a or b.
    float r[16];
    for (int j = 0; j < 4; ++j)
        for (int row = 0; row < 4; ++row)
            r[row + 4 * j] =
                ((a[row] * b[4 * j] + a[4 + row] * b[4 * j + 1]) + a[8 + row] * b[4 * j + 2]) + a[12 + row] * b[4 * j + 3];
    std::memcpy(out, r, sizeof(r));
}

void ScalarPoint(const float* m, const float* p, float* out)
{
    // The sum starts from the translation and then adds x, y and z, an order the kernels must
    // share to match in bits. The bottom row is ignored. Since out is written row by row while p
    // is still being read, the two must not overlap.
    for (int row = 0; row < 3; ++row)
        out[row] = ((m[12 + row] + m[row] * p[0]) + m[4 + row] * p[1]) + m[8 + row] * p[2];
}

void ScalarDirection(const float* m, const float* d, float* out)
{
    // Leaves out the translation, so the sum starts with the x product, not with a zero. Here too
    // out must not overlap d.
    for (int row = 0; row < 3; ++row)
        out[row] = (m[row] * d[0] + m[4 + row] * d[1]) + m[8 + row] * d[2];
}

// Each test builds its own generator from a fixed seed, so its data does not depend on which other
// tests ran. Adding or reordering draws inside a test changes everything drawn after them.
class Random
{
public:
    explicit Random(unsigned seed)
        : m_Engine(seed)
    {
    }
    float Float(float lo = -4.0f, float hi = 4.0f) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    // Both ends are included, which is why callers pass boneCount - 1 as the upper limit.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_Engine); }
    // Fills all sixteen elements, so the bottom row is not 0, 0, 0, 1 and a kernel that wrongly
    // relies on an affine matrix can show up.
    Matrix4x4f Matrix()
    {
        Matrix4x4f m;
        for (float& v : m.m_Data)
            v = Float();
        return m;
    }
    // Writes whole floats only, so a remainder of bytes / 4 is left as it was, and data must be
    // aligned for float. Real float values keep random bit patterns such as NaN out of the
    // arithmetic.
    void Fill(void* data, size_t bytes)
    {
        float* f = static_cast<float*>(data);
        for (size_t i = 0; i < bytes / 4; ++i)
            f[i] = Float();
    }

private:
    std::mt19937 m_Engine;
};

// An output buffer with guard bytes after the records a kernel may write.
struct GuardedBuffer
{
    // Overruns are noticed up to this many bytes past the end. Writes before the start, or further
    // out, are not seen.
    static constexpr size_t kGuard = 64;
    std::vector<unsigned char> bytes;
    size_t size;
    // The payload is filled with 0xCD as well, so a record that a kernel skips keeps this pattern
    // and differs from the expected bytes.
    explicit GuardedBuffer(size_t n)
        : bytes(n + kGuard, 0xCD)
        , size(n)
    {
    }
    void* data() { return bytes.data(); }
    bool GuardIntact() const
    {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != 0xCD)
                return false;
        return true;
    }
};

// ---- matrices -------------------------------------------------------------------------
TEST(MatrixKernelsTest, ProductMatchesScalarLoopAndAllowsAliasing)
{
    Random random(1);
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f a = random.Matrix(), b = random.Matrix();
        float expected[16];
        ScalarProduct(a.m_Data, b.m_Data, expected);

        Matrix4x4f out;
        MultiplyMatrices4x4(a, b, out);
        EXPECT_TRUE(BitsEqual(out.m_Data, expected, 64));

        // The output is first the left operand and then the right one. A kernel that stored a
        // column before it had read all its inputs would spoil one of the two results.
        Matrix4x4f left = a, right = b;
        MultiplyMatrices4x4(left, b, left);
        MultiplyMatrices4x4(a, right, right);
        EXPECT_TRUE(BitsEqual(left.m_Data, expected, 64));
        EXPECT_TRUE(BitsEqual(right.m_Data, expected, 64));

        // The object is the left operand, so a *= b means a * b and not b * a.
        Matrix4x4f viaOperator = a;
        viaOperator *= b;
        EXPECT_TRUE(BitsEqual(viaOperator.m_Data, expected, 64));
    }
}

TEST(MatrixKernelsTest, ArrayProductsMatchScalarLoop)
{
    Random random(2);
    // The counts run through odd and even values on both sides of four, so a kernel that works in
    // groups also has its remainder handling tested.
    for (int count = 1; count <= 7; ++count)
    {
        // The outputs have one matrix more than count; it holds the sentinel that reveals a write
        // past the end.
        std::vector<Matrix4x4f> a(count), b(count), out(count + 1), withBase(count + 1);
        for (int i = 0; i < count; ++i)
        {
            a[i] = random.Matrix();
            b[i] = random.Matrix();
        }
        const Matrix4x4f base = random.Matrix();
        const Matrix4x4f sentinel = random.Matrix();
        out[count] = sentinel;
        withBase[count] = sentinel;

        MultiplyMatrixArray4x4(a.data(), b.data(), out.data(), count);
        MultiplyMatrixArrayWithBase4x4(base, a.data(), b.data(), withBase.data(), count);
        for (int i = 0; i < count; ++i)
        {
            float ab[16], baseAb[16];
            ScalarProduct(a[i].m_Data, b[i].m_Data, ab);
            // The base multiplies the finished product, base * (a * b). Rounded products are not
            // associative, so (base * a) * b could differ in the last bits.
            ScalarProduct(base.m_Data, ab, baseAb);
            EXPECT_TRUE(BitsEqual(out[i].m_Data, ab, 64));
            EXPECT_TRUE(BitsEqual(withBase[i].m_Data, baseAb, 64));
        }
        EXPECT_TRUE(BitsEqual(out[count].m_Data, sentinel.m_Data, 64));
        EXPECT_TRUE(BitsEqual(withBase[count].m_Data, sentinel.m_Data, 64));
    }
}

TEST(MatrixKernelsTest, TransposeAndCopy)
{
    Matrix4x4f m;
    // Sixteen different values make any misplaced element visible.
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = float(i);
    Matrix4x4f t;
    TransposeMatrix4x4(m, t);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.Get(r, c), m.Get(c, r));
    // The in-place call must give what the separate output gave, so no element may be overwritten
    // before its mirror partner has been read.
    TransposeMatrix4x4(m, m);
    EXPECT_TRUE(BitsEqual(m.m_Data, t.m_Data, 64));

    Matrix4x4f copy;
    CopyMatrix4x4(t, copy);
    EXPECT_TRUE(BitsEqual(copy.m_Data, t.m_Data, 64));
}

// ---- vertex streams -------------------------------------------------------------------------
struct StreamLayout
{
    // All three values are in bytes. The position at offset 0 and the normal at offset 12 are
    // fixed, so only the copied block and the tangent have offsets.
    int stride;
    int copyOffset;
    int tangentOffset;
};

TEST(VertexKernelsTest, EveryTableEntryMatchesScalarLoop)
{
    Random random(3);
    const StreamLayout layouts[] = {{64, 24, 48}, {68, 28, 52}, {48, 24, 32}};
    for (const StreamLayout& layout : layouts)
    {
        for (int entry = 0; entry < kTransformVerticesKernelCount; ++entry)
        {
            // Entries come in groups of six, one for each copied size from 0 to 20 bytes. Entry 14
            // gives family 14 / 6 = 2, with position, normal and tangent, and a copy of (14 % 6) *
            // 4 = 8 bytes.
            const int family = entry / 6;
            const int copySize = (entry % 6) * 4;
            // The copied block and the tangent must lie inside the stride. Otherwise the last
            // vertex would be read past the end of the input. With stride 68, a 20-byte copy at
            // offset 28 ends at 48 and fits.
            if (layout.copyOffset + copySize > layout.stride || (family == 2 && layout.tangentOffset + 16 > layout.stride))
                continue;
            // For entry 14 this is 12 + 12 + 8 + 16 = 48 bytes. Output records are packed,
            // whatever the input stride is.
            const int recordSize = 12 + (family >= 1 ? 12 : 0) + copySize + (family == 2 ? 16 : 0);

            for (int count : {1, 2, 5, 33})
            {
                std::vector<unsigned char> input(size_t(count) * layout.stride);
                random.Fill(input.data(), input.size());
                const Matrix4x4f m = random.Matrix();
                GuardedBuffer out(size_t(count) * recordSize);
                // The second argument points one past the last vertex, so the vertex count follows
                // from the distance and the stride. The copy and tangent pointers address the
                // first vertex's data and advance by the same stride.
                TransformVerticesKernelTable[entry](input.data(), input.data() + input.size(), input.data() + layout.copyOffset,
                                                    m, out.data(), layout.stride, input.data() + layout.tangentOffset);

                std::vector<unsigned char> expected(out.size);
                unsigned char* dst = expected.data();
                for (int v = 0; v < count; ++v)
                {
                    // Rebuilds each record in the order the kernels write it: position, normal,
                    // copied bytes, tangent.
                    const unsigned char* vertex = input.data() + size_t(v) * layout.stride;
                    float p[6], result[3];
                    std::memcpy(p, vertex, 24);
                    ScalarPoint(m.m_Data, p, result);
                    std::memcpy(dst, result, 12);
                    dst += 12;
                    if (family >= 1)
                    {
                        ScalarDirection(m.m_Data, p + 3, result);
                        std::memcpy(dst, result, 12);
                        dst += 12;
                    }
                    // These bytes are moved untouched, not treated as numbers; for the first entry
                    // of a family the size is 0 and nothing is copied.
                    std::memcpy(dst, vertex + layout.copyOffset, copySize);
                    dst += copySize;
                    if (family == 2)
                    {
                        float t[4];
                        std::memcpy(t, vertex + layout.tangentOffset, 16);
                        ScalarDirection(m.m_Data, t, result);
                        std::memcpy(dst, result, 12);
                        // Only x, y and z of the tangent are rotated and scaled; w goes through
                        // unchanged.
                        std::memcpy(dst + 12, &t[3], 4);
                        dst += 16;
                    }
                }
                EXPECT_TRUE(BitsEqual(out.bytes.data(), expected.data(), out.size)) << "entry " << entry << " count " << count;
                EXPECT_TRUE(out.GuardIntact()) << "entry " << entry;
            }
        }
    }
}

TEST(VertexKernelsTest, RecordSizesForStride32AndCopy8)
{
    // Position, normal, then 8 bytes of texture coordinates: 32 bytes per vertex.
    const float vertices[2][8] = {{1, 2, 3, 0, 0, 1, 0.25f, 0.75f}, {4, 5, 6, 1, 0, 0, 0.5f, 0.5f}};
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 0, 0));
    GuardedBuffer p(2 * 20), pn(2 * 32);
    // Adding 2 to a family's first entry selects the 8-byte copy, giving records of 12 + 8 = 20
    // bytes here and 32 with the normal. Neither family has a tangent, so that pointer is null.
    TransformVerticesKernelTable[kTransformVerticesP + 2](vertices, vertices + 2, &vertices[0][6], m, p.data(), 32, nullptr);
    TransformVerticesKernelTable[kTransformVerticesPN + 2](vertices, vertices + 2, &vertices[0][6], m, pn.data(), 32, nullptr);
    const float expectedP[10] = {11, 2, 3, 0.25f, 0.75f, 14, 5, 6, 0.5f, 0.5f};
    // The translation moves position x from 1 to 11 but leaves the normals as they were.
    const float expectedPN[16] = {11, 2, 3, 0, 0, 1, 0.25f, 0.75f, 14, 5, 6, 1, 0, 0, 0.5f, 0.5f};
    EXPECT_TRUE(BitsEqual(p.data(), expectedP, sizeof(expectedP)));
    EXPECT_TRUE(BitsEqual(pn.data(), expectedPN, sizeof(expectedPN)));
    EXPECT_TRUE(p.GuardIntact());
    EXPECT_TRUE(pn.GuardIntact());
}

TEST(VertexKernelsTest, TangentKeepsWAndNormalsAreNotRenormalised)
{
    const float vertex[10] = {0, 0, 0, 0, 1, 0, 1, 0, 0, -1}; // position, normal, tangent
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 3, 4));
    float out[10];
    // The family's first entry copies nothing, so the copy pointer may be null. Records are 12 +
    // 12 + 16 = 40 bytes, which fills out exactly.
    TransformVerticesKernelTable[kTransformVerticesPNT](vertex, vertex + 10, nullptr, m, out, 40, vertex + 6);
    // The normal goes through the matrix itself: y becomes 1 * 3 = 3. Renormalising would give 1,
    // and an inverse transpose would give 1/3.
    EXPECT_EQ(out[4], 3.0f);  // normal y scaled
    EXPECT_EQ(out[6], 2.0f);  // tangent x scaled
    EXPECT_EQ(out[9], -1.0f); // tangent w kept
}

TEST(VertexKernelsTest, SpriteVertices)
{
    Random random(4);
    const int count = 6;
    // Each input vertex is five floats, a position followed by two texture coordinates.
    std::vector<float> input(count * 5);
    random.Fill(input.data(), input.size() * 4);
    const ColorRGBA32 color(10, 20, 30, 40);
    const uint32_t packed = color.GetPacked();

    for (bool identity : {true, false})
    {
        Matrix4x4f m;
        if (!identity)
            m = random.Matrix();
        // Records hold position, colour and texture coordinates in 12 + 4 + 8 = 24 bytes. A normal
        // adds 12 to make 36, and a tangent adds 16 to make 52.
        GuardedBuffer p(count * 24), pn(count * 36), pnt(count * 52);
        BuildSpriteVerticesP(input.data(), input.data() + input.size(), m, p.data(), color);
        BuildSpriteVerticesPN(input.data(), input.data() + input.size(), m, pn.data(), color);
        BuildSpriteVerticesPNT(input.data(), input.data() + input.size(), m, pnt.data(), color);
        EXPECT_TRUE(p.GuardIntact());
        EXPECT_TRUE(pn.GuardIntact());
        EXPECT_TRUE(pnt.GuardIntact());

        // Every sprite vertex shares one normal, the negated third column of the matrix, and one
        // tangent, the first column with w = -1. Neither is normalised, so a scaled matrix gives
        // vectors that are not of unit length.
        const float normal[3] = {-m.m_Data[8], -m.m_Data[9], -m.m_Data[10]};
        const float tangent[4] = {m.m_Data[0], m.m_Data[1], m.m_Data[2], -1.0f};
        for (int v = 0; v < count; ++v)
        {
            const float* in = &input[v * 5];
            float position[3];
            ScalarPoint(m.m_Data, in, position);
            const unsigned char* recP = p.bytes.data() + v * 24;
            const unsigned char* recPN = pn.bytes.data() + v * 36;
            const unsigned char* recPNT = pnt.bytes.data() + v * 52;
            EXPECT_TRUE(BitsEqual(recP, position, 12));
            EXPECT_TRUE(BitsEqual(recP + 12, &packed, 4));
            EXPECT_TRUE(BitsEqual(recP + 16, in + 3, 8));
            EXPECT_TRUE(BitsEqual(recPN, position, 12));
            EXPECT_TRUE(BitsEqual(recPN + 12, normal, 12));
            EXPECT_TRUE(BitsEqual(recPN + 24, &packed, 4));
            EXPECT_TRUE(BitsEqual(recPN + 28, in + 3, 8));
            // The tangent is appended at the end, so the first 36 bytes must equal the record just
            // checked.
            EXPECT_TRUE(BitsEqual(recPNT, recPN, 36));
            EXPECT_TRUE(BitsEqual(recPNT + 36, tangent, 16));
        }
        if (identity)
        {
            float n[3], t[4];
            std::memcpy(n, pn.bytes.data() + 12, 12);
            std::memcpy(t, pnt.bytes.data() + 36, 16);
            // Negating a zero element gives -0.0, which equals 0.0 by value but not by bits; these
            // checks therefore compare values.
            EXPECT_EQ(n[0], 0.0f);
            EXPECT_EQ(n[1], 0.0f);
            EXPECT_EQ(n[2], -1.0f);
            EXPECT_EQ(t[0], 1.0f);
            EXPECT_EQ(t[3], -1.0f);
        }
    }
}

// ---- skinning -------------------------------------------------------------------------------
struct SkinCase
{
    // The bone count also decides which influence array the kernel expects. The record size is in
    // bytes and holds for both input and output, since these kernels read and write packed
    // vertices.
    int bones;
    int recordSize;
    SkinVerticesFunc kernel;
};

const SkinCase kSkinCases[] = {
    {1, 12, SkinVertices1BoneP},  {1, 24, SkinVertices1BonePN},  {1, 40, SkinVertices1BonePNT},
    {2, 12, SkinVertices2BonesP}, {2, 24, SkinVertices2BonesPN}, {2, 40, SkinVertices2BonesPNT},
    {4, 12, SkinVertices4BonesP}, {4, 24, SkinVertices4BonesPN}, {4, 40, SkinVertices4BonesPNT},
};

TEST(SkinningKernelsTest, EveryKernelMatchesScalarLoop)
{
    Random random(5);
    const int boneCount = 9;
    std::vector<Matrix4x4f> bones(boneCount);
    for (Matrix4x4f& b : bones)
        b = random.Matrix();

    for (const SkinCase& c : kSkinCases)
    {
        for (int count : {1, 3, 17})
        {
            const int floats = c.recordSize / 4;
            std::vector<float> input(size_t(count) * floats);
            random.Fill(input.data(), input.size() * 4);
            std::vector<int32_t> single(count);
            std::vector<BoneWeights2> two(count);
            std::vector<BoneWeights4> four(count);
            for (int v = 0; v < count; ++v)
            {
                single[v] = random.Int(0, boneCount - 1);
                for (int k = 0; k < 2; ++k)
                {
                    // The weights are independent and seldom sum to 1, so a kernel that normalised
                    // them would not match.
                    two[v].weight[k] = random.Float(0, 1);
                    two[v].boneIndex[k] = random.Int(0, boneCount - 1);
                }
                for (int k = 0; k < 4; ++k)
                {
                    four[v].weight[k] = random.Float(0, 1);
                    four[v].boneIndex[k] = random.Int(0, boneCount - 1);
                }
            }
            // The kernel receives an untyped pointer and reads it by its own bone count, so this
            // choice must agree with c.bones. A wrong array would be read as the wrong indices and
            // weights.
            const void* influences = c.bones == 1   ? static_cast<const void*>(single.data())
                                     : c.bones == 2 ? static_cast<const void*>(two.data())
                                                    : static_cast<const void*>(four.data());

            GuardedBuffer out(input.size() * 4);
            c.kernel(bones.data(), input.data(), input.data() + input.size(), influences, out.data());
            EXPECT_TRUE(out.GuardIntact());

            std::vector<float> expected(input.size());
            for (int v = 0; v < count; ++v)
            {
                float blended[16];
                if (c.bones == 1)
                {
                    // With one bone there is no weight at all; the matrix is used exactly as
                    // stored.
                    std::memcpy(blended, bones[single[v]].m_Data, 64);
                }
                else
                {
                    const float* weights = c.bones == 2 ? two[v].weight : four[v].weight;
                    const int32_t* indices = c.bones == 2 ? two[v].boneIndex : four[v].boneIndex;
                    for (int e = 0; e < 16; ++e)
                    {
                        // The matrices are blended first and the vertex is transformed once by the
                        // result. Transforming by each bone and blending the points would round
                        // differently. The sum starts from the first product and adds the others
                        // in index order.
                        float sum = bones[indices[0]].m_Data[e] * weights[0];
                        for (int k = 1; k < c.bones; ++k)
                            sum = sum + bones[indices[k]].m_Data[e] * weights[k];
                        blended[e] = sum;
                    }
                }
                const float* in = &input[size_t(v) * floats];
                float* o = &expected[size_t(v) * floats];
                ScalarPoint(blended, in, o);
                if (floats >= 6)
                    ScalarDirection(blended, in + 3, o + 3);
                if (floats == 10)
                {
                    ScalarDirection(blended, in + 6, o + 6);
                    // The tangent's w is carried over and takes no part in the blend.
                    o[9] = in[9];
                }
            }
            EXPECT_TRUE(BitsEqual(out.bytes.data(), expected.data(), out.size)) << c.bones << " bones, record " << c.recordSize;
        }
    }
}

TEST(SkinningKernelsTest, WeightsAreUsedAsGiven)
{
    Matrix4x4f bones[2];
    bones[0].SetTranslate(Vector3f(4, 0, 0));
    bones[1].SetIdentity();
    const float point[3] = {1, 2, 3};
    // The blended matrix has an x translation of 0.25 * 4 = 1 and an unscaled diagonal, so x
    // becomes 1 + 1 = 2 while y and z stay the same.
    BoneWeights2 influence = {{0.25f, 0.75f}, {0, 1}};
    float out[3];
    SkinVertices2BonesP(bones, point, point + 3, &influence, out);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_EQ(out[2], 3.0f);

    influence = BoneWeights2{{0.5f, 0.5f}, {1, 1}};
    // Two identity entries at 0.25 give a diagonal of 0.5. The zero weights cancel bone 0's
    // translation of 4, so x is 0.5 and z is 1.5.
    const BoneWeights4 half4 = {{0.25f, 0.25f, 0.0f, 0.0f}, {1, 1, 0, 0}};
    SkinVertices4BonesP(bones, point, point + 3, &half4, out);
    EXPECT_EQ(out[0], 0.5f); // weights summing to 0.5 halve the point
    EXPECT_EQ(out[2], 1.5f);
}
}

// The generic routine (any stride), the SSE2 and the AVX2 forms multiply and add
// in one order, so the stated tolerance between them is zero: equal bits.
TEST(SkinningKernelsTest, GenericSSE2AndAVX2FormsGiveEqualBits)
{
    Random random(11);
    const int boneCount = 7;
    std::vector<Matrix4x4f> bones(boneCount);
    for (Matrix4x4f& b : bones)
        b = random.Matrix();
    const int count = 33;
    std::vector<int32_t> single(count);
    std::vector<BoneWeights2> two(count);
    std::vector<BoneWeights4> four(count);
    for (int v = 0; v < count; ++v)
    {
        single[v] = random.Int(0, boneCount - 1);
        // Braced initialisers are evaluated from left to right, so the order of the random draws
        // is fixed even within this one expression.
        two[v] =
            BoneWeights2{{random.Float(0, 1), random.Float(0, 1)}, {random.Int(0, boneCount - 1), random.Int(0, boneCount - 1)}};
        for (int k = 0; k < 4; ++k)
        {
            four[v].weight[k] = random.Float(0, 1);
            four[v].boneIndex[k] = random.Int(0, boneCount - 1);
        }
    }
    for (int bonesPerVertex : {1, 2, 4})
    {
        const void* influences = bonesPerVertex == 1   ? static_cast<const void*>(single.data())
                                 : bonesPerVertex == 2 ? static_cast<const void*>(two.data())
                                                       : static_cast<const void*>(four.data());
        for (SkinChannels channels : {kSkinPosition, kSkinPositionNormal, kSkinPositionNormalTangent})
        {
            const int packed = channels == kSkinPosition ? 12 : channels == kSkinPositionNormal ? 24 : 40;
            std::vector<float> input(size_t(count) * packed / 4);
            random.Fill(input.data(), input.size() * 4);
            std::vector<float> sse(input.size()), avx(input.size()), generic(input.size());
            // This kernel is called without a null check, so it must exist for each combination in
            // these loops. It gives the reference bits for the other forms.
            GetSkinVerticesKernelSSE2(bonesPerVertex, channels)(bones.data(), input.data(), input.data() + input.size(),
                                                                influences, sse.data());
            SkinStreamLayout layout;
            // The normal and tangent offsets keep their defaults, which have to describe the same
            // packed record for the results to agree.
            layout.inStride = layout.outStride = packed;
            // The generic form takes a vertex count, where the kernels take an end pointer.
            SkinVerticesGeneric(bonesPerVertex, channels, bones.data(), input.data(), influences, generic.data(), count, layout);
            EXPECT_TRUE(BitsEqual(sse.data(), generic.data(), sse.size() * 4)) << bonesPerVertex << " " << channels;
            // The getter may return null, in which case there is no AVX2 form to compare and the
            // block is skipped.
            if (SkinVerticesFunc avx2 = GetSkinVerticesKernelAVX2(bonesPerVertex, channels))
            {
                GuardedBuffer out(input.size() * 4);
                avx2(bones.data(), input.data(), input.data() + input.size(), influences, out.data());
                EXPECT_TRUE(out.GuardIntact());
                EXPECT_TRUE(BitsEqual(sse.data(), out.data(), sse.size() * 4)) << bonesPerVertex << " " << channels;
            }
            // Compares two truth values. With AVX2 the selector must return the AVX2 kernel;
            // without it, the selector must return something different, so a null from both
            // getters would fail.
            EXPECT_EQ(GetSkinVerticesKernel(bonesPerVertex, channels) == GetSkinVerticesKernelAVX2(bonesPerVertex, channels),
                      CpuHasAVX2());

            // A wider stride with the channels elsewhere gives the same values and
            // leaves the bytes between them alone.
            const int stride = 52;
            // In each 52-byte record the position takes bytes 0 to 11, the normal 16 to 27 and the
            // tangent 32 to 47. Bytes 12 to 15, 28 to 31 and 48 to 51 belong to no channel.
            SkinStreamLayout wide;
            wide.inStride = wide.outStride = stride;
            wide.normalOffset = 16;
            wide.tangentOffset = 32;
            // The input gaps are 0 and the output starts as 0xAB, so copying whole records would
            // overwrite the marker bytes and be noticed.
            std::vector<uint8_t> in(size_t(count) * stride, 0), out(size_t(count) * stride, 0xAB);
            for (int v = 0; v < count; ++v)
            {
                const uint8_t* src = reinterpret_cast<const uint8_t*>(input.data()) + size_t(v) * packed;
                std::memcpy(&in[size_t(v) * stride], src, 12);
                if (channels != kSkinPosition)
                    std::memcpy(&in[size_t(v) * stride + 16], src + 12, 12);
                if (channels == kSkinPositionNormalTangent)
                    std::memcpy(&in[size_t(v) * stride + 32], src + 24, 16);
            }
            SkinVerticesGeneric(bonesPerVertex, channels, bones.data(), in.data(), influences, out.data(), count, wide);
            for (int v = 0; v < count; ++v)
            {
                // The expected values come from the packed output, where the normal is at 12 and
                // the tangent at 24, against 16 and 32 in the wide record.
                const uint8_t* expected = reinterpret_cast<const uint8_t*>(sse.data()) + size_t(v) * packed;
                const uint8_t* got = &out[size_t(v) * stride];
                EXPECT_TRUE(BitsEqual(got, expected, 12));
                EXPECT_EQ(got[12], 0xAB);
                if (channels != kSkinPosition)
                {
                    EXPECT_TRUE(BitsEqual(got + 16, expected + 12, 12));
                }
                if (channels == kSkinPositionNormalTangent)
                {
                    EXPECT_TRUE(BitsEqual(got + 32, expected + 24, 16));
                }
                // The last byte of the record lies after every channel, so it catches a store that
                // runs on past the tangent.
                EXPECT_EQ(got[stride - 1], 0xAB);
            }
        }
    }
    // Only 1, 2 and 4 bones are used above; for 3 the selector answers null rather than a near
    // match, so callers must check.
    EXPECT_EQ(GetSkinVerticesKernel(3, kSkinPosition), nullptr);
}
