// The player loop's slot groups and the module interfaces at start-up: a built
// module that leaves its group or interface empty stops the start, naming it.
#include <gtest/gtest.h>

#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "tests/Support/LogCapture.h"

namespace
{
class StandInAnimation : public IAnimation
{
};
StandInAnimation s_Animation;

// Fills its loop group and its interface.
const HookSlotAccessor kAnimatorHooks[] = {&FilledHook<&AnimatorLoopHooksSlot>, &FilledHook<&IAnimationSlot>};
const ModuleDescription kAnimator = {
    .name = "animator",
    .initialize =
        [] {
            AnimatorLoopHooksSlot().Fill({.pass1 = [] {}});
            IAnimationSlot().Fill(&s_Animation);
        },
    .filledHooks = kAnimatorHooks,
};

// Starts, but fills neither its loop group nor its two interfaces.
const ModuleDescription kPhysics = {.name = "physics"};
}

// The engine starts once per process.
TEST(PlayerLoopSlots, ABuiltModuleLeavingItsSlotsEmptyStopsTheStartNamingIt)
{
    LogCapture capture;
    EngineOptions options;
    options.standInModules = {&kAnimator, &kPhysics};
    EXPECT_FALSE(InitializeEngine(options));
    EXPECT_TRUE(capture.Contains("Hook slot 'PhysicsLoopHooks' is empty: module 'physics' is built but did not fill it"));
    EXPECT_TRUE(capture.Contains("Hook slot 'IPhysics' is empty: module 'physics' is built but did not fill it"));
    EXPECT_TRUE(capture.Contains("Hook slot 'IRaycast' is empty: module 'physics' is built but did not fill it"));
    EXPECT_FALSE(capture.Contains("module 'animator'"));

    // The filled group and interface are there for the loop; the slots of modules
    // that are not built are absent and read empty.
    EXPECT_NE(AnimatorLoopHooksSlot().Table().pass1, nullptr);
    EXPECT_EQ(AnimatorLoopHooksSlot().Table().fixedPass1, nullptr);
    EXPECT_EQ(GetIAnimation(), &s_Animation);
    EXPECT_TRUE(CanvasLoopHooksSlot().IsAbsent());
    EXPECT_EQ(CanvasLoopHooksSlot().Table().renderOverlay, nullptr);
    EXPECT_TRUE(IAudioSlot().IsAbsent());
    EXPECT_EQ(GetIAudio(), nullptr);
    EXPECT_FALSE(PhysicsLoopHooksSlot().IsAbsent());
    CleanupEngine();
}
