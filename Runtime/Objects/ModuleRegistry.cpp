// The module registry: static registration of module descriptions, start
// order, and the hook-slot checks.
#include "Runtime/Objects/ModuleRegistry.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Function-local so that registrations from any file's static initialisation find it built.
std::vector<const ModuleDescription*>& Registered()
{
    static std::vector<const ModuleDescription*> s_Modules;
    return s_Modules;
}
}

ModuleRegistration::ModuleRegistration(const ModuleDescription& description)
{
    // The list keeps the address and not a copy, so the description must live as long as the
    // registry is read.
    Registered().push_back(&description);
    NoteBuiltModule(description.name);
}

bool RegisterStandInModule(const ModuleDescription& description)
{
    // A second module of the same name is refused before anything is stored, because dependencies
    // and lookups identify a module by its name alone.
    if (FindRegisteredModule(description.name) != nullptr)
    {
        ErrorString(FormatString("Module '%s' is registered already", description.name));
        return false;
    }
    Registered().push_back(&description);
    NoteBuiltModule(description.name);
    return true;
}

std::vector<const ModuleDescription*> GetRegisteredModules()
{
    std::vector<const ModuleDescription*> modules = Registered();
    // Sorts a copy by name, so the result does not depend on the order in which static
    // initialisation ran across files.
    std::sort(modules.begin(), modules.end(),
              [](const ModuleDescription* a, const ModuleDescription* b) { return std::strcmp(a->name, b->name) < 0; });
    return modules;
}

bool GetModulesInStartOrder(std::vector<const ModuleDescription*>& ordered)
{
    ordered.clear();
    std::vector<const ModuleDescription*> pending = GetRegisteredModules();
    bool ok = true;
    for (const ModuleDescription* module : pending)
    {
        // Every dependency is checked before ordering starts, so all missing ones are reported in
        // one run. Left to the loop below, a missing module would be reported as a cycle.
        for (const char* dependency : module->dependencies)
        {
            if (FindRegisteredModule(dependency) == nullptr)
            {
                ErrorString(FormatString("Module '%s' needs module '%s', which is not built", module->name, dependency));
                ok = false;
            }
        }
    }
    if (!ok)
        return false;
    // Repeatedly take the first module (by name) whose dependencies have all started.
    while (!pending.empty())
    {
        // A module without dependencies is ready at once. For example, if a needs c while b and c
        // need nothing, the search takes b, then c, then a, because it starts again from the first
        // name each time.
        auto ready = std::find_if(pending.begin(), pending.end(), [&](const ModuleDescription* module) {
            return std::all_of(module->dependencies.begin(), module->dependencies.end(), [&](const char* dependency) {
                return std::any_of(ordered.begin(), ordered.end(),
                                   [&](const ModuleDescription* m) { return std::strcmp(m->name, dependency) == 0; });
            });
        });
        // All dependencies are known to exist by now, so finding none ready means a cycle. The
        // module named is the first one left by name; it may only depend on the cycle. The modules
        // ordered so far stay in the output.
        if (ready == pending.end())
        {
            ErrorString(FormatString("Modules depend on each other in a cycle, starting at '%s'", pending.front()->name));
            return false;
        }
        ordered.push_back(*ready);
        pending.erase(ready);
    }
    return true;
}

const ModuleDescription* FindRegisteredModule(const char* name)
{
    for (const ModuleDescription* module : Registered())
        if (std::strcmp(module->name, name) == 0)
            return module;
    return nullptr;
}

bool CheckHookSlots(HookFillTime fillTime)
{
    const std::vector<const ModuleDescription*>& modules = Registered();
    bool ok = true;
    for (const ModuleDescription* module : modules)
    {
        // This check covers every listed slot, whatever fill time was asked for; only the second
        // loop is limited to it.
        for (HookSlotAccessor accessor : module->filledHooks)
        {
            HookSlotBase& slot = accessor();
            if (std::strcmp(slot.GetProvider(), module->name) != 0)
            {
                ErrorString(FormatString("Module '%s' lists hook slot '%s', which module '%s' provides", module->name,
                                         slot.GetName(), slot.GetProvider()));
                ok = false;
            }
        }
    }
    for (HookSlotBase* slot : GetHookSlots())
    {
        // Slots of the other fill time, filled slots and slots counted as absent are no problem at
        // this point.
        if (slot->GetFillTime() != fillTime || slot->IsFilled() || slot->IsAbsent())
            continue;
        ErrorString(FormatString("Hook slot '%s' is empty: module '%s' is built but did not fill it", slot->GetName(),
                                 slot->GetProvider()));
        ok = false;
    }
    return ok;
}
