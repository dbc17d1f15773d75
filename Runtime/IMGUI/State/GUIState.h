// The immediate-mode GUI's working state as far as events and the slider need
// it: the event being processed, the hot and keyboard controls, the script
// flags of GUI, and the event filter that decides which type a control sees.
#pragma once

#include "Runtime/Input/InputEvent.h"

// Kept for the process: the hot control outlives the GUI passes.
struct GUIPersistentState
{
    int hotControl = 0;
};

struct GUIState
{
    int keyboardControl = 0;
    int enabled = 1;
    int changed = 0;
    // The clip stack's flag: the mouse is inside the topmost clip rectangle.
    // There is no clip stack yet, so the whole screen counts as inside.
    bool mouseInside = true;
    // Whether a click in a scrollbar's track pages rather than jumps.
    bool usePageScrollbars = true;
    // Times a control asked for another repaint since the last pass.
    int repaintRequests = 0;
    GUIPersistentState* persistent = nullptr;
    // Never null: the state's own event until a script's event is made current.
    InputEvent* currentEvent = nullptr;

    GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Null makes the state's own event current again.
    void SetCurrentEvent(InputEvent* event);
    // The type as the current flags let it be seen.
    int GetEventType(const InputEvent& event) const;
    // The type as the control with that ID sees it, given the hot and keyboard controls.
    int GetTypeForControl(const InputEvent& event, int controlID) const;

private:
    InputEvent m_OwnEvent;
};

// Live between the GUI module's start and its clean-up.
void InitGUIState();
void CleanupGUIState();
// The state; InitGUIState must have run.
GUIState& GetGUIState();
// Null outside that time.
GUIState* FindGUIState();
