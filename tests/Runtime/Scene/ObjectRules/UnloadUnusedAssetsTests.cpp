// Unused-asset collection: what stays alive (scene components and what they
// reach, hide flag 4, the managers, what managed objects refer to) and what is
// freed, through the direct index and through the hash map.
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/UnloadUnusedAssets.h"
#include "tests/Runtime/Scene/ObjectRules/ObjectRulesTestEnvironment.h"

namespace
{
// These tests build a few objects, run UnloadUnusedAssetsImmediate and then look up instance IDs
// to see which objects survived. A survivor is either a root itself or reachable from one through
// the PPtr in a test class's reference field, so a test wires up those fields, collects, and
// checks both sides. Passing true to the collection adds the script-heap walk, which the last test
// replaces with fakes; the others pass false. IDs of objects expected to go are copied out
// beforehand, because the C++ references dangle once the collection has freed them.
class UnloadUnusedAssetsTest : public ObjectRulesTest
{
protected:
    bool Alive(InstanceID id) { return FindObjectByInstanceID(id) != nullptr; }

    // An asset loaded "from a file": a positive ID.
    template<class T>
    T& MakeLoaded(InstanceID id, const char* name)
    {
        // The caller chooses the ID here, which decides the lookup structure the object lands in.
        // MakeAsset offers no such choice.
        T* asset = static_cast<T*>(ProduceObject(T::GetClassIDStatic(), id, kMemBaseObject, kCreateObjectDefault));
        asset->SetName(name);
        m_Objects.push_back(id);
        return *asset;
    }
};

TEST_F(UnloadUnusedAssetsTest, WhatARendererReachesSurvivesUntilTheRendererIsGone)
{
    TestTexture& texture = MakeAsset<TestTexture>("Grass");
    TestMaterial& material = MakeAsset<TestMaterial>("Ground");
    // The link is stored as an instance ID, so the collection has to resolve it to get from the
    // material to the texture.
    material.fields.reference = PPtr<Object>(texture.GetInstanceID());
    GameObject& go = Make("Field", {kClassMeshRenderer});
    Get<TestMeshRenderer>(go).fields.reference = PPtr<Object>(material.GetInstanceID());
    GameObject& empty = Make("Empty");
    TestTexture& loose = MakeAsset<TestTexture>("Loose");
    TestTexture& kept = MakeAsset<TestTexture>("Kept");
    // Nothing refers to this texture, so the flag alone separates it from Loose, which is freed.
    kept.SetHideFlags(4);
    const InstanceID textureID = texture.GetInstanceID();
    const InstanceID materialID = material.GetInstanceID();
    const InstanceID looseID = loose.GetInstanceID();
    // Counted after the last object is made, so the expected console text is this number less one,
    // for Loose. With 9 objects loaded it would say 8.
    const size_t before = GetLoadedObjectCount();

    UnloadUnusedAssetsImmediate(false);
    EXPECT_TRUE(Alive(textureID));
    EXPECT_TRUE(Alive(materialID));
    EXPECT_FALSE(Alive(looseID));
    EXPECT_TRUE(Alive(kept.GetInstanceID()));
    EXPECT_TRUE(Alive(empty.GetInstanceID()));
    EXPECT_TRUE(Alive(go.GetInstanceID()));
    const std::string console = m_Log.Console();
    EXPECT_NE(console.find(
                  FormatString("\nUnloading 1 unused Assets to reduce memory usage. Loaded Objects now: %d.\n", (int)before - 1)),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("Total: "), std::string::npos);
    EXPECT_NE(console.find(" ms  DeleteObjects: "), std::string::npos);

    // The renderer goes with its game object. It held the one link to the material, and the
    // material the one link to the texture, so the second collection frees both.
    DestroyObjectHighLevel(&go, false);
    UnloadUnusedAssetsImmediate(false);
    EXPECT_FALSE(Alive(textureID));
    EXPECT_FALSE(Alive(materialID));
    // The summary lines found in the console text above do not count as log entries.
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(UnloadUnusedAssetsTest, AnUnreferencedPrefabIsUnloaded)
{
    GameObject& prefab = Make("Prefab", {kClassMeshRenderer}, nullptr, false);
    // The loop covers the transform too, so the whole prefab is persistent, unlike the Empty
    // object above, which survives without a reference.
    for (int i = 0; i < prefab.GetComponentCount(); i++)
        prefab.GetComponentAtIndex(i)->SetIsPersistent(true);
    prefab.SetIsPersistent(true);
    const InstanceID id = prefab.GetInstanceID();
    const InstanceID transformID = prefab.QueryTransform()->GetInstanceID();
    UnloadUnusedAssetsImmediate(false);
    EXPECT_FALSE(Alive(id));
    EXPECT_FALSE(Alive(transformID));
}

TEST_F(UnloadUnusedAssetsTest, LoadedAssetsThroughTheDirectIndexAndTheHashMap)
{
    // The IDs used are 100, 102, 104 and then 70000, 70002, 70004. The holder of the first round
    // keeps its hide flag, so it is still loaded during the second.
    for (InstanceID base : {100, 70000})
    {
        TestMaterial& holder = MakeLoaded<TestMaterial>(base, "Holder");
        holder.SetHideFlags(4);
        TestTexture& used = MakeLoaded<TestTexture>(base + 2, "Used");
        MakeLoaded<TestTexture>(base + 4, "Unused");
        holder.fields.reference = PPtr<Object>(used.GetInstanceID());
        UnloadUnusedAssetsImmediate(false);
        EXPECT_TRUE(Alive(base)) << base;
        EXPECT_TRUE(Alive(base + 2)) << base;
        EXPECT_FALSE(Alive(base + 4)) << base;
    }
}

// A stand-in for the script-heap walk: managed objects are plain records holding an instance ID.
struct FakeManaged
{
    InstanceID id;
};
std::vector<FakeManaged*> g_Statics;
// Counts the walks begun. Its address also serves as the fake class token, which is compared but
// not read through.
int g_WalkBegun = 0;
int g_WalkEnded = 0;

// The handle passed between the three walk callbacks: begin allocates it, the walk reports through
// it, and end deletes it.
struct FakeWalk
{
    void (*report)(ScriptingObjectPtr*, size_t, void*);
    void* userData;
};

TEST_F(UnloadUnusedAssetsTest, ScriptStaticsKeepWhatTheyReferTo)
{
    // Both service tables are shared state, so copies are kept and written back at the end.
    // Otherwise later tests would call these fakes.
    const ScriptClassServices savedClasses = GetScriptClassServices();
    const ScriptHeapServices savedHeap = GetScriptHeapServices();
    ScriptHeapServices& scripting = GetScriptHeapServices();
    scripting.getInstanceID = [](ScriptingObjectPtr wrapper) { return reinterpret_cast<FakeManaged*>(wrapper)->id; };
    GetScriptClassServices().getCommonClass = [](int) { return reinterpret_cast<ScriptingClassPtr>(&g_WalkBegun); };
    scripting.beginHeapWalk = [](ScriptingClassPtr filter, size_t, void (*report)(ScriptingObjectPtr*, size_t, void*),
                                 void* userData) -> void* {
        EXPECT_EQ(filter, reinterpret_cast<ScriptingClassPtr>(&g_WalkBegun));
        g_WalkBegun++;
        return new FakeWalk{report, userData};
    };
    scripting.walkHeapFromStatics = [](void* walk) {
        FakeWalk& w = *static_cast<FakeWalk*>(walk);
        // The pointers to the fake records are handed over as if they were script object pointers;
        // getInstanceID above casts them back to read the ID.
        w.report(reinterpret_cast<ScriptingObjectPtr*>(g_Statics.data()), g_Statics.size(), w.userData);
    };
    scripting.endHeapWalk = [](void* walk) {
        g_WalkEnded++;
        delete static_cast<FakeWalk*>(walk);
    };

    TestTexture& held = MakeAsset<TestTexture>("Held");
    TestTexture& free = MakeAsset<TestTexture>("Free");
    FakeManaged managed{held.GetInstanceID()};
    g_Statics = {&managed};
    const InstanceID freeID = free.GetInstanceID();
    UnloadUnusedAssetsImmediate(true);
    EXPECT_TRUE(Alive(held.GetInstanceID()));
    EXPECT_FALSE(Alive(freeID));
    EXPECT_EQ(g_WalkBegun, 1);
    EXPECT_EQ(g_WalkEnded, 1);

    // Without the walk nothing managed counts.
    UnloadUnusedAssetsImmediate(false);
    // The record still holds the ID it copied, so the lookup works although the texture itself is
    // gone.
    EXPECT_FALSE(Alive(managed.id));
    g_Statics.clear();
    GetScriptClassServices() = savedClasses;
    GetScriptHeapServices() = savedHeap;
}
}
