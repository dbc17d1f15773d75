// The native plug-in commands: answers as malloc'd JSON, the device identifier
// kept private and stable over processes (also when two start at once), the
// preferred language as a tag, and what a malformed or unknown command gets.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Platform/NativePlugins/DeviceIdentifier.h"
#include "Platform/NativePlugins/NativePlugins.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Sends JSON commands to the native plug-in entry points and checks the identifier file they lead
// to. Each test gets a temporary folder of its own and points an environment variable at a path
// inside it; forked children inherit the variable, so they work on the same file. Answers come
// back as strings, while complaints are read from the captured log.
class NativePluginsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be an array and not
        // a string literal.
        char folder[] = "/tmp/norva-native-plugins-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        // The nested folder does not exist yet, so the identifier code has to create it.
        m_Path = m_Folder + "/nested/device-id";
        setenv("NORVA_DEVICE_ID_PATH", m_Path.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("NORVA_DEVICE_ID_PATH");
        // With an error code remove_all reports failure without throwing out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    // The answer's text, "null" for none; the block is the caller's to free.
    static std::string Answer(const char* json)
    {
        char* answer = nativeBingdingRet(json);
        if (answer == nullptr)
            return "null";
        std::string text = answer;
        std::free(answer);
        return text;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The identifier another process reports, through its pipe.
    static std::string IdentifierOfChild()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return "";
        const pid_t child = fork();
        if (child == 0)
        {
            close(fds[0]);
            const std::string identifier = GetDeviceIdentifier();
            const ssize_t written = write(fds[1], identifier.data(), identifier.size());
            // _exit ends the child without running the exit handlers or flushing the buffers it
            // copied from the test process.
            _exit(written == static_cast<ssize_t>(identifier.size()) ? 0 : 1);
        }
        // The parent must close its own write end, or read would never see the end of the data and
        // the loop would hang.
        close(fds[1]);
        std::string text;
        char buffer[64];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
            text.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that crashed or could not write its identifier gives an empty string, which
        // matches no identifier.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
    }

    std::string m_Folder;
    std::string m_Path;
};

// Gives the permission bits only, and 0 when the file cannot be examined.
mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}
}

TEST_F(NativePluginsTest, TheDeviceIdentifierIsMadeOnceAndKeptPrivate)
{
    const std::string answer = Answer("{\"method\":\"getMiei\"}");
    ASSERT_EQ(answer.size(), std::string("{\"miei\":\"\"}").size() + 36) << answer;
    // The text before the identifier is 9 characters long, and the identifier itself is 36.
    const std::string identifier = answer.substr(9, 36);
    EXPECT_EQ(answer, "{\"miei\":\"" + identifier + "\"}");
    // Index 14 follows the groups of 8 and 4 digits and their dashes. In a UUID it is the version
    // digit, and 4 means a random one.
    EXPECT_EQ(identifier[14], '4');
    EXPECT_EQ(ReadFile(m_Path), identifier + "\n");
    EXPECT_EQ(ModeOf(m_Path), 0600u);
    EXPECT_EQ(GetDeviceIdentifier(), identifier);
    EXPECT_EQ(IdentifierOfChild(), identifier);
    EXPECT_EQ(IdentifierOfChild(), identifier);
}

TEST_F(NativePluginsTest, ProcessesStartingTogetherAgree)
{
    std::vector<std::string> identifiers;
    for (int round = 0; round < 3; ++round)
    {
        // Removing the folder makes the children of each round compete to create the file again.
        std::filesystem::remove_all(m_Folder + "/nested");
        std::vector<pid_t> children;
        for (int i = 0; i < 4; ++i)
        {
            const pid_t child = fork();
            if (child == 0)
                _exit(GetDeviceIdentifier().empty() ? 1 : 0);
            children.push_back(child);
        }
        // Waiting begins after all four have been forked; waiting inside the loop above would run
        // them one after another.
        for (pid_t child : children)
        {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string kept = ReadFile(m_Path);
        ASSERT_EQ(kept.size(), 37u);
        // The parent asked in the earlier rounds too, so a value remembered in memory and not read
        // from the file would fail from the second round on.
        EXPECT_EQ(GetDeviceIdentifier() + "\n", kept);
        identifiers.push_back(kept);
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder + "/nested"))
            EXPECT_EQ(entry.path(), m_Path) << "a temporary file was left";
    }
    EXPECT_NE(identifiers[0], identifiers[1]);
}

TEST_F(NativePluginsTest, AWidenedFileIsMadePrivateAndAnUnreadableOneReplaced)
{
    const std::string identifier = GetDeviceIdentifier();
    chmod(m_Path.c_str(), 0644);
    EXPECT_EQ(GetDeviceIdentifier(), identifier);
    EXPECT_EQ(ModeOf(m_Path), 0600u);

    // The last entry has 36 characters but no dashes, so the right length alone does not make a
    // stored identifier acceptable.
    for (const char* garbage : {"", "not an identifier\n", "0123456789abcdef0123456789abcdef0123\n"})
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the next call reads it.
        std::ofstream(m_Path, std::ios::trunc) << garbage;
        const std::string fresh = GetDeviceIdentifier();
        ASSERT_EQ(fresh.size(), 36u);
        EXPECT_NE(fresh, identifier);
        EXPECT_EQ(ReadFile(m_Path), fresh + "\n");
        EXPECT_EQ(ModeOf(m_Path), 0600u);
    }
}

TEST_F(NativePluginsTest, AnIdentifierThatCannotBeKeptIsReported)
{
    // Folders cannot be created under /proc, not even by root.
    setenv("NORVA_DEVICE_ID_PATH", "/proc/norva-no-such-folder/id", 1);
    LogCapture log;
    EXPECT_EQ(GetDeviceIdentifier(), "");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("The device identifier could not be kept in '/proc/norva-no-such-folder/id'"),
              std::string::npos);
}

TEST_F(NativePluginsTest, TheSystemLanguageIsThePreferredLanguagesTag)
{
    const char* saved = std::getenv("LANGUAGE");
    // Copied, because the setenv calls below may invalidate the pointer from getenv. An unset
    // variable is told apart by the null pointer and is unset again at the end.
    const std::string savedText = saved != nullptr ? saved : "";
    struct Case
    {
        const char* language;
        const char* answer;
    };
    // The first entry of the list counts; its character set or modifier is cut off and the
    // underscore becomes a hyphen.
    for (const Case& c : {Case{"de_DE.UTF-8:en", "{\"systemLanguage\":\"de-DE\"}"},
                          Case{"pt_BR@latin", "{\"systemLanguage\":\"pt-BR\"}"}, Case{"ja", "{\"systemLanguage\":\"ja\"}"}})
    {
        setenv("LANGUAGE", c.language, 1);
        EXPECT_EQ(Answer("{\"method\":\"getSysLanguage\"}"), c.answer) << c.language;
    }
    if (saved != nullptr)
        setenv("LANGUAGE", savedText.c_str(), 1);
    else
        unsetenv("LANGUAGE");
}

TEST_F(NativePluginsTest, MalformedAndUnknownCommandsAreReported)
{
    LogCapture log;
    for (const char* json : {"{\"method\":\"pay\"}", "{\"method\":3}", "[1,2]", "{\"method\":", ""})
        EXPECT_EQ(Answer(json), "null") << json;
    EXPECT_EQ(Answer(nullptr), "null");
    nativeBingding("{\"method\":\"init\",\"values\":[1,2]}");
    nativeBingding("{oops");
    nativeBingding(nullptr);
    const std::vector<CapturedLogEntry> entries = log.Entries();
    // Five texts and a null through the answering call make entries 0 to 5, and three calls of the
    // other entry point make 6 to 8.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries[0].message, "nativeBingdingRet: no native command \"pay\" on this platform");
    EXPECT_EQ(entries[1].message, "nativeBingdingRet: not a command: {\"method\":3}");
    EXPECT_EQ(entries[6].message, "nativeBingding: no native command \"init\" on this platform");
    EXPECT_EQ(entries[7].message, "nativeBingding: not a command: {oops");
    EXPECT_EQ(entries[8].message, "nativeBingding: not a command: (null)");
    EXPECT_FALSE(std::filesystem::exists(m_Path)) << "no command asked for the identifier";
}
