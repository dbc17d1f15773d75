// Delivery of window and scripted events into the engine's input records.
#include "Classes/ShellInput.h"

#include <algorithm>
#include <vector>
#include "Classes/NorvaAppController.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/UI/NorvaView.h"
#include "Classes/UI/TextInput.h"
#include "Platform/App/Device.h"
#include "Platform/App/DisplayLink.h"
#include "Platform/Sensors/MotionManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchInput.h"

namespace
{
// Scripts read positions from the bottom left of the screen.
Vector2f FromBottomLeft(float x, float y) { return Vector2f(x, float(GetScreenManager().GetHeight()) - y); }

// The view's top left in the engine view's points.
Vector2f OffsetInEngineView(const View* view, const View* engineView)
{
    // Adds up frame origins from the view to just below the engine view: a view at (10, 20) inside
    // a container at (5, 5) gives (15, 25). A view outside the engine view's tree is summed up to
    // its topmost parent.
    Vector2f offset;
    for (const View* walk = view; walk != nullptr && walk != engineView; walk = walk->superview())
    {
        offset.x += walk->frameX();
        offset.y += walk->frameY();
    }
    return offset;
}

PlatformTouch ToPlatformTouch(const ShellTouch& touch, const View& engineView)
{
    PlatformTouch out;
    out.identity = touch.identity;
    out.view = touch.view;
    out.phase = touch.phase;
    out.tapCount = touch.tapCount;
    out.timestamp = touch.timestamp;
    // The main values stay in the engine view's points, while the plain ones further down are
    // relative to the touched view. With an offset of (15, 25), a touch at (100, 200) has the
    // location (85, 175).
    out.mainLocation = Vector2f(touch.x, touch.y);
    out.mainPreviousLocation = Vector2f(touch.previousX, touch.previousY);
    out.mainViewSize = Vector2f(engineView.width(), engineView.height());
    // A touch without a view counts as one on the engine view itself, which makes the offset zero
    // and both sets of values equal.
    const View* own = touch.view != nullptr ? touch.view : &engineView;
    const Vector2f offset = OffsetInEngineView(own, &engineView);
    out.location = Vector2f(touch.x - offset.x, touch.y - offset.y);
    out.previousLocation = Vector2f(touch.previousX - offset.x, touch.previousY - offset.y);
    out.viewSize = Vector2f(own->width(), own->height());
    return out;
}
}

void UpdateTouchTable(const ShellTouch* changed, int count, const ShellTouch* all, int allCount)
{
    // Without an engine view there is nothing to measure against, so the touches are dropped.
    const NorvaView* engineView = GetNorvaView();
    if (engineView == nullptr)
        return;
    std::vector<PlatformTouch> touches;
    touches.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        touches.push_back(ToPlatformTouch(changed[i], *engineView));
    // Of the full set only the identities are passed on; positions are read from the changed
    // touches alone.
    std::vector<const void*> identities;
    identities.reserve(size_t(allCount));
    for (int i = 0; i < allCount; ++i)
        identities.push_back(all[i].identity);
    const ScreenState& screen = GetScreenState();
    HandleTouches(touches.data(), count, identities.data(), allCount,
                  Vector2f(float(screen.renderingWidth), float(screen.renderingHeight)));
}

bool GetMultiTouchEnabled()
{
    const NorvaView* view = GetNorvaView();
    // Without a view the answer is true, whereas SetMultiTouchEnabled then does nothing and
    // remembers nothing.
    return view == nullptr || view->multipleTouchEnabled();
}

void SetMultiTouchEnabled(bool enabled)
{
    if (NorvaView* view = GetNorvaView())
        view->setMultipleTouchEnabled(enabled);
}

int GetDeviceOrientation()
{
    // The first query switches the device's orientation notifications on, so this getter has a
    // lasting side effect.
    ShellDevice& device = ShellDevice::Current();
    if (!device.isGeneratingDeviceOrientationNotifications())
        device.beginGeneratingDeviceOrientationNotifications();
    return device.orientation();
}

ShellInput::ShellInput(NorvaAppController& app)
    : m_App(app)
{
}

void ShellInput::Touch(int finger, int phase, float x, float y)
{
    NorvaView* view = m_App.norvaView();
    if (view == nullptr)
        return;
    // A finger seen for the first time gets its entry here, and the entry is kept after the finger
    // lifts.
    Finger& state = m_Fingers[finger];
    // Moves and ends count only after an accepted began, so a finger refused below for being the
    // second one stays ignored until it goes down again.
    if (phase != kTouchBegan && !state.down)
        return;
    // With multiple touch off the view takes the first finger only.
    if (!view->multipleTouchEnabled())
        for (const auto& [number, other] : m_Fingers)
            if (number != finger && other.down)
                return;
    // Events arrive in surface pixels and views work in points: at scale 2, (200, 400) becomes
    // (100, 200). A scale of 0 or less is read as 1.
    const float scale = view->contentScaleFactor() > 0.0f ? view->contentScaleFactor() : 1.0f;
    const float px = x / scale, py = y / scale;
    // A view in front of the engine's (the movie's cancel view) takes the fingers
    // that go down on it; the engine does not see them.
    ShellWindow* window = m_App.window();
    // The lookup is made only when the finger goes down; later phases follow onTaker, wherever the
    // finger moves.
    if (View* taker = phase == kTouchBegan && window != nullptr ? window->touchTakerAt(px, py) : nullptr)
    {
        state.down = state.onTaker = true;
        state.view = taker;
        return;
    }
    if (state.onTaker)
    {
        if (phase == kTouchEnded || phase == kTouchCanceled)
        {
            // The finger's state is cleared before the view is called, so code run by touchEnded
            // already finds it up.
            state.down = state.onTaker = false;
            // The view hears the end while it is still in the window.
            View* taker = state.view;
            state.view = nullptr;
            // The pointer is only compared with the window's subviews, never followed, because the
            // view may have been removed since the finger went down. A cancelled touch clears the
            // state without telling the view.
            const bool stillShown = window != nullptr && std::find(window->subviews().begin(), window->subviews().end(), taker) !=
                                                             window->subviews().end();
            if (stillShown && phase == kTouchEnded)
                taker->touchEnded(px, py);
        }
        return;
    }
    if (phase == kTouchBegan)
    {
        // The hit view is fixed here for the whole touch. Setting the last position to the current
        // one gives the first event no movement.
        state.view = view->hitTest(px, py);
        state.x = px;
        state.y = py;
    }
    // Set before the list of fingers is built, so that a finger just going down is in it.
    state.down = true;
    ShellTouch touch;
    // The entry's address identifies the touch from began to end, so m_Fingers must not move or
    // drop an entry while its finger is down.
    touch.identity = &state;
    touch.view = state.view;
    touch.phase = phase;
    touch.x = px;
    touch.y = py;
    touch.previousX = state.x;
    touch.previousY = state.y;
    touch.timestamp = DisplayLink::MonotonicSeconds();
    std::vector<ShellTouch> all;
    for (auto& [number, other] : m_Fingers)
        if (other.down)
        {
            // Other fingers carry just their identity, which is all that UpdateTouchTable reads
            // from this list.
            ShellTouch entry = &other == &state ? touch : ShellTouch();
            entry.identity = &other;
            all.push_back(entry);
        }
    // Stationary is delivered as a move, and any phase not named here as a cancel.
    if (phase == kTouchBegan)
        view->touchesBegan(&touch, 1, all.data(), int(all.size()));
    else if (phase == kTouchMoved || phase == kTouchStationary)
        view->touchesMoved(&touch, 1, all.data(), int(all.size()));
    else if (phase == kTouchEnded)
        view->touchesEnded(&touch, 1, all.data(), int(all.size()));
    else
        view->touchesCancelled(&touch, 1, all.data(), int(all.size()));
    // Stored after delivery, so the next event reports this position as its previous one.
    state.x = px;
    state.y = py;
    // Cleared last, so the view still finds the lifting finger among all touches when it hears the
    // end.
    if (phase == kTouchEnded || phase == kTouchCanceled)
        state.down = false;
}

void ShellInput::Mouse(int button, int phase, float x, float y)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const Vector2f position = FromBottomLeft(x, y);
    // Both are references into the input manager, so the delta has to be set before the position;
    // otherwise last would already hold the new point. The movement is added: a delta of (1, 0)
    // and a move from (10, 10) to (15, 12) give (6, 2).
    const Vector2f& delta = input->GetMouseDelta();
    const Vector2f& last = input->GetMousePosition();
    input->SetMouseDelta(Vector2f(delta.x + position.x - last.x, delta.y + position.y - last.y));
    input->SetMousePosition(position);
    // An unknown button still moves the pointer but changes no key and queues no event.
    if (button < 0 || button >= kMouseButtonCount)
        return;
    const int key = kMouseButtonKeyBase + button;
    InputEvent event;
    if (phase == kInputScriptMouseDown)
    {
        input->SetKeyState(key, 1);
        event.type = InputEvent::kMouseDown;
    }
    else if (phase == kInputScriptMouseUp)
    {
        input->SetKeyState(key, 0);
        event.type = InputEvent::kMouseUp;
    }
    else
        event.type = input->IsKeyHeld(key) ? InputEvent::kMouseDrag : InputEvent::kMouseMove;
    // The GUI's events count from the top left.
    event.mousePosition = Vector2f(x, y);
    event.button = button;
    event.clickCount = phase == kInputScriptMouseMove ? 0 : 1;
    GetInputEventQueue().Push(event);
}

void ShellInput::Key(int keyCode, bool down)
{
    // Code 0 and codes outside the table are ignored, since they name no key state that could be
    // set.
    if (InputManager* input = GetInputManagerPtr(); input != nullptr && keyCode > 0 && keyCode < kKeyCodeCount)
        input->SetKeyState(keyCode, down ? 1 : 0);
}

void ShellInput::Text(const std::string& utf8)
{
    // The on-screen keyboard takes what is typed while one of its editors edits.
    if (SystemKeyboard::Type(utf8))
        return;
    // Appended rather than replaced, so "ab" followed by "c" before the string is cleared reads
    // "abc".
    if (InputManager* input = GetInputManagerPtr())
        input->SetInputString(input->GetInputString() + utf8);
}

void ShellInput::KeyboardKey(int key)
{
    // Keys other than these two are ignored.
    if (key == kInputScriptKeyboardReturn)
        SystemKeyboard::PressReturn();
    else if (key == kInputScriptKeyboardCancel)
        SystemKeyboard::PressBarItem(kBarButtonCancel);
}

void ShellInput::Acceleration(float x, float y, float z)
{
    AccelerometerData sample;
    sample.acceleration = MotionVector{x, y, z};
    // The same clock as for touches, so both kinds of event can be compared in time.
    sample.timestamp = DisplayLink::MonotonicSeconds();
    // The sample is a local variable, so whatever is to outlast this call has to be copied from it
    // before the call returns.
    MotionHardware::DeliverAcceleration(&sample);
}
