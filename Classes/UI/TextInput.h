// The shell's text input stand-in: one-line and multi-line text editors, bars
// with Done and Cancel items, and the system keyboard, which shows for the
// editor that becomes first responder, types into it, and posts its frame in
// the keyboard notifications ("UIKeyboardDidShowNotification",
// "UIKeyboardDidChangeFrameNotification", "UIKeyboardWillHideNotification",
// the frame under "UIKeyboardFrameEndUserInfoKey" as "X Y WIDTH HEIGHT" in the
// main view's points). Its height is a setting: NORVA_KEYBOARD_HEIGHT
// "PORTRAIT,LANDSCAPE" in points (216,162 when unset).
#pragma once

#include <functional>
#include <string>
#include <vector>
#include "Classes/UI/View.h"

class TextEditor;

class TextEditorDelegate
{
public:
    virtual ~TextEditorDelegate() = default;
    // The return key of a one-line editor.
    virtual bool textFieldShouldReturn(TextEditor& editor) = 0;
};

// Bar items of the system kinds used here.
enum BarButtonSystemItem
{
    kBarButtonDone = 0,
    kBarButtonCancel = 1,
    kBarButtonCustomView = -1, // holds a view (the one-line editor)
};

struct BarButtonItem
{
    int systemItem = kBarButtonDone;
    std::function<void()> action;
};

class Toolbar : public View
{
public:
    Toolbar(float width, float height)
        : View(width, height)
    {
    }
    std::vector<BarButtonItem>& items() { return m_Items; }
    // Runs the action of the first item of that kind; false when there is none.
    bool press(int systemItem);

private:
    std::vector<BarButtonItem> m_Items;
};

class TextEditor : public View
{
public:
    TextEditor(float width, float height, bool multiline)
        : View(width, height)
        , m_Multiline(multiline)
    {
    }
    ~TextEditor() override;

    bool multiline() const { return m_Multiline; }
    const std::string& text() const { return m_Text; }
    void setText(const std::string& text) { m_Text = text; }
    const std::string& placeholder() const { return m_Placeholder; }
    void setPlaceholder(const std::string& text) { m_Placeholder = text; }
    int keyboardType = 0;
    int autocorrectionType = 0; // 0 default, 1 none
    bool secureTextEntry = false;
    int keyboardAppearance = 0; // 0 default, 1 alert
    int returnKeyType = 0;      // 0 default, 9 done
    // The bar shown above the keyboard while this editor is first responder.
    Toolbar* inputAccessoryView = nullptr;
    TextEditorDelegate* delegate = nullptr;

    // Becoming first responder shows the keyboard for this editor.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // Replaces the selection (all of the text after selectAll, else the caret's end).
    void insertText(const std::string& utf8);
    void selectAll() { m_AllSelected = true; }

private:
    bool m_Multiline;
    std::string m_Text, m_Placeholder;
    bool m_AllSelected = false;
};

// The one system keyboard. Main thread.
namespace SystemKeyboard
{
// The editor the keyboard types into, or null while it is hidden.
TextEditor* FirstResponder();
// The main view whose bottom edge the keyboard sits on (its points); null: none.
void SetHostView(View* view);
// The keyboard's frame in the host view, zero while it is hidden.
void GetFrame(float& x, float& y, float& width, float& height);
// What the user does on the keyboard and its bar; false when no editor listens.
bool Type(const std::string& utf8);
bool PressReturn();
bool PressBarItem(int systemItem);
}
