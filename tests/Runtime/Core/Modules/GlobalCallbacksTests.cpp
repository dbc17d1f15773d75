// The callback lists: slot order, duplicates, unregistration and a full list.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Core/Modules/GlobalCallbacks.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Runs the callback lists that are addressed by index in one global table, using functions that
// append their own number to gCalls as the record of calls and their order.
// InitializeGlobalCallbacks empties the table before and after each test, since entries left
// behind would also run in later tests. gCalls is cleared before each repeated invocation that is
// checked alone.
std::vector<int> gCalls;
template<int N>
void Call()
{
    gCalls.push_back(N);
}

class GlobalCallbacksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGlobalCallbacks();
        gCalls.clear();
    }
    void TearDown() override { InitializeGlobalCallbacks(); }
};
}

TEST_F(GlobalCallbacksTest, SlotsDecideTheOrderAndFreedSlotsAreReused)
{
    RegisterCallbackInList(kCallbackAfterGraphicsInitialized, &Call<1>);
    RegisterCallbackInList(kCallbackAfterGraphicsInitialized, &Call<2>);
    RegisterCallbackInList(kCallbackAfterGraphicsInitialized, &Call<3>);
    UnregisterCallbackInList(kCallbackAfterGraphicsInitialized, &Call<1>);
    RegisterCallbackInList(kCallbackAfterGraphicsInitialized, &Call<4>);
    InvokeCallbackList(kCallbackAfterGraphicsInitialized);
    // 4 reuses the slot 1 left while 2 and 3 stay put, so it runs first. This is list 5, so its
    // first entry sits at index 30 of the shared array.
    EXPECT_EQ(gCalls, (std::vector<int>{4, 2, 3}));
    // List k starts at slot 6 k; other lists are untouched.
    EXPECT_EQ(GetGlobalCallbacks().slots[5 * 6], &Call<4>);
    gCalls.clear();
    InvokeCallbackList(kCallbackAfterLevelObjectsLoaded);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(GlobalCallbacksTest, TwiceRegisteredIsCalledTwiceAndLeavesOnce)
{
    RegisterCallbackInList(0, &Call<1>);
    RegisterCallbackInList(0, &Call<1>);
    RegisterCallbackInList(0, &Call<2>);
    InvokeCallbackList(0);
    EXPECT_EQ(gCalls, (std::vector<int>{1, 1, 2}));
    // Both entries of the function go with this one call, leaving only 2.
    UnregisterCallbackInList(0, &Call<1>);
    gCalls.clear();
    InvokeCallbackList(0);
    EXPECT_EQ(gCalls, (std::vector<int>{2}));
}

TEST_F(GlobalCallbacksTest, AFullListRefusesTheSeventhWithAnError)
{
    for (int i = 0; i < kGlobalCallbackSlots; ++i)
        RegisterCallbackInList(2, &Call<1>);
    {
        LogCapture log;
        RegisterCallbackInList(2, &Call<7>);
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.Contains("is full"));
    }
    InvokeCallbackList(2);
    // The refused seventh function neither ran nor replaced one of the six.
    EXPECT_EQ(gCalls, std::vector<int>(6, 1));
    // A freed slot takes the next registration.
    UnregisterCallbackInList(2, &Call<1>);
    RegisterCallbackInList(2, &Call<7>);
    gCalls.clear();
    InvokeCallbackList(2);
    // All six entries of Call<1> were removed together, so 7 runs alone.
    EXPECT_EQ(gCalls, (std::vector<int>{7}));
}
