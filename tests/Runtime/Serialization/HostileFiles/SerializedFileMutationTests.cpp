// A bounded, seeded run of the serialized-file fuzz entry in every build: the fuzzer's
// seed files (game objects in a hierarchy, a text asset, managers, a material with its
// shader, every format), with bytes flipped, words replaced by path IDs and edge
// values, and cuts.
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <gtest/gtest.h>
#include "tests/Runtime/Serialization/Fuzz/SerializedFileFuzz.h"
#include "tests/Runtime/Serialization/SerializedFile/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataWriter/DataWriter.h"

TEST(SerializedFileMutation, SeedFilesWithMutationsLoadWithoutFaults)
{
    FuzzSerializedFileInitialize();
    std::ifstream in(NORVA_FUZZ_SEEDS_DESCRIPTION);
    std::stringstream description;
    description << in.rdbuf();
    const std::string folder = sftest::MakeScratchFolder();
    std::string error;
    std::vector<std::string> written;
    ASSERT_TRUE(WriteDataFolder(description.str(), folder, error, &written)) << error;
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& path : written)
        seeds.push_back(sftest::ReadBytes(path));
    sftest::RemoveScratchFolder(folder);
    ASSERT_GE(seeds.size(), 5u);

    LogCapture quiet;
    // Unchanged, the avatars' seed gives the most: its humanoid's 21 game objects and
    // their transforms, and its three avatars.
    size_t mostLoaded = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        mostLoaded = std::max(mostLoaded, FuzzSerializedFileOneInput(seed.data(), seed.size()));
    EXPECT_EQ(mostLoaded, 45u);

    const uint32_t kWords[] = {0, 1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x02020202u};
    std::mt19937 random(20261216u);
    int loadingRuns = 0;
    for (int run = 0; run < 20000; ++run)
    {
        std::vector<uint8_t> input = seeds[run % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits && !input.empty(); ++e)
        {
            const size_t at = random() % input.size();
            switch (random() % 8)
            {
            case 0:
                input[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                input.resize(at + 1);
                break;
            default:
            {
                // An aligned word of the object data: references, counts, flags.
                const size_t word = at & ~size_t(3);
                if (word + 4 > input.size())
                    break;
                const uint32_t value = kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))];
                for (int i = 0; i < 4; i++)
                    input[word + i] = static_cast<uint8_t>(value >> (8 * i));
                break;
            }
            }
        }
        if (FuzzSerializedFileOneInput(input.data(), input.size()) != 0)
            loadingRuns++;
        quiet.Clear();
    }
    // Most mutations must reach the objects, not only the header checks.
    EXPECT_GT(loadingRuns, 3000);
}

// A fuzzer-found file whose transform's parent link resolves to a script manager: it
// once aborted the process without a script runtime; with one, the manager reloads the
// script assemblies and the input ends like any other.
TEST(SerializedFileMutation, ScriptManagerReachedThroughAParentLinkEndsCleanly)
{
    std::ifstream file(NORVA_HOSTILE_DATA_DIR "/nested-script-manager.bin", std::ios::binary);
    ASSERT_TRUE(file.good());
    std::vector<uint8_t> input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(input.empty());
    FuzzSerializedFileInitialize();
    LogCapture quiet;
    FuzzSerializedFileOneInput(input.data(), input.size());
}
