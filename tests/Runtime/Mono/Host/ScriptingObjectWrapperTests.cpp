// Wrappers of engine objects: one per object, of the nearest managed class,
// detached when the object goes; wrappers of tracked records.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "HostTestEnvironment.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/TextAsset.h"

namespace
{
// What managed code reads of a wrapper.
int ManagedInstanceID(ScriptingObjectPtr wrapper)
{
    // The wrapper is the call's only argument. The answer comes back as a boxed int, so it has to
    // be unboxed before it can be compared with a native ID.
    ScriptingInvocation call(HostMethod(HostScriptClass("TextAssetProbe"), "InstanceID"));
    call.arguments.AddObject(wrapper);
    return *static_cast<int*>(UnboxScriptingObject(call.CheckAndInvoke()));
}

// Asks the probe class about the wrapper's native side, so the destroy test sees the detachment
// from managed code as well as through the native accessor.
bool ManagedHasNative(ScriptingObjectPtr wrapper)
{
    ScriptingInvocation call(HostMethod(HostScriptClass("TextAssetProbe"), "HasNative"));
    call.arguments.AddObject(wrapper);
    ScriptingExceptionPtr exception = nullptr;
    return call.InvokeReturningBool(&exception);
}
}

// Checks the link from both ends while the object lives, then repeats the same questions after
// DestroyObject to see which answers change and which stay.
TEST(ScriptingWrappers, SameObjectGivesSameWrapperAndDestroyDetachesIt)
{
    Object* asset = ProduceObject(49, 0, kMemTextAsset, kCreateObjectDefault);
    ASSERT_NE(asset, nullptr);
    // Read now because the asset can't be asked once it is destroyed, and the later checks compare
    // against this value.
    InstanceID id = asset->GetInstanceID();

    ScriptingObjectPtr wrapper = ObjectToScriptingObject(asset);
    ASSERT_NE(wrapper, nullptr);
    // Pointer equality is the point here: a second request, and the lookup by ID after it, must
    // find the existing wrapper and not build another.
    EXPECT_EQ(ObjectToScriptingObject(asset), wrapper);
    EXPECT_EQ(ScriptingWrapperForInstanceID(id), wrapper);
    EXPECT_EQ(GetScriptingObjectClass(wrapper), HostEngineClass("TextAsset"));
    EXPECT_EQ(asset->GetCachedScriptingObject(), wrapper);
    EXPECT_NE(asset->GetGCHandle(), 0u);
    EXPECT_EQ(GetScriptingWrapperNativePointer(wrapper), asset);
    EXPECT_EQ(ManagedInstanceID(wrapper), id);
    EXPECT_TRUE(ManagedHasNative(wrapper));
    EXPECT_EQ(ScriptingWrapperToObject(wrapper), asset);

    DestroyObject(asset);
    // The script's wrapper outlives the object: null native pointer, the old ID.
    EXPECT_EQ(GetScriptingWrapperNativePointer(wrapper), nullptr);
    // The ID is kept in the wrapper itself, so it can still be read when there is no object left
    // to ask.
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), id);
    EXPECT_EQ(ManagedInstanceID(wrapper), id);
    EXPECT_FALSE(ManagedHasNative(wrapper));
    EXPECT_EQ(ScriptingWrapperToObject(wrapper), nullptr);
    // The lookup by ID goes through the live object, so the old ID finds nothing even though the
    // wrapper still carries it.
    EXPECT_EQ(ScriptingWrapperForInstanceID(id), nullptr);
}

TEST(ScriptingWrappers, ClassWithoutManagedCounterpartGetsItsBasesClass)
{
    // EditorExtension has no managed class: its wrapper is a plain "Object".
    Object* object = ProduceObject(18, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    ScriptingObjectPtr wrapper = ObjectToScriptingObject(object);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetScriptingObjectClass(wrapper), HostEngineClass("Object"));
    DestroyObject(object);

    // Inputs that name nothing give null and not a fresh wrapper: a null object, instance ID 0 and
    // a class ID with no class. In the other direction a null wrapper reads as ID 0.
    EXPECT_EQ(ObjectToScriptingObject(nullptr), nullptr);
    EXPECT_EQ(ScriptingWrapperForInstanceID(0), nullptr);
    EXPECT_EQ(InstantiateScriptingWrapperForClassID(9999), nullptr);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(nullptr), 0);
}

TEST(ScriptingWrappers, AnAlreadyLinkedWrapperWins)
{
    Object* asset = ProduceObject(49, 0, kMemTextAsset, kCreateObjectDefault);
    ScriptingObjectPtr first = ObjectToScriptingObject(asset);
    // Made from the class ID alone, so this second wrapper starts with no object behind it.
    ScriptingObjectPtr late = InstantiateScriptingWrapperForClassID(49);
    ASSERT_NE(late, nullptr);
    // Connecting returns the wrapper that is in force, which need not be the one passed in.
    // Callers must go on with the returned pointer, because the late one stays unlinked.
    EXPECT_EQ(ConnectScriptingWrapperToObject(late, asset), first);
    EXPECT_EQ(GetScriptingWrapperNativePointer(late), nullptr);
    DestroyObject(asset);
}

TEST(ScriptingWrappers, TrackedRecordKeepsOneWrapper)
{
    // The record lives on the test's stack, and only its base class takes part in the tracking.
    struct Record : TrackedReferenceBase
    {
        int payload = 5;
    } record;
    ScriptingClassPtr klass = HostEngineClass("Object");
    EXPECT_EQ(GetTrackedReferenceWrapper(nullptr, klass), nullptr);
    ScriptingObjectPtr wrapper = GetTrackedReferenceWrapper(&record, klass);
    ASSERT_NE(wrapper, nullptr);
    // The first request leaves a GC handle in the record, and the next request finds the same
    // wrapper through it.
    EXPECT_NE(record.m_MonoObjectReference, 0u);
    EXPECT_EQ(GetTrackedReferenceWrapper(&record, klass), wrapper);
    // The wrapper's first field points at the record.
    ScriptingFieldPtr first = GetScriptingClassField(klass, "m_InstanceID");
    EXPECT_EQ(*reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + GetScriptingFieldOffset(first)), &record);

    // A handle whose object is gone is replaced.
    FreeScriptingGCHandle(record.m_MonoObjectReference);
    record.m_MonoObjectReference = mono_gchandle_new_weakref(reinterpret_cast<MonoObject*>(CreateScriptingString("gone")), false);
    mono_gchandle_free(record.m_MonoObjectReference);
    // A weak handle made for null is a handle with no target, the state a record is in once its
    // wrapper has been collected.
    record.m_MonoObjectReference = mono_gchandle_new_weakref(nullptr, false);
    ScriptingObjectPtr replaced = GetTrackedReferenceWrapper(&record, klass);
    ASSERT_NE(replaced, nullptr);
    // The record must hold a handle to the new wrapper, or the next request would build yet
    // another one.
    EXPECT_EQ(GetScriptingGCHandleTarget(record.m_MonoObjectReference), replaced);
    // The record is a plain local, so the test releases the last handle itself.
    FreeScriptingGCHandle(record.m_MonoObjectReference);
}
