// Files and directories through POSIX and stdio.
#include "Runtime/Core/Files/FileUtilities.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Files/StringHelpers.h"

namespace
{
// Indexed by FilePermission, so the order here must match the values of that enum.
const char* const kOpenModes[] = {"rb", "wb", "r+b", "ab"};

std::string& BaseDirectory()
{
    // Constructed on first use, so code that runs during static initialisation can already reach
    // it.
    static std::string s_BaseDirectory;
    return s_BaseDirectory;
}

bool EqualsIgnoreCaseASCII(const char* a, size_t length, const char* b)
{
    // The name need not end in a null after length characters. Comparing the lengths first bounds
    // the loop for both strings.
    if (strlen(b) != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        if (ToLowerASCII(a[i]) != ToLowerASCII(b[i]))
            return false;
    }
    return true;
}

bool StatAbsolute(const std::string& path, struct stat& info) { return stat(PathToAbsolutePath(path).c_str(), &info) == 0; }

// Directories already walked (device, inode): a link back up the tree must not loop.
typedef std::set<std::pair<dev_t, ino_t>> VisitedDirectories;

// A path that does not exist is not in use. Directories are searched depth first and the first
// busy file ends the search; entries come from ListDirectory, so ignored names are never tested.
bool IsPathInUse(const std::string& path, VisitedDirectories& visited)
{
    struct stat info;
    if (!StatAbsolute(path, info))
        return false;

    if (S_ISDIR(info.st_mode))
    {
        // One set is shared by the whole walk. A directory met again, for example through a link
        // to its own ancestor, adds nothing new and counts as not in use.
        if (!visited.insert(std::make_pair(info.st_dev, info.st_ino)).second)
            return false;
        std::set<std::string> entries;
        if (!ListDirectory(path, entries))
            return false;
        for (const std::string& entry : entries)
        {
            if (IsPathInUse(entry, visited))
                return true;
        }
        return false;
    }

    if (S_ISREG(info.st_mode))
    {
        File file;
        // The file exists at this point, so failing to open it is taken as being in use.
        if (!file.Open(path, kReadPermission, 0))
            return true;
        const int fd = fileno(file.GetStream());
        // LOCK_NB makes flock fail at once instead of waiting for the holder. The locks are
        // advisory: a program that merely has the file open without locking it is not noticed.
        const bool inUse = flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!inUse)
            flock(fd, LOCK_UN);
        // The destructor of File leaves the stream open, so each tested file has to be closed
        // here.
        file.Close();
        return inUse;
    }
    return false;
}

// 0 on success, else the first failure's errno; links are removed, never followed.
int DeleteRecursive(const std::string& path)
{
    struct stat info;
    // lstat describes a link itself, so a link to a directory goes to unlink below and its target
    // keeps its contents.
    if (lstat(path.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return unlink(path.c_str()) == 0 ? 0 : errno;

    DIR* dir = opendir(path.c_str());
    if (!dir)
        return errno;
    int result = 0;
    while (struct dirent* entry = readdir(dir))
    {
        // Without this test the recursion would enter the same directory again and climb into its
        // parent. Other hidden names are kept, unlike in ListDirectory, because rmdir refuses a
        // directory that still holds anything.
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        // The first failure stops the loop; entries removed before it stay removed.
        result = DeleteRecursive(AppendPathName(path, entry->d_name));
        if (result != 0)
            break;
    }
    // The handle is closed on both outcomes, before the directory itself is removed.
    closedir(dir);
    if (result != 0)
        return result;
    return rmdir(path.c_str()) == 0 ? 0 : errno;
}

std::string EnsureUserFolder(const std::string& folder)
{
    if (folder.empty())
        return std::string();
    if (!IsDirectoryCreated(folder) && !CreateDirectoryWithParents(folder))
        return std::string();
    return folder;
}
}

void SetBaseDirectory(const std::string& path) { BaseDirectory() = path; }
std::string GetBaseDirectory() { return BaseDirectory(); }
void ClearBaseDirectory() { BaseDirectory().clear(); }

std::string PathToAbsolutePath(const std::string& path)
{
    // The empty test guards path[0]; an empty path is joined to the base directory like a relative
    // one.
    if (!path.empty() && path[0] == '/')
        return path;
    return AppendPathName(BaseDirectory(), path);
}

void ToPlatformPath(std::string& path) {}

FILE* OpenFileWithMode(const std::string& path, int modeIndex)
{
    // An index outside 0 to 3 gives null, which callers handle like a failed fopen.
    if (modeIndex < 0 || modeIndex >= static_cast<int>(sizeof(kOpenModes) / sizeof(kOpenModes[0])))
        return nullptr;
    return fopen(PathToAbsolutePath(path).c_str(), kOpenModes[modeIndex]);
}

int GetFileLength(const std::string& path)
{
    // Opened, not only looked up: a file that cannot be read has no length to give.
    const int fd = open(PathToAbsolutePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info;
    int length = 0;
    // A directory can also be opened read-only, so the type test is what keeps its length at 0.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        length = static_cast<int>(info.st_size);
    close(fd);
    return length;
}

bool ReadFileIntoBuffer(const std::string& path, void* buffer, size_t length)
{
    FILE* stream = OpenFileWithMode(path, kReadPermission);
    if (!stream)
        return false;
    // A length of 0 skips fread and succeeds if the file opens. A file longer than length also
    // succeeds, with the rest left unread.
    const size_t count = length > 0 ? fread(buffer, 1, length, stream) : 0;
    fclose(stream);
    return count == length;
}

bool ReadWholeFileToString(std::string& out, const std::string& path)
{
    out.clear();
    FILE* stream = OpenFileWithMode(path, kReadPermission);
    if (!stream)
        return false;
    // Stays -1 when the seek to the end fails, which the test below treats like a failing ftello.
    // The second seek returns to the start for the read.
    off_t size = -1;
    if (fseeko(stream, 0, SEEK_END) == 0)
        size = ftello(stream);
    if (size < 0 || fseeko(stream, 0, SEEK_SET) != 0)
    {
        fclose(stream);
        return false;
    }
    out.resize(static_cast<size_t>(size));
    const size_t count = size > 0 ? fread(&out[0], 1, out.size(), stream) : 0;
    fclose(stream);
    if (count != out.size())
    {
        out.clear();
        return false;
    }
    return true;
}

bool WriteBufferToFile(const void* data, size_t length, const std::string& path)
{
    File file;
    // Mode "wb" empties an existing file at once, so a write that fails later does not leave the
    // old contents behind.
    if (!file.Open(path, kWritePermission, 0))
        return false;
    const bool written = file.Write(data, static_cast<int>(length));
    file.Close();
    return written;
}

bool WriteAllDurably(int fd, const void* data, size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (written < length)
    {
        // write may take fewer bytes than asked: if 4 of 10 are accepted, the next call sends 6
        // from offset 4. An interrupted call is repeated from the same offset, while a return of 0
        // ends the loop as a failure.
        const ssize_t n = write(fd, bytes + written, length - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return fsync(fd) == 0;
}

bool IsFileCreated(const std::string& path)
{
    struct stat info;
    return StatAbsolute(path, info) && S_ISREG(info.st_mode);
}

bool IsDirectoryCreated(const std::string& path)
{
    struct stat info;
    return StatAbsolute(path, info) && S_ISDIR(info.st_mode);
}

bool IsPathInUse(const std::string& path)
{
    VisitedDirectories visited;
    return IsPathInUse(path, visited);
}

bool IsIgnoredFileName(const char* name, size_t length)
{
    // The length test comes first, so name[length - 1] further down has a valid index.
    if (length == 0 || name[0] == '.')
        return true;
    if (EqualsIgnoreCaseASCII(name, length, "cvs"))
        return true;
    if (name[length - 1] == '~')
        return true;
    // The length test keeps the pointer from falling before the start of the name. "a.TMP" has 5
    // characters; its last four match ignoring case, so it is left out.
    return length >= 4 && EqualsIgnoreCaseASCII(name + length - 4, 4, ".tmp");
}

bool ListDirectory(const std::string& path, std::set<std::string>& out)
{
    DIR* dir = opendir(PathToAbsolutePath(path).c_str());
    if (!dir)
        return false;
    while (struct dirent* entry = readdir(dir))
    {
        const size_t length = strlen(entry->d_name);
        // "." and ".." are hidden names, so the ignore rule drops them too.
        if (IsIgnoredFileName(entry->d_name, length))
            continue;
        // Entries are joined to the path as given, not to the absolute one. A relative path thus
        // yields relative entries, which later calls resolve against the base directory again.
        out.insert(AppendPathName(path, std::string(entry->d_name, length)));
    }
    closedir(dir);
    return true;
}

bool CreateSingleDirectory(const std::string& path)
{
    if (IsFileCreated(path))
        return false;
    if (IsDirectoryCreated(path))
        return true;
    // The parent must exist already, as mkdir makes one level only; the process umask can clear
    // bits of 0755.
    return mkdir(PathToAbsolutePath(path).c_str(), 0755) == 0;
}

bool CreateDirectoryWithParents(const std::string& path)
{
    // With only "a" present, "a/b/c" finds its parent missing and recurses on "a/b". That call
    // finds "a" and creates "a/b", and the last call below then creates "a/b/c" through this
    // branch.
    if (IsDirectoryCreated(GetParentPath(path)))
    {
        if (IsDirectoryCreated(path))
            return true;
        if (IsFileCreated(path))
            return false;
        return CreateSingleDirectory(path);
    }
    const size_t slash = path.rfind('/');
    // Nothing is left to cut off, so the recursion ends here in failure.
    if (slash == std::string::npos)
        return false;
    if (!CreateDirectoryWithParents(path.substr(0, slash)))
        return false;
    return CreateDirectoryWithParents(path);
}

bool DeleteFileOrDirectory(const std::string& path) { return DeleteRecursive(PathToAbsolutePath(path)) == 0; }

// Neither path goes through PathToAbsolutePath, so relative ones follow the working directory of
// the process, not the base directory.
bool RenamePath(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

std::string GetDataPath() { return AppendPathName(GetApplicationBundlePath(), "Data"); }

std::string GetStreamingAssetsPath() { return AppendPathName(GetDataPath(), "Raw"); }

std::string GetPersistentDataPath() { return EnsureUserFolder(GetUserDocumentsDirectory()); }

std::string GetTemporaryCachePath() { return EnsureUserFolder(GetUserCachesDirectory()); }
