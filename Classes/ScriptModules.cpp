// The table of script-callable native symbols and its start-up check.
#include "Classes/ScriptModules.h"

#include <dlfcn.h>
#include "Platform/NativePlugins/NativePlugins.h"

namespace
{
// Each symbol joins as its service lands; the link exports it (see the module's CMakeLists).
const ScriptNativeSymbol kScriptNativeSymbols[] = {
    {"nativeBingding", reinterpret_cast<const void*>(&nativeBingding)},
    {"nativeBingdingRet", reinterpret_cast<const void*>(&nativeBingdingRet)},
};
}

std::span<const ScriptNativeSymbol> GetScriptNativeSymbols() { return kScriptNativeSymbols; }

bool RegisterScriptModules(std::string& error)
{
    error.clear();
    for (const ScriptNativeSymbol& symbol : kScriptNativeSymbols)
        if (dlsym(RTLD_DEFAULT, symbol.name) != symbol.function)
            error += (error.empty() ? "" : ", ") + std::string(symbol.name);
    if (error.empty())
        return true;
    error = "script-callable symbols not exported: " + error;
    return false;
}
