// Preference flags as "yes"/"no" strings in the platform's preferences store.
#include "Runtime/Core/Files/PlayerPrefsFlags.h"

namespace
{
    PlayerPrefsGetStringFunction gGetString;
    PlayerPrefsSetStringFunction gSetString;
}

void SetPlayerPrefsStringStore(PlayerPrefsGetStringFunction get, PlayerPrefsSetStringFunction set)
{
    gGetString = get;
    gSetString = set;
}

std::string GetPlayerPrefsString(const std::string& key)
{
    return gGetString ? gGetString(key, std::string()) : std::string();
}

void SetPlayerPrefsString(const std::string& key, const std::string& value)
{
    if (gSetString)
        gSetString(key, value);
}

bool GetPlayerPrefsBool(const std::string& key, bool defaultValue)
{
    const std::string value = GetPlayerPrefsString(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetPlayerPrefsBool(const std::string& key, bool value)
{
    SetPlayerPrefsString(key, value ? "yes" : "no");
}
