// The event logic of the basic controls, apart from how they look: which look
// a control shows (hover, active, keyboard focus) and when a button fires or a
// toggle flips. The drawing side passes in what draws the control.
#pragma once

#include <string>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/IMGUI/State/GUIState.h"

// The look of a control as its state decides it, for one repaint.
struct GUIControlLook
{
    bool hover = false;
    bool active = false;
    bool keyboardFocus = false;
};

// Draws one control in the look given; the drawing side implements it.
class GUIControlPainter
{
public:
    virtual ~GUIControlPainter() = default;
    virtual void Draw(const Rectf& rect, const GUIControlLook& look, bool on) = 0;
};

// Decides the look from the mouse, the hot, keyboard and focus state, marks the
// mouse used when it is over the control, and sets the tooltips the content carries.
GUIControlLook DecideControlLook(GUIState& state, const Rectf& rect, int controlID, const std::u16string& tooltip);

// A push button: fires on a release inside after a press inside, or on Space while focused.
bool DoButton(GUIState& state, const Rectf& rect, const std::u16string& tooltip, GUIControlPainter& painter);
// A toggle: flips on a click inside, or on Space while focused; answers the new value.
bool DoToggle(GUIState& state, const Rectf& rect, int controlID, bool value, const std::u16string& tooltip,
              GUIControlPainter& painter);

// A text field of a script content ("m_Text", "m_Tooltip"); empty for a null content.
std::u16string GUIContentString(void* content, const char* fieldName);

// The hint every button asks its ID with.
constexpr int kButtonHint = 2001146706;
