// The liveness walk over a running script runtime: objects reached from statics,
// arrays in batches of 64, structs in arrays and in statics, two paths, roots,
// growth of the arrays with the world stopped, and marks cleared at the end.
#include <cstdint>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/NorvaLiveness.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
// Set once by SetUpTestSuite; the class lookups below depend on it.
MonoImage* g_Image = nullptr;

// Filled while the world is stopped: reserved up front so nothing allocates then.
struct Reported
{
    std::vector<MonoObject*> objects;
    std::vector<int> batches;
    Reported()
    {
        // Both capacities bound what a walk may report. A test that holds more objects than this
        // would make push_back allocate in the middle of the walk, so raise them along with the
        // test sizes.
        objects.reserve(20000);
        batches.reserve(1000);
    }
};

// The walk's callback. It may run several times per walk, so it appends, and it records each batch
// size for the test that checks the batching.
void Collect(ScriptingObjectPtr* objects, int count, void* userData)
{
    Reported& reported = *static_cast<Reported*>(userData);
    reported.batches.push_back(count);
    for (int i = 0; i < count; ++i)
        reported.objects.push_back(objects[i]);
}

MonoClass* Class(const char* name) { return mono_class_from_name(g_Image, "LivenessTests", name); }

// Invokes a static method of Holder. A negative argument means "no argument", so these helpers
// can't pass negative numbers; the parameter count also selects the overload.
MonoObject* Call(const char* method, int argument = -1)
{
    MonoMethod* m = mono_class_get_method_from_name(Class("Holder"), method, argument < 0 ? 0 : 1);
    // Mono takes value-type arguments by address, so the array holds a pointer to the int and not
    // the int itself.
    void* arguments[1] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(m, nullptr, argument < 0 ? nullptr : arguments, &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return result;
}

int AssetID(MonoObject* asset)
{
    int id = -1;
    mono_field_get_value(asset, mono_class_get_field_from_name(Class("Asset"), "id"), &id);
    return id;
}

// The asset IDs of the reported objects, ascending.
std::vector<int> SortedAssetIDs(const std::vector<MonoObject*>& objects)
{
    std::vector<int> ids;
    for (MonoObject* object : objects)
        ids.push_back(AssetID(object));
    // The tests compare sorted IDs, so they don't depend on the order in which the walk reaches
    // objects.
    std::sort(ids.begin(), ids.end());
    return ids;
}

class LivenessTest : public ::testing::Test
{
protected:
    // The runtime is started once for the whole suite, and the probe assembly can be opened only
    // after that.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(InitializeDataWriterEngine());
        ASSERT_TRUE(InitializeScriptRuntime({NORVA_LIVENESS_MANAGED_DIR}, ""));
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), NORVA_LIVENESS_MANAGED_DIR "/LivenessProbe.dll");
        ASSERT_NE(assembly, nullptr);
        g_Image = mono_assembly_get_image(assembly);
    }
    // The statics outlive a single test, so what the previous one held is dropped first. Otherwise
    // its objects would be reported again.
    void SetUp() override { Call("Clear"); }

    // One complete walk: begin, follow the statics, end. A null filter reports objects of every
    // class.
    Reported WalkStatics(MonoClass* filter, int capacity = 0)
    {
        Reported reported;
        HeapLivenessState* state = heap_liveness_begin(filter, capacity, &Collect, &reported);
        heap_liveness_from_statics(state);
        // Must come before anyone reads the objects, because a visited object carries its mark in
        // its header until the walk ends.
        heap_liveness_end(state);
        return reported;
    }
};
}

TEST_F(LivenessTest, StaticFieldOfAScriptClassReachesItsObject)
{
    Call("HoldSingle");
    Reported reported = WalkStatics(Class("Asset"));
    ASSERT_EQ(reported.objects.size(), 1u);
    EXPECT_EQ(AssetID(reported.objects[0]), 1);
    // A filter of another class reports nothing of it.
    EXPECT_TRUE(WalkStatics(Class("Other")).objects.empty());
}

TEST_F(LivenessTest, StaticsOfGenericInstancesAreRoots)
{
    Call("HoldInGenericStatics");
    EXPECT_EQ(SortedAssetIDs(WalkStatics(Class("Asset")).objects), (std::vector<int>{41, 42, 43}));
}

TEST_F(LivenessTest, ArrayElementsArriveInBatchesOf64)
{
    Call("HoldArray", 200);
    Reported reported = WalkStatics(Class("Asset"));
    // 200 elements make three full batches of 64, which is 192, and a last one of 8.
    EXPECT_EQ(reported.batches, (std::vector<int>{64, 64, 64, 8}));
    std::vector<bool> seen(200, false);
    for (MonoObject* object : reported.objects)
        seen[static_cast<size_t>(AssetID(object))] = true;
    // Counts distinct IDs, so a duplicate that hid a missing element would show up as fewer than
    // 200.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 200);
}

TEST_F(LivenessTest, StructsInArraysAndInStaticsAreScannedInPlace)
{
    Call("HoldStructs");
    EXPECT_EQ(SortedAssetIDs(WalkStatics(Class("Asset")).objects), (std::vector<int>{11, 12}));
}

TEST_F(LivenessTest, ObjectReachedTwiceIsReportedOnce)
{
    Call("HoldTwoPaths");
    Reported reported = WalkStatics(Class("Asset"));
    ASSERT_EQ(reported.objects.size(), 1u);
    EXPECT_EQ(AssetID(reported.objects[0]), 21);
}

TEST_F(LivenessTest, RootPassReportsOnlyWhatItNewlyReaches)
{
    MonoObject* root = Call("MakeRoot");
    // Pinned, because the root is held only by native code here and the next call runs managed
    // code that may allocate.
    const uint32_t handle = mono_gchandle_new(root, true);
    Call("HoldSingle");
    Reported reported;
    HeapLivenessState* state = heap_liveness_begin(Class("Asset"), 0, &Collect, &reported);
    heap_liveness_from_statics(state);
    // The statics pass finds only the single held asset, which shows that the root's own asset
    // isn't reachable from statics.
    ASSERT_EQ(reported.objects.size(), 1u);
    heap_liveness_from_root(root, state);
    // The second pass over the same root must add nothing, since everything it reaches is already
    // marked.
    heap_liveness_from_root(root, state);
    heap_liveness_end(state);
    ASSERT_EQ(reported.objects.size(), 2u);
    EXPECT_EQ(AssetID(reported.objects[1]), 31);
    mono_gchandle_free(handle);
}

TEST_F(LivenessTest, ArraysGrowWithoutLosingLiveObjectsAndMarksAreCleared)
{
    // 9000 objects overflow the initial 4000-entry visited array twice.
    Call("HoldArray", 9000);
    // With no filter the array itself and other reachable objects are reported too, so the loop
    // counts only the Asset instances.
    Reported reported = WalkStatics(nullptr);
    size_t assets = 0;
    for (MonoObject* object : reported.objects)
    {
        // Bit 0 of an object's first word is the visited mark. A leftover mark would corrupt the
        // class pointer that the next line reads.
        EXPECT_EQ(*reinterpret_cast<uintptr_t*>(object) & 1u, 0u);
        if (mono_object_get_class(object) == Class("Asset"))
            ++assets;
    }
    EXPECT_EQ(assets, 9000u);
}
