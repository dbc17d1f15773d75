// The engine-wide callback lists: fixed lists of six plain functions that
// modules fill from their class set-up and the core calls at a few fixed
// moments. Each list is a hook slot naming the module that must fill it, so a
// built module that forgot its registration fails start-up instead of never
// being called. The lists keep their numbers in the names below: 0 after a
// level's objects are loaded, 2 at the end of a level load or unload, 5 once
// graphics and the builtin resources are up (1, 3, 4, 6 and 7 have no users).
#pragma once

#include "Runtime/Core/Modules/HookSlot.h"

typedef void (*EngineCallback)();

// Slot order is call order; a freed slot is the next one taken, so it may run
// before functions registered earlier. An empty slot is null.
struct CallbackList
{
    static constexpr int kCapacity = 6;
    EngineCallback slots[kCapacity] = {};
};

HookSlot<CallbackList>& AfterLevelObjectsLoadedCallbacksSlot();  // list 0, "physics" (cloth)
HookSlot<CallbackList>& LevelLoadedOrUnloadedCallbacksSlot();    // list 2, "physics"
HookSlot<CallbackList>& AfterGraphicsInitializedCallbacksSlot(); // list 5, "camera"

// The first empty slot takes the function (twice is allowed); a full list
// refuses it with an error and returns false.
bool RegisterCallback(HookSlot<CallbackList>& list, EngineCallback function);
// Empties every slot holding the function; the others keep their places. A
// list left with no function is empty again.
void UnregisterCallback(HookSlot<CallbackList>& list, EngineCallback function);
// Calls the functions, slot 0 first.
void InvokeCallbacks(HookSlot<CallbackList>& list);
