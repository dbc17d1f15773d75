// The game module's foundations under the engine host: the NUnit fixtures run by
// the engine's test runner; Python reading the game's JSON and the game reading
// Python's; and a store saved in a loop by a child host that is killed with
// SIGKILL at varied moments, after which the file is whole JSON every time.
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

// POSIX leaves the declaration of environ to the program. The save-loop test copies this list for
// its children.
extern char** environ;

namespace
{
std::string gScratch;
// Its presence turns a process into a saving child. The parent puts it into the children's
// environment list and not into its own, so its own SetUp goes on to the tests.
const char kSaveLoopVariable[] = "NORVA_STORE_SAVE_LOOP";

class GameScriptsEnvironment : public ::testing::Environment
{
public:
    // Parent and child both come through here. A child therefore makes its own scratch folder and
    // starts its own host before it branches into the save loop.
    void SetUp() override
    {
        char folder[] = "/tmp/norva-game-scripts-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        gScratch = folder;
        setenv("NORVA_JSON_PEER_DIR", gScratch.c_str(), 1);
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_GAME_SCRIPTS_MANAGED_DIR, "GameScriptFixtures", error)) << error;
        // A child started by the save-loop test saves until it is killed.
        if (std::getenv(kSaveLoopVariable) != nullptr)
        {
            // Blocks for as long as the scenario saves. Returning at all is a failure for the
            // parent, which expects death by signal; _exit(3) ends the child without running tests
            // or TearDown.
            const std::string failure = RunScenario("StoreSaveLoop", "Run");
            std::fprintf(stderr, "the save loop ended: %s\n", failure.c_str());
            _exit(3);
        }
    }
    void TearDown() override
    {
        StopObjectModelHost();
        std::error_code ignored;
        std::filesystem::remove_all(gScratch, ignored);
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GameScriptsEnvironment);

// Returns the exit code of a shell command, or -1 when the shell was killed by a signal or could
// not be started. For example, a script that exits with 1 gives a wait status of 256 on Linux,
// which becomes 1 here.
int RunCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}

TEST(GameScripts, JsonToolkit) { ExpectEngineFixturePasses("JsonUtilTests"); }
TEST(GameScripts, ParameterObject) { ExpectEngineFixturePasses("ParamObjectTests"); }
TEST(GameScripts, XmlToolkit) { ExpectEngineFixturePasses("XmlUtilTests"); }
TEST(GameScripts, SessionLogFile) { ExpectEngineFixturePasses("SessionLogFileTests"); }
TEST(GameScripts, LocalStores) { ExpectEngineFixturePasses("LocalStoreTests"); }
TEST(GameScripts, Configuration) { ExpectEngineFixturePasses("AppConfigTests"); }
TEST(GameScripts, RecordBase) { ExpectEngineFixturePasses("RecordBaseTests"); }
TEST(GameScripts, TextTable) { ExpectEngineFixturePasses("LocalizedTextTests"); }
TEST(GameScripts, TimedSlots) { ExpectEngineFixturePasses("TimedSlotTests"); }
TEST(GameScripts, VoiceCodec) { ExpectEngineFixturePasses("VoiceCodecTests"); }

TEST(GameScripts, SpeexDecodingEqualsTheLibrarysOwnDecoder)
{
    // Must run first: the scenario leaves the files that the harness and the comparison below
    // read.
    ASSERT_EQ(RunScenario("VoicePeer", "WriteMessage"), "");
    std::ifstream lengthFile(gScratch + "/message.length");
    std::string length;
    lengthFile >> length;
    // A missing or empty file leaves the string empty, which would drop an argument from the
    // command line below.
    ASSERT_FALSE(length.empty());
    ASSERT_EQ(RunCommand(std::string(NORVA_SPEEX_HARNESS) + " " + gScratch + "/message.spx " + length + " 6 " + gScratch +
                         "/theirs.pcm"),
              0);
    // A file that cannot be opened reads as an empty string and raises no error.
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string ours = read(gScratch + "/ours.pcm");
    // Expects 6 * 640 * 2 = 7680 bytes. This also keeps two missing files from passing as equal
    // empty strings.
    EXPECT_EQ(ours.size(), 6u * 640u * 2u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the binary data of both files.
    EXPECT_TRUE(ours == read(gScratch + "/theirs.pcm"));
}

TEST(GameScripts, ALawEqualsAudioopOnEverySample)
{
    ASSERT_EQ(RunScenario("VoicePeer", "WriteALaw"), "");
    EXPECT_EQ(RunCommand("python3 " NORVA_GAME_SCRIPTS_SOURCE_DIR "/voice/check_alaw.py " + gScratch + "/alaw.bin"), 0);
}

TEST(GameScripts, PythonReadsTheGamesJsonAndTheGameReadsPythons)
{
    // The three steps form a chain through files in the scratch folder. The first two are ASSERTs
    // because the next step has nothing valid to read if they fail.
    ASSERT_EQ(RunScenario("JsonPeer", "WriteSample"), "");
    ASSERT_EQ(RunCommand("python3 " NORVA_GAME_SCRIPTS_SOURCE_DIR "/json_peer.py " NORVA_GAME_PROTOCOL_TABLE " " + gScratch), 0);
    EXPECT_EQ(RunScenario("JsonPeer", "ReadPythonSample"), "");
}

TEST(GameScripts, AStoreSavedUntilKilledHoldsWholeJson)
{
    // Shared by all rounds and not cleared between them, so each child finds the store its
    // predecessor left.
    const std::string folder = gScratch + "/save-loop";
    const std::string store = folder + "/stores/loop.json.1";
    const std::string variable = std::string(kSaveLoopVariable) + "=" + folder;
    // Holds borrowed pointers: the strings of environ and the buffer of variable must stay
    // unchanged until the last spawn. The closing null marks the end of the list.
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.push_back(*entry);
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    // The Linux link to the running program, so the child is this same binary whatever the working
    // directory is.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter has to match an existing test, since GoogleTest skips the environments when
    // nothing is selected. The test itself is not reached, because the child stays in SetUp.
    std::string filter = "--gtest_filter=GameScripts.RecordBase";
    char* arguments[] = {self.data(), filter.data(), nullptr};

    for (int round = 0; round < 6; ++round)
    {
        std::error_code ignored;
        // In round 0 the store does not exist yet, and the call returns the minimum time instead
        // of throwing. The first save then counts as a change like any later one.
        const auto before = std::filesystem::last_write_time(store, ignored);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
        // The child needs a moment to start its engine; the kill then lands at a
        // different point of a save each round.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Waits for the child's first save of this round. After 120 s the loop gives up, but the
        // child is still killed and reaped below.
        while (std::filesystem::last_write_time(store, ignored) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Gives delays of 20, 57, 94, 131, 168 and 205 ms for rounds 0 to 5.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 37 * round));
        kill(child, SIGKILL);
        int status = 0;
        // Reaps the child, so its process is gone before the store is checked and the next round
        // starts.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that had already ended by itself shows an exit code here, not a signal, even
        // though kill was called on it.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended by itself in round " << round;
        // json.tool exits with a nonzero code when the text does not parse, as with a file cut off
        // in the middle.
        ASSERT_EQ(RunCommand("python3 -m json.tool " + store + " > /dev/null"), 0) << "round " << round;
        // Each child read the store the previous one left and counted itself in.
        EXPECT_EQ(RunCommand("python3 -c \"import json,sys; sys.exit(0 if json.load(open(sys.argv[1]))['round'] == " +
                             std::to_string(round + 1) + " else 1)\" " + store),
                  0)
            << "round " << round;
    }
}
