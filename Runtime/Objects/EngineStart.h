// The one engine start-up and shut-down pair, used by the player, the tools,
// the tests and the benchmarks.
#pragma once

#include <vector>
#include "Runtime/Objects/ModuleRegistry.h"

struct EngineOptions
{
    // Stand-ins for modules this program does not build; they join the registry
    // and start like built modules (classes, hook slots, internal calls).
    std::vector<const ModuleDescription*> standInModules;
    // Registers stand-in classes directly, after the engine class list and
    // before the class registry is built. May be null.
    void (*registerStandInClasses)() = nullptr;
    // Runs after the classes' initialisation and before their post-initialisation
    // (extra message handlers, for example). May be null.
    void (*beforePostInitialize)() = nullptr;
};

// Starts the object system, registers every engine class with the classes of
// the started modules linked, builds the class registry, the manager table and
// the message dispatch table, runs the class and module initialisation, and
// checks the hook slots. False, with the reasons logged, when a module's
// dependency is missing or a hook slot a built module must fill is empty.
// A second call while the engine runs does nothing and answers true.
bool InitializeEngine(const EngineOptions& options = EngineOptions());
// Runs the module clean-ups in reverse start order, then the class clean-ups.
void CleanupEngine();
bool IsEngineInitialized();
