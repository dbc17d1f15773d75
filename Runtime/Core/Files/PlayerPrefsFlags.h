// Yes/no flags and strings kept in the player preferences. The store itself belongs
// to the platform layer, which installs it at start-up; without one every key is absent.
#pragma once

#include <string>

typedef std::string (*PlayerPrefsGetStringFunction)(const std::string& key, const std::string& defaultValue);
typedef bool (*PlayerPrefsSetStringFunction)(const std::string& key, const std::string& value);

// Installs the platform's preferences store (nulls remove it).
void SetPlayerPrefsStringStore(PlayerPrefsGetStringFunction get, PlayerPrefsSetStringFunction set);

// Absent keys read as "".
std::string GetPlayerPrefsString(const std::string& key);
void SetPlayerPrefsString(const std::string& key, const std::string& value);
// "yes" is true, "no" is false (exactly), anything else the default.
bool GetPlayerPrefsBool(const std::string& key, bool defaultValue);
// Stores "yes" or "no".
void SetPlayerPrefsBool(const std::string& key, bool value);
