// Settable platform folders, with the environment and the executable's folder as defaults.
#include "Runtime/Core/Files/PlatformFolders.h"

#include <cstdlib>
#include <climits>
#include <unistd.h>
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/internal/PlatformFoldersInternal.h"

namespace
{
// Keeps one lazily resolved path for each of three folders. A getter goes through Resolve, which
// on the first query reads the environment, falls back to the executable's folder for the bundle,
// and keeps the answer. A setter stores its path and marks it known, so a later getter does not
// consult the environment.
struct PlatformFolder
{
    // Kept apart from path because an empty path can be a valid, final answer.
    bool known;
    std::string path;
};

PlatformFolder& BundleFolder()
{
    // Static storage is zeroed first, so known starts false without an initialiser.
    static PlatformFolder s_Folder;
    return s_Folder;
}
PlatformFolder& DocumentsFolder()
{
    static PlatformFolder s_Folder;
    return s_Folder;
}
PlatformFolder& CachesFolder()
{
    static PlatformFolder s_Folder;
    return s_Folder;
}

std::string FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string below is built from the returned length; a
    // failure gives -1 and thus an empty path.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return GetParentPath(std::string(buffer, static_cast<size_t>(length)));
}

std::string Resolve(PlatformFolder& folder, const char* environmentName, bool useExecutableFolder)
{
    if (!folder.known)
    {
        folder.path = FromEnvironment(environmentName);
        if (folder.path.empty() && useExecutableFolder)
            folder.path = ExecutableFolder();
        folder.known = true;
    }
    return folder.path;
}

void Set(PlatformFolder& folder, const std::string& path)
{
    folder.path = path;
    folder.known = true;
}
}

std::string GetApplicationBundlePath() { return Resolve(BundleFolder(), "NORVA_BUNDLE_PATH", true); }
std::string GetUserDocumentsDirectory() { return Resolve(DocumentsFolder(), "NORVA_DOCUMENTS_PATH", false); }
std::string GetUserCachesDirectory() { return Resolve(CachesFolder(), "NORVA_CACHES_PATH", false); }

void SetApplicationBundlePath(const std::string& path) { Set(BundleFolder(), path); }
void SetUserDocumentsDirectory(const std::string& path) { Set(DocumentsFolder(), path); }
void SetUserCachesDirectory(const std::string& path) { Set(CachesFolder(), path); }

void ResetPlatformFoldersForTests()
{
    // The parentheses value-initialise the temporary, which sets known back to false.
    BundleFolder() = PlatformFolder();
    DocumentsFolder() = PlatformFolder();
    CachesFolder() = PlatformFolder();
}
