// The wrapper's pointer field, found by name in the wrapper's class, the table
// of attached natives and the main thread's queue of natives to free.
#include "Runtime/Mono/NativeWrapper.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingThreads.h"

namespace
{
// The names the wrapper classes give their pointer field.
const char* const kPointerFieldNames[] = {"m_Ptr", "nativePointer", "nativeBuffer", "nativeBlock"};

// Offset of the pointer field from the object start (header included); -1 when the class has none.
int FindPointerFieldOffset(MonoClass* klass)
{
    for (MonoClass* walk = klass; walk != nullptr; walk = mono_class_get_parent(walk))
        for (const char* name : kPointerFieldNames)
            if (MonoClassField* field = mono_class_get_field_from_name(walk, name))
                return static_cast<int>(mono_field_get_offset(field));
    return -1;
}

// Per class: the search walks the class's fields, and wrappers are used in loops.
std::mutex gOffsetLock;
int PointerFieldOffset(MonoClass* klass)
{
    static auto* offsets = new std::unordered_map<MonoClass*, int>();
    std::lock_guard<std::mutex> lock(gOffsetLock);
    auto found = offsets->find(klass);
    if (found != offsets->end())
        return found->second;
    const int offset = FindPointerFieldOffset(klass);
    offsets->emplace(klass, offset);
    return offset;
}

// Natives attached to live wrappers, with how to free each.
std::mutex gAttachedLock;
std::unordered_map<void*, void (*)(void*)>& Attached()
{
    static auto* attached = new std::unordered_map<void*, void (*)(void*)>();
    return *attached;
}

// Natives detached by the finalizer thread for the main thread to free.
std::mutex gQueueLock;
std::vector<std::pair<void*, void (*)(void*)>>& Queued()
{
    static auto* queued = new std::vector<std::pair<void*, void (*)(void*)>>();
    return *queued;
}

// Detaches the wrapper's native from the wrapper and the table; null destroy when it was not attached.
std::pair<void*, void (*)(void*)> DetachWrapperNative(ScriptingObjectPtr wrapper)
{
    void* native = GetWrapperNativePointer(wrapper);
    SetWrapperNativePointer(wrapper, nullptr);
    std::lock_guard<std::mutex> lock(gAttachedLock);
    auto found = Attached().find(native);
    if (found == Attached().end())
        return {native, nullptr};
    std::pair<void*, void (*)(void*)> detached = *found;
    Attached().erase(found);
    return detached;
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

void RaiseNullWrapper() { RaiseNullException("GetRef"); }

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
    const auto [native, destroy] = DetachWrapperNative(wrapper);
    if (destroy != nullptr)
        destroy(native);
}

void ReleaseWrapperNativeOnMainThread(ScriptingObjectPtr wrapper)
{
    FinalizerCallScope call;
    if (!call.IsEntered())
        return;
    const auto [native, destroy] = DetachWrapperNative(wrapper);
    if (destroy == nullptr)
        return;
    if (CurrentThreadIsMainThread())
    {
        destroy(native);
        return;
    }
    std::lock_guard<std::mutex> lock(gQueueLock);
    Queued().emplace_back(native, destroy);
}

void ReleaseQueuedWrapperNatives()
{
    std::vector<std::pair<void*, void (*)(void*)>> queued;
    {
        std::lock_guard<std::mutex> lock(gQueueLock);
        queued.swap(Queued());
    }
    for (const auto& [native, destroy] : queued)
        destroy(native);
}

int GetQueuedWrapperNativeCount()
{
    std::lock_guard<std::mutex> lock(gQueueLock);
    return static_cast<int>(Queued().size());
}
