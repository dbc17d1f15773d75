// The object rules seen from scripts, under the real host and NorvaEngine.dll.
#include <gtest/gtest.h>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

namespace
{
// Checks object creation, destruction and component rules by running script scenarios and then
// counting the refusals they log. CountMessages walks the captured log and adds one for each entry
// whose message equals the text exactly, so a changed word gives 0. The log outlives a single
// test, which is why tests that count messages clear it first. Delayed destruction also needs a
// manager in the context, which its test installs and removes itself.
int CountMessages(const std::string& text)
{
    int count = 0;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        count += entry.message == text ? 1 : 0;
    return count;
}

TEST(ObjectRules, InstantiateCopiesTheHierarchy)
{
    EXPECT_EQ(RunScenario("ObjectRulesScenarios", "InstantiateCopiesTheHierarchy"), "");
}

TEST(ObjectRules, DestroyImmediateKeepsTheRules)
{
    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("ObjectRulesScenarios", "DestroyImmediateKeepsTheRules"), "");
    // One refusal is expected, and its text names the game object, so the scenario has to call it
    // kept.
    EXPECT_EQ(CountMessages("Can't destroy Transform component of 'kept'. If you want to destroy the game object, please call "
                            "'Destroy' on the game object instead. Destroying the transform component is not allowed."),
              1);
}

TEST(ObjectRules, AddComponentByTypeAndName)
{
    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("ObjectRulesScenarios", "AddComponentByTypeAndName"), "");
    EXPECT_EQ(
        CountMessages("Can't add component 'Transform' to adder because such a component is already added to the game object!"),
        1);
    EXPECT_EQ(CountMessages("Can't add component because class 'NoSuchThing' doesn't exist!"), 1);
}

TEST(ObjectRules, FindObjectsOfTypeSkipsInactive)
{
    EXPECT_EQ(RunScenario("ObjectRulesScenarios", "FindObjectsOfTypeSkipsInactive"), "");
}

TEST(ObjectRules, FindByTag) { EXPECT_EQ(RunScenario("ObjectRulesScenarios", "FindByTag"), ""); }

// The two scenarios form a pair: the first leaves objects waiting for destruction, and the second
// looks at them after the native pass in between. Neither the order nor the pass can be dropped.
TEST(ObjectRules, DestroyDisablesNowAndDestroysInALaterPass)
{
    DelayedCallManager* manager =
        static_cast<DelayedCallManager*>(ProduceObject(kClassDelayedCallManager, 0, kMemManager, kCreateObjectDefault));
    // Has to be in place before the first scenario, whose Destroy calls leave their work to a
    // later pass.
    SetManagerInContext(kDelayedCallManager, manager);
    EXPECT_EQ(RunScenario("ObjectRulesScenarios", "DestroyDisablesNow"), "");
    // Runs the pass by hand, as no player loop is running here to do it.
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(RunScenario("ObjectRulesScenarios", "DestroyedInTheLaterPass"), "");
    // Taken out of the context before being destroyed, so that the context never points at a dead
    // manager.
    SetManagerInContext(kDelayedCallManager, nullptr);
    DestroyObject(manager);
}

// Script-declared requirements and single-instance components.
TEST(ComponentAttributes, HelperAnswers) { EXPECT_EQ(RunScenario("ComponentAttributeScenarios", "HelperAnswers"), ""); }

TEST(ComponentAttributes, RequirementsAddCompanionsOnce)
{
    ObjectModelLog().Clear();
    for (const char* scenario : {"RequiredComponentsAreAddedFirst", "RequirementCycleAddsEachOnce", "ScriptComponentByName"})
        EXPECT_EQ(RunScenario("ComponentAttributeScenarios", scenario), "") << scenario;
    // Adding required components must log nothing at all across the three scenarios. The streamed
    // message is evaluated on failure alone, when the log has at least one entry, so front() has
    // something to return.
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
    // The scenario is refused twice with the same text, so both attempts have to be logged.
    EXPECT_EQ(CountMessages("Can't add 'Single' to single because a 'Single' is already added to the game object!"), 2);
    // Here the existing component is of a derived class. The first line names that class, and the
    // second names the base class that sets the limit.
    EXPECT_EQ(CountMessages("Can't add 'SingleBase' to family because a 'SingleDerived' is already added to the game object!\n"
                            "A GameObject can only contain one 'SingleBase' component"),
              1);
}
}
