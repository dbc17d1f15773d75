// The end of the script runtime under the real NorvaEngine.dll: finalizers that
// the runtime's finalizer thread runs after the end leave the engine alone.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Bindings/AsyncOperationHandle.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
const ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ObjectModelHostEnvironment(NORVA_LOADING_MANAGED_DIR, "LoadingScripts"));

class CountedOperation : public AsyncOperation
{
public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
};

// Runs the object's finalizer on this thread, as the finalizer thread would.
std::string RunFinalizer(ScriptingObjectPtr object)
{
    MonoMethod* finalize = nullptr;
    for (MonoClass* klass = mono_object_get_class(object); klass != nullptr && finalize == nullptr;
         klass = mono_class_get_parent(klass))
        finalize = mono_class_get_method_from_name(klass, "Finalize", 0);
    if (finalize == nullptr)
        return "no finalizer";
    MonoObject* exception = nullptr;
    RunCollectorUnsafe([&] { mono_runtime_invoke(finalize, object, nullptr, &exception); });
    return exception == nullptr ? "" : "exception";
}

ScriptingObjectPtr NewAnimationCurve()
{
    MonoObject* curve = nullptr;
    RunCollectorUnsafe([&] {
        curve = mono_object_new(mono_domain_get(), GetScriptingManager().GetCommonClasses().animationCurve);
        mono_runtime_object_init(curve);
    });
    return curve;
}
}

// A finalizer that runs once the runtime has ended (the collection at the end
// handed it to the finalizer thread, which got to it late) must not free native
// objects: the engine and its memory are being taken down by then.
TEST(ScriptRuntimeEnd, FinalizersAfterTheEndLeaveNativeObjectsAlone)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();

    CountedOperation* operation = new CountedOperation(); // the handle's reference
    operation->Retain();                                  // the test's own
    ScriptingObjectPtr load = CreateOperationHandle(common.asyncOperation, operation);
    ScriptingObjectPtr curve = NewAnimationCurve();
    void* curveNative = GetWrapperNativePointer(curve);
    ASSERT_NE(curveNative, nullptr);
    Coroutine* record = new Coroutine(); // still running: one reference of its own
    ScriptingObjectPtr routine = WrapCoroutine(record);
    ASSERT_NE(routine, nullptr);
    // Held until the test runs their finalizers itself.
    for (ScriptingObjectPtr object : {load, curve, routine})
        NewScriptingGCHandle(object);

    CleanupScriptRuntime();

    EXPECT_EQ(RunFinalizer(load), "");
    EXPECT_EQ(RunFinalizer(curve), "");
    EXPECT_EQ(RunFinalizer(routine), "");
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    EXPECT_EQ(OperationField(load), operation);
    EXPECT_EQ(GetWrapperNativePointer(curve), curveNative);
    EXPECT_TRUE(record->m_IsReferencedByMono);

    // What the ended runtime left alone goes with the test.
    if (OperationField(load) == operation)
        operation->Release();
    OperationField(load) = nullptr;
    operation->Release();
    delete record;
}
