// Screen's internal calls from scripts, on the base screen manager.
#include <gtest/gtest.h>
#include "Runtime/Graphics/ScreenManager.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
// The pending request is the base class's own state; a subclass shows it.
class InspectableScreen : public ScreenManager
{
public:
    int PendingWidth() const { return m_PendingWidth; }
    int PendingHeight() const { return m_PendingHeight; }
    int PendingFullscreen() const { return m_PendingFullscreen; }
    int PendingRefreshRate() const { return m_PendingRefreshRate; }
};

// Puts a new InspectableScreen in place as the screen manager for each test. It goes in after the
// base fixture's set-up and comes out before its tear-down, so scripts run in between reach the
// same object that the tests inspect through screen.
class ScreenBindings : public RenderBindingsTest
{
protected:
    void SetUp() override
    {
        RenderBindingsTest::SetUp();
        screen = new InspectableScreen();
        InitScreenManager(screen);
        // The starting size differs from the 320 x 480 the size scenario requests, so a pending
        // size copied from the current one would fail the check.
        screen->SetSizeFromFloats(640.0f, 960.0f);
    }
    void TearDown() override
    {
        // A plain screen manager again for whatever runs next.
        InitScreenManager(nullptr);
        RenderBindingsTest::TearDown();
    }
    InspectableScreen* screen = nullptr;
};

TEST_F(ScreenBindings, SizeAndResolutionRequests)
{
    ASSERT_EQ(Run("ScreenScenarios", "SizeAndResolutions"), "");
    EXPECT_EQ(screen->PendingWidth(), 320);
    EXPECT_EQ(screen->PendingHeight(), 480);
    EXPECT_EQ(screen->PendingFullscreen(), 1);
    EXPECT_EQ(screen->PendingRefreshRate(), 30);
}

TEST_F(ScreenBindings, CursorAndFullScreenFlagsStay)
{
    ASSERT_EQ(Run("ScreenScenarios", "FlagsThatStay"), "");
    // The script's request is the opposite of the state the screen still reports: 0 pending while
    // fullscreen, 1 while windowed. The current flag has not followed the request.
    EXPECT_EQ(screen->PendingFullscreen(), screen->GetIsFullscreen() ? 0 : 1);
}

TEST_F(ScreenBindings, AutoRotationBitsAndTheRequestedOrientation)
{
    ASSERT_EQ(Run("ScreenScenarios", "Orientations"), "");
    EXPECT_EQ(screen->GetAllowedOrientations(), kAllowPortraitUpsideDown);
    EXPECT_EQ(screen->GetRequestedOrientation(), kLandscapeLeft);
}
}
