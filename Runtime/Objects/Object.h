// Engine objects: identity (instance IDs), the flags word, the instance-ID map,
// production and destruction through class factories, and object event lists.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>
#include "Runtime/Core/Memory/MemLabel.h"

class Object;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;

// Signed 32-bit: 0 none, negative made at run time, positive from a serialized file.
typedef int32_t InstanceID;

// How ProduceObject registers a new object.
enum ObjectCreationMode : int
{
    kCreateObjectDefault = 0,           // registered in the map under the object creation lock
    kCreateObjectFromNonMainThread = 1, // a given ID is left unregistered; the caller registers it later
    kCreateObjectDefaultNoLock = 2,     // the caller already holds the object creation lock
};

// Why Object::AwakeFromLoad is called.
enum AwakeFromLoadMode : int
{
    kDefaultAwakeFromLoad = 0,          // created from code
    kDidLoadFromDisk = 1,               // loaded on the main thread
    kDidLoadThreaded = 3,               // integrated after a loading-thread read
    kInstantiateOrStateChangeAwake = 4, // after a clone or a serialized-state copy
    kActivateAwakeFromLoad = 8,         // added to an active game object
};

// Event code sent to object event listeners when the object is being destroyed.
enum
{
    kObjectWillBeDestroyedEvent = 2
};

typedef void (*ObjectEventCallback)(void* userData, Object* object, int eventCode);

struct ObjectEventEntry
{
    void* userData;
    ObjectEventEntry* next;
    ObjectEventCallback callback;
};

// A (file ID, path ID) pair as references are written inside a serialized file.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int32_t localIdentifierInFile = 0;
};

typedef Object* (*ObjectFactory)(MemLabelId label, ObjectCreationMode mode);

class Object
{
public:
    // Flags word, from bit 0.
    enum : uint32_t
    {
        kMemLabelBits = 13, // bits 0-12: label the object was allocated with
        kMemLabelMask = (1u << kMemLabelBits) - 1,
        kHasAllocationHeaderFlag = 1u << 13, // the label's allocator returned a header for the object
        kReservedFlag14 = 1u << 14,          // cleared at construction
        kHideFlagsShift = 15,                // bits 15-18: hide flags
        kHideFlagsMask = 0xFu << kHideFlagsShift,
        kIsPersistentFlag = 1u << 19, // the object belongs to a serialized file
        kClassIDShift = 20,           // bits 20-31: class ID, written at registration
        kClassIDMask = 0xFFFu << kClassIDShift,
    };

    Object(MemLabelId label, ObjectCreationMode mode);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Classes release device resources and list links here before destruction.
    virtual int ReleaseMainThreadResources() { return 0; }
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) {}
    virtual void AwakeFromLoadOffMainThread() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void ResetAndNotify() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) {}
    virtual bool HasNoObjectReferences() const { return false; }
    // Stores the low 4 bits in flag bits 15-18.
    virtual void SetHideFlags(int flags);
    virtual int GetMemorySize() const { return 0; }
    virtual int QueryClassID() const { return 0; }
    virtual bool IsScriptComponent() const { return false; }
    // True when two objects of one class may serialize different fields (script components).
    virtual bool LayoutVariesPerObject() const { return false; }
    // Each class calls its base class's transfer first.
    virtual void TransferWrite(BinaryWriteTransfer& transfer) {}
    virtual void TransferRead(BinaryReadTransfer& transfer) {}
    virtual void TransferRemapPPtrs(PPtrRemapTransfer& transfer) {}
    virtual void TransferTypeTree(TypeTreeTransfer& transfer) {}

    // The shared field visit of derived classes starts by calling Super::Transfer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
    }

    static constexpr int GetClassIDStatic() { return 0; } // kClassObject
    static const char* GetClassStringStatic() { return "Object"; }

    InstanceID GetInstanceID() const { return m_InstanceID; }
    // Used by loaders that assign IDs themselves; does not touch the map.
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }

    uint32_t GetFlags() const { return m_Flags; }
    MemLabelId GetMemoryLabel() const { return static_cast<MemLabelId>(m_Flags & kMemLabelMask); }
    bool HasAllocationHeader() const { return (m_Flags & kHasAllocationHeaderFlag) != 0; }
    int GetHideFlags() const { return static_cast<int>((m_Flags & kHideFlagsMask) >> kHideFlagsShift); }
    bool IsPersistent() const { return (m_Flags & kIsPersistentFlag) != 0; }
    void SetIsPersistent(bool persistent);
    // The class ID registered in the flags word (not QueryClassID).
    int GetClassID() const { return static_cast<int>(m_Flags >> kClassIDShift); }
    void SetClassIDBits(int classID);
    const char* GetClassName() const;

    // Managed wrapper: the script bridge attaches it; null detaches.
    void SetCachedScriptingObject(void* wrapper);
    void* GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uint32_t GetGCHandle() const { return m_GCHandle; }

    ObjectEventEntry* GetEventListHead() const { return m_EventIndex; }

private:
    friend void UnregisterObjectInternal(Object* object);
    friend void AddObjectEvent(Object* object, ObjectEventCallback callback, void* userData);
    friend void RemoveObjectEvent(Object* object, ObjectEventCallback callback, void* userData);
    friend void InvokeObjectEvent(Object* object, int eventCode);

    InstanceID m_InstanceID;
    uint32_t m_Flags;
    ObjectEventEntry* m_EventIndex;
    uint32_t m_GCHandle;
    void* m_CachedScriptingObject;
};

// What the object system asks of the persistent manager. The persistent manager
// installs itself with SetPersistentObjectProvider when it is created; without
// one, no object belongs to a file: positive IDs that are not live resolve to null.
class PersistentObjectProvider
{
public:
    virtual ~PersistentObjectProvider() {}
    // Main-thread load: the loaded object, or the object read from its file; null when unknown.
    virtual Object* LoadObject(InstanceID id) = 0;
    // Off-main-thread load: produced with creation mode 1, integrated by the main thread later.
    virtual Object* LoadObjectThreadSafe(InstanceID id) = 0;
    // Loaded, or its file holds it with a registered, non-abstract class.
    virtual bool IsObjectLoadable(InstanceID id) = 0;
    // mode 1: the object is being destroyed; mode 0: it is only forgotten.
    virtual void MakeObjectUnpersistent(InstanceID id, int mode) = 0;
    // Relative to the file being written or read; an unknown ID gives (0, 0).
    virtual LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(InstanceID id) = 0;
    virtual InstanceID FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) = 0;
};

void SetPersistentObjectProvider(PersistentObjectProvider* provider);
PersistentObjectProvider* GetPersistentObjectProvider();

// What the object system asks of the script runtime bridge for managed wrappers.
// Installed by the bridge at start; without it no wrapper is ever attached.
struct ScriptingWrapperBridge
{
    uint32_t (*gcHandleNew)(void* wrapper); // pinned, strong handle
    void (*gcHandleFree)(uint32_t handle);
    void (*setWrapperNativeObject)(void* wrapper, Object* native); // null detaches
};

void SetScriptingWrapperBridge(const ScriptingWrapperBridge* bridge);

// Object system start and end: the instance-ID map, the class-registry tables and
// the event pool. Registered with the static initialisation list; tests may call
// them directly (a second initialise is ignored).
void InitializeObjectSystem();
void CleanupObjectSystem();

// Instance IDs and the map.
void AllocateAndAssignInstanceID(Object* object);
void AssignClassIDAndRegister(Object* object);    // caller holds the lock
void RegisterObjectInIDMap(Object* object);       // caller holds the lock (or is single-threaded)
void RegisterObjectInIDMapLocked(Object* object); // takes the lock
// Room for count more objects in the map, made now (with a shrink that removals
// left due) rather than by the next registration; takes the lock.
void ReserveInstanceIDMapLocked(size_t count);
Object* FindObjectByInstanceID(InstanceID id);       // main thread, no lock
Object* FindObjectByInstanceIDLocked(InstanceID id); // takes the lock
Object* InstanceIDToObjectThreadSafe(InstanceID id);
Object* DereferencePPtr(InstanceID id);
// Rises whenever an object leaves the instance ID map (entries are never
// replaced): an address looked up for an ID stays right while it is unchanged.
extern std::atomic<uint64_t> gInstanceIDMapRemovals;
inline uint64_t GetInstanceIDMapRemovals() { return gInstanceIDMapRemovals.load(std::memory_order_relaxed); }
Object* LoadPersistentObject(InstanceID id);
bool IsObjectAvailable(InstanceID id);
void ClearIDsOfLoadedObjects(InstanceID* ids, size_t count);
LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(InstanceID id);
InstanceID FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID);
void ResetInstanceIDCounter();
// Number of live entries in the map.
size_t GetLoadedObjectCount();

// Production and destruction.
Object* ProduceObject(int classID, InstanceID id, MemLabelId label, ObjectCreationMode mode);
void DestroyObject(Object* object);
void UnloadObjectByInstanceID(InstanceID id);
void DeleteObjectUnderLock(Object* object);
void DeleteObjectInternal(Object* object);
void DeleteObjectStorage(Object* object);
// Unregisters and deletes each non-null object in order, under the
// object-creation lock. The objects' own blocks are released after the whole
// batch, in address order, so that the objects made next reuse them in
// sequence rather than scattered over the heap.
void DeleteObjectsUnderLock(const std::vector<Object*>& objects);

void LockObjectCreation();
void UnlockObjectCreation();

// Event lists (main thread).
void AddObjectEvent(Object* object, ObjectEventCallback callback, void* userData);
void RemoveObjectEvent(Object* object, ObjectEventCallback callback, void* userData);
bool HasObjectEvent(const Object* object, ObjectEventCallback callback, const void* userData);
void InvokeObjectEvent(Object* object, int eventCode);

void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// Allocates sizeof(T) with the label (alignment 16) and constructs T(label, mode);
// the usual body of a class factory.
template<class T>
Object* NewObjectForFactory(MemLabelId label, ObjectCreationMode mode);

// Memory for an engine object: the label's allocator, alignment 16.
void* AllocateObjectMemory(size_t size, MemLabelId label);

template<class T>
Object* NewObjectForFactory(MemLabelId label, ObjectCreationMode mode)
{
    void* memory = AllocateObjectMemory(sizeof(T), label);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(label, mode);
}
