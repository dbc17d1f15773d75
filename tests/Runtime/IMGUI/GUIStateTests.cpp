// The GUI state's control IDs, Tab focus cycling, named controls and event
// filter, and the clip stack's areas, mouse rewriting and balance messages.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/IMGUI/State/GUIClipHooks.h"
#include "Runtime/IMGUI/State/GUIControls.h"
#include "Runtime/IMGUI/State/GUIState.h"
#include "tests/Support/LogCapture.h"

namespace
{
class GUIStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGUIState();
        state = &GetGUIState();
        // The state works on the fixture's own event, so a test changes what the state sees by
        // writing to event.
        state->SetCurrentEvent(&event);
        event.type = InputEvent::kRepaint;
    }
    void TearDown() override
    {
        // The event belongs to the fixture, so the state lets go of it before being cleaned up.
        state->SetCurrentEvent(nullptr);
        CleanupGUIState();
    }

    // One script call requesting the hints in order; 0 skips a request.
    std::vector<int> Call(BehaviourControlIDs& record, std::initializer_list<int> hints, int focusType = 0)
    {
        // Skipped hints add nothing, so the result can be shorter than the list of hints.
        std::vector<int> ids;
        state->StartGUICall(record);
        for (int hint : hints)
            if (hint != 0)
                ids.push_back(state->GetControlID(hint, focusType));
        state->FinishGUICall();
        return ids;
    }

    InputEvent event;
    GUIState* state = nullptr;
};

// The values are free as long as they differ and are not 0, which Call takes as a skip.
constexpr int kA = 100;
constexpr int kB = 200;
}

TEST_F(GUIStateTest, SameHintsInTheSameOrderKeepTheirIDs)
{
    BehaviourControlIDs record;
    // IDs are checked relative to the counter, so the test does not depend on where it starts.
    const int base = state->persistent->nextControlID;
    const std::vector<int> first = Call(record, {kA, kB, kA});
    // The two requests for kA get different IDs: a control is told apart by its place in the order
    // as well as by its hint.
    EXPECT_EQ(first, (std::vector<int>{base, base + 1, base + 2}));
    // The record carries the IDs from one call to the next, so repeating the requests gives out no
    // new ones.
    EXPECT_EQ(Call(record, {kA, kB, kA}), first);
    // The first control skipped: B is found past the cursor, and so is the second A.
    EXPECT_EQ(Call(record, {0, kB, kA}), (std::vector<int>{base + 1, base + 2}));
    EXPECT_EQ(state->guiCallDepth, 0);
}

TEST_F(GUIStateTest, OutsideACallAndOnAUsedEvent)
{
    // With no call open there is no record to match against, and both kinds of ID come from the
    // same counter, one after the other.
    const int first = state->GetControlID(kA, 0);
    EXPECT_EQ(state->GetPermanentControlID(), first + 1);
    BehaviourControlIDs record;
    event.type = InputEvent::kUsed;
    state->StartGUICall(record);
    state->SetNextControlName("ok");
    // On a used event no ID is given out and the record stays empty, so such a pass cannot disturb
    // later matching. The pending name is still consumed and stored with -1.
    EXPECT_EQ(state->GetControlID(kA, 1), -1);
    state->FinishGUICall();
    EXPECT_TRUE(record.entries.empty());
    ASSERT_TRUE(state->namedControls);
    EXPECT_EQ(state->namedControls->at("ok").controlID, -1);
}

TEST_F(GUIStateTest, StartResetsTheScriptFlags)
{
    BehaviourControlIDs record;
    // Each flag gets the opposite of its starting value, so a reset that is left out shows up.
    state->enabled = 0;
    state->changed = 1;
    state->color = ColorRGBAf(0, 0, 0, 0);
    state->StartGUICall(record);
    EXPECT_EQ(state->enabled, 1);
    EXPECT_EQ(state->changed, 0);
    EXPECT_EQ(state->depth, 1);
    EXPECT_EQ(state->color, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(state->guiCallDepth, 1);
    state->SetMouseTooltip(u"tip");
    state->FinishGUICall();
    // A tooltip set during the call is gone once the call finishes.
    EXPECT_FALSE(state->mouseTooltip);
}

TEST_F(GUIStateTest, TabCyclesThroughFocusableControls)
{
    BehaviourControlIDs first, second;
    // Learn the IDs, then let the key-down see the focusable ones.
    const std::vector<int> a = Call(first, {kA, kA, kA}, 1);
    // Together the records form one ring in the order they are passed to CycleKeyboardFocus: a[0],
    // a[1], a[2], b[0].
    const std::vector<int> b = Call(second, {kB}, 1);
    event.type = kGUIKeyDown;
    struct Case
    {
        int focused;
        int direction;
        int expected;
    } cases[] = {
        {a[1], +1, a[2]}, // the next one in the same record
        {a[1], -1, a[0]}, // the previous one
        {a[2], +1, b[0]}, // on into the next record
        {b[0], +1, a[0]}, // from the last record it wraps to the first
        {b[0], -1, a[2]}, // back into the record before
        {a[0], -1, b[0]}, // back from the very first wraps to the last
        {0, +1, a[0]},    // nothing focused: the first focusable
        {0, -1, b[0]},    // nothing focused: the last focusable
    };
    for (const Case& c : cases)
    {
        // Each case sets its own focus and replays both calls on the key-down before cycling, so
        // none depends on where the previous one ended.
        state->keyboardControl = c.focused;
        Call(first, {kA, kA, kA}, 1);
        Call(second, {kB}, 1);
        state->CycleKeyboardFocus({&first, &second}, c.direction);
        EXPECT_EQ(state->keyboardControl, c.expected) << "from " << c.focused << " by " << c.direction;
    }
    // Nothing focusable anywhere.
    BehaviourControlIDs empty;
    // Focus type 0 makes a control that Tab cannot reach. With no candidate the old focus of 5 is
    // dropped, not kept.
    Call(empty, {kA}, 0);
    state->keyboardControl = 5;
    state->CycleKeyboardFocus({&empty}, +1);
    EXPECT_EQ(state->keyboardControl, 0);
}

TEST_F(GUIStateTest, NamedControls)
{
    BehaviourControlIDs record;
    state->StartGUICall(record);
    // The name waits for a control that can take it. The request with focus type 2 passes it by,
    // and the next one, with type 1, gets it.
    state->SetNextControlName("passive waits");
    state->GetControlID(kA, 2);
    const int named = state->GetControlID(kB, 1);
    state->FinishGUICall();
    state->keyboardControl = named;
    EXPECT_EQ(state->GetNameOfFocusedControl(), "passive waits");
    // Asking for an unknown name clears the focus instead of leaving it where it was.
    state->FocusControl("nowhere");
    EXPECT_EQ(state->keyboardControl, 0);
    EXPECT_EQ(state->GetNameOfFocusedControl(), "");
    state->FocusControl("passive waits");
    EXPECT_EQ(state->keyboardControl, named);
}

TEST_F(GUIStateTest, EventFilter)
{
    // A disabled GUI ignores the mouse but still receives the repaint, so its controls are drawn.
    state->enabled = 0;
    event.type = InputEvent::kMouseDown;
    EXPECT_EQ(state->GetEventType(event), InputEvent::kIgnore);
    event.type = InputEvent::kRepaint;
    EXPECT_EQ(state->GetEventType(event), InputEvent::kRepaint);
    state->enabled = 1;
    // A hot control gets the mouse-up outside the area; a key-down reaches the keyboard control too.
    state->persistent->hotControl = 7;
    state->keyboardControl = 8;
    state->clip.SetMouseInside(false);
    event.type = InputEvent::kMouseUp;
    // With the mouse outside the area, only the hot control 7 still gets the release; without that
    // it would stay pressed. The keyboard control 8 gets kIgnore.
    EXPECT_EQ(state->GetTypeForControl(event, 7), InputEvent::kMouseUp);
    EXPECT_EQ(state->GetTypeForControl(event, 8), InputEvent::kIgnore);
    event.type = kGUIKeyDown;
    // The key-down reaches 8 although 7 is hot. Control 9, neither hot nor focused, gets nothing.
    EXPECT_EQ(state->GetTypeForControl(event, 8), kGUIKeyDown);
    EXPECT_EQ(state->GetTypeForControl(event, 9), InputEvent::kIgnore);
    state->persistent->hotControl = 0;
}

namespace
{
// One push and its expected result; a parent of zero width means there is no parent.
struct PushCase
{
    Rectf parent;
    Rectf pushed;
    Rectf rect;
    float scrollX;
};
}

TEST_F(GUIStateTest, ClipPushClipsAgainstTheParent)
{
    // Without a parent nothing is cut, even at x -20. In the second case 50 to 150 is cut at the
    // parent's 120, leaving a width of 70. In the third, -30 to 70 is cut at 0, which leaves 70
    // and keeps the lost 30 as a scroll offset of -30.
    const PushCase cases[] = {
        {Rectf(), Rectf(-20, 10, 100, 100), Rectf(-20, 10, 100, 100), 0},
        {Rectf(0, 0, 120, 120), Rectf(50, 50, 100, 100), Rectf(50, 50, 70, 70), 0},
        {Rectf(0, 0, 200, 200), Rectf(-30, 0, 100, 50), Rectf(0, 0, 70, 50), -30},
    };
    for (const PushCase& c : cases)
    {
        GUIClipStack& clip = state->clip;
        clip.Begin(event);
        if (c.parent.width > 0)
            clip.Push(event, c.parent, Vector2f(), Vector2f(), false);
        clip.Push(event, c.pushed, Vector2f(), Vector2f(), false);
        EXPECT_EQ(clip.GetTopmostRect(), c.rect);
        EXPECT_EQ(clip.GetTop()->scrollOffset.x, c.scrollX);
        // Local (0, 0) is where the pushed rectangle began.
        const Vector2f origin = clip.UnclipPoint(Vector2f(0, 0));
        // Cutting must not shift the content: in the third case the visible part starts at 0, but
        // local (0, 0) is still at -30.
        EXPECT_EQ(origin.x, c.pushed.x + c.parent.x);
        EXPECT_EQ(origin.y, c.pushed.y + c.parent.y);
        // Drops the pushes without popping them, so the next case starts from an empty stack.
        clip.Reset();
    }
}

TEST_F(GUIStateTest, ClipRewritesTheMouse)
{
    GUIClipStack& clip = state->clip;
    event.type = InputEvent::kMouseDown;
    event.mousePosition = Vector2f(60, 70);
    event.mouseDelta = Vector2f(4, 2);
    clip.Begin(event);
    clip.Push(event, Rectf(50, 50, 20, 30), Vector2f(), Vector2f(), false);
    // The position becomes local to the pushed area, 60 - 50 = 10 and 70 - 50 = 20, while the
    // delta is a difference and is not shifted.
    EXPECT_EQ(event.mousePosition, Vector2f(10, 20));
    EXPECT_EQ(event.mouseDelta, Vector2f(4, 2));
    EXPECT_TRUE(clip.IsMouseInside());
    // Given in the parent's local space: it covers x 15 to 25, and the mouse is at local x 10. The
    // parent still contains the mouse, so popping makes it inside again.
    clip.Push(event, Rectf(15, 0, 10, 10), Vector2f(), Vector2f(), false);
    EXPECT_FALSE(clip.IsMouseInside());
    EXPECT_EQ(state->GetEventType(event), InputEvent::kIgnore);
    clip.Pop(event);
    EXPECT_TRUE(clip.IsMouseInside());
    clip.Pop(event);
    // The last pop gives the event its original position back, so code that reads it after the
    // area is not misled.
    EXPECT_EQ(event.mousePosition, Vector2f(60, 70));

    // The wheel's delta is a scroll amount and stays.
    event.type = kGUIScrollWheel;
    event.mouseDelta = Vector2f(0, 3);
    clip.Begin(event);
    clip.Push(event, Rectf(50, 50, 20, 30), Vector2f(), Vector2f(), false);
    EXPECT_EQ(event.mouseDelta, Vector2f(0, 3));
    clip.Pop(event);
    EXPECT_EQ(event.mouseDelta, Vector2f(0, 3));
    clip.End(event);
}

TEST_F(GUIStateTest, ClipMatrix)
{
    LogCapture log;
    GUIClipStack& clip = state->clip;
    event.mousePosition = Vector2f(40, 60);
    clip.Begin(event);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    clip.SetMatrix(event, scale);
    // The mouse goes through the inverse, (40, 60) to (20, 30), while UnclipPoint applies the
    // matrix forwards, 5 to 10.
    EXPECT_EQ(event.mousePosition, Vector2f(20, 30));
    EXPECT_EQ(clip.UnclipPoint(Vector2f(5, 5)), Vector2f(10, 10));
    Matrix4x4f flat;
    // A z scale of 0 leaves the matrix without an inverse, so the mouse could not be mapped. It is
    // refused and the scale of 2 stays in force.
    flat.SetScale(Vector3f(1, 1, 0));
    clip.SetMatrix(event, flat);
    EXPECT_EQ(clip.GetMatrix().Get(0, 0), 2.0f);
    EXPECT_TRUE(log.Contains("Ignoring invalid matrix assinged to GUI.matrix"));
    clip.End(event);
}

TEST_F(GUIStateTest, ClipBalanceIsLoggedOnce)
{
    LogCapture log;
    GUIClipStack& clip = state->clip;
    clip.Begin(event);
    clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(), Vector2f(), false);
    clip.Push(event, Rectf(0, 0, 5, 5), Vector2f(), Vector2f(), false);
    clip.End(event);
    // Two areas are left open, but End reports the imbalance once, not once per area.
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("You are pushing more GUIClips than you are popping"));
    // Reset leaves the stack empty, and the End, Pop and Push that follow each meet that state
    // with a message of their own.
    clip.Reset();
    clip.End(event);
    EXPECT_TRUE(log.Contains("You are popping more GUIClips than you are pushing"));
    clip.Pop(event);
    EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
    clip.Push(event, Rectf(0, 0, 5, 5), Vector2f(), Vector2f(), false);
    EXPECT_TRUE(log.Contains("GUIClip pushing empty stack not allowed."));
    // A used event ends quietly.
    const size_t before = log.Count();
    event.type = InputEvent::kUsed;
    clip.Begin(event);
    // Left open on purpose: the same imbalance that was logged above adds no message when the
    // event is used.
    clip.Push(event, Rectf(0, 0, 5, 5), Vector2f(), Vector2f(), false);
    clip.End(event);
    EXPECT_EQ(log.Count(), before);
}

namespace
{
// Keeps what the latest Draw was given, so a test sends a repaint and then reads the look the
// control chose.
struct RecordingPainter : GUIControlPainter
{
    void Draw(const Rectf&, const GUIControlLook& drawn, bool drawnOn) override
    {
        look = drawn;
        on = drawnOn;
        ++draws;
    }
    GUIControlLook look;
    bool on = false;
    int draws = 0;
};

struct ControlStep
{
    int type;
    float x, y;
    uint16_t character;
};
}

TEST_F(GUIStateTest, ButtonFiresOnReleaseInsideOnly)
{
    const Rectf rect(10, 10, 50, 20);
    RecordingPainter painter;
    BehaviourControlIDs record;
    // Runs one event through one button; answers whether it fired.
    auto step = [&](const ControlStep& s) {
        event.type = s.type;
        event.mousePosition = Vector2f(s.x, s.y);
        event.character = s.character;
        state->clip.Begin(event);
        // Every event uses the same record, so the button keeps its ID and the release can be
        // matched to the press that made it hot.
        state->StartGUICall(record);
        const bool fired = DoButton(*state, rect, u"", painter);
        state->FinishGUICall();
        state->clip.End(event);
        return fired;
    };
    // The press does not fire the button but does use the event.
    EXPECT_FALSE(step({InputEvent::kMouseDown, 20, 20, 0}));
    EXPECT_EQ(event.type, InputEvent::kUsed);
    EXPECT_FALSE(step({InputEvent::kRepaint, 20, 20, 0}));
    EXPECT_TRUE(painter.look.active);
    // The rectangle ends at (60, 30), so this release is outside: the hot control is freed,
    // nothing fires and changed stays 0.
    EXPECT_FALSE(step({InputEvent::kMouseUp, 100, 100, 0}));
    EXPECT_EQ(state->persistent->hotControl, 0);
    EXPECT_EQ(state->changed, 0);
    EXPECT_FALSE(step({InputEvent::kMouseDown, 20, 20, 0}));
    EXPECT_TRUE(step({InputEvent::kMouseUp, 25, 25, 0}));
    // Space fires only the focused button.
    EXPECT_FALSE(step({kGUIKeyDown, 0, 0, 32}));
    // The button is the only control in the call, so its ID is the record's first entry. Character
    // 32 is the space.
    state->keyboardControl = record.entries.at(0).id;
    EXPECT_TRUE(step({kGUIKeyDown, 0, 0, 32}));
    // The mouse at (0, 0) is outside the rectangle, which starts at (10, 10), so the look has the
    // keyboard focus but no hover.
    EXPECT_FALSE(step({InputEvent::kRepaint, 0, 0, 0}));
    EXPECT_TRUE(painter.look.keyboardFocus);
    EXPECT_FALSE(painter.look.hover);
}

TEST_F(GUIStateTest, ToggleFlipsOnceAClick)
{
    const Rectf rect(0, 0, 20, 20);
    RecordingPainter painter;
    bool value = false;
    // There is no StartGUICall or FinishGUICall here: the ID 5 is passed in directly, changed is
    // not reset between steps, and the tooltips survive to be checked.
    auto step = [&](const ControlStep& s) {
        event.type = s.type;
        event.mousePosition = Vector2f(s.x, s.y);
        event.character = s.character;
        state->clip.Begin(event);
        // The returned value goes into the next event, so a toggle that flipped on both press and
        // release would end up where it began.
        value = DoToggle(*state, rect, 5, value, u"tip", painter);
        state->clip.End(event);
    };
    const ControlStep click[] = {
        {InputEvent::kMouseDown, 5, 5, 0}, {InputEvent::kMouseDrag, 6, 6, 0}, {InputEvent::kMouseUp, 6, 6, 0}};
    for (const ControlStep& s : click)
        step(s);
    EXPECT_TRUE(value);
    EXPECT_EQ(state->changed, 1);
    // Without the focus the space does nothing; once control 5 has it, the same key flips the
    // value back to false.
    step({kGUIKeyDown, 0, 0, 32});
    EXPECT_TRUE(value);
    state->keyboardControl = 5;
    step({kGUIKeyDown, 0, 0, 32});
    EXPECT_FALSE(value);
    // The mouse is over the toggle and the toggle has the focus, so this repaint leads to both the
    // mouse and the keyboard tooltip.
    step({InputEvent::kRepaint, 5, 5, 0});
    EXPECT_FALSE(painter.on);
    EXPECT_TRUE(painter.look.hover);
    EXPECT_EQ(state->mouseUsed, 1);
    ASSERT_TRUE(state->mouseTooltip);
    EXPECT_EQ(*state->mouseTooltip, u"tip");
    ASSERT_TRUE(state->keyboardTooltip);
}

TEST(GUIClipTexture, VisibleRectangleCoversTheOpaqueTexels)
{
    // The outermost texels are transparent and those from 1 to 14 are opaque, which gives 16
    // texels a side.
    EXPECT_EQ(GUIClipTextureAlpha(0, 0), 0);
    EXPECT_EQ(GUIClipTextureAlpha(15, 7), 0);
    EXPECT_EQ(GUIClipTextureAlpha(7, 0), 0);
    EXPECT_EQ(GUIClipTextureAlpha(1, 1), 255);
    EXPECT_EQ(GUIClipTextureAlpha(14, 14), 255);
    const Matrix4x4f m = GUIClipTextureMatrix(Rectf(10, 20, 100, 50));
    const Vector3f topLeft = m.MultiplyPoint3(Vector3f(10, 20, 0));
    const Vector3f bottomRight = m.MultiplyPoint3(Vector3f(110, 70, 0));
    // The rectangle maps onto the opaque part only: texel 1 starts at 1/16 = 0.0625 and texel 14
    // ends at 15/16 = 0.9375. The far corner tested is (10 + 100, 20 + 50) = (110, 70).
    EXPECT_FLOAT_EQ(topLeft.x, 0.0625f);
    EXPECT_FLOAT_EQ(topLeft.y, 0.0625f);
    EXPECT_FLOAT_EQ(bottomRight.x, 0.9375f);
    EXPECT_FLOAT_EQ(bottomRight.y, 0.9375f);
    // A rectangle of zero width gives an infinite x scale; callers have to expect that value.
    EXPECT_TRUE(std::isinf(GUIClipTextureMatrix(Rectf(0, 0, 0, 10)).Get(0, 0)));
}
