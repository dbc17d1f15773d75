// Managed wrappers of engine objects and tracked records.
#include "Runtime/Mono/ScriptingObjectWrapper.h"

#include <cstddef>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/NorvaLiveness.h"
#include "Runtime/Mono/ObjectRuleScriptServices.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{

// Offsets from the wrapper's start, header included.
struct WrapperLayout
{
    size_t instanceIDOffset = sizeof(MonoObject);
    // Rounds the end of the ID up to pointer alignment. With a 16-byte header, a 4-byte ID and
    // 8-byte pointers this is (16 + 4 + 7) / 8 * 8 = 24.
    size_t nativePointerOffset = (sizeof(MonoObject) + sizeof(InstanceID) + alignof(void*) - 1) / alignof(void*) * alignof(void*);
};
// Shared by all the ID and pointer accessors below. UpdateScriptingWrapperLayout has to run before
// wrappers whose fields lie elsewhere than these defaults are touched.
WrapperLayout gWrapperLayout;

char* FieldAddress(ScriptingObjectPtr wrapper, size_t offset) { return reinterpret_cast<char*>(wrapper) + offset; }

// Offset of the class's first instance field; the header size when it has none.
size_t FirstInstanceFieldOffset(ScriptingClassPtr klass)
{
    // A null iterator starts the walk, which covers the fields the class itself declares, not
    // those of its parents.
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if ((mono_field_get_flags(field) & 0x10) == 0) // not static
            return mono_field_get_offset(field);
    }
    return sizeof(MonoObject);
}

uint32_t BridgeHandleNew(void* wrapper) { return NewScriptingGCHandle(static_cast<ScriptingObjectPtr>(wrapper)); }
void BridgeHandleFree(uint32_t handle) { FreeScriptingGCHandle(handle); }
void BridgeSetNativeObject(void* wrapper, Object* native)
{
    SetScriptingWrapperNativePointer(static_cast<ScriptingObjectPtr>(wrapper), native);
}

// Lets the object model create handles and reset native pointers through untyped function
// pointers, without knowing the script runtime's types.
const ScriptingWrapperBridge kWrapperBridge = {BridgeHandleNew, BridgeHandleFree, BridgeSetNativeObject};

}

ScriptingObjectPtr ObjectToScriptingObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // The cached wrapper comes first, so an object keeps one managed identity for as long as it is
    // linked.
    if (void* cached = object->GetCachedScriptingObject())
        return static_cast<ScriptingObjectPtr>(cached);
    int classID = object->GetClassID();
    // A class ID is not enough to build a MonoBehaviour's wrapper, so without a cached one the
    // answer is null.
    if (classID == kClassMonoBehaviour)
        return nullptr;
    ScriptingObjectPtr wrapper = InstantiateScriptingWrapperForClassID(classID);
    if (wrapper == nullptr)
        return nullptr;
    return ConnectScriptingWrapperToObject(wrapper, object);
}

ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingVTablePtr const* table = GetClassIDToVTableTable();
    // The table carries no length of its own; the manager's class list supplies the bound, so the
    // two must cover the same IDs.
    if (manager == nullptr || table == nullptr || classID < 0 ||
        static_cast<size_t>(classID) >= manager->GetClassIDToScriptingClass().size())
        return nullptr;
    ScriptingVTablePtr vtable = table[classID];
    // Allocates without running a managed constructor. ID and pointer stay zero until
    // ConnectScriptingWrapperToObject fills them.
    return vtable != nullptr ? mono_object_new_specific(vtable) : nullptr;
}

// The answer may be a different wrapper from the one passed in, so callers must go on with the
// returned one. A wrapper that loses is left unlinked, its fields untouched.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    LockObjectCreation();
    // Another path may have linked one meanwhile: that one wins.
    if (void* cached = object->GetCachedScriptingObject())
    {
        UnlockObjectCreation();
        return static_cast<ScriptingObjectPtr>(cached);
    }
    SetScriptingWrapperNativePointer(wrapper, object);
    SetScriptingWrapperInstanceID(wrapper, object->GetInstanceID());
    // The link is made last, once pointer and ID are both in the wrapper.
    object->SetCachedScriptingObject(wrapper);
    UnlockObjectCreation();
    return wrapper;
}

ScriptingObjectPtr ScriptingWrapperForInstanceID(InstanceID id)
{
    if (id == 0)
        return nullptr;
    return ObjectToScriptingObject(DereferencePPtr(id));
}

ScriptingObjectPtr InstanceIDToScriptingObject(InstanceID id, int transferFlags)
{
    if (id == 0)
        return nullptr;
    // Outside a threaded load the plain lookup is enough. During one, the object is searched under
    // the lock and, if not found, loaded through the provider's thread-safe path; with no provider
    // the result is null.
    if ((transferFlags & kThreadedLoadFlag) == 0)
        return ScriptingWrapperForInstanceID(id);
    Object* object = FindObjectByInstanceIDLocked(id);
    if (object == nullptr)
        if (PersistentObjectProvider* provider = GetPersistentObjectProvider())
            object = provider->LoadObjectThreadSafe(id);
    return ObjectToScriptingObject(object);
}

InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return 0;
    return *reinterpret_cast<InstanceID*>(FieldAddress(wrapper, gWrapperLayout.instanceIDOffset));
}

void SetScriptingWrapperInstanceID(ScriptingObjectPtr wrapper, InstanceID id)
{
    *reinterpret_cast<InstanceID*>(FieldAddress(wrapper, gWrapperLayout.instanceIDOffset)) = id;
}

Object* GetScriptingWrapperNativePointer(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return *reinterpret_cast<Object**>(FieldAddress(wrapper, gWrapperLayout.nativePointerOffset));
}

void SetScriptingWrapperNativePointer(ScriptingObjectPtr wrapper, void* pointer)
{
    *reinterpret_cast<void**>(FieldAddress(wrapper, gWrapperLayout.nativePointerOffset)) = pointer;
}

Object* ScriptingWrapperToObject(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    // The stored pointer is the short way. A wrapper without one can still name its object by ID,
    // and ID 0 means there is none.
    if (Object* native = GetScriptingWrapperNativePointer(wrapper))
        return native;
    InstanceID id = GetInstanceIDFromScriptingWrapper(wrapper);
    return id != 0 ? DereferencePPtr(id) : nullptr;
}

Object* ScriptingObjectToObject(ScriptingObjectPtr wrapper, int classID)
{
    if (wrapper == nullptr)
        return nullptr;
    if (Object* native = GetScriptingWrapperNativePointer(wrapper))
        return native;
    const InstanceID id = GetInstanceIDFromScriptingWrapper(wrapper);
    if (id == 0)
        return nullptr;
    Object* object = DereferencePPtr(id);
    // An object found by ID counts only if its class is classID or derives from it; otherwise it
    // is treated as missing.
    if (object == nullptr || !IsDerivedFromClassID(object->GetClassID(), classID))
        return nullptr;
    return object;
}

Object* ScriptingObjectToObjectOrRaise(ScriptingObjectPtr wrapper, int classID)
{
    Object* object = ScriptingObjectToObject(wrapper, classID);
    // A null wrapper, an ID of 0, an ID that resolves to nothing and a class mismatch all arrive
    // here as null and raise alike.
    if (object == nullptr)
        RaiseNullExceptionObject(wrapper);
    return object;
}

// Keeps one wrapper per record while its handle still has a target; klass matters only when a new
// wrapper has to be made.
ScriptingObjectPtr GetTrackedReferenceWrapper(TrackedReferenceBase* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (record->m_MonoObjectReference != 0)
    {
        if (ScriptingObjectPtr target = GetScriptingGCHandleTarget(record->m_MonoObjectReference))
            return target;
        // The target is gone but the handle still takes up a slot, so it is freed before a new one
        // replaces it.
        FreeScriptingGCHandle(record->m_MonoObjectReference);
        record->m_MonoObjectReference = 0;
    }
    ScriptingObjectPtr wrapper = ScriptingInstantiateObject(klass);
    // The record's address goes into the first instance field klass declares, so that field must
    // be a pointer-size one.
    record->m_MonoObjectReference = NewScriptingGCHandle(wrapper);
    *reinterpret_cast<void**>(FieldAddress(wrapper, FirstInstanceFieldOffset(klass))) = record;
    return wrapper;
}

// To be called while the record still exists. It cuts both directions: the wrapper loses its
// pointer to the record, and the record its handle.
void ReleaseTrackedReferenceWrapper(TrackedReferenceBase* record)
{
    if (record == nullptr || record->m_MonoObjectReference == 0)
        return;
    // A script may still hold the wrapper, so its pointer is nulled to keep it from reaching a
    // record that is gone. If the wrapper was already collected, only the handle is left to free.
    if (ScriptingObjectPtr wrapper = GetScriptingGCHandleTarget(record->m_MonoObjectReference))
    {
        *reinterpret_cast<void**>(FieldAddress(wrapper, FirstInstanceFieldOffset(GetScriptingObjectClass(wrapper)))) = nullptr;
    }
    FreeScriptingGCHandle(record->m_MonoObjectReference);
    record->m_MonoObjectReference = 0;
}

void UpdateScriptingWrapperLayout(ScriptingClassPtr managedObjectClass)
{
    // Starts from the defaults, so that a null class or a failed search does not leave the offsets
    // of an earlier class behind.
    gWrapperLayout = WrapperLayout();
    if (managedObjectClass == nullptr)
        return;
    MonoClassField* fields[2] = {nullptr, nullptr};
    int found = 0;
    void* iterator = nullptr;
    while (found < 2)
    {
        MonoClassField* field = mono_class_get_fields(managedObjectClass, &iterator);
        if (field == nullptr)
            break;
        // Static fields are skipped because they do not lie in the object. For a static field
        // followed by instance fields at 16 and 24, the ID offset becomes 16 and the pointer
        // offset 24.
        if ((mono_field_get_flags(field) & 0x10) == 0)
            fields[found++] = field;
    }
    // The offsets are taken only as a pair; with fewer than two instance fields both defaults
    // stay.
    if (found == 2)
    {
        gWrapperLayout.instanceIDOffset = mono_field_get_offset(fields[0]);
        gWrapperLayout.nativePointerOffset = mono_field_get_offset(fields[1]);
    }
}

void InstallScriptingWrapperServices(bool install)
{
    SetScriptingWrapperBridge(install ? &kWrapperBridge : nullptr);
    if (!install)
    {
        ScriptClassServicesSlot().Clear();
        ScriptComponentServicesSlot().Clear();
        ScriptHeapServicesSlot().Clear();
        return;
    }
    ScriptClassServices classes = {.getClassName = &GetScriptingClassName};
    ScriptComponentServices components = {.findScriptForClass = &FindScriptAssetForClass};
    ScriptHeapServices heap = {.getInstanceID = &GetInstanceIDFromScriptingWrapper};
    // The two Add calls complete the local structs, so they must come before the Fill calls that
    // hand them over.
    AddObjectRuleScriptServices(classes, components, heap);
    AddHeapWalkScriptServices(heap);
    ScriptClassServicesSlot().Fill(classes);
    ScriptComponentServicesSlot().Fill(components);
    ScriptHeapServicesSlot().Fill(heap);
}
