// The application shell's small rules: device table, frame intervals, command
// line, life-cycle script, launch images, version flags and the buses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <filesystem>
#include "Classes/AppLayerHooks.h"
#include "Classes/DeviceSettings.h"
#include "Classes/EngineHooks.h"
#include "Classes/NorvaAppController.h"
#include "Classes/PlayerCommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/SplashScreen.h"
#include "Classes/UI/ViewController.h"
#include "Platform/App/DisplayLink.h"
#include "Platform/App/LifeCycleScript.h"
#include "Platform/App/NotificationCenter.h"
#include "Runtime/Core/Files/PlatformFolders.h"

// Each row checks two separate steps, model to generation and generation to density. The second
// starts from the expected generation, so an error in the first does not hide or cause one in the
// second.
TEST(DeviceSettings, GenerationAndDensityTable)
{
    const struct
    {
        const char* model;
        int generation;
        float dpi;
    } cases[] = {
        {"iPhone2,1", 3, 163},   {"iPhone3,3", 8, 326},     {"iPhone5,2", 13, 326},  {"iPhone5,3", 17, 326},
        {"iPhone7,2", 21, 326},  {"iPhone7,1", 22, 401},    {"iPod4,1", 9, 326},     {"iPad1,1", 7, 132},
        {"iPad2,4", 10, 132},    {"iPad2,5", 15, 163},      {"iPad3,3", 12, 264},    {"iPad3,4", 16, 264},
        {"iPad4,3", 19, 264},    {"iPad4,4", 20, 326},      {"iPad4,7", 23, 326},    {"iPad5,3", 24, 264},
        {"iPad5,1", 10002, 264}, {"iPhone1,2", 10001, 326}, {"iPod9,9", 10003, 326}, {"x86_64", 0, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.generation, GetDeviceGenerationForModel(c.model)) << c.model;
        EXPECT_EQ(c.dpi, GetDeviceDPIForGeneration(c.generation)) << c.model;
    }
}

// Settings 3 and 4 scale the given size by a factor that depends on the generation: with 3,
// generation 8 takes 0.6 (640x960 to 384x576), generation 7 takes 0.5 and generation 0 takes 0.75.
// With 4, generation 8 takes 0.8 and generation 0 keeps the size. Settings 5 to 7 ignore the input
// and give fixed sizes, and 0 passes even odd sizes through.
TEST(DeviceSettings, TargetResolution)
{
    const struct
    {
        int t, generation, w, h, outW, outH;
    } cases[] = {
        {3, 8, 640, 960, 384, 576}, {3, 7, 768, 1024, 384, 512}, {3, 0, 640, 960, 480, 720},
        {4, 8, 640, 960, 512, 768}, {4, 0, 640, 960, 640, 960},  {5, 0, 1000, 1000, 320, 480},
        {6, 0, 10, 10, 640, 960},   {7, 0, 10, 10, 768, 1024},   {0, 8, 641, 961, 641, 961},
    };
    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        QueryTargetResolutionFor(c.t, c.generation, c.w, c.h, w, h);
        EXPECT_EQ(c.outW, w) << c.t;
        EXPECT_EQ(c.outH, h) << c.t;
    }
}

TEST(DeviceSettings, VendorIdentifierIsPersistedUUIDAndNoHardwareHash)
{
    const std::string folder = testing::TempDir() + "/norva_vendor_id";
    // An identifier left by an earlier run would be read back as the current one, so the folder is
    // emptied before it becomes the documents folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SetUserDocumentsDirectory(folder);
    ResetDeviceSettingsCache();
    const std::string first = GetVendorIdentifier();
    EXPECT_TRUE(IsUUIDString(first)) << first;
    EXPECT_EQ(first, GetDeviceUniqueIdentifier());
    // Dropping the cached value forces the next call to the file. Without this the comparison
    // would only show that memory agrees with itself.
    ResetDeviceSettingsCache();
    EXPECT_EQ(first, GetVendorIdentifier()) << "read back from the documents folder";
    // A damaged file is replaced by a fresh identifier.
    FILE* f = std::fopen((folder + "/vendorIdentifier").c_str(), "w");
    // The text does not have the form of a UUID, so the next uncached read must reject it, and the
    // identifier made in its place must differ from the first.
    std::fputs("not-a-uuid", f);
    std::fclose(f);
    ResetDeviceSettingsCache();
    EXPECT_TRUE(IsUUIDString(GetVendorIdentifier()));
    EXPECT_NE(first, GetVendorIdentifier());
    EXPECT_EQ(nullptr, GetAdvertisingIdentifier());
    EXPECT_FALSE(IsAdvertisingTrackingEnabled());
    // The cache is emptied once more so that later tests do not receive the identifier made here.
    ResetDeviceSettingsCache();
}

TEST(DisplayLink, IntervalForFrameRate)
{
    // Pairs of frame rate and interval, counted in frames of a 60 Hz display. A rate of 25 gives
    // 60 / 25 = 2.4, so 2; 45 gives 1.33, so 1. A rate of 1000 would come to less than one frame
    // and is held at 1.
    const int cases[][2] = {{30, 2}, {60, 1}, {25, 2}, {45, 1}, {1000, 1}, {1, 60}, {20, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], DisplayLinkIntervalForFrameRate(c[0])) << c[0];
    // Zero or less means 30 frames per second at creation and after a change alike.
    EXPECT_EQ(2, DisplayLinkIntervalForFrameRate(0));
    EXPECT_EQ(2, DisplayLinkIntervalForFrameRate(-1));
}

namespace
{
// The link is given a plain function as its clock, which can capture nothing, so the time it
// returns lives in this variable and the test moves it by hand.
double s_Now = 0.0;
double FakeClock() { return s_Now; }
}

TEST(DisplayLink, SteppedOnAnInjectedClock)
{
    int calls = 0;
    DisplayLink link([&] { ++calls; }, 2);
    link.SetClock(&FakeClock);
    s_Now = 10.0;
    // Nothing has fired yet, so the first frame is due at once rather than one interval from now.
    EXPECT_EQ(0.0, link.SecondsUntilNextFrame());
    link.Fire();
    EXPECT_EQ(1, calls);
    EXPECT_NEAR(2.0 / 60.0, link.SecondsUntilNextFrame(), 1e-9);
    s_Now += 1.0 / 60.0;
    EXPECT_NEAR(1.0 / 60.0, link.SecondsUntilNextFrame(), 1e-9);
    // An interval of 0 is raised to 1. The wait is counted from the last deadline, 10 + 1/60,
    // which is exactly the present time, so the frame becomes due immediately.
    link.SetFrameInterval(0);
    EXPECT_EQ(1, link.GetFrameInterval());
    EXPECT_EQ(0.0, link.SecondsUntilNextFrame());

    // Deadlines follow each other at the interval whatever the wait overslept: fired 4 ms
    // late, the next frame is still due one interval after the last deadline.
    s_Now = 10.0 + 1.0 / 60.0 + 0.004;
    link.Fire();
    // The deadline was 10 + 1/60 and the next is 10 + 2/60. With 4 ms of that already used up,
    // about 12.7 ms remain.
    EXPECT_NEAR(1.0 / 60.0 - 0.004, link.SecondsUntilNextFrame(), 1e-9);
    // More than a frame late: the count starts again from now.
    s_Now += 0.05;
    // The clock now stands about 37 ms past the deadline, more than two frames. Keeping the old
    // rhythm would fire a burst of frames to catch up, so the next deadline is one full interval
    // from now.
    link.Fire();
    EXPECT_NEAR(1.0 / 60.0, link.SecondsUntilNextFrame(), 1e-9);
}

TEST(LifeCycleScript, ParsesAndRejects)
{
    std::vector<ScriptedAppEvent> events;
    std::string error;
    // Entries have the form tick:event and are separated by commas. Two events may share a tick,
    // as at 3 and 5, but ticks must not go backwards.
    ASSERT_TRUE(ParseLifeCycleScript("3:resign,3:background,5:foreground,5:activate,9:terminate", events, error));
    ASSERT_EQ(5u, events.size());
    EXPECT_EQ(AppEvent::ResignActive, events[0].event);
    EXPECT_EQ(9, events[4].afterTick);
    // In turn: an empty script, no tick, an unknown event, a tick that is no number, ticks out of
    // order, a negative tick and a missing event.
    const char* bad[] = {"", "resign", "3:sleep", "x:resign", "5:resign,3:activate", "-1:resign", "3:"};
    for (const char* text : bad)
    {
        EXPECT_FALSE(ParseLifeCycleScript(text, events, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(PlayerCommandLine, SwitchesAndErrors)
{
    // The first element is the program's name and is skipped, and the one argument that belongs to
    // no switch, DATA, becomes the data folder.
    const char* good[] = {"norva-player", "--headless", "--frames",           "10", "--screenshot",  "a.png", "--size", "64x48",
                          "--lifecycle",  "2:resign",   "-targetIOSGraphics", "2",  "-antiAliasing", "4",     "DATA"};
    PlayerOptions o;
    std::string error;
    ASSERT_TRUE(ParsePlayerCommandLine(int(std::size(good)), good, o, error)) << error;
    EXPECT_EQ(PlayerOptions::kHeadless, o.mode);
    EXPECT_EQ(10, o.frames);
    // The path is made absolute while parsing, so a later change of the working folder does not
    // move the screenshot.
    EXPECT_EQ(std::filesystem::absolute("a.png").string(), o.screenshot) << "relative to the starting folder";
    EXPECT_EQ(64, o.width);
    EXPECT_EQ(48, o.height);
    EXPECT_EQ(1u, o.events.size());
    EXPECT_EQ(2, o.targetIOSGraphics);
    EXPECT_EQ(4, o.antiAliasing);
    EXPECT_EQ("DATA", o.dataFolder);
    EXPECT_EQ(kGfxDeviceFrontDirect, o.gfxFront) << "the real device by default";

    // The device in front; the last switch holds.
    const struct
    {
        std::vector<const char*> args;
        int front;
    } fronts[] = {
        {{"p", "--gfx-threaded", "D"}, kGfxDeviceFrontThreadedClient},
        {{"p", "--gfx-client", "D"}, kGfxDeviceFrontClient},
        {{"p", "--gfx-threaded", "--gfx-direct", "D"}, kGfxDeviceFrontDirect},
    };
    for (const auto& f : fronts)
    {
        PlayerOptions options;
        ASSERT_TRUE(ParsePlayerCommandLine(int(f.args.size()), f.args.data(), options, error)) << error;
        EXPECT_EQ(f.front, options.gfxFront) << f.args[1];
    }

    // --input reads its file whole; a bad line fails the command line with its number.
    const std::string script = testing::TempDir() + "player-input.txt";
    std::FILE* file = std::fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("1 touch 0 began 4 5\n2 text \"hi\"\n", file);
    std::fclose(file);
    const char* withInput[] = {"p", "--input", script.c_str(), "D"};
    PlayerOptions in;
    ASSERT_TRUE(ParsePlayerCommandLine(4, withInput, in, error)) << error;
    ASSERT_EQ(2u, in.input.size());
    EXPECT_EQ(2, in.input[1].afterTick);
    // The same path is written again, which leaves the argument array valid, since it points into
    // the script string. Only the second line's event kind differs, and the error must name that
    // line.
    file = std::fopen(script.c_str(), "w");
    std::fputs("1 touch 0 began 4 5\n2 txt \"hi\"\n", file);
    std::fclose(file);
    PlayerOptions badInput;
    EXPECT_FALSE(ParsePlayerCommandLine(4, withInput, badInput, error));
    EXPECT_NE(error.find("--input: '" + script + "' line 2: unknown event kind 'txt'"), std::string::npos) << error;
    std::remove(script.c_str());

    // The rows cover a missing data folder, an unknown switch, values that are missing or
    // malformed, a size without a height or with zero width, an unknown life-cycle event, two data
    // folders, an antialiasing value that is not accepted, and an input file that cannot be
    // opened.
    const std::vector<std::vector<const char*>> bad = {
        {"p"},
        {"p", "--bogus", "D"},
        {"p", "--frames"},
        {"p", "--frames", "x", "D"},
        {"p", "--size", "10", "D"},
        {"p", "--size", "0x10", "D"},
        {"p", "--lifecycle", "1:nap", "D"},
        {"p", "D", "E"},
        {"p", "-antiAliasing", "9", "D"},
        {"p", "--input"},
        {"p", "--input", "/nonexistent/input.txt", "D"},
    };
    for (const auto& args : bad)
    {
        PlayerOptions options;
        // Cleared so that the check below sees this row's message and not one left by an earlier
        // failure.
        error.clear();
        EXPECT_FALSE(ParsePlayerCommandLine(int(args.size()), args.data(), options, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
    const char* help[] = {"p", "--help"};
    PlayerOptions h;
    // Help succeeds without a data folder, although a command line with nothing but the program's
    // name is refused.
    EXPECT_TRUE(ParsePlayerCommandLine(2, help, h, error));
    EXPECT_TRUE(h.help);
}

// The system version picks the prefix: 700 for version 7, 800 for 8 on the 667 and 736 screens,
// and none for 6. The screen height follows for phones, and the orientation appears only where the
// expected name shows it.
TEST(SplashScreen, LaunchImageNames)
{
    SplashDevice phone667{true, 375, 667, 2, 8, false, true, false};
    EXPECT_EQ("LaunchImage-800-667h@2x", LaunchImageName(phone667, 1));
    // The 667 image exists under one density only, so its name keeps @2x even when the scale is 3.
    // The iPad name further down does follow the scale and loses the suffix at 1.
    phone667.scale = 3;
    EXPECT_EQ("LaunchImage-800-667h@2x", LaunchImageName(phone667, 1));
    SplashDevice phone568{true, 320, 568, 2, 7, false, true, false};
    EXPECT_EQ("LaunchImage-700-568h@2x", LaunchImageName(phone568, 1));
    phone568.osMajor = 6;
    EXPECT_EQ("LaunchImage-568h@2x", LaunchImageName(phone568, 1));
    SplashDevice phone736{true, 414, 736, 3, 8, true, true, true};
    EXPECT_EQ("LaunchImage-800-Landscape-736h@3x", LaunchImageName(phone736, 3));
    SplashDevice pad{false, 768, 1024, 2, 7, true, true, false};
    EXPECT_EQ("LaunchImage-700-Portrait@2x~ipad", LaunchImageName(pad, 1));
    pad.scale = 1;
    EXPECT_EQ("LaunchImage-700-Portrait~ipad", LaunchImageName(pad, 1));
}

TEST(SplashScreen, ActivityIndicatorKeepsTheFirstStyle)
{
    // The indicator is shared by the whole process, so anything left showing is hidden before the
    // style is checked.
    HideActivityIndicator();
    ShowActivityIndicator(nullptr, -1);
    EXPECT_EQ(-1, GetActivityIndicatorStyle());
    ShowActivityIndicator(nullptr, 2);
    // Style 2 is already showing, so this call does not replace it. The earlier -1 did not count
    // as a style, which is why 2 could still be set after it.
    ShowActivityIndicator(nullptr, 0);
    EXPECT_EQ(2, GetActivityIndicatorStyle());
    HideActivityIndicator();
    EXPECT_EQ(-1, GetActivityIndicatorStyle());
}

TEST(AppEnvironment, NumericVersionComparison)
{
    EXPECT_TRUE(IsVersionAtLeast("8.1", "8.1"));
    EXPECT_FALSE(IsVersionAtLeast("8.1", "8.2"));
    // The parts are compared as numbers. Compared as text, "10.0" would sort before "8.2" and a
    // newer system would pass for an older one.
    EXPECT_TRUE(IsVersionAtLeast("10.0", "8.2"));
    EXPECT_TRUE(IsVersionAtLeast("8.1.3", "8.1"));
    EXPECT_FALSE(IsVersionAtLeast("4.1", "4.2"));
    InitializeAppEnvironment("8.1", "");
    // The flags are inclusive: at version 8.1 the 8.1 flag is set along with the older ones, and
    // the 8.2 flag is not.
    EXPECT_TRUE(g_iOS42OrLater && g_iOS70OrLater && g_iOS80OrLater && g_iOS81OrLater);
    EXPECT_FALSE(g_iOS82OrLater);
}

TEST(AppController, RenderingInterfaceAllowedBySetting)
{
    ResetEngineHooks();
    EXPECT_TRUE(IsRenderingAPIAllowed(4));
    // With the reset settings interface 4 was allowed. Naming 2 narrows the choice to exactly that
    // one, so both 3 and 4 are refused.
    GetAppDisplaySettings().targetIOSGraphics = 2;
    EXPECT_FALSE(IsRenderingAPIAllowed(4));
    EXPECT_FALSE(IsRenderingAPIAllowed(3));
    EXPECT_TRUE(IsRenderingAPIAllowed(2));
    // The display settings are shared, so the narrowed choice is undone for later tests.
    ResetEngineHooks();
}

TEST(AppController, OpenURLPostsOnlyTheGivenKeys)
{
    NorvaScreen screen;
    NorvaAppController app(&screen, "unused");
    std::map<std::string, std::string> seen;
    const int token =
        NotificationCenter::Default().AddObserver("kNorvaOnOpenURL", &app, [&](const Notification& n) { seen = n.userInfo; });
    const std::string url = "norva://pet", annotation = "a";
    EXPECT_TRUE(app.openURL(&url, nullptr, &annotation));
    // The observer writes into a local map by reference, so it is removed before that map goes out
    // of scope.
    NotificationCenter::Default().RemoveObserver(token);
    // The size is checked before any lookup, because indexing a map adds a missing key. The absent
    // source application must leave no key at all, not one with an empty value, which is why it is
    // counted rather than indexed.
    EXPECT_EQ(2u, seen.size());
    EXPECT_EQ("norva://pet", seen["url"]);
    EXPECT_EQ(0u, seen.count("sourceApplication"));
}

namespace
{
// Answers only the render callbacks whose bits are in the mask it was built with, and counts what
// reaches it. For the life cycle it asks for the became-active event alone, whatever the mask.
struct CountingDelegate : RenderPluginDelegate
{
    int answers;
    int frames = 0, orientations = 0, lifeCycles = 0;
    explicit CountingDelegate(int a)
        : answers(a)
    {
    }
    bool RespondsTo(RenderDelegateCallback c) const override { return (answers & c) != 0; }
    void onFrameResolved() override { ++frames; }
    void onOrientationChange(int) override { ++orientations; }
    int LifeCycleCallbacks() const override { return kDidBecomeActive; }
    void onLifeCycle(LifeCycle) override { ++lifeCycles; }
};

// Asks for the will-appear callback only, so a count above one would mean that it was called for
// something it did not ask for.
struct Listener : MainViewControllerListener
{
    int calls = 0;
    int Answers() const override { return kViewWillAppear; }
    void OnMainView(Callback) override { ++calls; }
};
}

TEST(RenderPluginDelegate, ArrayForwardsOnlyWhatEachAnswers)
{
    CountingDelegate frames(kRenderDelegateOnFrameResolved), orientation(kRenderDelegateOnOrientationChange);
    RenderPluginArrayDelegate array;
    array.delegateArray = {&frames, &orientation};
    array.onFrameResolved();
    array.onOrientationChange(3);
    // Neither mask includes this callback, so the array has to pass over both elements without
    // harm.
    array.onWillTerminate();
    EXPECT_EQ(1, frames.frames);
    EXPECT_EQ(0, frames.orientations);
    EXPECT_EQ(1, orientation.orientations);
    EXPECT_EQ(0, orientation.frames);
    // mainDisplayInited reaches every element, which then listens to the life cycle.
    NorvaDisplaySurfaceBase surface{};
    array.mainDisplayInited(&surface);
    EXPECT_EQ(&surface, frames.mainDisplaySurface);
    // Life-cycle events come through the notification center and not through the array's
    // forwarding, so both elements count this one although their render masks differ.
    NotificationCenter::Default().Post("UIApplicationDidBecomeActiveNotification", nullptr);
    EXPECT_EQ(1, frames.lifeCycles);
    EXPECT_EQ(1, orientation.lifeCycles);
}

TEST(ViewController, ListenerRegisteredForWhatItAnswers)
{
    Listener listener;
    RegisterMainViewControllerListener(&listener);
    EXPECT_EQ(1, NotificationCenter::Default().CountObservers("kNorvaMainViewWillAppear"));
    EXPECT_EQ(0, NotificationCenter::Default().CountObservers("kNorvaMainViewDidAppear"));
    NorvaDefaultViewController controller;
    controller.viewWillAppear(false);
    // No observer was registered for this callback, so the listener's count stays at the one call
    // from viewWillAppear.
    controller.viewDidAppear(false);
    EXPECT_EQ(1, listener.calls);
    UnregisterMainViewControllerListener(&listener);
    EXPECT_EQ(0, NotificationCenter::Default().CountObservers("kNorvaMainViewWillAppear"));
    // Each result is a mask with a single bit, 16 = 1 << 4 and 2 = 1 << 1, so each controller
    // allows exactly one orientation.
    EXPECT_EQ(16, NorvaLandscapeRightOnlyViewController().supportedInterfaceOrientations());
    EXPECT_EQ(2, NorvaPortraitOnlyViewController().supportedInterfaceOrientations());
}

TEST(AppLayerHooks, UncaughtExceptionIsLoggedBeforeThePreviousHandler)
{
    // gtest runs the statement in a child process and matches its error output, so the replaced
    // terminate handler and the abort do not touch the test process.
    EXPECT_DEATH(
        {
            std::set_terminate([] {
                // Set before the installation so that it becomes the previous handler. The pattern
                // requires its line to come after the logged exception, which shows both that it
                // is chained to and in which order.
                std::fputs("previous handler\n", stderr);
                std::abort();
            });
            InstallUncaughtExceptionHandler();
            // What the runtime does with an exception nothing catches.
            try
            {
                throw std::runtime_error("pet not found");
            }
            catch (...)
            {
                // Called inside the catch block, while the exception is still the current one;
                // that is how a terminate handler can get at its type and message.
                std::terminate();
            }
        },
        "Uncaught exception: std::runtime_error: pet not found\n.*previous handler");
}
