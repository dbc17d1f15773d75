// A bounded, seeded run of the stored-Animator fuzz entry in every build: each
// seed whole, then with bytes overwritten, cut short and inserted.
#include <random>
#include "tests/Runtime/Animation/Avatar/AvatarTestSupport.h"
#include "tests/Runtime/Animation/Avatar/Fuzz/StoredAnimatorFuzz.h"
#include "tests/Support/SeededMutations.h"

namespace
{
// In the avatar tests' fixture: the engine is theirs, started before the entry asks.
class StoredAnimatorFuzzTest : public AvatarTest
{
};

TEST_F(StoredAnimatorFuzzTest, SeedsAndTheirMutationsStayInBounds)
{
    const std::vector<std::vector<uint8_t>> seeds = StoredAnimatorFuzzSeeds();
    ASSERT_EQ(seeds.size(), 4u);
    std::mt19937 random(9999u);
    for (const std::vector<uint8_t>& seed : seeds)
    {
        FuzzStoredAnimatorOneInput(seed.data(), seed.size());
        for (int run = 0; run < 300; ++run)
        {
            const std::vector<uint8_t> input = MutateSeed(seed, random, 1);
            FuzzStoredAnimatorOneInput(input.data(), input.size());
        }
    }
}
}
