// The slot through which the scripting helpers reach the script manager.
#include "Runtime/Mono/ScriptingRuntimeHooks.h"

NORVA_DEFINE_HOOK_SLOT(ScriptingRuntimeHooksSlot, ScriptingRuntimeHooks, "ScriptingRuntimeHooks", "scripting")
