// The native symbols that script code binds by name ([DllImport("__Internal")]),
// in the order start-up registers them. The script runtime finds them in the
// program's dynamic symbol table, so each must be exported there; start-up
// checks that each name resolves to its function.
#pragma once

#include <span>
#include <string>

struct ScriptNativeSymbol
{
    const char* name;
    const void* function;
};

std::span<const ScriptNativeSymbol> GetScriptNativeSymbols();
// False, naming them, when a symbol does not resolve to its function by name.
bool RegisterScriptModules(std::string& error);
