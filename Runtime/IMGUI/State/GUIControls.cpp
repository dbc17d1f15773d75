// The basic controls' event logic.
#include "Runtime/IMGUI/State/GUIControls.h"

namespace
{
constexpr uint16_t kSpace = 32;

// The right and bottom edges are outside, so a point on the border of two touching controls
// belongs to one of them.
bool Contains(const Rectf& r, Vector2f p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

void Paint(GUIState& state, const Rectf& rect, int controlID, bool on, const std::u16string& tooltip, GUIControlPainter& painter)
{
    painter.Draw(rect, DecideControlLook(state, rect, controlID, tooltip), on);
}
}

GUIControlLook DecideControlLook(GUIState& state, const Rectf& rect, int controlID, const std::u16string& tooltip)
{
    const int hot = state.persistent->hotControl;
    const bool inside = Contains(rect, state.currentEvent->mousePosition);
    GUIControlLook look;
    bool hoverForTooltip = false;
    // The control's rectangle can reach beyond the clipped area, so its hidden part must not react
    // to the mouse.
    if (inside && state.clip.IsMouseInside())
    {
        state.mouseUsed = 1;
        // While another control is held, this one shows no hover, though the mouse still counts as
        // used.
        look.hover = hot == 0 || hot == controlID;
        hoverForTooltip = true;
    }
    look.active = hot == controlID && state.enabled != 0 && inside;
    look.keyboardFocus = state.keyboardControl == controlID && state.enabled != 0 && state.focusAllowed != 0;
    if (!tooltip.empty())
    {
        // A held control keeps its tooltip even after the mouse has left it.
        if (hoverForTooltip || look.active || hot == controlID)
            state.SetMouseTooltip(tooltip);
        if (look.keyboardFocus)
            state.SetKeyboardTooltip(tooltip);
    }
    return look;
}

namespace
{
// The press-release-inside and Space handling buttons and toggles share; true when activated.
bool HandleActivation(GUIState& state, const Rectf& rect, int id, int type)
{
    InputEvent& event = *state.currentEvent;
    // A reference, so that a press is still known when the release arrives as a later event.
    int& hot = state.persistent->hotControl;
    switch (type)
    {
    case InputEvent::kMouseDown:
        if (Contains(rect, event.mousePosition))
        {
            hot = id;
            event.type = InputEvent::kUsed;
        }
        // A press only takes hold of the control; activation waits for the release.
        return false;
    case InputEvent::kMouseUp:
        if (hot != id)
            return false;
        // The hold ends wherever the mouse is released, so letting go outside cancels without
        // leaving the control hot.
        hot = 0;
        event.type = InputEvent::kUsed;
        return Contains(rect, event.mousePosition);
    case InputEvent::kMouseDrag:
        // The holder uses up the drag even outside its rectangle.
        if (hot == id)
            event.type = InputEvent::kUsed;
        return false;
    case kGUIKeyDown:
        if (event.character != kSpace || state.keyboardControl != id)
            return false;
        event.type = InputEvent::kUsed;
        return true;
    default:
        return false;
    }
}
}

bool DoButton(GUIState& state, const Rectf& rect, const std::u16string& tooltip, GUIControlPainter& painter)
{
    // The ID is asked for before the event type is looked at, so each call takes one whatever the
    // event.
    const int id = state.GetControlID(kButtonHint, 0, rect);
    const int type = state.GetTypeForControl(*state.currentEvent, id);
    if (type == InputEvent::kRepaint)
    {
        Paint(state, rect, id, false, tooltip, painter);
        return false;
    }
    // Works from the type resolved for this control, while marking the event itself as used.
    if (!HandleActivation(state, rect, id, type))
        return false;
    state.changed = 1;
    return true;
}

bool DoToggle(GUIState& state, const Rectf& rect, int id, bool value, const std::u16string& tooltip, GUIControlPainter& painter)
{
    const int type = state.GetTypeForControl(*state.currentEvent, id);
    if (type == InputEvent::kRepaint)
    {
        Paint(state, rect, id, value, tooltip, painter);
        return value;
    }
    // The toggle stores nothing: the caller must keep the returned value and pass it in next time,
    // or the flip is lost.
    if (!HandleActivation(state, rect, id, type))
        return value;
    state.changed = 1;
    return !value;
}
