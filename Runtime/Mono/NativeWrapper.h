// Thin managed wrappers (AnimationCurve, Gradient, RectOffset, GUIStyle, the
// compute buffer, the material property block): a managed object whose pointer
// field ("m_Ptr", "nativePointer", "nativeBuffer" or "nativeBlock") holds the
// native object that its constructor creates and its release or finalizer frees.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

// The native object behind the wrapper; null for a null wrapper or one whose constructor never ran.
void* GetWrapperNativePointer(ScriptingObjectPtr wrapper);
void SetWrapperNativePointer(ScriptingObjectPtr wrapper, void* native);

// The native object, or NullReferenceException "GetRef" raised into the script.
template<class T>
T& GetWrapperNativeOrRaise(ScriptingObjectPtr wrapper);

void RaiseNullWrapper();

// Gives the wrapper a new native T, kept in a table of attached natives until
// the wrapper's finalizer releases it. The runtime is ended without being torn
// down, so the natives of wrappers still reachable then live, listed, until the
// process ends (a thread still running scripts may yet use them).
template<class T>
void AttachNewWrapperNative(ScriptingObjectPtr wrapper);
// The finalizer's half: detaches the native and frees it; nothing once the runtime has ended.
void ReleaseWrapperNative(ScriptingObjectPtr wrapper);

void AttachWrapperNative(ScriptingObjectPtr wrapper, void* native, void (*destroy)(void*));

// For natives that only the main thread may free (device buffers, lists the
// main thread walks): on the main thread the same as ReleaseWrapperNative; on
// another (the collector's finalizer thread) the native is detached at once and
// queued, and the main thread frees it in ReleaseQueuedWrapperNatives.
void ReleaseWrapperNativeOnMainThread(ScriptingObjectPtr wrapper);
// Frees the queued natives; main thread only (the player loop calls it every frame).
void ReleaseQueuedWrapperNatives();
// How many natives wait in the queue.
int GetQueuedWrapperNativeCount();

template<class T>
void AttachNewWrapperNative(ScriptingObjectPtr wrapper)
{
    AttachWrapperNative(wrapper, new T(), [](void* native) { delete static_cast<T*>(native); });
}

template<class T>
T& GetWrapperNativeOrRaise(ScriptingObjectPtr wrapper)
{
    void* native = GetWrapperNativePointer(wrapper);
    if (native == nullptr)
        RaiseNullWrapper();
    return *static_cast<T*>(native);
}
