// Text editors, their bars and the system keyboard of the shell.
#include "Classes/UI/TextInput.h"

#include <cstdio>
#include <cstdlib>
#include "Platform/App/NotificationCenter.h"

namespace
{
// Not owned. The editor's destructor clears it, so it does not outlive the editor.
TextEditor* s_FirstResponder = nullptr;
View* s_HostView = nullptr;
bool s_Shown = false;

// Points; the setting is read once.
void KeyboardHeights(float& portrait, float& landscape)
{
    static float s_Portrait = 0.0f, s_Landscape = 0.0f;
    // Zero means not read yet; both defaults are positive, so this block runs once.
    if (s_Portrait <= 0.0f)
    {
        s_Portrait = 216.0f;
        s_Landscape = 162.0f;
        float p = 0.0f, l = 0.0f;
        const char* setting = std::getenv("NORVA_KEYBOARD_HEIGHT");
        // Both numbers must parse and lie between 0 and 4096, exclusive, or both defaults stay.
        // "300" alone yields one value and is ignored.
        if (setting != nullptr && std::sscanf(setting, "%f,%f", &p, &l) == 2 && p > 0.0f && l > 0.0f && p < 4096.0f &&
            l < 4096.0f)
        {
            s_Portrait = p;
            s_Landscape = l;
        }
    }
    portrait = s_Portrait;
    landscape = s_Landscape;
}

// On screen, the keyboard ends at the host's bottom edge; off screen, it starts there. For a 375
// by 667 host and a height of 216, y is 451 or 667. A square host uses the portrait height, and no
// host gives an all-zero frame.
void FrameAt(bool onScreen, float& x, float& y, float& width, float& height)
{
    x = y = width = height = 0.0f;
    if (s_HostView == nullptr)
        return;
    float portrait = 0.0f, landscape = 0.0f;
    KeyboardHeights(portrait, landscape);
    width = s_HostView->width();
    height = s_HostView->width() > s_HostView->height() ? landscape : portrait;
    y = onScreen ? s_HostView->height() - height : s_HostView->height();
}

void PostKeyboard(const char* name, bool onScreen)
{
    float x, y, width, height;
    FrameAt(onScreen, x, y, width, height);
    char frame[96];
    std::snprintf(frame, sizeof(frame), "%g %g %g %g", x, y, width, height);
    NotificationCenter::Default().Post(name, nullptr, {{"UIKeyboardFrameEndUserInfoKey", frame}});
}
}

bool Toolbar::press(int systemItem)
{
    // An item of the right kind without an action is passed over, so a later one can still answer.
    for (const BarButtonItem& item : m_Items)
        if (item.systemItem == systemItem && item.action)
        {
            // The action may change the bar.
            std::function<void()> action = item.action;
            // Works on a copy, since changing the item list could destroy the function while it
            // runs. Returning right after also avoids using the loop's iterator again.
            action();
            return true;
        }
    return false;
}

TextEditor::~TextEditor()
{
    // Only the editor holding the keyboard clears the state, and no hide notification is posted.
    if (s_FirstResponder == this)
    {
        s_FirstResponder = nullptr;
        s_Shown = false;
    }
}

// Takes the keyboard over from any other editor by replacing the pointer. The state is set before
// posting, so observers that ask for the frame or the first responder get the new answers.
bool TextEditor::becomeFirstResponder()
{
    s_FirstResponder = this;
    s_Shown = true;
    PostKeyboard("UIKeyboardDidShowNotification", true);
    return true;
}

bool TextEditor::resignFirstResponder()
{
    // An editor that does not hold the keyboard must not hide it for the one that does.
    if (s_FirstResponder != this)
        return false;
    // The editor has let go by the time the keyboard says it goes.
    s_FirstResponder = nullptr;
    s_Shown = false;
    PostKeyboard("UIKeyboardWillHideNotification", false);
    return true;
}

bool TextEditor::isFirstResponder() const { return s_FirstResponder == this; }

void TextEditor::insertText(const std::string& utf8)
{
    // The selection lasts for one insertion: with "abc" selected, typing "x" and then "y" leaves
    // "xy".
    if (m_AllSelected)
        m_Text.clear();
    m_AllSelected = false;
    m_Text += utf8;
}

namespace SystemKeyboard
{
TextEditor* FirstResponder() { return s_FirstResponder; }

void SetHostView(View* view) { s_HostView = view; }

void GetFrame(float& x, float& y, float& width, float& height)
{
    if (s_Shown)
        FrameAt(true, x, y, width, height);
    else
        x = y = width = height = 0.0f;
}

bool Type(const std::string& utf8)
{
    if (s_FirstResponder == nullptr)
        return false;
    s_FirstResponder->insertText(utf8);
    return true;
}

bool PressReturn()
{
    TextEditor* editor = s_FirstResponder;
    if (editor == nullptr)
        return false;
    // A multi-line editor takes return as text, a one-line editor asks its delegate. The result
    // only says that an editor was listening, not what the delegate answered.
    if (editor->multiline())
        editor->insertText("\n");
    else if (editor->delegate != nullptr)
        editor->delegate->textFieldShouldReturn(*editor);
    return true;
}

bool PressBarItem(int systemItem)
{
    TextEditor* editor = s_FirstResponder;
    if (editor == nullptr)
        return false;
    // A visible accessory bar has the final say, even when it lacks the item. Otherwise the
    // editor's parent is tried, if it is a visible toolbar.
    if (editor->inputAccessoryView != nullptr && !editor->inputAccessoryView->hidden())
        return editor->inputAccessoryView->press(systemItem);
    Toolbar* bar = dynamic_cast<Toolbar*>(editor->superview());
    return bar != nullptr && !bar->hidden() && bar->press(systemItem);
}
}
