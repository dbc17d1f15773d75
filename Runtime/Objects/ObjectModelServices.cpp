// The object model's hook slots.
#include "Runtime/Objects/ObjectModelServices.h"

// Defines the slot accessors behind the inline Get...Services() calls, pairing each function table
// with the name of the module that provides it. The three scripting slots also pass
// kHookFilledAtScriptRuntimeStart, since their calls stay null until the script runtime runs and
// callers must test for that.
NORVA_DEFINE_HOOK_SLOT(TransformServicesSlot, TransformServices, "TransformServices", "scene")

NORVA_DEFINE_HOOK_SLOT(ComponentServicesSlot, ComponentServices, "ComponentServices", "scene")

NORVA_DEFINE_HOOK_SLOT(ScriptClassServicesSlot, ScriptClassServices, "ScriptClassServices", "scripting",
                       kHookFilledAtScriptRuntimeStart)
NORVA_DEFINE_HOOK_SLOT(ScriptComponentServicesSlot, ScriptComponentServices, "ScriptComponentServices", "scripting",
                       kHookFilledAtScriptRuntimeStart)
NORVA_DEFINE_HOOK_SLOT(ScriptHeapServicesSlot, ScriptHeapServices, "ScriptHeapServices", "scripting",
                       kHookFilledAtScriptRuntimeStart)
