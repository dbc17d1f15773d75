// The entries of the scripting services that the object rules (component rules,
// destroy rules, instantiation, queries and unused-asset collection) read.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

class Object;
struct ScriptClassServices;
struct ScriptComponentServices;
struct ScriptHeapServices;

// The registered script asset (a MonoScript) of the class, or null.
Object* FindScriptAssetForClass(ScriptingClassPtr klass);
// Whether the class derives from the script component base.
bool IsScriptComponentClass(ScriptingClassPtr klass);

// Sets the entries this bridge can answer; the caller fills the slots.
void AddObjectRuleScriptServices(ScriptClassServices& classes, ScriptComponentServices& components, ScriptHeapServices& heap);
