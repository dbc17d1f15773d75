// Serialized forms of gradients and curves through the engine's binary and
// type-tree visitors; expected bytes are laid out by hand from the format.
#include <cstring>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Sends gradients and curves through the serialization visitors and checks what comes out. Write
// runs a value's Transfer into a byte vector, whose size and contents are compared at fixed
// offsets; Read runs the same Transfer the other way, and the copy must evaluate like the source.
// BuildTree records names, types and sizes instead of data, and the tests walk that tree by index
// or by path. Writers and readers must be attached before Transfer and finished or detached after
// it.
template<class T>
std::vector<uint8_t> Write(T& value)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Attach(&writer);
    value.Transfer(transfer);
    // Finish ends the write before the bytes are handed out; checking it makes a failed write show
    // here and not as a puzzling layout mismatch.
    EXPECT_TRUE(transfer.GetCachedWriter().Finish());
    return bytes;
}

template<class T>
size_t Read(T& value, std::vector<uint8_t>& bytes)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Attach(&reader, 0, bytes.size());
    value.Transfer(transfer);
    // The returned position tells how many bytes were consumed, trailing alignment included.
    return transfer.GetCachedReader().Detach();
}

template<class T>
void BuildTree(T& value, const char* name, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, &value, int(sizeof(T)));
    transfer.Transfer(value, name);
}

// The index must be below the child count, since advancing past the end is undefined; the tests
// assert the count first.
const TypeTree& Child(const TypeTree& node, int index)
{
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}

// Low byte first: 1000 is 0x03E8, stored as E8 then 03.
void PutU16(std::vector<uint8_t>& b, size_t offset, uint16_t v)
{
    b[offset] = uint8_t(v);
    b[offset + 1] = uint8_t(v >> 8);
}

uint16_t GetU16(const std::vector<uint8_t>& b, size_t offset) { return uint16_t(b[offset] | (b[offset + 1] << 8)); }

GradientNEW SampleGradient()
{
    GradientNEW g;
    const GradientNEW::ColorKey colors[3] = {
        {ColorRGBAf(1, 0, 0, 0), 0.0f}, {ColorRGBAf(0, 1, 0, 0), 0.5f}, {ColorRGBAf(0, 0, 1, 0), 1.0f}};
    // Alpha comes from these keys alone; the zero alphas in the colour keys above must not reach
    // the result.
    const GradientNEW::AlphaKey alphas[2] = {{0.2f, 0.25f}, {1.0f, 0.75f}};
    g.SetKeys(colors, 3, alphas, 2);
    return g;
}

TEST(GradientTransferTest, BinaryLayout)
{
    GradientNEW g = SampleGradient();
    const std::vector<uint8_t> bytes = Write(g);
    ASSERT_EQ(bytes.size(), 68u); // 66 bytes of fields, two bytes of alignment

    // key i: bytes r, g, b, a at 4 i.
    const uint8_t keys[12] = {255, 0, 0, 51, 0, 255, 0, 255, 0, 0, 255, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), keys, sizeof(keys)), 0);
    // Eight 4-byte keys end at 32, eight colour times at 48 and eight alpha times at 64, where the
    // counts follow. Times are scaled by 65535 and rounded: 0.5 gives 32768, 0.25 gives 16384 and
    // 0.75 gives 49151.
    EXPECT_EQ(GetU16(bytes, 32), 0);
    EXPECT_EQ(GetU16(bytes, 34), 32768);
    EXPECT_EQ(GetU16(bytes, 36), 65535);
    EXPECT_EQ(GetU16(bytes, 48), 16384);
    EXPECT_EQ(GetU16(bytes, 50), 49151);
    EXPECT_EQ(bytes[64], 3);
    EXPECT_EQ(bytes[65], 2);
    EXPECT_EQ(bytes[66], 0);
    EXPECT_EQ(bytes[67], 0);

    GradientNEW back;
    std::vector<uint8_t> copy = bytes;
    EXPECT_EQ(Read(back, copy), 68u);
    for (float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.8f, 1.0f})
        EXPECT_EQ(back.Evaluate(t), g.Evaluate(t));
}

TEST(GradientTransferTest, ReadingRepairsKeyCounts)
{
    GradientNEW g = SampleGradient();
    std::vector<uint8_t> bytes = Write(g);
    bytes[65] = 0; // no alpha keys
    bytes[3] = 77; // key 0's alpha
    // A first alpha time other than 0, so the check below shows that the repair rewrites the times
    // as well as the count.
    PutU16(bytes, 48, 1000);
    GradientNEW repaired;
    Read(repaired, bytes);
    EXPECT_EQ(repaired.GetNumAlphaKeys(), 2);
    EXPECT_EQ(repaired.GetAlphaTime(0), 0);
    EXPECT_EQ(repaired.GetAlphaTime(1), 65535);
    // Slot 1 held 255; the repair spreads key 0's alpha over both ends, giving a constant 77.
    EXPECT_EQ(repaired.GetKey(1).a, 77);
    EXPECT_EQ(repaired.GetNumColorKeys(), 3);

    // Damaged or foreign counts are cut to the eight keys the arrays hold.
    bytes[64] = 200;
    bytes[65] = 9;
    GradientNEW damaged;
    Read(damaged, bytes);
    EXPECT_EQ(damaged.GetNumColorKeys(), 8);
    EXPECT_EQ(damaged.GetNumAlphaKeys(), 8);
    damaged.Evaluate(0.5f);
    OptimizedGradient baked;
    damaged.BakeOptimized(baked);
    // Eight colour keys and eight alpha keys allow at most 16 distinct times.
    EXPECT_LE(baked.keyCount, 16u);
}

TEST(GradientTransferTest, TypeTree)
{
    GradientNEW g;
    TypeTree tree;
    BuildTree(g, "m_Gradient", tree);
    EXPECT_EQ(tree.m_Type, "GradientNEW");
    // Eight keys, eight colour times, eight alpha times and two counts make 26.
    ASSERT_EQ(tree.m_Children.size(), 26u);
    // 8 * 4 + 16 * 2 + 2 = 66: the size leaves out the two alignment bytes that the binary form
    // adds.
    EXPECT_EQ(tree.m_ByteSize, 66);

    const TypeTree& key3 = Child(tree, 3);
    EXPECT_EQ(key3.m_Name, "key3");
    EXPECT_EQ(key3.m_Type, "ColorRGBA");
    EXPECT_EQ(key3.m_MetaFlag & 1u, 1u);
    ASSERT_EQ(key3.m_Children.size(), 1u);
    EXPECT_EQ(key3.m_Children.front().m_Name, "rgba");
    EXPECT_EQ(key3.m_Children.front().m_Type, "unsigned int");
    EXPECT_EQ(key3.m_ByteSize, 4);

    const TypeTree& ctime0 = Child(tree, 8);
    EXPECT_EQ(ctime0.m_Name, "ctime0");
    EXPECT_EQ(ctime0.m_Type, "UInt16");
    EXPECT_EQ(ctime0.m_ByteSize, 2);
    EXPECT_EQ(Child(tree, 23).m_Name, "atime7");

    const TypeTree& colorCount = Child(tree, 24);
    const TypeTree& alphaCount = Child(tree, 25);
    EXPECT_EQ(colorCount.m_Name, "m_NumColorKeys");
    EXPECT_EQ(alphaCount.m_Name, "m_NumAlphaKeys");
    EXPECT_EQ(alphaCount.m_Type, "UInt8");
    // The flag sits on the last field only, so the padding follows both counts and does not
    // separate them.
    EXPECT_EQ(alphaCount.m_MetaFlag & kAlignBytesMetaFlag, uint32_t(kAlignBytesMetaFlag));
    EXPECT_EQ(colorCount.m_MetaFlag & kAlignBytesMetaFlag, 0u);
}

TEST(CurveTransferTest, BinaryLayoutAndRoundTrip)
{
    AnimationCurve curve;
    AnimationCurve::Keyframe a(0.0f, 1.0f), b(2.0f, -1.0f);
    a.outSlope = 0.5f;
    // An infinite slope must survive the trip bit for bit.
    b.inSlope = kInfinity;
    curve.AddKey(a);
    curve.AddKey(b);
    curve.SetPreInfinity(kWrapModeLoop);
    curve.SetPostInfinity(kWrapModePingPong);

    const std::vector<uint8_t> bytes = Write(curve);
    // A 4-byte count, two keys of four floats (time, value, in slope, out slope) and two 4-byte
    // wrap modes: 44 bytes, with the modes at 36 and 40.
    ASSERT_EQ(bytes.size(), 4u + 2 * 16 + 4 + 4);
    const float keys[8] = {0.0f, 1.0f, 0.0f, 0.5f, 2.0f, -1.0f, kInfinity, 0.0f};
    int32_t count, pre, post;
    std::memcpy(&count, bytes.data(), 4);
    std::memcpy(&pre, bytes.data() + 36, 4);
    std::memcpy(&post, bytes.data() + 40, 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::memcmp(bytes.data() + 4, keys, sizeof(keys)), 0);
    EXPECT_EQ(pre, 1);  // stored repeat
    EXPECT_EQ(post, 0); // stored ping-pong

    AnimationCurve back;
    back.Evaluate(0.0f); // a stale cache must not survive reading
    std::vector<uint8_t> copy = bytes;
    Read(back, copy);
    ASSERT_EQ(back.GetKeyCount(), 2);
    EXPECT_EQ(back.GetPreInfinity(), kWrapModeLoop);
    EXPECT_EQ(back.GetPostInfinity(), kWrapModePingPong);
    for (float t : {-3.0f, 0.5f, 1.7f, 3.1f})
        EXPECT_EQ(back.Evaluate(t), curve.Evaluate(t));
}

TEST(CurveTransferTest, TypeTree)
{
    AnimationCurveVec3 curve;
    TypeTree tree;
    BuildTree(curve, "m_Curve", tree);
    EXPECT_EQ(tree.m_Type, "AnimationCurve");
    ASSERT_EQ(tree.m_Children.size(), 3u);
    const TypeTree& keys = Child(tree, 0);
    EXPECT_EQ(keys.m_Name, "m_Curve");
    EXPECT_EQ(keys.m_Type, "vector");
    EXPECT_EQ(Child(tree, 1).m_Name, "m_PreInfinity");
    EXPECT_EQ(Child(tree, 1).m_Type, "int");
    EXPECT_EQ(Child(tree, 2).m_Name, "m_PostInfinity");

    const TypeTree* data = FindTypeTreeNodeByPath(tree, "m_Curve.Array.data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Type, "Keyframe");
    // A 4-byte time, then value, in slope and out slope as 12-byte vectors: 40 bytes.
    EXPECT_EQ(data->m_ByteSize, 4 + 3 * 12);
    const TypeTree* inSlopeY = FindTypeTreeNodeByPath(tree, "m_Curve.Array.data.inSlope.y");
    ASSERT_NE(inSlopeY, nullptr);
    EXPECT_EQ(inSlopeY->m_Type, "float");
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Curve.Array.data.value")->m_Type, "Vector3f");
}
}
