// The scripting module's engine classes: MonoManager and TextAsset.
#pragma once

// Links the module's classes into the engine class list; call before
// RegisterAllEngineClasses.
void LinkScriptingClasses();
