// String functions on '/'-separated engine paths; none of them touch the file system.
#pragma once

#include <cstddef>
#include <string>

// a and b joined with exactly one '/' between them; an empty part yields the other.
std::string AppendPathName(const std::string& a, const std::string& b);
// path + "." + extension, or path when the extension is empty.
std::string AppendPathExtension(const std::string& path, const std::string& extension);
// The text after the last '.' of the last path component; "" when it has none.
std::string GetPathExtension(const std::string& path);
// The path without its extension (a '.' in a folder name is not one).
std::string RemovePathExtension(const std::string& path);
// The text after the last '/', or the whole path.
std::string GetLastPathComponent(const std::string& path);
// The same on a character buffer: a pointer into it.
const char* FindLastPathComponent(const char* buffer, size_t length);
// The text before the last '/'; "" when there is none.
std::string GetParentPath(const std::string& path);
// The path begins with the folder (ASCII case-insensitive) and the match ends at a folder boundary.
bool PathBeginsWithFolder(const std::string& path, const std::string& folder);
// A relative path none of whose components is "..": it names something inside the folder
// it is taken relative to. False for an empty or absolute path.
bool IsPathInsideFolder(const std::string& path);
