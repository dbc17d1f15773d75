// Game controllers as the engine's joysticks: their names, and once per frame
// their thumbsticks and d-pads as joystick axes and their buttons as the keys
// "joystick J button B" and "joystick button B".
#pragma once

// Once per process: the controller framework (false when it is missing: no joysticks).
bool InitGameControllers();
int GetJoystickCount();
// "[extended|basic,wired|wireless|unknown] joystick N by VENDOR", at most size
// bytes with the terminator; "unknown" for an index without a controller.
void GetJoystickName(int index, char* buffer, int size);
// Per frame, from the touch upkeep: axes and buttons of controller i (1-based) for joystick i.
void UpdateJoysticks();
void SetJoystickButtonState(int joystick, int button, bool pressed);
// Closes the framework and forgets the pause flags (tests).
void ShutdownGameControllers();
