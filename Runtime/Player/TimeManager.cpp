// The time manager's clocks, its serialized settings and the clock adapters of
// the delayed call manager, the input axes and the persistent manager.
#include "Runtime/Player/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include "Runtime/Input/InputManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Serialization/PersistentManager.h"

namespace
{
const RealTimeClock* g_RealTimeClock = nullptr;

// Joins whole seconds and nanoseconds into one double. CLOCK_MONOTONIC does not follow changes to
// the wall clock, so differences between two readings stay usable as elapsed time.
double MonotonicNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const float kNominalStep = 0.02f;
const float kMinimumStep = 0.00001f;
const uint32_t kTimeSettingMetaFlag = 0x800;
// Far above what any sane setting asks of one frame (17 with the defaults), yet a
// frame still ends when the clocks say otherwise: a fixed clock so far ahead that
// adding a step no longer changes it, or a dynamic clock thrown far ahead.
const int kMaxFixedStepsPerFrame = 1000;
}

void SetRealTimeClock(const RealTimeClock* clock) { g_RealTimeClock = clock; }

double GetTimeSinceStartup()
{
    if (g_RealTimeClock != nullptr)
        return g_RealTimeClock->GetTimeSinceStartup();
    // The start is read once, on the first call that finds no installed clock, and stays fixed for
    // the process. Installing a clock and removing it again does not restart it.
    static const double s_Start = MonotonicNow();
    return MonotonicNow() - s_Start;
}

// The threshold keeps a zero or tiny step from giving an infinite or huge inverse. NaN fails the
// comparison too and gives 1.
float SafeInverse(float x) { return x > 0.00001f ? 1.0f / x : 1.0f; }

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    // Must come before ResetTime, which divides by this step: 1 / 0.02 gives 50, while the
    // record's default of 0 would give infinity.
    m_FixedTime.deltaTime = kNominalStep;
    ResetTime();
}

// Leaves the fixed step, the time scale and the maximum step alone, since those are settings and
// not clock state.
void TimeManager::ResetTime()
{
    m_DynamicTime.curTime = m_DynamicTime.lastTime = 0.0;
    m_DynamicTime.deltaTime = kNominalStep;
    m_DynamicTime.inverseDeltaTime = 50.0f;
    m_DynamicTime.smoothDeltaTime = 0.0f;
    m_DynamicTime.smoothingWeight = 0.0f;

    m_FixedTime.curTime = m_FixedTime.lastTime = 0.0;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrame = m_FirstFrameAfterReset = m_FirstFixedFrame = true;
    m_FrameCount = m_RenderedFrameCount = 0;

    // One reading serves both origins, so game time and real time start at the same instant.
    const double now = GetTimeSinceStartup();
    m_ZeroTime = m_RealtimeStart = now;
    m_CaptureFramerate = 0;
    m_LevelLoadTime = m_UnscaledTime = m_UnscaledDeltaTime = 0.0;
}

void TimeManager::AdvanceDynamicTime(double t)
{
    TimeRecord& time = m_DynamicTime;
    time.lastTime = time.curTime;
    time.curTime = t;
    time.deltaTime = static_cast<float>(t - time.lastTime);
    time.inverseDeltaTime = SafeInverse(time.deltaTime);
    // The weight rises from 0 towards 1, so k falls from 1 towards 0.2 and early frames are not
    // dragged down by the empty history. With steps 0.02 then 0.04: weight 0.2, k 1, smooth 0.02;
    // then weight 0.36, k about 0.556, smooth about 0.031.
    time.smoothingWeight = time.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / time.smoothingWeight;
    time.smoothDeltaTime = time.deltaTime * k + (1.0f - k) * time.smoothDeltaTime;
    m_ActiveTime = m_DynamicTime;
}

void TimeManager::SetTime(double t)
{
    AdvanceDynamicTime(t);
    // Rebases the zero time so that real time minus m_ZeroTime equals the new game time. Real time
    // that was skipped is thereby dropped, not repaid next frame: at real time 12, SetTime(5)
    // stores 7, and at 12.1 the target is 5.1.
    m_ZeroTime = GetTimeSinceStartup() - m_DynamicTime.curTime;
}

void TimeManager::Update()
{
    // Cleared ahead of the early returns below, so each frame starts with a full budget for
    // StepFixedTime.
    m_FixedStepsThisFrame = 0;
    ++m_FrameCount;
    ++m_RenderedFrameCount;

    // Capturing ignores how long the frame really took: a rate of 25 at scale 1 advances exactly
    // 0.04 s. This path leaves the unscaled values and the first-frame flags as they were.
    if (m_CaptureFramerate >= 1)
    {
        const float step = (1.0f / static_cast<float>(m_CaptureFramerate)) * m_TimeScale;
        SetTime(m_DynamicTime.curTime + step);
        return;
    }
    // The first frame moves no clock. After a level load both flags are set, so one frame stands
    // still, the next takes the nominal step, and measuring starts with the third.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        SetTime(m_DynamicTime.curTime + m_TimeScale * kNominalStep);
        // A zero weight makes k equal 1 on the next advance, so the smoothed step restarts from a
        // measured frame. The dynamic record carries the weight forward; the active one is kept
        // equal to it.
        m_ActiveTime.smoothingWeight = 0.0f;
        m_DynamicTime.smoothingWeight = 0.0f;
        return;
    }

    const double now = GetTimeSinceStartup();
    const double unscaled = now - m_RealtimeStart;
    // Frames that returned early did not update m_UnscaledTime, so the first measured delta after
    // them covers their real time as well.
    m_UnscaledDeltaTime = unscaled - m_UnscaledTime;
    m_UnscaledTime = unscaled;
    const double target = now - m_ZeroTime;
    const double elapsed = target - m_DynamicTime.curTime;

    // The limits apply to real elapsed time, before scaling: a 2 s hitch with a maximum of 1/3 and
    // scale 0.5 advances about 0.167 s. At scale 1 the target already lies on the zero-time line,
    // so m_ZeroTime stays put; the other branches leave that line and must rebase through SetTime.
    if (elapsed > m_MaximumTimestep)
        SetTime(m_DynamicTime.curTime + m_MaximumTimestep * m_TimeScale);
    else if (elapsed < kMinimumStep)
        SetTime(m_DynamicTime.curTime + m_TimeScale * kMinimumStep);
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
        AdvanceDynamicTime(target);
    else
        SetTime(m_DynamicTime.curTime + elapsed * m_TimeScale);
}

// Runs after Update has moved the dynamic clock. From a fresh start with step 0.02 and dynamic
// time 0.05, calls grant steps at 0, 0.02 and 0.04, then refuse 0.06. A refusal hands the active
// time back to the dynamic clock, so the loop has to run until false.
bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.curTime + m_FixedTime.deltaTime;
    if (next > m_DynamicTime.curTime && !m_FirstFixedFrame)
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedStep = false;
        return false;
    }
    // A step of 0.0001 and a frame of 0.33 s would ask for about 3300 steps; the call after the
    // thousandth is refused.
    if (m_FixedStepsThisFrame >= kMaxFixedStepsPerFrame)
    {
        // The steps this frame did not take are dropped: the fixed clock catches up.
        if (!m_WarnedFixedStepBound)
            WarningString(FormatString("More than %d fixed steps in one frame: the fixed clock skips ahead to the frame's time.",
                                       kMaxFixedStepsPerFrame));
        m_WarnedFixedStepBound = true;
        m_FixedTime.curTime = std::max(m_FixedTime.curTime, m_DynamicTime.curTime);
        m_ActiveTime = m_DynamicTime;
        m_InFixedStep = false;
        return false;
    }
    ++m_FixedStepsThisFrame;
    m_FixedTime.lastTime = m_FixedTime.curTime;
    // The first step runs at the current fixed time without advancing it, even when the dynamic
    // clock has not covered a whole step.
    if (!m_FirstFixedFrame)
        m_FixedTime.curTime = next;
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedFrame = false;
    return true;
}

void TimeManager::DidLoadLevel()
{
    // Stored negated so that adding it to the current time gives the time since the load: loaded
    // at 12, read at 15, the result is 3.
    m_LevelLoadTime = -m_DynamicTime.curTime;
    m_FirstFrame = true;
    m_FirstFrameAfterReset = true;
}

void TimeManager::SetPause() { m_FirstFrameAfterReset = true; }

void TimeManager::SetFixedDeltaTime(float x)
{
    const float value = x < 0.0001f ? 0.0001f : std::min(x, 10.0f);
    m_FixedTime.deltaTime = m_FixedTime.smoothDeltaTime = value;
    m_FixedTime.inverseDeltaTime = 1.0f / value;
    // Keeps the frame limit from falling below one fixed step: a limit of 1/3 and a new step of
    // 0.5 raise it to 0.5. A smaller step does not lower it again.
    m_MaximumTimestep = std::max(m_MaximumTimestep, value);
}

void TimeManager::SetMaximumDeltaTime(float x) { m_MaximumTimestep = std::max(x, m_FixedTime.deltaTime); }

void TimeManager::SetTimeScale(float x)
{
    if (x >= 0.0f && x <= 100.0f)
        m_TimeScale = x;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

// Reads the clock on each call, so it moves within a frame, unlike m_UnscaledTime.
double TimeManager::GetRealtime() const { return GetTimeSinceStartup() - m_RealtimeStart; }

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A loaded step of 0 (or NaN) would make the inverse infinite and the fixed loop endless.
    CheckConsistency();
    // The inverse and the smoothed step are not serialized, so they are rebuilt from the checked
    // step.
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    const float step = m_FixedTime.deltaTime;
    // NaN fails both comparisons and takes the smallest step.
    m_FixedTime.deltaTime = step >= 0.0001f ? std::min(step, 10.0f) : 0.0001f;
    // As the setters take them: NaN fails every comparison and falls back.
    if (!(m_MaximumTimestep >= m_FixedTime.deltaTime))
        m_MaximumTimestep = m_FixedTime.deltaTime;
    // Negative scales become 0, anything above 100 becomes 100, and NaN becomes normal speed.
    if (!(m_TimeScale >= 0.0f))
        m_TimeScale = std::isnan(m_TimeScale) ? 1.0f : 0.0f;
    else if (m_TimeScale > 100.0f)
        m_TimeScale = 100.0f;
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remap pass deals with object references, and this manager has none.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kTimeSettingMetaFlag);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kTimeSettingMetaFlag);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kTimeSettingMetaFlag);
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)
IMPLEMENT_ENGINE_CLASS(TimeManager)

TimeManager* GetTimeManagerPtr() { return static_cast<TimeManager*>(GetManagerFromContext(kTimeManager)); }

TimeManager& GetTimeManager() { return *GetTimeManagerPtr(); }

namespace
{
class TimeManagerDelayedCallClock : public DelayedCallClock
{
public:
    double GetCurrentTime() const override
    {
        const TimeManager* time = GetTimeManagerPtr();
        // The active time is the fixed clock during a fixed step, so delayed calls are then timed
        // against it.
        return time != nullptr ? time->GetActiveTime().curTime : 0.0;
    }
    int GetFrameCount() const override
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetFrameCount() : 0;
    }
};

class TimeManagerInputClock : public InputClock
{
public:
    float GetDeltaTime() const override
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetDeltaTime() : 0.0f;
    }
};

// The managers keep the addresses of these adapters, so they need static lifetime.
const TimeManagerDelayedCallClock s_DelayedCallClock;
const TimeManagerInputClock s_InputClock;

double MonotonicTimeSource() { return MonotonicNow(); }
}

void ConnectTimeManagerClocks()
{
    // A manager that does not exist at this moment is skipped, not treated as an error.
    if (Object* manager = GetManagerFromContext(kDelayedCallManager))
        static_cast<DelayedCallManager*>(manager)->SetClock(&s_DelayedCallClock);
    if (InputManager* input = GetInputManagerPtr())
        input->SetClock(&s_InputClock);
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->SetTimeSource(&GetTimeSinceStartup);
}

void DisconnectTimeManagerClocks()
{
    if (Object* manager = GetManagerFromContext(kDelayedCallManager))
        static_cast<DelayedCallManager*>(manager)->SetClock(nullptr);
    if (InputManager* input = GetInputManagerPtr())
        input->SetClock(nullptr);
    // The persistent manager gets a plain system source instead of null, and so no longer reads
    // the installable real-time clock.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->SetTimeSource(&MonotonicTimeSource);
}
