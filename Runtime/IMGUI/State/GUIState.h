// The immediate-mode GUI's working state: the event being processed, the hot
// and keyboard controls, the script flags and colours of GUI, the control-ID
// records that keep a control's ID from one event to the next, Tab focus
// cycling, named controls, and the event filter that decides which type a
// control sees.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/IMGUI/State/GUIClipStack.h"
#include "Runtime/Input/InputEvent.h"

class GUIWindowList;

// The event types the GUI adds to the input event's own.
enum GUIEventType : int
{
    kGUIKeyDown = 4,
    kGUIKeyUp = 5,
    kGUIScrollWheel = 6,
    kGUILayout = 8,
};

// Kept for the process: IDs are never reused and the hot control outlives the GUI passes.
struct GUIPersistentState
{
    int nextControlID = 1;
    int hotControl = 0;
    // Styles draw their hover look only while this is set.
    bool allowHover = true;
};

struct ControlIDEntry
{
    int hint = 0;
    int id = 0;
    uint8_t focusType = 0; // 1 keyboard-focusable, else 0
    Rectf rect = Rectf(-1, -1, -1, -1);
};

// One per script component with a GUI call (and one per GUI window): the IDs it
// was handed, in order of request, and what one key-down saw of the focusable ones.
struct BehaviourControlIDs
{
    enum FocusCycle
    {
        kBeforeKeyboardControl = 1,
        kAtKeyboardControl = 2,
        kAfterKeyboardControl = 3,
    };

    int focusCycleState = kBeforeKeyboardControl;
    int firstFocusable = -1;
    int lastFocusable = -1;
    int previousFocusable = -1;
    int nextFocusable = -1;
    bool hasKeyboardControl = false;
    std::vector<ControlIDEntry> entries;
    int cursor = 0;

    // At the start of each call: the entries stay, the read position and focus fields go.
    void Reset();
};

struct NamedControl
{
    int controlID;
    int windowID; // -1 outside windows
};
using NamedControlMap = std::map<std::string, NamedControl>;

struct GUIState
{
    int keyboardControl = 0;
    std::unique_ptr<NamedControlMap> namedControls;
    // Moved in from the GUI manager for one dispatch; null otherwise.
    std::unique_ptr<GUIWindowList> windows;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf backgroundColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf contentColor = ColorRGBAf(1, 1, 1, 1);
    int enabled = 1;
    int changed = 0;
    int depth = 0;
    int focusAllowed = 1;
    std::unique_ptr<std::string> nextControlName;
    std::unique_ptr<std::u16string> mouseTooltip;
    std::unique_ptr<std::u16string> keyboardTooltip;
    BehaviourControlIDs* controlIDs = nullptr;
    GUIClipStack clip;
    int mouseUsed = 0;
    // Whether a click in a scrollbar's track pages rather than jumps.
    bool usePageScrollbars = true;
    // Times a control asked for another repaint since the last pass.
    int repaintRequests = 0;
    int guiCallDepth = 0;
    GUIPersistentState* persistent = nullptr;
    // Never null: the state's own event until a script's event is made current.
    InputEvent* currentEvent = nullptr;

    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Null makes the state's own event current again.
    void SetCurrentEvent(InputEvent* event);
    // The type as the current flags let it be seen.
    int GetEventType(const InputEvent& event) const;
    // The type as the control with that ID sees it, given the hot and keyboard controls.
    int GetTypeForControl(const InputEvent& event, int controlID) const;

    // Around one script GUI call; the record is the caller's and outlives the call.
    void StartGUICall(BehaviourControlIDs& record);
    void FinishGUICall();

    // The same ID for the same hint at the same place among the call's requests;
    // -1 while the event is used. The rectangle form remembers where a focusable control sits.
    int GetControlID(int hint, int focusType);
    int GetControlID(int hint, int focusType, const Rectf& rect);
    int GetPermanentControlID() { return persistent->nextControlID++; }

    // Moves keyboardControl one focusable control forward (+1) or back (-1) over
    // the records of one key-down, wrapping from the last record to the first.
    void CycleKeyboardFocus(const std::vector<BehaviourControlIDs*>& records, int direction);

    void SetNextControlName(const std::string& name);
    // "" when no named control has keyboard focus.
    std::string GetNameOfFocusedControl() const;
    // Focuses the named control; an unknown name clears keyboard focus.
    void FocusControl(const std::string& name);

    void SetMouseTooltip(const std::u16string& text);
    void SetKeyboardTooltip(const std::u16string& text);

private:
    int RecordControlID(int hint, int focusType, const Rectf* rect);

    InputEvent m_OwnEvent;
};

// Live between the GUI module's start and its clean-up.
void InitGUIState();
void CleanupGUIState();
// The state; InitGUIState must have run.
GUIState& GetGUIState();
// Null outside that time.
GUIState* FindGUIState();
