// The engine-wide callback lists: eight fixed lists of six plain functions that
// optional modules fill from their class set-up and the core calls at a few
// fixed moments (after a level's objects are loaded, once graphics and the
// builtin resources are up). Modules themselves register through the
// module registry (Runtime/Objects/ModuleRegistry.h).
#pragma once

typedef void (*GlobalCallback)();

enum GlobalCallbackList : int
{
    kCallbackAfterLevelObjectsLoaded = 0,
    kCallbackAnimationBinding = 1,
    kCallbackLevelLoadedOrUnloaded = 2,
    kCallbackAfterGraphicsInitialized = 5,
    kGlobalCallbackListCount = 8,
};

constexpr int kGlobalCallbackSlots = 6;

struct GlobalCallbacks
{
    // List k starts at slot 6 k; an empty slot is null.
    GlobalCallback slots[kGlobalCallbackListCount * kGlobalCallbackSlots];
};

GlobalCallbacks& GetGlobalCallbacks();
// Empties every slot.
void InitializeGlobalCallbacks();
// The first empty slot takes the function (twice is allowed); a full list
// refuses it with an error.
void RegisterCallbackInList(int list, GlobalCallback function);
// Empties every slot of the list holding the function.
void UnregisterCallbackInList(int list, GlobalCallback function);
// Calls the list's functions, slot 0 first.
void InvokeCallbackList(int list);
