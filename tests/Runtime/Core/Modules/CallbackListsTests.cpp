// The callback lists: slot order, duplicates, unregistration, a full list and
// the slot's filled state.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Core/Modules/CallbackLists.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Checks the three callback lists with small functions that append their own number to gCalls, so
// comparing that one vector shows which functions ran, in what order and how often. The lists are
// reached through global accessors, so the fixture empties them before and after each test to keep
// registrations from leaking into the next. Within a test gCalls keeps growing, so it is cleared
// before a later invocation is checked on its own.
std::vector<int> gCalls;
template<int N>
void Call()
{
    gCalls.push_back(N);
}

class CallbackListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearAll();
        gCalls.clear();
    }
    void TearDown() override { ClearAll(); }
    static void ClearAll()
    {
        AfterLevelObjectsLoadedCallbacksSlot().Clear();
        LevelLoadedOrUnloadedCallbacksSlot().Clear();
        AfterGraphicsInitializedCallbacksSlot().Clear();
    }
};
}

TEST_F(CallbackListsTest, SlotsDecideTheOrderAndFreedSlotsAreReused)
{
    HookSlot<CallbackList>& graphics = AfterGraphicsInitializedCallbacksSlot();
    RegisterCallback(graphics, &Call<1>);
    RegisterCallback(graphics, &Call<2>);
    RegisterCallback(graphics, &Call<3>);
    UnregisterCallback(graphics, &Call<1>);
    RegisterCallback(graphics, &Call<4>);
    InvokeCallbacks(graphics);
    // Removing 1 empties slot 0 without moving 2 and 3, and 4 takes that slot, so it runs first
    // although it was registered last.
    EXPECT_EQ(gCalls, (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(graphics.Table().slots[0], &Call<4>);
    // The other lists are untouched.
    gCalls.clear();
    InvokeCallbacks(AfterLevelObjectsLoadedCallbacksSlot());
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(CallbackListsTest, TwiceRegisteredIsCalledTwiceAndLeavesOnce)
{
    HookSlot<CallbackList>& level = AfterLevelObjectsLoadedCallbacksSlot();
    RegisterCallback(level, &Call<1>);
    RegisterCallback(level, &Call<1>);
    RegisterCallback(level, &Call<2>);
    InvokeCallbacks(level);
    EXPECT_EQ(gCalls, (std::vector<int>{1, 1, 2}));
    // One call removes both entries of the function, so no count of registrations has to be
    // matched.
    UnregisterCallback(level, &Call<1>);
    gCalls.clear();
    InvokeCallbacks(level);
    EXPECT_EQ(gCalls, (std::vector<int>{2}));
}

TEST_F(CallbackListsTest, AFullListRefusesTheSeventhWithAnError)
{
    HookSlot<CallbackList>& loaded = LevelLoadedOrUnloadedCallbacksSlot();
    for (int i = 0; i < CallbackList::kCapacity; ++i)
        EXPECT_TRUE(RegisterCallback(loaded, &Call<1>));
    {
        // Capturing starts after the six accepted registrations, so the single message counted
        // belongs to the refusal.
        LogCapture log;
        EXPECT_FALSE(RegisterCallback(loaded, &Call<7>));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.Contains("'LevelLoadedOrUnloadedCallbacks' is full"));
    }
    // The refused function must not have displaced an entry: six 1s and no 7.
    InvokeCallbacks(loaded);
    EXPECT_EQ(gCalls, std::vector<int>(6, 1));
    // A freed slot takes the next registration.
    UnregisterCallback(loaded, &Call<1>);
    RegisterCallback(loaded, &Call<7>);
    gCalls.clear();
    InvokeCallbacks(loaded);
    EXPECT_EQ(gCalls, (std::vector<int>{7}));
}

// The start-up check reads the filled state: a list is filled while it holds a
// function and empty again when the last one leaves.
TEST_F(CallbackListsTest, AListIsFilledWhileItHoldsAFunction)
{
    HookSlot<CallbackList>& graphics = AfterGraphicsInitializedCallbacksSlot();
    EXPECT_FALSE(graphics.IsFilled());
    EXPECT_STREQ(graphics.GetProvider(), "camera");
    RegisterCallback(graphics, &Call<1>);
    RegisterCallback(graphics, &Call<2>);
    EXPECT_TRUE(graphics.IsFilled());
    UnregisterCallback(graphics, &Call<1>);
    // Call<2> is still registered, so removing one of two functions must not reset the state.
    EXPECT_TRUE(graphics.IsFilled());
    UnregisterCallback(graphics, &Call<2>);
    EXPECT_FALSE(graphics.IsFilled());
}
