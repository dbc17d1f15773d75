// Game controllers into the input manager.
#include "Classes/GameControllers.h"

#include <cstdio>
#include <string>
#include "Platform/Sensors/GameController.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

namespace
{
// The first flag says that loading was tried, the second that it worked. Everything below reaches
// the framework's controllers through the second, so without the framework there are simply no
// joysticks.
bool s_Probed = false;
bool s_Available = false;
// One per controller 0..3, toggled by its pause button.
unsigned char s_PauseFlags[4] = {};

// Answers an empty list rather than null when the framework is not loaded, so callers can loop or
// take the size without a check.
const std::vector<GameController*>& Connected()
{
    static const std::vector<GameController*> none;
    return s_Available ? GameControllers::Controllers() : none;
}

void TogglePause(GameController& controller)
{
    // The controller is found by its address, and its place in the list picks the flag, the same
    // place UpdateJoysticks reads. Controllers after the fourth have no flag.
    const std::vector<GameController*>& controllers = Connected();
    for (size_t i = 0; i < controllers.size() && i < 4; ++i)
        if (controllers[i] == &controller)
            s_PauseFlags[i] = !s_PauseFlags[i];
}

void SetAxis(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickAxis(joystick, axis, value);
}

void SetKeyByName(const char* name, bool pressed)
{
    const int key = StringToKey(name);
    InputManager* input = GetInputManagerPtr();
    // A name that gives key 0 is dropped, as is any change made before the input manager exists.
    if (key != 0 && input != nullptr)
        input->SetKeyState(key, pressed ? 1 : 0);
}

// Buttons 0 (pause) to 15 (X).
constexpr int kButtonCount = 16;

void SetPadButton(int joystick, int button, bool pressed)
{
    // Joystick numbers start at 1 here. Even two of the longest 32-bit numbers fit in the buffer.
    char name[64];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetKeyByName(name, pressed);
}

void SetAnyPadButton(int button, bool pressed)
{
    char name[64];
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    SetKeyByName(name, pressed);
}
}

bool InitGameControllers()
{
    if (!s_Probed)
    {
        // Marked before loading, so a failed load is remembered too and not tried again until
        // ShutdownGameControllers.
        s_Probed = true;
        s_Available = GameControllers::Load();
    }
    return s_Available;
}

int GetJoystickCount() { return int(Connected().size()); }

void GetJoystickName(int index, char* buffer, int size)
{
    const std::vector<GameController*>& controllers = Connected();
    if (index < 0 || size_t(index) >= controllers.size())
    {
        std::snprintf(buffer, size_t(size), "unknown");
        return;
    }
    const GameController& controller = *controllers[size_t(index)];
    const std::string& vendor = controller.vendorName();
    // Without a vendor name, or with "Forwarded" in it, the connection is given as unknown
    // whatever the controller says. A wired extended pad at index 0 with vendor "Pad" reads
    // "[extended,wired] joystick 1 by Pad".
    const char* connection = vendor.empty() || vendor.find("Forwarded") != std::string::npos ? "unknown"
                             : controller.isAttachedToDevice()                               ? "wired"
                                                                                             : "wireless";
    std::snprintf(buffer, size_t(size), "[%s,%s] joystick %d by %s", controller.hasExtendedGamepad() ? "extended" : "basic",
                  connection, index + 1, vendor.c_str());
}

void UpdateJoysticks()
{
    if (!s_Available)
        return;
    // Polled first, so that the states read below belong to this frame.
    GameControllers::Poll();
    const std::vector<GameController*>& controllers = Connected();
    // "joystick button B" is held while any pad holds B: set once per frame, so
    // a pad that is not pressing it never releases another's press.
    bool anyPressed[kButtonCount] = {};
    for (int i = 1; i <= int(controllers.size()); ++i)
    {
        // Inside the loop this hides the function of the same name, which writes the any-pad key
        // at once. Here the press is only gathered, and the key is written after the last pad.
        auto SetJoystickButtonState = [&](int joystick, int button, bool pressed) {
            SetPadButton(joystick, button, pressed);
            anyPressed[button] = anyPressed[button] || pressed;
        };
        GameController& controller = *controllers[size_t(i - 1)];
        // Installed the first time a controller is seen without a handler; one already set is left
        // in place.
        if (!controller.hasControllerPausedHandler())
            controller.setControllerPausedHandler(&TogglePause);
        const GamepadState& pad = controller.gamepad();
        if (controller.hasExtendedGamepad())
        {
            SetAxis(i, 0, pad.leftThumbstickX);
            // Vertical values change sign on the way to the axis: a stick at 0.5 gives -0.5. The
            // d-pad below follows the same rule.
            SetAxis(i, 1, -pad.leftThumbstickY);
            SetAxis(i, 2, pad.rightThumbstickX);
            SetAxis(i, 3, -pad.rightThumbstickY);
            SetJoystickButtonState(i, 10, pad.leftTrigger);
            SetJoystickButtonState(i, 11, pad.rightTrigger);
        }
        else
        {
            // A basic pad steers axes 0 and 1 with its d-pad; axes 2 and 3 and buttons 10 and 11
            // are not written for it.
            SetAxis(i, 0, pad.dpadX);
            SetAxis(i, 1, -pad.dpadY);
        }
        SetJoystickButtonState(i, 4, pad.dpadUp);
        SetJoystickButtonState(i, 5, pad.dpadRight);
        SetJoystickButtonState(i, 6, pad.dpadDown);
        SetJoystickButtonState(i, 7, pad.dpadLeft);
        SetJoystickButtonState(i, 14, pad.buttonA);
        SetJoystickButtonState(i, 13, pad.buttonB);
        SetJoystickButtonState(i, 12, pad.buttonY);
        SetJoystickButtonState(i, 15, pad.buttonX);
        SetJoystickButtonState(i, 8, pad.leftShoulder);
        SetJoystickButtonState(i, 9, pad.rightShoulder);
        // A pause press is button 0 held for one frame.
        if (i <= 4)
        {
            // Read, then cleared, so the next frame reports the release. The limit of four keeps
            // the index within the flags.
            SetJoystickButtonState(i, 0, s_PauseFlags[i - 1] != 0);
            s_PauseFlags[i - 1] = 0;
        }
    }
    // Released buttons are written as well: if pad 1 holds button 14 and pad 2 does not, the key
    // stays held, and with no pads all sixteen are released.
    for (int button = 0; button < kButtonCount; ++button)
        SetAnyPadButton(button, anyPressed[button]);
}

void SetJoystickButtonState(int joystick, int button, bool pressed)
{
    SetPadButton(joystick, button, pressed);
    // Written directly, so with several joysticks the last call decides the any-pad key.
    SetAnyPadButton(button, pressed);
}

void ShutdownGameControllers()
{
    GameControllers::Unload();
    // Clearing both flags empties the controller list for the functions above and lets
    // InitGameControllers load again.
    s_Probed = s_Available = false;
    for (unsigned char& flag : s_PauseFlags)
        flag = 0;
}
