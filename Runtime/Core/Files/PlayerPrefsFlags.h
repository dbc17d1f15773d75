// Yes/no flags and strings kept in the player preferences. The store itself belongs
// to the application shell, which fills the slot at start-up; without one every key is absent.
#pragma once

#include <string>
#include "Runtime/Core/Modules/HookSlot.h"

typedef std::string (*PlayerPrefsGetStringFunction)(const std::string& key, const std::string& defaultValue);
typedef bool (*PlayerPrefsSetStringFunction)(const std::string& key, const std::string& value);

struct PlayerPrefsStringStore
{
    PlayerPrefsGetStringFunction getString = nullptr;
    PlayerPrefsSetStringFunction setString = nullptr;
};
HookSlot<PlayerPrefsStringStore>& PlayerPrefsStringStoreSlot(); // "appshell"

// Absent keys read as "".
std::string GetPlayerPrefsString(const std::string& key);
void SetPlayerPrefsString(const std::string& key, const std::string& value);
// "yes" is true, "no" is false (exactly), anything else the default.
bool GetPlayerPrefsBool(const std::string& key, bool defaultValue);
// Stores "yes" or "no".
void SetPlayerPrefsBool(const std::string& key, bool value);
