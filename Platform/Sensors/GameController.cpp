// Game controllers on SDL2.
#include "Platform/Sensors/GameController.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <memory>

// Process-wide controller state behind the GameControllers functions. owned holds the objects and
// connected lists the same ones as raw pointers for callers; Open and Close must change both
// together. The objects sit on the heap, so those pointers survive growth of either vector.
struct GameControllerDevices
{
    bool loaded = false;
    std::vector<std::unique_ptr<GameController>> owned;
    std::vector<GameController*> connected;

    static GameControllerDevices& Get()
    {
        static GameControllerDevices s_Devices;
        return s_Devices;
    }

    GameController* Find(int instanceID)
    {
        for (GameController* controller : connected)
            if (controller->m_InstanceID == instanceID)
                return controller;
        return nullptr;
    }

    void Open(int deviceIndex)
    {
        // Poll offers every device index each time, so devices already open are skipped here. The
        // comparison uses instance IDs because a device index can shift when another device
        // leaves, while an instance ID stays with its connection.
        if (!SDL_IsGameController(deviceIndex) || Find(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr)
            return;
        SDL_GameController* device = SDL_GameControllerOpen(deviceIndex);
        if (device == nullptr)
            return;
        std::unique_ptr<GameController> controller(new GameController());
        controller->m_Device = device;
        controller->m_InstanceID = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(device));
        const char* name = SDL_GameControllerName(device);
        controller->m_VendorName = name != nullptr ? name : "";
        // Read once at opening, so the wired flag does not follow later changes.
        controller->m_Attached = SDL_JoystickCurrentPowerLevel(SDL_GameControllerGetJoystick(device)) == SDL_JOYSTICK_POWER_WIRED;
        // A right stick axis and a left trigger axis together stand for the whole extended
        // profile.
        controller->m_Extended = SDL_GameControllerHasAxis(device, SDL_CONTROLLER_AXIS_RIGHTX) &&
                                 SDL_GameControllerHasAxis(device, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        connected.push_back(controller.get());
        owned.push_back(std::move(controller));
    }

    void Close(GameController* controller)
    {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller->m_Device));
        // The pointer leaves connected before the object is destroyed, so the list never holds a
        // dangling entry. Pointers kept by callers end their life here.
        connected.erase(std::remove(connected.begin(), connected.end(), controller), connected.end());
        owned.erase(std::remove_if(owned.begin(), owned.end(), [&](const auto& c) { return c.get() == controller; }),
                    owned.end());
    }

    static float Axis(SDL_GameController* device, SDL_GameControllerAxis axis)
    {
        // SDL axes run from -32768 to 32767, so full negative deflection divides to about -1.00003
        // and is clamped to -1.
        return std::clamp(float(SDL_GameControllerGetAxis(device, axis)) / 32767.0f, -1.0f, 1.0f);
    }

    static bool Button(SDL_GameController* device, SDL_GameControllerButton button)
    {
        return SDL_GameControllerGetButton(device, button) != 0;
    }

    static void Read(GameController& controller)
    {
        SDL_GameController* device = static_cast<SDL_GameController*>(controller.m_Device);
        GamepadState& s = controller.m_State;
        // Starting from defaults keeps sticks and triggers at zero when a basic profile returns
        // early below.
        s = GamepadState();
        s.dpadUp = Button(device, SDL_CONTROLLER_BUTTON_DPAD_UP);
        s.dpadRight = Button(device, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        s.dpadDown = Button(device, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        s.dpadLeft = Button(device, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        // Opposite directions held together cancel: 1 - 1 = 0.
        s.dpadX = (s.dpadRight ? 1.0f : 0.0f) - (s.dpadLeft ? 1.0f : 0.0f);
        s.dpadY = (s.dpadUp ? 1.0f : 0.0f) - (s.dpadDown ? 1.0f : 0.0f);
        s.buttonA = Button(device, SDL_CONTROLLER_BUTTON_A);
        s.buttonB = Button(device, SDL_CONTROLLER_BUTTON_B);
        s.buttonX = Button(device, SDL_CONTROLLER_BUTTON_X);
        s.buttonY = Button(device, SDL_CONTROLLER_BUTTON_Y);
        s.leftShoulder = Button(device, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        s.rightShoulder = Button(device, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        if (!controller.m_Extended)
            return;
        // SDL's stick y points down.
        s.leftThumbstickX = Axis(device, SDL_CONTROLLER_AXIS_LEFTX);
        s.leftThumbstickY = -Axis(device, SDL_CONTROLLER_AXIS_LEFTY);
        s.rightThumbstickX = Axis(device, SDL_CONTROLLER_AXIS_RIGHTX);
        s.rightThumbstickY = -Axis(device, SDL_CONTROLLER_AXIS_RIGHTY);
        // Triggers become buttons at half travel: a raw 16384 gives just over 0.5 and counts as
        // pressed, 16383 does not.
        s.leftTrigger = Axis(device, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= 0.5f;
        s.rightTrigger = Axis(device, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= 0.5f;
    }

    // Sees every pause press as the device reports it, whoever empties the event queue later.
    static int CountPausePresses(void*, SDL_Event* event)
    {
        if (event->type == SDL_CONTROLLERBUTTONDOWN && event->cbutton.button == SDL_CONTROLLER_BUTTON_START)
            if (GameController* controller = Get().Find(event->cbutton.which))
                controller->m_PausePresses++;
        return 0;
    }

    void Poll()
    {
        // The update comes first: it refreshes the readings and attachment state used below, and
        // lets the event watch count new presses.
        SDL_GameControllerUpdate();
        // Walks a copy because Close erases from connected. Departures are handled before
        // arrivals, and newcomers go to the end, which preserves connection order.
        for (GameController* controller : std::vector<GameController*>(connected))
            if (!SDL_GameControllerGetAttached(static_cast<SDL_GameController*>(controller->m_Device)))
                Close(controller);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            Open(i);
        for (GameController* controller : connected)
        {
            Read(*controller);
            // The count drains even without a handler, so one installed later is not called for
            // old presses. Handlers run while connected is being walked, so they must not call
            // Poll or Unload.
            for (; controller->m_PausePresses > 0; --controller->m_PausePresses)
                if (controller->m_PausedHandler)
                    controller->m_PausedHandler(*controller);
        }
        // Nobody else reads the devices' events; a headless run never empties the queue.
        SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
    }
};

namespace GameControllers
{
bool Load()
{
    GameControllerDevices& devices = GameControllerDevices::Get();
    if (devices.loaded)
        return true;
    // A failed start leaves loaded false, so a later call tries again.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    SDL_AddEventWatch(&GameControllerDevices::CountPausePresses, nullptr);
    devices.loaded = true;
    return true;
}

bool IsLoaded() { return GameControllerDevices::Get().loaded; }

void Poll()
{
    GameControllerDevices& devices = GameControllerDevices::Get();
    if (devices.loaded)
        devices.Poll();
}

// The live list, not a copy: Poll and Unload change it.
const std::vector<GameController*>& Controllers() { return GameControllerDevices::Get().connected; }

void Unload()
{
    GameControllerDevices& devices = GameControllerDevices::Get();
    if (!devices.loaded)
        return;
    // Devices are closed while the subsystem is still running, and the watch is removed before it
    // shuts down.
    while (!devices.connected.empty())
        devices.Close(devices.connected.back());
    SDL_DelEventWatch(&GameControllerDevices::CountPausePresses, nullptr);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    devices.loaded = false;
}
}
