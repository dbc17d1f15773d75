// The time manager on a stepped clock: first frames, real-time tracking, the
// maximum-timestep cap, time scale, capture frame rate, fixed-step grants, the
// setters' ranges, the serialized settings and the connected clocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Input/InputManager.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Player/PlayerHarness.h"
#include "tests/Runtime/Player/SteppedClock.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Each test gets a fresh time manager on a clock that stands still until stepped. The clock is
// installed before SetUp runs, since members are built first, so the engine start and the manager
// see no real time.
class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitializeHarnessEngine());
        time = static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(time, nullptr);
    }
    void TearDown() override { DestroyObject(time); }

    // Runs one frame: the time update, then fixed steps until refused; answers their number.
    int Frame(double realSeconds)
    {
        clock.Step(realSeconds);
        // The clock is moved before the update, so the seconds passed in belong to this frame.
        time->Update();
        int steps = 0;
        // The call that answers false is part of the protocol: it also switches the manager back
        // from fixed to frame time.
        while (time->StepFixedTime())
            ++steps;
        return steps;
    }

    SteppedClock clock;
    // Must stay declared after the clock: it is then removed from the time manager before the
    // clock it points at is destroyed.
    ScopedRealTimeClock scoped{clock};
    TimeManager* time = nullptr;
};
}

TEST_F(TimeManagerTest, FirstFramesThenRealTime)
{
    EXPECT_EQ(Frame(0.5), 1); // the first fixed frame grants its step without advancing
    EXPECT_EQ(time->GetDynamicTime().curTime, 0.0);
    EXPECT_EQ(time->GetFixedTimeRecord().curTime, 0.0);
    Frame(0.5);
    // The second frame advances one nominal step of 0.02, not the half second that really passed.
    EXPECT_FLOAT_EQ(static_cast<float>(time->GetDynamicTime().curTime), 0.02f);
    Frame(0.05);
    // From the third frame on real time counts: 0.02 + 0.05 = 0.07.
    EXPECT_NEAR(time->GetDynamicTime().curTime, 0.07, 1e-6);
    EXPECT_NEAR(time->GetDeltaTime(), 0.05f, 1e-6f);
    EXPECT_EQ(time->GetFrameCount(), 3);
    EXPECT_EQ(time->GetRenderedFrameCount(), 3);
}

TEST_F(TimeManagerTest, ScaleOneTracksRealTimeWithoutDrift)
{
    Frame(0);
    Frame(0);
    for (int i = 0; i < 10000; ++i)
        Frame(1.0 / 60.0);
    // The tolerance is the point of this test. A frame time of 1/60 rounded to float can be off by
    // about 1e-9, and adding up 10,000 of those could miss by several millionths, far more than is
    // allowed here.
    EXPECT_NEAR(time->GetDynamicTime().curTime, 0.02 + 10000.0 / 60.0, 1e-9);
}

TEST_F(TimeManagerTest, StallIsCappedAndGrantsTheStepsThatFit)
{
    Frame(0);
    Frame(0);
    Frame(0.02);
    const double before = time->GetDynamicTime().curTime;
    const int steps = Frame(2.0);
    EXPECT_NEAR(time->GetDynamicTime().curTime - before, 1.0 / 3.0, 1e-6);
    // 1/3 divided by 0.02 is 16.67, and the fixed clock's remainder decides between 16 and 17.
    EXPECT_TRUE(steps == 16 || steps == 17) << steps;
    // Fixed time may lag behind frame time but must not run ahead of it.
    EXPECT_LE(time->GetFixedTimeRecord().curTime, time->GetDynamicTime().curTime);
    // The unscaled clock follows real time in full.
    EXPECT_NEAR(time->GetUnscaledDeltaTime(), 2.0f, 1e-5f);
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsGameTimeAndFixedSteps)
{
    time->SetTimeScale(0.0f);
    EXPECT_EQ(Frame(0.1), 1); // the one step of the first fixed frame
    EXPECT_EQ(Frame(0.1), 0);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(Frame(0.1), 0);
        EXPECT_EQ(time->GetDeltaTime(), 0.0f);
    }
    EXPECT_EQ(time->GetDynamicTime().curTime, 0.0);
    EXPECT_NEAR(time->GetUnscaledDeltaTime(), 0.1f, 1e-6f);
    // Seven frames of 0.1 make 0.7: the unscaled clock counts the first frame too, and ignores the
    // scale.
    EXPECT_NEAR(time->GetUnscaledTime(), 0.7f, 1e-5f);
}

TEST_F(TimeManagerTest, TimeScaleHalfAdvancesHalfTheRealTime)
{
    time->SetTimeScale(0.5f);
    Frame(0);
    Frame(0);
    // The nominal step of the second frame is scaled as well: 0.02 * 0.5 = 0.01. The next frame
    // adds 0.1 * 0.5 = 0.05.
    EXPECT_NEAR(time->GetDynamicTime().curTime, 0.01, 1e-7);
    Frame(0.1);
    EXPECT_NEAR(time->GetDynamicTime().curTime, 0.06, 1e-6);
}

TEST_F(TimeManagerTest, CaptureFramerateIgnoresRealTime)
{
    time->SetCaptureFramerate(30);
    Frame(5.0);
    Frame(0.0);
    Frame(0.001);
    // Each of the three frames adds 1/30, whatever the clock did. The first is no exception, so
    // the start rules do not apply while capturing.
    EXPECT_NEAR(time->GetDynamicTime().curTime, 3.0 / 30.0, 1e-6);
}

TEST_F(TimeManagerTest, FixedStepShowsFixedValuesInsideTheLoop)
{
    Frame(0);
    Frame(0);
    // Runs the frame by hand instead of through Frame, to look at the manager while a step is
    // granted.
    clock.Step(0.1);
    time->Update();
    ASSERT_TRUE(time->StepFixedTime());
    EXPECT_TRUE(time->IsUsingFixedTimeStep());
    EXPECT_EQ(time->GetCurTime(), time->GetFixedTime());
    EXPECT_EQ(time->GetDeltaTime(), time->GetFixedDeltaTime());
    // Uses up the remaining steps. Until the refusal, the current time and delta would still be
    // the fixed ones.
    while (time->StepFixedTime())
    {
    }
    EXPECT_FALSE(time->IsUsingFixedTimeStep());
    EXPECT_EQ(time->GetCurTime(), static_cast<float>(time->GetDynamicTime().curTime));
}

TEST_F(TimeManagerTest, PauseAndLevelLoadAdvanceOneNominalStep)
{
    Frame(0);
    Frame(0);
    Frame(0.05);
    // Makes the next frame advance one nominal step, so the 30 seconds spent paused never reach
    // the game clock.
    time->SetPause();
    const double before = time->GetDynamicTime().curTime;
    Frame(30.0); // time spent paused
    EXPECT_NEAR(time->GetDynamicTime().curTime - before, 0.02, 1e-7);

    // A level load goes further than a pause: the next frame does not move at all, and only the
    // one after it takes the nominal step.
    time->DidLoadLevel();
    EXPECT_EQ(time->GetTimeSinceLevelLoad(), 0.0f);
    Frame(3.0);
    EXPECT_EQ(time->GetTimeSinceLevelLoad(), 0.0f); // first frame: no move
    Frame(3.0);
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.02f, 1e-6f);
}

TEST_F(TimeManagerTest, SetterRanges)
{
    struct Case
    {
        float in;
        float fixedStep;
        float maximum;
    };
    const Case cases[] = {
        {0.0f, 0.0001f, 1.0f / 3.0f},
        {0.05f, 0.05f, 1.0f / 3.0f},
        {20.0f, 10.0f, 10.0f},
    };
    // The cases share one manager and build on each other. The step is held between 0.0001 and 10,
    // and a step above the maximum pulls the maximum up with it: 20 becomes 10, and the maximum
    // rises from 1/3 to 10.
    for (const Case& c : cases)
    {
        time->SetFixedDeltaTime(c.in);
        EXPECT_EQ(time->GetFixedDeltaTime(), c.fixedStep) << c.in;
        EXPECT_EQ(time->GetMaximumDeltaTime(), c.maximum) << c.in;
    }
    time->SetMaximumDeltaTime(1.0f);
    EXPECT_EQ(time->GetMaximumDeltaTime(), 10.0f); // never below the fixed step

    LogCapture log;
    time->SetTimeScale(100.0f);
    EXPECT_EQ(time->GetTimeScale(), 100.0f);
    EXPECT_EQ(log.Count(), 0u);
    // NaN is listed because every ordered comparison with it is false, so a test for too small or
    // too large alone would let it in. Bad values are refused with a message each, and the old
    // scale stays.
    for (float bad : {100.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()})
    {
        time->SetTimeScale(bad);
        EXPECT_EQ(time->GetTimeScale(), 100.0f);
    }
    EXPECT_EQ(log.Count(), 3u);
    EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."));
}

TEST_F(TimeManagerTest, SettingsSerializeAsThreeFloats)
{
    time->SetFixedDeltaTime(0.04f);
    time->SetMaximumDeltaTime(0.5f);
    time->SetTimeScale(2.0f);
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*time, bytes, 0);
    // Three floats of 4 bytes and nothing else. The order checked below is the stored format, so
    // moving a field would misread existing data.
    ASSERT_EQ(bytes.size(), 12u);
    float values[3];
    std::memcpy(values, bytes.data(), sizeof(values));
    EXPECT_EQ(values[0], 0.04f);
    EXPECT_EQ(values[1], 0.5f);
    EXPECT_EQ(values[2], 2.0f);

    // A loaded step outside the range is clamped by the consistency check.
    values[0] = 50.0f;
    std::memcpy(bytes.data(), values, sizeof(values));
    DeserializeObjectFromBytes(*time, bytes, 0);
    time->CheckConsistency();
    time->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(time->GetFixedDeltaTime(), 10.0f);
    // The loaded maximum was 0.5; it is raised to the clamped step, as the setter would do.
    EXPECT_EQ(time->GetMaximumDeltaTime(), 10.0f);
    // The stored inverse has to be worked out again from the clamped step; one taken from 50 would
    // be 0.02.
    EXPECT_EQ(time->GetFixedTimeRecord().inverseDeltaTime, 0.1f);
}

TEST_F(TimeManagerTest, ConnectedClocksReadTheTimeManager)
{
    DelayedCallManager* delayed =
        static_cast<DelayedCallManager*>(ProduceObject(kClassDelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInContext(kTimeManager, time);
    SetManagerInContext(kDelayedCallManager, delayed);
    ConnectTimeManagerClocks();

    // Static, so that the callback can reach it without a capture; it is reset because it outlives
    // a repeated run of the test.
    static int s_Calls;
    s_Calls = 0;
    delayed->CallDelayed([](Object*, void*) { ++s_Calls; }, time, 0.5f, nullptr, 0.0f, nullptr, kRunDynamicFrameRate);
    Frame(0);
    Frame(0);
    delayed->Update(kRunDynamicFrameRate);
    // Game time is only 0.02 here, short of the 0.5 delay.
    EXPECT_EQ(s_Calls, 0);
    // Two frames of 0.3 bring the time to 0.62. A single frame of 0.6 would be capped at 1/3 and
    // leave the call waiting.
    Frame(0.3);
    Frame(0.3);
    delayed->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Calls, 1);

    // The clocks and the context let go of both managers before these are destroyed, here and in
    // TearDown.
    DisconnectTimeManagerClocks();
    SetManagerInContext(kTimeManager, nullptr);
    SetManagerInContext(kDelayedCallManager, nullptr);
    DestroyObject(delayed);
}

TEST_F(TimeManagerTest, LoadedSettingsAreClampedAsTheSettersClampThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float loaded[3]; // fixed step, maximum step, time scale
        float step, maximum, scale;
    } cases[] = {
        {{0.02f, 1.0f / 3.0f, nan}, 0.02f, 1.0f / 3.0f, 1.0f},
        {{0.02f, 1.0f / 3.0f, inf}, 0.02f, 1.0f / 3.0f, 100.0f},
        {{0.02f, 1.0f / 3.0f, 1e30f}, 0.02f, 1.0f / 3.0f, 100.0f},
        {{0.02f, 1.0f / 3.0f, -inf}, 0.02f, 1.0f / 3.0f, 0.0f},
        {{0.02f, 1.0f / 3.0f, -3.0f}, 0.02f, 1.0f / 3.0f, 0.0f},
        {{0.02f, 1.0f / 3.0f, 100.0f}, 0.02f, 1.0f / 3.0f, 100.0f},
        {{0.02f, nan, 1.0f}, 0.02f, 0.02f, 1.0f},
        {{nan, nan, nan}, 0.0001f, 0.0001f, 1.0f},
        {{0.02f, inf, 2.0f}, 0.02f, inf, 2.0f},
    };
    // Loading replaces bad values where the setter refuses them: a scale of NaN becomes 1, and
    // others are held to 0 through 100. A NaN step becomes 0.0001 and a NaN maximum becomes the
    // step, while an infinite maximum is kept. Every case loads all three values, so none depends
    // on the one before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.loaded[0] << " " << c.loaded[1] << " " << c.loaded[2]);
        std::vector<uint8_t> bytes(sizeof(c.loaded));
        std::memcpy(bytes.data(), c.loaded, sizeof(c.loaded));
        DeserializeObjectFromBytes(*time, bytes, 0);
        // CheckConsistency is not called here, so waking up must do the clamping on its own.
        time->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(time->GetFixedDeltaTime(), c.step);
        EXPECT_EQ(time->GetMaximumDeltaTime(), c.maximum);
        EXPECT_EQ(time->GetTimeScale(), c.scale);
    }
}

TEST_F(TimeManagerTest, AFrameEndsItsFixedStepsWhateverTheClocksSay)
{
    LogCapture log;
    // The smallest step under the largest scale after a long stall asks for 33,333 steps;
    // a frame takes at most 1000 and the fixed clock skips the rest.
    time->SetFixedDeltaTime(0.0001f);
    time->SetTimeScale(100.0f);
    Frame(0);
    Frame(0);
    EXPECT_EQ(Frame(10.0), 1000);
    // The fixed clock has been moved up to the frame time. Otherwise the steps left over would
    // fill the following frames to the limit as well.
    EXPECT_GE(time->GetFixedTimeRecord().curTime, time->GetDynamicTime().curTime);
    EXPECT_TRUE(log.Contains("More than 1000 fixed steps in one frame"));
    // The next frames take what their own time asks for again.
    EXPECT_NEAR(Frame(0.0001), 100, 1);

    // A clock so far ahead that adding a step does not move it.
    time->SetFixedDeltaTime(0.02f);
    // Doubles near 1e18 lie 128 apart, so adding 0.02 changes nothing and the fixed clock cannot
    // catch up. Only the step limit ends the loop, and the second frame shows that it does so
    // every time.
    time->SetTime(1e18);
    EXPECT_EQ(Frame(0.05), 1000);
    EXPECT_EQ(Frame(0.05), 1000);
}
