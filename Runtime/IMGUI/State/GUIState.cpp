// The GUI state's event filter and its one process-wide instance.
#include "Runtime/IMGUI/State/GUIState.h"

namespace
{
GUIPersistentState* g_Persistent = nullptr;
GUIState* g_State = nullptr;
}

GUIState::GUIState() { currentEvent = &m_OwnEvent; }

void GUIState::SetCurrentEvent(InputEvent* event) { currentEvent = event != nullptr ? event : &m_OwnEvent; }

int GUIState::GetEventType(const InputEvent& event) const
{
    const int type = event.type;
    if (enabled == 0)
        return (type == InputEvent::kRepaint || type == 8 || type == InputEvent::kUsed) ? type : InputEvent::kIgnore;
    if (!mouseInside && (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == 9 || type == 10))
        return InputEvent::kIgnore;
    return type;
}

int GUIState::GetTypeForControl(const InputEvent& event, int controlID) const
{
    const int hot = persistent->hotControl;
    if (hot == 0)
        return GetEventType(event);
    const int type = event.type;
    if (type >= 4 && type <= 6)
    {
        if (enabled == 0)
            return InputEvent::kIgnore;
        return (mouseInside || controlID == hot || controlID == keyboardControl) ? type : InputEvent::kIgnore;
    }
    if (type >= 0 && type <= 3)
    {
        if (enabled == 0)
            return InputEvent::kIgnore;
        return (mouseInside || controlID == hot) ? type : InputEvent::kIgnore;
    }
    return type;
}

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
