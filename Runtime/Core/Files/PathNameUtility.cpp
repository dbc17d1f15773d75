// Path string functions: '/' is the only separator.
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/StringHelpers.h"

// Joins, cuts and tests paths purely as text, so nothing is normalised and "a//b" keeps both
// separators. The cutting functions search backwards for the last separator and return one side of
// it. Most results are new strings, but FindLastPathComponent returns a pointer that lives only as
// long as the caller's buffer.
std::string AppendPathName(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        return a + b.substr(1);
    if (aSlash || bSlash)
        return a + b;
    std::string result;
    result.reserve(a.size() + 1 + b.size());
    result += a;
    result += '/';
    result += b;
    return result;
}

std::string AppendPathExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    return path + "." + extension;
}

std::string GetPathExtension(const std::string& path)
{
    // Searching for both characters at once stops at whichever comes last. In "a.b/c" that is the
    // '/', so the folder's dot is not taken for an extension.
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return std::string();
    return path.substr(dot + 1);
}

std::string RemovePathExtension(const std::string& path)
{
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return path;
    return path.substr(0, dot);
}

std::string GetLastPathComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

const char* FindLastPathComponent(const char* buffer, size_t length)
{
    // i stays one past the character tested, so the unsigned index never goes below zero and
    // buffer + i is already the start of the component. No terminator is needed.
    for (size_t i = length; i > 0; --i)
    {
        if (buffer[i - 1] == '/')
            return buffer + i;
    }
    return buffer;
}

std::string GetParentPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

bool PathBeginsWithFolder(const std::string& path, const std::string& folder)
{
    const size_t n = folder.size();
    if (path.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        if (ToLowerASCII(path[i]) != ToLowerASCII(folder[i]))
            return false;
    }
    // The order matters: the size test guards path[n], and n == 0 guards folder[n - 1]. "database"
    // does not begin with folder "data", because path[4] is 'b'.
    return path.size() == n || n == 0 || path[n] == '/' || folder[n - 1] == '/';
}

bool IsPathInsideFolder(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return false;
    for (size_t start = 0; start <= path.size();)
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Whole components are compared, so "..a" passes while "a/../b" fails.
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}
