// The hooks through which the scripting helpers reach the script manager.
#include "Runtime/Mono/ScriptingRuntimeHooks.h"

ScriptingRuntimeHooks& GetScriptingRuntimeHooks()
{
    static ScriptingRuntimeHooks s_Hooks;
    return s_Hooks;
}
