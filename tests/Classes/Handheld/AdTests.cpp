// Ads over the game view on the ad framework stand-in: the banner's place for
// each layout and while hidden, moves, rotation, the player paused while an ad
// has the screen, interstitials on phones and pads, and the frame's one script
// call per kind of event.
#include <gtest/gtest.h>
#include "Classes/AdBanner.h"
#include "Classes/EngineHooks.h"
#include "Classes/ScriptCallbacks.h"
#include "Classes/UI/View.h"
#include "Platform/App/Device.h"
#include "Platform/App/NotificationCenter.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/PlayerState.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Raises ad events by hand through AdKit, which plays the framework, and checks the banner's
// geometry, the player state and the printed errors. Rotation and main view changes arrive through
// NotificationCenter instead. Events meant for scripts wait until DispatchPendingScriptCallbacks,
// so tests that load or fail ads with no script listening dispatch at their end and leave nothing
// for the next test. RunAds runs a script scenario and returns its failure text, empty on success.
std::string RunAds(const char* method)
{
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario("AdScenarios", method); });
    return result;
}

class Ads : public ::testing::Test
{
protected:
    // The player pauses only once it has its build settings.
    void SetUp() override
    {
        m_Build = ProduceObject(kClassBuildSettings, 0, kMemManager, kCreateObjectDefault);
        SetManagerInContext(kBuildSettings, m_Build);
    }
    void TearDown() override
    {
        // Undoes the system version and idiom a test may have set, so the next one starts on the
        // default phone.
        ShellDevice::Current().Reset();
        SetPlayerPause(kPlayerRunning);
        // The slot is emptied before the object is destroyed, so the context never points at a
        // dead object.
        SetManagerInContext(kBuildSettings, nullptr);
        DestroyObject(m_Build);
    }
    Object* m_Build = nullptr;
    View parent{1024.0f, 768.0f};
};

// (type, layout, showing) -> centre, the size from the framework (a banner spans the parent, 50 high).
TEST_F(Ads, TheBannerCentreFollowsTheLayout)
{
    struct Case
    {
        int type, layout;
        bool showing;
        float x, y;
    };
    // Type 1 measures 300 by 250, so layout 5 puts its centre at (874, 643), flush with the right
    // and bottom edges. Type 0 is as wide as the parent, so its centre stays at x = 512. A hidden
    // banner keeps its x, and its centre lies one full height below the parent: 768 + 250 = 1018
    // for type 1, 818 for type 0.
    const Case cases[] = {
        {1, 5, true, 1024 - 150, 768 - 125},  {1, 0, true, 150, 125},       {1, 10, true, 512, 384},
        {1, 6, true, 1024 - 150, 384},        {0, 5, true, 512, 768 - 25},  {0, 2, true, 512, 25},
        {1, 5, false, 1024 - 150, 768 + 250}, {0, 1, false, 512, 768 + 50},
    };
    for (const Case& c : cases)
    {
        NorvaADBanner banner(&parent, c.layout, c.type);
        banner.showBanner(c.showing);
        EXPECT_FLOAT_EQ(banner.view().centerX(), c.x) << c.type << " " << c.layout << " " << c.showing;
        EXPECT_FLOAT_EQ(banner.view().centerY(), c.y) << c.type << " " << c.layout << " " << c.showing;
        EXPECT_EQ(AdBannerVisible(&banner), c.showing);
    }
}

TEST_F(Ads, AMovedBannerTopsAtTheFractionAndStaysCentred)
{
    NorvaADBanner banner(&parent, 5, 1);
    AdShowBanner(&banner, true);
    // The horizontal fraction has no effect here: 0.8 and, further down, 0.1 both leave the centre
    // at 512. The vertical one places the top edge, so 0 gives a centre of 0 + 125.
    AdMoveBanner(&banner, 0.8f, 0.0f);
    EXPECT_FLOAT_EQ(banner.view().centerX(), 512.0f);
    EXPECT_FLOAT_EQ(banner.view().centerY(), 125.0f);
    // Starting at -1, which no expected result equals, shows that the calls really write their
    // outputs.
    float x = -1, y = -1, w = -1, h = -1;
    AdBannerPosition(&banner, &x, &y);
    // Positions are the top left corner as a fraction of the parent: 362 / 1024 is about 0.354.
    EXPECT_FLOAT_EQ(x, (512.0f - 150.0f) / 1024.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    AdBannerSize(&banner, &w, &h);
    EXPECT_FLOAT_EQ(w, 300.0f / 1024.0f);
    EXPECT_FLOAT_EQ(h, 250.0f / 768.0f);
    AdMoveBanner(&banner, 0.1f, 0.5f);
    AdBannerPosition(&banner, &x, &y);
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_FLOAT_EQ(x, (512.0f - 150.0f) / 1024.0f);
}

TEST_F(Ads, RotationHidesTheBannerAndOnlyAShownOneReturns)
{
    // Both have the same type and layout, so only the shown state can explain the different
    // results after the rotation.
    NorvaADBanner shown(&parent, 1, 0), hidden(&parent, 1, 0);
    shown.showBanner(true);
    NotificationCenter::Default().Post("kNorvaViewWillRotate", nullptr);
    EXPECT_TRUE(shown.view().hidden());
    EXPECT_TRUE(hidden.view().hidden());
    NotificationCenter::Default().Post("kNorvaViewDidRotate", nullptr);
    EXPECT_FALSE(shown.view().hidden());
    EXPECT_TRUE(hidden.view().hidden());
}

TEST_F(Ads, ABannerActionPausesThePlayerUnlessItLeavesTheApplication)
{
    NorvaADBanner banner(&parent, 0, 0);
    AdKit::LoadAd(banner.view());
    EXPECT_TRUE(AdBannerLoaded(&banner));
    // The flag says whether the action leaves the application. With false the player stays paused
    // until FinishBannerAction; with true, below, it keeps running and no finish is needed.
    ASSERT_TRUE(AdKit::TapBanner(banner.view(), false));
    EXPECT_EQ(GetPlayerState(), kPlayerPaused);
    AdKit::FinishBannerAction(banner.view());
    EXPECT_EQ(GetPlayerState(), kPlayerRunning);
    ASSERT_TRUE(AdKit::TapBanner(banner.view(), true));
    EXPECT_EQ(GetPlayerState(), kPlayerRunning);

    // A failed load prints its error and sends the banner below the view.
    banner.showBanner(true);
    // Capturing starts just before the failure, so the comparison covers the error line alone.
    testing::internal::CaptureStdout();
    AdKit::FailAd(banner.view(), "No ad to show.");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADBannerView error: No ad to show.\n");
    EXPECT_FALSE(banner.adVisible());
    EXPECT_FLOAT_EQ(banner.view().centerY(), 768.0f + 50.0f);
    DispatchPendingScriptCallbacks();
}

TEST_F(Ads, InterstitialsOnPadsOnly)
{
    EXPECT_FALSE(AdBannerTypeAvailable(2));
    // Type 1 depends on the system version: it is refused on 5.1 and offered on 8.2.
    ShellDevice::Current().SetSystemVersion("5.1");
    EXPECT_FALSE(AdBannerTypeAvailable(1));
    ShellDevice::Current().SetSystemVersion("8.2");
    EXPECT_TRUE(AdBannerTypeAvailable(1));

    testing::internal::CaptureStdout();
    EXPECT_EQ(AdCreateInterstitial(false), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADInterstitialAd is not available.\n");
    // A phone gets a null handle, so each of these calls has to accept null; asking whether it is
    // loaded gives false.
    EXPECT_FALSE(AdInterstitialLoaded(nullptr));
    AdShowInterstitial(nullptr);
    AdReloadInterstitial(nullptr);
    AdDestroyInterstitial(nullptr);

    ShellDevice::Current().SetUserInterfaceIdiom(1);
    NorvaInterstitialAd* ad = AdCreateInterstitial(false);
    ASSERT_NE(ad, nullptr);
    EXPECT_FALSE(AdInterstitialLoaded(ad));
    AdKit::LoadAd(*ad->view());
    EXPECT_TRUE(AdInterstitialLoaded(ad));
    // Presented: the player pauses when the main view goes under the ad, resumes when it returns.
    AdShowInterstitial(ad);
    // The state goes from 1 (shown, main view still there) to 2 (main view gone) and back to 0.
    // The player follows the notifications, not the show call, so it still runs in state 1.
    EXPECT_EQ(GetInterstitialPresentationState(), 1);
    EXPECT_EQ(GetPlayerState(), kPlayerRunning);
    NotificationCenter::Default().Post("kNorvaMainViewDidDisappear", nullptr);
    EXPECT_EQ(GetInterstitialPresentationState(), 2);
    EXPECT_EQ(GetPlayerState(), kPlayerPaused);
    NotificationCenter::Default().Post("kNorvaMainViewWillAppear", nullptr);
    EXPECT_EQ(GetInterstitialPresentationState(), 0);
    EXPECT_EQ(GetPlayerState(), kPlayerRunning);
    // Without auto-reload a finished ad is unloaded; a failure asks for a fresh one.
    AdKit::FinishInterstitialAction(*ad->view());
    EXPECT_EQ(ad->view(), nullptr);
    AdReloadInterstitial(ad);
    // The finished ad gave up its view, so it must be fetched anew after the reload; an earlier
    // pointer would be stale.
    ASSERT_NE(ad->view(), nullptr);
    testing::internal::CaptureStdout();
    AdKit::FailAd(*ad->view(), "No ad to show.");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADInterstitialAd error: No ad to show.\n");
    EXPECT_NE(ad->view(), nullptr);
    EXPECT_FALSE(AdInterstitialLoaded(ad));
    AdDestroyInterstitial(ad);
    EXPECT_TRUE(AdInterstitialAd::Live().empty());
    DispatchPendingScriptCallbacks();
}

// Scripts on a phone; two loads in one frame make one call, heard by both subscriptions.
TEST_F(Ads, ScriptsHearOneLoadEventPerFrame)
{
    LogCapture log;
    EXPECT_EQ(RunAds("Availability"), "");
    EXPECT_TRUE(log.Contains("ADInterstitialAd is not loaded yet."));
    ASSERT_EQ(RunAds("ListenTwice"), "");
    // Two banners of different types load before any dispatch, so their events fall into the same
    // frame.
    NorvaADBanner first(&parent, 0, 0), second(&parent, 1, 1);
    AdKit::LoadAd(first.view());
    AdKit::LoadAd(second.view());
    RunCollectorUnsafe([] { DispatchPendingScriptCallbacks(); });
    // Nothing is pending any more, so this second frame must not call the scripts again.
    RunCollectorUnsafe([] { DispatchPendingScriptCallbacks(); });
    EXPECT_EQ(RunAds("ExpectTwoCallsAndStop"), "");
}

// What NORVA_ADS plans happens at the next delivery.
TEST_F(Ads, TheSettingMakesAdsLoadOrFail)
{
    setenv("NORVA_ADS", "load", 1);
    NorvaADBanner loads(&parent, 0, 0);
    // Each banner keeps the plan that was set when it was constructed. Changing or removing the
    // variable later does not affect it, so the three banners load, fail and wait.
    setenv("NORVA_ADS", "fail", 1);
    NorvaADBanner fails(&parent, 0, 0);
    unsetenv("NORVA_ADS");
    NorvaADBanner waits(&parent, 0, 0);
    // Shown first, so that adVisible turning false is the result of the failure and not the
    // starting state.
    fails.showBanner(true);
    testing::internal::CaptureStdout();
    AdKit::DeliverPlannedEvents();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADBannerView error: The ad server returned no ad.\n");
    EXPECT_TRUE(loads.view().isBannerLoaded());
    EXPECT_FALSE(fails.view().isBannerLoaded());
    EXPECT_FALSE(fails.adVisible());
    EXPECT_FALSE(waits.view().isBannerLoaded());
    DispatchPendingScriptCallbacks();
}
}
