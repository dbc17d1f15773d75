// Delivery of window and scripted events into the engine's input records.
#include "Classes/ShellInput.h"

#include "Classes/NorvaAppController.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/App/DisplayLink.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/KeyNames.h"

namespace
{
// Scripts read positions from the bottom left of the screen.
Vector2f FromBottomLeft(float x, float y) { return Vector2f(x, float(GetScreenManager().GetHeight()) - y); }
}

void UpdateTouchTable(const ShellTouch* touches, int count)
{
    for (int i = 0; i < count; ++i)
        UpdateTouch(touches[i].fingerId, touches[i].phase, FromBottomLeft(touches[i].x, touches[i].y), touches[i].timestamp);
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
    const ShellTouch touch{phase, x, y, DisplayLink::MonotonicSeconds(), finger};
    if (phase == kTouchBegan)
        view->touchesBegan(&touch, 1);
    else if (phase == kTouchMoved || phase == kTouchStationary)
        view->touchesMoved(&touch, 1);
    else if (phase == kTouchEnded)
        view->touchesEnded(&touch, 1);
    else
        view->touchesCancelled(&touch, 1);
}

void ShellInput::Mouse(int button, int phase, float x, float y)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const Vector2f position = FromBottomLeft(x, y);
    const Vector2f& delta = input->GetMouseDelta();
    const Vector2f& last = input->GetMousePosition();
    input->SetMouseDelta(Vector2f(delta.x + position.x - last.x, delta.y + position.y - last.y));
    input->SetMousePosition(position);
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
    if (InputManager* input = GetInputManagerPtr(); input != nullptr && keyCode > 0 && keyCode < kKeyCodeCount)
        input->SetKeyState(keyCode, down ? 1 : 0);
}

void ShellInput::Text(const std::string& utf8)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetInputString(input->GetInputString() + utf8);
}

void ShellInput::Acceleration(float x, float y, float z)
{
    const double now = DisplayLink::MonotonicSeconds();
    const float delta = m_LastAcceleration < 0.0 ? 0.0f : float(now - m_LastAcceleration);
    m_LastAcceleration = now;
    PushAcceleration(Vector3f(x, y, z), delta);
}
