// The device identifier file: created with mode 0600 and never widened. A new
// identifier is written to a temporary file and linked into place, so two
// processes starting at once agree on the one that landed first.
#include "Platform/NativePlugins/DeviceIdentifier.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
const size_t kIdentifierLength = 36;

bool IsIdentifier(const std::string& text)
{
    if (text.size() != kIdentifierLength)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The identifier in the file, "" when there is none; the file is made private
// when it was readable by others.
std::string ReadIdentifier(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    struct stat info;
    if (fstat(fd, &info) == 0 && (info.st_mode & 077) != 0)
        fchmod(fd, 0600);
    char buffer[kIdentifierLength + 2];
    ssize_t length;
    do
        length = read(fd, buffer, sizeof(buffer));
    while (length < 0 && errno == EINTR);
    close(fd);
    if (length <= 0)
        return std::string();
    std::string text(buffer, static_cast<size_t>(length));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return IsIdentifier(text) ? text : std::string();
}

std::string NewIdentifier()
{
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        const ssize_t n = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::string();
        filled += static_cast<size_t>(n);
    }
    // A version 4 (random) identifier.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[kIdentifierLength + 1];
    snprintf(text, sizeof(text), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1],
             bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11], bytes[12],
             bytes[13], bytes[14], bytes[15]);
    return text;
}

// Puts the identifier in place: linked when no file exists (a file another process
// linked first wins), renamed over a file that holds no identifier.
bool StoreIdentifier(const std::string& path, const std::string& identifier, bool replace)
{
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (!folder.empty() && folder != path && !IsDirectoryCreated(folder))
        CreateDirectoryWithParents(folder);
    const std::string temporary = FormatString("%s.%d.new", path.c_str(), static_cast<int>(getpid()));
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string line = identifier + "\n";
    const bool written = WriteAllDurably(fd, line.data(), line.size());
    close(fd);
    bool placed = false;
    if (written)
        placed = replace ? rename(temporary.c_str(), path.c_str()) == 0 : link(temporary.c_str(), path.c_str()) == 0;
    unlink(temporary.c_str());
    return placed;
}
}

std::string GetDeviceIdentifierPath()
{
    if (const char* path = std::getenv("NORVA_DEVICE_ID_PATH"); path != nullptr && path[0] != '\0')
        return path;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/norva/device-id";
}

std::string GetDeviceIdentifier()
{
    const std::string path = GetDeviceIdentifierPath();
    std::string identifier = ReadIdentifier(path);
    if (!identifier.empty())
        return identifier;
    const bool exists = IsFileCreated(path);
    identifier = NewIdentifier();
    if (!identifier.empty() && StoreIdentifier(path, identifier, exists))
        return identifier;
    // Another process may have linked its identifier first.
    identifier = ReadIdentifier(path);
    if (identifier.empty())
        LogError(FormatString("The device identifier could not be kept in '%s': %s", path.c_str(), strerror(errno)), __LINE__);
    return identifier;
}
