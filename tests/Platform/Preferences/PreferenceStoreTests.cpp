// The typed preference store: kinds kept apart, values surviving a reload,
// atomic saves, and corrupt files set aside and reported.
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "Platform/Preferences/PreferenceStore.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Bytes a text entry must keep: a line feed, a zero byte and UTF-8.
const char kRawText[] = "line\nbreak \x00 and bytes \xc3\xa9";
// The length is given because a string built from the pointer alone would end at the zero byte.
// sizeof also counts the closing terminator, hence the minus one.
const std::string kRaw(kRawText, sizeof(kRawText) - 1);

class PreferenceStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char folderTemplate[] = "/tmp/norva-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        m_Folder = folderTemplate;
        // The "sub" folder is not created here, so the first save of a test has to create it,
        // unless the test makes it itself.
        m_Path = m_Folder + "/sub/player.prefs";
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    // The file names beside the store, so a temporary file left by a save would show up. They are
    // sorted because a directory iterator promises no order.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder + "/sub"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Reads the bytes unchanged; a file that cannot be opened gives an empty string.
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string m_Folder;
    std::string m_Path;
};

TEST_F(PreferenceStoreTest, KindsStayDistinctAndSurviveAReload)
{
    {
        PreferenceStore store(m_Path);
        store.SetInteger("int", -5);
        // 2 to the 40th does not fit in 32 bits, so a store that narrowed its integers would fail
        // here.
        store.SetInteger("big", INT64_C(1) << 40);
        store.SetFloat("float", 0.1f);
        store.SetString("text", kRaw);
        store.SetString("", "empty key");
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.IsDirty());
    }
    // The first store is gone by now, so what this one knows comes from the file.
    PreferenceStore store(m_Path);
    int64_t integer = 0;
    double number = 0.0;
    std::string text;
    EXPECT_TRUE(store.GetInteger("int", integer));
    EXPECT_EQ(integer, -5);
    EXPECT_TRUE(store.GetInteger("big", integer));
    EXPECT_EQ(integer, INT64_C(1) << 40);
    EXPECT_TRUE(store.GetFloat("float", number));
    // The float is widened to double without change. Comparing with the double 0.1 would fail,
    // since 0.1f is a slightly different number.
    EXPECT_EQ(number, static_cast<double>(0.1f));
    EXPECT_TRUE(store.GetString("text", text));
    EXPECT_EQ(text, kRaw);
    EXPECT_TRUE(store.GetString("", text));
    // A kind never reads as another.
    EXPECT_FALSE(store.GetFloat("int", number));
    EXPECT_FALSE(store.GetString("int", text));
    EXPECT_FALSE(store.GetInteger("float", integer));
    EXPECT_FALSE(store.GetInteger("text", integer));
    EXPECT_FALSE(store.GetInteger("absent", integer));
    EXPECT_EQ(store.GetKind("float"), PreferenceStore::kFloat);
    EXPECT_EQ(store.GetKind("absent"), PreferenceStore::kAbsent);
    // Overwriting changes the kind.
    store.SetString("int", "now text");
    EXPECT_FALSE(store.GetInteger("int", integer));
    store.DeleteKey("int");
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("int"));
}

TEST_F(PreferenceStoreTest, SavingLeavesOnlyTheStoreFile)
{
    PreferenceStore store(m_Path);
    store.SetInteger("a", 1);
    ASSERT_TRUE(store.Save());
    store.SetInteger("a", 2);
    ASSERT_TRUE(store.Save());
    // The second save had to replace an existing file, and neither save may leave another name in
    // the folder.
    EXPECT_EQ(Files(), std::vector<std::string>{"player.prefs"});
    int64_t value = 0;
    EXPECT_TRUE(PreferenceStore(m_Path).GetInteger("a", value));
    EXPECT_EQ(value, 2);
}

TEST_F(PreferenceStoreTest, AFailedSaveLeavesWhatWasThere)
{
    // A folder where the store file should be: the final rename fails.
    std::filesystem::create_directories(m_Path);
    // Gives the blocking folder some content, so the test can see that the failed save did not
    // replace or empty it.
    std::ofstream(m_Path + "/inside") << "kept";
    PreferenceStore store(m_Path);
    store.SetInteger("a", 2);
    LogCapture log;
    EXPECT_FALSE(store.Save());
    // The change is still unsaved, so the store has to stay dirty.
    EXPECT_TRUE(store.IsDirty());
    EXPECT_TRUE(log.Contains("The preferences could not be saved to '" + m_Path + "'"));
    EXPECT_EQ(Read(m_Path + "/inside"), "kept");
    EXPECT_EQ(Files(), std::vector<std::string>{"player.prefs"});
}

TEST_F(PreferenceStoreTest, CorruptFilesAreSetAsideAndReported)
{
    std::filesystem::create_directories(m_Folder + "/sub");
    PreferenceStore good(m_Path);
    good.SetString("key", "value");
    ASSERT_TRUE(good.Save());
    const std::string valid = Read(m_Path);

    // An entry is a line with its kind, key length and value length, then the key and value bytes.
    // So "i 1 3" before "kabc" is key "k" with the value "abc", which is no integer, and "s 1 99"
    // claims 99 bytes where one is left.
    const std::string cases[] = {
        "",                                  // no header
        "NotPreferences 1\n",                // another file
        valid.substr(0, valid.size() - 3),   // truncated
        "NorvaPreferences 1\ni 1 3\nkabc\n", // not a number
        "NorvaPreferences 1\nq 1 1\nkv\n",   // unknown kind
        "NorvaPreferences 1\ns 1 99\nkv\n",  // lengths past the end
    };
    int index = 0;
    for (const std::string& contents : cases)
    {
        std::ofstream(m_Path, std::ios::binary | std::ios::trunc) << contents;
        LogCapture log;
        PreferenceStore store(m_Path);
        EXPECT_TRUE(store.GetKeys().empty()) << index;
        // Files set aside earlier stay in the folder, so each round needs a new name: round 0
        // gives ".corrupt", round 1 ".corrupt.1", round 2 ".corrupt.2".
        const std::string aside = index == 0 ? m_Path + ".corrupt" : m_Path + ".corrupt." + std::to_string(index);
        EXPECT_EQ(Read(aside), contents) << index;
        EXPECT_FALSE(std::filesystem::exists(m_Path)) << index;
        EXPECT_TRUE(log.Contains("it was set aside as '" + aside + "'")) << index;
        ++index;
    }
}
}
