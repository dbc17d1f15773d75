// The UI kit's controls in the real engine: the event camera's messages sent
// to buttons, bars, sliders, switches, lists, navigators and triggers, and
// the callbacks, states and pictures they leave compared with values worked
// out by hand from the controls' rules.
#include <string>
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Text/Font.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

namespace
{
std::string Case(const char* name, const std::string& argument)
{
    return RunCase("UIKitControlCases", name, reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(argument.c_str())));
}

std::string Case(const char* name) { return RunCase("UIKitControlCases", name); }

// The cases that need a font take the engine's dynamic font first.
std::string CaseWithFont(const char* name, const std::string& setup)
{
    RunCase("UIKitControlCases", "UseFont", ObjectToScriptingObject(UIKitDynamicFont()));
    return setup.empty() ? Case(name) : Case(name, setup);
}

class UIKitControls : public UIKit
{
protected:
    void TearDown() override
    {
        Case("Finish");
        UIKit::TearDown();
    }
};

// The tint's colours: normal white, hover 225/255, pressed 183/255.
TEST_F(UIKitControls, ReleaseReturnsToHoverOnlyOverTheControlWithMouseOrController)
{
    struct Row
    {
        const char* setup;
        const char* expected;
    };
    const Row rows[] = {
        {"0 over hovered", "Pressed Hover 0.8824"},
        // Off the control the camera may still report it hovered: Normal.
        {"0 off hovered", "Pressed Normal 1"},
        {"0 over none", "Pressed Normal 1"},
        // Touch input has no hover state.
        {"1 over hovered", "Pressed Normal 1"},
        {"2 over none", "Pressed Hover 0.8824"},
        {"2 off none", "Pressed Normal 1"},
    };
    for (const Row& row : rows)
    {
        Case("BuildButtons");
        Steps(1);
        EXPECT_EQ(Case("PressRelease", row.setup), row.expected) << row.setup << "\n" << LogText();
        RunCase("UIKitCases", "Clear");
        Case("Finish");
    }
}

TEST_F(UIKitControls, InteractableGoesThroughTheColliderOrTheComponent)
{
    Case("BuildButtons");
    Steps(1);
    // With a collider: Disabled in grey, the component stays on. Without one
    // the button was never interactable and setting false switches it off.
    EXPECT_EQ(Case("Interactable"), "Disabled True False 0.5 | False True -> Normal False");
}

TEST_F(UIKitControls, NestedClicksRunOnlyTheOuterButtonAndAThrowIsLogged)
{
    Case("BuildButtons");
    Steps(1);
    EXPECT_EQ(Case("NestedClick"), "A current null | B:True");
    EXPECT_NE(LogText().find("thrown on purpose"), std::string::npos) << LogText();
}

TEST_F(UIKitControls, AnEmptyHoverSpriteKeepsTheNormalOne)
{
    Case("BuildButtons");
    Case("PrepareSprite");
    Steps(1);
    EXPECT_EQ(Case("SpriteSwaps"), "Hover:idle Pressed:down Normal:idle");
}

TEST_F(UIKitControls, StepsSnapTheShownValueAndOnlyShownChangesAreAnnounced)
{
    struct Row
    {
        const char* bar;
        const char* values;
        const char* expected;
    };
    // Shown value, draw region, foreground enabled, thumb x (the bar runs
    // from -50 to 50), then what was announced.
    const Row rows[] = {
        {"bar 5 0 0", "0.1 0.12 0.13",
         "0 (0, 0, 0, 1) False thumb -50 | 0 (0, 0, 0, 1) False thumb -50 | 0.25 (0, 0, 0.25, 1) True thumb -25 changed(0.25)"},
        // Two steps: 0.5 rounds to the even neighbour, 0.
        {"bar 2 1 0", "0.5 0.51", "0 (0, 0, 0, 1) False thumb -50 changed(0) | 1 (0, 0, 1, 1) True thumb 50 changed(1)"},
        {"bar 0 1 0", "0.002 0.001",
         "0.002 (0, 0, 0.002, 1) True thumb -50 changed(0.002) | 0.001 (0, 0, 0.001, 1) False thumb -50 changed(0.001)"},
        {"bar 0 0 1", "0.75", "0.75 (0.25, 0, 1, 1) True thumb -25 changed(0.75)"},
        {"bar 0 0 0", "0.75 0.75 2",
         "0.75 (0, 0, 0.75, 1) True thumb 25 changed(0.75) | 0.75 (0, 0, 0.75, 1) True thumb 25 | "
         "1 (0, 0, 1, 1) True thumb 50 changed(1)"},
    };
    for (const Row& row : rows)
    {
        Case("BuildBar", row.bar);
        Steps(1);
        EXPECT_EQ(Case("SetValues", row.values), row.expected) << row.bar;
        RunCase("UIKitCases", "Clear");
    }
}

TEST_F(UIKitControls, StartShowsAndAnnouncesTheStartingValue)
{
    Case("BuildBar", "bar 0 0.5 0");
    Steps(1);
    EXPECT_EQ(Case("StartLog"), "0.5 (0, 0, 0.5, 1) True thumb 0 changed(0.5)");
}

TEST_F(UIKitControls, ArrowKeysStepASliderWhateverItsDirection)
{
    struct Row
    {
        const char* slider;
        const char* keys;
        const char* expected;
    };
    // 275 right, 276 left, 273 up, 274 down.
    const Row rows[] = {
        {"slider 0 0.5 0", "275 275 276 273", "0.625 0.75 0.625 0.625"},
        {"slider 5 0.5 0", "275 275 276", "0.75 1 0.75"},
        {"slider 0 0.5 1", "275 276 276", "0.625 0.5 0.375"},
        {"slider 0 0.5 2", "273 274 275", "0.625 0.5 0.5"},
        {"slider 0 0.5 3", "273 273 276", "0.625 0.75 0.75"},
    };
    for (const Row& row : rows)
    {
        Case("BuildBar", row.slider);
        Steps(1);
        EXPECT_EQ(Case("Keys", row.keys), row.expected) << row.slider;
        RunCase("UIKitCases", "Clear");
    }
}

TEST_F(UIKitControls, AScrollSliderPlacesItsBarSizeAlongTheBar)
{
    struct Row
    {
        const char* slider;
        const char* values;
        const char* expected;
    };
    const Row rows[] = {
        {"scroll 0 1 0 0.5", "0 1", "0 (0, 0, 0.5, 1) True thumb -25 changed(0) | 1 (0.5, 0, 1, 1) True thumb 25 changed(1)"},
        {"scroll 0 1 1 0.5", "0", "0 (0.5, 0, 1, 1) True thumb 25 changed(0)"},
        {"scroll 0 0 0 1", "0.5", "0.5 (0, 0, 1, 1) True thumb 0 changed(0.5)"},
    };
    for (const Row& row : rows)
    {
        Case("BuildBar", row.slider);
        Steps(1);
        EXPECT_EQ(Case("SetValues", row.values), row.expected) << row.slider;
        RunCase("UIKitCases", "Clear");
    }
}

TEST_F(UIKitControls, AGroupAnnouncesTheOldMembersOffBeforeTheNewOnesOn)
{
    Case("BuildSwitches", "A:1:on B:1:off C:0:off");
    Steps(1);
    // Start shows each first state at once and announces it.
    EXPECT_EQ(Case("SwitchLog"), "A:True B:False C:False | A=1/1 B=0/0 C=0/0");
    // The check marks fade over 0.15 s: right after a click they show the
    // old alpha.
    EXPECT_EQ(Case("Clicks", "B B A C C"),
              "[A:False B:True] A=0/1 B=1/0 C=0/0 | "
              "[] A=0/1 B=1/0 C=0/0 | "
              "[B:False A:True] A=1/1 B=0/0 C=0/0 | "
              "[C:True] A=1/1 B=0/0 C=1/0 | "
              "[C:False] A=1/1 B=0/0 C=0/0");
    // Two frames of 0.125 s finish the fades.
    Steps(2);
    EXPECT_EQ(Case("SwitchLog"), " | A=1/1 B=0/0 C=0/0");
}

TEST_F(UIKitControls, AllowNoneLetsTheOnSwitchGoOff)
{
    Case("BuildSwitches", "A:1:on:none B:1:off:none");
    Steps(1);
    EXPECT_EQ(Case("Clicks", "A"), "[A:False] A=0/1 B=0/0");
}

TEST_F(UIKitControls, ACallbackDisablingAMemberMidWalkStillReachesEveryMember)
{
    // B, D and E start on outside any group; then all five form group 2.
    // Switching T on turns B off, whose callback disables A before it in the
    // walk: the walk starts over, so D (moved to B's old place) is not skipped.
    Case("BuildSwitches", "A:0:off B:0:on D:0:on E:0:on T:0:off");
    Steps(1);
    Case("Regroup", "2 A B D E T");
    Case("DisableOnAnnounce", "B A");
    EXPECT_EQ(Case("Clicks", "T"), "[B:False D:False E:False T:True] A=0/0 B=0/1 D=0/1 E=0/1 T=1/0");
}

TEST_F(UIKitControls, AListAnnouncesEverySetValueButNull) { EXPECT_EQ(Case("ListValues"), "value(x) value(x) value(y) | y"); }

TEST_F(UIKitControls, AListInTheLowerHalfOpensUpward)
{
    struct Row
    {
        const char* setup;
        const char* expected;
    };
    // Control heights from the screen's centre; placements Auto 0, Above 1, Below 2.
    const Row rows[] = {
        {"-200 0", "above 5 True"},
        {"200 0", "below 5 True"},
        {"-200 2", "below 5 True"},
        {"200 1", "above 5 True"},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(CaseWithFont("BuildOpenList", row.setup), "");
        Steps(1);
        EXPECT_EQ(Case("OpenListPlace"), row.expected) << row.setup << "\n" << LogText();
        RunCase("UIKitCases", "Clear");
    }
}

TEST_F(UIKitControls, SwitchedTargetsFollowTheSwitch)
{
    Case("BuildSwitchedTargets");
    Steps(1);
    // On at start, then off, then on; the legacy target went into the on list.
    EXPECT_EQ(Case("SwitchedTargets"), "X True Y False Shown True | X False Y True Shown False | lists 1/0");
}

TEST_F(UIKitControls, EventCallbacksRunOneListAtATimeAndDropOneShots)
{
    EXPECT_EQ(Case("EventCallbacks"), "click once click press release");
}

TEST_F(UIKitControls, ARelayForwardsOnlyWhatItsFlagsSay)
{
    EXPECT_EQ(Case("Relay"), "R:press(True) R:click");
    EXPECT_EQ(LogText(), "");
}

TEST_F(UIKitControls, FeedbackCapturesTheRestFirstAndSnapsBackWhenDisabled)
{
    // Rest 2: pressed 2.1, hovered 2.2; a release tweening over a second is
    // cut short by the disable.
    EXPECT_EQ(Case("FeedbackScale"), "(2.1, 2.1, 2.1) (2.2, 2.2, 2.2) (2, 2, 2)");
}

TEST_F(UIKitControls, AMessageSenderSendsOnItsTriggerOnly)
{
    EXPECT_EQ(Case("MessageSender"), "[] [A:click] [A:click A1:click]");
}

TEST_F(UIKitControls, AChoiceOverSwitchesIsStoredByNameAndRestored)
{
    Case("BuildChoiceGroup", "fresh");
    Steps(1);
    // Nothing stored matches no name: every member is set off before it
    // starts, P's startsOn included.
    EXPECT_EQ(Case("ChoiceStates"), "P=0/0 Q=0/0");
    // Q is on when the parent goes inactive: its name is stored.
    EXPECT_EQ(Case("ChoiceGroup"), "Q");
    RunCase("UIKitCases", "Clear");
    // A new group of the same names starts with P on, unless restored.
    Case("BuildChoiceGroup", "keep");
    Steps(1);
    EXPECT_EQ(Case("ChoiceStates"), "P=0/0 Q=1/1");
}

TEST_F(UIKitControls, ArrowKeysMoveThroughTheOpenListAndEscapeClosesIt)
{
    EXPECT_EQ(CaseWithFont("BuildOpenList", "200 2"), "");
    Steps(1);
    EXPECT_EQ(Case("ListKeys"), "two three three two two(closed)");
}

TEST_F(UIKitControls, ANavigatorTakesCandidatesWithin45Degrees)
{
    struct Row
    {
        const char* degrees;
        const char* expected;
    };
    // cos 45 degrees is 0.70711, at least 0.707; cos 46 degrees is 0.69466.
    const Row rows[] = {{"0", "Candidate"}, {"45", "Candidate"}, {"-45", "Candidate"}, {"46", "none"}, {"180", "none"}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(Case("Nearest", row.degrees), row.expected) << row.degrees;
        RunCase("UIKitCases", "Clear");
    }
}

TEST_F(UIKitControls, AControlShortcutFiresWithEitherControlKey)
{
    struct Row
    {
        const char* held;
        const char* expected;
    };
    // 306 left control, 305 right control, 304 shift.
    const Row rows[] = {
        {"306", "Shortcut:press(True) Shortcut:press(False) Shortcut:click"},
        {"305", "Shortcut:press(True) Shortcut:press(False) Shortcut:click"},
        {"304", ""},
        {"", ""},
    };
    for (const Row& row : rows)
    {
        Case("BuildShortcut", "2");
        Steps(1);
        Case("KeyFrame", std::string(row.held) + " down");
        Steps(1);
        Case("KeyFrame", std::string(row.held) + " up");
        Steps(1);
        Case("KeyFrame", std::string(row.held) + " none");
        EXPECT_EQ(Case("Recorded"), row.expected) << row.held;
        RunCase("UIKitCases", "Clear");
    }
}

TEST_F(UIKitControls, AKeyUpWithoutAKeyDownPressesButDoesNotClick)
{
    Case("BuildShortcut", "0");
    Steps(1);
    Case("KeyFrame", "304 up");
    Steps(1);
    EXPECT_EQ(Case("Recorded"), "Shortcut:press(False)");
}

TEST_F(UIKitControls, ATweenTriggerRunsItsCallbacksOnceAfterTheLastTweenOfItsGroup)
{
    Case("BuildTweenTrigger");
    Steps(1);
    Case("ClickTweened");
    // 0.25, 0.5 and 0.75 s: twelve frames of 0.125 s finish them all; the
    // group 1 tween never starts.
    Steps(12);
    EXPECT_EQ(Case("TweenLog"), "tween0 tween1 tween2 done | group1 False");
}

TEST_F(UIKitControls, AHoverTriggerPlaysOncePerChangeOfState)
{
    Case("BuildAnimationTrigger");
    Steps(1);
    // 1 forward, -1 backward, 0 no play.
    EXPECT_EQ(Case("Hovers", "in in out out in"), "1 0 -1 0 1");
}

TEST_F(UIKitControls, ADisabledPushButtonSilencesItsSounds)
{
    Case("BuildSoundButton", "off");
    Steps(1);
    EXPECT_EQ(Case("ClickSound"), "source False");
    RunCase("UIKitCases", "Clear");
    Case("BuildSoundButton", "on");
    Steps(1);
    EXPECT_EQ(Case("ClickSound"), "source True");
}

TEST_F(UIKitControls, TheTypewriterShowsAColourCodeWithTheNextCharacter)
{
    EXPECT_EQ(CaseWithFont("BuildTypewriter", ""), "");
    // Four characters a second, frames of 0.125 s: a character every second frame.
    Steps(1);
    EXPECT_EQ(Case("Typed"), "[ff0000]a");
    Steps(1);
    EXPECT_EQ(Case("Typed"), "[ff0000]a");
    Steps(1);
    EXPECT_EQ(Case("Typed"), "[ff0000]ab finished");
    Steps(1);
    EXPECT_EQ(Case("Typed"), "[ff0000]ab");
}

TEST_F(UIKitControls, TheTypewriterKeepsItsScrollViewAtTheBarsPlace)
{
    // A text of four lines (64 units) typed into a 40-unit view whose bar
    // holds the bottom: a typewriter that keeps the view up to date ends
    // with the last line at the view's bottom edge (-20) and the bar at 1;
    // without the view the content does not move while the text grows.
    for (const char* follow : {"follow", "alone"})
    {
        CaseWithFont("BuildTypewriterInView", follow);
        Steps(2);
        const std::string before = Case("TypedInView");
        Case("TypeInView");
        for (int i = 0; i < 10; ++i)
            Steps(1);
        const std::string after = Case("TypedInView");
        if (std::string(follow) == "follow")
            EXPECT_EQ(after, "44 -20 1") << LogText();
        else
            EXPECT_EQ(after.substr(0, after.find(' ')), before.substr(0, before.find(' '))) << before << " -> " << after;
        RunCase("UIKitCases", "Clear");
        Case("Finish");
    }
}

TEST_F(UIKitControls, ValueLinksConvertTextAndNumbers)
{
    struct Row
    {
        const char* setup;
        const char* expected;
    };
    const Row rows[] = {
        {"text whole 42", "text= whole=42 hidden=0"},   {"text whole 4a2", "text= whole=-1 hidden=0"},
        {"real whole 2.5", "text= whole=2 hidden=0"},   {"real whole 3.5", "text= whole=4 hidden=0"},
        {"real whole -2.5", "text= whole=-2 hidden=0"}, {"whole text 7", "text=7 whole=-1 hidden=0"},
        {"text hidden 5", "text= whole=-1 hidden=0"},
    };
    for (const Row& row : rows)
    {
        ScriptLog().Clear();
        EXPECT_EQ(Case("Link", row.setup), row.expected) << row.setup;
        RunCase("UIKitCases", "Clear");
    }
}

TEST_F(UIKitControls, AnUnconvertibleTextLogsAnError)
{
    Case("Link", "text whole 4a2");
    EXPECT_NE(LogText().find("cannot convert a value of System.String into a member of System.Int32"), std::string::npos)
        << LogText();
}

TEST_F(UIKitControls, BothWaysPrefersTheSourceAndNeedsOneType)
{
    // 1 to the target; both changed: the source's 2 wins; the target alone:
    // its 5 goes back; a text target of another type copies nothing.
    EXPECT_EQ(Case("BothWays"), "1/1 2/2 5/5 mixed 9//5");
}

TEST_F(UIKitControls, AMemberTheTableDoesNotListIsNeverReached) { EXPECT_EQ(Case("Unlisted"), "False 0 True"); }
}
