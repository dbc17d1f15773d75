// Value arrays: slots by kind, initial values, masks, the remapped copy,
// lookups by ID and the exchange with skeleton poses.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "Runtime/Animation/Kinemo/ValueArray.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"

using namespace kinemo_test;

namespace
{
// Gathers the slot index of each value in declaration order, so a case can compare its whole
// layout with a single expectation.
std::vector<uint32_t> Indices(const ValueArrayConstant& constant)
{
    std::vector<uint32_t> indices;
    for (const ValueConstant& value : constant.m_ValueArray)
        indices.push_back(value.m_Index);
    return indices;
}

float4 F4(float x, float y, float z, float w) { return float4{x, y, z, w}; }
}

TEST(ValueArrays, SlotsRunPerKindAndCodesWithoutSlotGetNone)
{
    ConstantFactory f;
    const struct
    {
        // Each case lists type codes, the index expected for each value within its own kind, and
        // the resulting array sizes. In the first, codes 4, 9 and 9 share the bool array and so
        // get 0, 1 and 2, while 1 and 3 each start a kind of their own at 0. In the second, 2, 5
        // and 10 take no slot: their index stays 0 and the two floats still count 0, 1.
        std::vector<uint32_t> types;
        std::vector<uint32_t> indices;
        uint32_t bools, ints, floats, positions, quaternions, scales;
    } cases[] = {
        {{1, 4, 9, 3, 9}, {0, 0, 1, 0, 2}, 3, 1, 1, 0, 0, 0},
        {{2, 5, 1, 10, 1}, {0, 0, 0, 0, 1}, 0, 0, 2, 0, 0, 0},
        {{6, 7, 8, 7, 6, 6}, {0, 0, 0, 1, 1, 2}, 0, 0, 0, 3, 2, 1},
        {{}, {}, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        ValueArrayConstant* constant = CreateValueArrayConstant(c.types.data(), uint32_t(c.types.size()), f.Allocator());
        EXPECT_EQ(Indices(*constant), c.indices);
        for (const ValueConstant& value : constant->m_ValueArray)
        {
            // Creation from bare type codes leaves both IDs at 0; a caller that wants lookups by
            // ID has to fill them in afterwards, as the remapping test does.
            EXPECT_EQ(value.m_ID, 0u);
            EXPECT_EQ(value.m_TypeID, 0u);
        }
        const ValueArray& values = *CreateValueArray(constant, f.Allocator());
        EXPECT_EQ(values.m_BoolValues.size, c.bools);
        EXPECT_EQ(values.m_IntValues.size, c.ints);
        EXPECT_EQ(values.m_FloatValues.size, c.floats);
        EXPECT_EQ(values.m_PositionValues.size, c.positions);
        EXPECT_EQ(values.m_QuaternionValues.size, c.quaternions);
        EXPECT_EQ(values.m_ScaleValues.size, c.scales);
        // An empty kind has no array at all.
        EXPECT_EQ(values.m_BoolValues.data.IsNull(), c.bools == 0);
        EXPECT_EQ(values.m_ScaleValues.data.IsNull(), c.scales == 0);
    }
}

TEST(ValueArrays, NewArraysHoldIdentitiesAndMasksHoldNoBools)
{
    ConstantFactory f;
    // One value of each kind, so index 0 is valid in all six arrays below.
    const uint32_t types[] = {4, 3, 1, 6, 7, 8};
    ValueArrayConstant* constant = CreateValueArrayConstant(types, 6, f.Allocator());
    const ValueArray& values = *CreateValueArray(constant, f.Allocator());
    EXPECT_FALSE(values.m_BoolValues[0]);
    EXPECT_EQ(values.m_IntValues[0], 0);
    EXPECT_EQ(values.m_FloatValues[0], 0.0f);
    // The identity differs by kind: zero for a position, w = 1 for a rotation, and 1 in all four
    // components for a scale. Zero-filling the memory would get the last two wrong.
    EXPECT_EQ(values.m_PositionValues[0], F4(0, 0, 0, 0));
    EXPECT_EQ(values.m_QuaternionValues[0], F4(0, 0, 0, 1));
    EXPECT_EQ(values.m_ScaleValues[0], F4(1, 1, 1, 1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values.m_PositionValues.begin()) % 16, 0u);

    ValueArrayMask& mask = *CreateValueArrayMask(constant, f.Allocator());
    // The constant does declare a bool (code 4), yet its mask has no bool entries, so code that
    // walks a mask must not assume the same sizes as the value array.
    EXPECT_EQ(mask.m_BoolValues.size, 0u);
    EXPECT_TRUE(mask.m_BoolValues.data.IsNull());
    EXPECT_EQ(mask.m_IntValues.size, 1u);
    EXPECT_EQ(mask.m_ScaleValues.size, 1u);
    EXPECT_FALSE(mask.m_FloatValues[0]);
    // Setting the mask fills the entries that exist; it does not bring bool entries into being.
    SetValueMask(mask, true);
    EXPECT_TRUE(mask.m_QuaternionValues[0]);
    EXPECT_EQ(mask.m_BoolValues.size, 0u);

    // Freshly allocated constants start with code 10, which takes no slot in the layout cases
    // above, so an entry left unfilled claims no storage. A count of 0 gives null.
    ValueConstant* defaults = AllocateValueConstants(f.Allocator(), 2, 4);
    EXPECT_EQ(defaults[1].m_Type, 10u);
    EXPECT_EQ(defaults[1].m_Index, 0u);
    EXPECT_EQ(AllocateValueConstants(f.Allocator(), 0, 4), nullptr);
    // The count limits the copy to the leading values: 2 of 6 keeps codes 4 and 3. With a count of
    // 0 the constant itself still exists, but its array is null.
    ValueArrayConstant* copy = CopyValueArrayConstant(constant, 2, f.Allocator());
    EXPECT_EQ(copy->m_ValueArray.size, 2u);
    EXPECT_EQ(copy->m_ValueArray[1].m_Type, 3u);
    EXPECT_TRUE(CopyValueArrayConstant(constant, 0, f.Allocator())->m_ValueArray.data.IsNull());

    memory::KinemoAllocator heap(kMemAnimation);
    // Each object goes back to the heap allocator that made it; the ones made with the factory's
    // allocator are not destroyed here. Destroying null is accepted for all three kinds.
    DestroyValueArrayMask(CreateValueArrayMask(constant, heap), heap);
    DestroyValueArray(CreateValueArray(constant, heap), heap);
    DestroyValueArrayConstant(CopyValueArrayConstant(constant, 6, heap), heap);
    DestroyValueArray(nullptr, heap);
    DestroyValueArrayMask(nullptr, heap);
    DestroyValueArrayConstant(nullptr, heap);
}

TEST(ValueArrays, RemappedCopiesMoveOnlyValuesOfTheSameType)
{
    ConstantFactory f;
    const uint32_t sourceTypes[] = {1, 3, 9, 7, 1};
    const uint32_t targetTypes[] = {3, 1, 4, 9, 7};
    ValueArrayConstant* sourceConstant = CreateValueArrayConstant(sourceTypes, 5, f.Allocator());
    ValueArrayConstant* targetConstant = CreateValueArrayConstant(targetTypes, 5, f.Allocator());
    ValueArray& source = *CreateValueArray(sourceConstant, f.Allocator());
    ValueArray& target = *CreateValueArray(targetConstant, f.Allocator());
    source.m_FloatValues[0] = 1.5f;
    source.m_FloatValues[1] = 2.5f;
    source.m_IntValues[0] = 7;
    source.m_BoolValues[0] = true;
    source.m_QuaternionValues[0] = F4(0, 1, 0, 0);
    // Float 0 onto the int (refused), int onto the float (refused), the trigger
    // onto the trigger, the rotation onto the rotation, float 4 onto the float.
    const int32_t map[] = {0, 1, 3, 4, 1};
    // Entry i of the map is the target value that source value i goes to, counted over all values
    // and not within a kind. Source value 2 is bool slot 0 and maps to target value 3, which is
    // bool slot 1, so the copy has to go through both constants to find the slots. Source values 1
    // and 4 both name target value 1, but just the second matches its type, giving 2.5.
    CopyValueArrayRemapped(*sourceConstant, source, *targetConstant, target, map);
    EXPECT_EQ(target.m_IntValues[0], 0);
    EXPECT_EQ(target.m_FloatValues[0], 2.5f);
    EXPECT_TRUE(target.m_BoolValues[1]);
    // Bool slot 0 belongs to target value 2, which no map entry names, so it keeps its initial
    // value.
    EXPECT_FALSE(target.m_BoolValues[0]);
    EXPECT_EQ(target.m_QuaternionValues[0], F4(0, 1, 0, 0));

    // Built from the first two source types, one float and one int. The source holds two floats,
    // so the plain copy must stop at the target's size of 1.
    ValueArray& shorter = *CreateValueArray(CreateValueArrayConstant(sourceTypes, 2, f.Allocator()), f.Allocator());
    CopyValues(source, shorter);
    EXPECT_EQ(shorter.m_FloatValues[0], 1.5f);
    EXPECT_EQ(shorter.m_IntValues[0], 7);
    EXPECT_EQ(shorter.m_FloatValues.size, 1u);

    // With a duplicate ID the lowest index wins, here 2 over 4. An unknown ID and a null constant
    // both give -1.
    sourceConstant->m_ValueArray[2].m_ID = 44;
    sourceConstant->m_ValueArray[4].m_ID = 44;
    EXPECT_EQ(FindValueIndex(sourceConstant, 44), 2);
    EXPECT_EQ(FindValueIndex(sourceConstant, 45), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 44), -1);
}

TEST(ValueArrays, PosesTakeEachChannelFromItsValueOrTheDefault)
{
    ConstantFactory f;
    Skeleton* skeleton = f.MakeSkeleton({-1, 0, 1}, {1, 2, 3});
    SkeletonPose& defaults = *CreateSkeletonPose(*skeleton, f.Allocator());
    for (uint32_t n = 0; n < 3; ++n)
    {
        // The defaults differ from the identity of a new pose and from the values set below, so
        // each expectation shows which of the three sources a channel came from.
        defaults.m_X[n].t = F4(float(n), 0, 0, 0);
        defaults.m_X[n].s = F4(2, 2, 2, 1);
    }
    const uint32_t types[] = {6, 7, 7, 7, 7, 8};
    ValueArrayConstant* constant = CreateValueArrayConstant(types, 6, f.Allocator());
    ValueArray& values = *CreateValueArray(constant, f.Allocator());
    values.m_QuaternionValues[3] = F4(0, 0, 1, 0);
    values.m_PositionValues[0] = F4(5, 6, 7, 0);
    values.m_ScaleValues[0] = F4(3, 3, 3, 1);
    // Per node: the position, rotation and scale index within its kind, where -1 means the channel
    // has no value and takes the default. Node 1 reads rotation 3 and defaults the rest.
    const NodeValueBinding binding[] = {{0, -1, 0}, {-1, 3, -1}, {0, 0, 0}};

    SkeletonPose& pose = *CreateSkeletonPose(*skeleton, f.Allocator());
    // One entry per node: -1 lets the node through, while the 4 holds node 2 back.
    const int32_t skip[] = {-1, -1, 4};
    ValuesToSkeletonPose(*skeleton, defaults, values, binding, pose, skip, 1);
    // Node 0 comes before the first node, node 2 is skipped.
    EXPECT_EQ(pose.m_X[0].t, F4(0, 0, 0, 0));
    EXPECT_EQ(pose.m_X[2].s, F4(1, 1, 1, 1));
    EXPECT_EQ(pose.m_X[1].t, F4(1, 0, 0, 0));
    EXPECT_EQ(pose.m_X[1].q, F4(0, 0, 1, 0));
    EXPECT_EQ(pose.m_X[1].s, F4(2, 2, 2, 1));
    // With no skip list and a first node of 0, all three nodes are written.
    ValuesToSkeletonPose(*skeleton, defaults, values, binding, pose, nullptr, 0);
    EXPECT_EQ(pose.m_X[0].t, F4(5, 6, 7, 0));
    EXPECT_EQ(pose.m_X[0].q, F4(0, 0, 0, 1));
    EXPECT_EQ(pose.m_X[0].s, F4(3, 3, 3, 1));

    ValueArray& back = *CreateValueArray(constant, f.Allocator());
    // Changed after the pose was filled, so the value read back must come from the pose and not
    // from the earlier array.
    pose.m_X[1].q = F4(1, 0, 0, 0);
    SkeletonPoseToValues(*skeleton, pose, binding, back);
    EXPECT_EQ(back.m_QuaternionValues[3], F4(1, 0, 0, 0));
    // Nodes 0 and 2 both bind position 0 and both hold (5, 6, 7) by now, so the result is the same
    // whichever is written last. Rotation 1 is bound to no node and keeps its identity.
    EXPECT_EQ(back.m_PositionValues[0], pose.m_X[2].t);
    EXPECT_EQ(back.m_QuaternionValues[1], F4(0, 0, 0, 1));
}
