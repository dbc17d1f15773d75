// The platform's full-screen movie player: the movie's URL, how it is shown
// (background colour, control style, scaling mode) and its playback state. When
// playback ends it posts "MPMoviePlayerPlaybackDidFinishNotification", when the
// user leaves full screen "MPMoviePlayerDidExitFullscreenNotification", both
// with the player as sender. The end of a movie and the user's actions come from
// the shell's driver (and from tests) through finishPlayback and exitFullscreen.
// Main thread only.
#pragma once

#include <string>

extern const char* const kMoviePlayerPlaybackDidFinishNotification;
extern const char* const kMoviePlayerDidExitFullscreenNotification;

class MoviePlayerController
{
public:
    enum ControlStyle
    {
        kControlStyleNone = 0,
        kControlStyleEmbedded = 1,
        kControlStyleFullscreen = 2
    };
    enum ScalingMode
    {
        kScalingModeNone = 0,
        kScalingModeAspectFit = 1,
        kScalingModeAspectFill = 2,
        kScalingModeFill = 3
    };
    enum PlaybackState
    {
        kPlaybackStateStopped = 0,
        kPlaybackStatePlaying = 1,
        kPlaybackStatePaused = 2
    };

    explicit MoviePlayerController(std::string contentURL);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    const std::string& contentURL() const { return m_ContentURL; }
    // The colour of the view behind the movie.
    void setBackgroundColor(float r, float g, float b, float a);
    const float* backgroundColor() const { return m_BackgroundColor; }
    int controlStyle() const { return m_ControlStyle; }
    void setControlStyle(int style) { m_ControlStyle = style; }
    int scalingMode() const { return m_ScalingMode; }
    void setScalingMode(int mode) { m_ScalingMode = mode; }

    void play();
    void pause();
    void stop();
    int playbackState() const { return m_State; }
    // Times play was asked for (a route change asks again).
    int playRequests() const { return m_PlayRequests; }

    // Playback reached its end: stopped, then the finish notification.
    void finishPlayback();
    // The user left full screen: the exit notification.
    void exitFullscreen();

    // The players alive now, newest last (for the shell's driver and tests).
    static int LiveCount();
    static MoviePlayerController* Newest();

private:
    std::string m_ContentURL;
    float m_BackgroundColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int m_ControlStyle = kControlStyleFullscreen;
    int m_ScalingMode = kScalingModeAspectFit;
    int m_State = kPlaybackStateStopped;
    int m_PlayRequests = 0;
};
