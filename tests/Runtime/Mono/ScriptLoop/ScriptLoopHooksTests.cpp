// The script module fills the player loop's script hooks: the level-load step
// collects the script heap through them, and the player's clean-up ends the
// script runtime through them (after which no collection runs).
#include <filesystem>
#include <gtest/gtest.h>
#include <mono/metadata/mono-gc.h>
#include "Runtime/Player/LevelState.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Objects/EngineStart.h"

TEST(ScriptLoopHooks, LevelLoadCollectsTheHeapAndPlayerCleanupEndsTheRuntime)
{
    ASSERT_TRUE(InitializeEngine(EngineOptions()));
    ASSERT_TRUE(ScriptLoopHooksSlot().IsFilled());
    const std::string folder = std::filesystem::temp_directory_path().string();
    ASSERT_TRUE(InitializeScriptRuntime({folder}, folder));

    const int before = mono_gc_collection_count(mono_gc_max_generation());
    AfterLevelLoad();
    EXPECT_GT(mono_gc_collection_count(mono_gc_max_generation()), before);

    ASSERT_EQ(GetPlatformAssemblyPaths().size(), 1u);
    EXPECT_TRUE(PlayerCleanup());
    // The runtime's clean-up ran: its folders are forgotten and the module's
    // clean-up emptied the slot.
    EXPECT_TRUE(GetPlatformAssemblyPaths().empty());
    EXPECT_FALSE(ScriptLoopHooksSlot().IsFilled());

    // An ended runtime collects nothing.
    const int afterCleanup = mono_gc_collection_count(mono_gc_max_generation());
    CollectScriptHeap();
    EXPECT_EQ(mono_gc_collection_count(mono_gc_max_generation()), afterCleanup);
}
