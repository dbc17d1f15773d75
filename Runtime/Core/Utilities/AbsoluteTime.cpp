// Absolute time conversion with a timebase read once per process.
#include "Runtime/Core/Utilities/AbsoluteTime.h"

const AbsoluteTimebase& GetAbsoluteTimebase()
{
    // A function-local static fills the timebase once, race-free.
    static const AbsoluteTimebase timebase = {1, 1};
    return timebase;
}

uint64_t AbsoluteTimeToNanoseconds(uint64_t ticks, const AbsoluteTimebase& timebase)
{
    return ticks * timebase.numerator / timebase.denominator;
}

uint64_t AbsoluteTimeToNanoseconds(uint64_t ticks) { return AbsoluteTimeToNanoseconds(ticks, GetAbsoluteTimebase()); }
