// The script update dispatcher (see the header) and its module: the managed loop
// NorvaEngine.ScriptUpdateDispatch.Run makes a pass's script calls. A pass over a list
// that saw nothing change records what it decided for each behaviour; while the update
// pass epoch stands still, the next passes replay that from a dense array of delegates,
// reading the epoch between calls. Otherwise, and from the first change on, the loop
// asks NextCall for each call's slot in turn; NextCall steps the manager's pass,
// making native behaviours' calls itself.
#include "Runtime/Mono/ScriptUpdateDispatch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntimeHooks.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/ChangeEpochs.h"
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
    MonoMethod* fill = nullptr;
    MonoMethod* clearLists = nullptr;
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
uint64_t g_ReplayedPasses = 0;

// What one list's pass decided for each behaviour, in the list's order.
struct RecordedList
{
    // The managed delegate array of the list (ScriptUpdateDispatch.s_Lists).
    int managedIndex = 0;
    bool valid = false;
    // Whether the managed array holds the delegates of slots.
    bool filled = false;
    // The epoch the decisions hold for.
    uint32_t epoch = 0;
    std::vector<Behaviour*> order;
    std::vector<int> instanceIDs;
    // The dispatcher slot to call, or kRecordedNative, kRecordedOwnCall.
    std::vector<int32_t> slots;
};

// A script whose update the native code makes (or skips) after its checks.
constexpr int32_t kRecordedNative = -1;
// A native behaviour: the pass's own call.
constexpr int32_t kRecordedOwnCall = -2;

struct RecordedLists
{
    // The image the managed arrays were made in.
    MonoImage* image = nullptr;
    std::unordered_map<const void*, std::unique_ptr<RecordedList>> lists;
};

RecordedLists& Recorded()
{
    static RecordedLists* recorded = new RecordedLists();
    return *recorded;
}

void ForgetRecordedLists()
{
    for (auto& entry : Recorded().lists)
        entry.second->valid = entry.second->filled = false;
}

SlotTable& Slots()
{
    static SlotTable* table = new SlotTable();
    return *table;
}

// The replay of a recorded list, shared with the managed loop (ScriptUpdateDispatch.Replay).
struct ReplayState
{
    const uint32_t* epochWord;
    // The entry whose turn is next: the managed loop moves it before each call.
    int32_t next;
    // The entries replayed; 0 when the pass is not (or no longer) replayed.
    int32_t count;
    uint32_t epoch;
    int32_t list;
};
static_assert(offsetof(ReplayState, epochWord) == 0 && offsetof(ReplayState, next) == 8 && offsetof(ReplayState, count) == 12 &&
                  offsetof(ReplayState, epoch) == 16 && offsetof(ReplayState, list) == 20 && sizeof(ReplayState) == 24,
              "the managed loop reads this layout");

// One running pass, as the managed loop holds it.
struct DispatchedPass
{
    // First: the managed loop reads it at the pass's address.
    ReplayState replay;
    BehaviourPass* pass;
    // The script whose call was handed out last: the context of what it raises.
    int currentInstanceID;
    // The list replayed, or the one recorded (null when neither).
    RecordedList* recorded;
    bool recording;
    uint32_t startEpoch;
    // The decisions while recording.
    std::vector<Behaviour*>* order;
    std::vector<int>* instanceIDs;
    std::vector<int32_t>* slots;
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
            g_Dispatcher.fill = mono_class_get_method_from_name(klass, "Fill", 3);
            g_Dispatcher.clearLists = mono_class_get_method_from_name(klass, "ClearLists", 0);
            g_Dispatcher.calls = mono_class_get_field_from_name(klass, "s_Calls");
        }
        g_Dispatcher.image = image;
    }
    return g_Dispatcher.run != nullptr && g_Dispatcher.bind != nullptr && g_Dispatcher.fill != nullptr &&
                   g_Dispatcher.clearLists != nullptr && g_Dispatcher.calls != nullptr
               ? &g_Dispatcher
               : nullptr;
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
    // The recorded lists' arrays may hold the delegates too.
    ForgetRecordedLists();
    MonoObject* exception = nullptr;
    mono_runtime_invoke(dispatcher.clearLists, nullptr, nullptr, &exception);
}

// The list's recording when it can be replayed now, its managed array filled.
RecordedList* ReplayableList(const ManagedDispatcher& dispatcher, RecordedList& list)
{
    if (!list.valid || list.epoch != gUpdatePassEpoch.Get())
        return nullptr;
    if (!list.filled)
    {
        int32_t count = static_cast<int32_t>(list.slots.size());
        intptr_t slots = reinterpret_cast<intptr_t>(list.slots.data());
        void* arguments[3] = {&list.managedIndex, &slots, &count};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(dispatcher.fill, nullptr, arguments, &exception);
        if (exception != nullptr)
        {
            list.valid = false;
            return nullptr;
        }
        list.filled = true;
    }
    return &list;
}

RecordedList& ListOfPass(const ManagedDispatcher& dispatcher, const BehaviourPass& pass)
{
    RecordedLists& recorded = Recorded();
    if (recorded.image != dispatcher.image)
    {
        // A new runtime image: the managed arrays are gone with the old one.
        recorded.lists.clear();
        recorded.image = dispatcher.image;
    }
    std::unique_ptr<RecordedList>& list = recorded.lists[pass.GetListKey()];
    if (list == nullptr)
    {
        list = std::make_unique<RecordedList>();
        list->managedIndex = static_cast<int>(recorded.lists.size()) - 1;
    }
    return *list;
}

// The replay ended: every entry had its turn, or something changed; the manager's pass
// hands out the rest, and what is left is not recorded.
void LeaveReplay(DispatchedPass& running)
{
    const RecordedList& list = *running.recorded;
    const int count = running.replay.count;
    const int called = running.replay.next;
    running.replay.count = 0;
    if (called >= count)
        running.pass->Finish();
    else
        running.pass->SkipCalled(list.order.data(), count, called);
}

void RunPass(BehaviourPass& pass)
{
    const ManagedDispatcher* dispatcher = FindDispatcher();
    if (dispatcher == nullptr)
        return;
    ClearReleasedSlots(*dispatcher);
    RecordedList& list = ListOfPass(*dispatcher, pass);
    static std::vector<Behaviour*> s_Order;
    static std::vector<int> s_InstanceIDs;
    static std::vector<int32_t> s_Slots;
    static bool s_Recording = false;
    DispatchedPass running = {};
    running.pass = &pass;
    running.replay.epochWord = gUpdatePassEpoch.Address();
    running.replay.list = list.managedIndex;
    if (RecordedList* replayed = ReplayableList(*dispatcher, list))
    {
        running.recorded = replayed;
        running.replay.count = static_cast<int32_t>(replayed->order.size());
        running.replay.epoch = replayed->epoch;
        ++g_ReplayedPasses;
    }
    else
    {
        // Recorded in scratch vectors: a pass run from within a call (none is today) finds
        // them taken and records nothing.
        list.valid = false;
        running.recorded = &list;
        running.recording = !s_Recording;
        s_Recording = true;
        running.startEpoch = gUpdatePassEpoch.Get();
        running.order = &s_Order;
        running.instanceIDs = &s_InstanceIDs;
        running.slots = &s_Slots;
    }
    intptr_t address = reinterpret_cast<intptr_t>(&running);
    void* arguments[1] = {&address};
    bool failed = false;
    for (;;)
    {
        // A script's exception comes back as the result, the loop's own failure as a raise.
        MonoObject* failure = nullptr;
        MonoObject* raised = mono_runtime_invoke(dispatcher->run, nullptr, arguments, &failure);
        if (failure != nullptr)
        {
            LogScriptingException(failure, 0, "");
            failed = true;
            break;
        }
        if (raised == nullptr)
            break;
        const int context =
            running.replay.count > 0 ? running.recorded->instanceIDs[running.replay.next - 1] : running.currentInstanceID;
        LogScriptingException(raised, context, "");
    }
    // The manager's loop makes what calls are left, never the replayed ones again.
    if (running.replay.count > 0)
        LeaveReplay(running);
    if (!running.recording)
        return;
    s_Recording = false;
    // Kept only when nothing changed from the first call to the last.
    if (!failed && gUpdatePassEpoch.Get() == running.startEpoch)
    {
        list.order.swap(s_Order);
        list.instanceIDs.swap(s_InstanceIDs);
        list.slots.swap(s_Slots);
        list.epoch = running.startEpoch;
        list.valid = true;
        list.filled = false;
    }
    s_Order.clear();
    s_InstanceIDs.clear();
    s_Slots.clear();
}

// The slot of the next script call of the pass; -1 when the pass is done.
int32_t ScriptUpdateDispatch_NextCall(intptr_t address)
{
    DispatchedPass& running = *reinterpret_cast<DispatchedPass*>(address);
    if (running.replay.count > 0)
        LeaveReplay(running);
    BehaviourPass& pass = *running.pass;
    const int index = static_cast<int>(pass.GetPhase());
    while (Behaviour* behaviour = pass.Next())
    {
        const bool script = behaviour->GetClassID() == kClassMonoBehaviour;
        if (running.recording)
        {
            running.order->push_back(behaviour);
            running.instanceIDs->push_back(behaviour->GetInstanceID());
            running.slots->push_back(script ? kRecordedNative : kRecordedOwnCall);
        }
        if (!script)
        {
            pass.Call(*behaviour);
            continue;
        }
        MonoBehaviour& mono = static_cast<MonoBehaviour&>(*behaviour);
        const int slot = mono.PrepareDispatchedUpdate(index);
        if (slot >= 0)
        {
            if (running.recording)
                running.slots->back() = slot;
            running.currentInstanceID = mono.GetInstanceID();
            return slot;
        }
    }
    return -1;
}

// A replayed entry without a delegate: the checks and call of a script, or a native
// behaviour's own call. The slot to call next, or -1.
int32_t ScriptUpdateDispatch_CallRecorded(intptr_t address)
{
    DispatchedPass& running = *reinterpret_cast<DispatchedPass*>(address);
    const RecordedList& list = *running.recorded;
    const int entry = running.replay.next - 1;
    Behaviour& behaviour = *list.order[entry];
    if (list.slots[entry] == kRecordedOwnCall)
    {
        running.pass->Call(behaviour);
        return -1;
    }
    return static_cast<MonoBehaviour&>(behaviour).PrepareDispatchedUpdate(static_cast<int>(running.pass->GetPhase()));
}

void InitializeScriptUpdates() { BehaviourPassRunnerSlot().Fill({.run = &RunPass}); }

void CleanupScriptUpdates()
{
    BehaviourPassRunnerSlot().Clear();
    g_Dispatcher = ManagedDispatcher();
    Recorded().lists.clear();
    Recorded().image = nullptr;
}

const InternalCallEntry kScriptUpdateInternalCalls[] = {
    // Raw: entered without a change of the thread's collector state, once per call.
    NORVA_BINDING("NorvaEngine.ScriptUpdateDispatch::NextCall", ScriptUpdateDispatch_NextCall),
    NORVA_BINDING("NorvaEngine.ScriptUpdateDispatch::CallRecorded", ScriptUpdateDispatch_CallRecorded),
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

uint64_t GetReplayedScriptUpdatePasses() { return g_ReplayedPasses; }

void ReleaseScriptUpdateSlot(int slot)
{
    SlotTable& slots = Slots();
    std::lock_guard<std::mutex> lock(slots.releasedLock);
    slots.released.push_back(slot);
}

NORVA_REGISTER_MODULE(NorvaScriptUpdateDispatch, kScriptUpdatesModule)
