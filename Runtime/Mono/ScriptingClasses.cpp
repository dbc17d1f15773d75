// Links the scripting module's classes into the engine class list.
#include "Runtime/Mono/ScriptingClasses.h"

#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/EngineClassList.h"

void LinkScriptingClasses()
{
    LinkEngineClass(49, { RegisterClass_TextAsset, nullptr, nullptr, nullptr });
    LinkEngineClass(116, { RegisterClass_MonoManager, nullptr, nullptr, nullptr });
}
