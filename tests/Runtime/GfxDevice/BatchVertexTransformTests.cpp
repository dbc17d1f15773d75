// Batch vertex transform: the kernel dispatch against the reference loop for
// every channel combination, and the normal matrix's scale handling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/BatchVertexTransform.h"

namespace
{
// Bit c - 1 stands for channel c of Interleaved. Position is channel 0 and has no bit, because it
// is present in each vertex.
enum Channel
{
    kNormal = 1,
    kColor = 2,
    kUV0 = 4,
    kUV1 = 8,
    kTangent = 16,
};

// n vertices interleaved in channel order (position, normal, colour, uv0, uv1,
// tangent), holding only the channels of mask, plus a byte of padding.
struct Interleaved
{
    std::vector<uint8_t> bytes;
    int stride = 0;
    // Byte offset of each channel within a vertex, or -1 when the mask leaves it out.
    int offsets[6] = {};
    // These point into bytes. Moving the struct keeps the buffer and so the pointers, but a copy
    // would still refer to the first struct's buffer.
    VertexChannelSource channels[6];
};

// Lays out the present channels one after another and then writes their values. With mask kUV0,
// position is at 0, uv0 at 12, and the stride is 20 + 4 = 24.
Interleaved MakeVertices(int n, unsigned mask)
{
    static const int kSizes[6] = {12, 12, 4, 8, 8, 16};
    Interleaved v;
    for (int c = 0; c < 6; ++c)
    {
        v.offsets[c] = -1;
        if (c == 0 || (mask & (1u << (c - 1))))
        {
            v.offsets[c] = v.stride;
            v.stride += kSizes[c];
        }
    }
    // The padding makes the source stride differ from OutputStride, so code that mixes up the two
    // strides gives wrong results.
    v.stride += 4;
    v.bytes.resize(size_t(n) * v.stride);
    // A byte pattern that varies along the buffer. The float channels are overwritten below, while
    // colour and padding keep the pattern.
    for (size_t i = 0; i < v.bytes.size(); ++i)
        v.bytes[i] = uint8_t(i * 7);
    for (int i = 0; i < n; ++i)
    {
        uint8_t* vertex = &v.bytes[size_t(i) * v.stride];
        const float position[3] = {float(i) - 2.0f, 0.5f * float(i), 3.0f - float(i)};
        const float normal[3] = {0.0f, 0.6f, 0.8f};
        const float uv[2] = {0.25f * float(i), 1.0f - 0.1f * float(i)};
        const float tangent[4] = {1.0f, 0.0f, 0.0f, (i & 1) ? 1.0f : -1.0f};
        std::memcpy(vertex, position, 12);
        if (v.offsets[1] >= 0)
            std::memcpy(vertex + v.offsets[1], normal, 12);
        if (v.offsets[3] >= 0)
            std::memcpy(vertex + v.offsets[3], uv, 8);
        if (v.offsets[4] >= 0)
            std::memcpy(vertex + v.offsets[4], uv, 8);
        if (v.offsets[5] >= 0)
            std::memcpy(vertex + v.offsets[5], tangent, 16);
    }
    // Pointers are taken once bytes has its final size, since a later resize could move the
    // buffer. Absent channels keep their default source.
    for (int c = 0; c < 6; ++c)
        if (v.offsets[c] >= 0)
            v.channels[c] = {v.bytes.data() + v.offsets[c], v.stride};
    return v;
}

int OutputStride(unsigned mask)
{
    return 12 + ((mask & kNormal) ? 12 : 0) + ((mask & kColor) ? 4 : 0) + ((mask & kUV0) ? 8 : 0) + ((mask & kUV1) ? 8 : 0) +
           ((mask & kTangent) ? 16 : 0);
}

// Rotates by 0.7 radians about y; the quaternion takes the sine and cosine of half that angle.
Matrix4x4f RotatedScaled(const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.0f, -2.0f, 0.5f), Quaternionf(0.0f, std::sin(0.35f), 0.0f, std::cos(0.35f)), scale);
    return m;
}

// The output starts at -99, so a float that one path writes and the other skips shows up as a
// difference.
std::vector<float> Transform(const Interleaved& v, const Matrix4x4f& m, int n, unsigned mask, bool fast)
{
    std::vector<float> out(size_t(n) * OutputStride(mask) / 4, -99.0f);
    const VertexChannelSource* c = v.channels;
    if (fast)
        TransformVerticesForBatch(c[0], c[1], c[2], c[3], c[4], c[5], out.data(), m, n, false);
    else
        TransformVerticesGeneric(c[0], c[1], c[2], c[3], c[4], c[5], out.data(), m, n);
    return out;
}

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
}

TEST(BatchVertexTransform, KernelsMatchTheReferenceForEveryChannelCombination)
{
    // An odd count, so a kernel that handles vertices in pairs or fours would have some left over.
    const int n = 9;
    for (const Vector3f& scale : {Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(2, 1, 0.5f)})
    {
        const Matrix4x4f m = RotatedScaled(scale);
        // Five optional channels give 2^5 = 32 masks, from position alone to the full set.
        for (unsigned mask = 0; mask < 32; ++mask)
        {
            SCOPED_TRACE(mask);
            const Interleaved v = MakeVertices(n, mask);
            const std::vector<float> fast = Transform(v, m, n, mask, true);
            const std::vector<float> reference = Transform(v, m, n, mask, false);
            ASSERT_EQ(fast.size(), reference.size());
            for (size_t i = 0; i < fast.size(); ++i)
            {
                uint32_t a, b;
                std::memcpy(&a, &fast[i], 4);
                std::memcpy(&b, &reference[i], 4);
                // Equal bits pass without a float comparison. Colour words are raw bytes that may
                // form a NaN, which EXPECT_NEAR would reject even when both sides hold the same
                // one.
                if (a != b)
                {
                    EXPECT_NEAR(fast[i], reference[i], 1e-5f) << "word " << i;
                }
            }
        }
    }
}

TEST(BatchVertexTransform, OutputHoldsOnlyThePresentChannels)
{
    const Interleaved v = MakeVertices(2, kUV0);
    EXPECT_EQ(OutputStride(kUV0), 20);
    // Two vertices of 20 bytes fill 40, and the 41st byte is a guard against writing past the end.
    std::vector<uint8_t> out(41, 0xEE);
    const VertexChannelSource* c = v.channels;
    TransformVerticesForBatch(c[0], c[1], c[2], c[3], c[4], c[5], out.data(), Matrix4x4f(), 2, false);
    // Compares the second vertex's uv0: output byte 20 + 12 = 32 against source byte 24 + 12 = 36.
    EXPECT_EQ(std::memcmp(out.data() + 20 + 12, v.bytes.data() + v.stride + v.offsets[3], 8), 0);
    EXPECT_EQ(out[40], 0xEE);
}

TEST(BatchVertexTransform, NormalsAreScaledByTheFirstColumnOnly)
{
    struct Case
    {
        Vector3f scale;
        float normalLength; // of the unit normal (0, 0.6, 0.8) afterwards
    };
    // Column 0 of length 2 divides everything by 2; (2, 1, 1) leaves y and z halved.
    const Case cases[] = {{Vector3f(2, 2, 2), 1.0f}, {Vector3f(2, 1, 1), 0.5f}, {Vector3f(1e-7f, 1, 1), 1.0f}};
    // In the last case, dividing by a length of 1e-7 would blow the normal up. The expected length
    // of 1 shows that so short a column does not scale it.
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.scale.x);
        Matrix4x4f m;
        m.SetScale(test.scale);
        const Interleaved v = MakeVertices(3, kNormal);
        for (bool fast : {false, true})
        {
            const std::vector<float> out = Transform(v, m, 3, kNormal, fast);
            // Floats 0 to 2 are the first vertex's position, so its normal starts at float 3.
            EXPECT_NEAR(Length3(&out[3]), test.normalLength, 1e-6f);
        }
    }
}

TEST(BatchVertexTransform, GappedCopyChannelsAndSplitStreamsTakeTheReferenceLoop)
{
    // Colour and uv1 without uv0 cannot be one copied block.
    const Interleaved v = MakeVertices(4, kColor | kUV1 | kNormal);
    const Matrix4x4f m = RotatedScaled(Vector3f(1.5f, 1.5f, 1.5f));
    const std::vector<float> fast = Transform(v, m, 4, kColor | kUV1 | kNormal, true);
    EXPECT_EQ(fast, Transform(v, m, 4, kColor | kUV1 | kNormal, false));

    // The same channels taken from separate arrays (not interleaved).
    const VertexChannelSource* c = v.channels;
    // Packs uv1 with a stride of 8 while the other channels keep the interleaved stride of 40. The
    // values are the same, so the result must equal the interleaved one exactly.
    std::vector<uint8_t> uv1(4 * 8);
    for (int i = 0; i < 4; ++i)
        std::memcpy(&uv1[size_t(i) * 8], v.bytes.data() + size_t(i) * v.stride + v.offsets[4], 8);
    std::vector<float> split(fast.size());
    TransformVerticesForBatch(c[0], c[1], c[2], c[3], {uv1.data(), 8}, c[5], split.data(), m, 4, true);
    EXPECT_EQ(split, fast);
}

TEST(BatchVertexTransform, StridedVerticesTransformTheirLeadingChannels)
{
    const Interleaved v = MakeVertices(5, kNormal | kTangent);
    const Matrix4x4f m = RotatedScaled(Vector3f(1, 1, 1));
    // Room for exactly five packed records of ten floats. The input is 5 * 44 + 3 = 223 bytes, so
    // rounding the vertex count up to six would write past this buffer.
    std::vector<float> out(5 * 10);
    // A partial vertex at the end is left alone.
    TransformStridedVertices(out.data(), m, size_t(v.stride) * 5 + 3, v.bytes.data(), v.stride, true, true);
    const std::vector<float> reference = Transform(v, m, 5, kNormal | kTangent, false);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], reference[i], 1e-5f) << i;
}
