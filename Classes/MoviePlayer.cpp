/*
 * Runs one movie from the script's request to its teardown. PlayFullScreenMovie turns path, colour
 * and mode into player values and creates a MoviePlayerContext, which raises the playing flag at
 * once but builds its controller a run loop turn later. Player notifications, the cancel view and
 * StopCurrentMovie all lead to finish(), which takes things down in a fixed order and lowers the
 * flag. The finished context stays in s_LastContext until the next request deletes it, so a
 * callback that led to finish() still returns into a living object.
 */
#include "Classes/MoviePlayer.h"

#include <cmath>
#include "Classes/EngineHooks.h"
#include "Classes/InfoPlist.h"
#include "Classes/NorvaAppController.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/VideoViewController.h"
#include "Platform/App/Application.h"
#include "Platform/App/NotificationCenter.h"
#include "Platform/App/RunLoop.h"
#include "Platform/AVFoundation/MoviePlayerController.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
const char* const kAudioRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

// Raised by the context's constructor and lowered by finish(), so it is already true in the turn
// between the request and the actual start, and a second request in that gap is refused.
bool s_MoviePlaying = false;
MoviePlayerContext* s_CurrentContext = nullptr;
// The context of the last movie; it goes when the next one starts.
MoviePlayerContext* s_LastContext = nullptr;

// The application's first window, and the controller at its root (the key
// window's without an application controller).
ShellWindow* FirstWindow()
{
    NorvaAppController* app = GetAppController();
    return app != nullptr && app->window() != nullptr ? app->window() : ShellWindow::keyWindow();
}

ViewController* RootController()
{
    if (ViewController* root = GetRootViewController())
        return root;
    return ShellWindow::keyWindow() != nullptr ? ShellWindow::keyWindow()->rootViewController() : nullptr;
}

// Control modes 0-3 to the player's control style: full screen, embedded, none, none.
int ControlStyleFor(int controlMode)
{
    // Modes 2 and 3 look the same to the player; what sets mode 2 apart is the cancelOnTouch flag
    // that PlayFullScreenMovie passes.
    switch (controlMode)
    {
    case 0:
        return MoviePlayerController::kControlStyleFullscreen;
    case 1:
        return MoviePlayerController::kControlStyleEmbedded;
    default:
        return MoviePlayerController::kControlStyleNone;
    }
}
}

void CancelMovieView::touchEnded(float, float)
{
    // Stopping releases this view: nothing of it is used after.
    MoviePlayerContext* context = m_Context;
    // The context was copied to a local because finish() resets m_AuxView, which destroys this
    // object while its method is still running; reading m_Context after that would touch freed
    // memory.
    removeFromSuperview();
    if (context != nullptr)
        context->stop();
}

MoviePlayerContext::MoviePlayerContext(const std::string& url, const float color[4], int controlStyle, int scalingMode,
                                       bool cancelOnTouch)
    : m_ControlStyle(controlStyle)
    , m_ScalingMode(scalingMode)
    , m_CancelOnTouch(cancelOnTouch)
    , m_Self(std::make_shared<MoviePlayerContext*>(this))
{
    s_MoviePlaying = true;
    s_CurrentContext = this;
    SetEngineBackgroundPaused(true);
    for (int i = 0; i < 4; ++i)
        m_BackgroundColor[i] = color[i];
    // The queued start holds a weak pointer, so it does not keep the context alive. If the context
    // is deleted before the next turn, lock() fails and the start is dropped.
    std::weak_ptr<MoviePlayerContext*> self = m_Self;
    RunLoop::Main().PerformOnNextTurn([self, url] {
        if (auto alive = self.lock())
            (*alive)->actuallyStartTheMovie(url);
    });
}

MoviePlayerContext::~MoviePlayerContext()
{
    *m_Self = nullptr;
    // Covers deletion while the player still exists; after a normal end the controller is already
    // gone and finish() is not run twice.
    if (m_Controller)
        finish();
    if (s_CurrentContext == this)
        s_CurrentContext = nullptr;
}

void MoviePlayerContext::actuallyStartTheMovie(const std::string& url)
{
    // Stopped before it started (the application resigned at once): nothing to show.
    if (m_Finished)
        return;
    ViewController* root = RootController();
    m_Controller = std::make_unique<NorvaVideoViewController>(url);
    MoviePlayerController* player = m_Controller->moviePlayer();
    if (player == nullptr)
        return;
    player->setBackgroundColor(m_BackgroundColor[0], m_BackgroundColor[1], m_BackgroundColor[2], m_BackgroundColor[3]);
    player->setControlStyle(m_ControlStyle);
    player->setScalingMode(m_ScalingMode);
    NotificationCenter& center = NotificationCenter::Default();
    // Leaving full screen and reaching the end both count as the end. The first one to arrive runs
    // finish(), which removes both observers, so the other is not handled again. Passing this as
    // the owner is what lets RemoveObserversOf find them.
    for (const char* name : {kMoviePlayerPlaybackDidFinishNotification, kMoviePlayerDidExitFullscreenNotification})
        center.AddObserver(
            name, player, [this](const Notification&) { moviePlayBackDidFinish(); }, this);
    // Observed with a null sender, as a route change does not come from this player.
    if (g_iOS60OrLater)
        center.AddObserver(
            kAudioRouteChangeNotification, nullptr, [this](const Notification&) { audioRouteChanged(); }, this);
    if (root != nullptr)
        root->presentViewController(m_Controller.get(), true);
    player->play();
    if (m_CancelOnTouch)
    {
        if (ShellWindow* window = FirstWindow())
        {
            const NorvaScreen* screen = window->screen();
            // The view spans the whole screen so that a touch anywhere ends the movie; without a
            // screen its size falls back to 0 by 0.
            m_AuxView = std::make_unique<CancelMovieView>(screen ? screen->width : 0.0f, screen ? screen->height : 0.0f, this,
                                                          float(GetTimeSinceStartup()));
            m_AuxView->setFrame(0.0f, 0.0f, m_AuxView->width(), m_AuxView->height());
            window->addSubview(m_AuxView.get());
        }
    }
}

void MoviePlayerContext::moviePlayBackDidFinish()
{
    finish();
    ShellApplication::Shared().setStatusBarHidden(InfoPlistStatusBarHidden(), false);
}

// Calls play() again after a route change, such as unplugged headphones, where the system may have
// paused playback.
void MoviePlayerContext::audioRouteChanged()
{
    if (m_Controller && m_Controller->moviePlayer())
        m_Controller->moviePlayer()->play();
}

// Every step tests what it takes down, so this can run before the movie started or a second time.
void MoviePlayerContext::finish()
{
    // Makes a start that is still queued return early, as the context itself may live on past that
    // turn.
    m_Finished = true;
    if (s_CurrentContext == this)
        s_CurrentContext = nullptr;
    if (m_AuxView)
    {
        m_AuxView->removeFromSuperview();
        m_AuxView.reset();
    }
    // Done before the player is stopped, so that notifications caused by stopping do not come back
    // into this context.
    NotificationCenter::Default().RemoveObserversOf(this);
    if (m_Controller)
    {
        if (MoviePlayerController* player = m_Controller->moviePlayer())
        {
            player->pause();
            player->stop();
        }
        // Dismissed only if our controller is the one presented, so another presentation is left
        // alone. This must come before the reset, since the root refers to the controller by raw
        // pointer.
        if (ViewController* root = RootController(); root && root->presentedViewController() == m_Controller.get())
            root->dismissViewController(true);
        m_Controller.reset();
    }
    s_MoviePlaying = false;
}

unsigned char MovieColorByte(float channel)
{
    // Written as a negated comparison because every comparison with NaN is false; "channel < 0"
    // would let NaN through to the integer cast.
    if (!(channel >= 0.0f))
        return 0;
    if (channel > 1.0f)
        return 255;
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    return static_cast<unsigned char>(int(channel * 255.0f + 0.5f));
}

std::string MovieLocation(const std::string& path)
{
    if (path.find("://") != std::string::npos)
        return path;
    const std::string relative = path[0] == '/' ? path : "Data/Raw/" + path;
    std::string bundle = GetApplicationBundlePath();
    if (!bundle.empty() && bundle.back() == '/')
        bundle.pop_back();
    return "file://" + bundle + (relative[0] == '/' ? "" : "/") + relative;
}

void PlayFullScreenMovie(const std::string& path, const unsigned char color[4], int controlMode, int scalingMode)
{
    if (s_MoviePlaying || path.empty())
        return;
    const std::string url = MovieLocation(path);
    const float colorF[4] = {color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f};
    HideKeyboard();
    // The context of an earlier movie is finished by now; it goes here.
    delete s_LastContext;
    // Its constructor makes the new context current and queues the start, so the old one has to be
    // deleted before this.
    s_LastContext = new MoviePlayerContext(url, colorF, ControlStyleFor(controlMode), scalingMode, controlMode == 2);
}

bool IsMoviePlaying() { return s_MoviePlaying; }
MoviePlayerContext* GetCurrentMovieContext() { return s_CurrentContext; }

void StopCurrentMovie()
{
    if (s_CurrentContext != nullptr)
        s_CurrentContext->stop();
}
