// The script update dispatcher (see the header) and its module: the managed loop
// NorvaEngine.ScriptUpdateDispatch.Run asks NextCall for each call's slot in turn;
// NextCall steps the manager's pass, making native behaviours' calls itself.
#include "Runtime/Mono/ScriptUpdateDispatch.h"

#include <cstdint>
#include <mutex>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntimeHooks.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Scene/BehaviourManager.h"

namespace
{
// The managed side, found again whenever the engine image changes.
struct ManagedDispatcher
{
    MonoImage* image = nullptr;
    MonoClass* klass = nullptr;
    MonoMethod* run = nullptr;
    MonoMethod* bind = nullptr;
    MonoClassField* calls = nullptr;
};

struct SlotTable
{
    std::vector<int> free;
    int next = 0;
    // Given back since the last pass, maybe from another thread; their delegates are
    // still in the managed table.
    std::mutex releasedLock;
    std::vector<int> released;
    std::vector<int> clearing;
};

ManagedDispatcher g_Dispatcher;

SlotTable& Slots()
{
    static SlotTable* table = new SlotTable();
    return *table;
}

// One running pass, as the managed loop holds it.
struct DispatchedPass
{
    BehaviourPass* pass;
    // The script whose call was handed out last: the context of what it raises.
    int currentInstanceID;
};

const ManagedDispatcher* FindDispatcher()
{
    MonoImage* (*engineImage)() = GetScriptingRuntimeHooks().engineImage;
    MonoImage* image = engineImage != nullptr ? engineImage() : nullptr;
    if (image == nullptr)
        return nullptr;
    if (image != g_Dispatcher.image)
    {
        g_Dispatcher = ManagedDispatcher();
        MonoClass* klass = mono_class_from_name(image, "NorvaEngine", "ScriptUpdateDispatch");
        if (klass != nullptr)
        {
            g_Dispatcher.klass = klass;
            g_Dispatcher.run = mono_class_get_method_from_name(klass, "Run", 1);
            g_Dispatcher.bind = mono_class_get_method_from_name(klass, "Bind", 3);
            g_Dispatcher.calls = mono_class_get_field_from_name(klass, "s_Calls");
        }
        g_Dispatcher.image = image;
    }
    return g_Dispatcher.run != nullptr && g_Dispatcher.bind != nullptr && g_Dispatcher.calls != nullptr ? &g_Dispatcher : nullptr;
}

MonoArray* CallTable(const ManagedDispatcher& dispatcher)
{
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), dispatcher.klass);
    MonoArray* table = nullptr;
    if (vtable != nullptr)
        mono_field_static_get_value(vtable, dispatcher.calls, &table);
    return table;
}

// Drops the delegates of the slots given back, then makes the slots free.
void ClearReleasedSlots(const ManagedDispatcher& dispatcher)
{
    SlotTable& slots = Slots();
    {
        std::lock_guard<std::mutex> lock(slots.releasedLock);
        if (slots.released.empty())
            return;
        slots.clearing.swap(slots.released);
    }
    MonoArray* table = CallTable(dispatcher);
    const int length = table != nullptr ? static_cast<int>(mono_array_length(table)) : 0;
    for (int slot : slots.clearing)
    {
        if (slot < length)
            mono_array_setref(table, slot, nullptr);
        slots.free.push_back(slot);
    }
    slots.clearing.clear();
}

void RunPass(BehaviourPass& pass)
{
    const ManagedDispatcher* dispatcher = FindDispatcher();
    if (dispatcher == nullptr)
        return;
    ClearReleasedSlots(*dispatcher);
    DispatchedPass running = {&pass, 0};
    intptr_t address = reinterpret_cast<intptr_t>(&running);
    void* arguments[1] = {&address};
    for (;;)
    {
        // A script's exception comes back as the result, the loop's own failure as a raise.
        MonoObject* failure = nullptr;
        MonoObject* raised = mono_runtime_invoke(dispatcher->run, nullptr, arguments, &failure);
        if (failure != nullptr)
        {
            LogScriptingException(failure, 0, "");
            return;
        }
        if (raised == nullptr)
            return;
        LogScriptingException(raised, running.currentInstanceID, "");
    }
}

// The slot of the next script call of the pass; -1 when the pass is done.
int32_t ScriptUpdateDispatch_NextCall(intptr_t address)
{
    DispatchedPass& running = *reinterpret_cast<DispatchedPass*>(address);
    BehaviourPass& pass = *running.pass;
    const int index = static_cast<int>(pass.GetPhase());
    while (Behaviour* behaviour = pass.Next())
    {
        if (behaviour->GetClassID() != kClassMonoBehaviour)
        {
            pass.Call(*behaviour);
            continue;
        }
        MonoBehaviour& script = static_cast<MonoBehaviour&>(*behaviour);
        const int slot = script.PrepareDispatchedUpdate(index);
        if (slot >= 0)
        {
            running.currentInstanceID = script.GetInstanceID();
            return slot;
        }
    }
    return -1;
}

void InitializeScriptUpdates() { BehaviourPassRunnerSlot().Fill({.run = &RunPass}); }

void CleanupScriptUpdates()
{
    BehaviourPassRunnerSlot().Clear();
    g_Dispatcher = ManagedDispatcher();
}

const InternalCallEntry kScriptUpdateInternalCalls[] = {
    // Raw: entered without a change of the thread's collector state, once per call.
    {"NorvaEngine.ScriptUpdateDispatch::NextCall", reinterpret_cast<const void*>(&ScriptUpdateDispatch_NextCall), true},
};

const char* const kDependencies[] = {"scripting"};

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&BehaviourPassRunnerSlot>};

const ModuleDescription kScriptUpdatesModule = {
    .name = "scriptupdates",
    .dependencies = kDependencies,
    .internalCalls = kScriptUpdateInternalCalls,
    .initialize = &InitializeScriptUpdates,
    .cleanup = &CleanupScriptUpdates,
    .filledHooks = kFilledHooks,
};
}

int AcquireScriptUpdateSlot(ScriptingObjectPtr instance, ScriptingMethodPtr method)
{
    const ManagedDispatcher* dispatcher = FindDispatcher();
    if (dispatcher == nullptr || instance == nullptr || method == nullptr)
        return kUpdateSlotNone;
    MonoObject* reflected =
        reinterpret_cast<MonoObject*>(mono_method_get_object(mono_domain_get(), method, mono_method_get_class(method)));
    if (reflected == nullptr)
        return kUpdateSlotNone;
    SlotTable& slots = Slots();
    int slot;
    if (!slots.free.empty())
    {
        slot = slots.free.back();
        slots.free.pop_back();
    }
    else
        slot = slots.next++;
    void* arguments[3] = {&slot, instance, reflected};
    MonoObject* exception = nullptr;
    MonoObject* bound = mono_runtime_invoke(dispatcher->bind, nullptr, arguments, &exception);
    if (exception != nullptr || bound == nullptr || !*static_cast<bool*>(mono_object_unbox(bound)))
    {
        slots.free.push_back(slot);
        return kUpdateSlotNone;
    }
    return slot;
}

void ReleaseScriptUpdateSlot(int slot)
{
    SlotTable& slots = Slots();
    std::lock_guard<std::mutex> lock(slots.releasedLock);
    slots.released.push_back(slot);
}

NORVA_REGISTER_MODULE(NorvaScriptUpdateDispatch, kScriptUpdatesModule)
