// The key name tables: fixed names, joystick button names, and their inverse.
#include "Runtime/Input/KeyNames.h"

#include <cstdio>
#include <map>
#include "Runtime/Core/Memory/LabelAllocator.h"

namespace
{
// Translates key codes to names and back through two maps held in one heap object. The tables are
// filled once, either at class initialisation or by the first lookup through Tables, and later
// lookups only read them. The name-to-code map is derived from the code-to-name map, so a new key
// is added to the latter before the inverse is made. No lock guards the pointer or the filling.
template<class K, class V>
using ResourceMap = std::map<K, V, std::less<K>, LabelAllocator<std::pair<const K, V>, kMemResource>>;

struct KeyNameTables
{
    ResourceMap<int, std::string> nameByCode;
    ResourceMap<std::string, int> codeByName;
    // Separate from the pointer because creating and filling are two steps.
    bool built = false;
};

// Null before creation and again after DestroyKeyNameTables; the next lookup then builds new
// tables.
KeyNameTables* g_KeyNames = nullptr;

KeyNameTables& Tables()
{
    // Reached before the class initialisation (a tool converting names early) builds them on demand.
    if (g_KeyNames == nullptr)
        CreateKeyNameTables();
    if (!g_KeyNames->built)
        BuildKeyNameTables();
    return *g_KeyNames;
}

// The names take consecutive codes from first on: 8 is "backspace" and 9 "tab".
struct NamedRange
{
    int first;
    std::initializer_list<const char*> names;
};

// Position sets the code, so inserting a name in the middle shifts the ones after it. "up" is the
// 18th name from 256, hence 273; "left shift" is the fifth from 300, hence 304.
const NamedRange kFixedNames[] = {
    {8, {"backspace", "tab"}},
    {12, {"clear", "return"}},
    {19, {"pause"}},
    {27, {"escape"}},
    {32, {"space"}},
    {127, {"delete"}},
    {256,
     {"[0]", "[1]",   "[2]",    "[3]", "[4]",  "[5]",   "[6]",  "[7]",    "[8]",  "[9]", "[.]",     "[/]",       "[*]", "[-]",
      "[+]", "enter", "equals", "up",  "down", "right", "left", "insert", "home", "end", "page up", "page down", "f1",  "f2",
      "f3",  "f4",    "f5",     "f6",  "f7",   "f8",    "f9",   "f10",    "f11",  "f12", "f13",     "f14",       "f15"}},
    {300, {"numlock",      "caps lock", "scroll lock", "right shift", "left shift",  "right ctrl", "left ctrl", "right alt",
           "left alt",     "right cmd", "left cmd",    "left super",  "right super", "alt gr",     "compose",   "help",
           "print screen", "sys req",   "break",       "menu",        "power",       "euro",       "undo"}},
};
}

void CreateKeyNameTables()
{
    if (g_KeyNames == nullptr)
        g_KeyNames = NORVA_NEW(KeyNameTables, kMemResource);
}

void BuildKeyNameTables()
{
    CreateKeyNameTables();
    KeyNameTables& tables = *g_KeyNames;
    if (tables.built)
        return;
    tables.built = true;

    auto& names = tables.nameByCode;
    for (const NamedRange& range : kFixedNames)
    {
        int code = range.first;
        for (const char* name : range.names)
            names[code++] = name;
    }
    // One-character names: the printable characters of those codes ('%' has none).
    for (int code = 33; code <= 64; code++)
        if (code != 37)
            names[code] = std::string(1, (char)code);
    // Runs from '[' to 'z'. Codes 65 to 90, the capital letters, get no name.
    for (int code = 91; code <= 122; code++)
        names[code] = std::string(1, (char)code);
    // Codes 160 to 255 become "world 0" to "world 95".
    for (int n = 0; n < 96; n++)
        names[160 + n] = "world " + std::to_string(n);
    for (int n = 0; n < 7; n++)
        names[kMouseButtonKeyBase + n] = "mouse " + std::to_string(n);

    // Large enough for two ints of any value: the longer format needs at most 40 bytes with its
    // terminator.
    char buffer[64];
    for (int joystick = 0; joystick < kJoystickCountWithAny; joystick++)
    {
        for (int button = 0; button < kJoystickButtonsPerJoystick; button++)
        {
            // Joystick 0 has no number in its name, so "joystick button 3" and "joystick 1 button
            // 3" are different keys.
            if (joystick == 0)
                snprintf(buffer, sizeof(buffer), "joystick button %d", button);
            else
                snprintf(buffer, sizeof(buffer), "joystick %d button %d", joystick, button);
            names[kJoystickButtonKeyBase + kJoystickButtonsPerJoystick * joystick + button] = buffer;
        }
    }

    tables.codeByName.clear();
    // Runs last, over the finished names. Codes come in ascending order, so if two shared a name
    // the higher one would win.
    for (const auto& entry : names)
        tables.codeByName[entry.second] = entry.first;
}

void InitializeKeyNameTables()
{
    CreateKeyNameTables();
    BuildKeyNameTables();
}

void DestroyKeyNameTables()
{
    if (g_KeyNames != nullptr)
    {
        NORVA_DELETE(g_KeyNames, kMemResource);
        // Resetting the pointer makes a second call harmless and lets Tables see that it must
        // build again.
        g_KeyNames = nullptr;
    }
}

// A code without a name, such as 37, gives an empty string.
std::string KeyToString(int code)
{
    const auto& names = Tables().nameByCode;
    auto found = names.find(code);
    return found != names.end() ? found->second : std::string();
}

// The match is exact, case included, and 0 means no such key.
int StringToKey(const std::string& name)
{
    const auto& codes = Tables().codeByName;
    auto found = codes.find(name);
    return found != codes.end() ? found->second : 0;
}

// Tested first because a std::string must not be constructed from a null pointer.
int StringToKey(const char* name) { return name != nullptr ? StringToKey(std::string(name)) : 0; }
