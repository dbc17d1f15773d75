// The touch table frame by frame (phases, slots, movement, stale and surplus
// touches, overlay views), the mouse its touches emulate, and the
// acceleration queue fed from another thread.
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/TouchInput.h"
#include "tests/Runtime/Input/InputTestEnvironment.h"

namespace
{
// Drives the touch table on a fake screen of 100 by 200 points and checks what the next frame
// reports. Event hands a platform touch to HandleTouches together with the fingers still down;
// Frame then takes the snapshot that the touch getters, mouse state and event queue are checked
// against. This state is global, so the fixture resets it before and after a test. The last test
// uses no fixture and queues acceleration samples instead.
const Vector2f kScreen(100.0f, 200.0f);

// A view of the screen's size: points are pixels, y turned to count from the bottom.
class TouchTable : public ::testing::Test
{
protected:
    // Touch and sensor state outlive a test, so they are reset before the new manager is made; the
    // queue is cleared last so that a test starts with no events.
    void SetUp() override
    {
        ResetTouchInput();
        ResetInputSensors();
        input = &MakeInputManager(clock);
        GetInputEventQueue().Clear();
    }
    void TearDown() override
    {
        GetInputEventQueue().Clear();
        DestroyInputManager();
        ResetTouchInput();
        // The views are known by the addresses of fixture members. They are unregistered in every
        // test, even where none was registered, so that a later fixture at the same address does
        // not inherit them.
        UnregisterOverlayView(&keyboardBar);
        UnregisterOverlayView(&banner);
    }

    // One event of one finger; every finger in down stays listed.
    void Event(const void* finger, int phase, float x, float y, double time, const void* view = nullptr)
    {
        PlatformTouch touch;
        touch.identity = finger;
        touch.view = view;
        touch.phase = phase;
        touch.timestamp = time;
        touch.location = touch.mainLocation = Vector2f(x, y);
        // The previous location is the finger's last one, or the current point for a finger not
        // seen before, which gives it no movement.
        touch.previousLocation = touch.mainPreviousLocation = last.count(finger) ? last[finger] : Vector2f(x, y);
        touch.viewSize = touch.mainViewSize = kScreen;
        // A beginning finger joins the list before the call and an ending one leaves after it, so
        // the event's own touch is listed in both cases. A finger missing from the list counts as
        // lost.
        if (phase == kTouchBegan)
            down.push_back(finger);
        HandleTouches(&touch, 1, down.data(), int(down.size()), kScreen);
        last[finger] = touch.location;
        if (phase == kTouchEnded || phase == kTouchCanceled)
            std::erase(down, finger);
    }

    void Frame() { UpdateTouchSnapshot(kScreen.y); }

    std::vector<TouchRecord> Touches()
    {
        // Sized by the reported count, so GetTouch must succeed for each index below it.
        std::vector<TouchRecord> touches(static_cast<size_t>(GetTouchCount()));
        for (size_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(GetTouch(int(i), touches[i]));
        return touches;
    }

    SteppedInputClock clock;
    InputManager* input = nullptr;
    std::vector<const void*> down;
    std::map<const void*, Vector2f> last;
    // Only the addresses matter: each element stands for the identity of one finger. There are
    // more than the 129 that the overflow test needs.
    char fingers[200] = {};
    char keyboardBar = 0, banner = 0;
};

TEST_F(TouchTable, ATouchThatBeganAndEndedBetweenFramesReadsBeganThenEndedThenNothing)
{
    Event(&fingers[0], kTouchBegan, 10, 20, 1.0);
    // Both events arrive before the first snapshot, so the end has to wait a frame; otherwise a
    // quick tap would never be reported as begun.
    Event(&fingers[0], kTouchEnded, 12, 20, 1.01);
    Frame();
    std::vector<TouchRecord> touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    EXPECT_EQ(touches[0].fingerId, 0);
    // Where the finger was last.
    EXPECT_EQ(touches[0].position, Vector2f(12, 180));
    Frame();
    touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchEnded);
    EXPECT_EQ(touches[0].fingerId, 0);
    Frame();
    EXPECT_EQ(GetTouchCount(), 0);
    EXPECT_EQ(GetActiveTouchCount(), 0);
}

TEST_F(TouchTable, MovementAndTimeAddUpWithinAFrameAndAHeldFingerStandsStill)
{
    Event(&fingers[0], kTouchBegan, 10, 20, 1.0);
    Frame();
    Event(&fingers[0], kTouchMoved, 13, 24, 1.25);
    Event(&fingers[0], kTouchMoved, 15, 30, 1.5);
    Frame();
    std::vector<TouchRecord> touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchMoved);
    // The two moves add up: x goes 10 to 13 to 15, giving 5. Raw y goes 20 to 30 downwards, so in
    // coordinates counted from the bottom it is -10.
    EXPECT_FLOAT_EQ(touches[0].positionDelta.x, 5.0f);
    EXPECT_FLOAT_EQ(touches[0].positionDelta.y, -10.0f);
    // Measured from the last event of the earlier frame: 1.5 - 1.0.
    EXPECT_FLOAT_EQ(touches[0].timeDelta, 0.5f);
    // The raw position keeps y counted from the top, unlike position.
    EXPECT_EQ(touches[0].rawPosition, Vector2f(15, 30));
    Frame();
    touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchStationary);
    EXPECT_EQ(touches[0].positionDelta, Vector2f(0, 0));
}

TEST_F(TouchTable, AReturningTouchTakesTheLowestFreeSlot)
{
    Event(&fingers[0], kTouchBegan, 10, 10, 1.0);
    Event(&fingers[1], kTouchBegan, 20, 10, 1.0);
    Frame();
    Event(&fingers[0], kTouchEnded, 10, 10, 1.1);
    // This frame reports the end; the next one frees the slot. With a single frame here, slot 0
    // would still be taken when the finger returns.
    Frame();
    Frame();
    // Slot 0 is free again; the same touch object comes back and takes it.
    Event(&fingers[1], kTouchMoved, 25, 10, 1.3);
    Event(&fingers[0], kTouchBegan, 30, 10, 1.3);
    Frame();
    std::vector<TouchRecord> touches = Touches();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    EXPECT_FLOAT_EQ(touches[0].position.x, 30.0f);
    EXPECT_EQ(touches[1].fingerId, 1);
    EXPECT_EQ(touches[1].phase, kTouchMoved);
}

TEST_F(TouchTable, TwoFingersPressTheFirstTwoMouseButtonsAndALiftedOneLeavesTheScreen)
{
    Event(&fingers[0], kTouchBegan, 10, 20, 1.0);
    Event(&fingers[1], kTouchBegan, 30, 40, 1.0);
    Frame();
    EXPECT_TRUE(input->GetKey(323));
    EXPECT_TRUE(input->GetKey(324));
    // Two fingers press keys 323 and 324; the third button must stay up.
    EXPECT_FALSE(input->GetKey(325));
    // The mouse sits at the fingers' average.
    EXPECT_EQ(input->GetMousePosition(), Vector2f(20, 170));
    // Drops the press events and closes the frame, so that the queue read below holds only what
    // lifting the finger causes.
    GetInputEventQueue().Clear();
    input->InputEndFrame();

    Event(&fingers[1], kTouchEnded, 30, 40, 1.1);
    // The first frame releases the button with the ended touch, the second takes the touch out of
    // the table; each step queues a mouse-up.
    Frame();
    Frame();
    EXPECT_TRUE(input->GetKey(323));
    EXPECT_FALSE(input->IsKeyHeld(324));
    std::vector<InputEvent> releases;
    InputEvent event;
    // Other events may be queued between the releases, so the queue is drained and filtered by
    // type.
    while (GetInputEventQueue().Pop(event))
        if (event.type == InputEvent::kMouseUp)
            releases.push_back(event);
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0].button, 1);
    EXPECT_EQ(releases[0].pressure, 1.0f);
    EXPECT_EQ(releases[1].button, 1);
    // The second release lies at the largest finite float on both axes, a point outside any
    // screen, so nothing stays under the lifted finger.
    EXPECT_EQ(releases[1].mousePosition, Vector2f(3.4028235e38f, 3.4028235e38f));
}

TEST_F(TouchTable, WithoutMouseSimulationTheEventsComeButNoKeyChanges)
{
    // Turns off the key state only: the pointer events must still be queued.
    input->SetSimulateMouseWithTouches(false);
    Event(&fingers[0], kTouchBegan, 10, 20, 1.0);
    Frame();
    EXPECT_FALSE(input->GetKey(323));
    // The pointer's move to the finger, then the press, counted from the top.
    InputEvent event;
    ASSERT_TRUE(GetInputEventQueue().Pop(event));
    EXPECT_EQ(event.type, InputEvent::kMouseMove);
    ASSERT_TRUE(GetInputEventQueue().Pop(event));
    EXPECT_EQ(event.type, InputEvent::kMouseDown);
    EXPECT_EQ(event.mousePosition, Vector2f(10, 20));
    EXPECT_EQ(event.clickCount, 1);
}

TEST_F(TouchTable, A129thTouchIsDroppedAndALostTouchIsCancelled)
{
    // All 129 fingers begin within one frame, so no slot can be freed in between and the last one
    // finds the table full.
    for (int i = 0; i < 129; ++i)
        Event(&fingers[i], kTouchBegan, float(i % 100), 10, 1.0);
    Frame();
    EXPECT_EQ(GetTouchCount(), kMaxTouchSlots);
    // Counted after the surplus touch, so that an error logged for it does not enter the
    // comparison below.
    const int errors = GetDispatchedLogEntryCount(kLogTypeError);
    // Finger 5 is no longer among the event's touches.
    std::erase(down, static_cast<const void*>(&fingers[5]));
    // Any later event reveals the loss, because HandleTouches gets the whole list of fingers.
    // Finger 6 moves, finger 5 is missing from the list, and exactly one error is logged.
    Event(&fingers[6], kTouchMoved, 7, 7, 1.1);
    EXPECT_EQ(GetDispatchedLogEntryCount(kLogTypeError), errors + 1);
    Frame();
    // The lost touch is gone; the others stand still, the moved one moved.
    std::vector<TouchRecord> touches = Touches();
    ASSERT_EQ(touches.size(), size_t(kMaxTouchSlots - 1));
    for (const TouchRecord& touch : touches)
    {
        EXPECT_NE(touch.fingerId, 5);
        EXPECT_EQ(touch.phase, touch.fingerId == 6 ? kTouchMoved : kTouchStationary) << touch.fingerId;
    }
}

TEST_F(TouchTable, TheKeyboardBarsTouchesAreIgnoredAndABannersAreMeasuredInTheEngineView)
{
    RegisterOverlayView(&keyboardBar, 0);
    RegisterOverlayView(&banner, 1);
    Event(&fingers[0], kTouchBegan, 10, 20, 1.0, &keyboardBar);
    // Built by hand because Event gives the view and the main view the same location, while this
    // test needs them to differ.
    PlatformTouch touch;
    touch.identity = &fingers[1];
    touch.view = &banner;
    touch.location = touch.previousLocation = Vector2f(5, 5); // in the banner
    touch.viewSize = Vector2f(50, 10);
    // The same point in the engine's view. It must win over (5, 5): y from the bottom is 200 - 195
    // = 5, and x stays 55.
    touch.mainLocation = touch.mainPreviousLocation = Vector2f(55, 195);
    touch.mainViewSize = kScreen;
    down.push_back(touch.identity);
    HandleTouches(&touch, 1, down.data(), int(down.size()), kScreen);
    Frame();
    std::vector<TouchRecord> touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].rawPosition, Vector2f(55, 195));
    EXPECT_FLOAT_EQ(touches[0].position.x, 55.0f);
    EXPECT_NEAR(touches[0].position.y, 5.0f, 1e-4f);
}

TEST(AccelerationQueue, SamplesFromAnotherThreadBelongToTheFrameTheyCameIn)
{
    // No fixture runs here, so the test clears what earlier tests left; an older sample would
    // otherwise give the first one a time delta.
    ResetTouchInput();
    ResetInputSensors();
    std::thread sensor([] {
        QueueAccelerationEvent(0.5f, 0.0f, -1.0f, 10.0);
        QueueAccelerationEvent(0.25f, 0.0f, -1.0f, 10.5);
    });
    // Joined before the snapshot, so both samples are certain to be in this frame.
    sensor.join();
    UpdateTouchSnapshot(100.0f);
    ASSERT_EQ(GetAccelerationEventCount(), 2);
    AccelerationEvent event;
    ASSERT_TRUE(GetAccelerationEvent(0, event));
    EXPECT_EQ(event.timeDelta, 0.0f); // the first sample
    ASSERT_TRUE(GetAccelerationEvent(1, event));
    // The gap between the timestamps, 10.5 - 10.0.
    EXPECT_EQ(event.timeDelta, 0.5f);
    EXPECT_FALSE(GetAccelerationEvent(2, event));
    // A sample of a later frame drops the finished frame's events first.
    QueueAccelerationEvent(0.0f, 1.0f, 0.0f, 11.0);
    // One and not three: the drop happens as the sample arrives, before any snapshot.
    EXPECT_EQ(GetAccelerationEventCount(), 1);
    // The snapshot keeps the sample for the frame it opens; the one after that drops it.
    UpdateTouchSnapshot(100.0f);
    EXPECT_EQ(GetAccelerationEventCount(), 1);
    // A frame without samples reports none; the last sample stays the acceleration.
    UpdateTouchSnapshot(100.0f);
    EXPECT_EQ(GetAccelerationEventCount(), 0);
    EXPECT_EQ(GetLastAcceleration(), Vector3f(0, 1, 0));
    // Also zeroes the last acceleration, which a frame without samples leaves alone.
    ClearAccelerationEvents();
    EXPECT_EQ(GetLastAcceleration(), Vector3f(0, 0, 0));
}
}
