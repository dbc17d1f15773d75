// Internal calls of the managed Input's mouse members: the input manager's
// mouse button keys (323 + button) and pointer position. A button whose key
// code lies outside the key range answers false rather than reading past it.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

namespace
{
// Keeps the key code's sum from overflowing; the manager checks the key range.
bool IsButtonNumber(int button) { return button >= 0 && button < kKeyCodeCount; }

// Without an input manager (a data folder that has none) nothing is pressed.
bool Input_GetMouseButton(int button)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && IsButtonNumber(button) && input->GetMouseButton(button);
}

bool Input_GetMouseButtonDown(int button)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && IsButtonNumber(button) && input->GetMouseButtonDown(button);
}

bool Input_GetMouseButtonUp(int button)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && IsButtonNumber(button) && input->GetMouseButtonUp(button);
}

void Input_INTERNAL_get_mousePosition(Vector3f* value)
{
    const InputManager* input = GetInputManagerPtr();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    *value = Vector3f(position.x, position.y, 0.0f);
}

const InternalCallEntry kInputMouseInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Input::GetMouseButton", Input_GetMouseButton),
    NORVA_BINDING("NorvaEngine.Input::GetMouseButtonDown", Input_GetMouseButtonDown),
    NORVA_BINDING("NorvaEngine.Input::GetMouseButtonUp", Input_GetMouseButtonUp),
    NORVA_BINDING("NorvaEngine.Input::INTERNAL_get_mousePosition", Input_INTERNAL_get_mousePosition),
};

const ModuleDescription kInputMouseBindingsModule = {
    .name = "inputmousebindings",
    .internalCalls = kInputMouseInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsInputMouse, kInputMouseBindingsModule)
