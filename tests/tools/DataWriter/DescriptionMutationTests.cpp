// A bounded, seeded run of the description fuzz entry in every build: the fuzzer's
// seed descriptions with characters replaced, fragments cut, lines repeated and tokens
// of the format inserted.
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "tests/Support/LogCapture.h"
#include "tests/tools/DataWriter/Fuzz/DescriptionFuzz.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
// Feeds randomly edited data-folder descriptions to the fuzz entry, so that builds without a
// fuzzer still try damaged input. The two seed files are read from disk and must first be accepted
// as they stand. Each run then copies one of them, applies one or two edits and hands the result
// to the entry, counting acceptances. Afterwards the seeds are checked again, which shows that the
// runs left nothing behind that blocks them.
std::string ReadSeed(const char* name)
{
    std::ifstream in(std::string(NORVA_DESCRIPTION_SEEDS) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The seeds must be accepted: the error says why not.
std::string SeedError(const std::string& text)
{
    std::string error;
    // The added space keeps a refusal distinct from success even if the error text is empty.
    return CheckDataDescription(text, error) ? std::string() : error + " ";
}

bool Accepted(const std::string& text)
{
    return FuzzDescriptionOneInput(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
}

TEST(DescriptionMutation, SeedDescriptionsWithMutationsAreReadWithoutFaults)
{
    // Must come first, since the seed checks already create engine objects.
    FuzzDescriptionInitialize();
    LogCapture quiet;
    const std::vector<std::string> seeds = {ReadSeed("level.txt"), ReadSeed("managers.txt")};
    for (const std::string& seed : seeds)
    {
        // ReadSeed gives an empty string for a file it cannot open, so a wrong seed folder stops
        // the test here.
        ASSERT_FALSE(seed.empty());
        ASSERT_EQ(SeedError(seed), "");
    }

    const char* const kFragments[] = {"[",
                                      "]",
                                      "{",
                                      "}",
                                      "=",
                                      ",",
                                      "\"",
                                      "#",
                                      ".",
                                      ":",
                                      "\n",
                                      " ",
                                      "null",
                                      "-1",
                                      "1e39",
                                      "nan",
                                      "0x7FFFFFFF",
                                      "4294967296",
                                      "[0]",
                                      "[99]",
                                      "level1:",
                                      "mainData:",
                                      "Pet",
                                      "House/Transform",
                                      "m_Children",
                                      "m_Father = ",
                                      "m_Name",
                                      "id 1",
                                      "id -5",
                                      "\ngameobject Pet\n",
                                      "\ncomponent Transform\n",
                                      "\ncomponent MonoBehaviour\n",
                                      "\nobject SampleAsset s\n",
                                      "\nobject 1 SampleManager\nint 1\n",
                                      "\nfile level0\n",
                                      "\nfile b\n",
                                      "\nstripped 2\n"};
    // The fixed seed makes every build try the same inputs, so a failure can be repeated.
    std::mt19937 random(20261217u);
    int accepted = 0;
    const int kRuns = 20000;
    for (int run = 0; run < kRuns; ++run)
    {
        std::string input = seeds[run % seeds.size()];
        const int edits = random() % 4 == 0 ? 2 : 1;
        // An erase can empty the text, and the modulo by its size below would then divide by zero.
        for (int e = 0; e < edits && !input.empty(); ++e)
        {
            const size_t at = random() % input.size();
            switch (random() % 5)
            {
            case 0:
                // Only the fragment's first character is used: "null" puts an n here, "\nfile b\n"
                // a line feed.
                input[at] = kFragments[random() % (sizeof(kFragments) / sizeof(kFragments[0]))][0];
                break;
            case 1:
                // Cuts 1 to 12 characters; erase stops at the end of the text by itself.
                input.erase(at, 1 + random() % 12);
                break;
            case 2:
            {
                // A whole line again, somewhere else.
                const size_t start = input.rfind('\n', at) == std::string::npos ? 0 : input.rfind('\n', at) + 1;
                // With at on a line feed, start is at + 1 and end is at, so the length is 0 and
                // nothing is repeated.
                const size_t end = input.find('\n', at);
                const std::string line = input.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
                input.insert(random() % input.size(), line);
                break;
            }
            default:
                // Cases 3 and 4 both land here, so insertions make up about two fifths of the
                // edits.
                input.insert(at, kFragments[random() % (sizeof(kFragments) / sizeof(kFragments[0]))]);
                break;
            }
        }
        if (Accepted(input))
            ++accepted;
        quiet.Clear();
    }
    // Enough mutations still describe objects, so the fields are filled, not only parsed.
    EXPECT_GT(accepted, kRuns / 40);
    // At least one of the inputs must also be refused, otherwise the edits would not reach the
    // error paths.
    EXPECT_LT(accepted, kRuns);
    // No refused description leaves an object behind: the seeds' path IDs are free again.
    for (const std::string& seed : seeds)
        EXPECT_EQ(SeedError(seed), "");
}
