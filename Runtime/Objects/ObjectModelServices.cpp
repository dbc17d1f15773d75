// The object model's hook slots.
#include "Runtime/Objects/ObjectModelServices.h"

HookSlot<TransformServices>& TransformServicesSlot()
{
    static HookSlot<TransformServices> s_Slot("TransformServices", "scene");
    return s_Slot;
}

HookSlot<ComponentServices>& ComponentServicesSlot()
{
    static HookSlot<ComponentServices> s_Slot("ComponentServices", "scene");
    return s_Slot;
}

HookSlot<ScriptingServices>& ScriptingServicesSlot()
{
    static HookSlot<ScriptingServices> s_Slot("ScriptingServices", "scripting", kHookFilledAtScriptRuntimeStart);
    return s_Slot;
}
