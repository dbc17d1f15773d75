// Animation events: which events an advance fires, in which order, across loop
// and back-and-forth turns, and what a handler that moves the state does.
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"

namespace
{
// The clock falls back to zero when there is no time manager, so the fixture has a start time
// either way.
double Now()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetActiveTime().curTime : 0.0;
}

class AnimationEventTest : public AnimationTest
{
protected:
    // A component playing one clip of length 1 with events at the given times.
    AnimationState& Play(int wrapMode, const std::vector<float>& eventTimes)
    {
        m_Animation = &MakeAnimation("Eventful");
        AnimationClip& clip = MakeClip("clip", wrapMode);
        AddPositionX(clip, "", {{0.0f, 0.0f}, {1.0f, 1.0f}});
        std::vector<AnimationEvent> events;
        for (float time : eventTimes)
        {
            AnimationEvent event;
            event.time = time;
            // The name is the time in hundredths. Adding a half before the cast rounds to nearest:
            // 0.2 gives about 20.5, cut to "At20". Without it, a product slightly below a whole
            // number would give the name one lower.
            event.functionName = "At" + std::to_string(int(time * 100.0f + 0.5f));
            events.push_back(event);
        }
        clip.SetEvents(events);
        Attach(*m_Animation, clip);
        // Read directly before Play, so that the times given to AdvanceTo count from the start of
        // playback. They are absolute positions on that clock, not steps.
        m_Start = Now();
        m_Animation->Play("clip", kStopSameLayer);
        return *m_Animation->GetState("clip");
    }
    void AdvanceTo(double t) { m_Animation->AdvanceAndApply(m_Start + t); }
    static std::vector<std::string> FiredNames()
    {
        std::vector<std::string> names;
        for (const FiredEvent& fired : Fired())
            names.push_back(fired.functionName);
        return names;
    }

    Animation* m_Animation = nullptr;
    double m_Start = 0.0;
};

using Names = std::vector<std::string>;
}

TEST_F(AnimationEventTest, EventsFireOnceEachInOrder)
{
    AnimationState& state = Play(kWrapModeOnce, {0.2f, 0.5f});
    AdvanceTo(0.3);
    EXPECT_EQ(FiredNames(), Names({"At20"}));
    AdvanceTo(0.6);
    AdvanceTo(0.9);
    // This runs past the clip's end at 1, yet adds no event to the two already fired.
    AdvanceTo(1.5);
    EXPECT_EQ(FiredNames(), Names({"At20", "At50"}));
    ASSERT_FALSE(Fired().empty());
    EXPECT_EQ(Fired()[0].state, &state);
}

TEST_F(AnimationEventTest, AnEventAtTheEndOfAPassFiresInThatPass)
{
    Play(kWrapModeOnce, {0.0f, 0.5f});
    // The advance starts on one event and ends exactly on the other; both ends count, so both
    // fire.
    AdvanceTo(0.5);
    EXPECT_EQ(FiredNames(), Names({"At0", "At50"}));
}

TEST_F(AnimationEventTest, AnEventOnABackAndForthTurnFiresOnce)
{
    Play(kWrapModePingPongState, {1.0f});
    AdvanceTo(0.9);
    EXPECT_TRUE(Fired().empty());
    // 1.1 lies past the turn at 1, so the state is already on its way back at 0.9. The event on
    // the turn borders both directions but fires once.
    AdvanceTo(1.1);
    AdvanceTo(1.5);
    EXPECT_EQ(FiredNames(), Names({"At100"}));
}

TEST_F(AnimationEventTest, BackAndForthFiresBackwardsAfterTheTurn)
{
    Play(kWrapModePingPongState, {0.25f, 0.75f});
    AdvanceTo(0.5);
    AdvanceTo(1.5); // up to 1, then back to 0.5: 0.75 forward, then 0.75 backward
    EXPECT_EQ(FiredNames(), Names({"At25", "At75", "At75"}));
}

TEST_F(AnimationEventTest, ALongLoopAdvanceFiresEachEventAtMostTwice)
{
    Play(kWrapModeLoopState, {0.25f, 0.75f});
    // Two full cycles and 0.6 of a third pass in one advance. Counting each crossing would give
    // At25 three times and At75 twice; instead the pass under way is finished and the last one is
    // run up to 0.6, leaving out the cycle between.
    AdvanceTo(2.6);
    EXPECT_EQ(FiredNames(), Names({"At25", "At75", "At25"}));
}

TEST_F(AnimationEventTest, LoopingFiresTheEventsOfEachCycle)
{
    Play(kWrapModeLoopState, {0.25f, 0.75f});
    // The bound lies half a step past 2.0, so rounding in the summed t neither drops the last step
    // nor adds another.
    for (double t = 0.1; t < 2.05; t += 0.1)
        AdvanceTo(t);
    EXPECT_EQ(FiredNames(), Names({"At25", "At75", "At25", "At75"}));
}

TEST_F(AnimationEventTest, AHandlerThatRewindsEndsThePass)
{
    AnimationState& state = Play(kWrapModeOnce, {0.2f, 0.5f});
    // The lambda captures nothing, so it reaches the state through a static. The separate
    // assignment runs each time the test body does, whereas an initializer would run only once.
    static AnimationState* s_State;
    s_State = &state;
    s_Handler = [](AnimationEvent& event, AnimationState*) {
        // The event is already in the fired list when its handler runs, so a size of 1 means the
        // first firing. The second At20 sees a size of 2 and does not rewind again.
        if (event.functionName == "At20" && AnimationTest::Fired().size() == 1)
            s_State->SetTime(0.0);
    };
    AdvanceTo(0.1);
    // This advance would reach both events, but the rewind at 0.2 drops the rest of it: At50 does
    // not fire and the time stays at 0.
    AdvanceTo(0.6);
    EXPECT_EQ(FiredNames(), Names({"At20"}));
    EXPECT_EQ(state.GetWrappedTime(), 0.0f);
    // From the rewound time the events up to the new time fire again.
    AdvanceTo(1.0);
    // From 0.6 to 1.0 the clock moves 0.4, which takes the rewound state from 0 to 0.4: past 0.2
    // but short of 0.5.
    EXPECT_EQ(FiredNames(), Names({"At20", "At20"}));
}

TEST_F(AnimationEventTest, AHandlerThatTurnsTheStateAroundDoesNotFireTheSameEventAgain)
{
    AnimationState& state = Play(kWrapModeDefault, {0.2f, 0.5f});
    static AnimationState* s_State;
    s_State = &state;
    s_Handler = [](AnimationEvent& event, AnimationState*) {
        if (event.functionName == "At50")
            s_State->SetSpeed(-1.0f);
    };
    AdvanceTo(0.7);
    EXPECT_EQ(FiredNames(), Names({"At20", "At50"}));
    // The state stays on the event that turned it; the 0.2 left of the advance to 0.7 is not
    // played backwards.
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5f);
    AdvanceTo(1.1); // back from 0.5 to 0.1: the event at 0.2 fires, 0.5 does not
    EXPECT_EQ(FiredNames(), Names({"At20", "At50", "At20"}));
}

TEST_F(AnimationEventTest, AHandlerThatStopsTheSpeedParksOnItsEvent)
{
    AnimationState& state = Play(kWrapModeDefault, {0.2f, 0.5f});
    static AnimationState* s_State;
    s_State = &state;
    s_Handler = [](AnimationEvent& event, AnimationState*) {
        if (event.functionName == "At20")
            s_State->SetSpeed(0.0f);
    };
    AdvanceTo(0.3);
    EXPECT_EQ(state.GetCursorState(), AnimationState::kCursorParked);
    // Cleared before the speed is restored, so that no handler can stop the state again.
    s_Handler = nullptr;
    state.SetSpeed(1.0f);
    EXPECT_EQ(state.GetCursorState(), AnimationState::kCursorValid);
    // The clock moves 0.4 from 0.3, taking the state from its parked place at 0.2 to 0.6. At50
    // fires, and At20 is not repeated on leaving.
    AdvanceTo(0.7);
    EXPECT_EQ(FiredNames(), Names({"At20", "At50"}));
}
