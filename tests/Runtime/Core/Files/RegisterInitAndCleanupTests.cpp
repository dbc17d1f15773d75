// The init and clean-up registry: sort order, reverse clean-up, late registrations and the capacity check.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Core/Files/RegisterInitAndCleanup.h"
#include "Runtime/Core/Files/internal/RegisterInitAndCleanupInternal.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Checks the registry by having small callbacks append their names to gCalls, which then shows
// what ran and in which order. Constructing a RegisterInitAndCleanup adds an entry with an init, a
// clean-up and an order number; either function may be null. The registry is shared by the whole
// process, so the fixture empties it around each test. Inits have to run before clean-ups, whose
// order follows from theirs.
std::vector<std::string> gCalls;

void InitA() { gCalls.push_back("initA"); }
void CleanupA() { gCalls.push_back("cleanupA"); }
void InitB() { gCalls.push_back("initB"); }
void CleanupB() { gCalls.push_back("cleanupB"); }
void CleanupC() { gCalls.push_back("cleanupC"); }
void InitD() { gCalls.push_back("initD"); }
void InitLate() { gCalls.push_back("initLate"); }
void CleanupLate() { gCalls.push_back("cleanupLate"); }
void InitThatRegisters()
{
    gCalls.push_back("initRegistering");
    // The object dies at the end of this function, but its entry stays: construction registers and
    // destruction does not undo it. The order -100 would put it first if the list were sorted
    // again.
    RegisterInitAndCleanup late(&InitLate, &CleanupLate, -100);
}
void CountingInit() { gCalls.push_back("count"); }

class RegisterInitAndCleanupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops entries left from elsewhere, so the calls seen are those of the test alone.
        ClearInitAndCleanupRegistryForTests();
        gCalls.clear();
    }
    void TearDown() override { ClearInitAndCleanupRegistryForTests(); }
};
}

TEST_F(RegisterInitAndCleanupTest, InitsRunByOrderAndCleanupsInReverse)
{
    // Registered out of order on purpose. Sorted, the entries are b (-1), c (0), d (2) and a (5).
    RegisterInitAndCleanup a(&InitA, &CleanupA, 5);
    RegisterInitAndCleanup b(&InitB, &CleanupB, -1);
    RegisterInitAndCleanup c(nullptr, &CleanupC, 0);
    RegisterInitAndCleanup d(&InitD, nullptr, 2);

    RunRegisteredInits();
    // c has a null init and is passed over without a call.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"initB", "initD", "initA"}));

    gCalls.clear();
    RunRegisteredCleanups();
    // The sorted order backwards: a, then d with nothing to call, then c and b.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"cleanupA", "cleanupC", "cleanupB"}));
}

TEST_F(RegisterInitAndCleanupTest, EntryRegisteredByAnInitRunsLaterInTheSameWalk)
{
    RegisterInitAndCleanup first(&InitThatRegisters, nullptr, 0);
    RegisterInitAndCleanup second(&InitA, &CleanupA, 1);

    RunRegisteredInits();
    // Appended during the walk: it runs in its appended place, not sorted by its order.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"initRegistering", "initA", "initLate"}));

    gCalls.clear();
    RunRegisteredCleanups();
    // Clean-up reverses the order in which the entries actually ran, so the late one goes first
    // despite its order of -100.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"cleanupLate", "cleanupA"}));
}

TEST_F(RegisterInitAndCleanupTest, NoEntriesRunsNothing)
{
    LogCapture logs;
    RunRegisteredInits();
    RunRegisteredCleanups();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(logs.Count(), 0u);
}

TEST_F(RegisterInitAndCleanupTest, RegistrationsPastCapacityAreDroppedAndReported)
{
    LogCapture logs;
    // Two more than fit. Each object is gone after its round, while its entry remains.
    for (int i = 0; i < kMaxInitAndCleanupEntries + 2; ++i)
        RegisterInitAndCleanup registration(&CountingInit, nullptr, i);
    EXPECT_EQ(GetInitAndCleanupEntryCountForTests(), kMaxInitAndCleanupEntries);
    // Before the inits run the reporter may not be up: nothing is said yet.
    EXPECT_EQ(logs.Count(), 0u);

    // Running the inits also gives the postponed report, as one message for both dropped entries.
    RunRegisteredInits();
    EXPECT_EQ(gCalls.size(), static_cast<size_t>(kMaxInitAndCleanupEntries));
    ASSERT_EQ(logs.Count(), 1u);
    EXPECT_EQ(logs.Entries()[0].type, kLogTypeError);
    EXPECT_NE(logs.Entries()[0].message.find("2 registration(s) were dropped"), std::string::npos);

    // Once the engine runs, a further overflow is reported at once.
    RegisterInitAndCleanup late(&CountingInit, nullptr, 0);
    // Two in total: the summary from the run and the immediate report for this one. The entry
    // itself is still dropped.
    EXPECT_EQ(logs.Count(), 2u);
    EXPECT_EQ(GetInitAndCleanupEntryCountForTests(), kMaxInitAndCleanupEntries);
}
