// Managed wrappers of engine objects: one wrapper per object that scripts see,
// holding its instance ID and native pointer; and wrappers of tracked records.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Objects/Object.h"

// The wrapper of the object, made and linked on first use; null for null, for a
// script component (its wrapper is its script instance) and without a managed class.
ScriptingObjectPtr ObjectToScriptingObject(Object* object);
// Links the wrapper unless the object has one already; answers the linked one.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
// A new wrapper of the class ID's managed class (no constructor run), or null.
ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID);
// 0 resolves to null; a persistent object is loaded when needed.
ScriptingObjectPtr ScriptingWrapperForInstanceID(InstanceID id);
// A stored reference made a managed object while script fields are read: 0 gives
// null. With the threaded-load transfer flag (reading on the loading thread) the
// object is looked up under the creation lock and, when absent, read through the
// persistent manager's thread-safe load; otherwise it is dereferenced as usual.
ScriptingObjectPtr InstanceIDToScriptingObject(InstanceID id, int transferFlags);

// The wrapper's two fields. Null wrappers read as 0 and null.
InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);
void SetScriptingWrapperInstanceID(ScriptingObjectPtr wrapper, InstanceID id);
Object* GetScriptingWrapperNativePointer(ScriptingObjectPtr wrapper);
void SetScriptingWrapperNativePointer(ScriptingObjectPtr wrapper, void* pointer);
inline void SetScriptingWrapperNativeObject(ScriptingObjectPtr wrapper, Object* object)
{
    SetScriptingWrapperNativePointer(wrapper, object);
}
// The engine object behind a wrapper: its native pointer, else its instance ID resolved.
Object* ScriptingWrapperToObject(ScriptingObjectPtr wrapper);

// A managed engine-object reference as the native object internal calls work on:
// null for null or unbound references; a set native pointer unchanged (no class
// test); else the instance ID resolved (loaded from its file for a positive ID)
// and kept only when its class derives from classID.
Object* ScriptingObjectToObject(ScriptingObjectPtr wrapper, int classID);
// The same; a null result raises the null-reference exception with the empty
// message. Call only from a frame that owns nothing.
Object* ScriptingObjectToObjectOrRaise(ScriptingObjectPtr wrapper, int classID);
template<class T>
T* ScriptingObjectToObjectOrRaise(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(ScriptingObjectToObjectOrRaise(wrapper, T::GetClassIDStatic()));
}
template<class T>
T* ScriptingObjectToObject(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(ScriptingObjectToObject(wrapper, T::GetClassIDStatic()));
}

// A native record that scripts see through a wrapper of its own; the record
// begins with the pinned handle of that wrapper (0 when none).
struct TrackedReferenceBase
{
    ScriptingGCHandle m_MonoObjectReference = 0;
};
// The record's live wrapper, or a new one of the class (first field: the record).
ScriptingObjectPtr GetTrackedReferenceWrapper(TrackedReferenceBase* record, ScriptingClassPtr klass);
// The record is going away: its live wrapper's address becomes zero and the handle is freed.
void ReleaseTrackedReferenceWrapper(TrackedReferenceBase* record);

// Takes the wrapper field offsets from the managed "Object" class (its first two
// instance fields); until then the runtime's natural layout is assumed.
void UpdateScriptingWrapperLayout(ScriptingClassPtr managedObjectClass);
// Connects the object model to the wrappers (handles, native pointers, service slots); false disconnects.
void InstallScriptingWrapperServices(bool install);
