// The game controller stand-in over SDL2's game controllers: the connected
// controllers in connection order, each with its vendor name, how it is
// connected, its profile (extended: two thumbsticks and triggers; basic: the
// d-pad, four face buttons and two shoulders) and the handler of its pause
// button. SDL2 stays inside the .cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One poll's readings; thumbstick and d-pad y point up.
struct GamepadState
{
    float leftThumbstickX = 0.0f, leftThumbstickY = 0.0f;
    float rightThumbstickX = 0.0f, rightThumbstickY = 0.0f;
    float dpadX = 0.0f, dpadY = 0.0f;
    bool dpadUp = false, dpadRight = false, dpadDown = false, dpadLeft = false;
    bool buttonA = false, buttonB = false, buttonX = false, buttonY = false;
    bool leftShoulder = false, rightShoulder = false;
    bool leftTrigger = false, rightTrigger = false;
};

class GameController
{
public:
    typedef std::function<void(GameController& controller)> PausedHandler;

    const std::string& vendorName() const { return m_VendorName; }
    bool isAttachedToDevice() const { return m_Attached; }
    bool hasExtendedGamepad() const { return m_Extended; }
    // The readings of the last poll (the extended elements stay zero on a basic profile).
    const GamepadState& gamepad() const { return m_State; }
    // Called once for each press of the pause button, at the poll that sees it.
    void setControllerPausedHandler(PausedHandler handler) { m_PausedHandler = std::move(handler); }
    bool hasControllerPausedHandler() const { return bool(m_PausedHandler); }

private:
    friend struct GameControllerDevices;
    void* m_Device = nullptr; // SDL_GameController
    int m_InstanceID = -1;
    std::string m_VendorName;
    bool m_Attached = false;
    bool m_Extended = false;
    GamepadState m_State;
    PausedHandler m_PausedHandler;
    int m_PausePresses = 0;
};

namespace GameControllers
{
// Once per process: SDL2's game controller subsystem; false when it cannot start.
bool Load();
bool IsLoaded();
// Reads the devices: controllers that came or went, every reading, and the
// pause handlers of the presses since the last poll. Main thread.
void Poll();
// The connected controllers as of the last poll, in connection order.
const std::vector<GameController*>& Controllers();
// Closes every controller and the subsystem (tests).
void Unload();
}
