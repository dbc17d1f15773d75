// The UI kit's core in the real engine: the table cases' texts compared with
// values worked out by hand from the rules.
#include <filesystem>
#include <string>
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

namespace
{
std::string Case(const char* name) { return RunCase("UIKitCases", name); }

TEST_F(UIKit, ListGrowsBy32ThenDoublesAndSortsStably) { EXPECT_EQ(Case("Growth"), "32 64 128 -1 132504 4 0 1 True"); }

TEST_F(UIKit, AnchorSnapsToTheStrictlySmallestPair)
{
    // 3, 3, 5: neither of the first two is strictly smallest, so pair 2.
    EXPECT_EQ(Case("Snap"), "1/5 0/-2 3 -2");
}

TEST_F(UIKit, WidgetSizesRespectMinimumsAnchorsAndPivots)
{
    Case("BuildSizes");
    Steps(2);
    // SetWidth(1) gives the minimum 2; centred and anchored on both sides,
    // 100 -> 103 moves each edge by one (102) and 102 -> 103 moves nothing;
    // PlaceRect(10.4, 20.6, 99.6, 50) centred gives 100 x 50 at (60, 46); the
    // pivot moved to the bottom left keeps the drawn rectangle in place.
    EXPECT_EQ(Case("CheckSizes"), "2 100->102 102 100x50 (60, 46, 0) (10, 21, 0) (10, 21, 0)");
}

TEST_F(UIKit, OnlyTheChangedWidgetRebuildsAndAMoveOnlyRetransforms)
{
    Case("BuildRebuilds");
    Steps(2);
    // Materials A, B, A at depths 1, 2, 3: three batches.
    EXPECT_EQ(Case("Builds"), "1,1,1 batches 3");
    Case("ChangeMiddle");
    Steps(1);
    EXPECT_EQ(Case("Builds"), "1,2,1 batches 3");
    Case("MoveLast");
    Steps(1);
    EXPECT_EQ(Case("Builds"), "1,2,1 batches 3");
    // The third quad (50 x 50, centred) now starts at x 120 - 25 in panel space.
    EXPECT_EQ(Case("BatchVertices"), "3000:4:(-125, -25, 0) 3001:4:(-25, -25, 0) 3002:4:(95, -25, 0)");
}

TEST_F(UIKit, StackedPanelsTakeConsecutiveRenderQueues)
{
    Case("BuildStacked");
    Steps(2);
    EXPECT_EQ(Case("Stacked"), "3000[3000,3001] 3002[] 3002[3002,3003,3004]");
}

TEST_F(UIKit, BatchIndicesAndVertexLimit)
{
    const std::string result = Case("Indices");
    // One quad: 0, 1, 2, 2, 3, 0 and two triangles; 64,996 vertices are drawn;
    // 65,000 empty the mesh; a fill of one vertex is refused and the lists emptied.
    EXPECT_EQ(result, "0,1,2,2,3,0 triangles 2 lists 0 | 64996 32498 | 0 0 | 0");
    EXPECT_TRUE(ScriptLog().Contains("64999 vertices, not 65000")) << LogText();
    EXPECT_TRUE(ScriptLog().Contains("hold no whole quads: 1")) << LogText();
}

TEST_F(UIKit, ClipVectorsFromRegionSoftnessAndAngle)
{
    // Centre (100, 50), half size (200, 100), softness (4, 0); 90 degrees about z
    // gives sin -1 and cos about 0; a fifth level sets nothing.
    EXPECT_EQ(Case("ClipVectors"), "(-0.5, -0.5, 0.005, 0.01) (50, 1000, 0, 1) -1 True UIKit/Plain|UIKit/Plain 0|UIKit/Plain");
}

TEST_F(UIKit, ConstrainingKeepsContentInsideTheSoftBorder)
{
    // Region 300 x 200 with a soft border of 4: x within -146..146; without the
    // border within -150..150 and -100..100.
    EXPECT_EQ(Case("SoftBorder"), "(-54, 0, 0) (54, 0, 0) (-50, -50, 0)");
}

TEST_F(UIKit, ScreenRootHeightsAndDensity)
{
    UIKitScreen().SetSizeFromFloats(2732.0f, 2048.0f);
    UIKitScreen().dpi = 326.0f;
    // 2048 high under a ceiling of 1536: 1536 and 0.75; 300 under the floor 320;
    // a height of 0 counts as 2; 768 at 326 dpi is 226; fixed 768 on 1536 is 0.5.
    EXPECT_EQ(Case("Roots"), "1536 0.75 1.0667 160 226 0.5");
}

TEST_F(UIKit, OrthographicSizerCoversTheViewportHeight)
{
    Case("BuildSizer");
    Steps(1);
    EXPECT_EQ(Case("Sizer"), "384 True");
}

TEST_F(UIKit, CompactedDepthsKeepOrderAndTies)
{
    Case("BuildDepths");
    Steps(1);
    EXPECT_EQ(Case("CompactDepths"), "1,1,2,0 3");
}

TEST_F(UIKit, AThrowingHookDoesNotStopTheOthers)
{
    // "Hidden" is no declared handler: reported once, never called; the one-shot
    // hook runs once; the equal hook added again is not added twice.
    EXPECT_EQ(Case("Hooks"), "First,Throws,Takes(7),Last,First,Throws,Takes(7) left 4");
    EXPECT_TRUE(ScriptLog().Contains("thrown on purpose")) << LogText();
    EXPECT_TRUE(ScriptLog().Contains("no handler \"Hidden\" registered for UIKitTests.Handlers")) << LogText();
}

TEST_F(UIKit, FilesStayInsideThePersistentFolder)
{
    EXPECT_EQ(Case("Files"), "True False False False old True True newer True True");
    EXPECT_TRUE(ScriptLog().Contains("refused the file name \"../x\"")) << LogText();
    EXPECT_FALSE(std::filesystem::exists(UIKitScratch() + "/x"));
    EXPECT_FALSE(std::filesystem::exists(UIKitDocuments() + "/x.saving"));
}

TEST_F(UIKit, ClipboardGoesThroughTheCopyBuffer) { EXPECT_EQ(Case("Clipboard"), "copied text|from the shell"); }

TEST_F(UIKit, PassesFollowEnablingActivationAndDestruction)
{
    Case("BuildMembers");
    Steps(2);
    // Quads of 20 x 20 at (-100, 0), (0, 30), (50, 0) and one of 20 x 40 at
    // (100, -40), all of material A: one batch whose bounds span their corners.
    EXPECT_EQ(Case("Members"), "4 listed, 1 batch(es), 16 vertices, bounds (-110, -60, 0)-(110, 40, 0) as the engine's");
    // A disabled widget, one on a deactivated object and a destroyed one leave
    // the list; the quad at (50, 0) is drawn alone.
    Case("DropMembers");
    Steps(1);
    EXPECT_EQ(Case("Members"), "1 listed, 1 batch(es), 4 vertices, bounds (40, -10, 0)-(60, 10, 0) as the engine's");
    Case("RestoreMembers");
    Steps(1);
    EXPECT_EQ(Case("Members"), "3 listed, 1 batch(es), 12 vertices, bounds (-110, -10, 0)-(60, 40, 0) as the engine's");
    Case("FadeWithoutSetter");
    Steps(1);
    EXPECT_EQ(Case("Colours"), "255,255,127 builds 3");
}

TEST_F(UIKit, AlphaMultipliesDownTheHierarchy)
{
    Case("BuildAlpha");
    Steps(1);
    EXPECT_EQ(Case("Alpha"), "0.25 1");
}
}
