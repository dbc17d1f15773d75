// The humanoid vocabulary: names, bone and muscle maps, parents, required
// bones and default ranges.
#include <gtest/gtest.h>
#include "Runtime/Animation/HumanTrait.h"

namespace
{
TEST(HumanTrait, NamesOfBonesAndMuscles)
{
    const std::vector<std::string> bones = HumanTrait::GetBoneNames();
    const std::vector<std::string> muscles = HumanTrait::GetMuscleNames();
    // Asserted, not just expected, because the cases below index into these lists.
    ASSERT_EQ(bones.size(), 54u);
    ASSERT_EQ(muscles.size(), 92u);
    // The cases sit on the borders: the body ends at 23, and each hand has 15 bones, so the left
    // starts at 24, the right at 24 + 15 = 39, and the last is 53.
    const std::pair<int, const char*> boneCases[] = {{0, "Hips"},
                                                     {23, "Jaw"},
                                                     {24, "Left Thumb Proximal"},
                                                     {38, "Left Little Distal"},
                                                     {39, "Right Thumb Proximal"},
                                                     {53, "Right Little Distal"}};
    for (const auto& [id, name] : boneCases)
        EXPECT_EQ(bones[size_t(id)], name) << id;
    // Muscles have the same layout: 52 for the body, then 20 for each hand, so the right hand
    // starts at 72 and ends at 91.
    const std::pair<int, const char*> muscleCases[] = {{0, "Spine Front-Back"},        {51, "Right Hand In-Out"},
                                                       {52, "Left Thumb 1 Stretched"}, {55, "Left Thumb 3 Stretched"},
                                                       {77, "Right Index Spread"},     {91, "Right Little 3 Stretched"}};
    for (const auto& [id, name] : muscleCases)
        EXPECT_EQ(muscles[size_t(id)], name) << id;
    // One past the last bone or muscle of a hand leaves only the side's prefix.
    EXPECT_EQ(HumanTrait::HandBoneName(15, true), "Left ");
    EXPECT_EQ(HumanTrait::HandMuscleName(20, false), "Right ");
}

TEST(HumanTrait, MusclesAndBonesMapBothWays)
{
    // Bone 3 has no muscle on its middle axis. Bones -1 and 54 and axis 3 are out of range, and
    // they give -1 as well.
    const struct
    {
        int bone, dof, muscle;
    } cases[] = {{3, 1, -1},  {3, 2, 21},  {3, 0, 22},  {0, 0, -1},  {-1, 0, -1}, {3, 3, -1},
                 {24, 2, 52}, {24, 1, 53}, {25, 2, 54}, {39, 2, 72}, {53, 2, 91}, {54, 2, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(HumanTrait::MuscleFromBone(c.bone, c.dof), c.muscle) << c.bone << "/" << c.dof;
    const std::pair<int, int> back[] = {{53, 24}, {92, -1}, {-1, -1}, {21, 3}, {55, 26}, {72, 39}, {91, 53}};
    for (const auto& [muscle, bone] : back)
        EXPECT_EQ(HumanTrait::BoneFromMuscle(muscle), bone) << muscle;
    // Every muscle belongs to a bone that names it back.
    for (int muscle = 0; muscle < HumanTrait::kMuscleCount; ++muscle)
    {
        const int bone = HumanTrait::BoneFromMuscle(muscle);
        // Counts the axes that lead back to the muscle: 0 would mean the maps disagree, and more
        // than 1 that two axes share it.
        int found = 0;
        for (int dof = 0; dof < 3; ++dof)
            found += HumanTrait::MuscleFromBone(bone, dof) == muscle ? 1 : 0;
        EXPECT_EQ(found, 1) << muscle;
    }
}

TEST(HumanTrait, ParentsRequiredBonesAndRanges)
{
    // Finger chains hang from their hand: 27 from 17 and, 15 further on, 42 from 18. The root and
    // the first number past the end have no parent.
    const std::pair<int, int> parents[] = {{25, 24}, {27, 17}, {21, 10}, {0, -1}, {54, -1}, {42, 18}, {13, 11}};
    for (const auto& [bone, parent] : parents)
        EXPECT_EQ(HumanTrait::GetParentBone(bone), parent) << bone;
    EXPECT_FALSE(HumanTrait::RequiredBone(8));
    EXPECT_TRUE(HumanTrait::RequiredBone(10));
    EXPECT_FALSE(HumanTrait::RequiredBone(24));
    EXPECT_EQ(HumanTrait::GetRequiredBoneCount(), 15);
    // Ranges are in degrees, and muscle 92, one past the last, gives 0 for both ends.
    const struct
    {
        int muscle;
        float min, max;
    } ranges[] = {{18, -90, 50}, {21, -80, 80}, {34, -15, 30},     {52, -20, 20}, {53, -25, 25},
                  {54, -40, 35}, {57, -20, 20}, {61, -7.5f, 7.5f}, {58, -45, 45}, {92, 0, 0}};
    for (const auto& r : ranges)
    {
        EXPECT_FLOAT_EQ(HumanTrait::GetMuscleDefaultMin(r.muscle), r.min) << r.muscle;
        EXPECT_FLOAT_EQ(HumanTrait::GetMuscleDefaultMax(r.muscle), r.max) << r.muscle;
    }
}
}
