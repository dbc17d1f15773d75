// The rich-text package under the engine host: the NUnit fixtures of its values,
// reader, tokens, pools and console layout run by the engine's test runner, the
// markup under seeded mutations, and the token lists of the markup fixture
// checked by Python's html.parser; the planar mirror's matrices against numpy.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
std::string gScratch;

class RichTextEnvironment : public ::testing::Environment
{
public:
    // The variable is set before the host starts, so managed code can see it from its first line
    // on.
    void SetUp() override
    {
        char folder[] = "/tmp/norva-richtext-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        gScratch = folder;
        setenv("NORVA_RICHTEXT_TEST_DIR", NORVA_RICHTEXT_TEST_DIR, 1);
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_GAME_SCRIPTS_MANAGED_DIR, "GameScriptFixtures", error)) << error;
    }
    void TearDown() override
    {
        // The host stops before the folder is removed, so managed code no longer runs when its
        // files go.
        StopObjectModelHost();
        std::error_code ignored;
        std::filesystem::remove_all(gScratch, ignored);
    }
};

// Registered during static initialization. GoogleTest owns and deletes the environment.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RichTextEnvironment);
}

TEST(RichText, ColourAndGeometryValuesAndReader) { ExpectEngineFixturePasses("RichTextValueTests"); }
TEST(RichText, TokensAndTags) { ExpectEngineFixturePasses("RichTextTokenTests"); }
TEST(RichText, PoolsAndPooledCollections) { ExpectEngineFixturePasses("RichTextPoolTests"); }
TEST(RichText, LayoutThroughTheConsoleDevice) { ExpectEngineFixturePasses("RichTextLayoutTests"); }
TEST(RichText, MutatedMarkup) { ExpectEngineFixturePasses("RichTextFuzzTests"); }

// Both sides read the same markup file: the managed scenario writes its token lists to the scratch
// folder, and the Python script compares them with its own reading.
TEST(RichText, FixtureTokenListsEqualHtmlParsers)
{
    const std::string tokens = gScratch + "/tokens.txt";
    setenv("NORVA_RICHTEXT_MARKUP", NORVA_RICHTEXT_TEST_DIR "/richtext_markup.txt", 1);
    setenv("NORVA_RICHTEXT_TOKENS", tokens.c_str(), 1);
    // The scenario gets its paths from the two variables above, so they must be set before this
    // call. An empty result means success.
    ASSERT_EQ(RunScenario("RichTextTokenTests", "WriteTokenLists"), "");
    const std::string command =
        std::string(NORVA_PYTHON " " NORVA_RICHTEXT_TEST_DIR "/check_richtext_tokens.py " NORVA_RICHTEXT_TEST_DIR
                                 "/richtext_markup.txt ") +
        tokens + " " NORVA_RICHTEXT_LITERALS;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. Both checks are needed: on Linux a
    // shell killed by signal 9 gives status 9, whose exit-code bits are 0 and would look like
    // success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

TEST(PlanarMirror, Sign) { ExpectEngineFixturePasses("MirrorMathTests"); }

// The managed side writes its matrices as a table, and the script decides through its exit code
// whether they agree with numpy.
TEST(PlanarMirror, ReflectionClipPlaneAndObliqueProjectionEqualNumpy)
{
    const std::string table = gScratch + "/mirror.txt";
    setenv("NORVA_MIRROR_TABLE", table.c_str(), 1);
    ASSERT_EQ(RunScenario("MirrorMathTests", "WriteTable"), "");
    // Uses a different interpreter setting from the token check, because this script needs numpy
    // installed.
    const std::string command = std::string(NORVA_NUMPY_PYTHON " " NORVA_RICHTEXT_TEST_DIR "/check_mirror_math.py ") + table;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}
