// The engine-wide callback lists.
#include "Runtime/Core/Modules/CallbackLists.h"

#include "Runtime/Core/Logging/LogAssert.h"

NORVA_DEFINE_HOOK_SLOT(AfterLevelObjectsLoadedCallbacksSlot, CallbackList, "AfterLevelObjectsLoadedCallbacks", "physics")
NORVA_DEFINE_HOOK_SLOT(LevelLoadedOrUnloadedCallbacksSlot, CallbackList, "LevelLoadedOrUnloadedCallbacks", "physics")
NORVA_DEFINE_HOOK_SLOT(AfterGraphicsInitializedCallbacksSlot, CallbackList, "AfterGraphicsInitializedCallbacks", "camera")

bool RegisterCallback(HookSlot<CallbackList>& list, EngineCallback function)
{
    CallbackList callbacks = list.Table();
    for (EngineCallback& slot : callbacks.slots)
    {
        if (slot == nullptr)
        {
            slot = function;
            list.Fill(callbacks);
            return true;
        }
    }
    // Dropping it silently would leave a module's hook unrun without a trace.
    ErrorString(FormatString("Callback list '%s' is full (%d functions); the registration is refused.", list.GetName(),
                             CallbackList::kCapacity));
    return false;
}

void UnregisterCallback(HookSlot<CallbackList>& list, EngineCallback function)
{
    CallbackList callbacks = list.Table();
    bool any = false;
    for (EngineCallback& slot : callbacks.slots)
    {
        if (slot == function)
            slot = nullptr;
        any = any || slot != nullptr;
    }
    if (any)
        list.Fill(callbacks);
    else
        list.Clear();
}

void InvokeCallbacks(HookSlot<CallbackList>& list)
{
    // Each slot is read as it is reached: a function that unregisters a later
    // one keeps it from running.
    for (int i = 0; i < CallbackList::kCapacity; ++i)
        if (EngineCallback slot = list.Table().slots[i])
            slot();
}
