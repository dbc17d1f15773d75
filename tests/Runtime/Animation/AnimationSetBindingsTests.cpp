// Binding sets of a controller's clips: constant transform channels found and
// moved last, slots per value type, per-clip curve maps, layer masks, parameter
// and gravity-weight lookups, and the refusals.
#include <cstring>
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The attribute is the plain channel number, while the path is stored as a hash.
GenericBinding Channel(const char* path, uint32_t channel)
{
    GenericBinding binding;
    binding.path = Crc32(path);
    binding.attribute = channel;
    binding.classID = kClassTransform;
    return binding;
}

// Here the attribute is a hashed property name, unlike the plain number of a transform channel.
GenericBinding Float(int classID, const char* attribute, const char* path = "")
{
    GenericBinding binding;
    binding.path = Crc32(path);
    binding.attribute = Crc32(attribute);
    binding.classID = uint16_t(classID);
    return binding;
}

// Built as a float binding first, then marked as an object reference, which moves it from the
// float slots to the integer ones.
GenericBinding Reference(const char* attribute)
{
    GenericBinding binding = Float(kClassRenderer, attribute);
    binding.customType = kCustomRendererMaterial;
    binding.isPPtrCurve = 1;
    return binding;
}

// Copies the array into a vector, so that a test can compare it with a list in one expectation.
template<class T>
std::vector<T> Elements(const kinemo::OffsetArray<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

// A clip's curve index array, as long as the set has values of its kind.
std::vector<int16_t> CurveIndices(const kinemo::AnimationSet& set, uint32_t clip, kinemo::ClipCurveIndexArray which)
{
    // Indexed by the requested array kind, so the order of this table must match the order of that
    // enumeration.
    static const uint32_t kTypes[] = {kinemo::kPositionValue, kinemo::kQuaternionValue, kinemo::kScaleValue, kinemo::kFloatValue,
                                      kinemo::kIntValue};
    size_t count = 0;
    for (const kinemo::ValueConstant& value : set.m_OutputValues->m_ValueArray)
        count += value.m_Type == kTypes[which] ? 1 : 0;
    // The index array carries no length of its own; the count above, taken from the output values,
    // bounds the copy. A null array gives an empty vector.
    const int16_t* indices = set.m_ClipArray[clip].m_CurveIndexArray[which];
    return indices != nullptr ? std::vector<int16_t>(indices, indices + count) : std::vector<int16_t>();
}

class AnimationSetBindingsTest : public AnimationTest
{
protected:
    // The set goes before the base class tears down its environment, because clip entries in the
    // set point into the clips' own binding data.
    void TearDown() override
    {
        DestroyAnimationSetBindings(set);
        AnimationTest::TearDown();
    }

    // Each build replaces the previous set, so pointers and references taken from the earlier one
    // must not be used afterwards. It reads the controller member at the time of the call, so a
    // test that needs another controller assigns it first.
    AnimationSetBindings* Build(const std::vector<AnimationClip*>& clips)
    {
        DestroyAnimationSetBindings(set);
        set = BuildAnimationSetBindings(controller, clips);
        return set;
    }

    // Declared before the controller, whose initializer uses it: members are initialized in
    // declaration order.
    kinemo_test::ConstantFactory factory;
    kinemo::ControllerConstant* controller = factory.Controller({}, {}, factory.Parameters({}));
    AnimationSetBindings* set = nullptr;
};
}

TEST(AnimationSetOrder, TransformChannelsComeFirstByChannelThenPath)
{
    // A transform channel sorts before a binding of another class, whatever their hashes are.
    EXPECT_TRUE(GenericBindingLess(Channel("b", 2), Float(kClassGameObject, "m_IsActive")));
    // The channel outweighs the path: "z" on channel 1 comes before "a" on channel 2.
    EXPECT_TRUE(GenericBindingLess(Channel("z", 1), Channel("a", 2)));
    // Paths are ordered by their hashes, not alphabetically.
    EXPECT_EQ(GenericBindingLess(Channel("a", 1), Channel("b", 1)), Crc32("a") < Crc32("b"));
    GenericBinding reference = Float(kClassAnimation, "m_Enabled");
    // With the class equal, the reference flag decides before the attribute, so a plain value
    // comes first whatever its name hashes to.
    reference.isPPtrCurve = 1;
    EXPECT_TRUE(GenericBindingLess(Float(kClassAnimation, "zzz"), reference));
    // A binding is not less than itself, as sorting with this comparison requires.
    EXPECT_FALSE(GenericBindingLess(Channel("a", 1), Channel("a", 1)));
    EXPECT_EQ(ChannelValueCount(kRotationChannel), 4);
    EXPECT_EQ(ChannelValueCount(kScaleChannel), 3);
    EXPECT_EQ(ChannelValueCount(7), 1);
}

TEST_F(AnimationSetBindingsTest, ChannelsConstantAtOneValueInEveryClipMoveLast)
{
    // Curves: "arm" position streamed; then constants for "leg" position,
    // "hip" scale and "tail" position (+0 in one clip, -0 in the other).
    const std::vector<GenericBinding> bindings = {Channel("arm", kPositionChannel), Channel("leg", kPositionChannel),
                                                  Channel("hip", kScaleChannel), Channel("tail", kPositionChannel)};
    // Arm takes curves 0 to 2, leg 3 to 5, hip 6 to 8 and tail 9 to 11. The three streamed curves
    // cover arm, and the nine constants fill the rest in that order. Tail is the last animated
    // binding, so the bound curve count below is 9 + 3 = 12, although leg in the middle is
    // constant.
    AnimationClip& first = MakeAnimatorClip(bindings, 3, {1, 2, 3, 1, 1, 1, 0.0f, 0, 0});
    AnimationClip& second = MakeAnimatorClip(bindings, 3, {1, 2, 3, 2, 2, 2, -0.0f, 0, 0});
    // The first clip is listed twice on purpose: entries follow positions in the list, so the
    // repeat gets its own entry with ID 2.
    ASSERT_NE(Build({&first, &second, &first}), nullptr);

    // Animated: arm, hip (values differ), tail (signs differ); constant: leg.
    ASSERT_EQ(set->transformBindings.size(), 4u);
    EXPECT_EQ(set->animatedTransformCount, 3u);
    EXPECT_EQ(set->transformBindings[3].path, Crc32("leg"));
    // Only channels in the constant tail have default values, here the three of leg.
    EXPECT_EQ(set->defaultValues, (AnimationArray<float>{1, 2, 3}));
    EXPECT_TRUE(set->floatBindings.empty());

    // Every transform slot maps to the clip's curve position.
    const kinemo::AnimationSetClip& clip = set->animationSet->m_ClipArray[0];
    EXPECT_EQ(clip.m_ClipID, 0u);
    EXPECT_EQ(set->animationSet->m_ClipArray[2].m_ClipID, 2u);
    const std::vector<int16_t> positions = CurveIndices(*set->animationSet, 0, kinemo::kPositionCurveIndices);
    const std::vector<int16_t> scales = CurveIndices(*set->animationSet, 0, kinemo::kScaleCurveIndices);
    ASSERT_EQ(scales.size(), 1u);
    // Hip's curves start after the three of arm and the three of leg.
    EXPECT_EQ(scales[0], 6);
    ASSERT_EQ(positions.size(), 3u);
    // The animated positions (arm and tail, in merge order), then leg.
    EXPECT_EQ(positions[2], 3);
    // Curves up to the last animated binding are evaluated.
    EXPECT_EQ(clip.m_BoundCurveCount, 12u);

    // With only the first clip, hip and tail are constant too.
    Build({&first});
    EXPECT_EQ(set->animatedTransformCount, 1u);
    EXPECT_EQ(set->transformBindings[0].path, Crc32("arm"));
    // Leg, hip and tail are constant now, with three values each.
    EXPECT_EQ(set->defaultValues.size(), 9u);
    // Only arm's curves are left to evaluate; the constant channels no longer raise the count.
    EXPECT_EQ(set->animationSet->m_ClipArray[0].m_BoundCurveCount, 3u);
}

TEST_F(AnimationSetBindingsTest, OtherBindingsAreAnimatedAndGetSlotsByValueType)
{
    const GenericBinding glow = Float(kClassAnimation, "m_Enabled", "child");
    // It has a transform channel number but another class, so it takes one float slot and one
    // curve rather than three.
    const GenericBinding rect = [] {
        GenericBinding binding = Channel("panel", kPositionChannel);
        binding.classID = kClassRectTransform;
        return binding;
    }();
    GenericBinding muscle = Float(kClassAnimator, "Spine Front-Back");
    muscle.customType = kMuscleCustomType;
    // The curves are glow at 0, the reference at 1 and the muscle at 2. The last argument sets the
    // highest human curve, from which the bound count of 10 below follows.
    AnimationClip& a = MakeAnimatorClip({glow, Reference("slot0"), muscle}, 0, {0.5f, 0, 0.25f}, 9);
    AnimationClip& b = MakeAnimatorClip({rect, glow}, 0, {1, 1});
    AnimationClip& plain = MakeClip("legacy");
    // The null and the legacy clip keep their places in the list, so the last clip is still found
    // at index 3; both entries hold a null clip.
    ASSERT_NE(Build({&a, nullptr, &plain, &b}), nullptr);

    // A constant curve of a non-transform binding is still animated; muscles get
    // no slot; a RectTransform channel is a float binding.
    ASSERT_EQ(set->floatBindings.size(), 2u);
    ASSERT_EQ(set->objectReferenceBindings.size(), 1u);
    EXPECT_TRUE(set->transformBindings.empty());
    const kinemo::AnimationSet& bindings = *set->animationSet;
    EXPECT_EQ(bindings.m_ClipCount, 4u);
    EXPECT_EQ(bindings.m_IntegerStride, 4);
    EXPECT_EQ(bindings.m_ClipArray[1].m_Clip, nullptr);
    EXPECT_EQ(bindings.m_ClipArray[2].m_Clip, nullptr);
    EXPECT_EQ(bindings.m_ClipArray[2].m_ClipID, 0xFFFFFFFFu);

    // The set's float order is the merge order: Animation (111) before RectTransform (224).
    EXPECT_EQ(set->floatBindings[0].classID, kClassAnimation);
    EXPECT_EQ(set->floatBindings[1].classID, kClassRectTransform);
    // Slot 0 is glow and slot 1 the rect. This clip has glow at curve 0 and no rect, hence -1.
    EXPECT_EQ(CurveIndices(bindings, 0, kinemo::kFloatCurveIndices), (std::vector<int16_t>{0, -1}));
    // The last clip lists the rect before glow, so its curve numbers are swapped against the
    // slots.
    EXPECT_EQ(CurveIndices(bindings, 3, kinemo::kFloatCurveIndices), (std::vector<int16_t>{1, 0}));
    EXPECT_EQ(CurveIndices(bindings, 0, kinemo::kIntCurveIndices), (std::vector<int16_t>{1}));
    EXPECT_EQ(CurveIndices(bindings, 3, kinemo::kIntCurveIndices), (std::vector<int16_t>{-1}));
    // One more than the last human curve wins over the bound curves.
    EXPECT_EQ(bindings.m_ClipArray[0].m_BoundCurveCount, 10u);
    // The table is the clip's own mapping and not a copy, so it is usable only while the clip's
    // binding data stays in place.
    EXPECT_EQ(bindings.m_ClipArray[0].m_IntegerTable, a.GetBindingConstant().pptrCurveMapping.data());

    // The value constant: floats, then object references.
    const kinemo::ValueArrayConstant& values = *bindings.m_OutputValues;
    ASSERT_EQ(values.m_ValueArray.size, 3u);
    EXPECT_EQ(values.m_ValueArray[0].m_ID, glow.attribute);
    EXPECT_EQ(values.m_ValueArray[1].m_Type, uint32_t(kinemo::kFloatValue));
    // The index counts within one value type: the second float has 1, and the first object
    // reference starts again at 0.
    EXPECT_EQ(values.m_ValueArray[1].m_Index, 1u);
    EXPECT_EQ(values.m_ValueArray[2].m_Type, uint32_t(kinemo::kIntValue));
    EXPECT_EQ(values.m_ValueArray[2].m_Index, 0u);
}

TEST_F(AnimationSetBindingsTest, LayerMasksParametersAndGravityWeight)
{
    kinemo::LayerConstant* open = factory.Layer(kinemo::kNoStateMachine);
    kinemo::LayerConstant* masked = factory.Layer(kinemo::kNoStateMachine);
    kinemo::SkeletonMask* mask = kinemo::NewInAllocator<kinemo::SkeletonMask>(factory.Allocator());
    // The size and the data pointer are set separately, so the size must match the two elements
    // allocated next.
    mask->m_Data.size = 2;
    kinemo::SkeletonMaskElement* elements = kinemo::NewArrayInAllocator<kinemo::SkeletonMaskElement>(factory.Allocator(), 2);
    elements[0] = {Crc32("arm"), 1.0f};
    elements[1] = {Crc32("leg"), 0.0f};
    mask->m_Data.data.Set(elements);
    masked->m_SkeletonMask.Set(mask);
    // Replaces the fixture's empty controller, and has to come before Build, which reads the
    // member.
    controller = factory.Controller({open, masked}, {},
                                    factory.Parameters({{"Speed", kinemo::kFloatValue}, {"Jump", kinemo::kTriggerValue}}));
    ASSERT_NE(controller, nullptr);

    AnimationClip& clip = MakeAnimatorClip({Channel("arm", kRotationChannel), Channel("leg", kRotationChannel),
                                            Float(kClassAnimator, "Speed"), Float(kClassAnimator, "GravityWeight")},
                                           2, {});
    ASSERT_NE(Build({&clip}), nullptr);
    const kinemo::AnimationSet& bindings = *set->animationSet;
    EXPECT_EQ(bindings.m_ParameterCount, 2u);
    // "Speed" sorts after "GravityWeight" or before it by hash; its float position is named.
    const int32_t speedPosition = set->floatBindings[0].attribute == Crc32("Speed") ? 0 : 1;
    EXPECT_EQ(bindings.m_ParameterMap[0], speedPosition);
    // No clip has a curve named "Jump", so that parameter maps to no float.
    EXPECT_EQ(bindings.m_ParameterMap[1], -1);
    // There are just two floats, at positions 0 and 1, so the gravity weight has the one that
    // "Speed" does not.
    EXPECT_EQ(bindings.m_GravityWeightIndex, 1 - speedPosition);

    ASSERT_EQ(bindings.m_LayerCount, 2u);
    const kinemo::ValueArrayMask& openMask = *bindings.m_LayerMaskArray[0];
    // A layer without a skeleton mask lets all values through.
    EXPECT_EQ(Elements(openMask.m_QuaternionValues), (std::vector<bool>{true, true}));
    EXPECT_EQ(Elements(openMask.m_FloatValues), (std::vector<bool>{true, true}));
    const kinemo::ValueArrayMask& maskedMask = *bindings.m_LayerMaskArray[1];
    // The mask names only arm and leg, and the Animator floats stay on in the masked layer too.
    EXPECT_EQ(Elements(maskedMask.m_FloatValues), (std::vector<bool>{true, true}));
    // Rotation slots follow the merge order of the two paths.
    const bool armFirst = set->transformBindings[0].path == Crc32("arm");
    // Weight 1 keeps arm and weight 0 shuts leg out, so exactly one of the two slots is on; which
    // one depends on the path hashes.
    EXPECT_EQ(Elements(maskedMask.m_QuaternionValues), (std::vector<bool>{armFirst, !armFirst}));
}

TEST_F(AnimationSetBindingsTest, RefusalsAndAbsentInputs)
{
    EXPECT_EQ(BuildAnimationSetBindings(nullptr, {}), nullptr);
    // 10923 positions of three curves make 32769, and the float added next makes 32770, three
    // above the limit. Curve indices are stored as int16_t, which ends at 32767.
    std::vector<GenericBinding> many(10923, Channel("bone", kPositionChannel));
    many.push_back(Float(kClassAnimation, "m_Enabled"));
    AnimationClip& huge = MakeAnimatorClip(many, 32770, {});
    AnimationClip& fine = MakeAnimatorClip({Float(kClassAnimation, "m_Enabled")}, 1, {});
    // Capturing has to start before the build that logs the refusal.
    LogCapture log;
    // One oversized clip does not fail the build: its entry holds a null clip, its "bone" bindings
    // stay out of the set, and the other clip is still bound.
    ASSERT_NE(Build({&huge, &fine}), nullptr);
    EXPECT_TRUE(log.Contains("has 32770 curves; at most 32767 curves of a clip can be bound."));
    EXPECT_EQ(set->animationSet->m_ClipArray[0].m_Clip, nullptr);
    EXPECT_EQ(set->transformBindings.size(), 0u);
    ASSERT_EQ(set->floatBindings.size(), 1u);

    // A clip naming constants it does not hold: its channel counts as animated.
    AnimationClip& short_ = MakeAnimatorClip({Channel("bone", kRotationChannel)}, 0, {0, 0});
    Build({&short_});
    // A rotation needs four constants and the clip holds two, so the channel is not treated as
    // constant and no default values are stored for it.
    EXPECT_EQ(set->animatedTransformCount, 1u);
    EXPECT_TRUE(set->defaultValues.empty());
}
