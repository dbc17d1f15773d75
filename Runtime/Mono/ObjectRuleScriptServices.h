// The script-component and script-asset entries of the scripting services that
// the object rules (component rules, destroy rules, instantiation, queries and
// unused-asset collection) read.
#pragma once

struct ScriptingServices;

// Sets the entries this bridge can answer; the caller fills the slot.
void AddObjectRuleScriptServices(ScriptingServices& services);
