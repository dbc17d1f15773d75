// Test support: a real-time clock that moves only when the test steps it.
#pragma once

#include "Runtime/Player/TimeManager.h"

class SteppedClock : public RealTimeClock
{
public:
    double GetTimeSinceStartup() const override { return now; }
    void Step(double seconds) { now += seconds; }
    double now = 100.0;
};

// Installs the clock for the scope.
class ScopedRealTimeClock
{
public:
    explicit ScopedRealTimeClock(const RealTimeClock& clock) { SetRealTimeClock(&clock); }
    ~ScopedRealTimeClock() { SetRealTimeClock(nullptr); }
};
