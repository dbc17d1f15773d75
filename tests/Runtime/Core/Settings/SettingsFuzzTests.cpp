// A bounded, seeded run of the settings fuzz entry in every build: default
// objects written by the engine, then cut short, flipped and with counts made
// large; and element counts beyond the data refused before anything is allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Settings/BuildSettings.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Core/Settings/SettingsFuzz.h"
#include "tests/Support/LogCapture.h"

TEST(SettingsFuzz, SeededMutationsStayInBounds)
{
    FuzzSettingsInitialize();
    std::mt19937 random(20261217u);
    for (const std::vector<uint8_t>& seed : SettingsFuzzSeeds())
    {
        FuzzSettingsOneInput(seed.data(), seed.size());
        for (int run = 0; run < 800; ++run)
        {
            std::vector<uint8_t> input(seed);
            const int edits = 1 + (int)(random() % 4);
            for (int e = 0; e < edits; ++e)
            {
                const size_t at = 1 + random() % (input.size() - 1);
                switch (random() % 4)
                {
                case 0: input[at] = (uint8_t)random(); break;
                case 1: input.resize(at + 1); break;
                case 2: input[at] = 0xFF; break;
                default: input.insert(input.begin() + (long)at, (uint8_t)random()); break;
                }
            }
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
    BuildSettings* build = static_cast<BuildSettings*>(ProduceObject(kClassBuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<uint8_t> bytes(16, 0);
    const int32_t count = 0x7FFFFFFF;
    std::memcpy(bytes.data(), &count, sizeof(count));
    LogCapture log;
    DeserializeObjectFromBytes(*build, bytes, 0);
    EXPECT_TRUE(build->levels.empty());
    EXPECT_GT(log.Count(), 0u);
    DestroyObject(build);
}
