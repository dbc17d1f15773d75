// The wrapper's pointer field, found by name in the wrapper's class.
#include "Runtime/Mono/NativeWrapper.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingThreads.h"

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

// Natives attached to live wrappers, with how to free each.
std::mutex gAttachedLock;
std::unordered_map<void*, void (*)(void*)>& Attached()
{
    static auto* attached = new std::unordered_map<void*, void (*)(void*)>();
    return *attached;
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

void RaiseNullWrapper() { RaiseNullException("The object has no native value (its constructor did not run)."); }

void AttachWrapperNative(ScriptingObjectPtr wrapper, void* native, void (*destroy)(void*))
{
    {
        std::lock_guard<std::mutex> lock(gAttachedLock);
        Attached().emplace(native, destroy);
    }
    SetWrapperNativePointer(wrapper, native);
}

void ReleaseWrapperNative(ScriptingObjectPtr wrapper)
{
    FinalizerCallScope call;
    if (!call.IsEntered())
        return;
    void* native = GetWrapperNativePointer(wrapper);
    SetWrapperNativePointer(wrapper, nullptr);
    void (*destroy)(void*) = nullptr;
    {
        std::lock_guard<std::mutex> lock(gAttachedLock);
        auto found = Attached().find(native);
        if (found == Attached().end())
            return;
        destroy = found->second;
        Attached().erase(found);
    }
    destroy(native);
}
