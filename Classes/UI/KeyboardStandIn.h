// The on-screen keyboard: one stand-in for the platform's text field (or text
// view, for multi-line input) shown above its keyboard, with the flags the
// engine polls every frame, and the plain functions that are the engine's
// whole interface to it. The user's side (typing, backspace, Return, Cancel)
// is driven by tests and scripted input. Main thread only.
#pragma once

#include <string>

struct KeyboardShowParam
{
    const char* text = nullptr; // may be null: an empty field
    const char* placeholder = "";
    int keyboardType = 0;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

class KeyboardDelegate
{
public:
    // The one keyboard, made on first use.
    static KeyboardDelegate& Instance();
    static bool Exists();

    void Show(const KeyboardShowParam& param);
    void Hide();

    // After a cancel, the text the keyboard was opened with.
    const std::string& GetText() const { return m_Canceled ? m_InitialText : m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    // The number and phone pads (4, 5, 6) keep their editing bar.
    void ShouldHideInput(bool hide) { m_InputHidden = hide && (m_KeyboardType <= 3 || m_KeyboardType == 7); }

    bool IsActive() const { return m_Active; }
    bool IsDone() const { return m_Done; }
    bool WasCanceled() const { return m_Canceled; }
    bool IsInputHidden() const { return m_InputHidden; }
    bool IsMultiline() const { return m_Multiline; }
    bool IsSecure() const { return m_Secure; }
    int GetKeyboardType() const { return m_KeyboardType; }
    const std::string& GetPlaceholder() const { return m_Placeholder; }

    // The user's side, each doing nothing while the keyboard is not up.
    void TypeText(const std::string& utf8);
    void Backspace();
    // Ends a one-line input; a multi-line one takes a line break.
    void PressReturn();
    void PressCancel();

private:
    std::string m_Text;
    std::string m_InitialText;
    std::string m_Placeholder;
    int m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_Secure = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
};

void ShowKeyboard(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder);
void HideKeyboard();
void SetKeyboardText(const char* text);
void GetKeyboardText(std::string& out);
bool IsKeyboardActive();
bool IsKeyboardDone();
bool WasKeyboardCanceled();
void SetKeyboardInputHidden(bool hidden);
bool IsKeyboardInputHidden();
