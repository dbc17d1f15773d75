// Whole-file helpers, directories, listing, deletion and the base directory, on a temporary folder.
#include <gtest/gtest.h>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "tests/Support/LogCapture.h"
#include "tests/Runtime/Core/Files/TempFolder.h"

namespace
{
// Runs the file helpers against real files in a temporary folder, so results come from the file
// system itself. GoogleTest builds a new fixture object for each test, which gives each its own
// m_Folder. Touch makes the input files through WriteBufferToFile, so most tests here lean on that
// helper as well as on the one they check. The base directory outlives a fixture, which is why
// TearDown clears it.
class FileUtilitiesTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no body runs with an empty
    // folder path.
    void SetUp() override { ASSERT_FALSE(m_Folder.Path().empty()); }
    // Runs after a failed body too, so a base directory set by one test can't change how the next
    // one resolves relative paths.
    void TearDown() override { ClearBaseDirectory(); }

    // The text goes out by size, not up to a zero byte, so it may hold zeros or be empty. A failed
    // ASSERT leaves just this helper: the calling test is marked failed but goes on.
    void Touch(const std::string& path, const std::string& text = "x")
    {
        ASSERT_TRUE(WriteBufferToFile(text.data(), text.size(), path)) << path;
    }

    TempFolder m_Folder;
};
}

TEST_F(FileUtilitiesTest, RelativePathsResolveAgainstTheBaseDirectory)
{
    // While no base directory is set, a relative path comes back unchanged, just as an absolute
    // one does.
    EXPECT_EQ(PathToAbsolutePath("/abs/path"), "/abs/path");
    EXPECT_EQ(PathToAbsolutePath("rel/path"), "rel/path");

    SetBaseDirectory(m_Folder.Path());
    EXPECT_EQ(GetBaseDirectory(), m_Folder.Path());
    EXPECT_EQ(PathToAbsolutePath("rel/path"), m_Folder / "rel/path");
    EXPECT_EQ(PathToAbsolutePath("/abs/path"), "/abs/path");
    // An empty path gives the base directory itself, with no '/' added at the end.
    EXPECT_EQ(PathToAbsolutePath(""), m_Folder.Path());

    // Written by its relative name and then looked up by its absolute one, which shows that
    // writing goes through the base directory. The length is asked for relatively to show the same
    // for reading.
    Touch("relative.txt", "hello");
    EXPECT_TRUE(IsFileCreated(m_Folder / "relative.txt"));
    EXPECT_EQ(GetFileLength("relative.txt"), 5);

    ClearBaseDirectory();
    EXPECT_EQ(GetBaseDirectory(), "");

    // ToPlatformPath edits the string in place; a path that already uses '/' stays as it is.
    std::string path = "a/b";
    ToPlatformPath(path);
    EXPECT_EQ(path, "a/b");
}

TEST_F(FileUtilitiesTest, WholeFileHelpers)
{
    const std::string path = m_Folder / "whole.bin";
    // The explicit length keeps the zero byte in the middle. Built from the literal alone, the
    // string would end after "ab" and the test would not cover binary data.
    const std::string data("ab\0cd", 5);
    Touch(path, data);

    EXPECT_EQ(GetFileLength(path), 5);
    // The old content proves that the text is replaced, not appended to.
    std::string text = "stale";
    EXPECT_TRUE(ReadWholeFileToString(text, path));
    EXPECT_EQ(text, data);

    char buffer[8] = {};
    EXPECT_TRUE(ReadFileIntoBuffer(path, buffer, 5));
    EXPECT_EQ(std::string(buffer, 5), data);
    EXPECT_TRUE(ReadFileIntoBuffer(path, buffer, 2));  // a prefix is fine
    EXPECT_FALSE(ReadFileIntoBuffer(path, buffer, 6)); // the file is shorter

    const std::string missing = m_Folder / "missing";
    // A missing file has length 0, the same as an empty one, so the length alone can't tell
    // whether a file exists.
    EXPECT_EQ(GetFileLength(missing), 0);
    EXPECT_FALSE(ReadFileIntoBuffer(missing, buffer, 1));
    // A failed read still empties the string, so a caller never sees old content next to a false
    // result.
    text = "stale";
    EXPECT_FALSE(ReadWholeFileToString(text, missing));
    EXPECT_EQ(text, "");
}

TEST_F(FileUtilitiesTest, EmptyFileReadsAsEmptyString)
{
    // An empty file is a successful read. The return value is what separates it from a missing
    // file, since both leave an empty string.
    const std::string path = m_Folder / "empty";
    Touch(path, "");
    std::string text = "stale";
    EXPECT_TRUE(ReadWholeFileToString(text, path));
    EXPECT_EQ(text, "");
    EXPECT_EQ(GetFileLength(path), 0);
}

TEST_F(FileUtilitiesTest, WriteBufferToFileReportsAnUnopenablePath)
{
    // Must exist before the call, because it collects the messages logged during its lifetime.
    LogCapture logs;
    // The parent folders don't exist and writing doesn't create them, so the open fails.
    const std::string path = m_Folder / "no/such/folder/file";
    EXPECT_FALSE(WriteBufferToFile("x", 1, path));
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(logs.Count(), 1u);
    EXPECT_EQ(logs.Entries()[0].message, "Failed to open file at path: " + path);
}

TEST_F(FileUtilitiesTest, ExistenceTestsFollowLinks)
{
    const std::string file = m_Folder / "f";
    const std::string dir = m_Folder / "d";
    Touch(file);
    ASSERT_TRUE(CreateSingleDirectory(dir));
    // The links are made with the system call directly, so the test depends on no helper for them.
    ASSERT_EQ(symlink(file.c_str(), (m_Folder / "linkToFile").c_str()), 0);
    ASSERT_EQ(symlink(dir.c_str(), (m_Folder / "linkToDir").c_str()), 0);

    struct Case
    {
        std::string path;
        bool isFile;
        bool isDirectory;
    };
    // A link answers for its target: linkToDir counts as a directory and not as a file, just like
    // "d" itself.
    const Case cases[] = {
        {file, true, false},
        {dir, false, true},
        {m_Folder / "linkToFile", true, false},
        {m_Folder / "linkToDir", false, true},
        {m_Folder / "missing", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsFileCreated(c.path), c.isFile) << c.path;
        EXPECT_EQ(IsDirectoryCreated(c.path), c.isDirectory) << c.path;
    }
}

TEST_F(FileUtilitiesTest, IgnoredFileNames)
{
    struct Case
    {
        const char* name;
        bool ignored;
    };
    // Names are ignored when empty, when they start with '.', when they are "cvs" in any case, or
    // when they end in '~' or in ".tmp" in any case. The near misses pin the edges: "tmp" has no
    // dot, "a.tmpx" goes on after it, and "~lead" has its '~' in front.
    const Case cases[] = {
        {"", true},     {".", true},       {"..", true},        {".hidden", true}, {"cvs", true},   {"CVS", true},
        {"CvS", true},  {"cvsx", false},   {"backup~", true},   {"a.tmp", true},   {"b.TMP", true}, {".tmp", true},
        {"tmp", false}, {"a.tmpx", false}, {"file.txt", false}, {"~lead", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsIgnoredFileName(c.name, strlen(c.name)), c.ignored) << "'" << c.name << "'";
}

TEST_F(FileUtilitiesTest, ListDirectorySkipsIgnoredNamesAndKeepsThePathAsGiven)
{
    // Of these six files two are listed; the others each break one of the ignore rules.
    for (const char* name : {"b.txt", "a.txt", ".hidden", "CVS", "old~", "x.TMP"})
        Touch(m_Folder / name);
    ASSERT_TRUE(CreateSingleDirectory(m_Folder / "sub"));

    std::set<std::string> entries;
    ASSERT_TRUE(ListDirectory(m_Folder.Path(), entries));
    // Entries are the listed path joined with the name. A set is compared, so the order in which
    // the system returns names doesn't matter.
    EXPECT_EQ(entries, (std::set<std::string>{m_Folder / "a.txt", m_Folder / "b.txt", m_Folder / "sub"}));

    // A relative path lists through the base directory and names entries relatively.
    SetBaseDirectory(m_Folder.Path());
    entries.clear();
    ASSERT_TRUE(ListDirectory("sub", entries));
    EXPECT_TRUE(entries.empty());
    // Goes through the base directory set above, so the file lands in the temporary folder.
    Touch("sub/inner");
    ASSERT_TRUE(ListDirectory("sub", entries));
    EXPECT_EQ(entries, (std::set<std::string>{"sub/inner"}));

    EXPECT_FALSE(ListDirectory(m_Folder / "missing", entries));
}

TEST_F(FileUtilitiesTest, CreateDirectoryWithParentsCreatesMissingLevels)
{
    const std::string deep = m_Folder / "one/two/three";
    EXPECT_TRUE(CreateDirectoryWithParents(deep));
    EXPECT_TRUE(IsDirectoryCreated(m_Folder / "one"));
    EXPECT_TRUE(IsDirectoryCreated(m_Folder / "one/two"));
    EXPECT_TRUE(IsDirectoryCreated(deep));
    EXPECT_TRUE(CreateDirectoryWithParents(deep)); // already there

    // A regular file stands where a directory is wanted. Creation fails both at that name and
    // below it, and an existing file is not taken for an existing directory.
    Touch(m_Folder / "blocker");
    EXPECT_FALSE(CreateDirectoryWithParents(m_Folder / "blocker"));
    EXPECT_FALSE(CreateDirectoryWithParents(m_Folder / "blocker/below/more"));
    EXPECT_FALSE(CreateSingleDirectory(m_Folder / "blocker"));
    // An existing directory counts as success here too, but a missing parent is an error: unlike
    // CreateDirectoryWithParents, this function makes one level.
    EXPECT_TRUE(CreateSingleDirectory(m_Folder / "one"));
    EXPECT_FALSE(CreateSingleDirectory(m_Folder / "none/x"));

    // With no '/' and no existing parent there is nothing to build on.
    EXPECT_FALSE(CreateDirectoryWithParents("lonely"));

    // The process mask can't be read without setting it, so it is set to 0 and put back at once,
    // before anything else is created.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat(deep.c_str(), &info), 0);
    // 0777 strips the file type bits from st_mode. Directories are requested with 0755 and the
    // mask takes bits away: a mask of 022 leaves 0755, one of 077 leaves 0700.
    EXPECT_EQ(info.st_mode & 0777, 0755u & ~mask);
}

TEST_F(FileUtilitiesTest, DeleteRemovesTreesButNotWhatLinksPointAt)
{
    // Sits beside the tree, not in it, so it can be reached from the tree through the link alone.
    const std::string outside = m_Folder / "outside";
    ASSERT_TRUE(CreateDirectoryWithParents(outside));
    Touch(outside + "/keep.txt");

    const std::string tree = m_Folder / "tree";
    ASSERT_TRUE(CreateDirectoryWithParents(tree + "/a/b"));
    Touch(tree + "/a/b/f1");
    Touch(tree + "/a/f2");
    // ListDirectory would skip this name. Deletion has to find it all the same, because a
    // directory that still holds a file can't be removed.
    Touch(tree + "/.hidden");
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/a/link").c_str()), 0);

    EXPECT_TRUE(DeleteFileOrDirectory(tree));
    EXPECT_FALSE(IsDirectoryCreated(tree));
    // The link itself was removed and not followed; following it would have deleted this file.
    EXPECT_TRUE(IsFileCreated(outside + "/keep.txt"));

    // The same function takes a plain file, and reports false for a path that doesn't exist.
    EXPECT_TRUE(DeleteFileOrDirectory(outside + "/keep.txt"));
    EXPECT_FALSE(IsFileCreated(outside + "/keep.txt"));
    EXPECT_FALSE(DeleteFileOrDirectory(m_Folder / "missing"));
}

TEST_F(FileUtilitiesTest, RenamePath)
{
    Touch(m_Folder / "from", "data");
    EXPECT_TRUE(RenamePath(m_Folder / "from", m_Folder / "to"));
    EXPECT_FALSE(IsFileCreated(m_Folder / "from"));
    EXPECT_EQ(GetFileLength(m_Folder / "to"), 4);
    // The first rename moved the source away, so a second one finds nothing to rename.
    EXPECT_FALSE(RenamePath(m_Folder / "from", m_Folder / "again"));
}

TEST_F(FileUtilitiesTest, IsPathInUseSeesLocksInsideDirectories)
{
    const std::string dir = m_Folder / "use";
    ASSERT_TRUE(CreateDirectoryWithParents(dir + "/inner"));
    const std::string file = dir + "/inner/locked.bin";
    Touch(file);
    Touch(dir + "/free.bin");

    EXPECT_FALSE(IsPathInUse(file));
    EXPECT_FALSE(IsPathInUse(dir));

    // flock needs an open descriptor, and a read-only one is enough for an exclusive lock. The
    // lock belongs to this open of the file, so another open conflicts with it even within the
    // same process, which lets one process play both sides.
    const int fd = open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(IsPathInUse(file));
    // The directory counts as in use because of a file two levels down, while the unlocked file
    // beside it does not.
    EXPECT_TRUE(IsPathInUse(dir));
    EXPECT_FALSE(IsPathInUse(dir + "/free.bin"));
    // Closing the one descriptor that holds the lock releases it, so the file is free again below.
    close(fd);

    EXPECT_FALSE(IsPathInUse(file));
    EXPECT_FALSE(IsPathInUse(m_Folder / "missing"));
}

TEST_F(FileUtilitiesTest, IsPathInUseEndsOnALinkBackUpTheTree)
{
    const std::string dir = m_Folder / "loop";
    ASSERT_TRUE(CreateDirectoryWithParents(dir + "/sub"));
    // The link leads from loop/sub back to loop, so a walk that followed it without limit would
    // never return. The test passes by finishing, with no lock found.
    ASSERT_EQ(symlink(dir.c_str(), (dir + "/sub/up").c_str()), 0);
    Touch(dir + "/sub/file");
    EXPECT_FALSE(IsPathInUse(dir));
}
