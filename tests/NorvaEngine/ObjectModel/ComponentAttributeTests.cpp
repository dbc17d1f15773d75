// Script-declared component requirements and single-instance components, run as
// scripts under the real host and NorvaEngine.dll, with the refusal texts.
#include <gtest/gtest.h>
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

namespace
{
// Counts whole-text matches since the log was last cleared. The tests compare the count with an
// exact number, so a refusal logged twice by mistake fails as well as a missing one.
int CountMessages(const std::string& text)
{
    int count = 0;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        count += entry.message == text ? 1 : 0;
    return count;
}

TEST(ComponentAttributes, HelperAnswers)
{
    EXPECT_EQ(RunScenario("ComponentAttributeScenarios", "HelperAnswers"), "");
}

TEST(ComponentAttributes, RequirementsAddCompanionsOnce)
{
    // The log is shared by every test of the process, so it is emptied before the check that
    // nothing was logged.
    ObjectModelLog().Clear();
    for (const char* scenario : {"RequiredComponentsAreAddedFirst", "RequirementCycleAddsEachOnce", "ScriptComponentByName"})
        EXPECT_EQ(RunScenario("ComponentAttributeScenarios", scenario), "") << scenario;
    // The streamed text is evaluated only when the expectation fails, so front() is not reached on
    // an empty list.
    EXPECT_TRUE(ObjectModelLog().Entries().empty()) << ObjectModelLog().Entries().front().message;
}

TEST(ComponentAttributes, RequiredComponentCannotBeRemoved)
{
    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("ComponentAttributeScenarios", "RequiredComponentCannotBeRemoved"), "");
    EXPECT_EQ(CountMessages("Can't remove HelperA (Script) because NeedsOne (Script) depends on it"), 1);
}

TEST(ComponentAttributes, SingleComponentRefusedWithItsTexts)
{
    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("ComponentAttributeScenarios", "SingleComponentIsRefusedTwice"), "");
    // Both refused attempts must log, each with the same text.
    EXPECT_EQ(CountMessages("Can't add 'Single' to single because a 'Single' is already added to the game object!"), 2);
    // The refusal names two types: the base that was asked for and the derived component already
    // present that blocks it. The line break is part of the one message.
    EXPECT_EQ(CountMessages("Can't add 'SingleBase' to family because a 'SingleDerived' is already added to the game object!\n"
                            "A GameObject can only contain one 'SingleBase' component"),
              1);
}
}
