// The shell's display link: a frame timer that calls its target once every
// frameInterval refreshes of a 60 Hz display. Tests and headless runs fire it
// by hand; windowed runs wait for each deadline on an injectable clock.
#pragma once

#include <functional>

enum
{
    kDisplayRefreshRate = 60
};

// Refreshes per frame for a target frame rate: rates below 1 mean 30 frames per
// second, rates above 60 are capped, and the interval is at least 1.
int DisplayLinkIntervalForFrameRate(int framesPerSecond);

class DisplayLink
{
public:
    typedef std::function<void()> Target;
    // Seconds on a monotonic clock.
    typedef double (*Clock)();

    DisplayLink(Target target, int frameInterval);

    void SetFrameInterval(int frameInterval) { m_FrameInterval = frameInterval < 1 ? 1 : frameInterval; }
    int GetFrameInterval() const { return m_FrameInterval; }
    void SetClock(Clock clock) { m_Clock = clock; }
    // Calls the target now, as a refresh that is due.
    void Fire();
    // Seconds until the next frame is due (0 when due now), on the clock.
    double SecondsUntilNextFrame() const;
    int GetFrameCount() const { return m_Frames; }

    static double MonotonicSeconds();

private:
    Target m_Target;
    int m_FrameInterval;
    Clock m_Clock;
    double m_LastFire; // the deadline the last frame was fired for
    int m_Frames;
};
