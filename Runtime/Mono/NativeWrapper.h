// Thin managed wrappers (AnimationCurve, Gradient, RectOffset, GUIStyle): a
// managed object whose field "m_Ptr" holds the native object that its
// parameterless constructor creates and its finalizer frees.
#pragma once

#include "Runtime/Mono/ScriptingTypes.h"

// The native object behind the wrapper; null for a null wrapper or one whose constructor never ran.
void* GetWrapperNativePointer(ScriptingObjectPtr wrapper);
void SetWrapperNativePointer(ScriptingObjectPtr wrapper, void* native);

// The native object, or NullReferenceException raised into the script.
template<class T>
T& GetWrapperNativeOrRaise(ScriptingObjectPtr wrapper);

void RaiseNullWrapper();

template<class T>
T& GetWrapperNativeOrRaise(ScriptingObjectPtr wrapper)
{
    void* native = GetWrapperNativePointer(wrapper);
    if (native == nullptr)
        RaiseNullWrapper();
    return *static_cast<T*>(native);
}
