// The on-screen keyboard the engine opens for scripts: one KeyboardDelegate
// shows the system keyboard for a one-line field (on a bar with Done and
// Cancel) or a multi-line text view (with that bar above the keyboard), follows
// the keyboard's frame, can hide the editing bar, and keeps the flags the engine
// polls each frame. The plain functions below are the engine's whole interface.
#pragma once

#include <string>
#include "Classes/UI/TextInput.h"

struct Notification;

struct KeyboardShowParam
{
    const char* text = nullptr; // null: empty
    const char* placeholder = nullptr;
    int keyboardType = 0;       // 0..7
    int autocorrectionType = 0; // 0 default, 1 none
    int keyboardAppearance = 0; // 0 default, 1 alert
    bool multiline = false;
    bool secure = false;
};

struct KeyboardRect
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

class KeyboardDelegate : public TextEditorDelegate
{
public:
    // Makes the one keyboard (the launch does); a second call is an assertion failure.
    static void Initialize();
    // The keyboard, made on first use.
    static KeyboardDelegate* Instance();
    static bool Exists();
    // Around an interface rotation, for an active keyboard only.
    static void StartReorientation();
    static void FinishReorientation();
    // Forgets the keyboard (tests and process end).
    static void Destroy();

    KeyboardDelegate();
    ~KeyboardDelegate() override;

    void show(const KeyboardShowParam& param);
    void showUI();
    void hide();
    void updateInputHidden();
    void positionInput(const KeyboardRect& keyboard, float x, float y);
    KeyboardRect queryArea() const;
    std::string getText() const;
    void setText(const std::string& text);
    void shouldHideInput(bool hide);
    bool isInputViewStillEditing() const;
    bool active() const { return _active; }
    bool done() const { return _done; }
    bool canceled() const { return _canceled; }
    const KeyboardRect& area() const { return _area; }

    bool textFieldShouldReturn(TextEditor& editor) override;
    void textInputDone();
    void textInputCancel();

    // The views, for the shell's touch routing and tests.
    TextEditor* textView() { return &m_TextView; }
    TextEditor* textField() { return &m_TextField; }
    Toolbar* viewToolbar() { return &m_ViewToolbar; }
    Toolbar* fieldToolbar() { return &m_FieldToolbar; }
    View* editView() const { return m_EditView; }

private:
    void keyboardDidShow(const Notification& notification);
    void keyboardWillHide(const Notification* notification);
    void keyboardDidChangeFrame(const Notification& notification);
    void setTextWorkaround(TextEditor& editor, const std::string& text);

    TextEditor m_TextView;
    TextEditor m_TextField;
    TextEditor* m_InputView = nullptr;
    View* m_EditView = nullptr;
    Toolbar m_ViewToolbar;
    Toolbar m_FieldToolbar;
    KeyboardRect _area;
    std::string initialText;
    int keyboardType = 0;
    bool multiline = false;
    bool rotating = false;
    bool _inputHidden = false;
    bool _active = false;
    bool _done = false;
    bool _canceled = false;
};

// The engine's calls. Showing maps autocorrection on to type 0 and off to 1,
// alert to appearance 1; the queries answer false and a zero area without a keyboard.
void ShowKeyboard(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder);
void HideKeyboard();
void SetKeyboardText(const char* text);
void GetKeyboardText(std::string& out);
bool IsKeyboardActive();
bool IsKeyboardDone();
bool WasKeyboardCanceled();
// Stored as asked; applied at once while the keyboard is active, else at the next show.
void SetKeyboardInputHidden(bool hidden);
bool IsKeyboardInputHidden();
// In the main display's rendering pixels: x 0, the top edge from the top of the view.
void GetKeyboardArea(float& x, float& y, float& width, float& height);
