// Full-screen movies: what each script overload hands the movie service, where
// the movie is found, the engine paused while the movie controller is up, and
// the ways a movie ends (the player finishing or leaving full screen, a touch on
// the cancel view, the application resigning).
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Classes/EngineHooks.h"
#include "Classes/MoviePlayer.h"
#include "Classes/NorvaAppController.h"
#include "Classes/UI/VideoViewController.h"
#include "Platform/App/Application.h"
#include "Platform/App/NotificationCenter.h"
#include "Platform/App/RunLoop.h"
#include "Platform/AVFoundation/MoviePlayerController.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/PlayerState.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
std::string RunMovie(const char* method)
{
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario("MovieScenarios", method); });
    return result;
}

// A root controller that counts its view leaving and coming back.
class RecordingRoot : public ViewController
{
public:
    void viewDidDisappear(bool) override { ++disappeared; }
    void viewDidAppear(bool) override { ++appeared; }
    int disappeared = 0, appeared = 0;
};

class Movies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Build = ProduceObject(kClassBuildSettings, 0, kMemManager, kCreateObjectDefault);
        SetManagerInContext(kBuildSettings, m_Build);
        m_PreviousBundle = GetApplicationBundlePath();
        SetApplicationBundlePath("/apps/Pets.app");
        m_Window.addSubview(&m_EngineView);
        m_Window.setRootViewController(&m_Root);
        m_Window.makeKeyAndVisible();
        g_iOS60OrLater = true;
    }
    void TearDown() override
    {
        StopCurrentMovie();
        RunLoop::Main().Clear();
        m_Window.setRootViewController(nullptr);
        SetApplicationBundlePath(m_PreviousBundle);
        SetPlayerPause(kPlayerRunning);
        SetManagerInContext(kBuildSettings, nullptr);
        DestroyObject(m_Build);
        ShellApplication::Shared().setStatusBarHidden(true);
    }
    // Plays through a script scenario and lets the run loop start the movie.
    MoviePlayerContext* Play(const char* scenario)
    {
        EXPECT_EQ("", RunMovie(scenario));
        RunLoop::Main().RunOneTurn();
        return GetCurrentMovieContext();
    }
    MoviePlayerController* Player() const
    {
        MoviePlayerContext* context = GetCurrentMovieContext();
        return context && context->movieController() ? context->movieController()->moviePlayer() : nullptr;
    }

    Object* m_Build = nullptr;
    std::string m_PreviousBundle;
    NorvaScreen m_Screen{320.0f, 480.0f, 2.0f};
    ShellWindow m_Window{&m_Screen};
    View m_EngineView{320.0f, 480.0f};
    RecordingRoot m_Root;
};

// scenario -> the URL, colour, control style, scaling mode and cancel flag the player gets.
TEST_F(Movies, EachOverloadHandsOnItsArgumentsAndDefaults)
{
    struct Case
    {
        const char* scenario;
        const char* url;
        unsigned char color[4];
        int style, scaling;
        bool cancelOnTouch;
    };
    const Case cases[] = {
        {"PathOnly", "file:///apps/Pets.app/Data/Raw/intro.mkv", {0, 0, 0, 255}, 2, 1, false},
        {"PathAndColor", "file:///apps/Pets.app/Data/Raw/intro.mkv", {255, 0, 0, 128}, 2, 1, false},
        {"PathColorAndCancelOnInput", "file:///apps/Pets.app/Movies/intro.mkv", {255, 255, 255, 255}, 0, 1, true},
        {"AllFourHidden", "http://127.0.0.1:8/intro.mkv", {255, 0, 128, 255}, 0, 2, false},
        {"Minimal", "file:///apps/Pets.app/Data/Raw/intro.mkv", {0, 0, 0, 255}, 1, 3, false},
        {"LegacyURLWithAFileName", "file:///apps/Pets.app/Data/Raw/intro.mkv", {255, 0, 128, 0}, 2, 1, false},
        {"LegacyMovieWithAnAddress", "https://127.0.0.1:9/m.mp4", {255, 0, 0, 255}, 0, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scenario);
        MoviePlayerContext* context = Play(c.scenario);
        ASSERT_NE(nullptr, context);
        MoviePlayerController* player = Player();
        ASSERT_NE(nullptr, player);
        EXPECT_EQ(c.url, player->contentURL());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.color[i] / 255.0f, player->backgroundColor()[i]) << i;
        EXPECT_EQ(c.style, player->controlStyle());
        EXPECT_EQ(c.scaling, player->scalingMode());
        EXPECT_EQ(c.cancelOnTouch, context->cancelOnTouch());
        EXPECT_EQ(c.cancelOnTouch, m_Window.touchTakerAt(160.0f, 240.0f) != nullptr);
        StopCurrentMovie();
        EXPECT_FALSE(IsMoviePlaying());
    }
}

TEST_F(Movies, ScriptColourChannelsBecomeBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float channel;
        int byte;
    } cases[] = {{2.0f, 255}, {1.0f, 255}, {-1.0f, 0}, {nan, 0}, {0.5f, 128}, {128.0f / 255.0f, 128}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.byte, MovieColorByte(c.channel)) << c.channel;
    // (255, 0, 0, 128) reaches the player as (1, 0, 0, 0.502).
    EXPECT_NEAR(128 / 255.0f, 0.502f, 5e-4f);
}

TEST_F(Movies, NothingPlaysForAnEmptyPathOrWhileAMovieIsUp)
{
    EXPECT_EQ(nullptr, Play("EmptyPath"));
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_EQ(GetPlayerState(), kPlayerRunning);

    ASSERT_NE(nullptr, Play("PathOnly"));
    MoviePlayerController* first = Player();
    const int players = MoviePlayerController::LiveCount();
    EXPECT_EQ(nullptr, m_Window.touchTakerAt(10.0f, 10.0f));
    // A second request, even one that asks for the cancel view, is ignored.
    Play("PathColorAndCancelOnInput");
    EXPECT_EQ(first, Player());
    EXPECT_EQ(players, MoviePlayerController::LiveCount());
    EXPECT_EQ("file:///apps/Pets.app/Data/Raw/intro.mkv", first->contentURL());
}

TEST_F(Movies, TheEnginePausesUntilTheMovieControllerLeaves)
{
    ShellApplication::Shared().setStatusBarHidden(false);
    const int appeared = m_Root.appeared, disappeared = m_Root.disappeared;
    ASSERT_EQ("", RunMovie("PathOnly"));
    // Paused at once, shown on the next turn of the run loop.
    EXPECT_TRUE(IsMoviePlaying());
    EXPECT_EQ(GetPlayerState(), kPlayerPaused);
    EXPECT_EQ(nullptr, m_Root.presentedViewController());
    RunLoop::Main().RunOneTurn();
    MoviePlayerContext* context = GetCurrentMovieContext();
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(context->movieController(), m_Root.presentedViewController());
    EXPECT_EQ(disappeared + 1, m_Root.disappeared);
    EXPECT_EQ(MoviePlayerController::kPlaybackStatePlaying, Player()->playbackState());

    // A route change pauses the system player; the context plays again.
    Player()->pause();
    NotificationCenter::Default().Post("AVAudioSessionRouteChangeNotification", nullptr);
    EXPECT_EQ(MoviePlayerController::kPlaybackStatePlaying, Player()->playbackState());
    EXPECT_EQ(2, Player()->playRequests());

    const int players = MoviePlayerController::LiveCount();
    Player()->finishPlayback();
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_EQ(nullptr, GetCurrentMovieContext());
    EXPECT_EQ(nullptr, m_Root.presentedViewController());
    EXPECT_EQ(appeared + 1, m_Root.appeared);
    EXPECT_EQ(players - 1, MoviePlayerController::LiveCount());
    EXPECT_EQ(GetPlayerState(), kPlayerRunning);
    // The status bar takes the Info.plist state again (hidden without the key).
    EXPECT_TRUE(ShellApplication::Shared().statusBarHidden());
    EXPECT_EQ(0, NotificationCenter::Default().CountObservers("AVAudioSessionRouteChangeNotification"));

    // Leaving full screen ends a movie the same way, and the next one plays.
    ASSERT_NE(nullptr, Play("Minimal"));
    Player()->exitFullscreen();
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_EQ(GetPlayerState(), kPlayerRunning);
}

// Control mode 2 stops at the first touch that ends on the cancel view; mode 3 has no cancel view.
TEST_F(Movies, ATouchEndsOnlyACancelOnInputMovie)
{
    ASSERT_NE(nullptr, Play("AllFourHidden"));
    EXPECT_EQ(nullptr, m_Window.touchTakerAt(160.0f, 240.0f));
    EXPECT_EQ(&m_EngineView, m_Window.subviews().back());
    StopCurrentMovie();

    MoviePlayerContext* context = Play("PathColorAndCancelOnInput");
    ASSERT_NE(nullptr, context);
    View* cancel = m_Window.touchTakerAt(319.0f, 479.0f);
    ASSERT_NE(nullptr, cancel);
    EXPECT_EQ(cancel, context->auxView());
    EXPECT_EQ(cancel, m_Window.subviews().back());
    EXPECT_FLOAT_EQ(320.0f, cancel->width());
    EXPECT_FLOAT_EQ(480.0f, cancel->height());
    cancel->touchEnded(10.0f, 10.0f);
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_EQ(nullptr, m_Window.touchTakerAt(160.0f, 240.0f));
    EXPECT_EQ(1u, m_Window.subviews().size());
    EXPECT_EQ(GetPlayerState(), kPlayerRunning);
}

TEST_F(Movies, StoppingEndsTheMovieAndAStartStillWaiting)
{
    ASSERT_NE(nullptr, Play("PathOnly"));
    StopCurrentMovie();
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_EQ(nullptr, m_Root.presentedViewController());
    // Stopping with no movie is harmless, and a movie still waiting for its start does not start once stopped.
    StopCurrentMovie();
    ASSERT_EQ("", RunMovie("PathOnly"));
    StopCurrentMovie();
    RunLoop::Main().RunOneTurn();
    EXPECT_EQ(nullptr, m_Root.presentedViewController());
}
}
