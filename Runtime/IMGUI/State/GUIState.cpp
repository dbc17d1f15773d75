// The GUI state's control IDs, focus cycling, named controls and event filter,
// and its one process-wide instance.
#include "Runtime/IMGUI/State/GUIState.h"
#include "Runtime/IMGUI/State/GUIClipHooks.h"
#include "Runtime/IMGUI/State/GUIWindows.h"

// Hands out control IDs that stay the same from event to event while the controls are requested in
// the same order, and builds keyboard focus, Tab cycling, named controls and the event filter on
// them. StartGUICall points controlIDs at the caller's record, each ID request moves a cursor
// through that record, and FinishGUICall lets go of it. What a key-down leaves in the records is
// read afterwards by CycleKeyboardFocus. The ID counter and the hot control sit in a separate
// persistent part that clean-up does not delete.
NORVA_DEFINE_HOOK_SLOT(GUIClipHooksSlot, GUIClipHooks, "GUIClipHooks", "guidrawing")

namespace
{
// Survives CleanupGUIState, so a later InitGUIState goes on counting IDs from where the last one
// stopped.
GUIPersistentState* g_Persistent = nullptr;
GUIState* g_State = nullptr;
}

// persistent is still null here. InitGUIState sets it right after construction, before an ID can
// be asked for.
GUIState::GUIState() { currentEvent = &m_OwnEvent; }

GUIState::~GUIState() = default;

void GUIState::SetCurrentEvent(InputEvent* event) { currentEvent = event != nullptr ? event : &m_OwnEvent; }

int GUIState::GetEventType(const InputEvent& event) const
{
    const int type = event.type;
    // A disabled GUI is still laid out and painted, and a used event stays used; anything else is
    // hidden.
    if (enabled == 0)
        return (type == InputEvent::kRepaint || type == kGUILayout || type == InputEvent::kUsed) ? type : InputEvent::kIgnore;
    // Only these types depend on the mouse being inside the clip. A key-down, type 4, comes
    // through wherever the mouse is.
    if (!clip.IsMouseInside() && (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == 9 || type == 10))
        return InputEvent::kIgnore;
    return type;
}

int GUIState::GetTypeForControl(const InputEvent& event, int controlID) const
{
    const int hot = persistent->hotControl;
    if (hot == 0)
        return GetEventType(event);
    const int type = event.type;
    // Key-down, key-up and scroll: with the mouse outside the clip, only the hot control and the
    // one with keyboard focus see them.
    if (type >= 4 && type <= 6)
    {
        if (enabled == 0)
            return InputEvent::kIgnore;
        return (clip.IsMouseInside() || controlID == hot || controlID == keyboardControl) ? type : InputEvent::kIgnore;
    }
    // Here keyboard focus does not help. With control 7 hot and the mouse outside the clip, 7 sees
    // the type and 8 gets kIgnore, even if 8 has the focus.
    if (type >= 0 && type <= 3)
    {
        if (enabled == 0)
            return InputEvent::kIgnore;
        return (clip.IsMouseInside() || controlID == hot) ? type : InputEvent::kIgnore;
    }
    return type;
}

void BehaviourControlIDs::Reset()
{
    focusCycleState = kBeforeKeyboardControl;
    // -1 means that no such control was seen, which CycleKeyboardFocus tests for.
    firstFocusable = lastFocusable = previousFocusable = nextFocusable = -1;
    hasKeyboardControl = false;
    cursor = 0;
}

void GUIState::StartGUICall(BehaviourControlIDs& record)
{
    controlIDs = &record;
    // Each call starts from the same colours, flags and depth, so one script's changes do not
    // carry over into the next.
    color = backgroundColor = contentColor = ColorRGBAf(1, 1, 1, 1);
    enabled = 1;
    changed = 0;
    depth = 1;
    record.Reset();
    ++guiCallDepth;
}

void GUIState::FinishGUICall()
{
    // A name that no control claimed ends with the call, and so do the tooltips.
    nextControlName.reset();
    mouseTooltip.reset();
    keyboardTooltip.reset();
    controlIDs = nullptr;
    --guiCallDepth;
}

int GUIState::GetControlID(int hint, int focusType) { return RecordControlID(hint, focusType, nullptr); }

int GUIState::GetControlID(int hint, int focusType, const Rectf& rect) { return RecordControlID(hint, focusType, &rect); }

int GUIState::RecordControlID(int hint, int focusType, const Rectf* rect)
{
    // Outside a GUI call there is no record to match against, so each request gets a fresh ID.
    if (controlIDs == nullptr)
        return GetPermanentControlID();
    // Types 0 and 2 cannot take keyboard focus; 1 and anything above 2 can.
    const bool keyboard = focusType == 1 || focusType > 2;
    int id = -1;
    if (currentEvent->type != InputEvent::kUsed)
    {
        BehaviourControlIDs& record = *controlIDs;
        int found = -1;
        // Searches forward only, passing over controls not requested this time. With entries A, B,
        // C and requests A then C, A moves the cursor to 1 and C moves it to 3; a request for B
        // after that gets a new ID.
        for (int i = record.cursor; i < (int)record.entries.size(); ++i)
            if (record.entries[i].hint == hint)
            {
                found = i;
                break;
            }
        if (found >= 0)
            record.cursor = found + 1;
        if (found >= 0 && record.entries[found].id != 0)
            id = record.entries[found].id;
        else
        {
            id = GetPermanentControlID();
            record.entries.push_back({hint, id, uint8_t(keyboard ? 1 : 0), Rectf(-1, -1, -1, -1)});
            // The cursor jumps past all older entries. With entries A, B and requests X then A,
            // both get new IDs, and the next call with the same requests finds both again.
            record.cursor = (int)record.entries.size();
        }

        const int type = currentEvent->type;
        // Notes the neighbours of the focused control for Tab. IDs 5, 6, 7 with 6 focused give
        // first 5, previous 5, next 7 and last 7. Controls requested while the GUI is disabled are
        // left out, so Tab skips them.
        if (type == kGUIKeyDown && enabled == 1 && keyboard)
        {
            if (record.focusCycleState == BehaviourControlIDs::kAtKeyboardControl)
            {
                record.nextFocusable = id;
                record.focusCycleState = BehaviourControlIDs::kAfterKeyboardControl;
            }
            else if (record.focusCycleState == BehaviourControlIDs::kBeforeKeyboardControl)
            {
                if (record.firstFocusable == -1)
                    record.firstFocusable = id;
                if (id == keyboardControl)
                {
                    record.focusCycleState = BehaviourControlIDs::kAtKeyboardControl;
                    record.hasKeyboardControl = true;
                }
                else
                    record.previousFocusable = id;
            }
            record.lastFocusable = id;
        }
        // Positions are not settled during layout, so no rectangle is taken then. Both branches
        // above leave the cursor one past the entry in use.
        if (rect != nullptr && type != kGUILayout && type != InputEvent::kUsed && keyboard)
            record.entries[record.cursor - 1].rect = *rect;
    }
    // A passive control takes no name; the name waits for the next one.
    if (focusType != 2 && nextControlName)
    {
        if (!namedControls)
            namedControls = std::make_unique<NamedControlMap>();
        const int windowID = windows && windows->currentWindow ? windows->currentWindow->id : -1;
        (*namedControls)[*nextControlName] = NamedControl{id, windowID};
        nextControlName.reset();
    }
    return id;
}

void GUIState::CycleKeyboardFocus(const std::vector<BehaviourControlIDs*>& records, int direction)
{
    const int n = (int)records.size();
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
        if (records[i]->hasKeyboardControl)
            at = i;
    int result = 0;
    // Keeps the divisions by n below from running with zero. The result stays 0, which clears the
    // focus.
    if (n == 0)
        ;
    else if (direction > 0)
    {
        if (at >= 0 && records[at]->nextFocusable != -1)
            result = records[at]->nextFocusable;
        else
            for (int step = 0, i = at >= 0 ? (at + 1) % n : 0; step < n; ++step, i = (i + 1) % n)
                if (records[i]->firstFocusable != -1)
                {
                    result = records[i]->firstFocusable;
                    break;
                }
    }
    else
    {
        if (at >= 0 && records[at]->previousFocusable != -1)
            result = records[at]->previousFocusable;
        else
            for (int step = 0, i = at >= 0 ? (at - 1 + n) % n : n - 1; step < n; ++step, i = (i - 1 + n) % n)
                if (records[i]->lastFocusable != -1)
                {
                    result = records[i]->lastFocusable;
                    break;
                }
    }
    keyboardControl = result;
}

void GUIState::SetNextControlName(const std::string& name) { nextControlName = std::make_unique<std::string>(name); }

std::string GUIState::GetNameOfFocusedControl() const
{
    if (namedControls)
        for (const auto& [name, control] : *namedControls)
            if (control.controlID == keyboardControl)
                return name;
    return std::string();
}

void GUIState::FocusControl(const std::string& name)
{
    if (namedControls)
        if (auto found = namedControls->find(name); found != namedControls->end())
        {
            // The window recorded with the name is focused too, so that keyboard and window focus
            // move together; an unknown name clears both.
            keyboardControl = found->second.controlID;
            FocusWindow(*this, found->second.windowID);
            return;
        }
    keyboardControl = 0;
    FocusWindow(*this, -1);
}

void GUIState::SetMouseTooltip(const std::u16string& text) { mouseTooltip = std::make_unique<std::u16string>(text); }

void GUIState::SetKeyboardTooltip(const std::u16string& text) { keyboardTooltip = std::make_unique<std::u16string>(text); }

void InitGUIState()
{
    if (g_Persistent == nullptr)
        g_Persistent = new GUIPersistentState();
    if (g_State == nullptr)
    {
        g_State = new GUIState();
        g_State->persistent = g_Persistent;
    }
}

void CleanupGUIState()
{
    delete g_State;
    g_State = nullptr;
}

GUIState& GetGUIState() { return *g_State; }

GUIState* FindGUIState() { return g_State; }
