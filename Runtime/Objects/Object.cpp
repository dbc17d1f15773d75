// Engine objects: construction, instance IDs and the object map, production,
// destruction and event lists.
#include "Runtime/Objects/Object.h"

#include <algorithm>

#include "Runtime/Core/Files/RegisterInitAndCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/InternedString.h"

namespace
{
// Guards the counter and the map for writers and off-main-thread readers.
Mutex gObjectCreationMutex;
InstanceIDMap* gInstanceIDMap = nullptr;
// The last run-time ID handed out. It is lowered before use, so the first object gets -12.
InstanceID gLowestInstanceID = -10;
MemoryPool* gEventPool = nullptr;
PersistentObjectProvider* gPersistentObjectProvider = nullptr;
const ScriptingWrapperBridge* gScriptingWrapperBridge = nullptr;
bool gDisableImmediateDestruction = false;

const size_t kInstanceIDMapExpectedSize = 131072;
const int kEventPoolChunkSize = 4096;

// An allocator that cannot be found for the label counts as one without a header.
bool AllocatorReturnsHeader(MemLabelId label, const void* object)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(label);
    return allocator != nullptr && allocator->GetAllocationHeader(object) != nullptr;
}

void ReleaseEventList(Object* object, ObjectEventEntry* head)
{
    // The successor is read before the entry goes back to the pool, since the entry's memory must
    // not be read afterwards.
    for (ObjectEventEntry* entry = head; entry != nullptr;)
    {
        ObjectEventEntry* next = entry->next;
        gEventPool->Deallocate(entry);
        entry = next;
    }
}

// Registered with the static initialisation list.
RegisterInitAndCleanup gObjectSystemRegistration(&InitializeObjectSystem, &CleanupObjectSystem);
}

// A new object has no instance ID and is not in the map yet; ProduceObject or its caller does that
// afterwards. The memory label is kept in the flags, so the object can later be freed with the
// label it was allocated with.
Object::Object(MemLabelId label, ObjectCreationMode mode)
    : m_InstanceID(0)
    , m_Flags(static_cast<uint32_t>(label) & kMemLabelMask)
    , m_EventIndex(nullptr)
    , m_GCHandle(0)
    , m_CachedScriptingObject(nullptr)
{
    if (AllocatorReturnsHeader(label, this))
        m_Flags |= kHasAllocationHeaderFlag;
}

Object::~Object() { SetCachedScriptingObject(nullptr); }

void Object::SetHideFlags(int flags)
{
    // Only the low four bits are taken, so a value of 0x1F is stored as 0xF and cannot spill into
    // the neighbouring flags.
    m_Flags = (m_Flags & ~kHideFlagsMask) | ((static_cast<uint32_t>(flags) & 0xFu) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Flags |= kIsPersistentFlag;
    else
        m_Flags &= ~kIsPersistentFlag;
}

void Object::SetClassIDBits(int classID)
{
    // The mask is applied after the shift, so a class ID too large for its field loses its upper
    // bits instead of changing other flags.
    m_Flags = (m_Flags & ~kClassIDMask) | ((static_cast<uint32_t>(classID) << kClassIDShift) & kClassIDMask);
}

const char* Object::GetClassName() const { return ClassIDToString(GetClassID()).c_str(); }

void Object::SetCachedScriptingObject(void* wrapper)
{
    // Detach whatever is cached first, so a replaced wrapper's pinned handle is not leaked.
    if (m_CachedScriptingObject != nullptr)
    {
        if (gScriptingWrapperBridge != nullptr)
        {
            // The wrapper's native pointer is cleared while the handle still holds the wrapper;
            // once the handle is freed, the collector may take or move it.
            gScriptingWrapperBridge->setWrapperNativeObject(m_CachedScriptingObject, nullptr);
            gScriptingWrapperBridge->gcHandleFree(m_GCHandle);
        }
        m_GCHandle = 0;
        m_CachedScriptingObject = nullptr;
    }
    if (wrapper == nullptr)
        return;
    // Without a bridge the wrapper is still cached, but with handle 0, so nothing here keeps it
    // alive.
    m_GCHandle = gScriptingWrapperBridge != nullptr ? gScriptingWrapperBridge->gcHandleNew(wrapper) : 0;
    m_CachedScriptingObject = wrapper;
}

// Goes up by one for each entry erased from the map and once when the whole map is deleted. The
// updates are relaxed, so a changed count orders no other memory access.
std::atomic<uint64_t> gInstanceIDMapRemovals{0};

void SetPersistentObjectProvider(PersistentObjectProvider* provider) { gPersistentObjectProvider = provider; }
PersistentObjectProvider* GetPersistentObjectProvider() { return gPersistentObjectProvider; }
void SetScriptingWrapperBridge(const ScriptingWrapperBridge* bridge) { gScriptingWrapperBridge = bridge; }

void InitializeObjectSystem()
{
    // The map pointer also marks the system as initialised, which makes a repeated call harmless.
    if (gInstanceIDMap != nullptr)
        return;
    gInstanceIDMap = NORVA_NEW(InstanceIDMap, kMemBaseObject, kInstanceIDMapExpectedSize);
    // The map reserves -1 and -2 as its own markers, so no object may have these IDs. Run-time IDs
    // start at -12 and go down, which keeps them clear of both.
    gInstanceIDMap->SetEmptyKey(-1, nullptr);
    gInstanceIDMap->SetDeletedKey(-2, nullptr);
    gEventPool = NORVA_NEW(MemoryPool, kMemPoolAlloc, false, "EventManager", static_cast<int>(sizeof(ObjectEventEntry)),
                           kEventPoolChunkSize, kMemPoolAlloc);
    CreateClassRegistryTables();
}

void CleanupObjectSystem()
{
    if (gInstanceIDMap == nullptr)
        return;
    // Torn down in the reverse order of InitializeObjectSystem. The map pointer is cleared last,
    // and from then on lookups answer null.
    DestroyClassRegistryTables();
    NORVA_DELETE(gEventPool, kMemPoolAlloc);
    gEventPool = nullptr;
    NORVA_DELETE(gInstanceIDMap, kMemBaseObject);
    gInstanceIDMap = nullptr;
    gInstanceIDMapRemovals.fetch_add(1, std::memory_order_relaxed);
}

InstanceIDMap* GetInstanceIDMap() { return gInstanceIDMap; }

void LockObjectCreation() { gObjectCreationMutex.Lock(); }
void UnlockObjectCreation() { gObjectCreationMutex.Unlock(); }

void RegisterObjectInIDMap(Object* object)
{
    // Never replaces: a present ID keeps its first object.
    gInstanceIDMap->Insert(object->GetInstanceID(), object);
}

void RegisterObjectInIDMapLocked(Object* object)
{
    Mutex::AutoLock lock(gObjectCreationMutex);
    RegisterObjectInIDMap(object);
}

void ReserveInstanceIDMapLocked(size_t count)
{
    Mutex::AutoLock lock(gObjectCreationMutex);
    if (gInstanceIDMap != nullptr)
        gInstanceIDMap->ResizeDelta(count);
}

// The instance ID must be set already, since the map is keyed by it. Takes no lock itself: the
// caller holds gObjectCreationMutex or calls RegisterObjectInIDMapLocked's way of locking first.
void AssignClassIDAndRegister(Object* object)
{
    object->SetClassIDBits(object->QueryClassID());
    RegisterObjectInIDMap(object);
}

static InstanceID TakeNextRunTimeInstanceID()
{
    // Steps of two give -12, -14, -16 and so on, so run-time IDs stay even and negative. The
    // caller holds gObjectCreationMutex, or two threads could take the same ID.
    gLowestInstanceID -= 2;
    return gLowestInstanceID;
}

void AllocateAndAssignInstanceID(Object* object)
{
    // One lock covers both taking the ID and registering the object.
    Mutex::AutoLock lock(gObjectCreationMutex);
    object->SetInstanceID(TakeNextRunTimeInstanceID());
    AssignClassIDAndRegister(object);
}

void ResetInstanceIDCounter()
{
    Mutex::AutoLock lock(gObjectCreationMutex);
    // Only ever moves the counter down, so IDs in use are not handed out again. A counter at -40
    // becomes -10000 and the next object gets -10002; one at -10050 stays as it is.
    if (gLowestInstanceID >= -9999)
        gLowestInstanceID = -10000;
}

Object* FindObjectByInstanceID(InstanceID id)
{
    // Takes no lock; threads other than the main one use FindObjectByInstanceIDLocked.
    if (gInstanceIDMap == nullptr)
        return nullptr;
    InstanceIDMap::iterator it = gInstanceIDMap->Find(id);
    return it != gInstanceIDMap->end() ? it->second : nullptr;
}

Object* FindObjectByInstanceIDLocked(InstanceID id)
{
    Mutex::AutoLock lock(gObjectCreationMutex);
    return FindObjectByInstanceID(id);
}

size_t GetLoadedObjectCount() { return gInstanceIDMap != nullptr ? gInstanceIDMap->Size() : 0; }

Object* LoadPersistentObject(InstanceID id)
{
    // Only positive IDs can name a stored object. Run-time IDs are negative and zero is the null
    // reference, so neither reaches the provider.
    if (id <= 0 || gPersistentObjectProvider == nullptr)
        return nullptr;
    // A reference resolved while the loading thread reads (a script component finding its
    // script) is read as that thread reads: into the load's records, integrated with the
    // rest. Read as the main thread reads, it would be in memory before the load reaches
    // it in the file, and the load would read it a second time under the same ID.
    if (!CurrentThreadIsMainThread())
        return gPersistentObjectProvider->LoadObjectThreadSafe(id);
    return gPersistentObjectProvider->LoadObject(id);
}

Object* DereferencePPtr(InstanceID id)
{
    if (id == 0)
        return nullptr;
    // The map is asked first, so an object in memory is returned without a load. Only a miss goes
    // to the provider, which makes this call possibly slow.
    if (Object* object = FindObjectByInstanceID(id))
        return object;
    return LoadPersistentObject(id);
}

Object* InstanceIDToObjectThreadSafe(InstanceID id)
{
    if (CurrentThreadIsMainThread())
        return DereferencePPtr(id);
    if (id == 0)
        return nullptr;
    // The mutex is held for the lookup only and is released before the provider starts loading.
    if (Object* object = FindObjectByInstanceIDLocked(id))
        return object;
    if (gPersistentObjectProvider == nullptr)
        return nullptr;
    return gPersistentObjectProvider->LoadObjectThreadSafe(id);
}

bool IsObjectAvailable(InstanceID id)
{
    if (FindObjectByInstanceID(id) != nullptr)
        return true;
    // Asks whether the object could be loaded, without loading it here.
    return gPersistentObjectProvider != nullptr && gPersistentObjectProvider->IsObjectLoadable(id);
}

void ClearIDsOfLoadedObjects(InstanceID* ids, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Loaded IDs are zeroed in place and the array is not compacted, so positions still match:
        // with only 7 loaded, 5, 7, 9 becomes 5, 0, 9.
        if (FindObjectByInstanceID(ids[i]) != nullptr)
            ids[i] = 0;
    }
}

LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(InstanceID id)
{
    if (gPersistentObjectProvider == nullptr)
        return LocalSerializedObjectIdentifier();
    return gPersistentObjectProvider->InstanceIDToFileAndPathID(id);
}

InstanceID FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID)
{
    if (gPersistentObjectProvider == nullptr)
        return 0;
    return gPersistentObjectProvider->FileAndPathIDToInstanceID(fileID, pathID);
}

void* AllocateObjectMemory(size_t size, MemLabelId label)
{
    return MallocWithLabel(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
}

Object* ProduceObject(int classID, InstanceID id, MemLabelId label, ObjectCreationMode mode)
{
    // An unknown class and a class without a factory, such as an abstract one, both give null
    // before anything is allocated.
    RTTI* rtti = GetClassRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;
    Object* object = rtti->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    // With an ID given, only the two default modes register the object. In any other mode it gets
    // its ID and class bits but stays out of the map, and the caller has to register it later.
    if (id != 0)
    {
        object->SetInstanceID(id);
        object->SetClassIDBits(object->QueryClassID());
        if (mode == kCreateObjectDefaultNoLock)
            RegisterObjectInIDMap(object);
        else if (mode == kCreateObjectDefault)
            RegisterObjectInIDMapLocked(object);
        return object;
    }

    // Without an ID the object is registered in every mode, because taking a new ID and
    // registering go together. The NoLock mode expects the caller to hold gObjectCreationMutex
    // already.
    if (mode == kCreateObjectDefaultNoLock)
    {
        object->SetInstanceID(TakeNextRunTimeInstanceID());
        AssignClassIDAndRegister(object);
    }
    else
        AllocateAndAssignInstanceID(object);
    return object;
}

void DeleteObjectStorage(Object* object)
{
    if (object == nullptr)
        return;
    // Read before the destructor runs, because the label is stored inside the object.
    MemLabelId label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

// Tells the object's listeners and takes it out of the instance ID map; the
// object itself is left to the caller.
void UnregisterObjectInternal(Object* object)
{
    if (object->m_EventIndex != nullptr)
    {
        // Listeners run while the object still has its ID and its map entry, so they can still
        // identify and find it. The list is released only after all of them have been called.
        InvokeObjectEvent(object, kObjectWillBeDestroyedEvent);
        ReleaseEventList(object, object->m_EventIndex);
        object->m_EventIndex = nullptr;
    }
    // Only this object's own entry: an unregistered duplicate must not unmap the registered one.
    if (gInstanceIDMap != nullptr)
    {
        InstanceIDMap::iterator it = gInstanceIDMap->Find(object->GetInstanceID());
        if (it != gInstanceIDMap->end() && it->second == object)
        {
            gInstanceIDMap->Erase(object->GetInstanceID());
            gInstanceIDMapRemovals.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Zero marks the object as having no identity any more. It must come last, since the map
    // lookup above needs the old ID.
    object->SetInstanceID(0);
}

namespace
{
// Keeps what freeing needs outside the object, whose own fields are gone once its destructor has
// run.
struct ObjectBlock
{
    void* memory;
    MemLabelId label;
};
}

// Deletes a batch in two phases: unregistering and destructors run under a single lock, then the
// memory is freed after the lock is released. Null entries are skipped.
void DeleteObjectsUnderLock(const std::vector<Object*>& objects)
{
    std::vector<ObjectBlock> blocks;
    blocks.reserve(objects.size());
    // Names go back in address order too, after the objects that held them.
    InternedString::BatchRelease names;
    {
        Mutex::AutoLock lock(gObjectCreationMutex);
        for (Object* object : objects)
        {
            if (object == nullptr)
                continue;
            const MemLabelId label = object->GetMemoryLabel();
            UnregisterObjectInternal(object);
            object->~Object();
            blocks.push_back(ObjectBlock{object, label});
        }
        // The shrink that the removals made due runs now, not in the next registration.
        if (gInstanceIDMap != nullptr)
            gInstanceIDMap->ResizeDelta(0);
    }
    // A freed block is handed out again before those freed earlier: released
    // from the highest address down, the blocks come back from the lowest up.
    std::sort(blocks.begin(), blocks.end(), [](const ObjectBlock& a, const ObjectBlock& b) {
        // Compared as integers, since ordering unrelated pointers with an operator is unspecified.
        // Blocks at 0x1000, 0x3000 and 0x2000 are freed as 0x3000, 0x2000, 0x1000, so the next
        // allocation of that size can get 0x1000 first.
        return reinterpret_cast<uintptr_t>(a.memory) > reinterpret_cast<uintptr_t>(b.memory);
    });
    for (const ObjectBlock& block : blocks)
        FreeWithLabel(block.memory, block.label);
}

void DeleteObjectInternal(Object* object)
{
    if (object == nullptr)
        return;
    // Takes no lock, so the caller holds gObjectCreationMutex. Unregistering comes first because
    // listeners need a live object and the map must not keep a pointer to freed memory.
    UnregisterObjectInternal(object);
    DeleteObjectStorage(object);
}

void DeleteObjectUnderLock(Object* object)
{
    Mutex::AutoLock lock(gObjectCreationMutex);
    DeleteObjectInternal(object);
}

void DestroyObject(Object* object)
{
    if (object == nullptr)
        return;
    // Done while the object still has its ID, which deletion resets to zero, and before the
    // creation mutex is taken.
    if (object->IsPersistent() && gPersistentObjectProvider != nullptr)
        gPersistentObjectProvider->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    DeleteObjectUnderLock(object);
}

void UnloadObjectByInstanceID(InstanceID id)
{
    // The provider is told even when no object with this ID is in memory; the deletion below then
    // does nothing.
    if (gPersistentObjectProvider != nullptr)
        gPersistentObjectProvider->MakeObjectUnpersistent(id, 0);
    if (Object* object = FindObjectByInstanceID(id))
        DeleteObjectUnderLock(object);
}

void AddObjectEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    ObjectEventEntry* entry = static_cast<ObjectEventEntry*>(gEventPool->Allocate());
    if (entry == nullptr)
        return;
    entry->userData = userData;
    entry->callback = callback;
    // New entries go to the front, so the listener added last is called first. Duplicates are not
    // looked for: a pair added twice is called twice and needs two removals.
    entry->next = object->m_EventIndex;
    object->m_EventIndex = entry;
}

void RemoveObjectEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    // Points at the pointer that leads to the current entry, so removing the head and removing a
    // later entry are the same assignment.
    ObjectEventEntry** link = &object->m_EventIndex;
    for (ObjectEventEntry* entry = *link; entry != nullptr; link = &entry->next, entry = *link)
    {
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            gEventPool->Deallocate(entry);
            // Only the first match is removed. Returning here also keeps the loop step from
            // reading the entry just given back to the pool.
            return;
        }
    }
}

bool HasObjectEvent(const Object* object, ObjectEventCallback callback, const void* userData)
{
    for (const ObjectEventEntry* entry = object->GetEventListHead(); entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void InvokeObjectEvent(Object* object, int eventCode)
{
    // The next entry is read before the call: a listener may remove itself.
    for (ObjectEventEntry* entry = object->m_EventIndex; entry != nullptr;)
    {
        ObjectEventEntry* next = entry->next;
        // The callback may remove its own entry, but must not remove the one after it, which is
        // already held for the next step. Listeners added during the call go to the front and are
        // not called in this round.
        entry->callback(entry->userData, object, eventCode);
        entry = next;
    }
}

// Only stores the setting. DestroyObject and the other deletion functions here do not test it, so
// a caller that has to respect it asks the getter first.
void SetDisableImmediateDestruction(bool disable) { gDisableImmediateDestruction = disable; }
bool GetDisableImmediateDestruction() { return gDisableImmediateDestruction; }
