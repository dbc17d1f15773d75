// The time manager (class 5, global manager slot 7): the per-frame clock, the
// fixed-step clock, the time scale, frame counters and the unscaled real time.
// Real time is read through an injectable clock, so tests step it by hand.
#pragma once

#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialization/TransferBase.h"

// Where real time comes from: seconds since first use. Tests install their own.
class RealTimeClock
{
public:
    virtual ~RealTimeClock() {}
    virtual double GetTimeSinceStartup() const = 0;
};

// Null restores the monotonic system clock.
void SetRealTimeClock(const RealTimeClock* clock);
// Seconds since the clock's first use (the installed clock, else CLOCK_MONOTONIC).
double GetTimeSinceStartup();

// 1 / x when x > 0.00001, else 1.
float SafeInverse(float x);

// One clock.
struct TimeRecord
{
    double curTime = 0.0;
    double lastTime = 0.0;
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float smoothingWeight = 0.0f;
    float inverseDeltaTime = 0.0f;
};

class TimeManager : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(TimeManager, GlobalGameManager)

public:
    TimeManager(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    bool HasNoObjectReferences() const override { return true; }
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // The per-frame time step, once per frame.
    virtual void Update();
    // Grants (true) or refuses one fixed step; the loop calls it until false.
    bool StepFixedTime();
    // Moves dynamic time to t.
    void SetTime(double t);
    // Resets all clocks and flags (construction and first level load).
    void ResetTime();
    // After a level load: time since level load restarts; the next frames are first frames.
    void DidLoadLevel();
    // After a pause or resume: the next frame advances one nominal step.
    void SetPause();

    // Scripting-visible values (the native side of Time).
    float GetCurTime() const { return static_cast<float>(m_ActiveTime.curTime); }
    float GetTimeSinceLevelLoad() const { return static_cast<float>(m_ActiveTime.curTime + m_LevelLoadTime); }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetFixedTime() const { return static_cast<float>(m_FixedTime.curTime); }
    float GetUnscaledTime() const { return static_cast<float>(m_UnscaledTime); }
    float GetUnscaledDeltaTime() const { return static_cast<float>(m_UnscaledDeltaTime); }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    // Clamped to 0.0001..10; raises the maximum time step to at least it.
    void SetFixedDeltaTime(float x);
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    // At least the fixed step.
    void SetMaximumDeltaTime(float x);
    float GetTimeScale() const { return m_TimeScale; }
    // 0..100; anything else (NaN too) logs an error and keeps the old value.
    void SetTimeScale(float x);
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    double GetRealtime() const;
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }

    const TimeRecord& GetActiveTime() const { return m_ActiveTime; }
    const TimeRecord& GetDynamicTime() const { return m_DynamicTime; }
    const TimeRecord& GetFixedTimeRecord() const { return m_FixedTime; }
    double GetZeroTime() const { return m_ZeroTime; }
    double GetLevelLoadTime() const { return m_LevelLoadTime; }

private:
    // SetTime steps 1-3 on the dynamic clock, without moving zeroTime.
    void AdvanceDynamicTime(double t);

    TimeRecord m_FixedTime;
    TimeRecord m_DynamicTime;
    TimeRecord m_ActiveTime;
    bool m_FirstFrame = true;
    bool m_FirstFrameAfterReset = true;
    bool m_FirstFixedFrame = true;
    int m_FrameCount = 0;
    int m_RenderedFrameCount = 0;
    int m_CaptureFramerate = 0;
    double m_ZeroTime = 0.0;
    double m_RealtimeStart = 0.0;
    double m_LevelLoadTime = 0.0;
    double m_UnscaledTime = 0.0;
    double m_UnscaledDeltaTime = 0.0;
    bool m_InFixedStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = 1.0f / 3.0f;
    // Fixed steps granted since the last Update, against the per-frame bound.
    int m_FixedStepsThisFrame = 0;
    bool m_WarnedFixedStepBound = false;
};

// The manager in slot 7 of the global manager table, or null.
TimeManager* GetTimeManagerPtr();
TimeManager& GetTimeManager();

// Points the delayed call manager, the input axes and the persistent manager's
// time limit at the time manager and the real-time clock. Each reads the time
// manager of the moment, so it may run before the managers are loaded.
void ConnectTimeManagerClocks();
void DisconnectTimeManagerClocks();
