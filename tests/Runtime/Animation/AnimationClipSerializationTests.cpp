// The stored clip: packed bit vectors and compressed rotation curves, the muscle
// clip constant's defaults, record sizes, and write-read-write identity.
#include <cstring>
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/Kinemo/AnimationSet.h"
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataWriter/ClipCurves.h"

namespace
{
// Checks how an animation clip is stored, by writing it to bytes, reading the bytes into a fresh
// clip and comparing the two. The fixture supplies that round trip through Write and Read, and
// MakeFullClip gives it a clip with many kinds of content. The tests without the fixture work one
// level lower, on the packed key times and quaternions inside a compressed rotation curve. Others
// damage a record or cut the stream short and check what loading keeps, drops or logs.
class ClipSerializationTest : public AnimationTest
{
protected:
    std::vector<uint8_t> Write(AnimationClip& clip)
    {
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(clip, bytes, 0);
        return bytes;
    }
    AnimationClip& Read(const std::vector<uint8_t>& bytes)
    {
        // The name given here is a placeholder that the stream overwrites: a clip written as
        // "full" is called "full" after reading.
        AnimationClip& clip = MakeClip("read");
        DeserializeObjectFromBytes(clip, bytes, 0);
        // Must follow the transfer, since it is told that the data came from disk and works on the
        // fields just filled.
        clip.AwakeFromLoad(kDidLoadFromDisk);
        return clip;
    }
    // A clip with every kind of curve, an event and settings off their defaults.
    AnimationClip& MakeFullClip()
    {
        AnimationClip& clip = MakeClip("full", kWrapModeLoopState);
        clip.SetSampleRate(30.0f);
        clip.SetBounds(AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.5f, 0.5f, 0.5f)));
        AnimationCurve curve = LinearCurve({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.25f}});
        // Each call sets one component. The two rotation components share a path and end up in a
        // single rotation curve, which the write-read-write test counts.
        for (const char* property : {"localPosition.x", "localRotation.y", "localRotation.w", "localScale.z"})
            clip.SetCurve("Root/Arm", kClassTransform, PPtr<MonoScript>(), property, &curve);
        clip.SetCurve("", kClassLight, PPtr<MonoScript>(), "m_Intensity", &curve);
        PPtrCurve references;
        references.path = "Root";
        references.attribute = "m_Sprite";
        references.classID = 212;
        // The key holds a null reference, so the curve is stored without needing another object.
        references.curve.push_back(PPtrKeyframe{0.25f, PPtr<Object>()});
        clip.GetPPtrCurves().push_back(references);
        AnimationEvent event;
        event.time = 0.5f;
        event.functionName = "Step";
        event.data = "left";
        event.floatParameter = 2.5f;
        event.intParameter = 7;
        clip.AddEvent(event);
        return clip;
    }
};

// Reads count bits starting at bit first, lowest bit first within each byte. ReadBits(data, 3, 9)
// takes bits 3 to 7 of byte 0 as result bits 0 to 4, then bits 0 to 3 of byte 1 as result bits 5
// to 8. The caller must keep the range inside the data and count at 32 or less, as nothing is
// checked here.
uint32_t ReadBits(const std::vector<uint8_t>& data, int first, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= uint32_t((data[size_t((first + i) / 8)] >> ((first + i) % 8)) & 1u) << i;
    return value;
}

AnimationCurveQuat QuaternionKeys(const std::vector<float>& times)
{
    std::vector<KeyframeTpl<Quaternionf>> keys;
    // The time also goes into y before normalising, so keys at different times hold different unit
    // rotations.
    for (float time : times)
        keys.emplace_back(time, Normalize(Quaternionf(0.1f, time, 0.2f, 1.0f)));
    AnimationCurveQuat curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}
}

TEST(PackedBitVectorTest, KeyTimesPackAsHundredthStepDifferences)
{
    struct Case
    {
        std::vector<float> times;
        std::vector<uint32_t> steps;
        int bitSize;
        std::vector<float> decoded;
    };
    // Times become whole hundredths and each key stores its distance from the one before: 0, 0.5,
    // 1 gives 0, 50, 50, and 50 needs 6 bits. A lone 0 needs no bits at all. 0.0199 is cut down to
    // 1 step, not rounded to 2, so it decodes as 0.01 and leaves 99 steps to 1.0. A first key at
    // -0.5 is stored as 0 while the next still counts 100 steps from it, so the pair decodes as 0
    // and 1.
    const Case cases[] = {
        {{0.0f, 0.5f, 1.0f}, {0, 50, 50}, 6, {0.0f, 0.5f, 1.0f}},
        {{0.0f}, {0}, 0, {0.0f}},
        {{0.0199f, 1.0f}, {1, 99}, 7, {0.01f, 1.0f}},
        {{-0.5f, 0.5f}, {0, 100}, 7, {0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.times.size());
        QuaternionCurve record;
        record.curve = QuaternionKeys(c.times);
        CompressedAnimationCurve compressed;
        CompressRotationCurve(compressed, record);
        EXPECT_EQ(compressed.m_Times.m_BitSize, c.bitSize);
        // UnpackUInt32 gets only a pointer, so the vector must already have room for all
        // m_NumItems values.
        std::vector<uint32_t> steps(compressed.m_Times.m_NumItems);
        compressed.m_Times.UnpackUInt32(steps.data());
        EXPECT_EQ(steps, c.steps);
        QuaternionCurve back;
        ASSERT_TRUE(DecompressRotationCurve(compressed, back));
        // Stops the test on a wrong key count, because the loop below indexes the decoded keys by
        // the expected size.
        ASSERT_EQ(size_t(back.curve.GetKeyCount()), c.decoded.size());
        for (size_t i = 0; i < c.decoded.size(); ++i)
            EXPECT_NEAR(back.curve.GetKey(int(i)).time, c.decoded[i], 1e-6f);
    }
}

TEST(PackedBitVectorTest, QuaternionsPackWithTheLargestComponentLeftOut)
{
    const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
    PackedBitVectorQuat packed;
    EncodeQuaternions(packed, &identity, 1);
    // One quaternion takes 3 + 9 + 10 + 10 = 32 bits, which is four bytes.
    ASSERT_EQ(packed.m_Data.size(), 4u);
    // The low two of these bits name the left-out component, here 3 for w, and the third is set
    // when that component is negative.
    EXPECT_EQ(ReadBits(packed.m_Data, 0, 3), 3u);
    // x takes 9 bits (the component after the left-out w), y and z 10.
    EXPECT_EQ(ReadBits(packed.m_Data, 3, 9), 255u);
    // Zero lies at the middle of the range. With 10 bits the codes run from 0 to 1023, so the
    // middle, 511.5, is cut to 511; with 9 bits it is 255.5, cut to 255.
    EXPECT_EQ(ReadBits(packed.m_Data, 12, 10), 511u);
    Quaternionf back;
    ASSERT_TRUE(DecodeQuaternions(packed, &back));
    EXPECT_NE(back.x, 0.0f); // the middle of the range is not exactly 0
    EXPECT_NEAR(back.w, 1.0f, 1e-4f);

    // Three components have magnitude 0.5, and the first of them, x, is the one left out. Index 0
    // plus the sign bit gives 4.
    const Quaternionf tie(-0.5f, 0.5f, 0.0f, 0.5f);
    EncodeQuaternions(packed, &tie, 1);
    EXPECT_EQ(ReadBits(packed.m_Data, 0, 3), 4u); // x, negative
}

TEST(PackedBitVectorTest, MalformedCompressedRecordsAreRefused)
{
    QuaternionCurve record;
    record.curve = QuaternionKeys({0.0f, 0.5f, 1.0f});
    CompressedAnimationCurve good;
    CompressRotationCurve(good, record);
    struct Case
    {
        const char* what;
        void (*spoil)(CompressedAnimationCurve&);
    };
    // Each case breaks one field of a valid record with three keys. Such a record needs 12 bytes
    // of values, so 8 are too few, and 12 or 24 slopes, so 13 fits neither layout. The lambdas
    // capture nothing, which lets them convert to the plain function pointer.
    const Case cases[] = {
        {"bit size above 32", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 40; }},
        {"times data too short", [](CompressedAnimationCurve& c) { c.m_Times.m_Data.clear(); }},
        {"more values than keys", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 4; }},
        {"values data too short", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize(8); }},
        {"slopes neither 4n nor 8n", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 13; }},
        {"slope data too short", [](CompressedAnimationCurve& c) { c.m_Slopes.m_Data.resize(1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh copy, so the damage of one does not carry over to the
        // next.
        CompressedAnimationCurve spoiled = good;
        c.spoil(spoiled);
        QuaternionCurve back;
        EXPECT_FALSE(DecompressRotationCurve(spoiled, back));
        // A refused record must also leave the output without keys, not half filled.
        EXPECT_EQ(back.curve.GetKeyCount(), 0);
    }
}

TEST_F(ClipSerializationTest, ANewMuscleConstantWrites134EmptySlots)
{
    AnimationClip& clip = MakeClip("empty");
    const std::vector<uint8_t> bytes = Write(clip);
    // The expected bytes are a 4-byte count of 134 followed by 134 integers with all bits set,
    // that is -1 in each slot. They are searched for anywhere in the stream, so the test does not
    // depend on the fields stored before them.
    std::vector<uint8_t> pattern(4 + 134 * 4, 0xFF);
    const int32_t count = 134;
    std::memcpy(pattern.data(), &count, 4);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()), bytes.end());
    // GetMuscleClip still hands out a constant with defaults for this clip, while
    // MuscleClipIfPresent, checked below, reports none.
    ASSERT_NE(clip.GetMuscleClip(), nullptr);
    EXPECT_EQ(clip.GetMuscleClip()->m_StopTime, 1.0f);
    EXPECT_TRUE(clip.GetMuscleClip()->m_KeepOriginalPositionY);
    EXPECT_EQ(clip.MuscleClipIfPresent(), nullptr);
    // A second write writes the same constant.
    EXPECT_EQ(Write(clip), bytes);
}

TEST_F(ClipSerializationTest, BrokenMuscleCurvesAreRefusedOnceAndTheClipPlaysWithoutThem)
{
    AnimationClip& clip = MakeClip("Limp");
    DescribedClipCurve streamed;
    streamed.keys = {{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    DescribedClipCurve dense = streamed;
    dense.part = DescribedClipCurve::kDense;
    dense.slot = 42;
    std::string error;
    ASSERT_TRUE(FillMuscleClipCurves(clip, {streamed, dense}, error)) << error;
    clip.GetMuscleClip()->m_StopTime = 1.0f;
    // One binding for each of the two curves, so the undamaged clip loads without a message.
    clip.GetBindingConstant().genericBindings.resize(2);
    {
        LogCapture log;
        AnimationClip& good = Read(Write(clip));
        ASSERT_NE(good.MuscleClipIfPresent(), nullptr);
        EXPECT_EQ(kinemo::GetClipCurveCount(*good.MuscleClipIfPresent()), 2u);
        EXPECT_EQ(log.Count(), 0u);
    }
    // The first frame's key names curve 9 of 1.
    clip.GetMuscleClip()->m_Clip->m_StreamedClip.data[2] = 9;
    LogCapture log;
    AnimationClip& read = Read(Write(clip));
    ASSERT_EQ(log.Count(), 1u);
    // The message names the stored clip, "Limp", which shows that the name was already read when
    // the curves were refused.
    EXPECT_NE(log.Entries()[0].message.find("Animation clip 'Limp'"), std::string::npos) << log.Entries()[0].message;
    const kinemo::ClipMuscleConstant* muscle = read.MuscleClipIfPresent();
    ASSERT_NE(muscle, nullptr);
    // Both curves go, although only the streamed one was damaged. The slot that pointed at the
    // dense curve returns to -1 and the bindings are emptied with them, while the stop time stays.
    EXPECT_EQ(kinemo::GetClipCurveCount(*muscle), 0u);
    EXPECT_EQ(muscle->m_IndexArray[42], -1);
    EXPECT_EQ(muscle->m_StopTime, 1.0f);
    EXPECT_TRUE(read.GetBindingConstant().genericBindings.empty());
}

TEST_F(ClipSerializationTest, GenericBindingsTakeTheirFieldsWithoutPadding)
{
    // path, attribute, script (file and path ID), class ID, custom type, reference flag.
    const size_t kBindingBytes = 4 + 4 + 8 + 2 + 1 + 1;
    AnimationClip& clip = MakeClip("bindings");
    // The size with an empty list is the baseline, so the difference is purely the three elements:
    // 3 * 20 = 60 bytes.
    const size_t without = Write(clip).size();
    for (int i = 0; i < 3; ++i)
        clip.GetBindingConstant().genericBindings.push_back(GenericBinding());
    EXPECT_EQ(Write(clip).size(), without + 3 * kBindingBytes);
}

TEST_F(ClipSerializationTest, WriteReadWriteIsByteIdentical)
{
    const std::vector<uint8_t> first = Write(MakeFullClip());
    AnimationClip& read = Read(first);
    EXPECT_EQ(Write(read), first);
    EXPECT_STREQ(read.GetName(), "full");
    EXPECT_EQ(read.GetSampleRate(), 30.0f);
    EXPECT_EQ(read.GetWrapMode(), int(kWrapModeLoopState));
    ASSERT_EQ(read.GetEvents().size(), 1u);
    EXPECT_EQ(read.GetEvents()[0].data, "left");
    EXPECT_EQ(read.GetRotationCurves().size(), 1u);
    EXPECT_EQ(read.GetFloatCurves().at(0).attribute, "m_Intensity");
}

TEST_F(ClipSerializationTest, CompressedRotationsComeBackCloseAndTheRestExact)
{
    AnimationClip& clip = MakeFullClip();
    // The curve from MakeFullClip sets only y and w, both 0 at the first key. Normalised rotations
    // replace it, as the comparison below relies on unit length.
    clip.GetRotationCurves().at(0).curve = QuaternionKeys({0.0f, 0.5f, 1.0f});
    clip.SetCompressed(true);
    const std::vector<uint8_t> bytes = Write(clip);
    AnimationClip& read = Read(bytes);
    ASSERT_EQ(read.GetRotationCurves().size(), 1u);
    const AnimationCurveQuat& original = clip.GetRotationCurves()[0].curve;
    const AnimationCurveQuat& decoded = read.GetRotationCurves()[0].curve;
    EXPECT_EQ(read.GetRotationCurves()[0].path, "Root/Arm");
    ASSERT_EQ(decoded.GetKeyCount(), original.GetKeyCount());
    for (int i = 0; i < original.GetKeyCount(); ++i)
    {
        // The tolerance is one step of the packed key times, a hundredth of a second.
        EXPECT_NEAR(decoded.GetKey(i).time, original.GetKey(i).time, 0.01f);
        const Quaternionf a = Normalize(original.GetKey(i).value);
        const Quaternionf b = decoded.GetKey(i).value;
        // q and -q are the same rotation, so only the size of the dot product counts, not its
        // sign.
        EXPECT_GT(std::fabs(Dot(a, b)), 0.999f);
    }
    // Compression touches the rotation curves alone, so position keys are compared for exact
    // equality.
    EXPECT_EQ(read.GetPositionCurves()[0].curve.GetKey(1).value, clip.GetPositionCurves()[0].curve.GetKey(1).value);
}

TEST_F(ClipSerializationTest, KeysAndEventsStoredOutOfOrderAreSorted)
{
    AnimationClip& clip = MakeClip("unsorted");
    clip.GetPositionCurves().emplace_back();
    KeyframeTpl<Vector3f> keys[3] = {KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 0, 0)),
                                     KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)),
                                     KeyframeTpl<Vector3f>(0.5f, Vector3f(5, 0, 0))};
    // Keys and events are put straight into the clip's lists in the wrong order, so that it is the
    // round trip that has to sort them.
    clip.GetPositionCurves()[0].curve.Assign(keys, keys + 3);
    for (float time : {0.9f, 0.1f})
    {
        AnimationEvent event;
        event.time = time;
        clip.GetEvents().push_back(event);
    }
    AnimationClip& read = Read(Write(clip));
    const AnimationCurveVec3& curve = read.GetPositionCurves().at(0).curve;
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 0.5f);
    EXPECT_EQ(curve.GetKey(2).time, 1.0f);
    EXPECT_EQ(read.GetEvents().at(0).time, 0.1f);
}

TEST_F(ClipSerializationTest, TruncatedStreamsLoseNothingElse)
{
    const std::vector<uint8_t> bytes = Write(MakeFullClip());
    LogCapture log;
    // The cuts leave nothing, a few bytes of the first fields, a third of the stream, and all but
    // its last five bytes. For each one the clip must get through loading, the time range query
    // and another write.
    for (size_t length : {size_t(0), size_t(7), bytes.size() / 3, bytes.size() - 5})
    {
        SCOPED_TRACE(length);
        AnimationClip& clip = MakeClip("cut");
        DeserializeObjectFromBytes(clip, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(length)), 0);
        clip.AwakeFromLoad(kDidLoadFromDisk);
        clip.GetTimeRange();
        Write(clip);
    }
}
