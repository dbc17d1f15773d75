// A bounded, seeded run of the settings fuzz entry in every build: default
// objects written by the engine, then cut short, flipped and with counts made
// large; and element counts beyond the data refused before anything is allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Settings/SettingsFuzz.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SeededMutations.h"

TEST(SettingsFuzz, SeededMutationsStayInBounds)
{
    FuzzSettingsInitialize();
    std::mt19937 random(20261217u);
    for (const std::vector<uint8_t>& seed : SettingsFuzzSeeds())
    {
        FuzzSettingsOneInput(seed.data(), seed.size());
        for (int run = 0; run < 800; ++run)
        {
            // The class selector byte stays.
            const std::vector<uint8_t> input = MutateSeed(seed, random, 1);
            FuzzSettingsOneInput(input.data(), input.size());
        }
    }
    SetConsolePrintHook(nullptr);
    SetLogPreprocessCallback(nullptr);
}

TEST(SettingsFuzz, HugeLevelCountIsRefusedBeforeAllocation)
{
    FuzzSettingsInitialize();
    SetConsolePrintHook(nullptr);
    SetLogPreprocessCallback(nullptr);
    BuildSettings* build =
        static_cast<BuildSettings*>(ProduceObject(kClassBuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<uint8_t> bytes(16, 0);
    const int32_t count = 0x7FFFFFFF;
    std::memcpy(bytes.data(), &count, sizeof(count));
    LogCapture log;
    DeserializeObjectFromBytes(*build, bytes, 0);
    EXPECT_TRUE(build->levels.empty());
    EXPECT_GT(log.Count(), 0u);
    DestroyObject(build);
}
