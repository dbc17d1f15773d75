// The steps of an assembly reload that reach into other subsystems: the
// background loader, script components and the log console.
#pragma once

class Object;

// Waits until the background loader has nothing pending, then stops its thread.
void WaitForAndStopBackgroundLoading();
// Drops a script component's managed side before the modules are reloaded.
void ReleaseScriptComponentInstance(Object* component);
// Clears the log entries that carry the identifier from a log console.
void RemoveLogEntriesWithIdentifier(int identifier);
