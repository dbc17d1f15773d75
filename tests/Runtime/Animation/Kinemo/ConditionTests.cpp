// Transition conditions: exit times within and across loops, parameter tests by
// type, missing parameters and unknown modes.
#include <gtest/gtest.h>

#include "Runtime/Animation/Kinemo/TransitionCondition.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"

using namespace kinemo_test;

namespace
{
// The test framework builds a new fixture for each test, so values set in one test don't carry
// over into the next.
class Conditions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Slots count per kind of value. Speed is float 0 and Lives int 0, while triggers and
        // bools share one array: Jump is bool 0 and Grounded bool 1.
        parameters =
            f.Parameters({{"Speed", kFloatValue}, {"Lives", kIntValue}, {"Jump", kTriggerValue}, {"Grounded", kBoolValue}});
        values = f.Defaults(parameters);
    }

    TransitionResult Test(const std::vector<ConditionConstant*>& conditions, float previous = 0.0f, float now = 0.0f)
    {
        TransitionResult result;
        // A value no evaluation yields, so the 0 expected after a failed exit time proves that the
        // overshoot was reset.
        result.m_Overshoot = -1.0f;
        // The input takes the current time before the previous one, the reverse of this helper's
        // own parameters.
        const TransitionInput input{values, now, previous};
        EvaluateTransition(*f.Transition(conditions, 0, 0.0f), input, result, parameters);
        return result;
    }

    ConstantFactory f;
    ValueArrayConstant* parameters = nullptr;
    ValueArray* values = nullptr;
};
}

TEST_F(Conditions, ExitTimesPassOnceOrInEveryLoop)
{
    // Up to 1 an exit time repeats in every loop. From 0.95 to 1.05, an exit at 0.02 is met at
    // 1.02 and overshoots by 0.03, while one at 0.98 overshoots by 0.07. Past 1 it is a plain
    // point in time, met once.
    const struct
    {
        float exitTime, previous, now;
        bool holds;
        float overshoot;
    } cases[] = {
        {0.75f, 0.7f, 0.8f, true, 0.05f},   // within the first loop
        {0.75f, 1.7f, 1.8f, true, 0.05f},   // again in the second
        {0.02f, 0.95f, 1.05f, true, 0.03f}, // crossed after the wrap
        {0.98f, 0.95f, 1.05f, true, 0.07f}, // crossed before the wrap
        {1.0f, 0.95f, 1.05f, true, 0.05f},  // 1 counts as looping
        {1.5f, 1.4f, 1.6f, true, 0.1f},     // past 1: once
        {1.5f, 1.6f, 1.7f, false, 0.0f},    {0.75f, 0.8f, 0.9f, false, 0.0f}, {0.75f, 0.6f, 0.7f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        const TransitionResult result = Test({f.Condition(kConditionExitTime, nullptr, 0.0f, c.exitTime)}, c.previous, c.now);
        EXPECT_EQ(result.m_Fires, c.holds) << c.exitTime << " " << c.previous << " " << c.now;
        // The overshoot is only written by an exit time that holds.
        EXPECT_NEAR(result.m_Overshoot, c.holds ? c.overshoot : 0.0f, 1e-5f) << c.exitTime << " " << c.previous;
    }
}

TEST_F(Conditions, ParameterTestsReadTheirTypesSlot)
{
    values->m_FloatValues[0] = 0.5f;
    values->m_IntValues[0] = 3;
    values->m_BoolValues[0] = true;  // Jump
    values->m_BoolValues[1] = false; // Grounded
    // The comparisons are strict, so 3 is neither greater nor less than 3. Equality works on ints
    // and fails for a float even at the same value. A missing parameter fails both the if and the
    // if-not test, so it does not act like a false bool.
    const struct
    {
        uint32_t mode;
        const char* parameter;
        float threshold;
        bool holds;
    } cases[] = {
        {kConditionGreater, "Lives", 2.5f, true},
        {kConditionGreater, "Lives", 3.0f, false},
        {kConditionLess, "Lives", 3.0f, false},
        {kConditionLess, "Lives", 3.5f, true},
        {kConditionGreater, "Speed", 0.25f, true},
        {kConditionLess, "Speed", 0.5f, false},
        {kConditionEquals, "Lives", 3.0f, true},
        {kConditionNotEqual, "Lives", 3.0f, false},
        {kConditionNotEqual, "Lives", 2.0f, true},
        {kConditionEquals, "Speed", 0.5f, false},
        {kConditionIf, "Jump", 0.0f, true},
        {kConditionIfNot, "Jump", 0.0f, false},
        {kConditionIf, "Grounded", 0.0f, false},
        {kConditionIfNot, "Grounded", 0.0f, true},
        {kConditionGreater, "Jump", -1.0f, false},
        {kConditionIf, "Speed", 0.0f, false},
        {kConditionGreater, "Missing", -1.0f, false},
        {kConditionIfNot, "Missing", 0.0f, false},
        {0, "Lives", 0.0f, false},
        {8, "Lives", 0.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Test({f.Condition(c.mode, c.parameter, c.threshold)}).m_Fires, c.holds) << c.mode << " " << c.parameter;
}

TEST_F(Conditions, EveryConditionMustHold)
{
    // A transition without conditions does not fire by itself.
    EXPECT_FALSE(Test({}).m_Fires);
    // A trigger and an exit time: only in the evaluation that has both.
    ConditionConstant* jump = f.Condition(kConditionIf, "Jump");
    ConditionConstant* late = f.Condition(kConditionExitTime, nullptr, 0.0f, 0.9f);
    // The step crosses 0.9, but the trigger is not set yet.
    EXPECT_FALSE(Test({jump, late}, 0.85f, 0.95f).m_Fires);
    values->m_BoolValues[0] = true;
    // Now the trigger is set, but the step ends at 0.85, short of the exit time.
    EXPECT_FALSE(Test({jump, late}, 0.75f, 0.85f).m_Fires);
    const TransitionResult both = Test({jump, late}, 0.85f, 0.95f);
    EXPECT_TRUE(both.m_Fires);
    EXPECT_NEAR(both.m_Overshoot, 0.05f, 1e-5f);
    // An exit time that passed before a failing condition leaves its overshoot.
    const TransitionResult failed = Test({late, f.Condition(kConditionIf, "Grounded")}, 0.85f, 0.95f);
    EXPECT_FALSE(failed.m_Fires);
    EXPECT_NEAR(failed.m_Overshoot, 0.05f, 1e-5f);
}
