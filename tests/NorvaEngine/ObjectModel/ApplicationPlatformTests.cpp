// The platform values behind Application: language numbers, reachability codes,
// writable folders, the URL opener and the process-ending diagnostics.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "Platform/Services/SystemServices.h"
#include "Runtime/Bindings/ApplicationPlatform.h"

namespace
{
// Calls the native platform functions directly, without a script host, and checks the values they
// give for arguments, environment variables and temporary folders. Environment variables last
// beyond a test, so each test unsets those it set. The folder tests work in a fresh directory and
// remove it at the end. The last test ends processes, so those calls run as death tests in child
// processes.
TEST(ApplicationPlatform, LanguageNumbersByTheFirstTwoCharacters)
{
    struct Case
    {
        const char* code;
        int number;
    };
    // Only the first two characters count: pt-BR and pt_BR.UTF-8 both give 28. Unknown, empty and
    // one-character codes give 40, and hr and sr share 31.
    for (const Case& c :
         {Case{"zh-Hans", 6}, Case{"pt-BR", 28}, Case{"pt_BR.UTF-8", 28}, Case{"xx", 40}, Case{"", 40}, Case{"e", 40},
          Case{"hr", 31}, Case{"sr", 31}, Case{"iw", 17}, Case{"in_ID", 20}, Case{"nb", 26}, Case{"vi", 39}, Case{"af", 0}})
        EXPECT_EQ(SystemLanguageFromCode(c.code), c.number) << c.code;
}

TEST(ApplicationPlatform, PreferredLanguageComesFromTheEnvironment)
{
    setenv("LANGUAGE", "fr_CA:en", 1);
    EXPECT_EQ(GetFirstPreferredLanguage(), "fr_CA");
    unsetenv("LANGUAGE");
    // LANGUAGE is unset first so that LC_ALL supplies the value. The C locale names no language
    // and gives an empty string, while a real locale comes back whole, encoding included.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(GetFirstPreferredLanguage(), "");
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(GetFirstPreferredLanguage(), "de_DE.UTF-8");
    unsetenv("LC_ALL");
}

TEST(ApplicationPlatform, ReachabilityCodes)
{
    struct Case
    {
        bool available;
        uint32_t flags;
        int code;
    };
    // Without availability and the reachable flag the code is 0, so cellular alone gives 0. A
    // required connection also gives 0 unless cellular is set, which gives 1. Reachable alone
    // gives 2.
    for (const Case& c : {Case{false, kReachabilityReachable, 0}, Case{true, 0, 0}, Case{true, kReachabilityCellular, 0},
                          Case{true, kReachabilityReachable | kReachabilityConnectionRequired, 0},
                          Case{true, kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityCellular, 1},
                          Case{true, kReachabilityReachable | kReachabilityCellular, 1}, Case{true, kReachabilityReachable, 2}})
        EXPECT_EQ(ReachabilityFromFlags(c.available, c.flags), c.code) << c.flags;

    struct Setting
    {
        const char* value;
        int code;
    };
    // Goes through both steps, from the variable to flags and from flags to the code. An
    // unrecognized value ends at 0, just as none does.
    for (const Setting& s : {Setting{"none", 0}, Setting{"carrier", 1}, Setting{"lan", 2}, Setting{"unknown", 0}})
    {
        setenv("NORVA_REACHABILITY", s.value, 1);
        uint32_t flags = 0;
        const bool available = GetInternetReachabilityFlags(flags);
        EXPECT_EQ(ReachabilityFromFlags(available, flags), s.code) << s.value;
    }
    unsetenv("NORVA_REACHABILITY");
}

TEST(ApplicationPlatform, WritableFoldersAreMadeOrEmpty)
{
    char folderTemplate[] = "/tmp/norva-writable-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path folder(folderTemplate);
    const std::string nested = (folder / "a" / "b").string();
    EXPECT_EQ(MakeWritableFolder(nested), nested);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    // An existing folder is accepted and gives the same path again.
    EXPECT_EQ(MakeWritableFolder(nested), nested);
    EXPECT_EQ(MakeWritableFolder(""), "");
    // A regular file blocks both its own path and any path below it; either way the result is
    // empty.
    std::ofstream(folder / "plain") << "x";
    EXPECT_EQ(MakeWritableFolder((folder / "plain").string()), "");
    EXPECT_EQ(MakeWritableFolder((folder / "plain" / "below").string()), "");
    std::filesystem::remove_all(folder);
}

// The URL reaches the opener as one argument, untouched by any shell.
TEST(ApplicationPlatform, OpenURLPassesTheURLAsOneArgument)
{
    char folderTemplate[] = "/tmp/norva-opener-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path folder(folderTemplate);
    const std::filesystem::path opener = folder / "opener";
    // The script writes its argument count and first argument to a file beside itself. The stream
    // closes with this statement, which matters because Linux refuses to execute a file still open
    // for writing.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/seen\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    setenv("NORVA_URL_OPENER", opener.c_str(), 1);

    // With a shell in between, the space would split the URL and the touch command would create
    // the marker file.
    const std::string url = "https://example.org/a b?x=1;touch " + (folder / "marker").string() + "&y=$(id)`id`";
    EXPECT_GT(OpenURLWithSystem(url, true), 0);
    // Read straight after the call, so the opener must have finished by the time the call returns.
    std::ifstream seen(folder / "seen");
    std::string text((std::istreambuf_iterator<char>(seen)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1|" + url);
    EXPECT_FALSE(std::filesystem::exists(folder / "marker"));

    // Removed so that its absence below proves the opener was not started for the refused inputs.
    // An opener could take a leading dash as an option.
    std::filesystem::remove(folder / "seen");
    EXPECT_EQ(OpenURLWithSystem("--help", true), -1);
    EXPECT_EQ(OpenURLWithSystem("", true), -1);
    EXPECT_FALSE(std::filesystem::exists(folder / "seen"));

    // An opener that can't be started gives the same -1 as a refused URL.
    setenv("NORVA_URL_OPENER", (folder / "missing").c_str(), 1);
    EXPECT_EQ(OpenURLWithSystem("https://example.org", true), -1);
    unsetenv("NORVA_URL_OPENER");
    std::filesystem::remove_all(folder);
}

TEST(ApplicationPlatformDeathTest, SuicideModesEndTheProcess)
{
    // This style runs the test binary anew for each death test instead of continuing in a bare
    // fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches any error output, so only the death itself is checked.
    EXPECT_DEATH(CommitSuicide(0), "");
    EXPECT_DEATH(CommitSuicide(1), "");
    EXPECT_DEATH(CommitSuicide(2), "");
    // Modes outside 0 to 2 must return; these calls run in the test process itself, so ending it
    // would stop the whole run.
    CommitSuicide(3);
    CommitSuicide(-1);
}
}
