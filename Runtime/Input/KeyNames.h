// Key codes 0 to 569 and their names: the two lookup tables and the conversions
// between them. Mouse button n is code 323 + n; joystick J button B is 330 + 20 J + B.
#pragma once

#include <string>

enum
{
    kKeyCodeCount = 570, // codes 0..569; 0 means no key
    kMouseButtonKeyBase = 323,
    kJoystickButtonKeyBase = 330,
    kJoystickButtonsPerJoystick = 20,
    kJoystickCountWithAny = 12, // 0 = any joystick, 1..11 one joystick
};

// The name of the code, or "" when the code has no name (0 included).
std::string KeyToString(int code);
// The code of the name (exact, case-sensitive), or 0 when the name is unknown.
int StringToKey(const std::string& name);
int StringToKey(const char* name);

// Fills both tables once; later calls return at once. The input manager's class
// initialisation creates and builds them (InitializeKeyNameTables), its clean-up
// destroys them.
void CreateKeyNameTables();
void BuildKeyNameTables();
void InitializeKeyNameTables();
void DestroyKeyNameTables();
