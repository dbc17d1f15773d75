// The typed preference store and its file: a header line, then per entry a line
// "<kind> <key bytes> <value bytes>" followed by the key, the value and a line feed.
#include "Platform/Preferences/PreferenceStore.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <unistd.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Parse compares this byte for byte, so a changed header makes existing files count as corrupt.
const char kHeader[] = "NorvaPreferences 1\n";

// Builds one entry: 'i', "lives" and "3" give "i 5 1", a line feed, "lives3" and a line feed.
// Because the sizes come first, keys and values may themselves hold spaces or line feeds.
std::string Encode(char kind, const std::string& key, const std::string& value)
{
    // Two 20-digit sizes with the kind, spaces, line feed and terminator need 45 bytes, so 64
    // always suffices.
    char line[64];
    snprintf(line, sizeof(line), "%c %zu %zu\n", kind, key.size(), value.size());
    return line + key + value + "\n";
}

std::string DefaultPath()
{
    // A variable that is set but empty counts as unset.
    if (const char* path = std::getenv("NORVA_PREFERENCES_PATH"); path != nullptr && path[0] != '\0')
        return path;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/norva/player.prefs";
}

// Returns the owning pointer by reference so that SetPlayerPreferencesPath can replace the store;
// it is null until one of the two public functions fills it.
std::unique_ptr<PreferenceStore>& PlayerStore()
{
    static std::unique_ptr<PreferenceStore> s_Store;
    return s_Store;
}
}

PreferenceStore::PreferenceStore(const std::string& path)
    : m_Path(path)
{
    Load();
}

bool PreferenceStore::Load()
{
    // Cleared before the file is looked at, so a reload drops unsaved changes instead of mixing
    // them with the file's entries.
    m_Entries.clear();
    m_Dirty = false;
    if (m_Path.empty() || !IsFileCreated(m_Path))
        return true;
    std::string contents;
    if (ReadWholeFileToString(contents, m_Path) && Parse(contents))
        return true;
    // Parse inserts entries as it goes, so those read before the bad one must be dropped here.
    m_Entries.clear();
    std::string aside = m_Path + ".corrupt";
    // Takes the first free name, .corrupt, then .corrupt.1, .corrupt.2 and so on, so a file set
    // aside earlier is not overwritten.
    for (int n = 1; IsFileCreated(aside); ++n)
        aside = m_Path + ".corrupt." + std::to_string(n);
    const bool moved = RenamePath(m_Path, aside);
    LogError(FormatString("The preferences file '%s' could not be read; %s", m_Path.c_str(),
                          moved ? ("it was set aside as '" + aside + "'").c_str() : "it could not be set aside"),
             __LINE__);
    return false;
}

// Reads entries one after another and returns false at the first malformed one, leaving the
// earlier ones in m_Entries for Load to clear.
bool PreferenceStore::Parse(const std::string& contents)
{
    if (contents.compare(0, sizeof(kHeader) - 1, kHeader) != 0)
        return false;
    size_t at = sizeof(kHeader) - 1;
    while (at < contents.size())
    {
        const size_t end = contents.find('\n', at);
        if (end == std::string::npos)
            return false;
        const std::string line = contents.substr(at, end - at);
        char kind = 0;
        size_t keyBytes = 0, valueBytes = 0;
        int consumed = 0;
        // %n stores how many characters were read and does not add to the result, hence 3.
        // Comparing it with the line's size refuses trailing text.
        if (sscanf(line.c_str(), "%c %zu %zu%n", &kind, &keyBytes, &valueBytes, &consumed) != 3 ||
            static_cast<size_t>(consumed) != line.size())
            return false;
        at = end + 1;
        // Each size is checked against what remains by subtraction, because adding two huge sizes
        // first could wrap around and pass. The byte after the value must exist and be a line
        // feed.
        if (keyBytes > contents.size() - at || valueBytes > contents.size() - at - keyBytes ||
            at + keyBytes + valueBytes >= contents.size() || contents[at + keyBytes + valueBytes] != '\n')
            return false;
        const std::string key = contents.substr(at, keyBytes);
        const std::string value = contents.substr(at + keyBytes, valueBytes);
        at += keyBytes + valueBytes + 1;

        Entry entry;
        char* parsedEnd = nullptr;
        // strtoll and strtod set errno on a range error but do not reset it on success, so an old
        // value would fail a good entry.
        errno = 0;
        switch (kind)
        {
        case 'i':
            entry.kind = kInteger;
            entry.integer = std::strtoll(value.c_str(), &parsedEnd, 10);
            break;
        case 'f':
            entry.kind = kFloat;
            entry.number = std::strtod(value.c_str(), &parsedEnd);
            break;
        case 's':
            entry.kind = kString;
            entry.text = value;
            break;
        default:
            return false;
        }
        // A number must fill its whole value: "12x" is refused because parsing stops at the x.
        // Strings skip this test and may be empty.
        if (kind != 's' && (value.empty() || errno != 0 || parsedEnd != value.c_str() + value.size()))
            return false;
        // If a key occurs twice, the later entry wins.
        m_Entries[key] = entry;
    }
    return true;
}

bool PreferenceStore::Save()
{
    // A store without a path has nowhere to write, which counts as success; m_Dirty keeps its
    // value.
    if (m_Path.empty())
        return true;
    std::string bytes = kHeader;
    for (const auto& [key, entry] : m_Entries)
    {
        char number[64];
        if (entry.kind == kInteger)
        {
            snprintf(number, sizeof(number), "%" PRId64, entry.integer);
            bytes += Encode('i', key, number);
        }
        else if (entry.kind == kFloat)
        {
            // Hexadecimal keeps every bit of the value.
            snprintf(number, sizeof(number), "%a", entry.number);
            bytes += Encode('f', key, number);
        }
        else
        {
            bytes += Encode('s', key, entry.text);
        }
    }

    const std::string folder = GetParentPath(m_Path);
    // The result is not tested here, since a folder that is still absent makes mkstemp fail below.
    if (!folder.empty() && !IsDirectoryCreated(folder))
        CreateDirectoryWithParents(folder);
    // The temporary file sits in the same folder because rename replaces a file atomically only
    // within one file system. mkstemp writes the unique name over the X characters in place.
    std::string temporary = m_Path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
    {
        LogError(FormatString("The preferences could not be saved to '%s': %s", m_Path.c_str(), strerror(errno)), __LINE__);
        return false;
    }
    const bool written = WriteAllDurably(fd, bytes.data(), bytes.size());
    // Closed on its own line so that the descriptor is released even when the write failed.
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), m_Path.c_str()) != 0)
    {
        // Copied first because unlink may overwrite errno before it is logged.
        const int error = errno;
        unlink(temporary.c_str());
        LogError(FormatString("The preferences could not be saved to '%s': %s", m_Path.c_str(), strerror(error)), __LINE__);
        return false;
    }
    m_Dirty = false;
    return true;
}

// The setters replace the whole entry, so a key may change kind, and they mark the store dirty
// even when the value is the same.
void PreferenceStore::SetInteger(const std::string& key, int64_t value)
{
    Entry entry;
    entry.kind = kInteger;
    entry.integer = value;
    m_Entries[key] = entry;
    m_Dirty = true;
}

void PreferenceStore::SetFloat(const std::string& key, double value)
{
    Entry entry;
    entry.kind = kFloat;
    entry.number = value;
    m_Entries[key] = entry;
    m_Dirty = true;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value)
{
    Entry entry;
    entry.kind = kString;
    entry.text = value;
    m_Entries[key] = entry;
    m_Dirty = true;
}

PreferenceStore::Kind PreferenceStore::GetKind(const std::string& key) const
{
    auto found = m_Entries.find(key);
    return found != m_Entries.end() ? found->second.kind : kAbsent;
}

// Kinds are not converted: a key stored with SetInteger is not found by GetFloat or GetString.
bool PreferenceStore::GetInteger(const std::string& key, int64_t& out) const
{
    auto found = m_Entries.find(key);
    if (found == m_Entries.end() || found->second.kind != kInteger)
        return false;
    out = found->second.integer;
    return true;
}

bool PreferenceStore::GetFloat(const std::string& key, double& out) const
{
    auto found = m_Entries.find(key);
    if (found == m_Entries.end() || found->second.kind != kFloat)
        return false;
    out = found->second.number;
    return true;
}

bool PreferenceStore::GetString(const std::string& key, std::string& out) const
{
    auto found = m_Entries.find(key);
    if (found == m_Entries.end() || found->second.kind != kString)
        return false;
    out = found->second.text;
    return true;
}

void PreferenceStore::DeleteKey(const std::string& key)
{
    // Deleting an absent key leaves the store as clean or dirty as it was.
    if (m_Entries.erase(key) != 0)
        m_Dirty = true;
}

// The keys come out in the map's sorted order, not in the order they were set.
std::vector<std::string> PreferenceStore::GetKeys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : m_Entries)
        keys.push_back(entry.first);
    return keys;
}

// The reference holds only until SetPlayerPreferencesPath puts another store in its place.
PreferenceStore& GetPlayerPreferences()
{
    std::unique_ptr<PreferenceStore>& store = PlayerStore();
    if (store == nullptr)
        store = std::make_unique<PreferenceStore>(DefaultPath());
    return *store;
}

void SetPlayerPreferencesPath(const std::string& path)
{
    std::unique_ptr<PreferenceStore>& store = PlayerStore();
    // Must come before the replacement, because destroying a store does not write it.
    if (store != nullptr && store->IsDirty())
        store->Save();
    store = std::make_unique<PreferenceStore>(path);
}
