// Preference flags over an installed store, and the copy buffer.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include "Runtime/Core/Files/CopyBuffer.h"
#include "Runtime/Core/Files/PlayerPrefsFlags.h"

namespace
{
// Backs the preference functions with a map in memory. The fixture empties the map and fills the
// store slot with StoreGet and StoreSet, so tests can both plant raw strings and see what was
// written. TearDown clears the slot, which leaves no store installed for later tests. The copy
// buffer test is independent of all this.
std::map<std::string, std::string> gStore;

std::string StoreGet(const std::string& key, const std::string& defaultValue)
{
    // Uses find and not [], which would insert an empty value for an absent key.
    auto it = gStore.find(key);
    return it == gStore.end() ? defaultValue : it->second;
}
bool StoreSet(const std::string& key, const std::string& value)
{
    gStore[key] = value;
    return true;
}

class PlayerPrefsFlagsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gStore.clear();
        PlayerPrefsStringStoreSlot().Fill({.getString = &StoreGet, .setString = &StoreSet});
    }
    void TearDown() override { PlayerPrefsStringStoreSlot().Clear(); }
};
}

TEST_F(PlayerPrefsFlagsTest, FlagsAreExactYesOrNo)
{
    struct Case
    {
        const char* stored; // null: key absent
        bool defaultValue;
        bool expected;
    };
    // The wrong-case rows have a default that differs from what a looser comparison would give:
    // "YES" with default false must stay false, and "No" with default true must stay true.
    const Case cases[] = {
        {nullptr, true, true}, {nullptr, false, false}, {"yes", false, true},
        {"no", true, false},   {"YES", false, false}, // exact comparison: the default
        {"No", true, true},    {"", true, true},        {"1", false, false},
    };
    for (const Case& c : cases)
    {
        // Removes the value of the previous row, which the rows with an absent key would otherwise
        // still see.
        gStore.clear();
        // A null can't be assigned to a std::string; here it leaves the key out of the map.
        if (c.stored)
            gStore["Flag"] = c.stored;
        EXPECT_EQ(GetPlayerPrefsBool("Flag", c.defaultValue), c.expected) << (c.stored ? c.stored : "(absent)");
    }
}

TEST_F(PlayerPrefsFlagsTest, SetStoresYesOrNo)
{
    SetPlayerPrefsBool("StatsDone", true);
    // Looks at the raw text in the map, so a matching mistake in writer and reader can't hide.
    EXPECT_EQ(gStore["StatsDone"], "yes");
    EXPECT_TRUE(GetPlayerPrefsBool("StatsDone", false));
    SetPlayerPrefsBool("StatsDone", false);
    EXPECT_EQ(GetPlayerPrefsString("StatsDone"), "no");
    EXPECT_EQ(GetPlayerPrefsString("Absent"), "");
}

TEST_F(PlayerPrefsFlagsTest, WithoutAStoreEveryKeyIsAbsent)
{
    PlayerPrefsStringStoreSlot().Clear();
    SetPlayerPrefsBool("Flag", true);
    // The write was dropped without reaching the map, and the reads below fall back to the default
    // or to an empty string.
    EXPECT_TRUE(gStore.empty());
    EXPECT_FALSE(GetPlayerPrefsBool("Flag", false));
    EXPECT_EQ(GetPlayerPrefsString("Flag"), "");
}

TEST(CopyBuffer, KeepsTheLastText)
{
    EXPECT_EQ(GetSystemCopyBuffer(), "");
    SetSystemCopyBuffer("copied text");
    EXPECT_EQ(GetSystemCopyBuffer(), "copied text");
    // Also puts the buffer back to the empty state the first check expects, so the test can be
    // repeated in one process.
    SetSystemCopyBuffer("");
    EXPECT_EQ(GetSystemCopyBuffer(), "");
}
