// The GUI manager's dispatch of input events and the repaint.
#include "Runtime/IMGUI/State/GUIManager.h"
#include <algorithm>
#include "Runtime/IMGUI/State/GUIWindows.h"
#include "Runtime/Input/InputManager.h"

// Passes queued input events and repaints through one dispatch, DoGUIEvent, which lends the
// manager's focus, names and windows to the GUI state and takes them back at the end. Within it,
// behaviours without layout run first, then a layout pass gives the others their depths, and the
// sorted entries are walked front to back for input and back to front for painting. All of this
// runs script code that may destroy behaviours, so entries are set to null while a walk is under
// way and the loops test for that. InitGUIManager must run first, as it makes both the manager and
// the state.
NORVA_DEFINE_HOOK_SLOT(GUIScriptHooksSlot, GUIScriptHooks, "GUIScriptHooks", "gui")

namespace
{
// Null outside InitGUIManager and CleanupGUIManager. The behaviour destructor tests it, so a
// behaviour may outlive the manager.
GUIManager* g_Manager = nullptr;
// Compared with event.character, not with the key code. Either character counts as Tab, and the
// Shift bit alone picks the direction.
constexpr uint16_t kTab = 9;
constexpr uint16_t kBackTab = 25;
constexpr int kShift = 1;
}

GUIBehaviour::~GUIBehaviour()
{
    Unlink();
    if (g_Manager != nullptr)
        g_Manager->ForgetBehaviour(this);
}

void GUIBehaviour::Unlink()
{
    // A null m_Next marks an unlinked node, so a second call does nothing.
    if (m_Next == nullptr)
        return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = m_Next = nullptr;
}

bool GUIBehaviour::DoGUI(bool layout)
{
    GUIState& state = GetGUIState();
    InputEvent& event = *state.currentEvent;
    state.clip.Begin(event);
    state.StartGUICall(m_ControlIDs);
    // An exception can cut OnGUI short between a clip push and its pop, so the stack is then reset
    // instead of ended. Nothing after this call may touch a member, because the behaviour may have
    // been destroyed in its own OnGUI.
    if (OnGUI(layout))
        state.clip.End(event);
    else
        state.clip.Reset();
    state.FinishGUICall();
    // Read through currentEvent again, since a script may have made another event current during
    // the call.
    return state.currentEvent->type == InputEvent::kUsed;
}

// An empty ring is the sentinel linked to itself, so inserting and removing need no null checks.
GUIBehaviourList::GUIBehaviourList() { m_Head.m_Prev = m_Head.m_Next = &m_Head; }

GUIBehaviourList::~GUIBehaviourList()
{
    // The list does not own its behaviours. They are cut loose so that their later destructors do
    // not write into a dead sentinel.
    UnlinkAll();
    // The sentinel's own destructor must not unlink it again.
    m_Head.m_Prev = m_Head.m_Next = nullptr;
}

void GUIBehaviourList::PushBack(GUIBehaviour& behaviour)
{
    // Lets a behaviour come from another list, or move to the end of this one, with both rings
    // kept whole.
    behaviour.Unlink();
    behaviour.m_Prev = m_Head.m_Prev;
    behaviour.m_Next = &m_Head;
    m_Head.m_Prev->m_Next = &behaviour;
    m_Head.m_Prev = &behaviour;
}

void GUIBehaviourList::TakeAll(GUIBehaviourList& other)
{
    // PushBack unlinks the front node from other, which ends the loop and keeps the order. The two
    // lists must be different, or a ring with nodes in it would rotate forever.
    while (GUIBehaviour* front = other.Front())
        PushBack(*front);
}

void GUIBehaviourList::UnlinkAll()
{
    while (GUIBehaviour* front = Front())
        front->Unlink();
}

GUIManager::GUIManager() = default;
GUIManager::~GUIManager() = default;

void GUIManager::ForgetBehaviour(const GUIBehaviour* behaviour)
{
    // Slots are set to null and not erased, because a dispatch further up the call stack may be
    // indexing these vectors.
    for (Entry& entry : m_SortedEntries)
        if (entry.behaviour == behaviour)
            entry.behaviour = nullptr;
    std::replace(m_LayoutUsers.begin(), m_LayoutUsers.end(), const_cast<GUIBehaviour*>(behaviour),
                 static_cast<GUIBehaviour*>(nullptr));
}

void GUIManager::RecordEventTime(const InputEvent& event, float realTime)
{
    if (event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp || event.type == kGUIKeyDown)
        m_LastEventTime = realTime;
}

void GUIManager::ProcessInputEvents(const GUIFrameInput& frame)
{
    InputEventQueue& queue = GetInputEventQueue();
    // Saved before the loop so that Repaint has a mouse position even in a frame without events. A
    // mouse move counts here, although the loop skips it.
    if (queue.GetCount() > 0)
        m_LastInputEvent = queue.Get(queue.GetCount() - 1);
    std::vector<int> used;
    for (int i = 0; i < queue.GetCount(); ++i)
    {
        InputEvent event = queue.Get(i);
        // Moves without a button are the scripts' alone.
        if (event.type == InputEvent::kMouseMove)
            continue;
        RecordEventTime(event, frame.realTime);
        DoGUIEvent(event, true, frame);
        if (event.type == InputEvent::kUsed)
            used.push_back(i);
    }
    // Highest index first, so that a removal does not shift the ones still to do: with used = {1,
    // 3}, removing 3 leaves 1 in place. The bound is tested because scripts can pop events from
    // this queue themselves.
    for (size_t i = used.size(); i-- > 0;)
        if (used[i] < queue.GetCount())
            queue.RemoveAt(used[i]);
}

void GUIManager::Repaint(const GUIFrameInput& frame)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // A repaint borrows the fields of the last input event, mouse position included; only the type
    // is its own.
    InputEvent event = m_LastInputEvent;
    event.type = InputEvent::kRepaint;
    DoGUIEvent(event, false, frame);
}

// Lowest depth first, until the event is used. The windows get at most one turn, wrapped round the
// first entry of depth 1 or more, round the last entry if all are below 1, or round the first
// entry when a window is modal. Depths {-1, 0, 1, 3} without a modal window put them round the
// third entry.
void GUIManager::DispatchInput(GUIState& state, bool hasModal)
{
    InputEvent& event = *state.currentEvent;
    bool windowsDone = false;
    for (size_t i = 0; i < m_SortedEntries.size(); ++i)
    {
        const Entry& entry = m_SortedEntries[i];
        const bool last = i + 1 == m_SortedEntries.size();
        const bool doWindows = !windowsDone && (hasModal || last || entry.depth >= 1);
        windowsDone = windowsDone || doWindows;
        if (doWindows)
            BeginWindows(state, true, !hasModal);
        // A window may have used the event on the way in.
        const bool used = event.type == InputEvent::kUsed || (entry.behaviour != nullptr && entry.behaviour->DoGUI(true));
        // Runs even when the event is already used, so that each BeginWindows above gets its
        // EndWindows.
        if (doWindows)
            EndWindows(state, !hasModal);
        if (used || event.type == InputEvent::kUsed)
            break;
    }
}

void GUIManager::RepaintEntries(GUIState& state, bool hasModal)
{
    InputEvent& event = *state.currentEvent;
    state.mouseUsed = 0;
    m_MouseUsed = false;
    BeginWindows(state, true, !hasModal);
    bool windowsDrawn = false;
    auto drawWindows = [&] {
        state.clip.Begin(event);
        EndWindows(state, !hasModal);
        state.clip.End(event);
        windowsDrawn = true;
    };
    // Back to front: the lowest depth is drawn last, on top.
    for (size_t i = m_SortedEntries.size(); i-- > 0;)
    {
        if (GUIBehaviour* behaviour = m_SortedEntries[i].behaviour)
            behaviour->DoGUI(true);
        // The windows follow the first painted entry whose neighbour in front has a depth below 1,
        // or the frontmost entry if there is none. With depths {0, 1, 2} they are drawn after 1
        // and lie under 0.
        if (!windowsDrawn && (i == 0 || m_SortedEntries[i - 1].depth < 1))
            drawWindows();
    }
    if (hasModal)
    {
        state.clip.Begin(event);
        RepaintModalWindow(state);
        state.clip.End(event);
    }
}

void GUIManager::DoGUIEvent(InputEvent& outEvent, bool isInputEvent, const GUIFrameInput& frame)
{
    GUIState& state = GetGUIState();
    if (void (*makeCurrent)() = GUIScriptHooksSlot().Table().makeMasterEventCurrent)
        makeCurrent();
    // Taken after the hook has run, because the hook may change which event is current.
    InputEvent& event = *state.currentEvent;
    event = outEvent;
    // Nothing has been moved into the state yet, so leaving here needs no hand-back, and the
    // caller's event keeps its type.
    if (m_Behaviours.IsEmpty())
    {
        m_MouseUsed = false;
        return;
    }

    // From here to the hand-back at the end there must be no return, or the names and windows
    // moved into the state would be lost.
    state.keyboardControl = m_KeyboardControl;
    state.namedControls = std::move(m_NamedControls);
    state.windows = std::move(m_Windows);
    state.focusAllowed = m_FocusAllowed ? 1 : 0;
    if (frame.cursorLocked)
        event.mousePosition = Vector2f(-10000, -10000);

    const int originalType = event.type;
    int tabDirection = 0;
    // Worked out before any script runs, because scripts can change the event's fields.
    if (originalType == kGUIKeyDown && (event.character == kTab || event.character == kBackTab))
        tabDirection = (event.modifiers & kShift) != 0 ? -1 : 1;

    // Components destroyed during the walk unlink themselves from the aside
    // list and are not visited; ones added wait for the next event.
    std::vector<GUIBehaviour*>& layoutUsers = m_LayoutUsers;
    layoutUsers.clear();
    bool usedWithoutLayout = false;
    {
        GUIBehaviourList aside;
        aside.TakeAll(m_Behaviours);
        while (GUIBehaviour* behaviour = aside.Front())
        {
            // Put back before its call, so that nothing here touches the behaviour after a DoGUI
            // that may destroy it.
            m_Behaviours.PushBack(*behaviour);
            if (behaviour->UsesGUILayout())
                layoutUsers.push_back(behaviour);
            else if (!usedWithoutLayout)
                usedWithoutLayout = behaviour->DoGUI(false);
        }
    }
    // Asked once, so that every BeginWindows and EndWindows of this dispatch gets the same answer
    // even if a script opens a modal window meanwhile.
    const bool hasModal = HasModalWindow(state);
    m_SortedEntries.clear();

    if (!layoutUsers.empty())
    {
        event.type = kGUILayout;
        BeginWindows(state, true, !hasModal);
        for (size_t i = 0; i < layoutUsers.size(); ++i)
        {
            // An earlier layout call may have destroyed a later behaviour, and
            // a behaviour may go in its own call (a script disabling itself).
            if (layoutUsers[i] == nullptr)
                continue;
            layoutUsers[i]->DoGUI(true);
            // The depth is what this call left in the state: 1 from StartGUICall unless the script
            // set another.
            if (layoutUsers[i] != nullptr)
                m_SortedEntries.push_back({state.depth, layoutUsers[i]});
        }
        state.clip.Begin(event);
        EndWindows(state, !hasModal);
        state.clip.End(event);
        // Stable, so behaviours of equal depth keep their list order.
        std::stable_sort(m_SortedEntries.begin(), m_SortedEntries.end(),
                         [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
        // An event a behaviour without layout used stays used: it reaches no
        // one else and leaves the queue.
        event.type = usedWithoutLayout ? InputEvent::kUsed : originalType;
    }

    if (isInputEvent)
    {
        state.mouseUsed = m_MouseUsed ? 1 : 0;
        if (!m_SortedEntries.empty() && event.type != InputEvent::kUsed)
            DispatchInput(state, hasModal);
        const bool used = event.type == InputEvent::kUsed;
        // A press that nobody used takes the keyboard focus away. The original type is tested
        // because event.type reads kUsed once a control has taken the event.
        if (originalType == InputEvent::kMouseDown && !used)
            state.keyboardControl = 0;
        if ((originalType == InputEvent::kMouseDown || originalType == InputEvent::kMouseUp) && used)
            state.mouseUsed = 1;
    }
    else
        RepaintEntries(state, hasModal);

    if (tabDirection != 0 && event.type != InputEvent::kUsed && !m_SortedEntries.empty())
    {
        // The records were filled while the key-down passed through the controls. A focused window
        // keeps Tab within its own controls.
        std::vector<BehaviourControlIDs*> records;
        if (GUIWindowRecord* focused = FindFocusedWindow(state))
            records.push_back(&focused->controlIDs);
        else
            for (const Entry& entry : m_SortedEntries)
                if (entry.behaviour != nullptr)
                    records.push_back(&entry.behaviour->GetControlIDs());
        state.CycleKeyboardFocus(records, tabDirection);
    }

    m_KeyboardControl = state.keyboardControl;
    m_NamedControls = std::move(state.namedControls);
    m_Windows = std::move(state.windows);
    m_FocusAllowed = state.focusAllowed != 0;
    // The windows live on to the next dispatch, but the script objects they hold are let go now.
    if (m_Windows)
        m_Windows->ReleaseScriptReferences();
    m_MouseUsed = state.mouseUsed != 0;
    outEvent.type = event.type;
}

void InitGUIManager()
{
    // A second call changes nothing, as both halves create only what is missing.
    if (g_Manager == nullptr)
        g_Manager = new GUIManager();
    InitGUIState();
}

void CleanupGUIManager()
{
    CleanupGUIState();
    // Behaviours still linked are let go without asking the manager to forget them.
    GUIManager* manager = g_Manager;
    // Must come before the delete. The list's sentinel is a GUIBehaviour too, and its destructor
    // would otherwise call ForgetBehaviour on vectors already destroyed, since m_Behaviours is
    // declared before them.
    g_Manager = nullptr;
    delete manager;
}

GUIManager* GetGUIManager() { return g_Manager; }
