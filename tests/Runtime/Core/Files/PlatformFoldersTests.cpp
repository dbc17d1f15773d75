// Well-known folders: data and streaming-assets paths from the bundle, and the user folders created on demand.
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Files/internal/PlatformFoldersInternal.h"
#include "tests/Runtime/Core/Files/TempFolder.h"

namespace
{
// Checks where the well-known folders come from: values set by the application, environment
// variables, or the location of the executable. These values are kept for the whole process, so
// the fixture clears the variables and resets the kept values before and after each test. The user
// folders point into a temporary folder, because asking for their paths creates directories.
class PlatformFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        // Variables from the surrounding environment would otherwise supply defaults and change
        // the results.
        unsetenv("NORVA_BUNDLE_PATH");
        unsetenv("NORVA_DOCUMENTS_PATH");
        unsetenv("NORVA_CACHES_PATH");
        // Values are read once and then kept, so removing the variables is not enough: what an
        // earlier test read has to be forgotten too.
        ResetPlatformFoldersForTests();
    }
    void TearDown() override
    {
        unsetenv("NORVA_BUNDLE_PATH");
        unsetenv("NORVA_DOCUMENTS_PATH");
        unsetenv("NORVA_CACHES_PATH");
        // Leaves neither variables nor kept paths behind that would point into this test's
        // temporary folder.
        ResetPlatformFoldersForTests();
    }

    TempFolder m_Folder;
};
}

TEST_F(PlatformFoldersTest, DataAndStreamingAssetsPathsFollowTheBundle)
{
    SetApplicationBundlePath("/opt/Game.app");
    EXPECT_EQ(GetDataPath(), "/opt/Game.app/Data");
    EXPECT_EQ(GetStreamingAssetsPath(), "/opt/Game.app/Data/Raw");
    // A trailing '/' on the bundle path doesn't lead to a double one in the derived path.
    SetApplicationBundlePath("/opt/Game.app/");
    EXPECT_EQ(GetDataPath(), "/opt/Game.app/Data");
}

TEST_F(PlatformFoldersTest, DefaultsComeFromTheEnvironmentAndTheExecutable)
{
    char exe[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(length, 0);
    // With no variable set, the bundle is the folder that holds the running executable.
    EXPECT_EQ(GetApplicationBundlePath(), GetParentPath(std::string(exe, static_cast<size_t>(length))));
    EXPECT_EQ(GetUserDocumentsDirectory(), "");
    // With no user directories known, the derived paths are empty too, and no fallback location is
    // made up.
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");

    // The calls above have already fixed the defaults; without this reset the variables set next
    // would have no effect.
    ResetPlatformFoldersForTests();
    setenv("NORVA_BUNDLE_PATH", "/srv/bundle", 1);
    setenv("NORVA_DOCUMENTS_PATH", (m_Folder / "docs").c_str(), 1);
    setenv("NORVA_CACHES_PATH", (m_Folder / "caches").c_str(), 1);
    EXPECT_EQ(GetApplicationBundlePath(), "/srv/bundle");
    EXPECT_EQ(GetUserDocumentsDirectory(), m_Folder / "docs");
    EXPECT_EQ(GetUserCachesDirectory(), m_Folder / "caches");

    // Read once and kept, until the application layer sets them.
    setenv("NORVA_BUNDLE_PATH", "/elsewhere", 1);
    EXPECT_EQ(GetApplicationBundlePath(), "/srv/bundle");
    // An explicit value replaces the kept one, even after it has been read.
    SetApplicationBundlePath("/set/by/app");
    EXPECT_EQ(GetApplicationBundlePath(), "/set/by/app");
}

TEST_F(PlatformFoldersTest, UserFoldersAreCreatedWhenMissing)
{
    // Neither "user" nor the levels below it exist, so the parents have to be created as well.
    const std::string documents = m_Folder / "user/Documents";
    const std::string caches = m_Folder / "user/Library/Caches";
    SetUserDocumentsDirectory(documents);
    SetUserCachesDirectory(caches);

    EXPECT_EQ(GetPersistentDataPath(), documents);
    // By the time the getter has returned the path, the directory exists and can be written to.
    EXPECT_TRUE(IsDirectoryCreated(documents));
    EXPECT_EQ(GetTemporaryCachePath(), caches);
    EXPECT_TRUE(IsDirectoryCreated(caches));
    EXPECT_EQ(GetPersistentDataPath(), documents); // already there
}

TEST_F(PlatformFoldersTest, UserFolderThatCanNotBeCreatedGivesEmpty)
{
    // A regular file can't become a directory, nor hold one. It blocks the documents path at its
    // last level and the caches path at its parent.
    const std::string blocker = m_Folder / "blocker";
    ASSERT_TRUE(WriteBufferToFile("x", 1, blocker));
    SetUserDocumentsDirectory(blocker);
    SetUserCachesDirectory(blocker + "/Caches");
    // The caller gets an empty string instead of a path it could not use.
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
}
