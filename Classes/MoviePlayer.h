// Full-screen movies for scripts: a movie plays over the whole screen in the
// platform's movie player, presented by the root view controller, while the
// engine waits in background. One movie at a time, main thread only. The movie
// starts on the run loop's next turn; it ends when the player finishes or leaves
// full screen, when a touch ends on the cancel view (control mode 2), or when the
// application resigns activity.
#pragma once

#include <memory>
#include <string>
#include "Classes/UI/View.h"

class MoviePlayerContext;
class NorvaVideoViewController;

// The transparent view over the first window that stops its movie when a touch ends on it.
class CancelMovieView final : public View
{
public:
    CancelMovieView(float width, float height, MoviePlayerContext* context, float startTime)
        : View(width, height)
        , m_Context(context)
        , m_StartTime(startTime)
    {
    }
    bool takesTouches() const override { return true; }
    void touchEnded(float x, float y) override;
    MoviePlayerContext* moviePlayerContext() const { return m_Context; }
    float movieStartTime() const { return m_StartTime; }

private:
    MoviePlayerContext* m_Context;
    float m_StartTime;
};

class MoviePlayerContext
{
public:
    // Marks a movie as playing with this context current, pauses the engine and
    // starts the movie on the run loop's next turn.
    MoviePlayerContext(const std::string& url, const float color[4], int controlStyle, int scalingMode, bool cancelOnTouch);
    // A context whose controller is still there finishes first.
    ~MoviePlayerContext();
    MoviePlayerContext(const MoviePlayerContext&) = delete;
    MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

    void stop() { finish(); }
    NorvaVideoViewController* movieController() const { return m_Controller.get(); }
    CancelMovieView* auxView() const { return m_AuxView.get(); }
    const float* backgroundColor() const { return m_BackgroundColor; }
    int movieControlMode() const { return m_ControlStyle; }
    int scalingMode() const { return m_ScalingMode; }
    bool cancelOnTouch() const { return m_CancelOnTouch; }

private:
    void actuallyStartTheMovie(const std::string& url);
    void moviePlayBackDidFinish();
    void audioRouteChanged();
    void finish();

    std::unique_ptr<NorvaVideoViewController> m_Controller;
    std::unique_ptr<CancelMovieView> m_AuxView;
    float m_BackgroundColor[4];
    int m_ControlStyle;
    int m_ScalingMode;
    bool m_CancelOnTouch;
    bool m_Finished = false;
    // Cleared when the context goes, so that a start still pending does nothing.
    std::shared_ptr<MoviePlayerContext*> m_Self;
};

// The scripts' entry: color is r, g, b, a in bytes; controlMode 0-3 (full,
// minimal, cancel on touch, hidden), scalingMode 0-3 as the player's. Nothing
// happens while a movie plays or for an empty path. A path holding "://" is a
// URL; "/..." is a path below the application bundle, any other a file of its
// "Data/Raw" folder.
void PlayFullScreenMovie(const std::string& path, const unsigned char color[4], int controlMode, int scalingMode);
// The location the player gets for path.
std::string MovieLocation(const std::string& path);
// A script colour channel as a byte: 0 when negative or not a number, 255 above 1.
unsigned char MovieColorByte(float channel);
bool IsMoviePlaying();
MoviePlayerContext* GetCurrentMovieContext();
// Stops the current movie, if any (the application resigns activity).
void StopCurrentMovie();
