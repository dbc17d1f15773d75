// The module registry: every engine module describes itself once, in its own
// folder (name, engine classes, internal calls, init and clean-up, the hook
// slots it fills), and registers that description statically. A program holds
// exactly the modules it links.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Objects/EngineClassList.h"

// One internal call: the managed method's full name ("Namespace.Class::Method"),
// the native function, and whether it creates managed objects (such calls are
// entered as raw internal calls).
struct InternalCallEntry
{
    const char* name;
    const void* function;
    bool allocates;
};

// The rows of a module's internal-call table, written out in full:
//     NORVA_BINDING("NorvaEngine.Camera::get_depth", Camera_get_depth),
// NORVA_BINDING enters the call raw, as every call that may raise or create
// managed objects must be; NORVA_ICALL enters one that does neither.
#define NORVA_BINDING(managed, native) \
    InternalCallEntry { managed, reinterpret_cast<const void*>(&native), true }
#define NORVA_ICALL(managed, native) \
    InternalCallEntry { managed, reinterpret_cast<const void*>(&native), false }

// Written with designated initializers; what a module does not have stays out:
//     const ModuleDescription kSceneModule = {
//         .name = "scene",
//         .dependencies = kDependencies,
//         .classes = kClasses,
//         .initialize = &InitializeScene,
//     };
struct ModuleDescription
{
    const char* name = nullptr;                     // "objects", "scene", "scripting", ...
    std::span<const char* const> dependencies = {}; // modules that start before this one
    std::span<const ModuleClassEntry> classes = {}; // EngineClassRow<Class>() rows
    std::span<const InternalCallEntry> internalCalls = {};
    void (*initialize)() = nullptr;                     // after the class initialisation
    void (*cleanup)() = nullptr;                        // before the class clean-up
    std::span<const HookSlotAccessor> filledHooks = {}; // slots this module fills
};

// Enters a description at static initialisation. Use NORVA_REGISTER_MODULE.
class ModuleRegistration
{
public:
    explicit ModuleRegistration(const ModuleDescription& description);
};

// In the module's description file. Identifier is the module's CMake name as
// given to norva_engine_module(): its anchor keeps this file in every program
// that links the module, though nothing calls into it.
#define NORVA_REGISTER_MODULE(Identifier, description)                       \
    extern "C" void NorvaModuleAnchor_##Identifier() {}                      \
    namespace                                                                \
    {                                                                        \
    const ModuleRegistration s_ModuleRegistration_##Identifier(description); \
    }

// Enters a description at run time: a test's stand-in for a module this program
// does not build. False (and an error) when a module of that name is registered.
bool RegisterStandInModule(const ModuleDescription& description);

// The registered modules, by name.
std::vector<const ModuleDescription*> GetRegisteredModules();
// The registered modules in start order: dependencies first, otherwise by name.
// False, with an error for each, when a dependency is not built or they form a cycle.
bool GetModulesInStartOrder(std::vector<const ModuleDescription*>& ordered);
// Null when the module is not built into this program.
const ModuleDescription* FindRegisteredModule(const char* name);

// Checks the slots of the given fill time: each one listed by a built module
// must name that module as its provider, and each slot whose provider is built
// must be filled. Reports every problem with ErrorString; true when none.
bool CheckHookSlots(HookFillTime fillTime);
