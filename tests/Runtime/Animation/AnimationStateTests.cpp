// Animation states: wrapping, fades, speeds and layer sync.
#include <cmath>
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"

namespace
{
// Base time for tests that advance an Animation: they take it once as t0 and pass t0 plus an
// offset to AdvanceAndApply. It reads the manager's active time and falls back to 0 when there is
// no TimeManager.
double Now()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetActiveTime().curTime : 0.0;
}
}

TEST(WrapStateTimeTest, WrapsByMode)
{
    struct Case
    {
        float t, start, stop;
        int mode;
        float expected;
    };
    // Modes 1 and 8 clamp, 2 repeats, 4 runs back and forth, and 0 and 5 hand t back unwrapped,
    // even below start. With the range 1 to 3, t 3.5 is 0.5 past the end: mode 2 gives 1 + 0.5 =
    // 1.5, mode 4 gives 3 - 0.5 = 2.5. In mode 2 a t exactly at stop already lands on start.
    const Case cases[] = {
        {0.5f, 0.0f, 1.0f, 1, 0.5f},   {1.5f, 0.0f, 1.0f, 1, 1.0f},   {-0.5f, 0.0f, 1.0f, 1, 0.0f},
        {2.0f, 0.0f, 1.0f, 8, 1.0f},   {1.25f, 0.0f, 1.0f, 2, 0.25f}, {-0.25f, 0.0f, 1.0f, 2, 0.75f},
        {1.25f, 0.0f, 1.0f, 4, 0.75f}, {2.25f, 0.0f, 1.0f, 4, 0.25f}, {-0.25f, 0.0f, 1.0f, 4, 0.25f},
        {1.5f, 0.0f, 1.0f, 0, 1.5f},   {3.5f, 1.0f, 3.0f, 2, 1.5f},   {3.5f, 1.0f, 3.0f, 4, 2.5f},
        {1.0f, 0.0f, 1.0f, 2, 0.0f},   {0.0f, 1.0f, 3.0f, 0, 0.0f},   {7.0f, 0.0f, 1.0f, 5, 7.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " mode " << c.mode);
        EXPECT_FLOAT_EQ(WrapStateTime(c.t, c.start, c.stop, c.mode), c.expected);
    }
}

class AnimationStateTest : public AnimationTest
{
};

TEST_F(AnimationStateTest, FadeOfLengthZeroCompletesAtTheNextUpdate)
{
    AnimationState state;
    state.SetWeight(0.25f);
    state.FadeTo(1.0f, 0.0f, false);
    EXPECT_TRUE(state.IsFading());
    EXPECT_FALSE(state.UpdateFade(0.0001f, false)); // 0.75 * 100000 * 0.0001 overshoots: complete
    EXPECT_FLOAT_EQ(state.GetWeight(), 1.0f);
    EXPECT_FALSE(state.IsFading());

    // Fading to the weight it has still completes in the next update.
    state.FadeTo(1.0f, 2.0f, true);
    // Enabled by hand first, so that the disabled state below can be put down to the completed
    // fade, whose last FadeTo argument was true.
    state.SetEnabled(true);
    EXPECT_TRUE(state.UpdateFade(0.001f, false));
    EXPECT_FALSE(state.GetEnabled());
}

TEST_F(AnimationStateTest, NormalizedSpeedAndSpeedSign)
{
    AnimationClip& clip = MakeClip("two");
    AddPositionX(clip, "", {{0.0f, 0.0f}, {2.0f, 1.0f}});
    AnimationState state;
    state.Setup("two", &clip, Now(), 0, false);
    EXPECT_FLOAT_EQ(state.GetLength(), 2.0f);
    // Normalized speed counts clip lengths per second: 0.5 * 2 seconds gives a speed of 1.
    state.SetNormalizedSpeed(0.5f);
    EXPECT_FLOAT_EQ(state.GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(state.GetPlaybackSpeed(), 1.0f);
    // A setup state searches its cursor; a fresh search is also asked for on a sign change.
    EXPECT_EQ(state.GetCursorState(), AnimationState::kCursorSearchNeeded);
}

TEST_F(AnimationStateTest, WrapModeOnceStopsWhenTheRangeIsPassedAndAppliesTheEndPose)
{
    Animation& animation = MakeAnimation("Once");
    AnimationClip& clip = MakeClip("move", kWrapModeOnce);
    AddPositionX(clip, "", {{0.0f, 0.0f}, {1.0f, 10.0f}});
    Attach(animation, clip);
    const double t0 = Now();
    ASSERT_TRUE(animation.Play("move", kStopSameLayer));
    animation.AdvanceAndApply(t0 + 0.5);
    EXPECT_NEAR(TransformOf(animation).GetLocalPosition().x, 5.0f, 1e-5f);
    // 1.25 lies past the one-second clip. The same call still writes the end pose, x 10, although
    // it also disables the state and rewinds its time to 0.
    animation.AdvanceAndApply(t0 + 1.25);
    AnimationState* state = animation.GetState("move");
    EXPECT_FALSE(state->GetEnabled());
    EXPECT_EQ(state->GetTime(), 0.0);
    EXPECT_NEAR(TransformOf(animation).GetLocalPosition().x, 10.0f, 1e-5f);
}

TEST_F(AnimationStateTest, SyncedLayerRunsStatesOfDifferentLengthsInStep)
{
    Animation& animation = MakeAnimation("Synced");
    AnimationClip& one = MakeClip("one", kWrapModeLoopState);
    AddPositionX(one, "", {{0.0f, 0.0f}, {1.0f, 1.0f}});
    AnimationClip& two = MakeClip("two", kWrapModeLoopState);
    AddPositionX(two, "", {{0.0f, 0.0f}, {2.0f, 1.0f}});
    Attach(animation, one);
    Attach(animation, two);
    animation.SyncLayer(0);
    animation.SyncLayer(0);
    const double t0 = Now();
    animation.Blend("one", 1.0f, 0.0f);
    animation.Blend("two", 1.0f, 0.0f);
    // Equal weights, set outright, make the shared time below a plain average of the two states.
    animation.GetState("one")->SetWeight(1.0f);
    animation.GetState("two")->SetWeight(1.0f);
    animation.GetState("two")->SetTime(1.0);
    // Advancing to t0 itself adds no playing time, so the times below come from the sync alone.
    animation.AdvanceAndApply(t0);
    // The average normalized speed is (1 / 1 + 1 / 2) / 2 = 0.75. Multiplied by each length it
    // gives 0.75 for "one" and 1.5 for "two".
    EXPECT_FLOAT_EQ(animation.GetState("one")->GetPlaybackSpeed(), 0.75f);
    EXPECT_FLOAT_EQ(animation.GetState("two")->GetPlaybackSpeed(), 1.5f);
    // Normalized times: (0 / 1 + 1 / 2) / 2 = 0.25 for both.
    EXPECT_NEAR(animation.GetState("one")->GetTime(), 0.25, 1e-6);
    EXPECT_NEAR(animation.GetState("two")->GetTime(), 0.5, 1e-6);
}
