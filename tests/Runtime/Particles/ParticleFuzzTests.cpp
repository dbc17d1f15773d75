// A bounded, seeded run of the particle fuzz entry in every build: a busy
// system and a renderer written by the engine, then cut short, flipped and with
// counts made large.
#include <gtest/gtest.h>

#include <random>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "tests/Runtime/Particles/ParticleFuzz.h"
#include "tests/Support/SeededMutations.h"

TEST(ParticleFuzz, SeededMutationsStayInBounds)
{
    FuzzParticlesInitialize();
    const size_t updating = ParticleSystem::GetUpdatingSystemCount();
    std::mt19937 random(20261228u);
    for (const std::vector<uint8_t>& seed : ParticleFuzzSeeds())
    {
        FuzzParticlesOneInput(seed.data(), seed.size());
        for (int run = 0; run < 600; ++run)
        {
            const std::vector<uint8_t> input = MutateSeed(seed, random, 1);
            FuzzParticlesOneInput(input.data(), input.size());
        }
    }
    // Every system read and destroyed left the update list as it found it.
    EXPECT_EQ(ParticleSystem::GetUpdatingSystemCount(), updating);
    FuzzParticlesShutdown();
    SetConsolePrintHook(nullptr);
    SetLogPreprocessCallback(nullptr);
}
