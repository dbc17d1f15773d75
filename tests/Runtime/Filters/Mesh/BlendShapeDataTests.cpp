// Blend-shape channels: lookups by position, name and hash, validation, and the
// weighted application of one- and many-frame channels to a vertex stream.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Filters/Mesh/BlendShapeData.h"

namespace
{
// Builds small blend-shape sets with known deltas, applies them to a zeroed vertex stream and
// compares the sums. MakeChannels fills the parallel lists of channels, shapes, vertices and full
// weights, and Apply describes an array of this struct to ApplyBlendShapes as raw bytes with
// stride and offsets. Since the start values are zero, the result is the weighted delta itself.
// Some tests then damage the lists to check validation and how bad ranges are handled.
struct Vertex
{
    Vector3f position;
    Vector3f normal;
    float tangent[4];
};

// One delta per frame, on vertex 1: position (d, 0, 0), normal (0, d, 0), tangent (0, 0, d).
BlendShapeData MakeChannels(const std::vector<std::vector<float>>& channelFrames, bool withTangents = true)
{
    BlendShapeData data;
    int frame = 0;
    for (size_t c = 0; c < channelFrames.size(); ++c)
    {
        MeshBlendShapeChannel channel;
        channel.name = "shape" + std::to_string(c);
        channel.nameHash = ComputeBlendShapeNameHash(channel.name.c_str());
        // Frames are numbered across all channels: {{100}, {50, 100}} gives channel 1 a frameIndex
        // of 1, a frameCount of 2 and the deltas 2 and 3.
        channel.frameIndex = frame;
        channel.frameCount = int(channelFrames[c].size());
        data.channels.push_back(channel);
        for (size_t f = 0; f < channelFrames[c].size(); ++f, ++frame)
        {
            const float d = float(frame + 1);
            BlendShapeVertex delta;
            delta.vertex = Vector3f(d, 0, 0);
            delta.normal = Vector3f(0, d, 0);
            delta.tangent = Vector3f(0, 0, d);
            delta.index = 1;
            // The shape records the current size of the vertex list as its start, so it must be
            // pushed before its delta.
            data.shapes.push_back(MeshBlendShape{uint32_t(data.vertices.size()), 1, true, withTangents});
            data.vertices.push_back(delta);
            data.fullWeights.push_back(channelFrames[c][f]);
        }
    }
    return data;
}

// Applies to two zero vertices with normals and tangents; returns vertex 1.
Vertex Apply(const BlendShapeData& data, const std::vector<float>& weights)
{
    Vertex vertices[2] = {};
    BlendShapeTarget target;
    target.vertices = reinterpret_cast<uint8_t*>(vertices);
    target.stride = sizeof(Vertex);
    target.vertexCount = 2;
    target.hasNormals = true;
    target.hasTangents = true;
    target.normalOffset = offsetof(Vertex, normal);
    target.tangentOffset = offsetof(Vertex, tangent);
    ApplyBlendShapes(data, weights.data(), int(weights.size()), target);
    // No delta names vertex 0, so any change there would mean a wrong index or stride.
    EXPECT_EQ(vertices[0].position, Vector3f(0, 0, 0));
    return vertices[1];
}

TEST(BlendShapeDataTest, LookupsByPositionNameAndHash)
{
    BlendShapeData data = MakeChannels({{100}, {100}, {100}});
    // Only the name changes; nameHash keeps its old value, so channel 2 is a duplicate by name
    // alone.
    data.channels[2].name = "shape0";
    EXPECT_STREQ(data.GetChannelName(1), "shape1");
    EXPECT_STREQ(data.GetChannelName(3), "");
    EXPECT_STREQ(data.GetChannelName(-1), "");
    // The same name twice: the lower index.
    EXPECT_EQ(data.GetChannelIndex("shape0"), 0);
    EXPECT_EQ(data.GetChannelIndex("Shape1"), -1);
    EXPECT_EQ(data.GetChannelIndexByHash(ComputeBlendShapeNameHash("shape1")), 1);
    EXPECT_EQ(data.GetChannelIndexByHash(0x12345678u), -1);
    // The standard CRC-32 check value.
    EXPECT_EQ(ComputeBlendShapeNameHash("123456789"), 0xCBF43926u);

    BlendShapeData empty;
    EXPECT_EQ(empty.GetChannelIndex("shape0"), -1);
    EXPECT_STREQ(empty.GetChannelName(0), "");
    data.Clear();
    EXPECT_EQ(data.GetChannelCount(), 0);
    EXPECT_TRUE(data.vertices.empty() && data.shapes.empty() && data.fullWeights.empty());
}

TEST(BlendShapeDataTest, SingleFrameGrowsLinearlyThenHolds)
{
    const BlendShapeData data = MakeChannels({{100}});
    struct Case
    {
        float weight, expected;
    };
    // 50 of 100 gives half the delta, and 150 is held at the full one. 0.00005 would scale to
    // 0.0000005, so the exact 0 expected shows that tiny weights are dropped.
    for (const Case c : {Case{50, 0.5f}, Case{150, 1.0f}, Case{0.00005f, 0.0f}, Case{100, 1.0f}})
    {
        const Vertex v = Apply(data, {c.weight});
        EXPECT_FLOAT_EQ(v.position.x, c.expected) << c.weight;
        EXPECT_FLOAT_EQ(v.normal.y, c.expected) << c.weight;
        EXPECT_FLOAT_EQ(v.tangent[2], c.expected) << c.weight;
        // Only the tangent's first three components move; the fourth keeps its value.
        EXPECT_EQ(v.tangent[3], 0.0f);
    }
}

TEST(BlendShapeDataTest, FramesBlendBetweenTheirFullWeights)
{
    // Frame 0 delta 1 (full at 50), frame 1 delta 2 (full at 100).
    const BlendShapeData data = MakeChannels({{50, 100}});
    struct Case
    {
        float weight, expected;
    };
    // Below the first full weight, frame 0 scales up: 25 / 50 = 0.5. At 75 the position between 50
    // and 100 is 0.5, giving 1.5. Frames replace each other and do not add up, so 100 gives 2, not
    // 3, and 200 holds that.
    for (const Case c : {Case{25, 0.5f}, Case{75, 0.5f * 1 + 0.5f * 2}, Case{100, 2.0f}, Case{200, 2.0f}})
        EXPECT_FLOAT_EQ(Apply(data, {c.weight}).position.x, c.expected) << c.weight;
}

TEST(BlendShapeDataTest, FramesWithoutTangentsMoveNormalsOnly)
{
    // The deltas still contain tangent values; the shape's flag alone keeps them from being
    // applied.
    const BlendShapeData data = MakeChannels({{100}}, false);
    const Vertex v = Apply(data, {100});
    EXPECT_FLOAT_EQ(v.normal.y, 1.0f);
    EXPECT_EQ(v.tangent[2], 0.0f);
}

TEST(BlendShapeDataTest, WeightsPastTheChannelListAndBadRangesAreSkipped)
{
    BlendShapeData data = MakeChannels({{100}, {100}});
    // Two channels, three weights: the third names no channel and is never read as one.
    EXPECT_FLOAT_EQ(Apply(data, {100, 0, 100}).position.x, 1.0f);
    // Channels add up: delta 1 plus delta 2.
    EXPECT_FLOAT_EQ(Apply(data, {100, 100}).position.x, 3.0f);
    // The deltas use vertex index 1, so a mesh needs at least two vertices.
    EXPECT_TRUE(data.IsValid(2));
    EXPECT_FALSE(data.IsValid(1));

    // Starting at frame 1, five frames run past the two that exist, so channel 1 drops out and
    // only channel 0's delta of 1 remains.
    data.channels[1].frameCount = 5;
    EXPECT_FALSE(data.IsValid(2));
    EXPECT_FLOAT_EQ(Apply(data, {100, 100}).position.x, 1.0f);
    // The channel is repaired so that the shape's vertex range is the only thing wrong. The one
    // delta that exists is still applied, giving 2.
    data.channels[1].frameCount = 1;
    data.shapes[1].vertexCount = 9;
    EXPECT_FALSE(data.IsValid(2));
    EXPECT_FLOAT_EQ(Apply(data, {0, 100}).position.x, 2.0f);
}
}
