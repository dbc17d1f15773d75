// The UI kit's drag components and screen helpers in the real engine: drag
// rules, drops and copies, the mover's first event and wheel, the pan
// camera's pixel adjustment, the resize limits, and the viewport, anchor,
// fitter and frame-time arithmetic, compared with values worked out by hand.
#include <string>
#include "Runtime/Mono/ScriptingHelpers.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

namespace
{
std::string Case(const char* name, const std::string& argument)
{
    return RunCase("UIKitDragCases", name, reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(argument.c_str())));
}

std::string Case(const char* name) { return RunCase("UIKitDragCases", name); }

class UIKitDrag : public UIKit
{
protected:
    void TearDown() override
    {
        Case("Finish");
        UIKit::TearDown();
    }

    void Fresh()
    {
        Case("Finish");
        RunCase("UIKitCases", "Clear");
        StepInputFrame();
    }
};

TEST_F(UIKitDrag, DragRulesDecideByTheTravelSoFar)
{
    struct Row
    {
        const char* setup;
        const char* travel;
        bool starts;
    };
    const Row rows[] = {
        {"1 item", "3 5", false},
        {"1 item", "5 3", true},
        {"1 item", "4 4", true},
        {"2 item", "5 3", false},
        {"2 item", "3 5", true},
        {"2 item", "-4 4", true},
        // Held for less than a second since the press.
        {"3 item", "5 3", false},
    };
    for (const Row& row : rows)
    {
        Fresh();
        Case("BuildDraggable", row.setup);
        Case("Press");
        const std::string state = Case("StartDrag", row.travel);
        EXPECT_EQ(state.rfind(row.starts ? "dragging" : "idle", 0), 0u) << row.setup << " " << row.travel << ": " << state;
    }
    // Held for a second: the drag may start.
    Fresh();
    Case("BuildDraggable", "3 item");
    Case("Press");
    StepInputFrame(0.5f);
    EXPECT_EQ(Case("StartDrag", "5 3").rfind("idle", 0), 0u);
    StepInputFrame(0.5f);
    EXPECT_EQ(Case("StartDrag", "5 3").rfind("dragging", 0), 0u);
}

TEST_F(UIKitDrag, ADropOverNothingReturnsTheItemAndAContainerTakesIt)
{
    Case("BuildDraggable", "0 item");
    // Under the drag layer, z flattened, no longer taking touches.
    EXPECT_EQ(Case("StartDrag", "5 0"), "dragging Layer (5, 6, 0) collider False");
    EXPECT_EQ(Case("DragBy", "10 -4"), "dragging Layer (15, 2, 0) collider False");
    EXPECT_EQ(Case("Drop", "nothing"), "idle Box (15, 2, 0) collider True");
    // A second drag ends over a child of the shelf: the shelf takes it.
    EXPECT_EQ(Case("StartDrag", "5 0"), "dragging Layer (15, 2, 0) collider False");
    EXPECT_EQ(Case("Drop", "slot"), "idle Shelf (15, 2, 0) collider True");
}

TEST_F(UIKitDrag, ACopyIsDraggedAndTheItemNeverMoves)
{
    Case("BuildDraggable", "0 copy");
    EXPECT_EQ(Case("StartDrag", "5 0"), "idle Box (5, 6, 7) collider True | copy Layer (5, 6, 0)");
    EXPECT_EQ(Case("DragBy", "10 0"), "idle Box (5, 6, 7) collider True | copy Layer (15, 6, 0)");
    Case("Drop", "slot");
    StepInputFrame();
    EXPECT_EQ(Case("CopyLeft"), "copy gone");
    EXPECT_EQ(Case("Drop", "slot").rfind("idle Box (5, 6, 7)", 0), 0u);
}

TEST_F(UIKitDrag, TheMoversFirstDragEventMovesNothing)
{
    Case("BuildMover", "1 1 0");
    EXPECT_EQ(Case("MoveBy", "10,5 20,5 20,15"), "(0, 0) (10, 0) (10, 10)");
    Fresh();
    // Only along the target's x.
    Case("BuildMover", "1 0 0");
    EXPECT_EQ(Case("MoveBy", "10,5 20,15"), "(0, 0) (10, 0)");
    // The wheel: (0, 100, 0) x 1 x 0.05 pending, taken off the momentum in
    // the next frame while the pending part springs back.
    EXPECT_EQ(Case("Wheel", "1"), "(0, -5, 0) (0, 0, 0)");
    StepInputFrame(0.0f);
    EXPECT_EQ(Case("MoverMotion"), "(0, -5, 0) (0, 5, 0)");
}

TEST_F(UIKitDrag, PanCameraScalesTheDragByThePixelAdjustment)
{
    EXPECT_EQ(Case("BuildPan"), "2 True") << LogText();
    // The first event only starts the drag; then (10, 0) pans by -20.
    EXPECT_EQ(Case("Pan", "10 10 -5"), "0 -20 10");
}

TEST_F(UIKitDrag, ThePanForwarderPassesOnOnlyFromAnActiveObject)
{
    Case("BuildPan");
    EXPECT_EQ(Case("PanThroughForwarder", "on"), "-20");
    EXPECT_EQ(Case("PanThroughForwarder", "inactive"), "0");
}

TEST_F(UIKitDrag, DragToScrollFollowsTheRowIntoItsNewView)
{
    Case("BuildDragToScroll");
    StepInputFrame();
    EXPECT_EQ(Case("ScrollThrough", "press release"), "A begins A ends");
    // Dropped into B: the release still goes to A, the next press to B.
    EXPECT_EQ(Case("ScrollThrough", "press move release press release"), "A begins A ends B begins B ends");
    // Switched off (as while an item is dragged) it forwards nothing.
    EXPECT_EQ(Case("ScrollThrough", "off press release"), "");
}

TEST_F(UIKitDrag, ResizeKeepsTheOppositeCornerAndStopsAtTheLimits)
{
    Case("BuildResize");
    EXPECT_EQ(Case("Resize", "40,-80 -150,-50 100,-50"), "140x130 (-100, 50) | 100x100 (-100, 50) | 200x100 (-100, 50)");
}

TEST_F(UIKitDrag, ViewportFollowsTheAnchorsOnTheScreen)
{
    UIKitScreen().SetSizeFromFloats(1000.0f, 500.0f);
    EXPECT_EQ(Case("Viewport", "100 400 600 150"), "0.1 0.3 0.5 0.5 size 0.5");
}

TEST_F(UIKitDrag, ScreenAnchorGoesToTheCameraRectanglesPoint)
{
    struct Row
    {
        const char* setup;
        const char* expected;
    };
    const Row rows[] = {
        {"4 -10 -10", "1014 758 False in 1024x768"},
        {"8 5 0", "517 384 False in 1024x768"},
        {"0 0 0", "0 0 False in 1024x768"},
    };
    for (const Row& row : rows)
    {
        Fresh();
        EXPECT_EQ(Case("Anchor", row.setup), row.expected) << row.setup;
    }
}

TEST_F(UIKitDrag, SizeFitterCoversOrFitsInsideKeepingTheAspect)
{
    struct Row
    {
        const char* setup;
        const char* expected;
    };
    const Row rows[] = {
        {"5 1280 720 4 3", "1280x960 (1, 1, 1)"},
        {"6 1280 720 4 3", "960x720 (1, 1, 1)"},
        {"3 1280 720 1 1", "1280x720 (1, 1, 1)"},
        {"2 1280 720 1 1", "10x720 (1, 1, 1)"},
    };
    for (const Row& row : rows)
    {
        Fresh();
        EXPECT_EQ(Case("Fit", row.setup), row.expected) << row.setup;
    }
}

TEST_F(UIKitDrag, FrameTimeIsPaidInWholeMilliseconds)
{
    // 16.4 ms: 16 paid, 0.4 carried; the next 16.4 ms pays 17 (16.8).
    EXPECT_EQ(Case("Deltas", "start 0 0.0164 0.0328"), "0.016 0.0004 | 0.017 -0.0002");
    // A pause of seconds counts as one second.
    EXPECT_EQ(Case("Deltas", "start 0 5"), "1 0");
    // Without a start step the first update only starts.
    EXPECT_EQ(Case("Deltas", "nostart 0 0.5 0.6"), "0 0 | 0.1 0");
}
} // namespace
