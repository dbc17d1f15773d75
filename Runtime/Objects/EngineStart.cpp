// Engine start-up and shut-down through the module registry.
#include "Runtime/Objects/EngineStart.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Object.h"

namespace
{
// Starts and stops the engine around one flag and one list of modules in start order.
// InitializeEngine fills the list, links the modules' classes, builds the registry and tables,
// then runs the class and module callbacks; CleanupEngine walks the same list backwards.
bool g_EngineInitialized = false;
std::vector<const ModuleDescription*> g_StartedModules;
}

bool InitializeEngine(const EngineOptions& options)
{
    if (g_EngineInitialized)
        return true;

    InitializeObjectSystem();
    for (const ModuleDescription* standIn : options.standInModules)
        if (!RegisterStandInModule(*standIn))
            return false;
    if (!GetModulesInStartOrder(g_StartedModules))
        return false;
    // Failures above leave the flag false, so CleanupEngine does nothing after them. A failed hook
    // check at the end leaves it true, and CleanupEngine still runs.
    g_EngineInitialized = true;

    // Linking comes first: RegisterAllEngineClasses records the name-only callback for any class
    // not linked by then.
    for (const ModuleDescription* module : g_StartedModules)
        for (const ModuleClassEntry& entry : module->classes)
            LinkEngineClass(entry);
    RegisterAllEngineClasses();
    if (options.registerStandInClasses != nullptr)
        options.registerStandInClasses();

    InitializeClassRegistry();
    InitializeManagerContext();
    CreateMessageDispatchTable();
    CallInitializeClassCallbacks();
    for (const ModuleDescription* module : g_StartedModules)
        if (module->initialize != nullptr)
            module->initialize();
    if (options.beforePostInitialize != nullptr)
        options.beforePostInitialize();
    CallPostInitializeClassCallbacks();
    BuildMessageDispatchTable();

    return CheckHookSlots(kHookFilledAtEngineStart);
}

void CleanupEngine()
{
    if (!g_EngineInitialized)
        return;
    for (auto it = g_StartedModules.rbegin(); it != g_StartedModules.rend(); ++it)
        if ((*it)->cleanup != nullptr)
            (*it)->cleanup();
    // Runs after the modules' clean-ups, so they can still use class data such as the game object
    // lists.
    CallCleanupClassCallbacks();
    g_StartedModules.clear();
    g_EngineInitialized = false;
}

bool IsEngineInitialized() { return g_EngineInitialized; }
