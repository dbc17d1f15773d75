/*
 * Keeps the playback state of movie players and announces its ends through the notification
 * centre. Playing, pausing and stopping only change the state here; finishPlayback and
 * exitFullscreen post with the player as sender. Constructor and destructor maintain a list of
 * live players, which LiveCount and Newest read.
 */
#include "Platform/AVFoundation/MoviePlayerController.h"

#include <algorithm>
#include <vector>
#include "Platform/App/NotificationCenter.h"

const char* const kMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

namespace
{
// Built on first use, so it is ready even for a player constructed during static initialisation.
// The pointers are not owned.
std::vector<MoviePlayerController*>& LivePlayers()
{
    static std::vector<MoviePlayerController*> players;
    return players;
}
}

MoviePlayerController::MoviePlayerController(std::string contentURL)
    : m_ContentURL(std::move(contentURL))
{
    LivePlayers().push_back(this);
}

MoviePlayerController::~MoviePlayerController()
{
    auto& players = LivePlayers();
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

void MoviePlayerController::setBackgroundColor(float r, float g, float b, float a)
{
    m_BackgroundColor[0] = r;
    m_BackgroundColor[1] = g;
    m_BackgroundColor[2] = b;
    m_BackgroundColor[3] = a;
}

void MoviePlayerController::play()
{
    ++m_PlayRequests;
    m_State = kPlaybackStatePlaying;
}

void MoviePlayerController::pause()
{
    // A stopped player stays stopped.
    if (m_State == kPlaybackStatePlaying)
        m_State = kPlaybackStatePaused;
}

void MoviePlayerController::stop() { m_State = kPlaybackStateStopped; }

void MoviePlayerController::finishPlayback()
{
    // Set before posting, so observers already read the stopped state.
    m_State = kPlaybackStateStopped;
    NotificationCenter::Default().Post(kMoviePlayerPlaybackDidFinishNotification, this);
}

void MoviePlayerController::exitFullscreen()
{
    NotificationCenter::Default().Post(kMoviePlayerDidExitFullscreenNotification, this);
}

int MoviePlayerController::LiveCount() { return int(LivePlayers().size()); }

// If the newest player is destroyed, the one made before it takes its place.
MoviePlayerController* MoviePlayerController::Newest() { return LivePlayers().empty() ? nullptr : LivePlayers().back(); }
