// The wrapper's pointer field, found by name in the wrapper's class.
#include "Runtime/Mono/NativeWrapper.h"

#include <cstring>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/ScriptingExceptions.h"

namespace
{
// Offset of "m_Ptr" from the object start (header included); -1 when the class has none.
int PointerFieldOffset(MonoClass* klass)
{
    MonoClassField* field = nullptr;
    for (MonoClass* walk = klass; walk != nullptr && field == nullptr; walk = mono_class_get_parent(walk))
        field = mono_class_get_field_from_name(walk, "m_Ptr");
    return field != nullptr ? static_cast<int>(mono_field_get_offset(field)) : -1;
}
}

void* GetWrapperNativePointer(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    const int offset = PointerFieldOffset(mono_object_get_class(wrapper));
    if (offset < 0)
        return nullptr;
    void* native;
    std::memcpy(&native, reinterpret_cast<const char*>(wrapper) + offset, sizeof(native));
    return native;
}

void SetWrapperNativePointer(ScriptingObjectPtr wrapper, void* native)
{
    if (wrapper == nullptr)
        return;
    const int offset = PointerFieldOffset(mono_object_get_class(wrapper));
    if (offset >= 0)
        std::memcpy(reinterpret_cast<char*>(wrapper) + offset, &native, sizeof(native));
}

void RaiseNullWrapper()
{
    RaiseNullException("The object has no native value (its constructor did not run).");
}
