// The record of outside allocations: sizes by key, the total, a clash reported
// without losing the first record, and removal of unknown keys ignored.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "tests/Support/LogCapture.h"

// Registers two keys, provokes a clash on one and removes both, checking sizes and the total after
// each stage. The record outlives the test, so totals are compared with the one read at the start,
// and both keys must be gone at the end.
TEST(ExternalAllocations, RecordsSizesByKeyAndKeepsTheFirstOnAClash)
{
    const size_t total = GetExternalAllocationTotal();
    RegisterExternalAllocation(0xC0000011u, 400, nullptr, __FILE__, __LINE__);
    RegisterExternalAllocation(0xC0000012u, 100, nullptr, __FILE__, __LINE__);
    EXPECT_EQ(GetExternalAllocationSize(0xC0000011u), 400u);
    EXPECT_EQ(GetExternalAllocationTotal(), total + 500);
    {
        LogCapture log;
        RegisterExternalAllocation(0xC0000011u, 64, nullptr, "again.cpp", 7);
        EXPECT_TRUE(log.Contains("already registered"));
        EXPECT_TRUE(log.Contains("again.cpp:l7 size 64"));
    }
    EXPECT_EQ(GetExternalAllocationSize(0xC0000011u), 400u);
    UnregisterExternalAllocation(0xC0000011u, __FILE__, __LINE__);
    // Repeating a removal, or removing key 0, must subtract nothing: the total stays at the start
    // value plus 100.
    UnregisterExternalAllocation(0xC0000011u, __FILE__, __LINE__);
    UnregisterExternalAllocation(0, __FILE__, __LINE__);
    EXPECT_EQ(GetExternalAllocationSize(0xC0000011u), 0u);
    EXPECT_EQ(GetExternalAllocationTotal(), total + 100);
    UnregisterExternalAllocation(0xC0000012u, __FILE__, __LINE__);
    EXPECT_EQ(GetExternalAllocationTotal(), total);
}
