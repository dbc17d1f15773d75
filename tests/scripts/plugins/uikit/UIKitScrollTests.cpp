// The UI kit's scroll view in the real engine: bars, keeping the content in
// view, reset, drags with their momentum and edge resistance, and the bars'
// fading, compared with values worked out by hand from the view's rules.
#include <string>
#include "Runtime/Mono/ScriptingHelpers.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

namespace
{
std::string Case(const char* name, const std::string& argument)
{
    return RunCase("UIKitScrollCases", name, reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(argument.c_str())));
}

std::string Case(const char* name) { return RunCase("UIKitScrollCases", name); }

class UIKitScroll : public UIKit
{
protected:
    void TearDown() override
    {
        Case("Finish");
        UIKit::TearDown();
    }

    void Rebuild(const std::string& setup)
    {
        RunCase("UIKitCases", "Clear");
        Case("Finish");
        Case("BuildScroll", setup);
    }
};

// Setups: "axes release visibility clipW clipH contentW contentH contentX contentY".
TEST_F(UIKitScroll, BarsFollowTheContentAgainstTheView)
{
    struct Row
    {
        const char* setup;
        const char* expected; // horizontal and vertical value, then bar sizes
    };
    const Row rows[] = {
        // Exactly the view's size: no slack, 1 across and 0 down.
        {"2 2 1 200 100 200 100 0 0", "1 0 1 1"},
        // An odd clip width counts one unit less: the same.
        {"2 2 1 201 100 200 100 0 0", "1 0 1 1"},
        // Centred in a larger view: half way, bars of 1 - (0.5 + 0.5) / size.
        {"2 2 1 200 100 100 50 0 0", "0.5 0.5 0.99 0.98"},
        // Twice as wide, left edges together: at the start, half the bar.
        {"2 2 1 200 100 400 100 100 0", "0 0 0.5 1"},
        {"2 2 1 200 100 400 100 -100 0", "1 0 0.5 1"},
    };
    for (const Row& row : rows)
    {
        Rebuild(row.setup);
        EXPECT_EQ(Case("Bars"), row.expected) << row.setup << "\n" << LogText();
    }
}

TEST_F(UIKitScroll, ConstrainMovesOrSpringsOnlyBeyondATenthSquared)
{
    struct Row
    {
        const char* setup;
        const char* instant;
        const char* expected; // moved, view position, clip offset, spring
    };
    const Row rows[] = {
        // 0.25 and 0.1875 out: squared length 0.0977, within 0.1.
        {"2 2 1 200 100 200 100 0.25 0.1875", "instant", "False (0, 0, 0) 0 0 no spring"},
        // 0.3203125 out: 0.1026, beyond it; moved at once with the clip.
        {"2 2 1 200 100 200 100 0.3203125 0", "instant", "True (-0.3203, 0, 0) 0.3203 0 no spring"},
        // Glide and spring: nothing moves yet, a spring of 8 to whole units.
        {"2 2 1 200 100 200 100 10.4 -3.6", "spring", "True (0, 0, 0) 0 0 spring 8 (-10, 4, 0)"},
        // Without release motion a constrain is always instant.
        {"2 0 1 200 100 200 100 10.4 0", "spring", "True (-10.4, 0, 0) 10.4 0 no spring"},
    };
    for (const Row& row : rows)
    {
        Rebuild(row.setup);
        EXPECT_EQ(Case("Constrain", row.instant), row.expected) << row.setup << "\n" << LogText();
    }
}

TEST_F(UIKitScroll, ResetShowsTheContentCornerAtTheViewCorner)
{
    // Content 400 x 300 off centre in a 200 x 100 view: the clip region's
    // corner stays at its place on screen and the content's lands on it.
    Rebuild("2 2 1 200 100 400 300 37 -12");
    EXPECT_EQ(Case("Reset", "0"), "(-100, 50, 0) (-100, 50, 0)") << LogText();
    Rebuild("2 2 1 200 100 400 300 37 -12");
    EXPECT_EQ(Case("Reset", "8"), "(100, -50, 0) (100, -50, 0)") << LogText();
}

TEST_F(UIKitScroll, DragsStartWhereTheFingerIsAndResistBeyondTheEdge)
{
    struct Row
    {
        const char* setup;
        const char* drag;
        const char* expected; // per step: view moved, momentum x, notes
    };
    const Row rows[] = {
        // Content 400 wide, left edge on the view's: the first drag only
        // begins (no jump by the distance already travelled); 10 then moves
        // 10 with momentum lerp(0, 3.5, 0.67); once more than a unit beyond
        // the view, half the move and half the momentum; the release springs
        // back with strength 8.
        {"0 2 1 200 100 400 100 100 0", "0 0 10 10 10 release",
         "press | 0 0 begin | 10 2.345 | 5 2.345 | release end spring 8 (0, 0, 0)"},
        // Without release motion the content is held in view at once and
        // keeps no momentum.
        {"0 0 1 200 100 400 100 100 0", "0 0 10 10 release", "press | 0 0 begin | 0 0 | release end no spring"},
        // Dragging the other way is inside the content: full moves.
        {"0 2 1 200 100 400 100 100 0", "0 0 -10 -10 -10", "press | 0 0 begin | -10 -2.345 | -10 -4.69"},
    };
    for (const Row& row : rows)
    {
        Rebuild(row.setup);
        EXPECT_EQ(Case("Drag", row.drag), row.expected) << row.setup << "\n" << LogText();
    }
}

TEST_F(UIKitScroll, AWheelTurnAgainstTheRemainingMotionCancelsIt)
{
    struct Row
    {
        const char* deltas;
        const char* direction; // of the next frame's move
    };
    const Row rows[] = {
        // Down the content (it reaches 300 below the view).
        {"-1", "up"},
        {"1 1", "down"},
        // The turn back drops the two steps before adding its own.
        {"1 1 -1", "up"},
    };
    for (const Row& row : rows)
    {
        Rebuild("1 2 1 200 100 200 400 0 -150");
        StepInputFrame(0.0f);
        Case("Wheel", row.deltas);
        const std::string before = Case("Position");
        StepInputFrame(1.0f / 30.0f);
        EXPECT_EQ(Case("MovedSince", before), row.direction) << row.deltas << "\n" << LogText();
    }
}

TEST_F(UIKitScroll, BarsShownWhileDraggingFadeOutAThirdOfASecondAfter)
{
    Rebuild("0 0 2 200 100 400 100 100 0");
    StepInputFrame(0.0f);
    // Started: the horizontal bar has something to scroll, the vertical not.
    EXPECT_EQ(Case("Alphas"), "1 0");
    Case("Drag", "0 0 10 10");
    for (int i = 0; i < 5; ++i)
        StepInputFrame(1.0f / 30.0f);
    EXPECT_EQ(Case("Alphas"), "1 0");
    Case("Release");
    EXPECT_EQ(Case("Notes"), "end");
    for (int i = 0; i < 5; ++i)
        StepInputFrame(1.0f / 30.0f);
    EXPECT_EQ(Case("Alphas"), "0.5 0");
    // Nothing moved after the release: at rest.
    EXPECT_EQ(Case("Notes"), "rest");
    for (int i = 0; i < 5; ++i)
        StepInputFrame(1.0f / 30.0f);
    EXPECT_EQ(Case("Alphas"), "0 0");
    // Shown whenever scrollable, the bar stays.
    Rebuild("0 0 1 200 100 400 100 100 0");
    for (int i = 0; i < 10; ++i)
        StepInputFrame(1.0f / 30.0f);
    EXPECT_EQ(Case("Alphas"), "1 0");
}
} // namespace
