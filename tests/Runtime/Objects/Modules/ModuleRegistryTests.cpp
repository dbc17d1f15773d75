// Static module registration through the linker anchors, start order, hook
// slots, and the engine start with stand-in modules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Keeps the order of the modules, since the tests compare start order as well as membership.
std::vector<std::string> Names(const std::vector<const ModuleDescription*>& modules)
{
    std::vector<std::string> names;
    for (const ModuleDescription* module : modules)
        names.push_back(module->name);
    return names;
}

struct AlphaTable
{
    int (*answer)();
};

// Filled by the stand-in "alpha" at its start.
HookSlot<AlphaTable>& AlphaSlot()
{
    // Built on first use, so kAlphaHooks can refer to the accessor without depending on the order
    // in which statics are initialized. The second argument names the module that has to fill the
    // slot.
    static HookSlot<AlphaTable> s_Slot("AlphaTable", "alpha");
    return s_Slot;
}

// Provided by a module no program builds.
HookSlot<AlphaTable>& AudioSlot()
{
    static HookSlot<AlphaTable> s_Slot("IAudio", "audio");
    return s_Slot;
}

std::vector<std::string>& Steps()
{
    static std::vector<std::string> s_Steps;
    return s_Steps;
}

const char* const kAlphaDependencies[] = {"beta", "serialization"};
// Declares the slots that alpha fills in its initialize callback.
const HookSlotAccessor kAlphaHooks[] = {&FilledHook<&AlphaSlot>};

const ModuleDescription kAlpha = {
    .name = "alpha",
    .dependencies = kAlphaDependencies,
    .initialize =
        []() {
            Steps().push_back("alpha init");
            AlphaSlot().Fill(AlphaTable{[]() { return 42; }});
        },
    .cleanup =
        []() {
            Steps().push_back("alpha cleanup");
            // Empties the slot again, so the table does not stay filled after its module has
            // stopped.
            AlphaSlot().Clear();
        },
    .filledHooks = kAlphaHooks,
};

const char* const kBetaDependencies[] = {"objects"};
const ModuleDescription kBeta = {
    .name = "beta",
    .dependencies = kBetaDependencies,
    .initialize = []() { Steps().push_back("beta init"); },
    .cleanup = []() { Steps().push_back("beta cleanup"); },
};
}

TEST(ModuleRegistry, TheLinkedLibrariesRegisterTheirModulesWithoutBeingCalled)
{
    // This program links the object and serialization libraries only.
    EXPECT_EQ(Names(GetRegisteredModules()), (std::vector<std::string>{"objects", "serialization"}));
    EXPECT_EQ(FindRegisteredModule("scene"), nullptr);
    EXPECT_EQ(FindRegisteredModule("scripting"), nullptr);
    const ModuleDescription* objects = FindRegisteredModule("objects");
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects->classes.size(), GetObjectModelClasses().size());
}

TEST(ModuleRegistry, SlotsOfModulesThatAreNotBuiltAreAbsent)
{
    EXPECT_TRUE(TransformServicesSlot().IsAbsent());
    EXPECT_TRUE(ComponentServicesSlot().IsAbsent());
    EXPECT_TRUE(ScriptClassServicesSlot().IsAbsent());
    EXPECT_TRUE(ScriptHeapServicesSlot().IsAbsent());
    EXPECT_TRUE(AudioSlot().IsAbsent());
    EXPECT_FALSE(AudioSlot().IsFilled());
    // The table of an absent slot can still be read, but its function pointer is null, so a caller
    // must check before calling.
    EXPECT_EQ(AudioSlot().Table().answer, nullptr);
}

TEST(ModuleRegistry, EngineStartRunsStandInsAfterTheirDependenciesAndCleansUpInReverse)
{
    LogCapture capture;
    EngineOptions options;
    // Alpha is passed first although it needs beta, so the order checked below has to come from
    // the dependencies.
    options.standInModules = {&kAlpha, &kBeta};
    ASSERT_TRUE(InitializeEngine(options));
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_TRUE(IsEngineInitialized());

    std::vector<const ModuleDescription*> ordered;
    ASSERT_TRUE(GetModulesInStartOrder(ordered));
    EXPECT_EQ(Names(ordered), (std::vector<std::string>{"objects", "beta", "serialization", "alpha"}));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"beta init", "alpha init"}));

    // The stand-in's slot is filled and no longer absent; the object model's classes are registered.
    EXPECT_FALSE(AlphaSlot().IsAbsent());
    ASSERT_TRUE(AlphaSlot().IsFilled());
    EXPECT_EQ(AlphaSlot().Table().answer(), 42);
    ASSERT_NE(GetClassRTTI(kClassGameObject), nullptr);
    EXPECT_NE(GetClassRTTI(kClassGameObject)->factory, nullptr);
    EXPECT_TRUE(IsDerivedFromClassID(kClassTagManager, kClassGlobalGameManager));

    // A second start does nothing.
    EXPECT_TRUE(InitializeEngine(options));
    // Still two entries: the repeated start returned true without running the callbacks again.
    EXPECT_EQ(Steps().size(), 2u);

    CleanupEngine();
    EXPECT_FALSE(IsEngineInitialized());
    // Alpha is cleaned up first, while beta, which it depends on, is still running.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"beta init", "alpha init", "alpha cleanup", "beta cleanup"}));
    EXPECT_FALSE(AlphaSlot().IsFilled());
}

TEST(ModuleRegistry, AStandInCannotTakeTheNameOfARegisteredModule)
{
    LogCapture capture;
    // Modules are found and named as dependencies by name, so a second "objects" is refused with a
    // message and does not replace the first.
    const ModuleDescription impostor = {.name = "objects"};
    EXPECT_FALSE(RegisterStandInModule(impostor));
    EXPECT_TRUE(capture.Contains("Module 'objects' is registered already"));
}
