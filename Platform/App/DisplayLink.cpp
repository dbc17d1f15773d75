// Frame timer of the application shell.
#include "Platform/App/DisplayLink.h"

#include <time.h>

int DisplayLinkIntervalForFrameRate(int framesPerSecond)
{
    int fps = framesPerSecond < 1 ? 30 : framesPerSecond;
    if (fps > kDisplayRefreshRate)
        fps = kDisplayRefreshRate;
    const int interval = int(double(kDisplayRefreshRate) / double(fps));
    return interval < 1 ? 1 : interval;
}

double DisplayLink::MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

DisplayLink::DisplayLink(Target target, int frameInterval)
    : m_Target(std::move(target))
    , m_FrameInterval(frameInterval < 1 ? 1 : frameInterval)
    , m_Clock(&MonotonicSeconds)
    , m_LastFire(-1.0)
    , m_Frames(0)
{
}

void DisplayLink::Fire()
{
    // The next deadline counts from this frame's deadline, not from when the wait for it
    // ended: oversleeping does not add up over the frames. A frame fired early, or more
    // than a frame late, starts the count again from now.
    const double now = m_Clock();
    const double due = m_LastFire + double(m_FrameInterval) / double(kDisplayRefreshRate);
    const bool onTime = m_LastFire >= 0.0 && now >= due && now < due + double(m_FrameInterval) / double(kDisplayRefreshRate);
    m_LastFire = onTime ? due : now;
    ++m_Frames;
    if (m_Target)
        m_Target();
}

double DisplayLink::SecondsUntilNextFrame() const
{
    if (m_LastFire < 0.0)
        return 0.0;
    const double due = m_LastFire + double(m_FrameInterval) / double(kDisplayRefreshRate);
    const double left = due - m_Clock();
    return left > 0.0 ? left : 0.0;
}
