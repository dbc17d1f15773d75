// Scripted input: the format's lines into events and their delivery, and a
// bounded seeded run of the fuzz entry.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>
#include "Runtime/Input/InputScript.h"
#include "Runtime/Input/KeyNames.h"
#include "tests/Runtime/Input/InputScriptFuzz.h"
#include "tests/Support/SeededMutations.h"

namespace
{
// Every delivery as one line of text.
class RecordingTarget : public InputScriptTarget
{
public:
    std::vector<std::string> calls;
    void Touch(int finger, int phase, float x, float y) override { Add("touch", {finger, phase}, {x, y}); }
    void Mouse(int button, int phase, float x, float y) override { Add("mouse", {button, phase}, {x, y}); }
    void Key(int keyCode, bool down) override { Add("key", {keyCode, down ? 1 : 0}, {}); }
    void Text(const std::string& utf8) override { calls.push_back("text [" + utf8 + "]"); }
    void KeyboardKey(int key) override { Add("keyboard", {key}, {}); }
    void Acceleration(float x, float y, float z) override { Add("accel", {}, {x, y, z}); }

private:
    // Writes the integers first, then the floats. std::to_string gives a float six decimals, so
    // 20.5 is expected as "20.500000".
    void Add(const char* kind, std::vector<int> ints, std::vector<float> floats)
    {
        std::string line = kind;
        for (int i : ints)
            line += " " + std::to_string(i);
        for (float f : floats)
            line += " " + std::to_string(f);
        calls.push_back(line);
    }
};

// Parses the text and plays every event into a recorder. The check is an EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value; after a failure, whatever was
// parsed is still delivered.
std::vector<std::string> Deliver(const std::string& text)
{
    std::vector<InputScriptEvent> events;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text, events, error)) << error;
    RecordingTarget target;
    for (const InputScriptEvent& event : events)
        event.Deliver(target);
    return target.calls;
}
}

TEST(InputScript, EachKindReachesItsDeliveryWithItsValues)
{
    // Comes before the table, because its rows call StringToKey while they are being built.
    InitializeKeyNameTables();
    // Words in a line arrive as numbers: the touch phases began, stationary and canceled are 0, 2
    // and 4, and the mouse phases move and up are 1 and 2. The rows also cover the highest finger
    // and mouse button, an exponent (1e3 arrives as 1000), escaped quotes, and leading blanks, a
    // tab and a trailing carriage return around a valid line.
    const struct
    {
        const char* line;
        std::string delivered;
    } cases[] = {
        {"0 touch 3 began 10 20.5", "touch 3 0 10.000000 20.500000"},
        {"0 touch 0 stationary 1 2", "touch 0 2 1.000000 2.000000"},
        {"0 touch 1023 canceled -1 1e3", "touch 1023 4 -1.000000 1000.000000"},
        {"0 mouse 6 move 5 6", "mouse 6 1 5.000000 6.000000"},
        {"0 mouse 0 up 0 0", "mouse 0 2 0.000000 0.000000"},
        {"0 key space down", "key " + std::to_string(StringToKey("space")) + " 1"},
        {"0 key \"left shift\" up", "key " + std::to_string(StringToKey("left shift")) + " 0"},
        {"0 text \"say \\\"hi\\\" \\\\ \xc3\xa9\"", "text [say \"hi\" \\ \xc3\xa9]"},
        {"0 text \"\"", "text []"},
        {"0 accel 0.5 -1 0", "accel 0.500000 -1.000000 0.000000"},
        {"  7\taccel 1 2 3\r", "accel 1.000000 2.000000 3.000000"},
        {"0 keyboard return", "keyboard 0"},
        {"0 keyboard cancel", "keyboard 1"},
    };
    // Comparing with a list of one string also shows that a line causes exactly one delivery.
    for (const auto& c : cases)
        EXPECT_EQ(Deliver(c.line), std::vector<std::string>{c.delivered}) << c.line;
}

TEST(InputScript, EventsKeepTheirTicksLinesAndOrder)
{
    std::vector<InputScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript("# start\n\n2 key a down\n2 key a up\n   # held\n5 text \"x\"", events, error)) << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].afterTick, 2);
    EXPECT_EQ(events[0].line, 3);
    EXPECT_EQ(events[1].line, 4);
    EXPECT_EQ(events[2].afterTick, 5);
    EXPECT_EQ(events[2].line, 6);
    EXPECT_STREQ(events[2].kind->name, "text");
}

TEST(InputScript, ABadLineIsNamedByItsNumber)
{
    // The messages are compared in full, so rewording one in the parser means changing it here.
    // Finger 1024 and mouse button 7 lie one past their ranges. "+1", "inf" and "0x10" are forms
    // that the C library's number parsers accept and this format refuses.
    const struct
    {
        // A std::string rather than a char pointer, so that the last row can contain a NUL. Its
        // length of 11 is given explicitly: nine characters up to the letter a, the NUL and the
        // closing quote.
        std::string text;
        const char* error;
    } cases[] = {
        {"1 touch 0 began 1 2\n-1 key a down", "line 2: '-1' is no tick (a whole number from 0)"},
        {"4 key a down\n3 key a up", "line 2: tick 3 comes before the previous line's 4"},
        {"1", "line 1: an event kind must follow the tick (touch, mouse, key, text, accel, keyboard)"},
        {"1 swipe", "line 1: unknown event kind 'swipe' (touch, mouse, key, text, accel, keyboard)"},
        {"1 touch 0 began 1 2 3", "line 1: touch takes FINGER began|moved|stationary|ended|canceled X Y"},
        {"1 touch 1024 began 1 2", "line 1: '1024' is no whole number from 0 to 1023"},
        {"1 touch +1 began 1 2", "line 1: '+1' is no whole number from 0 to 1023"},
        {"1 mouse 7 down 1 2", "line 1: '7' is no mouse button (0 to 6)"},
        {"1 mouse 0 click 1 2", "line 1: 'click' is no mouse phase (down, move, up)"},
        {"1 accel inf 0 0", "line 1: 'inf' is no number (finite, at most 1e6 in size)"},
        {"1 accel 0x10 0 0", "line 1: '0x10' is no number (finite, at most 1e6 in size)"},
        {"1 accel 2e6 0 0", "line 1: '2e6' is no number (finite, at most 1e6 in size)"},
        {"1 accel \"1\" 0 0", "line 1: '1' is quoted"},
        {"1 key Space down", "line 1: 'Space' is no key name"},
        {"1 keyboard done", "line 1: 'done' is no keyboard key (return, cancel)"},
        {"1 keyboard", "line 1: keyboard takes return|cancel"},
        {"1 text \"a\"b", "line 1: a quoted text must be followed by a space"},
        {"1 text \"a\\n\"", "line 1: only \\\" and \\\\ are escapes in a quoted text"},
        {std::string("1 text \"a\0\"", 11), "line 1: a NUL character"},
    };
    for (const auto& c : cases)
    {
        std::vector<InputScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, events, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(InputScript, AFileTooLargeOrAbsentIsRefused)
{
    std::vector<InputScriptEvent> events;
    std::string error;
    EXPECT_FALSE(LoadInputScript("/nonexistent/input.txt", events, error));
    EXPECT_NE(error.find("cannot open '/nonexistent/input.txt'"), std::string::npos) << error;
    const std::string path = testing::TempDir() + "large-input.txt";
    // Binary mode keeps each newline one byte long on every platform, so the size counted below is
    // the size on disk.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // With its newline each line is 1024 bytes. The lines are comments, which the format accepts,
    // so only the size can be the reason for refusal.
    const std::string line(1023, '#');
    // Goes on while the bytes written are at or below the limit, so the file ends above it by at
    // most one line.
    for (size_t written = 0; written <= kMaxInputScriptBytes; written += line.size() + 1)
        std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
    EXPECT_FALSE(LoadInputScript(path, events, error));
    EXPECT_NE(error.find("is larger than"), std::string::npos) << error;
    std::remove(path.c_str());
}

TEST(InputScriptFuzz, SeededMutationsOfAScriptStayInBounds)
{
    // The seed has every event kind at least once, plus a quoted key name and an escaped quote, so
    // that mutations start close to each branch of the parser.
    const std::string seed =
        "0 touch 0 began 10 20\n1 touch 0 moved 30 20\n1 key \"left shift\" down\n2 text \"h\\\"i\"\n"
        "3 mouse 1 down 4 5\n3 touch 0 ended 1 1\n4 accel 0.5 -1 0\n5 keyboard return\n";
    const std::vector<uint8_t> bytes(seed.begin(), seed.end());
    // A fixed seed, so that a failing run can be repeated. The generator is shared by the runs,
    // and each one carries on from where the last left it.
    std::mt19937 random(20261228u);
    for (int run = 0; run < 3000; ++run)
    {
        const std::vector<uint8_t> input = MutateSeed(bytes, random);
        // A broken rule aborts the whole test program here instead of failing a single
        // expectation.
        FuzzInputScriptOneInput(input.data(), input.size());
    }
}
