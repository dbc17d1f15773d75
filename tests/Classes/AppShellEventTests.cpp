// The application shell's events: life-cycle callbacks and their notifications
// in script order, device turns through the window's root controller, the main
// view's appearance notifications, and the splash screen with its launch image.
#include <gtest/gtest.h>
#include <zlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>
#include "Classes/EngineHooks.h"
#include "Classes/InfoPlist.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/NorvaAppController.h"
#include "Classes/SplashScreen.h"
#include "Classes/UI/NorvaView.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/ViewController.h"
#include "Platform/App/Application.h"
#include "Platform/App/Device.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/App/LifeCycleScript.h"
#include "Platform/App/NotificationCenter.h"
#include "Platform/App/RunLoop.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Player/ScreenCapture.h"
#include "tests/Support/SeededMutations.h"

namespace
{
// Subscribed by name in SetUp, and each arrival is logged under that same name. A notification
// whose name is absent here never reaches the log, so a test cannot see it; a new one has to be
// added here before an expected list can mention it.
const char* const kObserved[] = {
    "UIApplicationDidFinishLaunchingNotification",
    "UIApplicationDidBecomeActiveNotification",
    "UIApplicationWillResignActiveNotification",
    "UIApplicationDidEnterBackgroundNotification",
    "UIApplicationWillEnterForegroundNotification",
    "UIApplicationDidReceiveMemoryWarningNotification",
    "UIApplicationWillTerminateNotification",
    "UIDeviceOrientationDidChangeNotification",
    "kNorvaViewWillRotate",
    "kNorvaViewDidRotate",
    "kNorvaMainViewWillAppear",
    "kNorvaMainViewDidAppear",
    "kNorvaMainViewWillDisappear",
    "kNorvaMainViewDidDisappear",
};

// Writes its short words into the same vector as the fixture's observers, so one comparison shows
// whether a callback came before or after its notification. It keeps a reference, so the vector
// must outlive the delegate.
struct RecordingDelegate : ApplicationDelegate
{
    std::vector<std::string>& log;
    explicit RecordingDelegate(std::vector<std::string>& l)
        : log(l)
    {
    }
    bool applicationDidFinishLaunching(const LaunchOptions&) override
    {
        log.push_back("launch");
        return true;
    }
    void applicationDidBecomeActive() override { log.push_back("activate"); }
    void applicationWillResignActive() override { log.push_back("resign"); }
    void applicationWillEnterForeground() override { log.push_back("foreground"); }
    void applicationDidEnterBackground() override { log.push_back("background"); }
    void applicationDidReceiveMemoryWarning() override { log.push_back("memory"); }
    void applicationWillTerminate() override { log.push_back("terminate"); }
};

// A root controller that takes every orientation and logs its rotation callbacks.
struct TurningController : NorvaViewControllerBase
{
    // Must be set before the first turn: both callbacks write through it without a null check.
    std::vector<std::string>* log = nullptr;
    // Bit n stands for interface orientation n: 30 = 2 + 4 + 8 + 16, which is orientations 1 to 4.
    int supportedInterfaceOrientations() const override { return 30; }
    void willRotateToInterfaceOrientation(int o, double d) override
    {
        // Logged before the base class is called, because the base call is what leads to
        // kNorvaViewWillRotate. The other way round, the expected order of the two entries would
        // flip.
        log->push_back("will-rotate " + std::to_string(o));
        NorvaViewControllerBase::willRotateToInterfaceOrientation(o, d);
    }
    void didRotateFromInterfaceOrientation(int previous) override
    {
        log->push_back("did-rotate from " + std::to_string(previous));
        NorvaViewControllerBase::didRotateFromInterfaceOrientation(previous);
    }
};

class AppShellEvents : public testing::Test
{
protected:
    // The observers are added last, so nothing posted by the earlier set-up steps lands in the
    // log. They are registered with the fixture as owner, which lets TearDown drop them all in one
    // call.
    void SetUp() override
    {
        InitializeAppEnvironment("8.2", "");
        NorvaRenderingView::InitializeForAPI(0);
        ShellDevice::Current().Reset();
        for (const char* name : kObserved)
            NotificationCenter::Default().AddObserver(
                name, nullptr, [this](const Notification& n) { log.push_back(n.name); }, this);
    }
    // The observers go first, so that what the later steps may post is not logged. The
    // application, device, splash, plist and bundle path are shared by the whole process and would
    // otherwise carry over into the next test.
    void TearDown() override
    {
        NotificationCenter::Default().RemoveObserversOf(this);
        // The delegates are locals of the test bodies and are already gone here, so the shared
        // application must not keep the pointer.
        ShellApplication::Shared().SetDelegate(nullptr);
        ShellDevice::Current().Reset();
        HideActivityIndicator();
        HideSplashScreen();
        ClearInfoPlist();
        SetMainBundlePath("");
    }

    // Plays a life-cycle script as the player's driver does.
    void Play(const char* script)
    {
        // A script is a comma-separated list of time:event entries. The times are parsed but not
        // waited for: the events are delivered back to back in the order the parser returns them.
        std::vector<ScriptedAppEvent> events;
        std::string error;
        // A fatal assertion returns from this helper alone, which is why it has to be a void
        // function; the calling test carries on with whatever it checks next.
        ASSERT_TRUE(ParseLifeCycleScript(script, events, error)) << error;
        for (const ScriptedAppEvent& e : events)
        {
            // Turns go to the device and not to the application, so they reach a controller only
            // by way of the orientation notification, and only while a test has switched those
            // notifications on.
            if (e.event == AppEvent::DeviceTurn)
                ShellDevice::Current().SetOrientation(e.deviceOrientation);
            else
                ShellApplication::Shared().Deliver(e.event);
        }
    }

    // One sequence for delegate callbacks, notifications and controller callbacks alike; their
    // relative order is what the tests compare.
    std::vector<std::string> log;
};
}

// Runs the whole chain once: the delegate is in place before launching, the window appears with
// its root controller, and then the script plays. The expected list therefore holds launch,
// appearance, life-cycle and rotation entries in one order.
TEST_F(AppShellEvents, DelegateHearsEachEventBeforeItsNotificationAndTurnsRotateTheRootController)
{
    RecordingDelegate delegate(log);
    ShellApplication::Shared().SetDelegate(&delegate);
    ASSERT_TRUE(ShellApplication::Shared().FinishLaunching(LaunchOptions()));
    ShellDevice::Current().beginGeneratingDeviceOrientationNotifications();

    NorvaScreen screen;
    ShellWindow window(&screen);
    NorvaView view(320, 480, 2.0f, 0);
    TurningController controller;
    controller.log = &log;
    controller.assignNorvaView(&view);
    controller.setView(&view);
    // The root is set while the window is still hidden, so the appearance pair comes once, when
    // the window becomes visible.
    window.setRootViewController(&controller);
    window.makeKeyAndVisible();

    // The device's landscapeleft is interface orientation 3, because device and interface name
    // their landscapes from opposite sides. That is why the log says "will-rotate 3" and then
    // "did-rotate from 1".
    Play("0:resign,0:background,1:foreground,1:activate,2:memory,2:landscapeleft,2:faceup,3:terminate");
    const std::vector<std::string> want = {
        "launch",
        "UIApplicationDidFinishLaunchingNotification",
        "kNorvaMainViewWillAppear",
        "kNorvaMainViewDidAppear",
        "resign",
        "UIApplicationWillResignActiveNotification",
        "background",
        "UIApplicationDidEnterBackgroundNotification",
        "foreground",
        "UIApplicationWillEnterForegroundNotification",
        "activate",
        "UIApplicationDidBecomeActiveNotification",
        "memory",
        "UIApplicationDidReceiveMemoryWarningNotification",
        "UIDeviceOrientationDidChangeNotification",
        "will-rotate 3",
        "kNorvaViewWillRotate",
        "did-rotate from 1",
        "kNorvaViewDidRotate",
        // Face up is no interface orientation: nothing turns.
        "UIDeviceOrientationDidChangeNotification",
        "terminate",
        "UIApplicationWillTerminateNotification",
    };
    EXPECT_EQ(want, log);
    EXPECT_EQ(3, controller.interfaceOrientation());
    EXPECT_EQ(3, view.contentOrientation());
    // Going from orientation 1 to 3 is a quarter turn, so the 320 by 480 view ends up 480 by 320.
    EXPECT_EQ(480.0f, view.width());
    EXPECT_EQ(320.0f, view.height());
    EXPECT_FALSE(view.needsRecreate()) << "the rotation's layout flag is consumed by didRotate";
    // The controller is declared after the window and is destroyed before it, so the window has to
    // let go of it here. This comes after the log was compared, so anything it posts does not
    // matter.
    window.setRootViewController(nullptr);
}

// Two controllers share one view: one that takes every orientation and one that takes portrait
// only. The window is already visible when its root is set, the reverse of the order in the test
// above.
TEST_F(AppShellEvents, LockedControllerIgnoresTurnsAndRootChangesTellAppearance)
{
    ShellDevice::Current().beginGeneratingDeviceOrientationNotifications();
    NorvaScreen screen;
    ShellWindow window(&screen);
    NorvaView view(320, 480, 1.0f, 0);
    TurningController turning;
    turning.log = &log;
    turning.setView(&view);
    window.makeKeyAndVisible();
    window.setRootViewController(&turning);
    {
        // Lives only in this block. The window gets the other root before the block ends, so it is
        // not left pointing at a destroyed controller.
        NorvaPortraitOnlyViewController locked;
        locked.assignNorvaView(&view);
        locked.setView(&view);
        window.setRootViewController(&locked);
        // Drops the appearance entries caused by the root changes so far, leaving only what the
        // turns produce.
        log.clear();
        Play("0:landscaperight,1:upsidedown");
        // Two turns give two device notifications and no rotation entry: the device still reports,
        // but neither orientation is one the locked controller supports.
        EXPECT_EQ(std::vector<std::string>(2, "UIDeviceOrientationDidChangeNotification"), log);
        EXPECT_EQ(320.0f, view.width()) << "no rotation, no layout change";
        // Notifications stop with the last end of generating.
        ShellDevice::Current().endGeneratingDeviceOrientationNotifications();
        log.clear();
        Play("0:portrait");
        EXPECT_TRUE(log.empty());
        ShellDevice::Current().beginGeneratingDeviceOrientationNotifications();
        window.setRootViewController(&turning);
        // Both "will" notifications come before either "did": the old controller is told it is
        // leaving, then the new one that it is coming, and the same order repeats once the swap is
        // done.
        const std::vector<std::string> swap = {"kNorvaMainViewWillDisappear", "kNorvaMainViewWillAppear",
                                               "kNorvaMainViewDidDisappear", "kNorvaMainViewDidAppear"};
        EXPECT_EQ(swap, log);
    }
    // A hidden window tells no controller.
    log.clear();
    // Hidden first, root dropped second. With the window still visible, dropping the root could
    // post the disappearance notifications seen in the swap above.
    window.setHidden(true);
    window.setRootViewController(nullptr);
    EXPECT_TRUE(log.empty());
}

// Orientation 3 stands for a quarter turn forward, 4 for one back and 2 for a half turn; the
// result is the target's angle minus the source's. From 3 to 4 that is -90 - 90 = -180 degrees. An
// unknown value such as 7 counts as portrait, so 7 to 3 gives the same as 1 to 3.
TEST(OrientationSupport, TransformsAndOrientView)
{
    InitializeAppEnvironment("8.2", "");
    const float half = std::numbers::pi_v<float> / 2.0f;
    const struct
    {
        int from, to;
        float angle;
    } cases[] = {
        {1, 1, 0.0f}, {1, 3, half}, {1, 4, -half}, {1, 2, 2.0f * half}, {3, 4, -2.0f * half}, {4, 1, half}, {7, 3, half},
    };
    for (const auto& c : cases)
    {
        const ViewTransform t = TransformBetweenOrientations(c.from, c.to);
        // Comparing cosine and sine instead of angles makes turns that differ by a full circle
        // equal, so -180 and 180 degrees both pass.
        EXPECT_NEAR(std::cos(c.angle), t.a, 1e-6) << c.from << "->" << c.to;
        EXPECT_NEAR(std::sin(c.angle), t.b, 1e-6) << c.from << "->" << c.to;
    }
    // An orientation of 0 falls back to portrait, while a known value passes through unchanged.
    EXPECT_EQ(1, ConvertToEngineOrientationNoMask(0));
    EXPECT_EQ(4, ConvertToEngineOrientationNoMask(4));

    ViewController controller;
    View view(320, 480);
    OrientView(&controller, &view, 3);
    EXPECT_NEAR(480.0f, view.width(), 1e-3);
    EXPECT_NEAR(320.0f, view.height(), 1e-3);
    // Orienting again to the same orientation keeps the turned bounds.
    OrientView(&controller, &view, 3);
    EXPECT_NEAR(480.0f, view.width(), 1e-3);
    OrientView(&controller, &view, 1);
    EXPECT_NEAR(320.0f, view.width(), 1e-3);
    // After 3, 3 and 1 the transform is back to a cosine of 1, so turns are not added on top of
    // each other.
    EXPECT_NEAR(1.0f, view.transform().a, 1e-6);
}

// The request is the first argument of the mask function and the second of the yes/no one. Request
// 5 is automatic and uses the allowed bits: 1 | 4 gives orientations 1 and 3, so 2 | 8. Requests 1
// to 4 name one orientation and ignore the allowed bits, so request 4 gives 16 even with
// everything allowed, and 0 gives portrait.
TEST(ViewController, RunTimeOrientationAnswers)
{
    // allowed bits: 1 portrait, 2 upside down, 4 landscape left, 8 landscape right.
    EXPECT_EQ(2 | 8, SupportedInterfaceOrientationsFor(5, 1 | 4));
    EXPECT_EQ(30, SupportedInterfaceOrientationsFor(5, 15));
    EXPECT_EQ(16, SupportedInterfaceOrientationsFor(4, 15));
    EXPECT_EQ(2, SupportedInterfaceOrientationsFor(0, 15));
    EXPECT_TRUE(ShouldAutorotateToInterfaceOrientation(3, 5, 4));
    EXPECT_FALSE(ShouldAutorotateToInterfaceOrientation(4, 5, 4));
    // A fixed request of 2 accepts orientation 2 although no orientation is allowed, and the next
    // line refuses 1 although all are.
    EXPECT_TRUE(ShouldAutorotateToInterfaceOrientation(2, 2, 0));
    EXPECT_FALSE(ShouldAutorotateToInterfaceOrientation(1, 2, 15));
}

namespace
{
// Adds a bundle folder of its own, from which the plist and the launch images are read, to the
// shell fixture. Tests write their files first and show the splash afterwards, since the choice of
// image depends on what the folder and the plist hold.
class SplashScreenTest : public AppShellEvents
{
protected:
    void SetUp() override
    {
        AppShellEvents::SetUp();
        // One folder per process: ctest runs the tests of this program side by side.
        bundle = testing::TempDir() + "/norva_splash_bundle_" + std::to_string(getpid());
        // A folder left by an earlier process with the same id could supply an image that a test
        // expects to be missing.
        std::filesystem::remove_all(bundle);
        std::filesystem::create_directories(bundle);
        SetMainBundlePath(bundle);
    }
    void TearDown() override
    {
        // The base class hides the splash and clears the bundle path first, so nothing refers to
        // the folder when it is deleted.
        AppShellEvents::TearDown();
        // The status bar orientation belongs to the shared application, and one of the tests sets
        // it to 3; 1 puts it back to portrait.
        ShellApplication::Shared().setStatusBarOrientation(1);
        std::error_code ignored;
        // The overload with an error code keeps a failed deletion from throwing out of TearDown.
        std::filesystem::remove_all(bundle, ignored);
    }
    void WritePlist(const std::string& text)
    {
        // The temporary stream is destroyed at the end of this statement, which writes the file
        // out and closes it before the loader opens it.
        std::ofstream(bundle + "/Info.plist") << text;
        std::string error;
        ASSERT_TRUE(LoadInfoPlist(bundle + "/Info.plist", error)) << error;
    }
    // A 2x2 image of one grey level, so each launch image is told apart by its pixels.
    void WriteImage(const std::string& name, uint8_t grey)
    {
        const uint8_t rgba[16] = {grey, grey, grey, 255, grey, grey, grey, 255, grey, grey, grey, 255, grey, grey, grey, 255};
        ASSERT_TRUE(WriteScreenshotPNG(rgba, 2, 2, bundle + "/" + name + ".png"));
    }
    // Reads the first byte of the first pixel, which is enough because WriteImage gives red, green
    // and blue the same value. The answer -1 means no image view or no image and cannot be
    // confused with a level of 0 to 255. The splash must be up, because its instance is used
    // unchecked.
    int ShownGrey() const
    {
        const ImageView* view = SplashScreen::Instance()->imageView();
        return view && view->image() ? view->image()->rgba[0] : -1;
    }

    std::string bundle;
};
}

TEST_F(SplashScreenTest, PhoneShowsItsSizedLaunchImageAndSupportsOnlyPortraitWhileShown)
{
    WritePlist(
        "UISupportedInterfaceOrientations = UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft, "
        "UIInterfaceOrientationLandscapeRight\nNorva_LoadingActivityIndicatorStyle = 2\n");
    WriteImage("LaunchImage-800-667h@2x", 100);
    // A screen of 375 by 667 points at scale 2 is what selects the file named with 667h@2x.
    NorvaScreen screen{375, 667, 2.0f, 0.0f, 0};
    ShellWindow window(&screen);
    window.makeKeyAndVisible();
    ShowSplashScreen(&window);
    ASSERT_TRUE(IsSplashScreenShown());
    EXPECT_EQ(100, ShownGrey());
    EXPECT_EQ(SplashScreenController::Instance(), window.rootViewController());
    // 2 is the portrait bit alone. The plist also lists both landscapes, but a phone of this size
    // does not rotate its splash.
    EXPECT_EQ(2, SplashScreenController::Instance()->supportedInterfaceOrientations());
    // The indicator sits in the middle of the splash.
    ShowActivityIndicator(SplashScreen::Instance(), 2);
    ASSERT_NE(nullptr, GetActivityIndicator());
    EXPECT_EQ(SplashScreen::Instance(), GetActivityIndicator()->superview());
    // Half of the splash's width: 375 / 2 = 187.5.
    EXPECT_EQ(187.5f, GetActivityIndicator()->centerX());
    EXPECT_TRUE(GetActivityIndicator()->isAnimating());
    HideActivityIndicator();
    HideSplashScreen();
    // Hiding takes both parts back out of the window, the splash view and the controller that was
    // its root.
    EXPECT_TRUE(window.subviews().empty());
    EXPECT_EQ(nullptr, window.rootViewController());
}

TEST_F(SplashScreenTest, RotatingPadSplashFollowsTheTurnAndAMissingImageLeavesItBlank)
{
    WritePlist("UISupportedInterfaceOrientations = UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeRight\n");
    WriteImage("LaunchImage-700-Portrait@2x~ipad", 10);
    WriteImage("LaunchImage-700-Landscape@2x~ipad", 20);
    // Idiom 1 is a pad. It is set before the splash is shown because the choice between rotating
    // and fixed is made from it.
    ShellDevice::Current().SetUserInterfaceIdiom(1);
    ShellDevice::Current().beginGeneratingDeviceOrientationNotifications();
    NorvaScreen screen{768, 1024, 2.0f, 0.0f, 0};
    ShellWindow window(&screen);
    window.makeKeyAndVisible();
    ShowSplashScreen(&window);
    EXPECT_TRUE(SplashScreenController::Instance()->flags().rotating);
    EXPECT_EQ(10, ShownGrey());
    // Portrait is bit 2, and landscape right is orientation 3, hence bit 8.
    EXPECT_EQ(2 | 8, SplashScreenController::Instance()->supportedInterfaceOrientations());
    // The device's landscapeleft is interface orientation 3, the landscape this plist lists, so
    // the splash follows and changes to the landscape image.
    Play("0:landscapeleft");
    EXPECT_EQ(20, ShownGrey()) << "interface orientation 3 is a landscape one";
    // Upside down is not supported: the splash stays as it is.
    Play("1:upsidedown");
    EXPECT_EQ(3, SplashScreenController::Instance()->interfaceOrientation());
    // The portrait image was already shown once, so the blank result below proves that a turn
    // looks the file up again.
    std::filesystem::remove(bundle + "/LaunchImage-700-Portrait@2x~ipad.png");
    Play("2:portrait");
    EXPECT_EQ(-1, ShownGrey());
    // The image view survives, so the -1 above comes from a missing image and not from a missing
    // view.
    EXPECT_NE(nullptr, SplashScreen::Instance()->imageView());
}

// With a launch screen named in the plist and no portrait orientation listed, a phone gets an
// interface file instead of a launch image, and its view is laid out in landscape.
TEST_F(SplashScreenTest, LandscapeOnlyLaunchScreenIsTurnedAndKeepsOneLandscape)
{
    WritePlist(
        "UILaunchStoryboardName = LaunchScreen\n"
        "UISupportedInterfaceOrientations = UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft\n");
    WriteImage("LaunchScreen", 30);
    NorvaScreen screen{320, 568, 2.0f, 0.0f, 0};
    ShellWindow window(&screen);
    ShowSplashScreen(&window);
    const SplashFlags& f = SplashScreenController::Instance()->flags();
    EXPECT_TRUE(f.interfaceFile);
    EXPECT_TRUE(f.landscapeOnlyInterfaceFile);
    // Both landscapes are listed, yet only orientation 3 remains: 1 << 3 = 8.
    EXPECT_EQ(8, SplashScreenController::Instance()->supportedInterfaceOrientations());
    const ImageView* launch = dynamic_cast<const ImageView*>(SplashScreen::Instance()->launchScreenView());
    ASSERT_NE(nullptr, launch);
    ASSERT_NE(nullptr, launch->image());
    EXPECT_EQ(30, launch->image()->rgba[0]);
    // The launch screen replaces the launch image, so the two views do not exist together.
    EXPECT_EQ(nullptr, SplashScreen::Instance()->imageView());
    // The 320 by 568 screen is turned a quarter, which swaps the sides. The tolerance allows for
    // rounding in the rotation.
    EXPECT_NEAR(568.0f, SplashScreen::Instance()->width(), 1e-3);
    EXPECT_NEAR(320.0f, SplashScreen::Instance()->height(), 1e-3);
}

// The arguments are the listed orientations, the launch screen's name, the idiom, the size in
// points and whether the system is at least 8.0. Each check changes little from its neighbours, so
// a failure points at one condition.
TEST(SplashScreen, FlagsFromThePlistAndTheDevice)
{
    const std::vector<std::string> portrait = {"UIInterfaceOrientationPortrait"};
    EXPECT_TRUE(ComputeSplashFlags(portrait, "", 0, 414, 736, true).rotating) << "736-point phones rotate";
    EXPECT_FALSE(ComputeSplashFlags(portrait, "", 0, 375, 667, true).rotating);
    EXPECT_TRUE(ComputeSplashFlags(portrait, "", 1, 768, 1024, true).rotating);
    EXPECT_FALSE(ComputeSplashFlags(portrait, "LaunchScreen", 0, 375, 667, false).interfaceFile) << "before 8.0";
    EXPECT_FALSE(ComputeSplashFlags(portrait, "LaunchScreen", 1, 768, 1024, true).interfaceFile) << "pads use images";
    // An idiom of -1 is neither phone nor pad, and still gets the interface file: what rules it
    // out is being a pad.
    EXPECT_TRUE(ComputeSplashFlags(portrait, "LaunchScreen", -1, 375, 667, true).interfaceFile);
    EXPECT_FALSE(ComputeSplashFlags(portrait, "LaunchScreen", 0, 375, 667, true).landscapeOnlyInterfaceFile);
}

TEST(InfoPlist, BundleResourcesStayInTheBundle)
{
    const std::string bundle = testing::TempDir() + "/norva_bundle_paths";
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle + "/LaunchImage.png") << "x";
    SetMainBundlePath(bundle);
    EXPECT_EQ(bundle + "/LaunchImage.png", GetMainBundleResourcePath("LaunchImage", "png"));
    EXPECT_EQ("", GetMainBundleResourcePath("Missing", "png"));
    // This path leads back to the very file written above, so the empty answer comes from refusing
    // to leave the folder by way of "..", not from a missing file.
    EXPECT_EQ("", GetMainBundleResourcePath("../norva_bundle_paths/LaunchImage", "png"));
    EXPECT_EQ("", GetMainBundleResourcePath("..", ""));
    // There is no fixture here to clean up, and the bundle path is shared by the process.
    SetMainBundlePath("");
}

namespace
{
// A controller whose engine view exists (through the main display) but whose engine never started.
class UnstartedAppController : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeAppEnvironment("8.2", "");
        ResetEngineHooks();
        NorvaRenderingView::InitializeForAPI(0);
        InitScreenManager(nullptr);
        // The controller exists before the display manager and its view are created, and TearDown
        // drops it before either manager goes.
        app.reset(new NorvaAppController(&screen, "unused"));
        DisplayManager::Initialize({&screen}, &screen);
        DisplayManager::Instance().mainDisplay()->createView(true, false);
    }
    void TearDown() override
    {
        app.reset();
        DisplayManager::Destroy();
        CleanupScreenManager();
        // Activation leaves the engine's start waiting in the run loop. It must not stay queued,
        // or it could run in a later test after this controller is gone.
        RunLoop::Main().Clear();
        ResetRenderingSelection();
        ResetEngineHooks();
    }

    // Both the controller and the display manager are given this object's address. Being declared
    // before the controller, it is also destroyed after it.
    NorvaScreen screen{320, 480, 1.0f, 0.0f, 0};
    std::unique_ptr<NorvaAppController> app;
};
}

TEST_F(UnstartedAppController, ResignBeforeTheStartOnlyMarksItAndActivationSchedulesTheStart)
{
    // The callbacks print trace lines, which the last check compares; reading them back also ends
    // the capture.
    testing::internal::CaptureStdout();
    app->applicationWillResignActive();
    // With no engine running there is nothing to pause, so resigning sets the mark and queues no
    // work.
    EXPECT_TRUE(g_DidResignActive);
    EXPECT_FALSE(RunLoop::Main().HasPending());
    app->applicationDidBecomeActive();
    EXPECT_FALSE(g_DidResignActive);
    EXPECT_TRUE(RunLoop::Main().HasPending()) << "the engine starts on the next turn of the run loop";
    // Activation only queues the start. The run loop is never turned in this test, so the engine
    // stays unstarted.
    EXPECT_FALSE(g_EngineStarted);
    EXPECT_EQ("-> applicationWillResignActive()\n-> applicationDidBecomeActive()\n", testing::internal::GetCapturedStdout());
}

TEST_F(UnstartedAppController, AutomaticRotationRebuildsTheRootControllerOncePerRequest)
{
    ScreenManager& screenManager = GetScreenManager();
    // The allowed orientations matter only once the request is automatic, so they do not affect
    // the first controller, which is portrait only.
    screenManager.SetAllowedOrientation(kAllowPortrait, true);
    screenManager.SetAllowedOrientation(kAllowLandscapeLeft, true);
    app->transitionToViewController(app->createRootViewController());
    // Kept to compare addresses; it is not read through after the controller has been replaced.
    const ViewController* portrait = app->rootViewController();
    EXPECT_EQ(2, portrait->supportedInterfaceOrientations()) << "no request means portrait";

    screenManager.SetRequestedOrientation(5);
    app->checkOrientationRequest();
    const ViewController* automatic = app->rootViewController();
    EXPECT_NE(portrait, automatic);
    // This mark is what stops a rebuild on every frame while the request stays automatic: the next
    // check finds it set and keeps the controller.
    EXPECT_TRUE(g_AutorotationApplied);
    // Allowed landscape left becomes interface orientation 3, so its bit is 8 beside portrait's 2.
    EXPECT_EQ(2 | 8, automatic->supportedInterfaceOrientations());
    app->checkOrientationRequest();
    EXPECT_EQ(automatic, app->rootViewController()) << "not rebuilt on later frames";

    // A frame with a fixed orientation clears the mark; going back rebuilds once more.
    screenManager.SetRequestedOrientation(1);
    app->checkOrientationRequest();
    EXPECT_FALSE(g_AutorotationApplied);
    screenManager.SetRequestedOrientation(5);
    app->checkOrientationRequest();
    EXPECT_TRUE(g_AutorotationApplied);
    EXPECT_NE(nullptr, dynamic_cast<NorvaDefaultViewController*>(app->rootViewController()));
}

TEST_F(AppShellEvents, RotationIsAnimatedOnlyWithOSAutorotationAndAnimationsComeBack)
{
    ShellDevice::Current().beginGeneratingDeviceOrientationNotifications();
    NorvaScreen screen;
    ShellWindow window(&screen);
    NorvaView view(320, 480, 1.0f, 0);
    struct : NorvaViewControllerBase
    {
        std::vector<bool> animated;
        int supportedInterfaceOrientations() const override { return 30; }
        void willRotateToInterfaceOrientation(int o, double d) override
        {
            // The base class is called first because it decides whether animations are on. Read
            // before that call, the flag would say nothing about this turn.
            NorvaViewControllerBase::willRotateToInterfaceOrientation(o, d);
            animated.push_back(AreViewAnimationsEnabled());
        }
    } controller;
    controller.assignNorvaView(&view);
    controller.setView(&view);
    window.setRootViewController(&controller);
    window.makeKeyAndVisible();
    // The two passes turn in different directions, to landscape and back to portrait, since a turn
    // to the current orientation would rotate nothing and record nothing.
    for (bool useOSAutorotation : {false, true})
    {
        GetAppDisplaySettings().useOSAutorotation = useOSAutorotation;
        Play(useOSAutorotation ? "0:portrait" : "0:landscaperight");
        // Checked after each turn: the pass without OS autorotation switches animations off while
        // rotating, and they must be back on when it ends.
        EXPECT_TRUE(AreViewAnimationsEnabled());
    }
    EXPECT_EQ((std::vector<bool>{false, true}), controller.animated);
    ResetEngineHooks();
    window.setRootViewController(nullptr);
}

TEST_F(AppShellEvents, RenderDelegateListensToTheApplicationOnceGraphicsAreReady)
{
    struct Listener : RenderPluginDelegate
    {
        std::vector<int> heard;
        // A mask of the events this delegate wants. Whatever is left out here is not passed to
        // onLifeCycle.
        int LifeCycleCallbacks() const override { return kWillResignActive | kDidBecomeActive; }
        void onLifeCycle(LifeCycle event) override { heard.push_back(event); }
    } listener;
    RecordingDelegate delegate(log);
    ShellApplication::Shared().SetDelegate(&delegate);
    ShellApplication::Shared().Deliver(AppEvent::ResignActive);
    EXPECT_TRUE(listener.heard.empty()) << "not listening before mainDisplayInited";
    NorvaDisplaySurfaceBase surface{};
    // From here on the delegate listens. The resign delivered earlier is not replayed, so it is
    // absent from the final list.
    listener.mainDisplayInited(&surface);
    // Five events are played and two are heard: background, foreground and memory are not in the
    // mask.
    Play("0:resign,0:background,1:foreground,1:activate,2:memory");
    EXPECT_EQ((std::vector<int>{RenderPluginDelegate::kWillResignActive, RenderPluginDelegate::kDidBecomeActive}),
              listener.heard);
}

TEST_F(SplashScreenTest, LaunchImageIsDrawnScaledIntoTheLayerTopUp)
{
    ASSERT_TRUE(GLESContext::OpenDisplay(nullptr)) << GLESContext::LastError();
    WritePlist("UISupportedInterfaceOrientations = UIInterfaceOrientationPortrait\n");
    // 2x2, rows bottom first as the PNG writer takes them: the image's bottom row red, its top row blue.
    const uint8_t rgba[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ASSERT_TRUE(WriteScreenshotPNG(rgba, 2, 2, bundle + "/LaunchImage-700.png"));
    NorvaScreen screen{320, 480, 1.0f, 0.0f, 0};
    ShellWindow window(&screen);
    GLESContext* context = GLESContext::Create(3, nullptr);
    ASSERT_NE(nullptr, context);
    GLESLayer layer;
    // 8 by 12 has the proportions of the 320 by 480 screen, so the image fills it and each of its
    // two rows covers half of the height.
    layer.SetDrawableSize(8, 12);
    std::vector<uint8_t> pixels;
    // The failed call must not present either, which the present count of 1 after the next call
    // confirms.
    EXPECT_FALSE(PresentSplashScreen(&layer, context, &pixels)) << "no splash yet";
    ShowSplashScreen(&window);
    ASSERT_TRUE(PresentSplashScreen(&layer, context, &pixels));
    EXPECT_EQ(1, layer.GetPresentCount());
    ASSERT_EQ(size_t(8 * 12 * 4), pixels.size());
    // Bottom row first: the frame's last row is the image's top.
    const uint8_t* top = &pixels[size_t(11 * 8 + 4) * 4];
    const uint8_t* bottom = &pixels[size_t(0 * 8 + 4) * 4];
    EXPECT_EQ(0, top[0]);
    EXPECT_EQ(255, top[2]);
    EXPECT_EQ(255, bottom[0]);
    EXPECT_EQ(0, bottom[2]);
    EXPECT_EQ(nullptr, GLESContext::GetCurrent()) << "the caller's current context comes back";
    // Without an image nothing is drawn.
    HideSplashScreen();
    std::filesystem::remove(bundle + "/LaunchImage-700.png");
    ShowSplashScreen(&window);
    // The pixel buffer is optional, so a caller that does not need the pixels passes null.
    EXPECT_FALSE(PresentSplashScreen(&layer, context, nullptr));
    // The context is deleted while its display is still open.
    delete context;
    GLESContext::CloseDisplay();
}

// The layer is the screen as the device is held: a splash that follows a landscape
// interface is drawn turned a quarter clockwise, before and after 8.0 alike; a
// portrait-only splash stays upright while the interface is landscape.
TEST_F(SplashScreenTest, LaunchImageIsDrawnTurnedWithTheInterface)
{
    ASSERT_TRUE(GLESContext::OpenDisplay(nullptr)) << GLESContext::LastError();
    // 2x1: left red, right blue.
    const uint8_t wide[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    // The 414 by 736 cases rotate and use this landscape image; the portrait-only case uses the
    // other one. Both hold the same pixels, so only the turning can make a difference.
    ASSERT_TRUE(WriteScreenshotPNG(wide, 2, 1, bundle + "/LaunchImage-800-Landscape-736h.png"));
    ASSERT_TRUE(WriteScreenshotPNG(wide, 2, 1, bundle + "/LaunchImage-700.png"));
    struct Case
    {
        const char* version;
        const char* orientations;
        float screenWidth, screenHeight;
        bool turned;
    };
    const Case cases[] = {
        {"8.2", "UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeRight", 414, 736, true},
        {"7.1", "UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeRight", 414, 736, true},
        {"8.2", "UIInterfaceOrientationPortrait", 320, 480, false},
    };
    GLESContext* context = GLESContext::Create(3, nullptr);
    ASSERT_NE(nullptr, context);
    for (const Case& c : cases)
    {
        InitializeAppEnvironment(c.version, "");
        WritePlist(std::string("UISupportedInterfaceOrientations = ") + c.orientations + "\n");
        // Set before the splash is shown, so it comes up while the interface is already landscape
        // and no turn has to be played.
        ShellApplication::Shared().setStatusBarOrientation(3);
        NorvaScreen screen{c.screenWidth, c.screenHeight, 1.0f, 0.0f, 0};
        ShellWindow window(&screen);
        ShowSplashScreen(&window);
        GLESLayer layer;
        layer.SetDrawableSize(6, 8);
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(PresentSplashScreen(&layer, context, &pixels)) << c.version << " " << c.orientations;
        // Bottom row first.
        auto at = [&](int x, int yFromTop) { return &pixels[size_t((7 - yFromTop) * 6 + x) * 4]; };
        const uint8_t* topLeft = at(0, 0);
        const uint8_t* bottomRight = at(5, 7);
        const uint8_t* topRight = at(5, 0);
        EXPECT_EQ(255, topLeft[0]) << c.version << " " << c.orientations;
        EXPECT_EQ(255, bottomRight[2]) << c.version << " " << c.orientations;
        // Upright, the left half is red and the right half blue; turned clockwise, the top half is
        // red and the bottom half blue. The top left and bottom right corners look the same either
        // way, so the top right corner is the one that decides.
        EXPECT_EQ(c.turned ? 255 : 0, topRight[0])
            << c.version << " " << c.orientations << ": the left edge is on top when turned";
        // The window belongs to this pass of the loop, so the splash is taken out of it before it
        // is destroyed.
        HideSplashScreen();
    }
    InitializeAppEnvironment("8.2", "");
    delete context;
    GLESContext::CloseDisplay();
}

// The indicator over the splash is drawn in its centre in its style's colour and
// size, leaving the hub and the rest of the image as they were.
TEST_F(SplashScreenTest, ActivityIndicatorIsDrawnOverTheSplash)
{
    ASSERT_TRUE(GLESContext::OpenDisplay(nullptr)) << GLESContext::LastError();
    WritePlist("UISupportedInterfaceOrientations = UIInterfaceOrientationPortrait\n");
    const uint8_t black[16] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    ASSERT_TRUE(WriteScreenshotPNG(black, 2, 2, bundle + "/LaunchImage-700.png"));
    GLESContext* context = GLESContext::Create(3, nullptr);
    ASSERT_NE(nullptr, context);
    // style, the grey drawn, the height above the centre where the upper spoke is.
    const struct
    {
        int style;
        int grey;
        int above;
    } cases[] = {{-1, 0, 7}, {2, 128, 7}, {1, 255, 7}, {0, 255, 13}};
    for (const auto& c : cases)
    {
        NorvaScreen screen{320, 480, 1.0f, 0.0f, 0};
        ShellWindow window(&screen);
        ShowSplashScreen(&window);
        ShowActivityIndicator(SplashScreen::Instance(), c.style);
        GLESLayer layer;
        // As large as the screen at scale 1, so a point is a pixel and the centre is at column
        // 160, row 240.
        layer.SetDrawableSize(320, 480);
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(PresentSplashScreen(&layer, context, &pixels));
        // Bottom row first: up is a higher row.
        auto red = [&](int x, int y) { return int(pixels[size_t(y * 320 + x) * 4]); };
        // For style 0 this reads row 240 + 13 = 253; the other styles are smaller and are read at
        // 247. Style -1 draws nothing, so the image's black remains.
        EXPECT_EQ(c.grey, red(160, 240 + c.above)) << "style " << c.style;
        EXPECT_EQ(0, red(160, 240)) << "style " << c.style << ": the hub stays clear";
        EXPECT_EQ(0, red(160, 240 + 40)) << "style " << c.style;
        EXPECT_EQ(0, red(0, 0)) << "style " << c.style;
        // A spoke further round is fainter than the upper one.
        if (c.grey > 0)
        {
            // The same distance from the centre, but to the right instead of up.
            EXPECT_LT(red(160 + c.above, 240), c.grey) << "style " << c.style;
        }
        HideActivityIndicator();
        HideSplashScreen();
    }
    delete context;
    GLESContext::CloseDisplay();
}

TEST_F(SplashScreenTest, DamagedLaunchImageLeavesTheSplashBlank)
{
    WriteImage("LaunchImage-700", 70);
    std::string good;
    {
        std::ifstream in(bundle + "/LaunchImage-700.png", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A header that claims 100000 x 100000 pixels (its checksum made right).
    std::string huge = good;
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            huge[16 + 4 * i + b] = char((100000u >> (24 - 8 * b)) & 0xff);
    // The header's checksum covers its type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored at offset 29. With it correct, a wrong checksum cannot be the reason the file is
    // refused.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
    for (int b = 0; b < 4; ++b)
        huge[29 + b] = char((crc >> (24 - 8 * b)) & 0xff);
    // Each entry breaks at a different point: cut off halfway, no PNG signature, no bytes at all,
    // a valid signature followed by rubbish, and a valid header with an impossible size.
    const std::string damaged[] = {good.substr(0, good.size() / 2), "not a png at all", std::string(),
                                   good.substr(0, 8) + std::string(64, '\xff'), huge};
    NorvaScreen screen{320, 480, 1.0f, 0.0f, 0};
    ShellWindow window(&screen);
    for (const std::string& bytes : damaged)
    {
        std::ofstream(bundle + "/LaunchImage-700.png", std::ios::binary) << bytes;
        ShellImage image;
        EXPECT_FALSE(LoadPNGImage(bundle + "/LaunchImage-700.png", image)) << bytes.size();
        // A failed load leaves no partial pixels behind, which is what makes the splash blank
        // instead of half filled.
        EXPECT_TRUE(image.rgba.empty());
        ShowSplashScreen(&window);
        EXPECT_EQ(-1, ShownGrey());
        HideSplashScreen();
    }
}

// Launch images come from the data folder: mutated files load whole or not at all.
TEST_F(SplashScreenTest, MutatedLaunchImagesLoadWholeOrNotAtAll)
{
    WriteImage("LaunchImage-700", 70);
    const std::string path = bundle + "/LaunchImage-700.png";
    std::vector<uint8_t> good;
    {
        std::ifstream in(path, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A fixed seed repeats the same sequence on each run, so the round number printed by a failure
    // is enough to find its input again.
    std::mt19937 random(20261217u);
    for (int round = 0; round < 2000; ++round)
    {
        const std::vector<uint8_t> bytes = MutateSeed(good, random, 8);
        // The temporary stream closes at the end of the statement, so the whole file is on disk
        // before it is loaded.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ShellImage image;
        // A mutation may leave the file readable, so success is accepted, provided that the size
        // is positive and the pixels match it exactly.
        if (LoadPNGImage(path, image))
        {
            ASSERT_GT(image.width, 0) << round;
            ASSERT_GT(image.height, 0) << round;
            // Both factors are widened before multiplying, so a large claimed size cannot overflow
            // an int in the check itself.
            ASSERT_EQ(image.rgba.size(), size_t(image.width) * size_t(image.height) * 4u) << round;
        }
        else
        {
            ASSERT_TRUE(image.rgba.empty()) << round;
        }
    }
}
