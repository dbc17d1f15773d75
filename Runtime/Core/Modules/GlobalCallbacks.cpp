// The engine-wide callback lists.
#include "Runtime/Core/Modules/GlobalCallbacks.h"

#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// One flat array holds all the lists. Registering, unregistering and invoking each find their
// list's first slot through ListOf, then scan its six slots; a list number out of range does
// nothing.
GlobalCallbacks gGlobalCallbacks = {};

GlobalCallback* ListOf(int list)
{
    if (list < 0 || list >= kGlobalCallbackListCount)
        return nullptr;
    // List 2 covers slots 12 to 17; the last list, 7, ends at slot 47.
    return &gGlobalCallbacks.slots[list * kGlobalCallbackSlots];
}
}

GlobalCallbacks& GetGlobalCallbacks() { return gGlobalCallbacks; }

void InitializeGlobalCallbacks() { gGlobalCallbacks = GlobalCallbacks{}; }

void RegisterCallbackInList(int list, GlobalCallback function)
{
    GlobalCallback* slots = ListOf(list);
    if (slots == nullptr)
        return;
    // A gap is refilled first: with slot 1 freed, a new function runs before the one in slot 2.
    for (int i = 0; i < kGlobalCallbackSlots; ++i)
    {
        if (slots[i] == nullptr)
        {
            slots[i] = function;
            return;
        }
    }
    // Dropping it silently would leave a module's hook unrun without a trace.
    ErrorString(
        FormatString("Callback list %d is full (%d functions); the registration is refused.", list, kGlobalCallbackSlots));
}

void UnregisterCallbackInList(int list, GlobalCallback function)
{
    GlobalCallback* slots = ListOf(list);
    if (slots == nullptr)
        return;
    for (int i = 0; i < kGlobalCallbackSlots; ++i)
        if (slots[i] == function)
            slots[i] = nullptr;
}

void InvokeCallbackList(int list)
{
    GlobalCallback* slots = ListOf(list);
    if (slots == nullptr)
        return;
    // Gaps are skipped, not taken as the end. Each slot is read when reached, so a callback that
    // unregisters a later one stops it from running in this pass.
    for (int i = 0; i < kGlobalCallbackSlots; ++i)
        if (slots[i] != nullptr)
            slots[i]();
}
