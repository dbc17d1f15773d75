// Path string functions, as tables of cases.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Core/Files/PathNameUtility.h"

namespace
{
// Checks the path string functions by running rows of inputs and expected results through them,
// with no file system access. Most tests share the two row types here, and a failed row prints its
// input. The tests keep no common state and can run in any order.
struct TwoInOneOut
{
    const char* a;
    const char* b;
    const char* expected;
};

struct OneInOneOut
{
    const char* path;
    const char* expected;
};
}

TEST(PathNameUtility, AppendPathName)
{
    // Exactly one '/' joins two non-empty parts, whether neither, one or both bring their own. An
    // empty part adds no '/', so a relative path stays relative.
    const TwoInOneOut cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"a/", "/b", "a/b"},
        {"", "b/c", "b/c"},
        {"a/b", "", "a/b"},
        {"", "", ""},
        {"/", "/", "/"},
        {"/root", "x/y.txt", "/root/x/y.txt"},
        {"a//", "//b", "a///b"}, // only one slash of the meeting pair is dropped
    };
    for (const TwoInOneOut& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << "'" << c.a << "' + '" << c.b << "'";
}

TEST(PathNameUtility, AppendPathExtension)
{
    EXPECT_EQ(AppendPathExtension("dir/file", "png"), "dir/file.png");
    // An empty extension adds no '.' either.
    EXPECT_EQ(AppendPathExtension("dir/file", ""), "dir/file");
    EXPECT_EQ(AppendPathExtension("file.tar", "gz"), "file.tar.gz");
}

TEST(PathNameUtility, GetPathExtension)
{
    // The extension is what follows the last '.' behind the last '/'. A name that starts with its
    // sole dot is therefore all extension, and one that ends in a dot has none.
    const OneInOneOut cases[] = {
        {"file.txt", "txt"},
        {"dir/file.tar.gz", "gz"},
        {"some.folder/file", ""}, // the '.' of a folder is not an extension
        {"file", ""},
        {"file.", ""},
        {".hidden", "hidden"},
        {"dir.x/", ""},
        {"", ""},
    };
    for (const OneInOneOut& c : cases)
        EXPECT_EQ(GetPathExtension(c.path), c.expected) << c.path;
}

TEST(PathNameUtility, RemovePathExtension)
{
    // The dot goes along with the extension, so "file." becomes "file". Just the last extension is
    // cut, and dots in folder names stay.
    const OneInOneOut cases[] = {
        {"file.txt", "file"},
        {"dir/file.tar.gz", "dir/file.tar"},
        {"some.folder/file", "some.folder/file"},
        {"file", "file"},
        {"file.", "file"},
        {"/a.b/c.d", "/a.b/c"},
        {"", ""},
    };
    for (const OneInOneOut& c : cases)
        EXPECT_EQ(RemovePathExtension(c.path), c.expected) << c.path;
}

TEST(PathNameUtility, GetLastPathComponentAndFindLastPathComponent)
{
    // A path that ends in '/' has an empty last component; the folder name before it is not used.
    const OneInOneOut cases[] = {
        {"a/b/c.txt", "c.txt"}, {"c.txt", "c.txt"}, {"a/b/", ""}, {"/", ""}, {"", ""},
    };
    for (const OneInOneOut& c : cases)
    {
        EXPECT_EQ(GetLastPathComponent(c.path), c.expected) << c.path;
        // Returns a pointer into the text it was given, not a copy. For "a/b/" it points at the
        // terminating zero, which reads as an empty string.
        const char* found = FindLastPathComponent(c.path, strlen(c.path));
        EXPECT_STREQ(found, c.expected) << c.path;
        EXPECT_GE(found, c.path);
    }
    // Only the given length is searched.
    const char buffer[] = "a/bc/de";
    // The four characters are "a/bc". Their last '/' is at index 1, so the component starts at
    // index 2; the '/' at index 4 lies outside the given length.
    EXPECT_EQ(FindLastPathComponent(buffer, 4), buffer + 2);
}

TEST(PathNameUtility, GetParentPath)
{
    // The path is cut before its last '/'. So "/a" gives an empty string and not "/", and "a/b/"
    // loses its trailing slash but no folder.
    const OneInOneOut cases[] = {
        {"a/b/c", "a/b"}, {"/a", ""}, {"a", ""}, {"a/b/", "a/b"}, {"", ""},
    };
    for (const OneInOneOut& c : cases)
        EXPECT_EQ(GetParentPath(c.path), c.expected) << c.path;
}

TEST(PathNameUtility, PathBeginsWithFolder)
{
    struct Case
    {
        const char* path;
        const char* folder;
        bool expected;
    };
    // A match has to end at a component border: the end of the path, a '/' that follows, or a '/'
    // that closes the folder itself. Without that rule "AssetsMore" would count as lying in
    // "Assets".
    const Case cases[] = {
        {"Assets/Textures/a.png", "assets", true}, // other case, then '/'
        {"Assets/Textures/a.png", "ASSETS/TEXTURES", true},
        {"AssetsMore/a.png", "Assets", false}, // more letters after the folder name
        {"Assets", "assets", true},            // equal lengths
        {"Assets/x", "", true},                // empty folder
        {"Assets/x", "Assets/", true},         // folder ends with '/'
        {"Assetsx", "Assets/", false},
        {"As", "Assets", false}, // path shorter than the folder
        {"", "", true},
        {"Äbc/x", "äbc", false}, // only ASCII letters fold
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathBeginsWithFolder(c.path, c.folder), c.expected) << c.path << " / " << c.folder;
}
