// The list of slots and of built module names.
#include "Runtime/Core/Modules/HookSlot.h"

#include <algorithm>
#include <cstring>

namespace
{
// Function-local so that slots and registrations from any file's static
// initialisation find them built.
std::vector<HookSlotBase*>& Slots()
{
    static std::vector<HookSlotBase*> s_Slots;
    return s_Slots;
}

std::vector<const char*>& BuiltModules()
{
    static std::vector<const char*> s_Modules;
    return s_Modules;
}
}

void NoteBuiltModule(const char* name)
{
    if (!IsModuleBuilt(name))
        BuiltModules().push_back(name);
}

bool IsModuleBuilt(const char* name)
{
    const std::vector<const char*>& modules = BuiltModules();
    return std::any_of(modules.begin(), modules.end(), [&](const char* built) { return std::strcmp(built, name) == 0; });
}

HookSlotBase::HookSlotBase(const char* name, const char* provider, HookFillTime fillTime)
    : m_Name(name)
    , m_Provider(provider)
    , m_FillTime(fillTime)
{
    Slots().push_back(this);
}

const std::vector<HookSlotBase*>& GetHookSlots() { return Slots(); }
