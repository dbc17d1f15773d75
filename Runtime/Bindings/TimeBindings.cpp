// Internal calls of the managed Time over the time manager. Without a time
// manager (no player data loaded) the readers answer 0 and the writers do nothing.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
// Every getter passes through this template: it fetches the time manager, hands it to a small
// lambda that reads one value, and returns that value to the script. Without a manager the lambda
// is not run and Result() supplies the zero, 0.0f for float and 0 for int. The setters make the
// same null test themselves. The manager is fetched on each call and never kept, so the bindings
// start to answer as soon as one exists. The table near the end ties the managed property names to
// these functions.
template<class Result, class Reader>
Result ReadTime(Reader reader)
{
    const TimeManager* manager = GetTimeManagerPtr();
    return manager != nullptr ? reader(*manager) : Result();
}

float Time_Get_Custom_PropTime()
{
    // The result type is spelled out because it cannot be deduced from the lambda argument. The
    // reader gets a const manager, so a getter cannot change the time state.
    return ReadTime<float>([](const TimeManager& t) { return t.GetCurTime(); });
}
float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    return ReadTime<float>([](const TimeManager& t) { return t.GetTimeSinceLevelLoad(); });
}
float Time_Get_Custom_PropDeltaTime()
{
    return ReadTime<float>([](const TimeManager& t) { return t.GetDeltaTime(); });
}
float Time_Get_Custom_PropFixedTime()
{
    return ReadTime<float>([](const TimeManager& t) { return t.GetFixedTime(); });
}
float Time_Get_Custom_PropUnscaledTime()
{
    return ReadTime<float>([](const TimeManager& t) { return t.GetUnscaledTime(); });
}
float Time_Get_Custom_PropUnscaledDeltaTime()
{
    // The unscaled values are read from the manager as they are; no time scale is divided out
    // here.
    return ReadTime<float>([](const TimeManager& t) { return t.GetUnscaledDeltaTime(); });
}
float Time_Get_Custom_PropFixedDeltaTime()
{
    return ReadTime<float>([](const TimeManager& t) { return t.GetFixedDeltaTime(); });
}
float Time_Get_Custom_PropMaximumDeltaTime()
{
    return ReadTime<float>([](const TimeManager& t) { return t.GetMaximumDeltaTime(); });
}
float Time_Get_Custom_PropSmoothDeltaTime()
{
    return ReadTime<float>([](const TimeManager& t) { return t.GetSmoothDeltaTime(); });
}
float Time_Get_Custom_PropTimeScale()
{
    return ReadTime<float>([](const TimeManager& t) { return t.GetTimeScale(); });
}
int Time_Get_Custom_PropFrameCount()
{
    return ReadTime<int>([](const TimeManager& t) { return t.GetFrameCount(); });
}
int Time_Get_Custom_PropRenderedFrameCount()
{
    return ReadTime<int>([](const TimeManager& t) { return t.GetRenderedFrameCount(); });
}
float Time_Get_Custom_PropRealtimeSinceStartup()
{
    // The explicit cast narrows the clock to float. A float has 24 significant bits, so from
    // 131072 seconds on, about 36 hours, neighbouring values lie 1/64 second apart; scripts that
    // measure short spans lose precision as the run gets longer.
    return ReadTime<float>([](const TimeManager& t) { return static_cast<float>(t.GetRealtime()); });
}
int Time_Get_Custom_PropCaptureFramerate()
{
    return ReadTime<int>([](const TimeManager& t) { return t.GetCaptureFramerate(); });
}

void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    // The pointer declared in the condition exists only for this statement, and null skips the
    // call. The value is passed on as given, so any limit on it has to come from the manager.
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetFixedDeltaTime(value);
}

void Time_Set_Custom_PropMaximumDeltaTime(float value)
{
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetMaximumDeltaTime(value);
}

void Time_Set_Custom_PropTimeScale(float value)
{
    // Zero and negative scales are not filtered here either.
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetTimeScale(value);
}

void Time_Set_Custom_PropCaptureFramerate(int value)
{
    // The frame rate stays an int in both directions, unlike the other writable values, which are
    // floats.
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetCaptureFramerate(value);
}

// Four properties have a set_ entry: fixedDeltaTime, maximumDeltaTime, timeScale and
// captureFramerate. The others are bound for reading only, so making one writable takes a setter
// function and an entry here.
const InternalCallEntry kTimeInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Time::get_time", Time_Get_Custom_PropTime),
    NORVA_BINDING("NorvaEngine.Time::get_timeSinceLevelLoad", Time_Get_Custom_PropTimeSinceLevelLoad),
    NORVA_BINDING("NorvaEngine.Time::get_deltaTime", Time_Get_Custom_PropDeltaTime),
    NORVA_BINDING("NorvaEngine.Time::get_fixedTime", Time_Get_Custom_PropFixedTime),
    NORVA_BINDING("NorvaEngine.Time::get_unscaledTime", Time_Get_Custom_PropUnscaledTime),
    NORVA_BINDING("NorvaEngine.Time::get_unscaledDeltaTime", Time_Get_Custom_PropUnscaledDeltaTime),
    NORVA_BINDING("NorvaEngine.Time::get_fixedDeltaTime", Time_Get_Custom_PropFixedDeltaTime),
    NORVA_BINDING("NorvaEngine.Time::set_fixedDeltaTime", Time_Set_Custom_PropFixedDeltaTime),
    NORVA_BINDING("NorvaEngine.Time::get_maximumDeltaTime", Time_Get_Custom_PropMaximumDeltaTime),
    NORVA_BINDING("NorvaEngine.Time::set_maximumDeltaTime", Time_Set_Custom_PropMaximumDeltaTime),
    NORVA_BINDING("NorvaEngine.Time::get_smoothDeltaTime", Time_Get_Custom_PropSmoothDeltaTime),
    NORVA_BINDING("NorvaEngine.Time::get_timeScale", Time_Get_Custom_PropTimeScale),
    NORVA_BINDING("NorvaEngine.Time::set_timeScale", Time_Set_Custom_PropTimeScale),
    NORVA_BINDING("NorvaEngine.Time::get_frameCount", Time_Get_Custom_PropFrameCount),
    NORVA_BINDING("NorvaEngine.Time::get_renderedFrameCount", Time_Get_Custom_PropRenderedFrameCount),
    NORVA_BINDING("NorvaEngine.Time::get_realtimeSinceStartup", Time_Get_Custom_PropRealtimeSinceStartup),
    NORVA_BINDING("NorvaEngine.Time::get_captureFramerate", Time_Get_Custom_PropCaptureFramerate),
    NORVA_BINDING("NorvaEngine.Time::set_captureFramerate", Time_Set_Custom_PropCaptureFramerate),
};

const ModuleDescription kTimeBindingsModule = {
    .name = "timebindings",
    .internalCalls = kTimeInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsTime, kTimeBindingsModule)
