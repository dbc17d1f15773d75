// The crowd's profiling hook: the navigation manager owns one and hands it to
// every crowd update, which brackets two of its steps with timer calls. The
// engine's own records nothing.
#pragma once

// Timer labels of the crowd update.
enum CrowdTimerLabel
{
    kCrowdTimerProximityGrid = 4,
    kCrowdTimerMoveRequests = 6, // the move requests, path searches and topology optimisation
};

class CrowdProfiler
{
public:
    virtual ~CrowdProfiler() = default;

    virtual void ResetLog() {}
    virtual void Log(int category, const char* message) {}
    virtual void ResetTimers() {}
    virtual void StartTimer(int label) {}
    virtual void StopTimer(int label) {}
    // Always -1: nothing is measured.
    virtual int GetAccumulatedTime(int label) const { return -1; }

    bool m_LogEnabled = true;
    bool m_TimersEnabled = true;
};
