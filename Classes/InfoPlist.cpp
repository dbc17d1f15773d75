// Info.plist key-value file.
#include "Classes/InfoPlist.h"

#include <map>
#include <sstream>
#include "Runtime/Core/Files/FileUtilities.h"

namespace
{
// Filled by LoadInfoPlist and read by the queries below; every load starts by emptying it.
std::map<std::string, std::string> s_Values;
std::string s_MainBundlePath;

std::string Trim(const std::string& text)
{
    // Dropping the carriage return makes files with Windows line ends read the same. Blanks inside
    // the text are kept.
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}
}

bool LoadInfoPlist(const std::string& path, std::string& error)
{
    s_Values.clear();
    std::string text;
    // A file that is missing or cannot be read counts as one without values, not as an error;
    // false is kept for a malformed line.
    if (!IsFileCreated(path) || !ReadWholeFileToString(text, path))
        return true;
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        // Only the first '=' splits, so "A = b=c" gives A the value "b=c". A line without '=' and
        // one such as "= x" both end with an empty key and fail.
        const size_t equals = trimmed.find('=');
        const std::string key = equals == std::string::npos ? std::string() : Trim(trimmed.substr(0, equals));
        if (key.empty())
        {
            error = path + ":" + std::to_string(number) + ": expected KEY = VALUE";
            s_Values.clear();
            return false;
        }
        // A repeated key keeps its last value, and an empty value still counts as present.
        s_Values[key] = Trim(trimmed.substr(equals + 1));
    }
    return true;
}

void ClearInfoPlist() { s_Values.clear(); }

void SetMainBundlePath(const std::string& folder) { s_MainBundlePath = folder; }

std::string GetMainBundleResourcePath(const std::string& name, const std::string& type)
{
    // A resource name is one file name of the bundle, never a path out of it.
    if (s_MainBundlePath.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
        type.find('/') != std::string::npos)
        return std::string();
    // "icon" with type "png" gives "icon.png" in the bundle folder; an empty type adds no dot.
    const std::string path = s_MainBundlePath + "/" + name + (type.empty() ? "" : "." + type);
    return IsFileCreated(path) ? path : std::string();
}
bool HasInfoPlistKey(const std::string& key) { return s_Values.count(key) != 0; }

std::string GetInfoPlistString(const std::string& key, const std::string& defaultValue)
{
    auto it = s_Values.find(key);
    return it == s_Values.end() ? defaultValue : it->second;
}

std::vector<std::string> GetInfoPlistArray(const std::string& key)
{
    std::vector<std::string> values;
    std::stringstream items(GetInfoPlistString(key));
    std::string item;
    // Empty items are skipped: "a, b,,c" gives a, b and c, and a missing key gives an empty list.
    while (std::getline(items, item, ','))
        if (!Trim(item).empty())
            values.push_back(Trim(item));
    return values;
}

bool InfoPlistStatusBarHidden()
{
    // Worked out on the first call and kept for the process, so the file must be loaded before
    // anyone asks; later loads change nothing. A missing key means hidden.
    static int cached = -1;
    if (cached < 0)
    {
        const std::string value = GetInfoPlistString("UIStatusBarHidden", "true");
        cached = value == "true" || value == "YES" || value == "1" ? 1 : 0;
    }
    return cached == 1;
}

int InfoPlistStatusBarStyle()
{
    static int cached = -1;
    if (cached < 0)
    {
        const std::string style = GetInfoPlistString("UIStatusBarStyle");
        // Kept from the first call in the same way. The two black styles give 1, and a missing or
        // different one gives 0.
        cached = style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }
    return cached;
}
