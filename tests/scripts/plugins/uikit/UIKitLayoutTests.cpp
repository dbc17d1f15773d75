// The UI kit's layouts in the real engine: cell grid positions and pivots,
// one layout for several requests, the table's column and row boxes, paging
// of the child centerer and the recycling list's wrap, compared with values
// worked out by hand from the layouts' rules.
#include <string>
#include "Runtime/Mono/ScriptingHelpers.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

namespace
{
std::string Case(const char* name, const std::string& argument)
{
    return RunCase("UIKitLayoutCases", name, reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(argument.c_str())));
}

std::string Case(const char* name) { return RunCase("UIKitLayoutCases", name); }

class UIKitLayout : public UIKit
{
};

TEST_F(UIKitLayout, GridFillsRowsAndShiftsByItsPivot)
{
    struct Row
    {
        const char* setup;
        const char* expected;
    };
    const Row rows[] = {
        {"5 2 100 50 0", "(0, 0) (100, 0) (0, -50) (100, -50) (0, -100) | False laid out"},
        // Centre: maxX 1, maxY 2, so every cell moves by (-50, +50).
        {"5 2 100 50 4", "(-50, 50) (50, 50) (-50, 0) (50, 0) (-50, -50) | False laid out"},
        // No wrapping: one row.
        {"3 0 100 50 0", "(0, 0) (100, 0) (200, 0) | False laid out"},
    };
    for (const Row& row : rows)
    {
        RunCase("UIKitCases", "Clear");
        Case("BuildGrid", row.setup);
        Steps(1);
        EXPECT_EQ(Case("Grid"), row.expected) << row.setup << "\n" << LogText();
    }
}

TEST_F(UIKitLayout, TwoRequestsInAFrameLayOutOnceInTheNextUpdate)
{
    Case("BuildGrid", "3 2 100 50 0");
    Steps(1);
    EXPECT_EQ(Case("Grid"), "(0, 0) (100, 0) (0, -50) | False laid out");
    EXPECT_EQ(Case("RequestGrid", "2"), "True ");
    Steps(1);
    EXPECT_EQ(Case("Grid"), "(0, 0) (100, 0) (0, -50) | False laid out");
    Steps(1);
    EXPECT_EQ(Case("Grid"), "(0, 0) (100, 0) (0, -50) | False ");
    EXPECT_EQ(Case("GridChild", "2"), "Cell2");
    EXPECT_EQ(Case("GridChild", "3"), "none");
}

TEST_F(UIKitLayout, TableCentresAShortCellInItsRow)
{
    // Columns 40 and 60 wide, rows 40 and 30 tall: A (20 high) is centred in
    // the first row at -20, C (10 high) in the second at -40 - 15.
    Case("BuildTable", "2 A:40:20 B:60:40 C:30:10 D:50:30");
    Steps(1);
    EXPECT_EQ(Case("Table"), "(20, -20) (70, -20) (20, -55) (70, -55)") << LogText();
    // No columns: one row, every cell centred in its height of 40.
    RunCase("UIKitCases", "Clear");
    Case("BuildTable", "0 A:40:20 B:60:40");
    Steps(1);
    EXPECT_EQ(Case("Table"), "(20, -20) (70, -20)") << LogText();
}

TEST_F(UIKitLayout, AFlickBeyondTheThresholdMovesExactlyOneItem)
{
    // Items at 0, 100, ... 400; the view's centre at 0 picks Item0.
    EXPECT_EQ(Case("BuildCenterer", "100"), "centred Item0 to 0");
    // Within the threshold: the nearest stays.
    EXPECT_EQ(Case("Flick", "-50"), "centred Item0 to 0");
    // A long flick left moves one item on, never more.
    EXPECT_EQ(Case("Flick", "-500"), "centred Item1 to -100");
    EXPECT_EQ(Case("Flick", "-500"), "centred Item2 to -200");
    EXPECT_EQ(Case("Flick", "300"), "centred Item1 to -100");
    EXPECT_EQ(Case("Flick", "300"), "centred Item0 to 0");
    // Never before the first item.
    EXPECT_EQ(Case("Flick", "300"), "centred Item0 to 0");
    // A clicked item is centred through the centerer.
    EXPECT_EQ(Case("ClickItem", "3"), "centred Item3 to -300");
    // Nothing active: nothing chosen, no spring.
    EXPECT_EQ(Case("HideItems"), "centred null no spring");
}

TEST_F(UIKitLayout, RecyclingListWrapsTheFarItemToTheOtherEndWithinItsRange)
{
    // Five items at spacing 100 around the view's centre at 200; the first
    // fill reports every real index.
    Case("BuildRecycling", "0 0");
    Steps(1);
    EXPECT_EQ(
        Case("Recycled"),
        "(0, 0) (100, 0) (200, 0) (300, 0) (400, 0) | Item0:0:0 Item1:1:1 Item2:2:2 Item3:3:3 Item4:4:4 | keep in view False");
    // The centre at 300: Item0 (d = -300, beyond half of 250) goes to 500 as 5.
    EXPECT_EQ(Case("ScrollBy", "100"), "(500, 0) (100, 0) (200, 0) (300, 0) (400, 0) | Item0:0:5 | keep in view False");
    // With the range 0..4 the move is refused and the view restricts again.
    RunCase("UIKitCases", "Clear");
    Case("BuildRecycling", "0 4");
    Steps(1);
    Case("Recycled");
    EXPECT_EQ(Case("ScrollBy", "100"), "(0, 0) (100, 0) (200, 0) (300, 0) (400, 0) |  | keep in view True");
}
} // namespace
