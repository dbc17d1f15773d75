// The GUI manager's dispatch (queue, depth order around the windows, focus
// rules, behaviours destroyed mid-dispatch) and the windows (lifetime, focus,
// modal routing, dragging, bounds), with native behaviours and window functions.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include "Runtime/IMGUI/State/GUIManager.h"
#include "Runtime/IMGUI/State/GUIWindows.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Each call adds "name:type " here in the order it happens, so one string comparison checks who
// was called, in what order and with which event type.
std::string g_Trace;

InputEvent& Current() { return *GetGUIState().currentEvent; }

// The type is read when the call is made, before the caller's body can change it to kUsed.
void Note(const std::string& who) { g_Trace += who + ":" + std::to_string(Current().type) + " "; }

class TestBehaviour : public GUIBehaviour
{
public:
    TestBehaviour(std::string name, int depth, std::function<void()> body = {})
        : name(std::move(name))
        , depth(depth)
        , body(std::move(body))
    {
    }
    bool UsesGUILayout() const override { return layout; }
    // The depth goes into the GUI state on each call because StartGUICall puts it back to 1.
    // Layout events are left out of the trace, yet the body still runs on them, so a body must
    // cope with more calls than the trace shows.
    bool OnGUI(bool) override
    {
        GetGUIState().depth = depth;
        if (Current().type != kGUILayout)
            Note(name);
        if (body)
            body();
        return true;
    }

    std::string name;
    int depth;
    std::function<void()> body;
    bool layout = true;
};

class TestWindow : public GUIWindowScript
{
public:
    TestWindow(std::string name, std::function<void()> body = {})
        : name(std::move(name))
        , body(std::move(body))
    {
    }
    // Traces like TestBehaviour::OnGUI: layout is not noted, but the body runs on it.
    void CallFunction(int, bool, float, float) override
    {
        if (Current().type != kGUILayout)
            Note(name);
        if (body)
            body();
    }
    void DrawBackground(const Rectf&, bool, bool) override {}

    std::string name;
    std::function<void()> body;
};

class GUIManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateInputEventQueue();
        InitGUIManager();
        manager = GetGUIManager();
        g_Trace.clear();
    }
    // Runs after the test body's locals are gone, so behaviours declared in a test are destroyed
    // while the manager still exists. The order mirrors SetUp: manager first, then the queue.
    void TearDown() override
    {
        CleanupGUIManager();
        DestroyInputEventQueue();
    }

    // mouseDelta keeps its default here; a test that needs a delta has to push its own event.
    static void Queue(int type, float x = 0, float y = 0, uint16_t character = 0, int modifiers = 0)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.character = character;
        event.modifiers = modifiers;
        GetInputEventQueue().Push(event);
    }
    // What no control used stays queued for the scripts; the next frame starts empty.
    void Process()
    {
        manager->ProcessInputEvents(GUIFrameInput{});
        GetInputEventQueue().Clear();
    }
    // Input first, then the repaint. Unlike Process it leaves the queue alone, so an event nobody
    // used is still there for the next input pass.
    void Frame()
    {
        manager->ProcessInputEvents(GUIFrameInput{});
        manager->Repaint(GUIFrameInput{});
    }

    GUIManager* manager = nullptr;
};

// A window declared every event at rect by whoever calls this.
void DeclareWindow(int id, const Rectf& rect, const std::string& name, bool modal = false, std::function<void()> body = {})
{
    // The rectangle DoWindow returns is dropped, so a window declared this way goes back to the
    // caller's rect every time. The dragging test calls DoWindow itself to keep the result.
    DoWindow(GetGUIState(), id, rect, std::make_unique<TestWindow>(name, std::move(body)), u"", false, modal);
}
}

TEST_F(GUIManagerTest, MouseMovesStayQueuedAndUsedEventsGo)
{
    TestBehaviour button("b", 1, [] {
        if (Current().type == InputEvent::kMouseDown)
            Current().type = InputEvent::kUsed;
    });
    manager->AddGUIBehaviour(button);
    Queue(InputEvent::kMouseMove);
    Queue(InputEvent::kMouseDown);
    Queue(InputEvent::kMouseUp);
    // Called directly instead of through Process, which would clear the queue before it can be
    // checked.
    manager->ProcessInputEvents(GUIFrameInput{.realTime = 3.5f});
    // Only the down (0) and the up (1) reach the behaviour. The move is not dispatched but stays
    // queued, and the down leaves the queue because the button marked it used.
    EXPECT_EQ(g_Trace, "b:0 b:1 ");
    ASSERT_EQ(GetInputEventQueue().GetCount(), 2);
    EXPECT_EQ(GetInputEventQueue().Get(0).type, InputEvent::kMouseMove);
    EXPECT_EQ(GetInputEventQueue().Get(1).type, InputEvent::kMouseUp);
    EXPECT_TRUE(manager->GetMouseUsed());
    EXPECT_EQ(manager->GetLastEventTime(), 3.5f);
}

TEST_F(GUIManagerTest, DepthOrderAroundTheWindows)
{
    TestBehaviour front("front", 0);
    TestBehaviour back("back", 1, [] { DeclareWindow(1, Rectf(0, 0, 50, 50), "win"); });
    manager->AddGUIBehaviour(front);
    manager->AddGUIBehaviour(back);
    // The window does not use the key, so every party sees it.
    Queue(kGUIKeyDown);
    Frame();
    // The key goes to the lower depth first, front:4 then back:4. The repaint runs the other way,
    // back:7, win:7, front:7, so the lowest depth is drawn last, over the windows.
    EXPECT_EQ(g_Trace, "front:4 back:4 back:7 win:7 front:7 ");
}

TEST_F(GUIManagerTest, TabMovesFocusUnlessUsed)
{
    std::vector<int> ids;
    TestBehaviour fields("f", 1, [&] {
        // The body runs once per event, so the list is emptied first and ends up holding the three
        // IDs of the latest call.
        ids.clear();
        for (int i = 0; i < 3; ++i)
            ids.push_back(GetGUIState().GetControlID(77, 1));
    });
    manager->AddGUIBehaviour(fields);
    // This frame only serves to learn the IDs before one of them is given the focus.
    Queue(InputEvent::kMouseUp);
    Frame();
    manager->SetKeyboardControl(ids[1]);
    // Character 9 is Tab. With modifier 1 the focus steps back from ids[1] to ids[0]; with
    // modifier 0, below, it steps forward to ids[1] again.
    Queue(kGUIKeyDown, 0, 0, 9, 1);
    Process();
    EXPECT_EQ(manager->GetKeyboardControl(), ids[0]);
    Queue(kGUIKeyDown, 0, 0, 9, 0);
    Process();
    EXPECT_EQ(manager->GetKeyboardControl(), ids[1]);

    // The same controls are requested as before, but now the key is used by the script. Had the
    // manager still acted on it, the focus would be at ids[0].
    fields.body = [&] {
        ids.clear();
        for (int i = 0; i < 3; ++i)
            ids.push_back(GetGUIState().GetControlID(77, 1));
        if (Current().type == kGUIKeyDown)
            Current().type = InputEvent::kUsed;
    };
    Queue(kGUIKeyDown, 0, 0, 9, 1);
    Process();
    EXPECT_EQ(manager->GetKeyboardControl(), ids[1]);
}

TEST_F(GUIManagerTest, UnusedMouseDownClearsFocus)
{
    TestBehaviour idle("idle", 1);
    manager->AddGUIBehaviour(idle);
    // No control has this ID; any nonzero value shows whether the focus was cleared.
    manager->SetKeyboardControl(42);
    Queue(kGUIKeyDown);
    Process();
    EXPECT_EQ(manager->GetKeyboardControl(), 42);
    Queue(InputEvent::kMouseDown);
    Process();
    EXPECT_EQ(manager->GetKeyboardControl(), 0);
}

TEST_F(GUIManagerTest, BehaviourDestroyedByAnotherIsNotCalled)
{
    // On the heap, so that the killer's body can destroy it during dispatch while it is still
    // registered.
    auto victim = std::make_unique<TestBehaviour>("victim", 1);
    TestBehaviour killer("killer", 1, [&] {
        // Waiting for the mouse-down keeps the victim alive through a layout pass that comes
        // before it.
        if (Current().type == InputEvent::kMouseDown)
            victim.reset();
    });
    manager->AddGUIBehaviour(killer);
    manager->AddGUIBehaviour(*victim);
    Queue(InputEvent::kMouseDown);
    Process();
    EXPECT_EQ(g_Trace, "killer:0 ");
    // Without layout the walk itself skips it.
    auto second = std::make_unique<TestBehaviour>("second", 1);
    second->layout = false;
    // Destroys on whatever event comes first, since there is no layout pass to get past.
    TestBehaviour first("first", 1, [&] { second.reset(); });
    first.layout = false;
    killer.body = {};
    manager->AddGUIBehaviour(first);
    manager->AddGUIBehaviour(*second);
    g_Trace.clear();
    Queue(InputEvent::kMouseUp);
    Process();
    // first runs ahead of killer although it was added later, and second leaves no entry.
    EXPECT_EQ(g_Trace, "first:1 killer:1 ");
}

TEST_F(GUIManagerTest, WindowsComeAndGoWithTheirDeclarations)
{
    // Captured by reference, so changing it later changes what the next frame declares.
    bool declareSecond = true;
    TestBehaviour host("host", 1, [&] {
        DeclareWindow(1, Rectf(0, 0, 100, 100), "one");
        if (declareSecond)
            DeclareWindow(2, Rectf(50, 50, 100, 100), "two");
    });
    manager->AddGUIBehaviour(host);
    Frame();
    ASSERT_NE(manager->GetWindows(), nullptr);
    EXPECT_EQ(manager->GetWindows()->windows.size(), 2u);

    // A mouse-down on the overlap raises and focuses the one in front; the other rises when clicked.
    Queue(InputEvent::kMouseDown, 120, 120);
    Frame();
    // The point (120, 120) lies inside window 2, which spans 50 to 150, and beyond window 1, which
    // ends at 100. The next click at (10, 10) lies only in window 1.
    EXPECT_EQ(manager->GetWindows()->focusedID, 2);
    Queue(InputEvent::kMouseDown, 10, 10);
    Frame();
    EXPECT_EQ(manager->GetWindows()->focusedID, 1);
    // The front of the list is the window in front.
    EXPECT_EQ(manager->GetWindows()->windows.front()->id, 1);
    // Hits neither window, and a focusedID of -1 means none has the focus.
    Queue(InputEvent::kMouseDown, 300, 300);
    Frame();
    EXPECT_EQ(manager->GetWindows()->focusedID, -1);

    // A window lives only as long as it is declared: one frame without window 2 removes it and
    // keeps window 1.
    declareSecond = false;
    Frame();
    ASSERT_EQ(manager->GetWindows()->windows.size(), 1u);
    EXPECT_EQ(manager->GetWindows()->windows.front()->id, 1);
}

TEST_F(GUIManagerTest, ModalWindowTakesTheMouse)
{
    // Starts at -1 so that a host that never saw the press differs from one that saw type 0.
    int belowSawDown = -1;
    TestBehaviour host("host", 1, [&] {
        if (Current().type == InputEvent::kMouseDown || Current().type == InputEvent::kIgnore)
            belowSawDown = Current().type;
        DeclareWindow(1, Rectf(0, 0, 100, 100), "plain");
        DeclareWindow(2, Rectf(200, 200, 50, 50), "modal", true);
    });
    manager->AddGUIBehaviour(host);
    Frame();
    g_Trace.clear();
    Queue(InputEvent::kMouseDown, 10, 10);
    manager->ProcessInputEvents(GUIFrameInput{});
    EXPECT_EQ(belowSawDown, InputEvent::kIgnore);
    // The modal window gets the press although (10, 10) is outside its rectangle. The host then
    // sees the same event as 11, kIgnore, and the plain window under the mouse is not called.
    EXPECT_EQ(g_Trace, "modal:0 host:11 ");
    EXPECT_EQ(manager->GetWindows()->focusedID, 2);
    // A second modal window is refused and gets the rectangle it gave.
    LogCapture log;
    const Rectf given(1, 2, 3, 4);
    Rectf third;
    host.body = [&] {
        DeclareWindow(2, Rectf(200, 200, 50, 50), "modal", true);
        third = DoWindow(GetGUIState(), 3, given, nullptr, u"", false, true);
    };
    Frame();
    EXPECT_EQ(third, given);
    EXPECT_TRUE(log.Contains("You cannot show two modal windows at once"));
}

TEST_F(GUIManagerTest, DraggingMovesTheWindowByTheMouse)
{
    // Passed in and overwritten on each call, as a script does, so a move survives into the next
    // declaration.
    Rectf shown(10, 10, 100, 80);
    TestBehaviour host("host", 1, [&] {
        GUIState& state = GetGUIState();
        shown =
            DoWindow(state, 1, shown, std::make_unique<TestWindow>("w", [] { DragWindow(GetGUIState(), Rectf(0, 0, 100, 20)); }),
                     u"", false, false);
    });
    manager->AddGUIBehaviour(host);
    Frame();
    // The drag strip is local to the window: from (10, 10) it covers x 10 to 110 and y 10 to 30,
    // so this press lands in it.
    Queue(InputEvent::kMouseDown, 20, 15);
    Frame();
    InputEvent drag;
    drag.type = InputEvent::kMouseDrag;
    drag.mousePosition = Vector2f(60, 45);
    drag.mouseDelta = Vector2f(40, 30);
    GetInputEventQueue().Push(drag);
    Queue(InputEvent::kMouseUp, 60, 45);
    Frame();
    Frame();
    // The delta (40, 30) moves the corner from (10, 10) to (50, 40) and leaves the size alone. The
    // release has freed the hot control, and all three events were used, so none is left queued.
    EXPECT_EQ(shown, Rectf(50, 40, 100, 80));
    EXPECT_EQ(GetGUIState().persistent->hotControl, 0);
    EXPECT_EQ(GetInputEventQueue().GetCount(), 0);

    LogCapture log;
    DragWindow(GetGUIState(), Rectf(0, 0, 1, 1));
    EXPECT_TRUE(log.Contains("Dragwindow can only be called within a window callback"));
}

TEST_F(GUIManagerTest, WindowOrderFocusAndBounds)
{
    // Windows are declared straight into the state here, with no behaviour and no dispatch.
    GUIState& state = GetGUIState();
    EXPECT_EQ(GetWindowsBounds(state), Rectf());
    DoWindow(state, 1, Rectf(-50, -50, 20, 20), nullptr, u"", false, false);
    // The bounds take in the origin: the window ends at -30, yet the result runs from -50 to 0.
    EXPECT_EQ(GetWindowsBounds(state), Rectf(-50, -50, 50, 50));
    // The modal window keeps the focus and cannot be moved in depth.
    DoWindow(state, 2, Rectf(0, 0, 10, 10), nullptr, u"", false, true);
    FocusWindow(state, 1);
    EXPECT_EQ(state.windows->focusedID, -1);
    // Sorting first leaves needsSort down, so the check shows that raising the modal window does
    // not set it, while raising window 1 does.
    state.windows->SortByDepth();
    BringWindowToFront(state, 2);
    EXPECT_FALSE(state.windows->needsSort);
    BringWindowToFront(state, 1);
    EXPECT_TRUE(state.windows->needsSort);
    DoWindow(state, 3, Rectf(0, 0, 10, 10), nullptr, u"", false, false);
    state.windows->SortByDepth();
    ASSERT_EQ(state.windows->windows.front()->id, 1);
    // Changing the depth only marks the list; its order is read after SortByDepth.
    BringWindowToBack(state, 1);
    state.windows->SortByDepth();
    EXPECT_EQ(state.windows->windows.front()->id, 3);
    BringWindowToFront(state, 1);
    state.windows->SortByDepth();
    EXPECT_EQ(state.windows->windows.front()->id, 1);
    state.windows.reset();
}
