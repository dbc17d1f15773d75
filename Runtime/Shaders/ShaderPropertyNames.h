// The shader property ID of a name passed in from a script.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

// -1 for a null string. Short ASCII names are looked up from a stack copy, others
// through their UTF-8 form; both give the same ID for the same text.
int PropertyNameIDFromScriptString(ScriptingStringPtr name);
