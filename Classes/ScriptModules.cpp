// The table of script-callable native symbols and its start-up check.
#include "Classes/ScriptModules.h"

#include <dlfcn.h>
#include "Classes/ScriptNativeHelpers.h"
#include "Platform/NativePlugins/NativePlugins.h"

namespace
{
// In the order start-up registers them; the links export them (see the modules' CMakeLists).
const ScriptNativeSymbol kScriptNativeSymbols[] = {
    {"nativeBingding", reinterpret_cast<const void*>(&nativeBingding)},
    {"nativeBingdingRet", reinterpret_cast<const void*>(&nativeBingdingRet)},
    {"NorvaNSObject_RetainObject", reinterpret_cast<const void*>(&NorvaNSObject_RetainObject)},
    {"NorvaNSObject_ReleaseObject", reinterpret_cast<const void*>(&NorvaNSObject_ReleaseObject)},
    {"NorvaNSError_Code", reinterpret_cast<const void*>(&NorvaNSError_Code)},
    {"NorvaNSError_Description", reinterpret_cast<const void*>(&NorvaNSError_Description)},
    {"NorvaNSError_Reason", reinterpret_cast<const void*>(&NorvaNSError_Reason)},
    {"NorvaNSNotification_Name", reinterpret_cast<const void*>(&NorvaNSNotification_Name)},
};
}

// The span views the static table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const ScriptNativeSymbol> GetScriptNativeSymbols() { return kScriptNativeSymbols; }

bool RegisterScriptModules(std::string& error)
{
    // Names are gathered here as they fail, so an empty string after the loop means success.
    error.clear();
    // Comparing addresses catches two cases: a name that is not found, which gives null, and a
    // name that resolves to some other definition.
    for (const ScriptNativeSymbol& symbol : kScriptNativeSymbols)
        if (dlsym(RTLD_DEFAULT, symbol.name) != symbol.function)
            error += (error.empty() ? "" : ", ") + std::string(symbol.name);
    if (error.empty())
        return true;
    // The prefix is added last, so two misses read "script-callable symbols not exported:
    // nativeBingding, NorvaNSError_Code".
    error = "script-callable symbols not exported: " + error;
    return false;
}
