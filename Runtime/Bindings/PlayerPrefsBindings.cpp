// Internal calls of the managed PlayerPrefs over the player's typed preference store.
#include <string>
#include "Platform/Preferences/PreferenceStore.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/ScriptingHelpers.h"

namespace
{
// Every "@" of a key becomes "_" before use.
std::string StoreKey(ICallString key)
{
    // Works on a copy, so the script's string is untouched. Every call that takes a key goes
    // through here, which keeps reads and writes in step. The mapping is not reversible: "a@b" and
    // "a_b" name the same entry.
    std::string text = key.ToUTF8();
    for (char& c : text)
        if (c == '@')
            c = '_';
    return text;
}

bool PlayerPrefs_TrySetInt(ICallString key, int value)
{
    // Changes only the store; the value reaches the disk with PlayerPrefs_Save or the cleanup
    // below. The setters return true in every case.
    GetPlayerPreferences().SetInteger(StoreKey(key), value);
    return true;
}

bool PlayerPrefs_TrySetFloat(ICallString key, float value)
{
    GetPlayerPreferences().SetFloat(StoreKey(key), value);
    return true;
}

bool PlayerPrefs_TrySetSetString(ICallString key, ICallString value)
{
    GetPlayerPreferences().SetString(StoreKey(key), value.ToUTF8());
    return true;
}

int PlayerPrefs_GetInt(ICallString key, int defaultValue)
{
    int64_t value = 0;
    // The store holds 64-bit integers. Values written by PlayerPrefs_TrySetInt fit in an int, so
    // the cast returns them unchanged. The default is used when the lookup reports false.
    return GetPlayerPreferences().GetInteger(StoreKey(key), value) ? static_cast<int>(value) : defaultValue;
}

float PlayerPrefs_GetFloat(ICallString key, float defaultValue)
{
    double value = 0.0;
    // The store hands out a double, which is narrowed to the float that scripts use.
    return GetPlayerPreferences().GetFloat(StoreKey(key), value) ? static_cast<float>(value) : defaultValue;
}

ScriptingStringPtr PlayerPrefs_GetString(ICallString key, ICallString defaultValue)
{
    std::string value;
    // The caller's own managed string is returned as it came, with no conversion to UTF-8 and
    // back.
    if (!GetPlayerPreferences().GetString(StoreKey(key), value))
        return defaultValue.str;
    return CreateScriptingStringFromStdString(value);
}

bool PlayerPrefs_HasKey(ICallString key) { return GetPlayerPreferences().HasKey(StoreKey(key)); }
void PlayerPrefs_DeleteKey(ICallString key) { GetPlayerPreferences().DeleteKey(StoreKey(key)); }

void PlayerPrefs_DeleteAll()
{
    PreferenceStore& store = GetPlayerPreferences();
    // These keys come from the store in their stored form, so they are deleted directly, without
    // StoreKey.
    for (const std::string& key : store.GetKeys())
        store.DeleteKey(key);
}

void PlayerPrefs_Save() { GetPlayerPreferences().Save(); }

// Pending changes reach the disk when the engine stops.
void CleanupPlayerPrefsBindings()
{
    PreferenceStore& store = GetPlayerPreferences();
    // The file is written only when something changed since the last save.
    if (store.IsDirty())
        store.Save();
}

const InternalCallEntry kPlayerPrefsInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.PlayerPrefs::TrySetInt", PlayerPrefs_TrySetInt),
    NORVA_BINDING("NorvaEngine.PlayerPrefs::TrySetFloat", PlayerPrefs_TrySetFloat),
    NORVA_BINDING("NorvaEngine.PlayerPrefs::TrySetSetString", PlayerPrefs_TrySetSetString),
    NORVA_BINDING("NorvaEngine.PlayerPrefs::GetInt", PlayerPrefs_GetInt),
    NORVA_BINDING("NorvaEngine.PlayerPrefs::GetFloat", PlayerPrefs_GetFloat),
    NORVA_BINDING("NorvaEngine.PlayerPrefs::GetString", PlayerPrefs_GetString),
    NORVA_BINDING("NorvaEngine.PlayerPrefs::HasKey", PlayerPrefs_HasKey),
    NORVA_BINDING("NorvaEngine.PlayerPrefs::DeleteKey", PlayerPrefs_DeleteKey),
    NORVA_BINDING("NorvaEngine.PlayerPrefs::DeleteAll", PlayerPrefs_DeleteAll),
    NORVA_BINDING("NorvaEngine.PlayerPrefs::Save", PlayerPrefs_Save),
};

// The cleanup entry is what writes unsaved preferences for a script that never calls Save.
const ModuleDescription kPlayerPrefsBindingsModule = {
    .name = "playerprefsbindings",
    .internalCalls = kPlayerPrefsInternalCalls,
    .cleanup = CleanupPlayerPrefsBindings,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsPlayerPrefs, kPlayerPrefsBindingsModule)
