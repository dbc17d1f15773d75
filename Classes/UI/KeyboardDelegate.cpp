// The on-screen keyboard's delegate and the engine's keyboard functions.
#include "Classes/UI/KeyboardDelegate.h"

#include <algorithm>
#include <cstdio>
#include "Classes/DeviceSettings.h"
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/App/NotificationCenter.h"
#include "Platform/App/RunLoop.h"
#include "Runtime/Input/TouchInput.h"

namespace
{
// Runs one text-entry session at a time on a single shared keyboard object. A show request is
// copied into one of two editors and its views go on screen a run loop turn later; from then on
// the system's keyboard notifications drive the position, the visibility and the active flag.
// Done, Cancel and Return all end in hide, and the engine functions at the bottom read the
// resulting flags, text and area. The hide-input request lives outside the object, so it can be
// set before a keyboard exists and carries over from one session to the next until Destroy.
KeyboardDelegate* s_Keyboard = nullptr;
bool s_InputHiddenRequested = false;
// True while updateInputHidden still has a new request to take over; otherwise it keeps the state
// already worked out.
bool s_InputHiddenChanged = false;

// The notification's end frame, in the engine view's points (the shell's window is the view).
bool EndFrame(const Notification& notification, KeyboardRect& rect)
{
    auto found = notification.userInfo.find("UIKeyboardFrameEndUserInfoKey");
    // Succeeds only with all four numbers. A shorter string may leave rect partly filled, so
    // callers drop it on false.
    return found != notification.userInfo.end() &&
           std::sscanf(found->second.c_str(), "%f %f %f %f", &rect.x, &rect.y, &rect.width, &rect.height) == 4;
}

// Without a view the height is 0, and keyboardDidChangeFrame then takes a frame with y of 0 or
// more as off the screen.
float EngineViewHeight()
{
    const NorvaView* view = GetNorvaView();
    return view != nullptr ? view->height() : 0.0f;
}
}

// Instance makes the object too, so this has to run before the first call that goes through
// Instance.
void KeyboardDelegate::Initialize()
{
    if (s_Keyboard != nullptr)
        ShellAssertionFailed("[KeyboardDelegate Initialize] called after creating keyboard", "Classes/UI/KeyboardDelegate", 74);
    s_Keyboard = new KeyboardDelegate();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (s_Keyboard == nullptr)
        s_Keyboard = new KeyboardDelegate();
    return s_Keyboard;
}

bool KeyboardDelegate::Exists() { return s_Keyboard != nullptr; }

void KeyboardDelegate::StartReorientation()
{
    if (s_Keyboard != nullptr && s_Keyboard->_active)
        s_Keyboard->rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Keyboard == nullptr || !s_Keyboard->_active)
        return;
    // Cleared before the focus changes below, so that a keyboard notification they bring can set
    // the bar's visibility again through updateInputHidden.
    s_Keyboard->rotating = false;
    if (TextEditor* editor = s_Keyboard->m_InputView)
    {
        editor->resignFirstResponder();
        editor->becomeFirstResponder();
    }
}

void KeyboardDelegate::Destroy()
{
    delete s_Keyboard;
    s_Keyboard = nullptr;
    // The hide request is not part of the object, so it is reset here by hand; otherwise the next
    // keyboard would inherit it.
    s_InputHiddenRequested = s_InputHiddenChanged = false;
}

KeyboardDelegate::KeyboardDelegate()
    : m_TextView(480.0f, 480.0f, true)
    , m_TextField(120.0f, 30.0f, false)
    , m_ViewToolbar(320.0f, 48.0f)
    , m_FieldToolbar(320.0f, 48.0f)
{
    // The pointer is assigned only after the constructor returns, so it is still null here while
    // the first object is being built.
    if (s_Keyboard != nullptr)
        ShellAssertionFailed("You can have only one instance of KeyboardDelegate", "Classes/UI/KeyboardDelegate", 92);
    m_TextView.setHidden(true);
    m_TextView.inputAccessoryView = &m_ViewToolbar;
    m_ViewToolbar.items() = {{kBarButtonDone, [this] { textInputDone(); }}, {kBarButtonCancel, [this] { textInputCancel(); }}};
    m_FieldToolbar.setHidden(true);
    m_FieldToolbar.addSubview(&m_TextField);
    m_FieldToolbar.items() = {{kBarButtonCustomView, nullptr},
                              {kBarButtonDone, [this] { textInputDone(); }},
                              {kBarButtonCancel, [this] { textInputCancel(); }}};
    m_TextView.delegate = this;
    m_TextField.delegate = this;
    RegisterOverlayView(&m_FieldToolbar, 0);
    NotificationCenter& center = NotificationCenter::Default();
    // The handlers capture this object, which is also passed as the observer's owner, so the
    // destructor can drop all three with one RemoveObserversOf call.
    center.AddObserver(
        "UIKeyboardDidShowNotification", nullptr, [this](const Notification& n) { keyboardDidShow(n); }, this);
    center.AddObserver(
        "UIKeyboardWillHideNotification", nullptr, [this](const Notification& n) { keyboardWillHide(&n); }, this);
    center.AddObserver(
        "UIKeyboardDidChangeFrameNotification", nullptr, [this](const Notification& n) { keyboardDidChangeFrame(n); }, this);
}

KeyboardDelegate::~KeyboardDelegate()
{
    // The engine view may be gone already.
    SystemKeyboard::SetHostView(nullptr);
    // Dropped before the editor gives up the focus, so that a hide notification caused by that
    // cannot call back into an object being destroyed.
    NotificationCenter::Default().RemoveObserversOf(this);
    UnregisterOverlayView(&m_FieldToolbar);
    if (m_InputView != nullptr)
        m_InputView->resignFirstResponder();
    // Both views are members of this object, so they must leave their parents before their storage
    // goes.
    m_TextView.removeFromSuperview();
    m_FieldToolbar.removeFromSuperview();
}

void KeyboardDelegate::show(const KeyboardShowParam& param)
{
    // Closes the running session while m_InputView and m_EditView still point at its views; below
    // they may switch to the other editor.
    if (_active)
        hide();
    // Kept as its own copy because getText returns it after a cancel, long after the caller's
    // pointer may have gone.
    initialText = param.text != nullptr ? param.text : "";
    multiline = param.multiline;
    keyboardType = param.keyboardType;
    TextEditor& editor = multiline ? m_TextView : m_TextField;
    if (!multiline)
        editor.setPlaceholder(param.placeholder != nullptr ? param.placeholder : "");
    editor.setText(initialText);
    editor.keyboardType = param.keyboardType;
    editor.autocorrectionType = param.autocorrectionType;
    editor.secureTextEntry = param.secure;
    editor.keyboardAppearance = param.keyboardAppearance;
    // m_InputView holds the text and the focus, m_EditView is what is added, moved and hidden. For
    // multi-line input both are the text view; a one-line field sits inside its bar, so there the
    // bar is the edit view.
    m_InputView = &editor;
    m_EditView = multiline ? static_cast<View*>(&m_TextView) : static_cast<View*>(&m_FieldToolbar);
    // Depends on keyboardType, so it has to follow that assignment.
    shouldHideInput(s_InputHiddenRequested);
    _done = _canceled = false;
    _active = true;
    // The views go on screen at the run loop's next turn.
    RunLoop::Main().PerformOnNextTurn([this] { showUI(); });
}

// The edit view is added before the editor asks for the focus, since in UIKit an editor outside a
// view hierarchy cannot become first responder. It may still be hidden here: positionInput reveals
// it once the keyboard's frame is known.
void KeyboardDelegate::showUI()
{
    NorvaView* view = GetNorvaView();
    if (view == nullptr || m_EditView == nullptr || m_InputView == nullptr)
        return;
    SystemKeyboard::SetHostView(view);
    view->addSubview(m_EditView);
    m_InputView->becomeFirstResponder();
}

void KeyboardDelegate::hide()
{
    // Called directly with null so that the area is zeroed and the edit view hidden at once,
    // without waiting for the system's notification.
    keyboardWillHide(nullptr);
    if (m_InputView != nullptr)
        m_InputView->resignFirstResponder();
    if (m_EditView != nullptr)
        m_EditView->removeFromSuperview();
    // Set after a cancel as well: done says that the session ended, canceled says how.
    _done = true;
}

// Types 4, 5 and 6 keep their bar whatever is asked: with hide true, type 7 gives true and type 5
// gives false.
void KeyboardDelegate::shouldHideInput(bool hide) { _inputHidden = hide && (keyboardType <= 3 || keyboardType == 7); }

void KeyboardDelegate::updateInputHidden()
{
    if (s_InputHiddenChanged)
    {
        shouldHideInput(s_InputHiddenRequested);
        s_InputHiddenChanged = false;
    }
    m_TextField.returnKeyType = _inputHidden ? 9 : 0;
    // During a rotation the return key is still updated, but the views keep their visibility until
    // FinishReorientation has cleared the flag.
    if (rotating)
        return;
    if (multiline)
        m_ViewToolbar.setHidden(_inputHidden);
    if (m_EditView != nullptr)
        m_EditView->setHidden(_inputHidden);
}

void KeyboardDelegate::positionInput(const KeyboardRect& keyboard, float x, float y)
{
    if (multiline)
    {
        // The text view sits directly on the keyboard. With the keyboard's top at y 200, a screen
        // of 326 DPI gives a height of 75 and a top of 125; one of 264 DPI gives 100 and 100.
        const float height = GetDeviceDPI() > 300.0f ? 75.0f : 100.0f;
        m_TextView.setFrame(0.0f, y - height, keyboard.width, height);
    }
    else
    {
        // The shell shows no status bar.
        const float statusBar = 0.0f;
        // For a keyboard 480 wide with its top at 200, the bar goes to y 152 and the field inside
        // becomes 480 - 154 = 326 wide, keeping its own position and height.
        m_FieldToolbar.setFrame(0.0f, y - 48.0f - statusBar, keyboard.width, 48.0f);
        m_TextField.setFrame(m_TextField.frameX(), m_TextField.frameY(), keyboard.width - 154.0f, m_TextField.height());
    }
    // Only the keyboard's own frame is stored; queryArea adds the edit view when asked. The update
    // that follows reveals an edit view hidden earlier, unless the input is to stay hidden.
    _area = KeyboardRect{x, y, keyboard.width, keyboard.height};
    updateInputHidden();
}

// Gives the smallest rectangle around the keyboard and a visible edit view. A keyboard at y 200,
// 480 wide and 280 high, with a bar of 48 at y 152, gives y 152 and height 328. With the edit view
// hidden it is the keyboard alone.
KeyboardRect KeyboardDelegate::queryArea() const
{
    if (m_EditView == nullptr || m_EditView->hidden())
        return _area;
    const float left = std::min(_area.x, m_EditView->frameX()), top = std::min(_area.y, m_EditView->frameY());
    const float right = std::max(_area.x + _area.width, m_EditView->frameX() + m_EditView->width());
    const float bottom = std::max(_area.y + _area.height, m_EditView->frameY() + m_EditView->height());
    return KeyboardRect{left, top, right - left, bottom - top};
}

std::string KeyboardDelegate::getText() const
{
    // Cancelling leaves the editor's text as typed; the opening text is answered instead until the
    // next show clears the flag.
    if (_canceled)
        return initialText;
    return multiline ? m_TextView.text() : m_TextField.text();
}

// Replaces the content by way of an edit: with everything selected, the inserted text takes the
// place of the old.
void KeyboardDelegate::setTextWorkaround(TextEditor& editor, const std::string& text)
{
    editor.selectAll();
    editor.insertText(text);
}

void KeyboardDelegate::setText(const std::string& text)
{
    TextEditor& editor = multiline ? m_TextView : m_TextField;
    // True for iOS 7 alone: at least 7.0 but below 8.0.
    if (g_iOS70OrLater && !g_iOS80OrLater)
        setTextWorkaround(editor, text);
    editor.setText(text);
}

bool KeyboardDelegate::isInputViewStillEditing() const { return m_InputView != nullptr && m_InputView->isFirstResponder(); }

bool KeyboardDelegate::textFieldShouldReturn(TextEditor&)
{
    hide();
    return true;
}

void KeyboardDelegate::textInputDone() { hide(); }

void KeyboardDelegate::textInputCancel()
{
    _canceled = true;
    hide();
}

void KeyboardDelegate::keyboardDidShow(const Notification& notification)
{
    KeyboardRect rect;
    // Without an editor or a readable frame, the last position and the active flag stay as they
    // are.
    if (m_InputView == nullptr || !EndFrame(notification, rect))
        return;
    positionInput(rect, rect.x, rect.y);
    _active = true;
}

void KeyboardDelegate::keyboardWillHide(const Notification*)
{
    _area = KeyboardRect();
    if (m_EditView != nullptr)
        m_EditView->setHidden(true);
    // The focus decides: a keyboard that hides while its editor is still first responder leaves
    // the session active.
    _active = isInputViewStillEditing();
}

void KeyboardDelegate::keyboardDidChangeFrame(const Notification& notification)
{
    KeyboardRect rect;
    if (!EndFrame(notification, rect))
        return;
    _active = true;
    // In a view 480 high, a frame starting at y 480 is fully below the edge and counts as gone,
    // while one at y 200 is positioned as usual.
    if (rect.y >= EngineViewHeight())
    {
        // The keyboard left the screen: the input goes on while the editor keeps editing.
        _active = isInputViewStillEditing();
        if (m_EditView != nullptr)
            m_EditView->setHidden(true);
    }
    else
        positionInput(rect, rect.x, rect.y);
}

void ShowKeyboard(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder)
{
    KeyboardShowParam param;
    param.text = text;
    param.placeholder = placeholder;
    param.keyboardType = keyboardType;
    param.autocorrectionType = autocorrection ? 0 : 1;
    param.keyboardAppearance = alert ? 1 : 0;
    param.multiline = multiline;
    param.secure = secure;
    KeyboardDelegate::Instance()->show(param);
}

void HideKeyboard()
{
    if (KeyboardDelegate::Exists())
        KeyboardDelegate::Instance()->hide();
}

// This and GetKeyboardText go through Instance without asking Exists, so either one makes the
// keyboard if there is none.
void SetKeyboardText(const char* text) { KeyboardDelegate::Instance()->setText(text != nullptr ? text : ""); }

void GetKeyboardText(std::string& out) { out = KeyboardDelegate::Instance()->getText(); }

// The done and canceled flags outlast the session until the next show, so a poll some frames later
// still learns how it ended.
bool IsKeyboardActive() { return KeyboardDelegate::Exists() && KeyboardDelegate::Instance()->active(); }
bool IsKeyboardDone() { return KeyboardDelegate::Exists() && KeyboardDelegate::Instance()->done(); }
bool WasKeyboardCanceled() { return KeyboardDelegate::Exists() && KeyboardDelegate::Instance()->canceled(); }

void SetKeyboardInputHidden(bool hidden)
{
    s_InputHiddenRequested = hidden;
    s_InputHiddenChanged = true;
    // With no active keyboard the change stays pending, and show reads the stored request itself.
    if (IsKeyboardActive())
        KeyboardDelegate::Instance()->updateInputHidden();
}

// Answers the request, not its effect: with keyboard type 5 this can be true while the bar is
// showing.
bool IsKeyboardInputHidden() { return s_InputHiddenRequested; }

void GetKeyboardArea(float& x, float& y, float& width, float& height)
{
    x = y = width = height = 0.0f;
    const NorvaView* view = GetNorvaView();
    // The zeros set above are the answer in these cases, and the size test also keeps the
    // divisions below from dividing by zero.
    if (!KeyboardDelegate::Exists() || view == nullptr || view->width() <= 0.0f || view->height() <= 0.0f)
        return;
    const KeyboardRect area = KeyboardDelegate::Instance()->queryArea();
    float targetWidth = view->width(), targetHeight = view->height();
    DisplayConnection* main = DisplayManager::Exists() ? DisplayManager::Instance().mainDisplay() : nullptr;
    if (main != nullptr && main->surface() != nullptr)
    {
        targetWidth = float(main->surface()->targetWidth);
        targetHeight = float(main->surface()->targetHeight);
    }
    // The area is in view points. With a view of 480 by 320 and a target of 960 by 640 both
    // factors are 2, so a y of 120 becomes 240. Without a surface they are 1.
    const float sx = targetWidth / view->width(), sy = targetHeight / view->height();
    y = area.y * sy;
    width = area.width * sx;
    height = area.height * sy;
}
