// The typed, file-backed preference store that stands in for the platform's
// per-application user defaults: integers, floats and strings under string
// keys, each entry keeping its kind. Writes are atomic (a temporary file, then a
// rename); a store file that cannot be read is reported and set aside, never
// silently emptied. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PreferenceStore
{
public:
    enum Kind
    {
        kAbsent = 0,
        kInteger = 1,
        kFloat = 2,
        kString = 3,
    };

    // An empty store that keeps nothing on disk until a path is given.
    PreferenceStore() = default;
    // Reads the file at the path when it exists (see Load).
    explicit PreferenceStore(const std::string& path);

    // Replaces the entries with the file's. A missing file gives an empty store;
    // a corrupt one is renamed to "<path>.corrupt" (or "<path>.corrupt.N"), the
    // error is logged, and the store starts empty. False when the file was corrupt.
    bool Load();
    // Writes every entry to a temporary file beside the store file and renames it
    // over the store file. False, with the error logged, when that failed (the old
    // file is then unchanged).
    bool Save();

    const std::string& GetPath() const { return m_Path; }
    // Whether anything changed since the last load or save.
    bool IsDirty() const { return m_Dirty; }

    void SetInteger(const std::string& key, int64_t value);
    void SetFloat(const std::string& key, double value);
    void SetString(const std::string& key, const std::string& value);

    Kind GetKind(const std::string& key) const;
    // False, leaving out unchanged, when the entry is absent or of another kind.
    bool GetInteger(const std::string& key, int64_t& out) const;
    bool GetFloat(const std::string& key, double& out) const;
    bool GetString(const std::string& key, std::string& out) const;

    bool HasKey(const std::string& key) const { return m_Entries.count(key) != 0; }
    void DeleteKey(const std::string& key);
    std::vector<std::string> GetKeys() const;

private:
    struct Entry
    {
        Kind kind = kAbsent;
        int64_t integer = 0;
        double number = 0.0;
        std::string text;
    };

    bool Parse(const std::string& contents);

    std::string m_Path;
    std::map<std::string, Entry> m_Entries;
    bool m_Dirty = false;
};

// The player's store. Its file is "<NORVA_PREFERENCES_PATH>" when that variable
// is set, else "$HOME/.local/share/norva/player.prefs"; created on first use.
PreferenceStore& GetPlayerPreferences();
// Points the player's store at another file and loads it (the application layer
// and tests); the current entries are saved first when they changed.
void SetPlayerPreferencesPath(const std::string& path);
