// Key codes and names: the whole table both ways, unknown names and codes.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/Input/KeyNames.h"

namespace
{
// The expected name of every code, written from the numbering rules.
std::string ExpectedName(int code)
{
    // Codes that fall outside the computed ranges below. The code is kept as text so that both
    // columns fit one array type, hence the stoi.
    static const char* kSpecial[][2] = {{"8", "backspace"}, {"9", "tab"},     {"12", "clear"}, {"13", "return"},
                                        {"19", "pause"},    {"27", "escape"}, {"32", "space"}, {"127", "delete"}};
    for (const auto& entry : kSpecial)
        if (code == std::stoi(entry[0]))
            return entry[1];
    // Printable characters name themselves, so 97 is "a". The gaps are deliberate: 37 ('%') and
    // the capitals 65 to 90 have no name.
    if ((code >= 33 && code <= 64 && code != 37) || (code >= 91 && code <= 122))
        return std::string(1, (char)code);
    // Counts from zero: 160 is "world 0" and 255 is "world 95".
    if (code >= 160 && code <= 255)
        return std::string("world ").append(std::to_string(code - 160));
    if (code >= 256 && code <= 265)
        return std::string("[").append(std::to_string(code - 256)).append("]");
    static const char* kFrom266[] = {"[.]",  "[/]",   "[*]",  "[-]",    "[+]",  "enter", "equals",  "up",
                                     "down", "right", "left", "insert", "home", "end",   "page up", "page down"};
    if (code >= 266 && code <= 281)
        return kFrom266[code - 266];
    // Function keys count from one: 282 is "f1" and 296 is "f15".
    if (code >= 282 && code <= 296)
        return std::string("f").append(std::to_string(code - 281));
    static const char* kFrom300[] = {"numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
                                     "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
                                     "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
                                     "break",       "menu",      "power",       "euro",        "undo"};
    // Codes 297 to 299 lie between the two tables and stay unnamed.
    if (code >= 300 && code <= 322)
        return kFrom300[code - 300];
    if (code >= 323 && code <= 329)
        return "mouse " + std::to_string(code - 323);
    if (code >= 330 && code <= 349)
        return "joystick button " + std::to_string(code - 330);
    // Blocks of 20 buttons, the first of which (330 to 349) names no joystick. Code 350 gives 20 /
    // 20 = 1 and button 0; 569 gives 239 / 20 = 11 and button 19.
    if (code >= 350 && code <= 569)
        return "joystick " + std::to_string((code - 330) / 20) + " button " + std::to_string((code - 330) % 20);
    // Empty means the code has no name; the table test then skips the reverse lookup.
    return "";
}
}

TEST(KeyNamesTest, WholeTableBothWays)
{
    int named = 0;
    // Runs past both ends of the table, so negative codes and codes after 569 are checked too.
    for (int code = -2; code <= 572; code++)
    {
        const std::string expected = ExpectedName(code);
        EXPECT_EQ(KeyToString(code), expected) << "code " << code;
        if (!expected.empty())
        {
            named++;
            // Mapping each name back to its own code also proves that no two codes share a name.
            EXPECT_EQ(StringToKey(expected), code) << expected;
        }
    }
    // The sum of the ranges: 8 special, 31 + 32 characters, 96 world, 10 + 16 keypad and
    // navigation, 15 function, 23 from 300, 7 mouse, 20 + 220 joystick. It catches a range lost
    // from ExpectedName itself.
    EXPECT_EQ(named, 478);
}

TEST(KeyNamesTest, Landmarks)
{
    struct Case
    {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"\"", 34},
        {"\\", 92},
        {"a", 97},
        {"z", 122},
        {"left ctrl", 306},
        {"mouse 2", 325},
        {"joystick button 0", 330},
        {"joystick 1 button 0", 350},
        {"joystick 11 button 19", 569},
        {"world 95", 255},
        {"f15", 296},
        {"undo", 322},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(StringToKey(c.name), c.code) << c.name;
        EXPECT_EQ(KeyToString(c.code), c.name);
    }
}

TEST(KeyNamesTest, UnknownNamesAndCodes)
{
    // Near misses: wrong case, a trailing space, and numbers one step outside their range, such as
    // joystick 0 and 12, button 20, mouse 7 and f16. Zero is the answer for an unknown name.
    for (const char* name :
         {"A", "Space", "space ", "", "joystick 0 button 3", "joystick 12 button 0", "joystick button 20", "mouse 7", "f16", "%"})
        EXPECT_EQ(StringToKey(name), 0) << name;
    EXPECT_EQ(StringToKey((const char*)nullptr), 0);
    // Each code sits in a gap or just past the end of a range.
    for (int code : {0, 37, 65, 90, 123, 128, 159, 297, 299, 570})
        EXPECT_EQ(KeyToString(code), "") << code;
}

TEST(KeyNamesTest, BuildingTwiceChangesNothing)
{
    // The tables may already exist from an earlier test; building again must neither shift nor
    // duplicate entries, checked near the start and at the last code.
    BuildKeyNameTables();
    BuildKeyNameTables();
    EXPECT_EQ(StringToKey("space"), 32);
    EXPECT_EQ(KeyToString(569), "joystick 11 button 19");
}
