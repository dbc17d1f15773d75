// Internal calls of the managed Time over the time manager. Without a time
// manager (no player data loaded) the readers answer 0 and the writers do nothing.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
template<class Result, class Reader>
Result ReadTime(Reader reader)
{
    const TimeManager* manager = GetTimeManagerPtr();
    return manager != nullptr ? reader(*manager) : Result();
}

float Time_Get_Custom_PropTime()
{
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
    return ReadTime<float>([](const TimeManager& t) { return static_cast<float>(t.GetRealtime()); });
}
int Time_Get_Custom_PropCaptureFramerate()
{
    return ReadTime<int>([](const TimeManager& t) { return t.GetCaptureFramerate(); });
}

void Time_Set_Custom_PropFixedDeltaTime(float value)
{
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
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetTimeScale(value);
}

void Time_Set_Custom_PropCaptureFramerate(int value)
{
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetCaptureFramerate(value);
}

#define TIME_CALL(name, native) NORVA_BINDING("NorvaEngine.Time::" name, native)

const InternalCallEntry kTimeInternalCalls[] = {
    TIME_CALL("get_time", Time_Get_Custom_PropTime),
    TIME_CALL("get_timeSinceLevelLoad", Time_Get_Custom_PropTimeSinceLevelLoad),
    TIME_CALL("get_deltaTime", Time_Get_Custom_PropDeltaTime),
    TIME_CALL("get_fixedTime", Time_Get_Custom_PropFixedTime),
    TIME_CALL("get_unscaledTime", Time_Get_Custom_PropUnscaledTime),
    TIME_CALL("get_unscaledDeltaTime", Time_Get_Custom_PropUnscaledDeltaTime),
    TIME_CALL("get_fixedDeltaTime", Time_Get_Custom_PropFixedDeltaTime),
    TIME_CALL("set_fixedDeltaTime", Time_Set_Custom_PropFixedDeltaTime),
    TIME_CALL("get_maximumDeltaTime", Time_Get_Custom_PropMaximumDeltaTime),
    TIME_CALL("set_maximumDeltaTime", Time_Set_Custom_PropMaximumDeltaTime),
    TIME_CALL("get_smoothDeltaTime", Time_Get_Custom_PropSmoothDeltaTime),
    TIME_CALL("get_timeScale", Time_Get_Custom_PropTimeScale),
    TIME_CALL("set_timeScale", Time_Set_Custom_PropTimeScale),
    TIME_CALL("get_frameCount", Time_Get_Custom_PropFrameCount),
    TIME_CALL("get_renderedFrameCount", Time_Get_Custom_PropRenderedFrameCount),
    TIME_CALL("get_realtimeSinceStartup", Time_Get_Custom_PropRealtimeSinceStartup),
    TIME_CALL("get_captureFramerate", Time_Get_Custom_PropCaptureFramerate),
    TIME_CALL("set_captureFramerate", Time_Set_Custom_PropCaptureFramerate),
};

#undef TIME_CALL

const ModuleDescription kTimeBindingsModule = {
    .name = "timebindings",
    .internalCalls = kTimeInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsTime, kTimeBindingsModule)
