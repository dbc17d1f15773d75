// The script update dispatcher: the behaviour managers' passes hand each script's
// Update, LateUpdate or FixedUpdate to a managed loop, which calls it through a
// delegate made once per instance and method, so a pass enters the runtime once
// instead of once per script. Order, skipped and removed behaviours, the delayed
// Start and exception logging are the managers' and MonoBehaviour's own. A pass over
// a list in which nothing changed since its last pass replays that pass's decisions
// from a dense array, without walking the list, until something changes.
#pragma once

#include <cstdint>
#include "Runtime/Core/Scripting/ScriptingTypes.h"

// A MonoBehaviour's update slot before it is first asked for.
constexpr int kUpdateSlotUnresolved = -1;
// The method cannot be called through the dispatcher (it returns a value, say):
// the general invocation calls it.
constexpr int kUpdateSlotNone = -2;

// The slot of a delegate calling the method on the instance, made now; kUpdateSlotNone
// when no such delegate can be made. Main thread.
int AcquireScriptUpdateSlot(ScriptingObjectPtr instance, ScriptingMethodPtr method);
// Gives the slot back; its delegate is dropped at the start of the next pass. Any thread.
void ReleaseScriptUpdateSlot(int slot);
// Passes begun as replays so far (tests and benchmarks read it).
uint64_t GetReplayedScriptUpdatePasses();
