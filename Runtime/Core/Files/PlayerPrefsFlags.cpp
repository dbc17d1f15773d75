// Preference flags as "yes"/"no" strings in the platform's preferences store.
#include "Runtime/Core/Files/PlayerPrefsFlags.h"

// Defines the slot for the string store and builds the flag functions on top of the string
// functions. The table is fetched on each call, so nothing is cached here.
NORVA_DEFINE_HOOK_SLOT(PlayerPrefsStringStoreSlot, PlayerPrefsStringStore, "PlayerPrefsStringStore", "appshell")

std::string GetPlayerPrefsString(const std::string& key)
{
    const PlayerPrefsStringStore& store = PlayerPrefsStringStoreSlot().Table();
    // Without a getter the result is empty, which GetPlayerPrefsBool turns into its default.
    return store.getString ? store.getString(key, std::string()) : std::string();
}

void SetPlayerPrefsString(const std::string& key, const std::string& value)
{
    const PlayerPrefsStringStore& store = PlayerPrefsStringStoreSlot().Table();
    if (store.setString)
        store.setString(key, value);
}

bool GetPlayerPrefsBool(const std::string& key, bool defaultValue)
{
    const std::string value = GetPlayerPrefsString(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    // Matching is exact, so "Yes" and "1" end here too.
    return defaultValue;
}

void SetPlayerPrefsBool(const std::string& key, bool value) { SetPlayerPrefsString(key, value ? "yes" : "no"); }
