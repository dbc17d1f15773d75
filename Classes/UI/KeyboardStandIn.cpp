// The on-screen keyboard's text-input stand-in and the engine's functions on it.
#include "Classes/UI/KeyboardStandIn.h"

#include <memory>

namespace
{
// Models a keyboard session purely as text and flags, with no views or notifications. Show resets
// the state and activates it, the typing calls edit the text while it is active, and Hide ends it,
// which Return on a one-line input and Cancel also go through. The engine functions forward to the
// one shared object, and the hide-input request is held beside it so that it survives from one
// session to the next.
std::unique_ptr<KeyboardDelegate> gKeyboard;
// What scripts asked for, kept until a keyboard shows.
bool gInputHiddenRequested = false;
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (gKeyboard == nullptr)
        gKeyboard = std::make_unique<KeyboardDelegate>();
    return *gKeyboard;
}

bool KeyboardDelegate::Exists() { return gKeyboard != nullptr; }

void KeyboardDelegate::Show(const KeyboardShowParam& param)
{
    if (m_Active)
        Hide();
    // Two copies: typing changes m_Text, while m_InitialText stays as opened for GetText to answer
    // after a cancel.
    m_InitialText = param.text != nullptr ? param.text : "";
    m_Text = m_InitialText;
    // A multi-line input gets no placeholder, even if one was passed.
    m_Placeholder = param.placeholder != nullptr && !param.multiline ? param.placeholder : "";
    m_KeyboardType = param.keyboardType;
    m_Multiline = param.multiline;
    m_Secure = param.secure;
    // Must follow the keyboard type's assignment, because types 4 to 6 refuse hiding.
    ShouldHideInput(gInputHiddenRequested);
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
}

void KeyboardDelegate::Hide()
{
    m_Active = false;
    m_Done = true;
}

void KeyboardDelegate::TypeText(const std::string& utf8)
{
    if (m_Active)
        m_Text += utf8;
}

// Removes the last whole UTF-8 sequence.
void KeyboardDelegate::Backspace()
{
    if (!m_Active || m_Text.empty())
        return;
    size_t end = m_Text.size() - 1;
    // Continuation bytes have the form 10xxxxxx, so the loop steps back over them to the lead
    // byte. For "a" followed by C3 A9, end starts at index 2, moves to 1, and the erase leaves
    // "a". It stops at index 0 even if no lead byte is found.
    while (end > 0 && (static_cast<unsigned char>(m_Text[end]) & 0xC0) == 0x80)
        --end;
    m_Text.erase(end);
}

void KeyboardDelegate::PressReturn()
{
    if (!m_Active)
        return;
    if (m_Multiline)
        m_Text += "\n";
    else
        Hide();
}

void KeyboardDelegate::PressCancel()
{
    if (!m_Active)
        return;
    // Hide leaves this flag alone, so a canceled session ends both done and canceled.
    m_Canceled = true;
    Hide();
}

void ShowKeyboard(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder)
{
    KeyboardShowParam param;
    param.text = text;
    param.placeholder = placeholder;
    param.keyboardType = keyboardType;
    param.autocorrection = autocorrection;
    param.multiline = multiline;
    param.secure = secure;
    param.alert = alert;
    KeyboardDelegate::Instance().Show(param);
}

void HideKeyboard()
{
    if (KeyboardDelegate::Exists())
        KeyboardDelegate::Instance().Hide();
}

void SetKeyboardText(const char* text) { KeyboardDelegate::Instance().SetText(text != nullptr ? text : ""); }

// Unlike SetKeyboardText, this does not create a keyboard: without one the text is empty.
void GetKeyboardText(std::string& out) { out = KeyboardDelegate::Exists() ? KeyboardDelegate::Instance().GetText() : ""; }

bool IsKeyboardActive() { return KeyboardDelegate::Exists() && KeyboardDelegate::Instance().IsActive(); }
bool IsKeyboardDone() { return KeyboardDelegate::Exists() && KeyboardDelegate::Instance().IsDone(); }
bool WasKeyboardCanceled() { return KeyboardDelegate::Exists() && KeyboardDelegate::Instance().WasCanceled(); }

void SetKeyboardInputHidden(bool hidden)
{
    gInputHiddenRequested = hidden;
    // An inactive keyboard needs no update, since Show applies the stored request.
    if (IsKeyboardActive())
        KeyboardDelegate::Instance().ShouldHideInput(hidden);
}

bool IsKeyboardInputHidden() { return gInputHiddenRequested; }
