// Start-up failures: a built module that leaves its hook slot empty, a module
// that lists a slot another module provides, a dependency that is not built.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Objects/EngineStart.h"
#include "tests/Support/LogCapture.h"

namespace
{
struct Table
{
    void (*call)();
};

HookSlot<Table>& ForgottenSlot()
{
    static HookSlot<Table> s_Slot("ForgottenTable", "forgetful");
    return s_Slot;
}

HookSlot<Table>& ForeignSlot()
{
    static HookSlot<Table> s_Slot("ForeignTable", "physics");
    return s_Slot;
}

const HookSlotAccessor kHooks[] = {&FilledHook<&ForgottenSlot>, &FilledHook<&ForeignSlot>};
const ModuleDescription kForgetful = {
    .name = "forgetful",
    .filledHooks = kHooks,
};

const char* const kMissing[] = {"physics"};
const ModuleDescription kNeedsPhysics = {
    .name = "ragdoll",
    .dependencies = kMissing,
};
}

// The engine starts at most once per process.
TEST(EngineStartFailure, AnEmptySlotOfABuiltModuleAndAForeignSlotAreReported)
{
    LogCapture capture;
    EngineOptions options;
    options.standInModules = {&kForgetful};
    EXPECT_FALSE(InitializeEngine(options));
    EXPECT_TRUE(capture.Contains("Hook slot 'ForgottenTable' is empty: module 'forgetful' is built but did not fill it"));
    EXPECT_TRUE(capture.Contains("Module 'forgetful' lists hook slot 'ForeignTable', which module 'physics' provides"));
    // The slot of the unbuilt provider is absent, not an error of its own.
    EXPECT_TRUE(ForeignSlot().IsAbsent());
    EXPECT_FALSE(capture.Contains("Hook slot 'ForeignTable' is empty"));

    ForgottenSlot().Fill(Table{nullptr});
    EXPECT_FALSE(CheckHookSlots(kHookFilledAtEngineStart)); // the foreign listing stays wrong
}

TEST(EngineStartFailure, AModuleWhoseDependencyIsNotBuiltStopsTheStartOrder)
{
    LogCapture capture;
    ASSERT_TRUE(RegisterStandInModule(kNeedsPhysics));
    std::vector<const ModuleDescription*> ordered;
    EXPECT_FALSE(GetModulesInStartOrder(ordered));
    EXPECT_TRUE(capture.Contains("Module 'ragdoll' needs module 'physics', which is not built"));
}
