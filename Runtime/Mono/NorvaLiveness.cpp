// The liveness walk over the Boehm-collected script heap. Objects are marked by
// bit 0 of their first word (the vtable pointer); every read of that word during
// the walk masks it. The arrays live in pages of their own: a full one grows with
// the world still stopped, taking no lock another thread could hold, so no script
// can move a reference behind the walk's back while it grows.
#include "Runtime/Mono/NorvaLiveness.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <sys/mman.h>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/row-indexes.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/blob.h>
#include <mono/metadata/tokentype.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ObjectModelServices.h"

extern "C"
{
    // The collector's own entry points, exported by the Boehm build of the runtime.
    void GC_stop_world();
    void GC_start_world();
    extern pthread_mutex_t GC_allocate_ml;
    // Exported by the runtime without a public declaration: a class's static storage.
    void* mono_vtable_get_static_field_data(MonoVTable* vtable);
    // The collector's stop and restart take the runtime's suspend lock, which a thread may
    // only take while it runs managed-state code: the embedder's thread is switched for them.
    void* mono_threads_enter_gc_unsafe_region(void** stackdata);
    void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackdata);
}

namespace
{
const int kMinimumCapacity = 1000;
const int kBatchSize = 64;
const int kArrayDrainInterval = 64;

// A static field that can hold references: a reference slot, or a value of valueClass in place.
struct StaticRoot
{
    char* address;
    MonoClass* valueClass;
};

struct PointerArray
{
    MonoObject** items = nullptr;
    size_t count = 0;
    size_t capacity = 0;

    bool IsFull() const { return count == capacity; }
};
}

namespace
{
// One reference-holding instance field of a class: a reference, or a struct with
// references (structClass) that is scanned in place.
struct FieldSlot
{
    int32_t offset;
    MonoClass* structClass;
};

// What the walk needs of a class, gathered on its first object: whether it holds
// references and which of its fields do.
struct ClassPlan
{
    MonoClass* klass;
    uint32_t first;
    uint32_t count;
    bool hasReferences;
};

const size_t kPlanCapacity = 4096; // a power of two
const size_t kPlanProbes = 16;
const size_t kFieldSlotCapacity = 65536;
}

struct HeapLivenessState
{
    size_t reportStart = 0;
    PointerArray visited;
    MonoClass* filter = nullptr;
    PointerArray stack;
    HeapLivenessCallback callback = nullptr;
    void* userData = nullptr;
    std::vector<StaticRoot> statics; // gathered before the world stops
    // Preallocated: nothing is allocated while the world is stopped. A class that
    // finds no room is handled without a plan.
    ClassPlan* plans = nullptr;
    FieldSlot* slots = nullptr;
    size_t slotCount = 0;
};

namespace
{
// The runtime's assertion report, naming this source unit.
__attribute__((noinline, cold)) void ReportLivenessAssertion(const char* text, int line)
{
    LogAssertion(std::string("norva_liveness:") + std::to_string(line) + ": " + text, line);
}

inline void LivenessAssert(bool condition, const char* text, int line)
{
    if (__builtin_expect(!condition, 0))
        ReportLivenessAssertion(text, line);
}

uintptr_t& HeaderWord(MonoObject* object) { return *reinterpret_cast<uintptr_t*>(object); }

bool IsMarked(MonoObject* object) { return (HeaderWord(object) & 1u) != 0; }

MonoClass* ClassOf(MonoObject* object)
{
    return mono_vtable_class(reinterpret_cast<MonoVTable*>(HeaderWord(object) & ~uintptr_t(1)));
}

// The runtime copies this frame's stack while switching, which the address
// sanitizer would take for an overflow.
__attribute__((noinline, no_sanitize("address"))) void StopWorld()
{
    void* stackdata = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackdata);
    pthread_mutex_lock(&GC_allocate_ml);
    GC_stop_world();
    mono_threads_exit_gc_unsafe_region(cookie, &stackdata);
}

__attribute__((noinline, no_sanitize("address"))) void StartWorld()
{
    void* stackdata = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackdata);
    GC_start_world();
    pthread_mutex_unlock(&GC_allocate_ml);
    mono_threads_exit_gc_unsafe_region(cookie, &stackdata);
}

void ClearAllMarks(HeapLivenessState& state)
{
    for (size_t i = 0; i < state.visited.count; ++i)
        HeaderWord(state.visited.items[i]) &= ~uintptr_t(1);
}

// Zeroed pages straight from the kernel: no allocator lock that a stopped thread may hold.
void* MapPages(size_t bytes)
{
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages != MAP_FAILED ? pages : nullptr;
}

// Always null, for the caller to store.
void* UnmapPages(void* pages, size_t bytes)
{
    if (pages != nullptr)
        munmap(pages, bytes);
    return nullptr;
}

MonoObject** MapItems(size_t capacity) { return static_cast<MonoObject**>(MapPages(capacity * sizeof(MonoObject*))); }

void UnmapItems(PointerArray& array)
{
    UnmapPages(array.items, array.capacity * sizeof(MonoObject*));
    array.items = nullptr;
    array.capacity = 0;
    array.count = 0;
}

// Doubles the array with the world still stopped, its count and marks kept.
void Grow(PointerArray& array)
{
    const size_t capacity = array.capacity * 2;
    MonoObject** items = MapItems(capacity);
    if (items == nullptr)
        return;
    const size_t count = array.count;
    if (array.items != nullptr)
        std::memcpy(items, array.items, count * sizeof(MonoObject*));
    UnmapItems(array);
    array.items = items;
    array.capacity = capacity;
    array.count = count;
}

bool Push(PointerArray& array, MonoObject* object)
{
    if (array.IsFull())
        Grow(array);
    LivenessAssert(!array.IsFull(), "!array_is_full(array)", __LINE__);
    if (array.IsFull())
        return false;
    array.items[array.count++] = object;
    return true;
}

bool IsReferenceKind(int kind)
{
    switch (kind)
    {
    case MONO_TYPE_STRING:
    case MONO_TYPE_CLASS:
    case MONO_TYPE_OBJECT:
    case MONO_TYPE_SZARRAY:
    case MONO_TYPE_ARRAY:
        return true;
    default:
        return false;
    }
}

bool ComputeHasReferences(MonoClass* klass);

// Whether a field of this type holds references: a reference kind, or a struct with references.
// structClass receives the struct's class for in-place scanning.
bool FieldHoldsReferences(MonoType* type, MonoClass** structClass)
{
    *structClass = nullptr;
    if (mono_type_is_byref(type))
        return true;
    const int kind = mono_type_get_type(type);
    if (IsReferenceKind(kind))
        return true;
    if (kind == MONO_TYPE_VALUETYPE || (kind == MONO_TYPE_GENERICINST && mono_type_is_struct(type)))
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        LivenessAssert(klass != nullptr, "field->type->data.generic_class->cached_class", __LINE__);
        if (klass == nullptr || mono_class_is_enum(klass) || !ComputeHasReferences(klass))
            return false;
        *structClass = klass;
        return true;
    }
    return kind == MONO_TYPE_GENERICINST;
}

// Calls visit(offset, structClass) for every reference-holding instance field of the
// class and its bases; stops early when visit answers false.
template<class Visit>
void ForEachReferenceField(MonoClass* klass, Visit visit)
{
    for (MonoClass* k = klass; k != nullptr; k = mono_class_get_parent(k))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(k, &iterator))
        {
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
                continue;
            MonoClass* structClass = nullptr;
            if (!FieldHoldsReferences(mono_field_get_type(field), &structClass))
                continue;
            const int offset = static_cast<int>(mono_field_get_offset(field));
            LivenessAssert(offset >= 0, "should not be reached", __LINE__);
            if (offset >= 0 && !visit(offset, structClass))
                return;
        }
    }
}

bool ComputeHasReferences(MonoClass* klass)
{
    if (mono_class_get_rank(klass) > 0)
    {
        MonoClass* element = mono_class_get_element_class(klass);
        return !mono_class_is_valuetype(element) || ComputeHasReferences(element);
    }
    bool found = false;
    ForEachReferenceField(klass, [&](int, MonoClass*) {
        found = true;
        return false;
    });
    return found;
}

// The class's plan, made on first use; null when the cache has no room for it.
const ClassPlan* FindPlan(HeapLivenessState& state, MonoClass* klass)
{
    if (state.plans == nullptr)
        return nullptr;
    const size_t start = (reinterpret_cast<uintptr_t>(klass) >> 4) & (kPlanCapacity - 1);
    ClassPlan* free = nullptr;
    for (size_t probe = 0; probe < kPlanProbes; ++probe)
    {
        ClassPlan& plan = state.plans[(start + probe) & (kPlanCapacity - 1)];
        if (plan.klass == klass)
            return &plan;
        if (plan.klass == nullptr)
        {
            free = &plan;
            break;
        }
    }
    if (free == nullptr)
        return nullptr;
    const size_t first = state.slotCount;
    bool fits = true;
    if (mono_class_get_rank(klass) == 0)
    {
        ForEachReferenceField(klass, [&](int offset, MonoClass* structClass) {
            if (state.slotCount == kFieldSlotCapacity)
            {
                fits = false;
                return false;
            }
            state.slots[state.slotCount++] = FieldSlot{offset, structClass};
            return true;
        });
    }
    if (!fits)
    {
        state.slotCount = first;
        return nullptr;
    }
    free->klass = klass;
    free->first = static_cast<uint32_t>(first);
    free->count = static_cast<uint32_t>(state.slotCount - first);
    free->hasReferences = mono_class_get_rank(klass) > 0 ? ComputeHasReferences(klass) : free->count != 0;
    return free;
}

bool ClassHasReferences(HeapLivenessState& state, MonoClass* klass)
{
    const ClassPlan* plan = FindPlan(state, klass);
    return plan != nullptr ? plan->hasReferences : ComputeHasReferences(klass);
}

// Algorithm 1: record, mark and (with reference fields) queue for scanning.
void AddObject(HeapLivenessState& state, MonoObject* object)
{
    if (object == nullptr || IsMarked(object))
        return;
    const bool scan = ClassHasReferences(state, ClassOf(object));
    if (!Push(state.visited, object))
        return;
    HeaderWord(object) |= 1u;
    if (scan && !Push(state.stack, object))
        LivenessAssert(false, "!array_is_full(array)", __LINE__);
}

void ScanField(HeapLivenessState& state, char* address, int offset, MonoClass* structClass);

// Algorithm 2: the instance fields of an object, or of a value embedded at address.
void ScanFields(HeapLivenessState& state, char* address, bool embedded, MonoClass* klass)
{
    LivenessAssert(address != nullptr, "object", __LINE__);
    if (address == nullptr)
        return;
    // Field offsets count from the object start, header included.
    if (embedded)
        address -= sizeof(MonoObject);
    if (const ClassPlan* plan = FindPlan(state, klass))
    {
        for (uint32_t i = 0; i < plan->count; ++i)
        {
            const FieldSlot slot = state.slots[plan->first + i];
            ScanField(state, address, slot.offset, slot.structClass);
        }
        return;
    }
    ForEachReferenceField(klass, [&](int offset, MonoClass* structClass) {
        ScanField(state, address, offset, structClass);
        return true;
    });
}

void ScanField(HeapLivenessState& state, char* address, int offset, MonoClass* structClass)
{
    if (structClass != nullptr)
        ScanFields(state, address + offset, true, structClass);
    else
        AddObject(state, *reinterpret_cast<MonoObject**>(address + offset));
}

// Algorithm 3.
void Traverse(HeapLivenessState& state)
{
    while (state.stack.count > 0)
    {
        MonoObject* object = state.stack.items[--state.stack.count];
        MonoClass* klass = ClassOf(object);
        if (mono_class_get_rank(klass) == 0)
        {
            ScanFields(state, reinterpret_cast<char*>(object), false, klass);
            continue;
        }
        MonoClass* element = mono_class_get_element_class(klass);
        const bool valueElements = mono_class_is_valuetype(element);
        if (valueElements && !ClassHasReferences(state, element))
            continue;
        MonoArray* array = reinterpret_cast<MonoArray*>(object);
        const uintptr_t length = mono_array_length(array);
        const int elementSize = mono_class_array_element_size(element);
        for (uintptr_t i = 0; i < length; ++i)
        {
            char* slot = mono_array_addr_with_size(array, elementSize, i);
            if (valueElements)
                ScanFields(state, slot, true, element);
            else
                AddObject(state, *reinterpret_cast<MonoObject**>(slot));
            if (i % kArrayDrainInterval == kArrayDrainInterval - 1)
                Traverse(state);
        }
    }
}

// Algorithm 5.
void Report(HeapLivenessState& state)
{
    MonoObject* batch[kBatchSize];
    int count = 0;
    for (size_t i = state.reportStart; i < state.visited.count; ++i)
    {
        MonoObject* object = state.visited.items[i];
        if (state.filter != nullptr)
        {
            MonoClass* klass = ClassOf(object);
            if (klass != state.filter && !mono_class_is_subclass_of(klass, state.filter, false))
                continue;
        }
        batch[count++] = object;
        if (count == kBatchSize)
        {
            state.callback(batch, count, state.userData);
            count = 0;
        }
    }
    if (count > 0)
        state.callback(batch, count, state.userData);
}

bool IsGenericDefinition(MonoClass* klass)
{
    for (MonoClass* k = klass; k != nullptr; k = mono_class_get_nesting_type(k))
    {
        const char* name = mono_class_get_name(k);
        for (const char* c = name; c != nullptr && *c != 0; ++c)
            if (*c == '`')
                return true;
    }
    return false;
}

// The static fields of the class that can hold references.
void GatherClassStatics(HeapLivenessState& state, MonoDomain* domain, MonoClass* klass)
{
    std::vector<std::pair<MonoClassField*, MonoClass*>> fields;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        const uint32_t flags = mono_field_get_flags(field);
        if ((flags & MONO_FIELD_ATTR_STATIC) == 0 || (flags & MONO_FIELD_ATTR_LITERAL) != 0)
            continue;
        MonoClass* structClass = nullptr;
        if (FieldHoldsReferences(mono_field_get_type(field), &structClass))
            fields.emplace_back(field, structClass);
    }
    if (fields.empty())
        return;
    MonoVTable* vtable = mono_class_vtable(domain, klass);
    char* data = vtable != nullptr ? static_cast<char*>(mono_vtable_get_static_field_data(vtable)) : nullptr;
    if (data == nullptr)
        return;
    for (const auto& [field, structClass] : fields)
    {
        // Thread and context statics have no slot in the class's static storage.
        const int offset = static_cast<int>(mono_field_get_offset(field));
        if (offset < 0)
            continue;
        state.statics.push_back(StaticRoot{data + offset, structClass});
    }
}

// Skips one type of a signature blob that names no generic parameter: a primitive,
// a class or value type, or a generic instance of such types. False for anything
// else (generic parameters, arrays, pointers), which the walk leaves alone.
bool SkipClosedType(const char*& cursor, const char* end, int depth)
{
    if (cursor >= end || depth > 8)
        return false;
    const uint8_t kind = static_cast<uint8_t>(*cursor++);
    switch (kind)
    {
    case MONO_TYPE_BOOLEAN:
    case MONO_TYPE_CHAR:
    case MONO_TYPE_I1:
    case MONO_TYPE_U1:
    case MONO_TYPE_I2:
    case MONO_TYPE_U2:
    case MONO_TYPE_I4:
    case MONO_TYPE_U4:
    case MONO_TYPE_I8:
    case MONO_TYPE_U8:
    case MONO_TYPE_R4:
    case MONO_TYPE_R8:
    case MONO_TYPE_STRING:
    case MONO_TYPE_I:
    case MONO_TYPE_U:
    case MONO_TYPE_OBJECT:
        return true;
    case MONO_TYPE_CLASS:
    case MONO_TYPE_VALUETYPE:
        mono_metadata_decode_value(cursor, &cursor);
        return cursor <= end;
    case MONO_TYPE_GENERICINST:
    {
        if (cursor >= end)
            return false;
        const uint8_t holder = static_cast<uint8_t>(*cursor++);
        if (holder != MONO_TYPE_CLASS && holder != MONO_TYPE_VALUETYPE)
            return false;
        mono_metadata_decode_value(cursor, &cursor);
        const uint32_t count = mono_metadata_decode_value(cursor, &cursor);
        for (uint32_t i = 0; i < count; ++i)
            if (!SkipClosedType(cursor, end, depth + 1))
                return false;
        return cursor <= end;
    }
    default:
        return false;
    }
}

// Whether the TypeSpec row names a generic instance with every argument closed.
bool IsClosedGenericInstance(MonoImage* image, const MonoTableInfo* table, int row)
{
    const uint32_t blobIndex = mono_metadata_decode_row_col(table, row, MONO_TYPESPEC_SIGNATURE);
    const char* cursor = mono_metadata_blob_heap(image, blobIndex);
    const uint32_t size = mono_metadata_decode_blob_size(cursor, &cursor);
    const char* end = cursor + size;
    if (size == 0 || static_cast<uint8_t>(*cursor) != MONO_TYPE_GENERICINST)
        return false;
    return SkipClosedType(cursor, end, 0) && cursor == end;
}

struct StaticGathering
{
    HeapLivenessState* state;
    std::vector<MonoClass*> seen; // generic instances named by more than one image count once
};

// The static fields that can hold references, of every loaded class outside the core
// library and of every closed generic instance outside it that an image names.
// Run with the world running: looking classes up may allocate.
void GatherStaticRoots(void* assembly, void* userData)
{
    StaticGathering& gathering = *static_cast<StaticGathering*>(userData);
    HeapLivenessState& state = *gathering.state;
    MonoImage* image = mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    if (image == nullptr || image == mono_get_corlib())
        return;
    MonoDomain* domain = mono_domain_get();
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Row 1 is the module's own pseudo-class.
    for (int row = 2; row <= rows; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row));
        if (klass == nullptr || IsGenericDefinition(klass) || (mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0)
            continue;
        GatherClassStatics(state, domain, klass);
    }

    const MonoTableInfo* specs = mono_image_get_table_info(image, MONO_TABLE_TYPESPEC);
    const int specRows = mono_image_get_table_rows(image, MONO_TABLE_TYPESPEC);
    for (int row = 0; row < specRows; ++row)
    {
        if (!IsClosedGenericInstance(image, specs, row))
            continue;
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_SPEC | static_cast<uint32_t>(row + 1));
        if (klass == nullptr || mono_class_get_image(klass) == mono_get_corlib() ||
            (mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0)
            continue;
        if (std::find(gathering.seen.begin(), gathering.seen.end(), klass) != gathering.seen.end())
            continue;
        gathering.seen.push_back(klass);
        GatherClassStatics(state, domain, klass);
    }
}

void InitArray(PointerArray& array, size_t capacity)
{
    array.items = MapItems(capacity);
    array.capacity = array.items != nullptr ? capacity : 0;
    array.count = 0;
}
}

HeapLivenessState* heap_liveness_begin(ScriptingClassPtr filter, int capacity, HeapLivenessCallback callback, void* userData)
{
    HeapLivenessState* state = new HeapLivenessState();
    const size_t base = static_cast<size_t>(capacity > kMinimumCapacity ? capacity : kMinimumCapacity);
    InitArray(state->visited, 4 * base);
    InitArray(state->stack, base);
    state->plans = static_cast<ClassPlan*>(MapPages(kPlanCapacity * sizeof(ClassPlan)));
    state->slots = static_cast<FieldSlot*>(MapPages(kFieldSlotCapacity * sizeof(FieldSlot)));
    if (state->slots == nullptr)
        state->plans = static_cast<ClassPlan*>(UnmapPages(state->plans, kPlanCapacity * sizeof(ClassPlan)));
    state->filter = filter;
    state->callback = callback;
    state->userData = userData;
    StaticGathering gathering{state, {}};
    mono_assembly_foreach(&GatherStaticRoots, &gathering);
    StopWorld();
    return state;
}

void heap_liveness_from_statics(HeapLivenessState* state)
{
    state->reportStart = state->visited.count;
    state->stack.count = 0;
    for (const StaticRoot& root : state->statics)
    {
        if (root.valueClass != nullptr)
            ScanFields(*state, root.address, true, root.valueClass);
        else
            AddObject(*state, *reinterpret_cast<MonoObject**>(root.address));
    }
    Traverse(*state);
    Report(*state);
}

void heap_liveness_from_root(ScriptingObjectPtr root, HeapLivenessState* state)
{
    state->reportStart = state->visited.count;
    state->stack.count = 0;
    // The root itself is known to be live: only what it reaches is reported.
    if (root != nullptr)
        Push(state->stack, root);
    Traverse(*state);
    Report(*state);
}

void heap_liveness_end(HeapLivenessState* state)
{
    ClearAllMarks(*state);
    StartWorld();
    UnmapItems(state->visited);
    UnmapItems(state->stack);
    UnmapPages(state->plans, kPlanCapacity * sizeof(ClassPlan));
    UnmapPages(state->slots, kFieldSlotCapacity * sizeof(FieldSlot));
    delete state;
}

namespace
{
// The object model's batches carry a size_t count; the walk's an int.
struct HeapWalkReport
{
    void (*report)(ScriptingObjectPtr* objects, size_t count, void* userData);
    void* userData;
};

void ForwardReport(ScriptingObjectPtr* objects, int count, void* userData)
{
    const HeapWalkReport& forward = *static_cast<HeapWalkReport*>(userData);
    forward.report(objects, static_cast<size_t>(count), forward.userData);
}

struct ServiceWalk
{
    HeapWalkReport forward;
    HeapLivenessState* state;
};

void* BeginHeapWalk(ScriptingClassPtr filterClass, size_t capacityHint, void (*report)(ScriptingObjectPtr*, size_t, void*),
                    void* userData)
{
    ServiceWalk* walk = new ServiceWalk{HeapWalkReport{report, userData}, nullptr};
    const int capacity = capacityHint > size_t(INT32_MAX) ? INT32_MAX : static_cast<int>(capacityHint);
    walk->state = heap_liveness_begin(filterClass, capacity, &ForwardReport, &walk->forward);
    return walk;
}

void WalkHeapFromStatics(void* walk) { heap_liveness_from_statics(static_cast<ServiceWalk*>(walk)->state); }

void WalkHeapFromObject(void* walk, ScriptingObjectPtr managedObject)
{
    heap_liveness_from_root(managedObject, static_cast<ServiceWalk*>(walk)->state);
}

void EndHeapWalk(void* walk)
{
    ServiceWalk* serviceWalk = static_cast<ServiceWalk*>(walk);
    heap_liveness_end(serviceWalk->state);
    delete serviceWalk;
}
}

void AddHeapWalkScriptServices(ScriptHeapServices& heap)
{
    heap.beginHeapWalk = &BeginHeapWalk;
    heap.walkHeapFromStatics = &WalkHeapFromStatics;
    heap.walkHeapFromObject = &WalkHeapFromObject;
    heap.endHeapWalk = &EndHeapWalk;
}
