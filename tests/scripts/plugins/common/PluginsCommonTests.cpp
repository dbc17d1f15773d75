// The plug-in module's shared pieces under the engine host: the NUnit fixtures
// run by the engine's test runner on a 1136 x 640 screen, with the native plug-in
// commands linked into this program, a private device-identifier file and a
// preferred language; and the cipher's output decrypted by openssl.
#include <gtest/gtest.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "Runtime/Graphics/ScreenManager.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
std::string gScratch;

class PluginsCommonEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char folder[] = "/tmp/norva-plugins-common-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        gScratch = folder;
        setenv("NORVA_DEVICE_ID_PATH", (gScratch + "/device/id").c_str(), 1);
        setenv("NORVA_CIPHER_DIR", gScratch.c_str(), 1);
        setenv("LANGUAGE", "fr_CA.UTF-8", 1);
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_PLUGINS_COMMON_MANAGED_DIR, "PluginsCommonFixtures", error)) << error;
        // The constants read the screen once, when first used.
        InitScreenManager();
        GetScreenManager().SetSizeFromFloats(1136.0f, 640.0f);
    }
    void TearDown() override
    {
        CleanupScreenManager();
        StopObjectModelHost();
        std::error_code ignored;
        std::filesystem::remove_all(gScratch, ignored);
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PluginsCommonEnvironment);

// The program's standard output and its exit status.
std::string RunProgram(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        status = -1;
        return output;
    }
    std::array<char, 256> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    status = pclose(pipe);
    return output;
}
}

TEST(PluginsCommon, LogWrapper) { ExpectEngineFixturePasses("LogUtilTests"); }
TEST(PluginsCommon, SharedUtilities) { ExpectEngineFixturePasses("CommonUtilTests"); }
TEST(PluginsCommon, GlobalConstants) { ExpectEngineFixturePasses("GameConstTests"); }
TEST(PluginsCommon, NativeToolkit) { ExpectEngineFixturePasses("NativeToolkitTests"); }

// The cipher is DES-CBC with PKCS #7 padding, the key's first 8 characters and
// the build's vector: openssl reads it back from the Base64 text.
TEST(PluginsCommon, CipherTextDecryptsWithOpenssl)
{
    ASSERT_EQ(RunScenario("CipherPeer", "WriteCipherText"), "");
    int status = 0;
    const std::string plain = RunProgram(
        "openssl enc -d -des-cbc -provider legacy -provider default -K 7065746b65793432 "
        "-iv 4e6f727661214956 -base64 -A -in " +
            gScratch + "/cipher.txt",
        status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(plain,
              "Gr\xC3\xBC\xC3\x9F"
              "e, pet 7! A longer text over blocks.");
}
